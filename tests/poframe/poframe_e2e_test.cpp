// PODUTY1.RTM end to end: hta starts MENU.RTM on the demo companies, the key
// script picks a PO processing task, PODUTY1.RTM opens the task's file set
// and runs it (or, for a task module not here yet, says so), then shows the PO
// program-selection menu, from which the user goes on to another task of
// this program, chains to another program, or goes back to MENU.RTM.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "runtime/other_program_test_util.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tests/support/po_direct.h"

namespace {

namespace fs = std::filesystem;

using suite_test::CountOf;

// Company 01 (or 02), run date 03/15/26, module PO (MENU.RTM lists the
// installed modules: PO is the seventh for company 01, the second for 02),
// then the PO entry with hot key `hot` of MENU.RTM's task list.
std::string ToPOTask(const std::string& hot, bool company_two = false) {
  std::string keys = company_two ? "{Down}{Enter}" : "{Enter}";
  keys += "{C-End}03/15/26{Enter}";
  for (int i = 0; i < (company_two ? 2 : 6); ++i) keys += "{Down}";  // company 02: AP, JC, PO
  return keys + "{Enter}" + hot;
}

const std::string kNotYet = "is not yet in this system.";

class POFrameE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM"}; }

  std::string Block() const { return suite_test::ReadWholeFile(KeptSession() / "HANDOVER.BLK"); }
};

// The key scripts end on the screen under test: the console snapshots it
// and types Escape, then F10s (doc/console.md). So each case runs once up to
// its box and once past it.

TEST_F(POFrameE2E, EntryShowsItsFunctionMenuThenThePOMenuWhoseAPInvoicesChainToPODUTY2) {
  Hta(ToPOTask("A"));
  const std::string first = FirstWait("PODUTY1.RTM");
  EXPECT_NE(first.find("SELECT FUNCTION"), std::string::npos) << snapshots_;
  EXPECT_NE(first.find("A - Add A Purchase Order"), std::string::npos);
  EXPECT_NE(first.find("PODUTY1                  Enter/Change Purchase Orders"), std::string::npos);

  // E - Enter A/P Invoices lies across the divide: PODUTY2.RTM (a stand-in
  // here) is started with group 02 task 04.
  ASSERT_EQ(Hta(ToPOTask("A") + "{F10}E"), 0) << stderr_;
  EXPECT_EQ(CountOf(snapshots_, "=== PODUTY1.RTM: end ==="), 1u);
  EXPECT_NE(FirstWait("PODUTY2.RTM").find("(group 02, task 04)"), std::string::npos) << snapshots_;
  EXPECT_NE(snapshots_.find("PODUTY2                       Enter A/P Invoices"), std::string::npos)
      << "the title line before the chain";
}

TEST_F(POFrameE2E, TheMenuHasItsFourteenEntriesInTwoColumns) {
  Hta(ToPOTask("A") + "{F10}");
  const std::string menu = FirstWait("PODUTY1.RTM");
  EXPECT_NE(menu.find("Purchase Order Program Selections"), std::string::npos) << snapshots_;
  EXPECT_NE(menu.find("C - Purge Closed/Cancelled Orders      V - Query A/P Vendors"), std::string::npos);
  EXPECT_NE(menu.find("Q - Query Inventory Items              T - Inventory Items To Order Report"),
            std::string::npos);
  EXPECT_EQ(menu.find("Run QRYX Stored Procedures"), std::string::npos) << "no report writer installed";
}

TEST_F(POFrameE2E, ReceiptsStayInThisProgramAndEscapeHandsBack) {
  // R from the menu of task 1 (F10 leaves its function menu): the same
  // PODUTY1.RTM runs task 2 (its report question), F10 at its order number
  // leaves for the menu again; Escape hands back to MENU.RTM.
  Hta(ToPOTask("A") + "{F10}R");
  EXPECT_NE(suite_test::ScreenWords(FirstWait("PODUTY1.RTM")).find("Send the report to..:"), std::string::npos)
      << snapshots_;
  EXPECT_NE(snapshots_.find("PODUTY1                         Enter Receipts"), std::string::npos);

  ASSERT_EQ(Hta(ToPOTask("A") + "{F10}R{Esc}{F10}{Esc}", {"--keep-session"}), 0) << stderr_;
  EXPECT_EQ(CountOf(snapshots_, "=== PODUTY1.RTM: end ==="), 1u) << "no second start";
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u) << "MENU.RTM again after the PO menu";
  const std::string block = Block();
  ASSERT_EQ(block.size(), 128u);
  EXPECT_EQ(block.substr(0, 1), "0") << "MenuLevel of the hand-back";
  EXPECT_EQ(block.substr(9, 4), "01  ") << "company kept, module prefix blank";
  EXPECT_EQ(block.substr(13, 4), "0202") << "group and task of the stay";
  EXPECT_EQ(block.substr(18, 36), std::string(11, ' ') + "Enter Receipts" + std::string(11, ' '));
}

// The update opens the inventory options exclusively after the opener read
// them in its own earlier phase: with nobody else in the company, that
// earlier open of this program must not be taken for another program's, and
// the task starts with its report question.
TEST_F(POFrameE2E, TheInventoryUpdateOpensItsSetWithNobodyElseIn) {
  Hta(ToPOTask("U"));
  const std::string first = suite_test::ScreenWords(FirstWait("PODUTY1.RTM"));
  EXPECT_EQ(first.find("in use by another program"), std::string::npos) << snapshots_;
  EXPECT_NE(first.find("Send the report to..:"), std::string::npos) << snapshots_;
}

TEST_F(POFrameE2E, CompanyTwoWithoutInventoryOpensItsSet) {
  // Company 02 has no inventory interfaced, no point of sale: the receipts
  // task opens its smaller set and reaches its report question.
  Hta(ToPOTask("R", true));
  EXPECT_NE(suite_test::ScreenWords(FirstWait("PODUTY1.RTM")).find("Send the report to..:"), std::string::npos)
      << snapshots_;
}

TEST_F(POFrameE2E, MissingPrinterAssignmentShowsOneMessageAndTheMenu) {
  // The PO printer assignments of terminal 07 are taken out.
  suite_test::RemoveKeyedRecord(dir_ / "sys/MODPTR.D@@", "07PO");

  const std::string text = "Purchase Orders Printer Assignments Record For Terminal 07 not found.";
  Hta(ToPOTask("A"));
  EXPECT_NE(FirstWait("PODUTY1.RTM").find(text), std::string::npos) << snapshots_;

  // Enter: the PO menu, not the message again; Escape hands back.
  ASSERT_EQ(Hta(ToPOTask("A") + "{Enter}"), 0) << stderr_;
  EXPECT_NE(FirstWait("PODUTY1.RTM").find("Purchase Order Program Selections"), std::string::npos) << snapshots_;
  EXPECT_EQ(CountOf(snapshots_, text), 0u) << "the message does not come back by itself";
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u) << "Escape from the menu hands back";

  // The task ended with a failure: even a task of this program is started
  // afresh, which opens its files (and finds the record missing) again.
  ASSERT_EQ(Hta(ToPOTask("A") + "{Enter}R{Enter}{Esc}"), 0) << stderr_;
  EXPECT_EQ(CountOf(snapshots_, "=== PODUTY1.RTM: end ==="), 2u) << "a second start\n" << snapshots_;
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u);
}

// PODUTY1.RTM started straight on a block of this test.
class POFrameDirect : public suite_test::PODirectTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM"}; }

  int RunPODuty1(const std::string& block, const std::string& keys) { return RunPOProgram("PODUTY1.RTM", block, keys); }
  static std::string BlockFor(const std::string& group_task) { return POBlockFor(group_task); }

  // Changes character `module` of company 01's module statuses.
  void SetModuleStatus(int module, char status) {
    suite_test::EditKeyedRecord(dir_ / "sys/COMP.D@@", "01",
                                [&](std::string& r) { r[static_cast<std::size_t>(109 + module - 1)] = status; });
  }
};

TEST_F(POFrameDirect, ATaskNumberNoMenuGivesShowsOneMessageAndTheMenu) {
  ASSERT_EQ(RunPODuty1(BlockFor("0209"), "{Enter}"), 0) << stderr_;
  EXPECT_NE(FirstWait("PODUTY1.RTM").find("Purchase Order Program Selections"), std::string::npos)
      << snapshots_ << stderr_;
  EXPECT_EQ(CountOf(snapshots_, "=== PODUTY1.RTM: end ==="), 1u);
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 1u) << "Escape handed back";

  // Seen with the keys run out: the message, once.
  RunPODuty1(BlockFor("0209"), "");
  EXPECT_NE(FirstWait("PODUTY1.RTM").find("Program not implemented"), std::string::npos) << snapshots_;
  EXPECT_EQ(CountOf(snapshots_, "Program not implemented"), 1u);
}

// MENU.RTM offers only the installed modules, so a company whose PO module
// is marked "X" or "C" reaches PODUTY1.RTM through a block of its own.
TEST_F(POFrameDirect, ModuleMarkedNotUsableIsRefusedBeforeAnyPOFileOpens) {
  SetModuleStatus(9, 'X');
  SetModuleStatus(3, 'X');  // the PO module is checked first
  for (const char* f : {"POCOMP.D01", "POHEADER.D01", "POLINE.D01"}) fs::remove(dir_ / "CO01/PO" / f);
  RunPODuty1(BlockFor("0201"), "");
  EXPECT_NE(FirstWait("PODUTY1.RTM").find("The Purchase Order module is marked not usable for this company."), std::string::npos)
      << snapshots_;
  EXPECT_EQ(snapshots_.find("not found"), std::string::npos) << "no PO file was opened";

  ASSERT_EQ(RunPODuty1(BlockFor("0201"), "{Enter}"), 0) << stderr_;
  EXPECT_NE(FirstWait("PODUTY1.RTM").find("Purchase Order Program Selections"), std::string::npos) << snapshots_;
  EXPECT_EQ(snapshots_.find("not found"), std::string::npos) << "no PO file was opened";
}

TEST_F(POFrameDirect, UnfinishedInstallationIsRefusedAndCleanedUpUnderTheLock) {
  // The PO installation was not finished: the processing task does not run
  // on the options and printer files alone; leaving marks the module "N".
  SetModuleStatus(9, 'C');
  RunPODuty1(BlockFor("0201"), "");
  EXPECT_NE(FirstWait("PODUTY1.RTM").find("installation is not finished"), std::string::npos) << snapshots_;

  SetModuleStatus(9, 'C');
  ASSERT_EQ(RunPODuty1(BlockFor("0201"), "{Enter}{Esc}"), 0) << stderr_;
  EXPECT_EQ(snapshots_.find(kNotYet), std::string::npos) << "the task did not run";
  std::string record;
  suite_test::EditKeyedRecord(dir_ / "sys/COMP.D@@", "01", [&](std::string& r) { record = r; });
  ASSERT_EQ(record.size(), 750u);
  EXPECT_EQ(record[109 + 8], 'N') << "PO status after the clean-up\n" << snapshots_;
  EXPECT_EQ(record.substr(109, 8), "YYYYYYYY") << "the other modules as they were";
  EXPECT_EQ(record.substr(129 + 30 * 8, 11), "C:\\CO01\\PO\\") << "the PO path is kept";
}

TEST_F(POFrameDirect, CleanUpWaitsForTheCompanyRecordAnotherTerminalHolds) {
  // Another terminal holds company 01's record: the clean-up asks RETRY;
  // No leaves the installation unfinished and goes home.
  SetModuleStatus(9, 'C');
  const fs::path company_file = dir_ / "sys/COMP.D@@";
  runtime::testing::OtherProgram holder(runtime::Installation{}, [&](runtime::RunTimeShareBlock&) {
    keyfile::File* f = nullptr;
    keyfile::Entry e{1, "01", 0};
    return keyfile::Open(company_file.string(), {}, &f) == keyfile::Status::kDone &&
           keyfile::FindEqual(f, &e) == keyfile::Status::kDone &&
           keyfile::LockRecord(f, e.position, 1) == keyfile::Status::kDone;
  });

  RunPODuty1(BlockFor("0201"), "{Enter}");
  EXPECT_NE(FirstWait("PODUTY1.RTM").find("Company File record for Company 01 is in use by another program."),
            std::string::npos)
      << snapshots_;
  EXPECT_NE(FirstWait("PODUTY1.RTM").find("RETRY - Y/N:"), std::string::npos);
  // Yes asks again (still held); No gives up and hands back.
  EXPECT_EQ(RunPODuty1(BlockFor("0201"), "{Enter}{Enter}N"), 0) << stderr_;
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 1u) << snapshots_;
  std::string record;
  suite_test::EditKeyedRecord(dir_ / "sys/COMP.D@@", "01", [&](std::string& r) { record = r; });
  EXPECT_EQ(record[109 + 8], 'C') << "left unfinished";

  // The other terminal lets go: the next pass cleans up.
  holder.Release();
  EXPECT_EQ(RunPODuty1(BlockFor("0201"), "{Enter}{Esc}"), 0) << stderr_;
  suite_test::EditKeyedRecord(dir_ / "sys/COMP.D@@", "01", [&](std::string& r) { record = r; });
  EXPECT_EQ(record[109 + 8], 'N');
}

}  // namespace
