#include "reportwriter/foundation/screenlib.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "reportwriter/foundation/screen_test_support.h"

namespace {

// Screen numbers of the fixture library.
constexpr int kMenu = 0;        // two items; F2 counts here
constexpr int kGrid = 1;        // five items in two columns, framed
constexpr int kEntry = 2;       // an entry screen, framed
constexpr int kKinds = 3;       // an item with its own field, a finishing item, a plain one
constexpr int kFields = 5;      // two items with one value, one with another
constexpr int kFrame = 28;      // the help frame
constexpr int kPage1 = 31;      // help pages 31 <-> 32 <-> 33
constexpr int kPage2 = 32;
constexpr int kPage3 = 33;
constexpr int kPrevious = 290;  // "more above"
constexpr int kNext = 291;      // "more below", the last screen

std::map<int, screen_record> fixture() {
  std::map<int, screen_record> s;
  {
    screen_record r = record_with_image(kScreenItemList, 1, 0, {"  Menu one", "  Menu two"});
    r.items = {make_item(1, 2, 8, 10), make_item(2, 2, 8, 11)};
    s[kMenu] = r;
  }
  {
    // The box's rectangle, 33 columns wide.
    screen_record r = record_with_image(kScreenItemList, 4, 8,
                                        {std::string(33, ' '), "  one                 four",
                                         "  two                 five", "  three", ""});
    r.box = screen_box{4, 8, 8, 40};
    r.items = {make_item(5, 10, 5, 1), make_item(6, 10, 5, 2), make_item(7, 10, 5, 3),
               make_item(5, 30, 4, 4), make_item(6, 30, 4, 5)};
    s[kGrid] = r;
  }
  {
    screen_record r = record_with_image(kScreenEntry, 10, 10, {"Name:"});
    r.box = screen_box{9, 9, 11, 40};
    r.field = make_field(10, 16, 8);
    s[kEntry] = r;
  }
  {
    screen_record r = record_with_image(kScreenItemList, 12, 10, {"Own field", "Finish", "Plain"});
    r.items = {make_item(12, 10, 9, 7, kItemWithEntry), make_item(13, 10, 6, 8, kItemFinish),
               make_item(14, 10, 5, 9)};
    r.items[0].field = make_field(12, 30, 5);
    s[kKinds] = r;
  }
  {
    screen_record r = record_with_image(kScreenItemList, 16, 0, {"Alpha:", "Beta:", "Gamma:"});
    r.items = {make_item(16, 0, 6, 6), make_item(17, 0, 5, 1), make_item(18, 0, 6, 6)};
    s[kFields] = r;
  }
  s[kFrame] = record_with_image(kScreenItemList, 2, 4,
                                std::vector<std::string>(21, std::string(72, '#')), 0x1F);
  const std::pair<int, int> links[] = {{0, kPage2}, {kPage1, kPage3}, {kPage2, 0}};
  for (int i = 0; i < 3; ++i) {
    screen_record r = record_with_image(kScreenHelpPage, 3, 6, {"Help page " + std::to_string(i + 1)});
    r.previous_page = static_cast<std::uint16_t>(links[i].first);
    r.next_page = static_cast<std::uint16_t>(links[i].second);
    s[kPage1 + i] = r;
  }
  s[kPrevious] = record_with_image(kScreenItemList, 2, 60, {"MORE ABOVE"}, 0x1F);
  s[kNext] = record_with_image(kScreenItemList, 22, 60, {"MORE BELOW"}, 0x1F);
  return s;
}

class ScreenLibrary : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    load_library(lib_, fixture());
  }

  // The codes a fatal failure carried.
  std::pair<int, int> failure_of(const std::function<void()>& f) {
    try {
      f();
    } catch (const screen_library_failure& e) {
      return {e.code1, e.code2};
    }
    ADD_FAILURE() << "no failure";
    return {0, 0};
  }

  screen_library lib_;
};

TEST_F(ScreenLibrary, ShowingPaintsTheImageOverACleanedRectangle) {
  write_text_at(4, 0, 0x07, std::string(60, 'x'));
  show_screen(lib_, kGrid);
  EXPECT_EQ(row_text(4), std::string(8, 'x') + std::string(33, ' ') + std::string(19, 'x'));
  EXPECT_EQ(row_text(5, 8, 40), "  one                 four");
  EXPECT_EQ(attr_at(5, 8), 0x17);
}

TEST_F(ScreenLibrary, NumbersOutsideTheLibraryEndInAnInternalError) {
  EXPECT_NO_THROW(show_screen(lib_, kNext));  // the last number
  const std::vector<std::pair<int, std::pair<int, int>>> cases = {
      {kNext + 1, {903, kNext + 1}},
      {-1, {903, -1}},
      {40, {903, 40}},  // a number the library leaves out
  };
  for (const auto& [n, codes] : cases) {
    EXPECT_EQ(failure_of([&] { show_screen(lib_, n); }), codes) << n;
  }
}

TEST_F(ScreenLibrary, ADamagedOrShortLibraryIsAReadFailure) {
  std::vector<std::uint8_t> index, data;
  library_bytes(fixture(), index, data);

  std::vector<std::uint8_t> short_data(data.begin(), data.end() - 3);
  ASSERT_TRUE(screen_library_from_bytes(lib_, index, short_data));
  EXPECT_EQ(failure_of([&] { show_screen(lib_, kNext); }), std::make_pair(900, -2));

  std::vector<std::uint8_t> bad_rect = data;
  bad_rect[3] = 30;  // screen 0's second row: below the screen
  ASSERT_TRUE(screen_library_from_bytes(lib_, index, bad_rect));
  EXPECT_EQ(failure_of([&] { show_screen(lib_, kMenu); }), std::make_pair(900, -2));
}

TEST_F(ScreenLibrary, TheInternalErrorHandlerIsCalledFirst) {
  std::pair<int, int> seen;
  lib_.internal_error = [&](int c1, int c2) {
    seen = {c1, c2};
    throw std::runtime_error("the program ends here");
  };
  EXPECT_THROW(load_screen_definition(lib_, 999), std::runtime_error);
  EXPECT_EQ(seen, std::make_pair(903, 999));
}

TEST_F(ScreenLibrary, OnlyShowScreenTakesAHelpPagesNeighbours) {
  show_screen(lib_, kPage2);
  EXPECT_EQ(lib_.help_previous, kPage1);
  EXPECT_EQ(lib_.help_next, kPage3);
  show_screen_image(lib_, kPage1);
  load_screen_definition(lib_, kPage3);
  show_screen(lib_, kGrid);  // not a help page
  EXPECT_EQ(lib_.help_previous, kPage1);
  EXPECT_EQ(lib_.help_next, kPage3);
}

TEST_F(ScreenLibrary, TheRectangleComesWithABufferSizeThatAlwaysHoldsIt) {
  screen_rect_block b;
  screen_rect(lib_, kGrid, b);
  EXPECT_EQ(b.row1, 4);
  EXPECT_EQ(b.col1, 8);
  EXPECT_EQ(b.row2, 8);
  EXPECT_EQ(b.col2, 40);
  EXPECT_EQ(b.save_size, 5 * 33 * 4);
}

TEST_F(ScreenLibrary, ArrowsMoveAmongItemsWithoutWrapping) {
  // Items: one (5,10) two (6,10) three (7,10) | four (5,30) five (6,30).
  struct Case {
    const char* keys;
    int start;
    int answer;
  };
  const Case cases[] = {
      {"{Enter}", 0, 1},
      {"{Down}{Down}{Enter}", 0, 3},
      {"{Down}{Down}{Down}{Enter}", 0, 4},        // past the column's end: the next column
      {"{Up}{Enter}", 0, 1},                      // nothing above the first
      {"{Right}{Enter}", 0, 4},
      {"{Down}{Down}{Right}{Enter}", 0, 3},       // no item to the right of three
      {"{Up}{Enter}", 3, 3},                      // from four: the nearest earlier, to the left
      {"{Left}{Enter}", 4, 2},
      {"{Down}{Down}{Enter}", 4, 5},              // five is the last: Down keeps it
      {"{Down}{Enter}", 9, 5},                    // a start past the end stops at the last
  };
  for (const Case& c : cases) {
    type(c.keys);
    EXPECT_EQ(screen_choice(lib_, kGrid, c.start, true), kScreenChosen) << c.keys;
    EXPECT_EQ(lib_.answer_word, c.answer) << c.keys << " from " << c.start;
  }
}

TEST_F(ScreenLibrary, EscapeAndF2EndAChoice) {
  type("{Esc}");
  EXPECT_EQ(ask_on_screen(lib_, kGrid), kScreenEscape);
  type("{F2}{Down}{Enter}");  // F2 means nothing here
  EXPECT_EQ(ask_on_screen(lib_, kGrid), kScreenChosen);
  EXPECT_EQ(lib_.answer_word, 2);
  type("{Down}{F2}");
  EXPECT_EQ(ask_on_screen(lib_, kMenu), kScreenMenuSwitch);
}

TEST_F(ScreenLibrary, ItemKindsEndTheChoiceTheirOwnWay) {
  type("{Down}{Enter}");
  EXPECT_EQ(ask_on_screen(lib_, kKinds), kScreenFinishItem);
  EXPECT_EQ(lib_.answer_word, 8);

  type("{Enter}abc{Enter}");
  EXPECT_EQ(ask_on_screen(lib_, kKinds), kScreenTextEntered);
  EXPECT_EQ(lib_.answer_word, 7);
  EXPECT_EQ(lib_.entry_text, "abc");
  EXPECT_EQ(row_text(12, 30), "abc");

  // Escape in the item's field leaves the user choosing on the same screen.
  type("{Enter}xy{Esc}{Down}{Down}{Enter}");
  EXPECT_EQ(ask_on_screen(lib_, kKinds), kScreenChosen);
  EXPECT_EQ(lib_.answer_word, 9);
}

TEST_F(ScreenLibrary, TheCurrentItemIsReversedAndTheFrameDoubledWhileChoosing) {
  type("{Down}");  // then the script ends: a snapshot, and Escape
  EXPECT_EQ(ask_on_screen(lib_, kGrid), kScreenEscape);
  const std::string snap = snapshots();
  EXPECT_NE(snap.find("╔"), std::string::npos) << snap;  // active frame
  // Afterwards: the single frame in 0x17; "two" still reversed, "one" not.
  EXPECT_EQ(console::cell_at(4, 8).ch, 0xDA);
  EXPECT_EQ(attr_at(4, 8), 0x17);
  EXPECT_EQ(attr_at(5, 10), 0x17);
  EXPECT_EQ(attr_at(6, 10), 0x71);
}

TEST_F(ScreenLibrary, TextsGoBesideEveryItemOfTheValue) {
  show_screen(lib_, kFields);
  put_screen_field(lib_, kFields, 6, "six");
  EXPECT_EQ(row_text(16), "Alpha: six");
  EXPECT_EQ(row_text(17), "Beta:");
  EXPECT_EQ(row_text(18), "Gamma: six");

  const std::vector<console::Cell> before(console::screen().cells.begin(), console::screen().cells.end());
  put_screen_field(lib_, kEntry, 0, "nothing");  // not an item-list screen
  EXPECT_TRUE(std::equal(before.begin(), before.end(), console::screen().cells.begin()));

  highlight_screen_field(lib_, kFields, 6);
  EXPECT_EQ(attr_at(18, 5), 0x71);
  EXPECT_EQ(attr_at(17, 0), 0x17);
  highlight_screen_field(lib_, kFields, 6);
  EXPECT_EQ(attr_at(18, 5), 0x17);
}

TEST_F(ScreenLibrary, EntryScreensKeepOrStartTheirText) {
  type("{Esc}");
  EXPECT_EQ(screen_text_entry(lib_, kGrid, false, 0), kScreenEscape);  // not an entry screen

  type("abc{Enter}");
  EXPECT_EQ(screen_text_entry(lib_, kEntry, false, 0), 1);
  EXPECT_EQ(lib_.entry_text, "abc");
  EXPECT_EQ(attr_at(9, 9), 0x17);  // the frame back in single line
  EXPECT_EQ(console::cell_at(9, 9).ch, 0xDA);

  type("x{Enter}");
  EXPECT_EQ(screen_text_entry(lib_, kEntry, true, 0), 1);
  EXPECT_EQ(lib_.entry_text, "xbc");

  type("y{Enter}");
  EXPECT_EQ(screen_choice(lib_, kEntry, 0, true), kScreenTextEntered);
  EXPECT_EQ(lib_.entry_text, "y");

  show_entry_screen_text(lib_, kEntry, "a text longer than the field");
  EXPECT_EQ(row_text(10, 10, 39), "Name: a text l");
}

TEST_F(ScreenLibrary, HelpPagesTurnAndTheCoveredScreenComesBack) {
  type("{Up}{PgDn}{Down}{Down}");  // Up on the first page does nothing; the last Down neither
  show_screen(lib_, kGrid);
  const std::vector<console::Cell> before(console::screen().cells.begin(), console::screen().cells.end());
  show_help_pages(lib_, kPage1);   // the script ends on page 3: snapshot, Escape
  const std::string snap = snapshots();
  EXPECT_NE(snap.find("Help page 3"), std::string::npos) << snap;
  EXPECT_NE(snap.find("MORE ABOVE"), std::string::npos);
  EXPECT_EQ(snap.find("MORE BELOW"), std::string::npos);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), console::screen().cells.begin()));
}

TEST_F(ScreenLibrary, F1OnAnItemShowsItsHelp) {
  std::map<int, screen_record> s = fixture();
  s[kGrid].items[1].help_page = kPage2;
  load_library(lib_, s);
  type("{Down}{F1}{Esc}{Esc}");
  EXPECT_EQ(lib_.help_previous, 0);
  EXPECT_EQ(ask_on_screen(lib_, kGrid), kScreenEscape);
  // Page 2 was shown: its neighbours are the help neighbours now.
  EXPECT_EQ(lib_.help_previous, kPage1);
  EXPECT_EQ(lib_.help_next, kPage3);
}

}  // namespace
