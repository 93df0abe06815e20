/*
 * Checks the payroll menu, the key handling and the file-set plan as plain data, without a screen
 * or files on disk. The menu tests build the item list through BuildItems, with and without the
 * report writer's entry and the import item, and compare it with one table of expected rows. Other
 * tests cover the menu spec, the titles and the choice between showing the selections and handing
 * back. The last one changes a PRState step by step and looks at the plan after each change, so
 * the order of its assignments matters.
 */
#include "payroll/prcommon.h"

#include <gtest/gtest.h>

#include "platform/console/keys.h"
#include "runtime/share_block.h"

namespace payroll {
namespace {

// One expected menu item: its text and what choosing it starts. The table below is in menu order
// and leaves out the import item; its last row applies only when the report writer's entry is
// present.
struct Row {
  const char* text;
  int group;
  int task;
  const char* program;
};

// The menu as the user sees it, item by item, and what each item starts.
constexpr Row kMenu[] = {
    {" M - Maintain Employees ", 1, 1, "PRKEEP.RTM"},
    {" T - Maintain Tax File ", 1, 2, "PRKEEP.RTM"},
    {" O - Maintain Payroll Options ", 1, 3, "PRKEEP.RTM"},
    {" W - Paymaster Worksheet/Time Card ", 2, 1, "PRDUTY1.RTM"},
    {" E - Enter Exceptions ", 2, 2, "PRDUTY1.RTM"},
    {" P - Calculate Pay ", 2, 3, "PRDUTY1.RTM"},
    {" K - Print Checks ", 2, 4, "PRDUTY1.RTM"},
    {" H - Hours/Earnings Report ", 2, 5, "PRDUTY2.RTM"},
    {" R - Print Payroll Register ", 2, 6, "PRDUTY2.RTM"},
    {" D - Deduction Register ", 2, 7, "PRDUTY2.RTM"},
    {" U - Post Current Period ", 2, 8, "PRDUTY2.RTM"},
    {" C - Close Current Quarter/Year ", 2, 9, "PRDUTY2.RTM"},
    {" B - Update From Job Cost ", 2, 10, "PRDUTY2.RTM"},
    {" Z - Transfer Tax Codes ", 2, 11, "PRDUTY2.RTM"},
    {" Y - Payroll Summary ", 3, 1, "PRSUMS1.RTM"},
    {" 2 - Print W-2s ", 3, 2, "PRSUMS1.RTM"},
    {" G - Magnetic Media ", 3, 3, "PRSUMS1.RTM"},
    {" 9 - 941 Report ", 3, 4, "PRSUMS1.RTM"},
    {" F - California DE-3 Report ", 3, 5, "PRSUMS2.RTM"},
    {" J - New Jersey Reports ", 3, 6, "PRSUMS2.RTM"},
    {" L - List Employees ", 3, 7, "PRSUMS2.RTM"},
    {" X - List Tax File ", 3, 8, "PRSUMS2.RTM"},
    {" 1 - Run QRYX Stored Procedures ", 3, 9, "PRSUMS2.RTM"},
};

// The items of a menu built as the selections build it.
std::vector<std::string> BuildItems(bool qryx, bool import) {
  std::vector<std::string> items = PRMenuItems(qryx);
  if (import) {
    // The import item goes to position 4 + 11 = 15, right behind the 14 items of groups 1 and 2,
    // and Payroll Summary moves from 15 to 16. The three counters are passed by reference and each
    // must come back one higher.
    int group2_end = 11, group3_end = 15, count = static_cast<int>(items.size());
    ImportMenuItem(items, 4, group2_end, group3_end, count, '3');
    EXPECT_EQ(group2_end, 12);
    EXPECT_EQ(group3_end, 16);
    EXPECT_EQ(count, static_cast<int>(items.size()));
  }
  return items;
}

// Runs the four combinations of the two optional items, which give menus of 22, 23, 23 and 24
// items.
TEST(PRMenuTest, EveryItemToItsGroupTaskAndProgram) {
  for (const bool qryx : {false, true}) {
    for (const bool import : {false, true}) {
      const std::vector<std::string> items = BuildItems(qryx, import);
      ASSERT_EQ(items.size(), (qryx ? 23u : 22u) + (import ? 1u : 0u));
      std::size_t row = 0;
      for (std::size_t i = 0; i < items.size(); ++i) {
        const PRMenuChoice c = PRMenuChoiceOf(static_cast<int>(i + 1), import, "PR");
        // The import item has no row in the table, so this branch leaves the row index alone. Item
        // 16 is then compared with the fifteenth row, Payroll Summary, and later items stay one
        // behind in the same way. Its task is 12 because group 2 already has 11.
        if (import && i + 1 == 15) {
          EXPECT_EQ(items[i], " 3 - Import From Additional Modules <100>");
          EXPECT_TRUE(c.import);
          EXPECT_EQ(c.group, 2);
          EXPECT_EQ(c.task, 12);
          EXPECT_EQ(c.program, "IMPORT.RTM");
          continue;
        }
        const Row& want = kMenu[row++];
        const std::string where = std::string(want.text) + (qryx ? " qryx" : "") + (import ? " import" : "");
        EXPECT_EQ(items[i], want.text) << where;
        EXPECT_FALSE(c.import) << where;
        EXPECT_EQ(c.group, want.group) << where;
        EXPECT_EQ(c.task, want.task) << where;
        EXPECT_EQ(c.program, want.program) << where;
      }
      // Makes sure the expected rows were used up, the report writer's row only when that entry is
      // in the menu.
      EXPECT_EQ(row, qryx ? 23u : 22u);
    }
  }
}

TEST(PRMenuTest, TheModulePrefixOfTheBlockNamesThePrograms) {
  // Without the import item, number 15 is Payroll Summary, group 3 task 1, so the prefix is
  // followed by SUMS1.
  EXPECT_EQ(PRMenuChoiceOf(15, false, "XY").program, "XYSUMS1.RTM");
}

TEST(PRMenuTest, TasksOfThisProgramAreTheFirstOfGroupThree) {
  // A choice stays in the program when it is the group and the program of
  // the task that ran (PRSUMS1: group 3, tasks 1-4).
  EXPECT_EQ(ProgramIndexOf(3, 1), 1);
  // Tasks 4 and 5 are the two sides of the boundary where a group moves on to its second program.
  EXPECT_EQ(ProgramIndexOf(3, 4), 1);
  EXPECT_EQ(ProgramIndexOf(3, 5), 2);
  EXPECT_EQ(ProgramIndexOf(2, 5), 2);
  EXPECT_EQ(ProgramIndexOf(1, 3), 1);
}

TEST(PRMenuTest, SpecCarriesRowsCountHotKeysAndTitle) {
  const std::vector<std::string> items = PRMenuItems(false);
  // In the built spec the digits 20 give way to the bottom row 14, and @@ to the item count 22.
  // The hot keys follow in menu order, each the second character of its item's text, and the title
  // closes the spec.
  EXPECT_EQ(PRMenuSpec("{   *0}02Y150310101208002@@", items),
            "{   *0}02Y15031010114800222MTOWEPKHRDUCBZY2G9FJLX<< Program Selections >");
  const std::vector<std::string> more = BuildItems(true, true);
  // With both optional items the count is 24 and the bottom row 15. The first 28 characters reach
  // just past the count to the first hot key, M.
  EXPECT_EQ(PRMenuSpec("{   *0}02Y160310101208002@@", more).substr(0, 28), "{   *0}02Y16031010115800224M");
}

TEST(PRMenuTest, EntryTitlesAndTheCentredTitleLine) {
  // There is no "<" in this item, so the title runs to the end and keeps its trailing blank. In
  // the import item below, the blank before "<100>" is dropped.
  EXPECT_EQ(PRMenuEntryTitle(" 2 - Print W-2s "), "Print W-2s ");
  EXPECT_EQ(PRMenuEntryTitle(" 3 - Import From Additional Modules <100>"), "Import From Additional Modules");
  // The title's trailing blank counts when it is centred: 11 characters leave 25 blanks to share
  // out within the 36.
  EXPECT_EQ(PRTitleLine("PRSUMS1.RTM", "Print W-2s "),
            "[W06M0101]PRSUMS1     [M0012S45M0022]             Print W-2s             <>");
}

// Shift-F10 hands back with the reset whether the flag is "N" or "Y". Otherwise "N" shows the
// menu, while "Y" shows it only for the selections key and hands back on key 324. The blank flag
// with key 0 hands back too.
TEST(SwitchActionTest, TheKeyThatEndedTheTask) {
  constexpr int kHome = console::key::kShiftF10;
  constexpr int kSelections = 350;
  const struct {
    const char* flag;
    int key;
    SwitchAction action;
  } kCases[] = {
      {"N", 324, SwitchAction::kShowMenu},  {"N", kHome, SwitchAction::kHandBackWithReset},
      {"N", 2, SwitchAction::kShowMenu},    {"Y", kSelections, SwitchAction::kShowMenu},
      {"Y", kHome, SwitchAction::kHandBackWithReset},  {"Y", 324, SwitchAction::kHandBack},
      {" ", 0, SwitchAction::kHandBack},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SwitchActionFor(c.flag, c.key, kHome, kSelections), c.action) << c.flag << " " << c.key;
  }
}

TEST(FileSetTest, TheCompanyFileIsSlotFiveOrSixWithTheGLInterface) {
  runtime::RunTimeShareBlock rt;
  PRState pr(rt);
  pr.CompanyCode = "01";
  pr.PayrollDataPath = "C:\\CO01\\PR\\";
  pr.GenerationCode = "03";
  pr.PayrollStatus = 'Y';
  // Index 0 of the plan is slot 1, so without the G/L interface the company file at index 4 is
  // slot 5.
  std::vector<PlannedSlot> plan = PRFileSetPlan(pr, 3, 1);
  ASSERT_EQ(plan.size(), 5u);
  EXPECT_EQ(plan[0].name, "C:\\CO01\\PR\\PRCOMP.D01");
  EXPECT_EQ(plan[1].name, "C:\\CO01\\PR\\PR03EMP.D01");
  EXPECT_EQ(plan[1].title, "Payroll Master File For 01 GEN# 03");
  EXPECT_EQ(plan[2].name, "C:\\CO01\\PR\\PRTAX.D01");
  EXPECT_EQ(plan[2].mode, 0) << "tax records by number";
  EXPECT_EQ(plan[3].name, "C:\\CO01\\PR\\PRTRN.D01");
  EXPECT_EQ(plan[4].name, "COMP.D@@");

  pr.GLInterfaced = true;
  pr.GLDataPath = "C:\\CO01\\GL\\";
  pr.GLGenerationCode = "07";
  // The chart, named with the G/L path and the G/L's own generation code 07, now sits at index 4,
  // and the company file moves to index 5.
  plan = PRFileSetPlan(pr, 3, 4);
  ASSERT_EQ(plan.size(), 6u);
  EXPECT_EQ(plan[4].name, "C:\\CO01\\GL\\GL07MST.D01");
  EXPECT_EQ(plan[4].title, "General Ledger Chart of Accounts File For 01");
  EXPECT_EQ(plan[4].mode, 14);
  EXPECT_EQ(plan[5].name, "COMP.D@@");

  // An unfinished installation opens no employee file.
  pr.PayrollStatus = 'C';
  plan = PRFileSetPlan(pr, 3, 1);
  for (const PlannedSlot& s : plan) EXPECT_EQ(s.name.find("EMP.D"), std::string::npos) << s.name;
  // The tax file is still at index 2, so leaving out the employee file does not move the slots
  // behind it.
  EXPECT_EQ(plan[2].name, "C:\\CO01\\PR\\PRTAX.D01");
}

}  // namespace
}  // namespace payroll
