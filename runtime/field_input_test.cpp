#include "runtime/field_input.h"

#include <gtest/gtest.h>

#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/screen_test_util.h"
#include "runtime/screen_window.h"

namespace runtime {
namespace {

using testing::TrapDetail;
namespace key = console::key;

class FieldInput : public testing::ScreenTest {
 protected:
  // Vendor name, amount and invoice date on rows 2, 3 and 4 of the work area.
  static constexpr const char* kThreeFields =
      "[M0201]Name..:[M0301]Amount:[M0401]Date..:[H]<A{ 0}021510Q{ 0}031512D{ 0}041508>";
  std::string name = "ACME      ";
  double amount = 12.5;
  std::int16_t date = *DateFromText("01/15/26");

  void Edit() { FieldListInput(rt, kThreeFields, {&name, &amount, &date}); }
};

TEST_F(FieldInput, ThreeFieldsEditedInOrder) {
  Start("{End} CO{Enter}1234.5{Enter}030126{Enter}");
  rt.FieldCursor = 0;
  Edit();
  EXPECT_EQ(name, "ACME CO   ");
  EXPECT_DOUBLE_EQ(amount, 1234.5);
  EXPECT_EQ(DateToText(date), "03/01/26");
  EXPECT_EQ(rt.FieldCursor, 3);
  EXPECT_EQ(rt.LastKey, key::kEnter);
  EXPECT_EQ(rt.InputKeyCode, 0);
  // Shown as the fields' types show them: amount right-aligned with two decimals.
  EXPECT_EQ(Cells(7, 15, 26), "     1234.50");
  EXPECT_EQ(Cells(8, 15, 22), "03/01/26");
  EXPECT_EQ(AttrAt(7, 26), console::kAttrHighlighted);
}

TEST_F(FieldInput, HowInputEndsIsWhatTheCallerSees) {
  const struct {
    const char* what;
    std::int16_t cursor_in;
    const char* keys;
    std::int16_t cursor_out;
    int last_key;
    int input_key_code;
    const char* name_after;
    double amount_after;
  } cases[] = {
      // Up on the first field backs out: visible to the caller, nothing changed.
      {"up on first", 0, "{Up}", 1, key::kUp, key::kUp, "ACME      ", 12.5},
      {"shift-tab on first", 0, "{S-Tab}", 1, key::kShiftTab, key::kShiftTab, "ACME      ", 12.5},
      // Up on a later field goes back a field; the typed amount was kept.
      {"up then up", 0, "{Enter}99{Up}{Up}", 1, key::kUp, key::kUp, "ACME      ", 99},
      // F10 is in the key set: it leaves, and the field's typed value counts.
      {"F10 in field 2", 0, "{Tab}77{F10}", 2, key::kF10, key::kF10, "ACME      ", 77},
      // Escape leaves at once; the unfinished edit is dropped.
      {"escape", 0, "X{Tab}55{Esc}", 2, key::kEscape, key::kEscape, "X         ", 12.5},
      // F2 is not in the key set: ignored, the field goes on.
      {"F2 not in set", 0, "{F2}{Enter}{Enter}{Enter}", 3, key::kEnter, 0, "ACME      ", 12.5},
      // Resuming at field 2.
      {"resume", 2, "{F10}", 2, key::kF10, key::kF10, "ACME      ", 12.5},
      {"resume beyond the last", 9, "{Up}{F10}", 2, key::kF10, key::kF10, "ACME      ", 12.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.keys);
    name = "ACME      ";
    amount = 12.5;
    rt.FieldCursor = c.cursor_in;
    Edit();
    EXPECT_EQ(rt.FieldCursor, c.cursor_out);
    EXPECT_EQ(rt.LastKey, c.last_key);
    EXPECT_EQ(rt.InputKeyCode, c.input_key_code);
    EXPECT_EQ(name, c.name_after);
    EXPECT_DOUBLE_EQ(amount, c.amount_after);
    console::shutdown();
  }
}

TEST_F(FieldInput, FieldWithoutKeySetLetsEveryFunctionKeyLeave) {
  Start("{F2}");
  std::string vendor = "      ";
  FieldListInput(rt, "[M0101]Vendor:[H]<A010806017>", {&vendor});
  EXPECT_EQ(rt.InputKeyCode, key::kF1 + 1);
}

TEST_F(FieldInput, KeySetInFrontOfTheScriptServesFieldsWithoutTheirOwn) {
  Start("{F7}{F2}");
  double quantity = 0;
  FieldListInput(rt, "{2~}[H]<Q105211075>", {&quantity});
  EXPECT_EQ(rt.InputKeyCode, key::kF1 + 1);  // F7 ("~" unfilled) was ignored
}

TEST_F(FieldInput, DateFieldRefusesADayThatDoesNotExist) {
  Start("023026{Enter}{Home}0228{Enter}");
  std::int16_t day = *DateFromText("01/15/26");
  rt.ScreenScriptVar[0] = "[M0501]Invoice Date:[H]<D051508>";
  rt.ScreenOption = 0;
  rt.FieldValue = day;
  std::string message_seen;
  // The refusal shows on the bottom row while the field waits; the snapshot
  // at the end of the script is taken after it was fixed, so look at the
  // value and at the state in between through a second run below.
  InputDateNumberField(rt);
  EXPECT_EQ(DateToText(rt.FieldValue), "02/28/26");
  console::shutdown();

  Start("023026{Enter}");  // the script ends while the refusal stands
  rt.FieldValue = day;
  InputDateNumberField(rt);
  // Escape after the end of the script dropped the edit: the value is as it was.
  EXPECT_EQ(rt.FieldValue, day);
  EXPECT_EQ(rt.InputKeyCode, key::kEscape);
  const std::string snaps = Snapshots();
  EXPECT_NE(snaps.find("02/30/26 is not a date. Type the date as MM/DD/YY."), std::string::npos) << snaps;
}

TEST_F(FieldInput, ChoiceFieldRefusesALetterOutsideTheChoices) {
  Start("X");
  rt.FieldText = "P";
  rt.FieldChoiceCheck = 1;
  rt.FieldChoices = " PE";
  rt.ScreenScriptVar[0] = "[M0601]Payment type (P/E):[H]<C062201>";
  InputTextField(rt);
  EXPECT_EQ(rt.FieldText, "P");
  EXPECT_NE(Snapshots().find("Please type one of: blank, P, E."), std::string::npos) << Snapshots();
  console::shutdown();

  Start("e{Enter}");
  rt.FieldText = "P";
  InputTextField(rt);
  EXPECT_EQ(rt.FieldText, "E");  // a code field: upper case
  EXPECT_EQ(rt.InputKeyCode, 0);
}

TEST_F(FieldInput, NumbersAcceptOnlyWhatTheirTypeHolds) {
  const struct {
    const char* script;
    const char* keys;
    double expected;
    const char* refusal;  // on the bottom row at the end, or ""
  } cases[] = {
      {"<Q010112>", "-12.345", 12.5, "At most 2 decimals, please."},
      {"<Q010112>", "-12.345{Enter}", -12.34, ""},
      {"<Q010112>", "12a", 12.5, "Please type a number."},
      {"<Q010106>", "1234567", 12.5, "The field is full."},
      {"<Q010112>", "9.99{Enter}", 9.99, ""},
      {"<V010114>", "1.2345{Enter}", 1.2345, ""},
      {"<S010112>", "5-", 12.5, "The minus sign goes in front of the number."},
      {"<S010112>", "-5{Enter}", -5, ""},
      // Moving first keeps the number and edits it.
      {"<Q010112>", "{End}{BS}{BS}{BS}7{Enter}", 127, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " " + c.keys);
    Start(c.keys);
    rt.FieldAmount = 12.5;
    rt.ScreenScriptVar[0] = c.script;
    InputAmountField(rt);
    EXPECT_DOUBLE_EQ(rt.FieldAmount, c.expected);
    if (*c.refusal) {
      EXPECT_NE(Snapshots().find(c.refusal), std::string::npos) << Snapshots();
    }
    console::shutdown();
  }
}

TEST_F(FieldInput, WholeNumbersFitTheirVariable) {
  Start("40000{Enter}");
  std::int16_t count = 5;
  FieldListInput(rt, "<N010106>", {&count});
  EXPECT_EQ(count, 5);
  EXPECT_NE(Snapshots().find("The number must lie from -32768 to 32767."), std::string::npos) << Snapshots();
  console::shutdown();

  Start("40000{Enter}{C-End}{Home}{C-End}-123{Enter}");
  std::int32_t wide = 5;
  FieldListInput(rt, "<N010106>", {&wide});
  EXPECT_EQ(wide, 40000);
  FieldListInput(rt, "<N010106>", {&count});
  EXPECT_EQ(count, -123);
}

TEST_F(FieldInput, YesNoAnswers) {
  const struct {
    std::int16_t before;
    const char* keys;
    std::int16_t after;
  } cases[] = {
      {0, "{Enter}", 0}, {-1, "{Enter}", -1}, {0, "y{Enter}", -1}, {-1, "N{Enter}", 0}, {0, "x{Enter}", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    rt.YesNoAnswer = c.before;
    rt.ScreenScriptVar[0] = "[M2001KL]ACCEPT (Y/N):[H]<Y001501>";
    InputYesNoField(rt);
    EXPECT_EQ(rt.YesNoAnswer, c.after);
    console::shutdown();
  }
  // In a field list a Y field may hold the text "Y"/"N".
  Start("y{Enter}");
  std::string answer = "N";
  FieldListInput(rt, "<Y010101>", {&answer});
  EXPECT_EQ(answer, "Y");
}

TEST_F(FieldInput, TextEditing) {
  const struct {
    const char* keys;
    const char* before;
    const char* after;
  } cases[] = {
      {"xy{Enter}", "abcdef", "xy    "},             // typing at once is a new entry
      {"{Home}xy{Enter}", "abcdef", "xycdef"},       // after a cursor key: overwrite
      {"{Right}{Left}x{Enter}", "abcdef", "xbcdef"},
      {"{Ins}xy{Enter}", "abc   ", "xyabc "},        // insert
      {"{Ins}xyz{Enter}", "abcdef", "abcdef"},       // insert refused into a full field
      {"{End}{BS}{Enter}", "abc   ", "ab    "},
      {"{Right}{Del}{Enter}", "abcdef", "acdef "},
      {"{Right}{C-End}{Enter}", "abcdef", "a     "},
      {"{End}z{Enter}", "abc", "abcz  "},            // a short value is padded to the field
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    std::string text = c.before;
    FieldListInput(rt, "<A010106>", {&text});
    EXPECT_EQ(text, c.after);
    console::shutdown();
  }
}

TEST_F(FieldInput, DisplayListShowsValuesAndLeavesTheSharedWords) {
  Start("");
  rt.FieldCursor = 7;
  rt.LastKey = 99;
  rt.InputKeyCode = 5;
  double total = -1234.5;
  std::int16_t day = *DateFromText("12/31/25");
  std::int16_t none = kNoDate;
  std::string answer = "Y";
  FieldListInput(rt, "[H]<Q012012S022012D032008D042008Y052001!", {&total, &total, &day, &none, &answer});
  EXPECT_EQ(Cells(5, 20, 31), "    -1234.50");
  EXPECT_EQ(Cells(6, 20, 31), "    1234.50-");
  EXPECT_EQ(Cells(7, 20, 27), "12/31/25");
  EXPECT_EQ(Cells(8, 20, 27), "        ");
  EXPECT_EQ(Cells(9, 20, 20), "Y");
  EXPECT_EQ(rt.FieldCursor, 7);
  EXPECT_EQ(rt.LastKey, 99);
  EXPECT_EQ(rt.InputKeyCode, 5);
  // A number too wide for its field shows as asterisks.
  double big = 123456789;
  FieldListInput(rt, "<Q100106!", {&big});
  EXPECT_EQ(Cells(14, 1, 6), "******");
}

TEST_F(FieldInput, EveryTypeLetterShowsItsValue) {
  Start("");
  std::string text = "abc";
  std::int16_t small = -42;
  std::int32_t wide = 123456;
  double number = 1234.5;
  std::int16_t day = *DateFromText("07/04/26");
  std::int16_t yes = -1;
  const struct {
    const char* item;
    FieldRef value;
    const char* shown;
  } cases[] = {
      {"A010106", &text, "abc   "},        {"C010106", &text, "abc   "},
      {"I010103", &text, "   "},           {"Y010101", &yes, "Y"},
      {"N010106", &small, "   -42"},       {"N010108", &wide, "  123456"},
      {"N010106", &number, "  1235"},      {"D010108", &day, "07/04/26"},
      {"B010108", &day, "07/04/26"},       {"Q010110", &number, "   1234.50"},
      {"V010114", &number, "     1234.5000"}, {"R010110", &number, "  1234.500"},
      {"S010110", &number, "  1234.50 "},  {"O010106", &number, "1234.5"},
      {"O010106", &small, "   -42"},
  };
  for (const auto& c : cases) {
    FieldListInput(rt, std::string("<") + c.item + "!", {c.value});
    EXPECT_EQ(Cells(5, 1, static_cast<int>(std::string(c.shown).size())), c.shown) << c.item;
  }
}

TEST_F(FieldInput, WrongCallsAreRunTimeErrorsBeforeAnythingIsDrawn) {
  Start("");
  std::string text;
  double number = 0;
  std::int16_t day = 0;
  EXPECT_NE(TrapDetail([&] { FieldListInput(rt, "[M0101]drawn?<A010106A020106>", {&text}); })
                .find("2 fields but 1 values"),
            std::string::npos);
  try {
    FieldListInput(rt, "[M0101]drawn?<D010108>", {&number});
    FAIL();
  } catch (const ErrorTrap& trap) {
    EXPECT_EQ(trap.number(), error::kTypeMismatch);
  }
  EXPECT_NE(TrapDetail([&] { FieldListInput(rt, "[M0101]drawn?<D{2X}010108>", {&day}); }).find("not a key"),
            std::string::npos);
  EXPECT_EQ(Row(5), "");
  rt.ScreenScriptVar[0] = "<A010101A020101>";
  EXPECT_NE(TrapDetail([&] { InputTextField(rt); }).find("one field"), std::string::npos);
}

TEST_F(FieldInput, FieldSizedByItsValueWrapsInTheWindow) {
  // The comment window of invoice lines: a 160-character field in a window
  // 40 columns wide fills four rows.
  Start("");
  std::int16_t result = 0;
  PopupWindowOpen(rt, "070210181559< Comment >", result);
  std::string comment(160, 'c');
  comment.replace(40, 1, "X");
  FieldListInput(rt, "[W07]<A010100155!", {&comment});
  EXPECT_EQ(Cells(11, 19, 58), std::string(40, 'c'));
  EXPECT_EQ(Cells(12, 19, 19), "X");
  EXPECT_EQ(Cells(14, 19, 58), std::string(40, 'c'));
  EXPECT_EQ(Cells(15, 19, 19), "═");  // the frame below stays
}

TEST_F(FieldInput, HelpKeyShowsTheFieldsHelpEntry) {
  WriteResource("APHELP.txt", "@017\nType the vendor's ID, or press F2\nto look it up.\n");
  Start("{F1}{Enter}V1{Enter}");
  rt.HelpFileName = "APHELP";
  std::string vendor(6, ' ');
  FieldListInput(rt, "[M0101]Vendor ID:[H]<A011106017>", {&vendor});
  EXPECT_EQ(vendor, "V1    ");
  // The help window is gone and the screen is as it was under it.
  EXPECT_EQ(Row(12), "");
  console::shutdown();

  Start("{F1}");
  FieldListInput(rt, "[M0101]Vendor ID:[H]<A011106017>", {&vendor});
  const std::string snaps = Snapshots();
  EXPECT_NE(snaps.find("Type the vendor's ID, or press F2"), std::string::npos) << snaps;
  EXPECT_NE(snaps.find(" Help "), std::string::npos);
}

TEST_F(FieldInput, YesNoWindowOpensAsksAndCloses) {
  Start("y{Enter}");
  rt.ScreenScriptVar[0] = "[W01M0104HB]CUSTOMER NOT FOUND.";
  rt.ScreenScriptVar[1] = "[W01M0204H]   ADD? (Y/N): <Y000001>";
  rt.YesNoAnswer = 0;
  YesNoWindow(rt, "010308261154<>");
  EXPECT_EQ(rt.YesNoAnswer, -1);
  EXPECT_EQ(Row(8), "");  // the window is closed again
  console::shutdown();

  Start("");  // the question waits with the window open
  rt.YesNoAnswer = 0;
  YesNoWindow(rt, "010308261154<>");
  const std::string snaps = Snapshots();
  EXPECT_NE(snaps.find("│   CUSTOMER NOT FOUND.     │"), std::string::npos) << snaps;
  EXPECT_NE(snaps.find("│      ADD? (Y/N): N        │"), std::string::npos) << snaps;
}

TEST_F(FieldInput, PressEnterFieldTakesAHiddenEntry) {
  // The utilities' password check: an I field of 8 characters.
  Start("secret");
  std::int16_t result = 0;
  PopupWindowOpen(rt, "080306010829<>", result);
  std::string password(8, ' ');
  FieldListInput(rt, "[W08M0302ZH]ENTER PASSWORD:[H]<I001808>", {&password});
  EXPECT_EQ(Snapshots().find("secret"), std::string::npos) << Snapshots();
  console::shutdown();

  Start("secret{Enter}");
  PopupWindowOpen(rt, "080306010829<>", result);
  FieldListInput(rt, "[W08M0302ZH]ENTER PASSWORD:[H]<I001808>", {&password});
  EXPECT_EQ(password, "secret  ");  // the caller upper-cases it
}

TEST_F(FieldInput, PathFieldTakesDosNames) {
  Start("c:\\acctg\\ x{Enter}");
  rt.FieldText = std::string(12, ' ');
  rt.ScreenScriptVar[0] = "<C{  0}011012>";
  PathField(rt);
  EXPECT_EQ(rt.FieldText, "C:\\ACCTG\\X  ");
  console::shutdown();

  // A proposed path typed over keeps nothing of its tail.
  Start("d:\\newap{Enter}");
  rt.FieldText = "C:\\CO01\\AP\\ ";
  rt.ScreenScriptVar[0] = "<C{  0}011012>";
  PathField(rt);
  EXPECT_EQ(rt.FieldText, "D:\\NEWAP    ");
}

}  // namespace
}  // namespace runtime
