/*
 * Tests the slot plan as plain data, then runs OpenPayablesFiles on a demo company built in a
 * scratch directory. The plan tests need no files and compare names, modes and titles. The fixture
 * builds the company anew for each test, so an edited record does not reach the next one. Edits
 * have to come before Open, which reads the records; the outcome is then taken from the slot
 * table, po and ap.
 */
#include "purchasing/poaplib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/keyfile/keyfile.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/message_box.h"
#include "runtime/other_program_test_util.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/share_block.h"
#include "tests/support/keyed_record.h"
#include "tools/demo/demo_company.h"

namespace purchasing {
namespace {

// Gives a state with just what the plan reads, plus a terminal. The A/P and G/L generations
// differ, so a plan that mixed them up would produce wrong file names.
POState Company(runtime::RunTimeShareBlock& rt) {
  POState po(rt);
  po.CompanyCode = "03";
  po.TerminalId = "T1";
  po.APGeneration = "01";
  po.GLGeneration = "02";
  // Module numbers count from 1 and the path table from 0.
  po.ModulePaths[shared::module::kGL - 1] = "C:\\GL\\";
  po.ModulePaths[shared::module::kAP - 1] = "C:\\AP\\";
  po.ModulePaths[shared::module::kJC - 1] = "C:\\JC\\";
  po.ModulePaths[shared::module::kPO - 1] = "C:\\PO\\";
  return po;
}

// Name and mode go into one string, so a single comparison of lists covers both along with the
// slot order. Titles are checked separately.
std::vector<std::string> Names(const std::vector<PlannedSlot>& plan) {
  std::vector<std::string> names;
  for (const PlannedSlot& s : plan) names.push_back(s.name + " " + std::to_string(s.mode));
  return names;
}

// Listed in slot order: these eight take slots 3 to 10 whenever they are in the plan.
const std::vector<std::string> kPayables = {
    "C:\\AP\\AP01VEND.D03 6", "C:\\AP\\AP01ADDR.D03 6", "C:\\AP\\AP01AUTO.D03 6", "C:\\AP\\AP01INV.D03 6",
    "C:\\AP\\AP01DTL.D03 6",  "C:\\AP\\AP01JOBC.D03 6", "C:\\AP\\AP01CHKS.D03 6", "C:\\AP\\AP01TGLT.D03 6"};
const std::vector<std::string> kJobCost = {"C:\\JC\\JCJOBMAS.D03 6", "C:\\JC\\JCPHAMAS.D03 6",
                                           "C:\\JC\\JCCOSMAS.D03 6"};

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(PayablesSlotPlan, FilesByGroupTaskAndTheCompanysModules) {
  runtime::RunTimeShareBlock rt;
  const POState po = Company(rt);
  struct Case {
    const char* what;
    // The values stand for group, task, A/P status, G/L interfaced and job cost interfaced, in
    // that order.
    PayablesPlanInput in;
    std::vector<std::string> expected;
  } cases[] = {
      {"invoice entry without G/L: slot 1 keeps the company file, options shared",
       {2, 4, 'Y', false, false},
       Join({{"COMP.D@@ 14", "C:\\AP\\APCOMP.D03 6"}, kPayables, {"COMP.D@@ 6"}})},
      {"vendor query with G/L and job cost: chart first, options read-only, the PO options before the company",
       {2, 6, 'Y', true, true},
       Join({{"C:\\GL\\GL02MST.D03 14", "C:\\AP\\APCOMP.D03 14"}, kPayables, kJobCost,
             {"C:\\PO\\POCOMP.D03 14", "COMP.D@@ 6"}})},
      {"job cost installed but not interfaced: no masters", {2, 4, 'Y', true, false},
       Join({{"C:\\GL\\GL02MST.D03 14", "C:\\AP\\APCOMP.D03 6"}, kPayables, {"COMP.D@@ 6"}})},
      {"A/P status C: only the options", {2, 6, 'C', false, true},
       {"COMP.D@@ 14", "C:\\AP\\APCOMP.D03 14", "C:\\PO\\POCOMP.D03 14", "COMP.D@@ 6"}},
      {"group 1 task 3: only the options", {1, 3, 'Y', false, true},
       {"COMP.D@@ 14", "C:\\AP\\APCOMP.D03 6", "COMP.D@@ 6"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(PayablesSlotPlan(po, c.in)), c.expected) << c.what;

  // The titles shown in messages, with the company code.
  const std::vector<PlannedSlot> plan = PayablesSlotPlan(po, {2, 6, 'Y', true, true});
  // Index 0 is slot 1. Two leading files and eight payables files put the first job cost master at
  // index 10, the PO options at 13 and the company file at 14.
  EXPECT_EQ(plan[0].title, "General Ledger Chart of Accounts File For 03");
  EXPECT_EQ(plan[1].title, "Accounts Payable Options File For 03");
  EXPECT_EQ(plan[3].title, "Accounts Payable Vendor Alt. Address File For 03");
  EXPECT_EQ(plan[10].title, "Job Cost Master File For 03");
  EXPECT_EQ(plan[12].title, "Job Cost Cost File For 03");
  EXPECT_EQ(plan[13].title, "Purchase Order Options File For 03");
  EXPECT_EQ(plan[14].title, "Company File For 03");
}

TEST(PayablesSlotPlan, JobCostInterfacedUnlessTheOptionsSayN) {
  EXPECT_TRUE(JobCostInterfaced('Y', 'Y'));
  EXPECT_TRUE(JobCostInterfaced('Y', ' ')) << "only an explicit N turns the interface off";
  EXPECT_FALSE(JobCostInterfaced('Y', 'N'));
  EXPECT_FALSE(JobCostInterfaced('N', 'Y'));
}

// OpenPayablesFiles on the demo company 01 (every module installed and
// interfaced), with the company record and A/P options edited per case.
class PayablesFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drive C is mapped to the scratch directory below, so a slot name such as
    // C:\CO01\AP\APCOMP.D01 is the file CO01/AP/APCOMP.D01 under it.
    std::filesystem::create_directories(dir_ / "sys");
    runtime::InstallationResult inst =
        runtime::ParseInstallation("system_dir = sys\ndrive.C = .\nterminal = 07\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    std::string why;
    ASSERT_TRUE(demo::BuildDemo(rt.installation, &why)) << why;
    runtime::FillKeyCodeTable(rt);
    runtime::CommonStrings(rt);
    // These hand-over values stay the same for all the tests; Open adds the group and task and
    // then moves the whole set into po.
    runtime::HandOverPut(rt.HandOver, runtime::handover::kCompanyCode, "01");
    runtime::HandOverPut(rt.HandOver, runtime::handover::kModulePrefix, "PO");
    runtime::HandOverPut(rt.HandOver, runtime::handover::kTerminalId, "07");
  }
  // Runs before the members are destroyed, so the files are closed while the scratch directory
  // object still exists.
  void TearDown() override { runtime::CloseFiles(rt); }

  // The text holds two digits each for group and task: "0206" is group 2, task 6. It must be in
  // the hand-over before the two calls, which read it from there.
  void Open(const std::string& group_task) {
    runtime::HandOverPut(rt.HandOver, runtime::handover::kGroupAndTask, group_task);
    TakeHandOverValues(po);
    OpenPayablesFiles(po, ap);
  }
  std::vector<std::string> OpenNames() const {
    std::vector<std::string> names;
    // Starts at slot 1 and stops at the first empty name, so a gap in the table would cut the list
    // short and fail the size checks.
    for (std::size_t s = 1; s < rt.Files.slots.size() && !rt.Files.slots[s].SlotFileName.empty(); ++s) {
      names.push_back(rt.Files.slots[s].SlotFileName + " " + std::to_string(rt.Files.slots[s].SlotOpenMode));
    }
    return names;
  }
  void SetModuleStatus(int module, char status) {
    // One status character per module follows from offset 109, which is position 110 counted from
    // 1; module 1 is the first.
    suite_test::EditKeyedRecord(dir_ / "sys/COMP.D@@", "01",
                                [&](std::string& r) { r[static_cast<std::size_t>(109 + module - 1)] = status; });
  }
  // Takes positions counted from 1, as Cut does, so the numbers here match those in
  // OpenPayablesFiles.
  void SetAPOption(std::size_t position, char c) {
    suite_test::EditKeyedRecord(dir_ / "CO01/AP/APCOMP.D01", "AP", [&](std::string& r) { r[position - 1] = c; });
  }

  runtime::testing::ScratchDir dir_;
  runtime::RunTimeShareBlock rt;
  // Declared after rt because it is built on it and works on the same block.
  POState po{rt};
  PayablesValues ap;
};

TEST_F(PayablesFilesTest, TheDemoCompanysSetWithGeneralLedgerAndJobCost) {
  SetAPOption(28, 'Y');
  // Offset 26 is position 27, where the number of periods is read. 13 differs from the default of
  // 12, so the check below shows that the record was used.
  suite_test::EditKeyedRecord(dir_ / "CO01/GL/GLCOMP.D01", "GL", [](std::string& r) { r.replace(26, 2, "13"); });
  Open("0206");
  ASSERT_EQ(rt.StatusWord, 0) << runtime::LastFileProblem(rt);
  EXPECT_EQ(ap.GLInterfaced, "Y");
  EXPECT_EQ(ap.JCInterfaced, "Y");
  EXPECT_TRUE(ap.JobCostDistribution);
  EXPECT_EQ(po.APGeneration, "01");
  EXPECT_EQ(ap.Periods, 13) << "from the G/L options";
  EXPECT_EQ(rt.help_files.error, "APERROR");
  const std::vector<std::string> names = OpenNames();
  // Chart, A/P options, eight payables files, three job cost masters, PO options and company: 1 +
  // 1 + 8 + 3 + 1 + 1 = 15.
  ASSERT_EQ(names.size(), 15u) << ::testing::PrintToString(names);
  EXPECT_EQ(names[0], "C:\\CO01\\GL\\GL01MST.D01 14") << "the chart of accounts in slot 1";
  EXPECT_EQ(names[1], "C:\\CO01\\AP\\APCOMP.D01 14") << "read-only for the vendor query";
  // The file name has 12 characters and the blank and mode add 2, so it must begin 14 from the
  // end. This leaves the directory unchecked.
  EXPECT_EQ(names[10].find("JCJOBMAS.D01"), names[10].size() - 14) << names[10];
  EXPECT_EQ(names[13], "C:\\CO01\\PO\\POCOMP.D01 14");
  EXPECT_EQ(names[14], "COMP.D@@ 6");

  // The job-cost masters the set opened carry their own layouts.
  runtime::CloseFiles(rt);
  // The files are opened directly here, without the slot table, which is why the set was closed
  // first. Each length is checked without ending the test, so the file is closed even after a
  // mismatch.
  for (const auto& [name, length] : {std::pair{"JCJOBMAS.D01", 179}, {"JCPHAMAS.D01", 49}, {"JCCOSMAS.D01", 52}}) {
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open(dir_ / ("CO01/JC/" + std::string(name)), {}, &f), keyfile::Status::kDone) << name;
    EXPECT_EQ(keyfile::Definition(f).record_length, length) << name;
    keyfile::Close(f);
  }
}

TEST_F(PayablesFilesTest, WithoutGeneralLedgerAndWithTheJobCostDistributionOff) {
  // With G/L off, slot 1 falls back to the company file and the periods keep their default.
  SetModuleStatus(shared::module::kGL, 'N');
  SetAPOption(28, 'N');
  // Position 161 is the one task-end flag in the options record; the last check of this test looks
  // for it.
  SetAPOption(161, 'Y');
  Open("0204");
  ASSERT_EQ(rt.StatusWord, 0) << runtime::LastFileProblem(rt);
  EXPECT_EQ(ap.GLInterfaced, "N");
  EXPECT_EQ(ap.Periods, 12);
  EXPECT_EQ(ap.JCInterfaced, "N");
  const std::vector<std::string> names = OpenNames();
  // Company, A/P options, eight payables files and the company again: 1 + 1 + 8 + 1 = 11. Task 4
  // is below 5, so there is no PO options file.
  ASSERT_EQ(names.size(), 11u) << ::testing::PrintToString(names);
  EXPECT_EQ(names[0], "COMP.D@@ 14") << "slot 1 keeps the company file";
  EXPECT_EQ(names[1], "C:\\CO01\\AP\\APCOMP.D01 6") << "shared for invoice entry";
  for (const std::string& n : names) EXPECT_EQ(n.find("JC"), std::string::npos) << n;
  // A multi-user installation ends every task with "N"; a single-user one
  // takes the options' one flag.
  EXPECT_EQ(po.TaskEndFlags.substr(0, 2), po.MultiUserFlag == "M" ? "NN" : "Y ");
}

}  // namespace
}  // namespace purchasing
