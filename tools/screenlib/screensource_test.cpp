/*
 * Checks the screen-source compiler from text to library bytes. Small sources written inline go
 * through the parser, and the tests then look at the resulting records, at the cells their images
 * paint, or at the exact error text. The library tests carry parsed screens one step further into
 * the index and data buffers and read the index back. The last test compiles the shipped source
 * file, so an edit there that breaks the syntax or drops a needed screen fails here.
 */
#include "tools/screenlib/screensource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console/cp437.h"
#include "reportwriter/foundation/screenarea.h"

namespace {

// A failed parse is only recorded, not fatal, so the vector may come back short or empty. Callers
// that index into it assert its size first.
std::vector<compiled_screen> compile(const std::string& text) {
  std::vector<compiled_screen> out;
  std::string error;
  EXPECT_TRUE(parse_screen_source(text, "t.scr", out, error)) << error;
  return out;
}

// The counterpart for bad sources: a text that parses after all fails the test and yields an empty
// message.
std::string error_of(const std::string& text) {
  std::vector<compiled_screen> out;
  std::string error;
  EXPECT_FALSE(parse_screen_source(text, "t.scr", out, error));
  return error;
}

// The cells a record's image paints.
console::Screen painted(const screen_record& r) {
  // Decoding paints only the record's rectangle, so a test may compare only cells inside it.
  console::Screen s;
  decode_screen_area(s, r.rect, r.image.data(), r.image.size());
  return s;
}

TEST(ScreenSource, ImageTakesItsPlaceSizeAndColours) {
  const auto screens = compile(
      "# a comment\n"
      "screen 7 list\n"
      "  at 3 10\n"
      "  colour 1F\n"
      "  image\n"
      "  |┌──┐ \n"  // the trailing blank widens the image to 5 columns
      "  |│ok│\n"
      "  end\n"
      "  colours A=70\n"
      "  paint\n"
      "  |\n"  // the first row keeps the screen's colour
      "  |.AA\n"
      "  end\n"
      "end\n");
  ASSERT_EQ(screens.size(), 1u);
  const screen_record& r = screens[0].record;
  EXPECT_EQ(screens[0].number, 7);
  EXPECT_EQ(r.type, kScreenItemList);
  EXPECT_EQ(r.rect.row1, 3);
  EXPECT_EQ(r.rect.col1, 10);
  // The corners are inclusive: two image rows from row 3 end at row 4, and five columns from
  // column 10 end at column 14.
  EXPECT_EQ(r.rect.row2, 4);
  EXPECT_EQ(r.rect.col2, 14);
  const console::Screen s = painted(r);
  // The UTF-8 source character becomes its code page 437 byte. It takes three bytes in the source
  // but one cell on the screen, so the next character lands at column 11.
  EXPECT_EQ(s.at(3, 10), (console::Cell{0xDA, 0x1F}));
  EXPECT_EQ(s.at(3, 11), (console::Cell{0xC4, 0x1F}));
  EXPECT_EQ(s.at(3, 14), (console::Cell{' ', 0x1F}));
  // In the second paint row ".AA" the dot leaves column 10 alone and the two letters give columns
  // 11 and 12 the colour 70.
  EXPECT_EQ(s.at(4, 11), (console::Cell{'o', 0x70}));
  EXPECT_EQ(s.at(4, 12), (console::Cell{'k', 0x70}));
  EXPECT_EQ(s.at(4, 14), (console::Cell{' ', 0x1F}));  // a short line is padded
}

TEST(ScreenSource, ItemsFieldsAndPagesBecomeTheRecordsParts) {
  const auto screens = compile(
      "screen 1 list\n"
      "  box 2 3 6 40\n"
      "  image\n  |Name:\n  end\n"
      "  item row=4 col=5 length=6 value=-2 kind=entry help=12\n"
      "  field row=4 col=12 length=20 kind=numeric prompt=9 help=13\n"
      "  item row=5 col=5 length=6 value=3 kind=finish\n"
      "end\n"
      "screen 2 entry\n"
      "  image\n  |Id:\n  end\n"
      "  field row=0 col=4 length=2 kind=either\n"
      "end\n"
      "screen 31 help\n"
      "  previous 30\n  next 32\n"
      "  image\n  |Page\n  end\n"
      "end\n");
  ASSERT_EQ(screens.size(), 3u);
  const screen_record& list = screens[0].record;
  EXPECT_EQ(list.box, (screen_box{2, 3, 6, 40}));
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[0].kind, kItemWithEntry);
  EXPECT_EQ(list.items[0].value, -2);
  EXPECT_EQ(list.items[0].help_page, 12);
  // The field line after an item of kind=entry belongs to that item. The values are prompt, row,
  // column, length, input kind and help page; the field's help page 13 stays separate from the
  // item's 12.
  EXPECT_EQ(list.items[0].field, (entry_field{9, 4, 12, 20, kInputNumeric, 13}));
  EXPECT_EQ(list.items[1].kind, kItemFinish);
  EXPECT_EQ(screens[1].record.type, kScreenEntry);
  // Prompt and help page were left out of the source and come out as 0.
  EXPECT_EQ(screens[1].record.field, (entry_field{0, 0, 4, 2, kInputByEntryMode, 0}));
  EXPECT_FALSE(screens[1].record.box.present());
  EXPECT_EQ(screens[2].record.type, kScreenHelpPage);
  EXPECT_EQ(screens[2].record.previous_page, 30);
  EXPECT_EQ(screens[2].record.next_page, 32);
}

TEST(ScreenSource, MistakesAreReportedWithTheirLine) {
  struct Case {
    const char* text;
    const char* message;  // what the error must say
  };
  const Case cases[] = {
      {"screen 1 menu\nend\n", "t.scr:1: a screen is a \"help\" page"},
      {"screen 1 list\n  image\n  |x\n  end\n  item row=3 col=78 length=5 value=1\nend\n",
       "t.scr:5: the item runs past column 79"},
      {"screen 1 list\n  at 24 0\n  image\n  |a\n  |b\n  end\nend\n", "t.scr:7: screen 1 runs off"},
      {"screen 1 list\n  image\n  |a\tb\n  end\nend\n", "t.scr:3: a control character"},
      {"screen 1 list\n  image\n  |☃\n  end\nend\n", "t.scr:3: a character that code page 437"},
      {"screen 1 list\n  image\n  x\n  end\nend\n", "t.scr:3: a line of an image"},
      {"screen 1 entry\n  image\n  |a\n  end\nend\n", "t.scr:5: an entry screen needs"},
      {"screen 1 list\n  image\n  |a\n  end\n  item row=1 col=1 length=1 value=1 kind=entry\nend\n",
       "t.scr:6: the item of kind=entry"},
      {"screen 1 help\n  box 1 1 3 3\nend\n", "t.scr:2: a help page has no box"},
      {"screen 1 list\n  image\n  |a\n  end\n  colours A=70\n  paint\n  |B\n  end\nend\n",
       "t.scr:9: the paint block uses \"B\""},
      {"screen 1 list\n  image\n  |a\n  end\n  item row=1 col=1 length=1\nend\n",
       "t.scr:5: option \"value\" is needed"},
      {"screen 1 list\n  image\n  |a\n  end\n", "t.scr:1: screen 1 has no \"end\""},
      {"screen 70000 list\n", "t.scr:1: a screen number is 0-65534"},
  };
  for (const Case& c : cases) {
    // Only part of the message is matched, so its remaining wording can change without breaking
    // the case.
    const std::string error = error_of(c.text);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngave: " << error;
  }
}

TEST(ScreenLibraryBuild, IndexHasAnOffsetForEveryNumberUpToTheHighest) {
  // The higher number comes first on purpose, so source order and number order differ: screens[1]
  // is screen 1.
  const auto screens = compile(
      "screen 3 list\n  image\n  |three\n  end\nend\n"
      "screen 1 list\n  image\n  |one\n  end\nend\n");
  std::vector<std::uint8_t> index, data;
  std::string error;
  ASSERT_TRUE(build_screen_library(screens, index, data, error)) << error;
  std::vector<std::uint32_t> offsets;
  ASSERT_TRUE(parse_screen_index(index.data(), index.size(), offsets));
  ASSERT_EQ(offsets.size(), 4u);
  EXPECT_EQ(offsets[0], kNoScreenOffset);
  EXPECT_EQ(offsets[2], kNoScreenOffset);
  // Records lie in number order: screen 1 first.
  EXPECT_EQ(offsets[1], 0u);
  // Records are packed without gaps, so screen 3 starts exactly where the bytes of screen 1 end.
  EXPECT_EQ(offsets[3], serialize_screen_record(screens[1].record).size());
  EXPECT_EQ(data.size(), offsets[3] + serialize_screen_record(screens[0].record).size());
}

TEST(ScreenLibraryBuild, TwoScreensWithOneNumberAreRefused) {
  std::vector<compiled_screen> screens;
  std::string error;
  ASSERT_TRUE(parse_screen_source("screen 5 list\n  image\n  |a\n  end\nend\n", "a.scr", screens, error));
  ASSERT_TRUE(parse_screen_source("\nscreen 5 list\n  image\n  |b\n  end\nend\n", "b.scr", screens, error));
  std::vector<std::uint8_t> index, data;
  EXPECT_FALSE(build_screen_library(screens, index, data, error));
  EXPECT_EQ(error, "b.scr:2: screen 5 is already defined at a.scr:1");
}

TEST(ScreenLibraryBuild, TheShippedSourcesCompile) {
  std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/resources/screens/foundation.scr");
  // Stops here if the file can't be opened, since the later failures would hide the cause.
  ASSERT_TRUE(in);
  std::ostringstream text;
  text << in.rdbuf();
  const auto screens = compile(text.str());
  std::vector<int> numbers;
  for (const compiled_screen& s : screens) numbers.push_back(s.number);
  // The screens the foundation itself shows.
  for (int n : {0, 28, 40, 58, 59, 174, 258, 290, 291, 314, 315, 325, 326}) {
    // Other screens may be present too; only the absence of a listed number fails.
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), n), numbers.end()) << "screen " << n;
  }
}

}  // namespace
