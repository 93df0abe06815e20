/*
 * Pins down the payables rules that can be settled from plain values, with no file opened and no
 * menu drawn: rounding and amount text, the menu table, the choice made when a task ends, file
 * names, and the set of files a task opens. The menu checks run in a circle, from item number to
 * group and task to program, and back from group and task to the item that is lit. The file-set
 * checks fill an APState by hand and compare the names planned from it, in slot order. Expected
 * values are literals, so a change to a table or a layout has to be made here as well.
 */
#include "payables/apcommon.h"

#include <string>

#include <gtest/gtest.h>

#include "runtime/error_trap.h"
#include "runtime/share_block.h"

namespace payables {
namespace {

// 2.125 and 12.5 are exact in binary, so they are true ties and show the direction on both sides
// of zero. 99999.995 has no exact binary form; it must still round as its decimal text reads and
// carry through every digit to 100000.
TEST(Round, HalvesGoAwayFromZeroAndTheRestIsCut) {
  struct Case {
    double x;
    std::int16_t n;
    double expected;
  } cases[] = {
      {-2.125, 2, -2.13}, {2.124, 2, 2.12}, {2.125, 2, 2.13}, {0.0, 2, 0.0},       {12.5, 0, 13.0},
      {-12.5, 0, -13.0},  {1234.5678, 3, 1234.568},           {0.004999, 2, 0.0}, {99999.995, 2, 100000.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ROUND(c.x, c.n), c.expected) << c.x << " to " << c.n;
  }
  // Both ends just outside the range of n: 10^9 still fits a 32-bit integer, 10^10 does not. The
  // refusal is thrown as an ErrorTrap rather than returned as a number.
  EXPECT_THROW(ROUND(1.5, -1), runtime::ErrorTrap);
  EXPECT_THROW(ROUND(1.5, 10), runtime::ErrorTrap);
}

// The text is compared whole, including the leading blank or minus sign. The carry may lengthen
// the whole part (99.999 gives " 100.00") or create one (0.996 gives " 1.00"). A fraction below
// one has no leading zero (" .50"), yet zero itself is " 0.00".
TEST(AmountText, TwoDecimalsRoundedHalfUpWithCarry) {
  struct Case {
    double x;
    const char* expected;
  } cases[] = {
      {12.345, " 12.35"}, {12.3, " 12.30"},      {0.5, " .50"},       {12.0000001, " 12.00"}, {12.996, " 13.00"},
      {12.0, " 12.00"},   {0.0, " 0.00"},        {-3.456, "-3.46"},   {-0.996, "-1.00"},      {99.999, " 100.00"},
      {0.996, " 1.00"},   {1500.25, " 1500.25"}, {-42.0, "-42.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AmountText(c.x), c.expected) << c.x;
  }
}

TEST(APMenu, EveryItemStartsItsProgramWithItsGroupAndTask) {
  struct Case {
    int item;
    char hot_key;
    int group;
    int task;
    const char* program;
    const char* title;
  } cases[] = {
      {1, 'M', 1, 1, "APKEEP.rtm", "Maintain Vendors"},
      {2, 'A', 1, 2, "APKEEP.rtm", "Maintain Auto Invoices"},
      {3, 'O', 1, 3, "APKEEP.rtm", "Maintain Accounts Payable Options"},
      {4, 'Q', 2, 1, "APDUTY1.rtm", "Query Vendors"},
      {5, 'E', 2, 2, "APDUTY1.rtm", "Enter Invoices"},
      {6, 'R', 2, 3, "APDUTY1.rtm", "Enter Credits"},
      {7, 'D', 2, 4, "APDUTY1.rtm", "Delete Invoices"},
      {8, 'S', 2, 5, "APDUTY2.rtm", "Select Invoices For Payment"},
      {9, 'H', 2, 6, "APDUTY2.rtm", "Print Pre-Check Register"},
      {10, 'P', 2, 7, "APDUTY2.rtm", "Print A/P Checks"},
      {11, 'K', 2, 8, "APDUTY2.rtm", "Print Check Register"},
      {12, 'U', 2, 9, "APDUTY2.rtm", "Update A/P Checks"},
      {13, 'V', 2, 10, "APDUTY2.rtm", "Void Checks"},
      {14, 'J', 2, 11, "APDUTY2.rtm", "Create G/L Journal Entries"},
      {15, 'C', 2, 12, "APDUTY2.rtm", "Close Current Period"},
      {16, 'I', 3, 1, "APSUMS.rtm", "Open Invoices Report"},
      {17, 'X', 3, 2, "APSUMS.rtm", "Cash Requirements Report"},
      {18, 'T', 3, 3, "APSUMS.rtm", "Transaction Register"},
      {19, 'G', 3, 4, "APSUMS.rtm", "Ageing Report"},
      {20, 'Y', 3, 5, "APSUMS.rtm", "Monthly Check Register"},
      {21, '1', 3, 6, "APSUMS.rtm", "Print 1099s"},
      {22, '2', 3, 7, "APSUMS.rtm", "1099 Magnetic Media"},
      {23, 'L', 3, 8, "APSUMS.rtm", "List Vendors"},
      {24, 'Z', 3, 9, "APSUMS.rtm", "List Auto Invoices"},
      {25, '3', 3, 10, "APSUMS.rtm", "Run QRYX Procedures"},
  };
  // Asserted rather than expected, because the loop indexes the entries by item number and must
  // not run past a shorter table.
  ASSERT_EQ(APMenuEntries().size(), std::size(cases));
  for (const Case& c : cases) {
    const APMenuEntry& entry = APMenuEntries()[static_cast<std::size_t>(c.item - 1)];
    const APMenuChoice choice = APMenuChoiceOf(c.item, "AP");
    EXPECT_EQ(choice.group, c.group) << "item " << c.item;
    EXPECT_EQ(choice.task, c.task) << "item " << c.item;
    EXPECT_EQ(choice.program, c.program) << "item " << c.item;
    // The table's own group and task agree with the rule, and the hot key is
    // the line's second character.
    EXPECT_EQ(entry.group, c.group) << "item " << c.item;
    EXPECT_EQ(entry.task, c.task) << "item " << c.item;
    EXPECT_EQ(entry.line[1], c.hot_key) << "item " << c.item;
    EXPECT_EQ(kAPMenuHotKeys[static_cast<std::size_t>(c.item - 1)], c.hot_key);
    EXPECT_EQ(APMenuEntryTitle(entry.line), c.title) << "item " << c.item;
    // The running task's entry is the one the menu opens on.
    EXPECT_EQ(APMenuHighlight(c.group, c.task), c.item);
  }
}

TEST(ProgramSwitch, KeyAndReturnFlagDecideWhereTheTaskEndGoes) {
  runtime::RunTimeShareBlock rt;
  // The table has to be filled before entry 37 is read, since that entry is the Ctrl-F1 code
  // handed to SwitchActionFor.
  runtime::FillKeyCodeTable(rt);
  const int ctrl_f1 = rt.KeyCodeTable[37];
  constexpr int kF10 = 324, kShiftF10 = 349, kEnter = 13;
  // Shift-F10 and Ctrl-F1 outrank the flag: with "Y" they still give the reset and the menu. For
  // other keys the flag decides, and a blank flag acts like "Y", not like "N".
  struct Case {
    const char* flag;
    int key;
    SwitchAction action;
  } cases[] = {
      {"N", kF10, SwitchAction::kShowMenu},
      {"N", kEnter, SwitchAction::kShowMenu},
      {"N", kShiftF10, SwitchAction::kHandBackWithReset},
      {"Y", kF10, SwitchAction::kHandBack},
      {"Y", 2, SwitchAction::kHandBack},
      {"Y", kShiftF10, SwitchAction::kHandBackWithReset},
      {"Y", ctrl_f1, SwitchAction::kShowMenu},
      {" ", kEnter, SwitchAction::kHandBack},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SwitchActionFor(c.flag, c.key, ctrl_f1), c.action) << "flag " << c.flag << " key " << c.key;
  }
}

// The lit item and the count are two digits each: 12 of 24 gives "Y12" and "24", 1 of 25 gives
// "Y01" and "25". The hot keys are cut to the count, so the final "3" appears only with 25 items.
TEST(APMenu, SpecCarriesHighlightBottomRowAndCount) {
  EXPECT_EQ(APMenuSpec(12, 24),
            "{   *0}02Y12031010115800224MAOQERDSHPKUVJCIXTGY12LZ<< Program Selections >");
  EXPECT_EQ(APMenuSpec(1, 25),
            "{   *0}02Y01031010115800225MAOQERDSHPKUVJCIXTGY12LZ3<< Program Selections >");
  EXPECT_EQ(APMenuHighlight(7, 4), 4) << "another group: the task number itself";
}

// The title has 20 characters, so it starts at 40 - 20 / 2 = 30, the "M0030" in the line.
TEST(APMenu, TitleLineCentresTheEntryAboutColumn40) {
  EXPECT_EQ(APTitleLine("APDUTY2.rtm", "Print Check Register"),
            "[W06M0101]APDUTY2     [M0012S45M0030]Print Check Register<>");
  EXPECT_EQ(APMenuEntryTitle(" K - Print Check Register"), "Print Check Register");
}

// The parts are joined as they stand: the path must bring its own trailing backslash, and an empty
// prefix or generation leaves no gap.
TEST(FileNaming, PathPrefixGenerationBaseAndCompany) {
  EXPECT_EQ(DataFileName("C:\\AP\\", "AP", "01", "VEND.D", "03"), "C:\\AP\\AP01VEND.D03");
  EXPECT_EQ(DataFileName("C:\\AP\\", "AP", "", "COMP.D", "03"), "C:\\AP\\APCOMP.D03");
  EXPECT_EQ(DataFileName("C:\\JC\\", "", "", "JCJOBMAS.D", "03"), "C:\\JC\\JCJOBMAS.D03");
}

// The group alone does not settle the mode: group 2 has tasks with 6, 14 and 15.
TEST(FileSet, OptionsFileModeFollowsTheTask) {
  struct Case {
    int group;
    int task;
    std::int16_t mode;
  } cases[] = {
      {1, 1, 6},  {1, 2, 6},  {1, 3, 15}, {2, 1, 14}, {2, 2, 6},  {2, 3, 6},  {2, 4, 6},  {2, 5, 6},
      {2, 6, 14}, {2, 7, 15}, {2, 8, 14}, {2, 9, 15}, {2, 10, 6}, {2, 11, 6}, {2, 12, 15}, {3, 1, 14},
      {3, 5, 14}, {3, 6, 15}, {3, 7, 15}, {3, 9, 14},
  };
  for (const Case& c : cases) EXPECT_EQ(OptionsOpenMode(c.group, c.task), c.mode) << c.group << "/" << c.task;
}

class FileSetPlan : public ::testing::Test {
 protected:
  FileSetPlan() : ap(rt) {
    ap.CompanyCode = "03";
    ap.TerminalId = "07";
    ap.APDataPath = "C:\\AP\\";
    ap.GLDataPath = "C:\\GL\\";
    ap.JCDataPath = "C:\\JC\\";
    ap.GenerationCode = "01";
    ap.GLGenerationCode = "04";
    // ModuleStatus starts as all 'N' and module k sits at k - 1. Without this 'Y' the plan would
    // hold no AP data files.
    ap.ModuleStatus[kAPModule - 1] = 'Y';
  }
  // Plans afresh on each call, so a test can change `ap` between calls and see the effect.
  std::vector<std::string> Names(int group, int task) const {
    std::vector<std::string> names;
    for (const PlannedSlot& s : APFileSetPlan(ap, group, task)) names.push_back(s.name);
    return names;
  }
  // Declared before `ap`, which keeps a reference to it and so must be destroyed first.
  runtime::RunTimeShareBlock rt;
  APState ap;
};

// The count is chart 1, options 1, AP data 8, job-cost masters 3, company 1. The chart carries the
// G/L generation "04" and the AP data files "01"; the options file and the masters carry none.
TEST_F(FileSetPlan, WithGLAndJobCostFourteenSlotsCompanyLast) {
  ap.GLInterfaced = "Y";
  ap.JCInterfaced = "Y";
  const std::vector<PlannedSlot> plan = APFileSetPlan(ap, 2, 8);
  const std::vector<std::string> expected = {
      "C:\\GL\\GL04MST.D03",  "C:\\AP\\APCOMP.D03",   "C:\\AP\\AP01VEND.D03", "C:\\AP\\AP01ADDR.D03",
      "C:\\AP\\AP01AUTO.D03", "C:\\AP\\AP01INV.D03",  "C:\\AP\\AP01DTL.D03",  "C:\\AP\\AP01JOBC.D03",
      "C:\\AP\\AP01CHKS.D03", "C:\\AP\\AP01TGLT.D03", "C:\\JC\\JCJOBMAS.D03", "C:\\JC\\JCPHAMAS.D03",
      "C:\\JC\\JCCOSMAS.D03", "COMP.D@@"};
  EXPECT_EQ(Names(2, 8), expected);
  EXPECT_EQ(plan[0].title, "General Ledger Chart of Accounts File For 03");
  EXPECT_EQ(plan[2].title, "Accounts Payable Vendor File For 03");
  EXPECT_EQ(plan[1].mode, 14);
  EXPECT_EQ(plan.back().title, "Company File For 03");
  EXPECT_EQ(plan.back().mode, 14);
}

TEST_F(FileSetPlan, VariantsByInstallationAndTask) {
  // Without G/L or job cost: the company file in slot 1 and eleven slots.
  std::vector<std::string> names = Names(2, 5);
  ASSERT_EQ(names.size(), 11u);
  EXPECT_EQ(names.front(), "COMP.D@@");
  EXPECT_EQ(names[9], "C:\\AP\\AP01TGLT.D03");

  // G/L journal entries: no check file, no G/L transfer file, no JC masters.
  ap.JCInterfaced = "Y";
  names = Names(2, 11);
  ASSERT_EQ(names.size(), 9u);
  EXPECT_EQ(names[7], "C:\\AP\\AP01JOBC.D03");
  EXPECT_EQ(names[8], "COMP.D@@");

  // AP options maintenance: no AP data file; the printer file again.
  names = Names(1, 3);
  EXPECT_EQ(names, (std::vector<std::string>{"COMP.D@@", "C:\\AP\\APCOMP.D03", "MODPTR.D@@", "COMP.D@@"}));

  // An unfinished installation touches no AP data file.
  ap.ModuleStatus[kAPModule - 1] = 'C';
  names = Names(2, 9);
  EXPECT_EQ(names, (std::vector<std::string>{"COMP.D@@", "C:\\AP\\APCOMP.D03", "COMP.D@@"}));
}

TEST(CompanyRecord, ModulesPathsAndInterfaces) {
  runtime::RunTimeShareBlock rt;
  APState ap(rt);
  // Offsets count from 0. Each replacement is as long as the field it covers, otherwise all later
  // fields would shift.
  std::string record(kCompanyRecordLength, ' ');
  record.replace(0, 2, "03");
  record.replace(2, 25, "  Acme Supply            ");
  record.replace(102, 1, "5");
  // Module k's flag is at 108 + k, so modules 1, 2 and 8 are on. Their paths below start at 129 +
  // 30 * (k - 1): 129, 159 and 339.
  record.replace(109, 9, "YYNNNNNYN");
  record.replace(129, 6, "C:\\GL\\");
  record.replace(159, 6, "C:\\AP\\");
  record.replace(339, 6, "C:\\JC\\");
  TakeCompanyRecord(ap, record);
  EXPECT_EQ(ap.CompanyName, "Acme Supply");
  EXPECT_EQ(ap.AccountLength, "5");
  EXPECT_EQ(ap.APDataPath, "C:\\AP\\");
  EXPECT_EQ(ap.GLInterfaced, "Y");
  EXPECT_EQ(ap.GLDataPath, "C:\\GL\\");
  EXPECT_EQ(ap.JCInterfaced, "Y");
  EXPECT_EQ(ap.JCDataPath, "C:\\JC\\");
  record.replace(109, 1, "N");
  // The cut at 120 keeps the module flags but ends before the first path at 129. The same `ap` is
  // used again, so the AP path from the first record must be overwritten, not left standing.
  TakeCompanyRecord(ap, record.substr(0, 120));  // a short record: the paths read as blanks
  EXPECT_EQ(ap.GLInterfaced, "N");
  EXPECT_EQ(ap.APDataPath, "");
}

}  // namespace
}  // namespace payables
