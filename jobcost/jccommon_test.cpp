// The job-cost program selections as data (items, default item, spec,
// programs, titles) and the company file set opened on the demo company:
// multi-user and single-user, the A/R and payroll files used in place of
// the job-cost customers and employees only while they can be read.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "jobcost/jccommon.h"
#include "jobcost/jcskel.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/message_box.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/single_user_company.h"
#include "tools/demo/demo_company.h"

namespace jobcost {
namespace {

namespace fs = std::filesystem;
namespace handover = runtime::handover;

// The item is the task plus the sizes of the groups before it: with sizes 8, 8 and 10, group 3
// task 5 gives 8 + 8 + 5 = 21 and group 4 task 8 gives 26 + 8 = 34. Groups 0 and 7 are not on the
// menu and fall back to item 01, whatever the task.
TEST(JcMenuTest, TheDefaultItemIsTheRunningGroupAndTask) {
  struct Case {
    int group, task;
    const char* item;
  };
  const Case cases[] = {{3, 5, "21"}, {1, 8, "08"}, {2, 1, "09"}, {3, 10, "26"}, {4, 8, "34"}, {0, 3, "01"}, {7, 1, "01"}};
  for (const Case& c : cases) {
    const std::string spec = MenuDefaultItem(c.group, c.task, 8, 8, 10);
    // The two digits are read at a fixed distance from the closing brace, so a change in the
    // layout of the spec after the brace breaks this test even when the item is right.
    EXPECT_EQ(spec.substr(spec.find('}') + 4, 2), c.item) << c.group << "/" << c.task;
  }
}

// Groups 1 to 3 fill 26 items, so group 4 has seven entries without QRYX and eight with it. The
// extra entry has to show in four places of the spec at once: the item count, the bottom row, the
// hot keys and the list itself.
TEST(JcMenuTest, QryxAddsTheThirtyFourthItemAndMovesTheBottomRow) {
  for (const bool qryx : {false, true}) {
    const auto items = JcMenuEntries(qryx);
    const std::string spec = JcMenuSpec(MenuDefaultItem(3, 5, 8, 8, 10), items);
    const std::size_t brace = spec.find('}');
    EXPECT_EQ(items.size(), qryx ? 34u : 33u);
    EXPECT_EQ(spec.substr(brace + 13, 2), qryx ? "20" : "19");
    EXPECT_EQ(spec.substr(brace + 19, 2), qryx ? "34" : "33");
    EXPECT_TRUE(spec.ends_with(std::string(qryx ? "12345678" : "1234567") + "<< Job Cost Program Selections >"));
  }
  // The added entry is task 8 of group 4 and runs in the same program as the rest of that group.
  const JcMenuEntry last = JcMenuEntries(true).back();
  EXPECT_EQ(JcProgramOf(last.group, last.task, "JC"), "JCROLL.RTM");
  EXPECT_EQ(last.task, 8);
  EXPECT_EQ(JcEntryTitle(last.line), "Run QRYX Stored Procedures ") << "no \"<\": to the end";
}

TEST(JcMenuTest, EveryGroupAndTaskToItsProgram) {
  struct Case {
    int group, task;
    const char* program;
    int part;
  };
  // The pairs 2/4 and 2/5, and 3/6 and 3/7, stand on both sides of the point where a group's tasks
  // pass from its first program to its second.
  const Case cases[] = {
      {1, 8, "JCKEEP.RTM", 1},  {2, 4, "JCDUTY1.RTM", 1}, {2, 5, "JCDUTY2.RTM", 2}, {3, 6, "JCSUMS1.RTM", 1},
      {3, 7, "JCSUMS2.RTM", 2}, {3, 10, "JCSUMS2.RTM", 2}, {4, 1, "JCROLL.RTM", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JcProgramOf(c.group, c.task, "JC"), c.program) << c.group << "/" << c.task;
    EXPECT_EQ(JcProgramPart(c.group, c.task), c.part) << c.group << "/" << c.task;
  }
  // The menu's own items agree with the table.
  const auto items = JcMenuEntries(false);
  // Index 20 is the 21st item, 8 + 8 + 5, and so group 3 task 5, compared as 3 * 100 + 5 = 305.
  // Index 22 is task 7, the first one of JCSUMS2.
  EXPECT_EQ(JcEntryTitle(items[20].line), "Job Cost Summary Report ");
  EXPECT_EQ(items[20].group * 100 + items[20].task, 305);
  EXPECT_EQ(items[22].group * 100 + items[22].task, 307);
}

TEST(JcMenuTest, TitlesAreCentredForTheBlockAndTheTitleWindow) {
  // The trimmed title has 23 characters, which leaves 13 blanks in 36: six go to the left and the
  // odd one to the right.
  EXPECT_EQ(CentredEntryTitle(" Job Cost Summary Report "), "      Job Cost Summary Report       ");
  EXPECT_EQ(CentredEntryTitle(" Job Cost Summary Report ").size(), 36u);
  const std::string line = JcTitleLine("JCSUMS2.RTM", "Job Cost Detail Report ");
  // The program name loses its extension and is padded to 12 characters, which keeps the title
  // after it in one place for names of different length.
  EXPECT_TRUE(line.starts_with("[W06M0101H]JCSUMS2     [M0012S45M0022]")) << line;
  EXPECT_TRUE(line.ends_with("<>"));
}

TEST(JcCommonTest, SmallRoutines) {
  EXPECT_EQ(CursorScript(5, 1), "[M0501]");
  EXPECT_EQ(UpcaseLetter('b'), 'B');
  EXPECT_EQ(UpcaseLetter('3'), '3');
  EXPECT_DOUBLE_EQ(RoundTo(2.345, 2), 2.35);
  EXPECT_DOUBLE_EQ(RoundTo(-2.345, 2), -2.35);
  // Rounding half to even would give 2 here, so this case pins the half away from zero rule.
  EXPECT_DOUBLE_EQ(RoundTo(2.5, 0), 3);
  EXPECT_EQ(YesNoValue('Y'), -1);
  EXPECT_EQ(YesNoValue('N'), 0);
  EXPECT_EQ(YesNoValue('x'), -2);
  EXPECT_EQ(YesNoText(-1), 'Y');
  EXPECT_EQ(YesNoText(0), 'N');
  // The bits of the float are taken over unchanged; a numeric conversion would give 1.
  EXPECT_EQ(SingleBitsAsLong(1.0f), 0x3F800000);
}

// ---- The file set on the demo company ---------------------------------------------

class JcFileSetTest : public ::testing::Test {
 protected:
  // The scratch directory stands in for drive C, so the demo company's C:\CO01 paths stay inside
  // it. The demo files must exist before a test opens the file set, and the hand-over values are
  // set last, for multi-user company 01.
  void SetUp() override {
    fs::create_directories(dir_ / "sys");
    runtime::InstallationResult inst =
        runtime::ParseInstallation("system_dir = sys\ndrive.C = .\nterminal = 07\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    std::string why;
    ASSERT_TRUE(demo::BuildDemo(rt.installation, &why)) << why;
    runtime::FillKeyCodeTable(rt);
    runtime::CommonStrings(rt);
    Company("01", "M");
  }
  void TearDown() override { runtime::CloseFiles(rt); }

  // Rewrites the hand-over block and takes it into jc again. A test that wants another company or
  // mode calls this before OpenCompanyFilesJC, which works from the values in jc.
  void Company(const char* code, const char* multi_user) {
    runtime::HandOverPut(rt.HandOver, handover::kRunDate, "03/15/26");
    runtime::HandOverPut(rt.HandOver, handover::kCompanyCode, code);
    runtime::HandOverPut(rt.HandOver, handover::kModulePrefix, "JC");
    runtime::HandOverPut(rt.HandOver, handover::kGroupAndTask, "0305");
    runtime::HandOverPut(rt.HandOver, handover::kTerminalId, "07");
    runtime::HandOverPut(rt.HandOver, handover::kMultiUserFlag, multi_user);
    runtime::HandOverPut(rt.HandOver, handover::kDataPath, std::string("C:\\CO") + code + "\\JC\\");
    TakeHandOverValues(jc);
  }

  // The customer and employee names the report look-ups give.
  std::pair<std::string, std::string> Names(const char* customer, const char* employee) {
    // The position in this table is the row number given to Lookup below: 0 for customers, 1 for
    // employees.
    static constexpr ReportFileRow kRows[] = {{1, 6, 41, "JCCUSMAS", "CUSTOMER FILE"},
                                              {1, 6, 53, "JCEMPMAS", "EMPLOYEE FILE"}};
    ReportFiles files(jc);
    EXPECT_TRUE(files.Open(kRows));
    const Customer c = DecodeCustomer(files.Lookup(0, LookupKind::kCustomer, customer));
    const Employee e = DecodeEmployee(files.Lookup(1, LookupKind::kEmployee, employee));
    return {runtime::TrimRight(c.Name), runtime::TrimRight(e.Name)};
  }

  // The order of these members matters: jc keeps a reference to rt, so rt is built before it and
  // destroyed after it.
  runtime::testing::ScratchDir dir_;
  runtime::RunTimeShareBlock rt;
  JCState jc{rt};
};

TEST_F(JcFileSetTest, MultiUserCompany01TakesItsNamesFromReceivablesAndPayroll) {
  OpenCompanyFilesJC(jc);
  ASSERT_EQ(rt.StatusWord, 0) << runtime::LastFileProblem(rt);
  EXPECT_EQ(runtime::TrimRight(jc.CompanyName), "Halvorick Demo Company");
  EXPECT_EQ(jc.JCPath, "C:\\CO01\\JC\\");
  EXPECT_EQ(jc.ARGeneration, "01");
  EXPECT_EQ(jc.PRGeneration, "01");
  EXPECT_EQ(jc.MenuReturnFlag, 'N');
  EXPECT_EQ(jc.ReportPrinterSetting, std::string(20, '1')) << "from MODPTR.D@@";
  // The single-user test expects the same twenty characters from the options record, so the
  // setting alone does not tell its source; the file in slot 3 does.
  EXPECT_TRUE(rt.Files.slots[3].SlotFileName.ends_with("MODPTR.D@@"));
  // The name tells which file was read: the job-cost customer file holds the same customer with
  // "(J/C)" at the end.
  const auto [customer, employee] = Names("ACME", "100010");
  EXPECT_EQ(customer, "ACME SUPPLY CO.") << "the A/R customer file";
  EXPECT_EQ(employee, "Baker, Alice M.") << "the payroll employee file";
  // A key that is not on file still gives a record, with a text in place of the name, so a report
  // can print the line.
  EXPECT_EQ(Names("NOBODY", "999999"), std::make_pair(std::string("CUSTOMER RECORD MISSING"),
                                                      std::string("EMPLOYEE RECORD MISSING")));
}

TEST_F(JcFileSetTest, Company02KeepsItsNamesInJobCost) {
  Company("02", "M");
  OpenCompanyFilesJC(jc);
  ASSERT_EQ(rt.StatusWord, 0) << runtime::LastFileProblem(rt);
  EXPECT_TRUE(jc.ARPath.empty()) << "receivables not installed";
  EXPECT_EQ(Names("HARB01", "E00010"), std::make_pair(std::string("PORTLAND HARBOUR TRUST"), std::string("MORROW, JOHN")));
}

TEST_F(JcFileSetTest, ReceivablesWithoutItsOptionsRecordIsNotUsed) {
  std::string what;
  // The receivables options file is there but has no records. That must not fail the opening:
  // StatusWord stays 0, only the A/R path is blanked, and payroll is still used.
  ASSERT_TRUE(demo::WriteDemoFile(rt, "C:\\CO01\\AR\\ARCOMP.D01", {}, {}, 0, &what)) << what;
  OpenCompanyFilesJC(jc);
  ASSERT_EQ(rt.StatusWord, 0) << runtime::LastFileProblem(rt);
  EXPECT_TRUE(jc.ARPath.empty()) << "the path blanked";
  EXPECT_FALSE(jc.PRPath.empty());
  EXPECT_EQ(Names("ACME", "100010").first, "ACME SUPPLY CO. (J/C)") << "the job-cost customer file";
}

TEST_F(JcFileSetTest, SingleUserReadsItsOwnCompanyFileAndNoPrinterAssignments) {
  shared::SingleUserCompanyRecord company;
  company.SetName("Single Desk Builders");
  // Each module gets a status first, then module 8, job cost, is switched on, so neither
  // receivables nor payroll can supply names.
  for (int k = 1; k <= 9; ++k) company.SetModuleStatus(k, 'N');
  company.SetModuleStatus(8, 'Y');
  company.SetModulePath(8, "C:\\CO01\\JC\\");
  std::string what;
  ASSERT_TRUE(demo::WriteDemoFile(rt, "COMP.D01", {}, {company.bytes()}, 2, &what)) << what;
  Company("01", " ");
  OpenCompanyFilesJC(jc);
  ASSERT_EQ(rt.StatusWord, 0) << runtime::LastFileProblem(rt);
  EXPECT_EQ(runtime::TrimRight(jc.CompanyName), "Single Desk Builders");
  EXPECT_TRUE(jc.ARPath.empty());
  EXPECT_TRUE(jc.PRPath.empty());
  EXPECT_EQ(jc.ReportPrinterSetting, std::string(20, '1')) << "from the options record";
  // File-table slots are counted from 1, as the company file's slot shows, so the search skips
  // index 0.
  for (std::size_t s = 1; s < rt.Files.slots.size(); ++s) {
    EXPECT_FALSE(rt.Files.slots[s].SlotFileName.ends_with("MODPTR.D@@")) << s;
  }
  // Only the customer name is compared; the employee key just completes the call.
  EXPECT_EQ(Names("ACME", "E1").first, "ACME SUPPLY CO. (J/C)") << "receivables not installed here";
}

}  // namespace
}  // namespace jobcost
