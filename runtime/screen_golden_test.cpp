// Golden snapshots of screens the programs draw: scripts, windows, menus,
// the key bar and the message box, each as the headless console shows it
// while the screen waits for the user's key (text and attributes).
//
// The golden files are tests/golden/screens/<case>.snap. SUITE_UPDATE_GOLDEN=1
// writes them from the run instead of comparing; look at the difference
// before keeping it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/key_bar.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/screen_test_util.h"
#include "runtime/screen_window.h"
#include "tests/support/golden.h"

namespace runtime {
namespace {

namespace fs = std::filesystem;

// Each case is a callback handed to Check that must reach a wait for a key, because the wait is
// what produces the snapshot. Routines that only draw are therefore followed by console::read_key,
// while input lists, menus and message boxes wait by themselves.
class Golden : public testing::ScreenTest {
 protected:
  // Runs `draw` on a fresh screen with no keys to type, so that the first
  // wait for a key writes the snapshot; then compares it with the golden file.
  void Check(const std::string& name, const std::function<void()>& draw) {
    // Several cases run inside one test, so the trace puts the case name into the failure message.
    SCOPED_TRACE(name);
    Start("");
    CommonStrings(rt);
    draw();
    console::shutdown();
    std::string snap = Snapshots();
    // Finds where a second snapshot begins. In "===a", "xx", "===b" on three lines the match is
    // the line feed at index 7, and cutting to 8 characters keeps the first snapshot with its
    // closing line feed. Empty text gives npos too.
    const std::size_t second = snap.find("\n===", 1);
    // A fatal assertion returns from Check alone, so the remaining cases of the test still run.
    ASSERT_NE(second, std::string::npos) << "the screen did not wait for a key:\n" << snap;
    snap.resize(second + 1);
    suite_test::ExpectMatchesGolden(fs::path("screens") / (name + ".snap"), snap);
  }

  void Script(const std::string& script) {
    // The elements are joined from ScreenOption onward when the script is read, so text left in
    // them by an earlier case must go first.
    rt.ScreenScriptVar.fill("");
    rt.ScreenScriptVar[0] = script;
    rt.ScreenOption = 0;
    ShowScreenScript(rt);
  }
};

TEST_F(Golden, ScriptsOfThePrograms) {
  Check("program_loading", [&] {
    // The name has 28 characters, so CentreText puts (40 - 28) / 2 = 6 blanks on each side.
    // Written from column 20, the field covers columns 20 to 59 and the name itself 26 to 53.
    Script("[W06M0120H]" + CentreText("Halvorick Tessera Accounting", 40) + "[M0274]01<>");
    // No W command comes first, so C clears the work area only and the title drawn by the line
    // before stays.
    Script("[CLM0201]Program Loading...Please Wait<>");
    console::read_key();
  });
  Check("title_and_blanked_columns", [&] {
    // Row 00 keeps the cursor's row. The first text takes columns 1 to 12 and the asterisks 13 to
    // 32; S45 then blanks columns 12 to 56, and the title is written over the blanks from column
    // 22.
    Script("[W06M0101]APDUTY2     " + std::string(20, '*') + "[M0012S45M0022]Print Check Register<>");
    // From row 4, R goes to row 5, column 1, and S15 moves the second label to column 16. The two
    // R commands then reach row 7, where M0002 changes the column only.
    Script("[M0401]Check Date...:[R][S15]Check Number.:[RRM0002]Name.........:<>");
    console::read_key();
  });
  Check("field_list_waiting", [&] {
    std::string name = "ACME SUPPLY CO.          ";
    double amount = 1234.5;
    std::int16_t date = *DateFromText("02/28/26");
    std::string answer = "N";
    // The values must stand in the order of the list's items: A takes the name, Q the amount, D
    // the date and Y the answer.
    FieldListInput(rt,
                   "[M0401KL]Vendor Name....:[M0601]Invoice Amount.:[M0801]Invoice Date...:"
                   "[M1001]Hold (Y/N).....:[H]<A{ 0}041825000Q{ 0}061812000D{ 0}081808000Y{ 0}101801000>",
                   {&name, &amount, &date, &answer});
  });
  Check("display_list_totals", [&] {
    double tax = 3.375, payments = -20, total = 1003.25;
    // The labels start at columns 62, 57 and 60 so that all three end at column 65, right before
    // the amounts at 66. The closing "!" makes this a display list, which reads no key.
    FieldListInput(rt, "[M1862L]TAX:[M1957L]PAYMENTS:[M2060]TOTAL:[H]<Q186612Q196612S206612!",
                   {&tax, &payments, &total});
    console::read_key();
  });
}

TEST_F(Golden, WindowsMenusKeyBarAndMessageBoxes) {
  Check("window_with_question", [&] {
    std::int16_t result = 0;
    PopupWindowOpen(rt, "070311221479< Add Inventory Item? >", result);
    rt.ScreenScriptVar.fill("");
    rt.ScreenScriptVar[0] = "[W07BM0102H]This item does not exist in the Inventory Master File.";
    // Both elements are joined into one script, so the second W07 enters the window that is
    // already current; its M command then sets a new place inside it.
    rt.ScreenScriptVar[1] = "[W07M0202H]Do you want to add this item (Y/N).:<Y003901>";
    rt.YesNoAnswer = -1;
    InputYesNoField(rt);
  });
  Check("window_off_the_screen", [&] {
    std::int16_t result = 0;
    PopupWindowOpen(rt, "010318603090< Clipped >", result);
    // Row 3 of the window is still on the screen and row 12 is below it, so the snapshot shows
    // that text outside the screen is dropped, not wrapped.
    Script("[W01M0301]Shown where it is on the screen[M1201]lost below<>");
    console::read_key();
  });
  Check("menu_with_hot_keys", [&] {
    rt.MenuLines.fill("");
    // The letters before "<<" are the first letters of the items below, in the same order, so the
    // two must be changed together.
    rt.MenuLines[0] = "01Y03021122220450107WTMBQSA<< SELECT FREQUENCY >";
    const char* items[] = {"W - Weekly", "T - Two Weeks", "M - Monthly", "B - Bimonthly",
                           "Q - Quarterly", "S - Semiannual", "A - Annual"};
    for (int i = 0; i < 7; ++i) rt.MenuLines[static_cast<std::size_t>(i + 1)] = items[i];
    MenuShow(rt);
  });
  Check("program_selection_menu", [&] {
    Script("[W06M0123H]  Halvorick Tessera Accounting   [M0274]01<>");
    HandOverPut(rt.HandOver, handover::kProgramGroup, "02");
    HandOverPut(rt.HandOver, handover::kTaskNumber, "03");
    rt.MenuLines.fill("");
    rt.MenuLines[0] = "{   *0}02Y&&0310101208002@@";
    std::string spec = MenuBuildFromFile(rt, 3, 11);
    const char* items[] = {" M - Maintain Employees ", " T - Maintain Tax File ", " O - Maintain Payroll Options ",
                           " W - Paymaster Worksheet/Time Card ", " E - Enter Exceptions ", " P - Calculate Pay ",
                           " K - Print Checks ", " H - Hours/Earnings Report ", " R - Print Payroll Register ",
                           " D - Deduction Register ", " U - Post Current Period ",
                           " C - Close Current Quarter/Year ", " B - Update From Job Cost ",
                           " Z - Transfer Tax Codes ", " Y - Payroll Summary ", " 2 - Print W-2s ",
                           " G - Magnetic Media ", " 9 - 941 Report ", " F - California DE-3 Report ",
                           " J - New Jersey Reports ", " L - List Employees ", " X - List Tax File "};
    const std::size_t brace = spec.find('}');
    // Both replacements put two characters in the place of two, so the offsets counted from the
    // brace hold for the second one as well.
    spec.replace(brace + 13, 2, "14");  // 22 items \ 2 + 3
    spec.replace(brace + 19, 2, "22");
    std::string hot;
    for (int i = 0; i < 22; ++i) {
      rt.MenuLines[static_cast<std::size_t>(i + 1)] = items[i];
      // Every item starts with a blank, so its hot key is the character at index 1: "M" for the
      // first item.
      hot += items[i][1];
    }
    // Element 0 is set last because the hot keys are complete only after the loop; the items fill
    // elements 1 to 22.
    rt.MenuLines[0] = spec + hot + "<<" + " Program Selections >";
    MenuShow(rt);
  });
  Check("key_bar_legends", [&] {
    // The standard legend, then a task's own.
    Script("[M0101]Standard:<>");
    std::int16_t status = 0;
    SetKeyBar(rt, "5 F5-List Lines|6 F6-Add Lines|7 F7-Edit Lines|8 F8-Del Lines", status);
    console::read_key();
  });
  Check("message_box_enter", [&] {
    Script("[M0101]Under the box" + std::string(60, '.') + "<>");
    rt.MessageCode.clear();
    rt.MessageText = "Program APSUMS.RTM not found.  Returning to Main Menu.";
    rt.MessagePrompt = rt.EnterPrompt;
    ShowMessageBox(rt);
  });
  Check("message_box_yes_no", [&] {
    rt.MessageCode.clear();
    rt.MessageText =
        "Company File record for Company 01 is in use by another program.  This record must be "
        "available before installation can continue.";
    rt.MessagePrompt = rt.YesNoPrompt;
    rt.YesNoAnswer = 0;
    ShowMessageBox(rt);
  });
}

}  // namespace
}  // namespace runtime
