/*
 * Checks the prompt and pop-up menu builders by their text and by what they show and return when
 * keys are typed. PromptTest and PopUpMenuTest run on a scripted screen, where Start() supplies
 * the keys and Row() reads a line back; CenterText needs no screen. Row() counts from the top of
 * the screen, four more than the prompt's own row. The menu tests compare MenuLines(0) as a whole,
 * so a change in one computed number shows.
 */
#include "shared/aplib_prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/dates.h"
#include "runtime/screen_test_util.h"

namespace shared {
namespace {

class PromptTest : public runtime::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // FieldSpec takes its type letters from this table, so it must be filled before any test uses
    // it.
    DefineFieldsFile6(rt, table);
  }
  FieldTable table;
};

TEST_F(PromptTest, FieldSpecWritesTypeKeysPlaceAndHelp) {
  struct Case {
    int field, row, column, length;
    const char* keys;
    int help;
    const char* spec;
  };
  // The first spec reads as type Q, keys "! P80", row 06, column 26, length 11 and help 205.
  for (const Case& c : {Case{5, 6, 26, 11, "! P80 ", 205, "Q{! P80}062611205"},  // trailing blank dropped
                        Case{3, 5, 26, 8, "", 204, "D052608204"},                 // no keys, no braces
                        Case{36, 12, 1, 11, "", 0, "Q120111000"},                 // a position is edited as Q
                        Case{1, 0, 5, 6, "2", 17, "A{2}000506017"}}) {
    EXPECT_EQ(FieldSpec(table, 6, c.field, c.row, c.column, c.length, c.keys, c.help), c.spec) << c.field;
  }
}

TEST_F(PromptTest, PromptChoiceAsksAgainUntilTheAnswerIsValid) {
  // The x comes back as X, which is not in "YN", so the question is asked a second time; y is then
  // accepted as Y.
  Start("x{Enter}y{Enter}");
  const std::string answer = PromptChoice(rt, "Print the register?", 3, 10, "N", "YN", "", "305");
  EXPECT_EQ(answer, "Y");
  EXPECT_LE(rt.InputKeyCode, 1);
  // The question stands at row 3, column 10 of the work area and the answer
  // one blank after it.
  EXPECT_EQ(Row(7), std::string(9, ' ') + "Print the register? Y");
}

TEST_F(PromptTest, PromptChoiceAcceptsAnyAnswerWhenNothingIsValidated) {
  Start("x{Enter}");
  EXPECT_EQ(PromptChoice(rt, "Code:", 1, 1, "N", "", "", ""), "X");
}

TEST_F(PromptTest, PromptChoiceTypesTheAnswerAtTheMarkAndIgnoresAShortHelp) {
  // A help argument that is not three characters must not make a field item
  // of eight digits (which the field list would refuse).
  Start("{Enter}");
  // The "@" stands at index 31, so the answer appears in column 32, where the mark was. The help
  // "12" is dropped from the item.
  EXPECT_EQ(PromptChoice(rt, "Check has already been voided: @ [B]", 2, 1, "Y", "YN", "[H]", "12"), "Y");
  EXPECT_EQ(Row(6), "Check has already been voided: Y") << "[B] is a command, not text";
}

TEST_F(PromptTest, LeavingAPromptReturnsTheAnswerSoFar) {
  Start("x{Esc}");
  // The x typed before Escape is not taken over: the answer is still the default A. The loop ends
  // although Escape is no valid answer, because InputKeyCode is above 1.
  EXPECT_EQ(PromptChoice(rt, "Choice:", 1, 1, "A", "AB", "", ""), "A");
  EXPECT_EQ(rt.InputKeyCode, 27);
}

TEST_F(PromptTest, PercentDefaultWaitsForEnter) {
  Start("{Enter}");
  EXPECT_EQ(PromptChoice(rt, "Press Enter", 1, 1, "%", "", "", ""), "%");
  EXPECT_LE(rt.InputKeyCode, 1);
}

// Six digits are enough for the 8-character field, which shows them with slashes. The second half
// checks that Escape returns the starting day unchanged.
TEST_F(PromptTest, PromptDateReturnsTheDayTyped) {
  Start("{C-End}031526{Enter}");
  const std::int16_t start = *runtime::DateFromText("01/01/26");
  EXPECT_EQ(PromptDate(rt, "Check Date:", 4, 1, start, "", "210"), *runtime::DateFromText("03/15/26"));
  EXPECT_EQ(Row(8), "Check Date: 03/15/26");

  console::shutdown();
  Start("{Esc}");
  EXPECT_EQ(PromptDate(rt, "Check Date:", 4, 1, start, "", "210"), start);
  EXPECT_EQ(rt.InputKeyCode, 27);
}

TEST_F(PromptTest, ShowTextLeavesTheInputWordsAlone) {
  Start("");
  // Values no fresh prompt would start with, so a reset by ShowText would be noticed.
  rt.FieldCursor = 4;
  rt.LastKey = 328;
  rt.InputKeyCode = 2;
  ShowText(rt, 20, 30, "Working...");
  EXPECT_EQ(Row(24), std::string(29, ' ') + "Working...");
  EXPECT_EQ(rt.FieldCursor, 4);
  EXPECT_EQ(rt.LastKey, 328);
  EXPECT_EQ(rt.InputKeyCode, 2);
}

// " A" in 5 gets one blank in front and keeps its own, giving two before the A. "TOO LONG" in 4
// keeps its beginning.
TEST(CenterText, PadsCutsAndKeepsTheTextsBlanks) {
  struct Case {
    const char* text;
    int width;
    const char* centred;
  };
  for (const Case& c : {Case{"AB", 6, "  AB  "}, Case{"ABC", 6, " ABC  "}, Case{" A", 5, "  A  "},
                        Case{"TOO LONG", 4, "TOO "}, Case{"", 3, "   "}, Case{"X", 0, ""}}) {
    EXPECT_EQ(CenterText(c.text, c.width), c.centred) << c.text << "/" << c.width;
  }
}

class PopUpMenuTest : public runtime::testing::ScreenTest {
 protected:
  // Items from element 1; element 0 is not an item.
  std::vector<std::string> items_{"", "A - All Vendors <055>", "R - Range Of Vendors", "S - Selected",
                                  "X - Excluded", "Q - Quit"};
};

// The longest item has 21 characters, so the menu is 24 wide: left (80 - 24) / 2 = 28, right 52.
// The spec reads window 01, Y, default 01, style 02, spacing 2, top 03, left 28, bottom 15, right
// 52, columns 01, items 05.
TEST_F(PopUpMenuTest, SizesAndPlacesTheMenuFromItsItems) {
  Start("{Enter}");
  PopUpMenuPlace place{.window = 1, .flag = true, .default_item = 1, .style = 2, .spacing = 2, .columns = 1};
  EXPECT_EQ(PopUpMenu(rt, place, items_, "ARSXQ<<Select Vendors>", ""), 1);
  EXPECT_EQ(rt.LastKey, 13);
  EXPECT_EQ(place.top, 3);
  EXPECT_EQ(place.left, 28);
  EXPECT_EQ(place.right, 52);
  EXPECT_EQ(place.bottom, 15);
  EXPECT_EQ(rt.MenuLines[0], "01Y010220328155201" "05ARSXQ<<Select Vendors>");
  EXPECT_EQ(rt.MenuLines[5], "Q - Quit");
}

TEST_F(PopUpMenuTest, DefaultBeyondTheItemsBecomesTheLastAndGivenCornersStay) {
  Start("{Enter}");
  const std::vector<std::string> three{"", "One", "Two", "Three", "", "never shown"};
  // Top and left are given, and the other corners follow from them: right 10 + 8 = 18, bottom 2 +
  // 3 + 1 = 6. The empty fourth element ends the items, so the count is 3.
  PopUpMenuPlace place{.default_item = 9, .top = 2, .left = 10, .columns = 1};
  EXPECT_EQ(PopUpMenu(rt, place, three, "<<Pick>", "{  0*0}"), 3) << "Enter chooses the default";
  EXPECT_EQ(place.default_item, 3);
  EXPECT_EQ(rt.MenuLines[0], "{  0*0}01Y030210210061801" "03<<Pick>") << "w = 8, rows = 3";
}

// Escape returns 201 while both key words become 27, so the return value and the key words must be
// checked apart. S is the third hot key of "ARSXQ" and picks item 3; its -1 means that
// InputKeyCode is not checked.
TEST_F(PopUpMenuTest, HowTheUserLeavesIsReported) {
  struct Case {
    const char* keys;
    int choice, last_key, input_key_code;
  };
  for (const Case& c : {Case{"{Esc}", 201, 27, 27}, Case{"{F10}", 324, 324, 324}, Case{"{S-F10}", 349, 349, 349},
                        Case{"S", 3, 13, -1}}) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    rt.InputKeyCode = 0;
    PopUpMenuPlace place;
    EXPECT_EQ(PopUpMenu(rt, place, items_, "ARSXQ<<Select Vendors>", "{  0*0}"), c.choice);
    EXPECT_EQ(rt.LastKey, c.last_key);
    if (c.input_key_code >= 0) {
      EXPECT_EQ(rt.InputKeyCode, c.input_key_code);
    }
    console::shutdown();
  }
}

TEST_F(PopUpMenuTest, OtherKeysNeverLeaveTheMenu) {
  // F8 is in the key set but is no way out; PgDn pages; both show the menu
  // again, and the next Enter chooses.
  Start("{F8}{PgDn}{Down}{Enter}");
  PopUpMenuPlace place;
  EXPECT_EQ(PopUpMenu(rt, place, items_, "<<Select Vendors>", "{  8 0}"), 2);
  EXPECT_EQ(rt.LastKey, 13);
}

}  // namespace
}  // namespace shared
