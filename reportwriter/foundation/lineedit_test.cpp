#include "reportwriter/foundation/lineedit.h"

#include <gtest/gtest.h>

#include <string>

#include "reportwriter/foundation/amount.h"
#include "reportwriter/foundation/screen_test_support.h"

namespace {

struct Edit {
  int result;
  std::string text;
};

class LineEditor : public HeadlessScreenTest {
 protected:
  void TearDown() override {
    configured_number_format() = NumberFormat{};
    HeadlessScreenTest::TearDown();
  }

  Edit edit(const std::string& keys, int length, int kind = kInputText, int flags = 0,
            const char* kept = nullptr) {
    type(keys);
    std::string text = kept ? kept : "left over";
    const int r = edit_text_field(lib_, make_field(5, 10, length, kind), text, kept != nullptr, flags);
    return {r, text};
  }

  screen_library lib_;
};

struct Case {
  const char* keys;
  const char* expected;
};

TEST_F(LineEditor, TextFieldsTakeAnyPrintableCharacter) {
  const Case cases[] = {
      {"abc{Left}{Left}X{Enter}", "aXc"},                    // types over
      {"abc{Left}{Left}{Ins}X{Enter}", "aXbc"},              // inserts
      {"abc{Left}{Left}{Left}{Ins}XY{Enter}", "XYab"},       // the last character is lost
      {"abc{Left}{Left}{Del}{Enter}", "ac"},
      {"abc{Left}{Left}{Ins}{Del}Z{Enter}", "aZ"},           // Del ends insert mode
      {"abc{BS}{BS}{Enter}", "a"},
      {"{BS}x{Enter}", "x"},                                 // not before the first place
      {"ab   {Enter}", "ab"},                                // trailing blanks go
      {"abcdef{Enter}", "abcd"},                             // nothing past the field
      {"{Right}{Right}{Right}{Right}{Right}x{Enter}", "   x"},  // Right stops at the last place
      {"ab{F3}{C-A}{Up}c{Enter}", "abc"},                    // other keys are ignored
  };
  for (const Case& c : cases) {
    const Edit e = edit(c.keys, 4);
    EXPECT_EQ(e.result, kEditEntered) << c.keys;
    EXPECT_EQ(e.text, c.expected) << c.keys;
  }
}

TEST_F(LineEditor, TextFieldsTakePunctuationAndAccentedLetters) {
  EXPECT_EQ(edit("Ab 1,-/x+é:{Enter}", 20).text, "Ab 1,-/x+\x82:");
}

TEST_F(LineEditor, NumericFieldsTakeNumbersDatesAndTimes) {
  const Case cases[] = {
      {"-12.5{Enter}", "-12.5"},
      {"+7{Enter}", "+7"},
      {"1-2+3{Enter}", "123"},          // signs only in the first place
      {"1.2.3{Enter}", "1.23"},         // one decimal point
      {"1,234.5{Enter}", "1,234.5"},
      {"1.2,3{Enter}", "1.23"},         // no separator after the point
      {"12/31/99{Enter}", "12/31/99"},
      {"12:30{Enter}", "12:30"},
      {"12a b{Enter}", "12"},
      {"1.{BS}.5{Enter}", "1.5"},       // a point rubbed out may be typed again
      {"1.5{Left}{Left}9.{Enter}", "19."},  // and one typed over
      {"1.5{Left}{Left}{Left}{Ins}.{Enter}", "1.5"},  // but not a second one before it
  };
  for (const Case& c : cases) {
    const Edit e = edit(c.keys, 10, kInputNumeric);
    EXPECT_EQ(e.text, c.expected) << c.keys;
  }
}

TEST_F(LineEditor, TheEntryModeWordDecidesKindThreeAndWhereSignsGo) {
  struct ModeCase {
    int input_kind;
    int entry_mode_word;
    const char* keys;
    const char* expected;
  };
  const ModeCase cases[] = {
      {kInputByEntryMode, 0, "ab-1{Enter}", "ab-1"},  // text
      {kInputByEntryMode, 2, "ab-1{Enter}", "-1"},    // numeric: the letters are refused
      {kInputByEntryMode, 1, "1-2{Enter}", "1-2"},    // numeric, signs anywhere
      {kInputNumeric, 1, "1-2+{Enter}", "1-2+"},
      {kInputNumeric, 2, "1-2{Enter}", "12"},
      {7, 2, "ab{Enter}", "ab"},                      // any other kind is text
  };
  for (const ModeCase& c : cases) {
    lib_.entry_mode_word = c.entry_mode_word;
    const Edit e = edit(c.keys, 8, c.input_kind);
    EXPECT_EQ(e.text, c.expected) << c.keys << " kind " << c.input_kind << " mode " << c.entry_mode_word;
  }
}

TEST_F(LineEditor, TheConfiguredPointAndSeparatorAreTheOnesThatCount) {
  configured_number_format().decimal_point = ',';
  configured_number_format().group_separator = '.';
  EXPECT_EQ(edit("1.234,5,6{Enter}", 10, kInputNumeric).text, "1.234,56");
  EXPECT_EQ(edit("1,2.3{Enter}", 10, kInputNumeric).text, "1,23");
}

TEST_F(LineEditor, HiddenEntryShowsOnlyStars) {
  const Edit e = edit("se{Ins}cr{Left}{Del}et{Enter}", 8, kInputText, kEditHidden);
  EXPECT_EQ(e.text, "secet");  // Ins and Del did nothing: "c" then "r" typed over by "e"
  EXPECT_EQ(row_text(5, 10, 17), "*****");

  const Edit kept = edit("{Enter}", 8, kInputText, kEditHidden, "pass");
  EXPECT_EQ(kept.text, "pass");
  EXPECT_EQ(row_text(5, 10, 17), "****");
}

TEST_F(LineEditor, LeavingCutsAtTheCursorWhenAsked) {
  EXPECT_EQ(edit("abcd{Left}{Left}{Enter}", 6, kInputText, kEditCutAtCursor).text, "ab");
  EXPECT_EQ(edit("ab  {Enter}", 6, kInputText, kEditCutAtCursor).text, "ab  ");
}

TEST_F(LineEditor, KeptTextIsEditedAndTooLongATextIsRefused) {
  EXPECT_EQ(edit("{Right}X{Enter}", 5, kInputText, 0, "abc").text, "aXc");
  const Edit e = edit("{Enter}", 5, kInputText, 0, "abcdef");
  EXPECT_EQ(e.result, kEditTooLong);
  EXPECT_EQ(e.text, "abcdef");
}

TEST_F(LineEditor, EscapeKeepsWhatWasTyped) {
  const Edit e = edit("ab{Esc}", 5);
  EXPECT_EQ(e.result, kEditEscape);
  EXPECT_EQ(e.text, "ab");
}

TEST_F(LineEditor, TheFieldShowsItsStateInColourAndCursor) {
  const Edit e = edit("abc{Left}{Ins}", 6);  // the script ends: snapshot, then Escape
  EXPECT_EQ(e.result, kEditEscape);
  const std::string snap = snapshots();
  EXPECT_NE(snap.find("cursor 5,12 visible large"), std::string::npos) << snap;
  // While edited the six cells are 0x71 (the snapshot's first other
  // attribute, A); afterwards 0x17 again and the cursor is back to normal.
  EXPECT_NE(snap.find("attributes .=07 A=71"), std::string::npos) << snap;
  for (int c = 10; c < 16; ++c) EXPECT_EQ(attr_at(5, c), 0x17) << c;
  EXPECT_EQ(console::screen().cursor_shape, console::CursorShape::kUnderline);
}

TEST_F(LineEditor, ThePromptScreenIsShownFirst) {
  load_library(lib_, {{4, record_with_image(kScreenItemList, 3, 0, {"Type a name:"})}});
  type("n{Enter}");
  entry_field f = make_field(5, 10, 6);
  f.prompt_screen = 4;
  std::string text;
  EXPECT_EQ(edit_text_field(lib_, f, text, false, 0), kEditEntered);
  EXPECT_EQ(row_text(3), "Type a name:");
  EXPECT_EQ(text, "n");
}

}  // namespace
