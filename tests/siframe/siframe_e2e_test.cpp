// SIDUTY1.RTM end to end: hta starts MENU.RTM on the demo company, the key
// script picks " E - Enter Invoices" of Sales Invoicing, and SIDUTY1.RTM
// turns its screens up to the process options (invoice entry not being
// here yet, it says so), then the invoicing program selections, from which
// "V - Post Invoices" starts SIDUTY2.RTM (a stand-in here).

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "runtime/other_program_test_util.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"

namespace {

namespace fs = std::filesystem;
using suite_test::CountOf;

// Company 01, run date 03/15/26, module SI (the third MENU.RTM lists), then
// the entry with hot key `hot` of its tasks.
std::string ToSITask(const std::string& hot) { return "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Enter}" + hot; }

// From the repeating-invoices question: No, current invoices, no alignment
// guide, a credit memo on the run date.
const std::string kToCreditMemoDate = "N{Enter}CN{Enter}C{Enter}";
// ... its date taken, ACCEPT answered No (back to the I/C question), then
// the credit memo again and Yes: the process options.
const std::string kToProcessOptions = kToCreditMemoDate + "{Enter}N{Enter}C{Enter}{Enter}{Enter}";

class SIFrameE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"SIDUTY1.RTM"}; }

  std::string Block() const { return suite_test::ReadWholeFile(KeptSession() / "HANDOVER.BLK"); }

  void SetModuleStatus(int module, char status) {
    suite_test::EditKeyedRecord(dir_ / "sys/COMP.D@@", "01",
                                [&](std::string& r) { r[static_cast<std::size_t>(109 + module - 1)] = status; });
  }
  std::string CompanyRecord() {
    std::string record;
    suite_test::EditKeyedRecord(dir_ / "sys/COMP.D@@", "01", [&](std::string& r) { record = r; });
    return record;
  }

  // SIDUTY1.RTM started straight on a block of group 2 and `task`, in a
  // session like the launcher's.
  int RunSIDuty1(const std::string& group_task, const std::string& keys) {
    if (settings_.empty()) {
      Hta("{F10}", {"--keep-session"});
      settings_ = suite_test::ReadWholeFile(KeptSession() / "SETTINGS");
    }
    std::string b(128, ' ');
    b.replace(0, 1, "1");
    b.replace(1, 8, "03/15/26");
    b.replace(9, 2, "01");
    b.replace(11, 2, "SI");
    b.replace(13, 4, group_task);
    b.replace(17, 1, "N");
    b.replace(18, 14, "Enter Invoices");
    b.replace(55, 2, "07");
    b.replace(57, 1, "M");
    b.replace(60, 11, "C:\\CO01\\AR\\");
    const fs::path session = dir_ / "tmp/direct";
    fs::create_directories(session);
    suite_test::WriteWholeFile(session / "SETTINGS", settings_);
    suite_test::WriteWholeFile(session / "HANDOVER.BLK", b);
    const suite_test::HtaRun run = suite_test::RunProgramInSession(dir_, session, "SIDUTY1.RTM", keys, {}, dir_ / "sys");
    snapshots_ = run.snapshots;
    stderr_ = run.errors;
    return run.status;
  }

  std::string settings_;
};

TEST_F(SIFrameE2E, FromTheMainMenuToTheProcessOptionsThenPostInvoicesStartsItsProgram) {
  // The credit memo's date field stands at column 19 of row 9 of the work
  // area (the snapshot counts the screen's rows from 1 and columns from 0).
  Hta(ToSITask("E") + kToCreditMemoDate);
  const std::string date = FirstWait("SIDUTY1.RTM");
  EXPECT_NE(date.find("cursor 12,18"), std::string::npos) << snapshots_;
  EXPECT_NE(date.find("CREDIT MEMO DATE: 03/15/26"), std::string::npos);
  EXPECT_NE(date.find("Current Invoices"), std::string::npos);

  // ACCEPT No goes back to the I/C question, not to the date.
  Hta(ToSITask("E") + kToCreditMemoDate + "{Enter}N{Enter}");
  EXPECT_NE(FirstWait("SIDUTY1.RTM").find("cursor 10,30"), std::string::npos) << snapshots_;

  // Yes: the process options; F10 there: the program selections.
  Hta(ToSITask("E") + kToProcessOptions);
  const std::string options = FirstWait("SIDUTY1.RTM");
  for (const char* item : {"A - ADD INVOICE", "E - EDIT INVOICE", "C - CANCEL INVOICE"}) {
    EXPECT_NE(options.find(item), std::string::npos) << item << "\n" << snapshots_;
  }
  Hta(ToSITask("E") + kToProcessOptions + "{F10}");
  EXPECT_NE(FirstWait("SIDUTY1.RTM").find("Invoicing Program Selections"), std::string::npos) << snapshots_;

  // The whole road: process options, F10 to the program selections, V.
  ASSERT_EQ(Hta(ToSITask("E") + kToProcessOptions + "{F10}V", {"--keep-session"}), 0) << stderr_;
  EXPECT_EQ(CountOf(snapshots_, "=== SIDUTY1.RTM: end ==="), 1u) << snapshots_;
  EXPECT_NE(FirstWait("SIDUTY2.RTM").find("(group 02, task 04)"), std::string::npos) << snapshots_;
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u) << "MENU.RTM again after the stand-in";
  suite_test::ExpectMatchesGolden(fs::path("siframe") / "road_to_post_invoices.snap", snapshots_);
}

TEST_F(SIFrameE2E, AnAlignmentGuideIsPrintedBeforeCurrentInvoicesAreEntered) {
  // Yes to the guide, the service format, printer 1: the guide goes to the
  // spool; the question comes again, and No leads to the I/C question.
  Hta(ToSITask("E") + "N{Enter}C{Enter}S1{Enter}{Wait}N{Enter}");
  const std::string next = FirstWait("SIDUTY1.RTM");
  EXPECT_NE(next.find("INVOICE OR CREDIT MEMO (I/C)"), std::string::npos) << snapshots_;
  std::vector<std::string> spooled;
  if (fs::exists(dir_ / "sys/SPOOL")) {
    for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) spooled.push_back(suite_test::ReadWholeFile(e.path()));
  }
  ASSERT_EQ(spooled.size(), 1u) << snapshots_;
  EXPECT_EQ(CountOf(spooled[0], "MM/DD/YY"), 4u) << spooled[0];
  EXPECT_EQ(CountOf(spooled[0], "999999999.99"), 2u) << "two sample lines";

  // Leaving the question goes back to the invoice options.
  Hta(ToSITask("E") + "N{Enter}C{Esc}");
  EXPECT_NE(FirstWait("SIDUTY1.RTM").find("INVOICE OPTIONS"), std::string::npos) << snapshots_;
}

TEST_F(SIFrameE2E, EachProcessOptionReachesInvoiceEntryAndComesBack) {
  // Each option opens its set (cancel with the inventory options held
  // exclusively), finds the tax records and calls invoice entry: Add shows
  // the next automatic number and asks for the customer, Edit and Cancel ask
  // for the number; leaving it shows the process options again.
  struct Case {
    const char* option;
    const char* caption;
    const char* leave;
  } cases[] = {{"A", "Add Inv.", "{Esc}"}, {"E", "Edit Inv.", "{Esc}"}, {"C", "Cancel Inv.", "{Esc}"}};
  for (const Case& c : cases) {
    Hta(ToSITask("E") + kToProcessOptions + c.option);
    const std::string entry = FirstWait("SIDUTY1.RTM");
    EXPECT_NE(entry.find(c.caption), std::string::npos) << c.option << "\n" << snapshots_;
    EXPECT_NE(entry.find("CREDIT MEMO NUMBER.:"), std::string::npos) << c.option;
    EXPECT_EQ(snapshots_.find("not found"), std::string::npos) << "every file of the set is there";
    Hta(ToSITask("E") + kToProcessOptions + c.option + c.leave);
    EXPECT_NE(FirstWait("SIDUTY1.RTM").find("PROCESS OPTIONS"), std::string::npos) << c.option << "\n" << snapshots_;
  }
}

TEST_F(SIFrameE2E, MissingSalesTaxRecordsSendTheUserToTheProgramSelections) {
  for (const char* key : {"CO ", "CI "}) {
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open((dir_ / "CO01/AR/AR01DIST.D01").string(), {}, &f), keyfile::Status::kDone);
    keyfile::Entry e{1, key, 0};
    ASSERT_EQ(keyfile::FindEqual(f, &e), keyfile::Status::kDone) << key;
    ASSERT_EQ(keyfile::RemoveKey(f, e), keyfile::Status::kDone);
    ASSERT_EQ(keyfile::DeleteRecord(f, e.position), keyfile::Status::kDone);
    keyfile::Close(f);
  }
  Hta(ToSITask("E") + kToProcessOptions + "A");
  EXPECT_NE(suite_test::ScreenWords(FirstWait("SIDUTY1.RTM"))
                .find("The CO (County) and CI (City) tax codes have not been set up"),
            std::string::npos)
      << snapshots_;
  Hta(ToSITask("E") + kToProcessOptions + "A{Enter}");
  EXPECT_NE(FirstWait("SIDUTY1.RTM").find("Invoicing Program Selections"), std::string::npos) << snapshots_;
  EXPECT_EQ(snapshots_.find("Add Inv."), std::string::npos) << "invoice entry is not called";
}

TEST_F(SIFrameE2E, TasksOfTheSiblingProgramStartItAtOnce) {
  for (const char* task : {"0201", "0202", "0204"}) {
    ASSERT_EQ(RunSIDuty1(task, ""), 0) << stderr_;
    EXPECT_EQ(snapshots_.find("=== SIDUTY1.RTM: waiting"), std::string::npos) << task << "\n" << snapshots_;
    EXPECT_NE(FirstWait("SIDUTY2.RTM").find(std::string("(group 02, task ") + (task + 2) + ")"), std::string::npos)
        << task << "\n" << snapshots_;
  }
  // A task no menu gives: message 001 and the program selections.
  RunSIDuty1("0209", "{Enter}");
  EXPECT_NE(FirstWait("SIDUTY1.RTM").find("Invoicing Program Selections"), std::string::npos) << snapshots_;
}

TEST_F(SIFrameE2E, UnfinishedInstallationWaitsForTheCompanyRecordAnotherProgramHolds) {
  SetModuleStatus(4, 'C');
  const fs::path company_file = dir_ / "sys/COMP.D@@";
  runtime::testing::OtherProgram holder(runtime::Installation{}, [&](runtime::RunTimeShareBlock&) {
    keyfile::File* f = nullptr;
    keyfile::Entry e{1, "01", 0};
    return keyfile::Open(company_file.string(), {}, &f) == keyfile::Status::kDone &&
           keyfile::FindEqual(f, &e) == keyfile::Status::kDone &&
           keyfile::LockRecord(f, e.position, 1) == keyfile::Status::kDone;
  });

  // F10 at the first question: the program selections finish the clean-up
  // first, and the record is held.
  RunSIDuty1("0203", "{F10}");
  EXPECT_NE(FirstWait("SIDUTY1.RTM").find("Company File record for Company 01 is in use by another program."),
            std::string::npos)
      << snapshots_;
  // Yes asks again while it is held; No leaves the installation unfinished
  // and hands back to MENU.RTM.
  EXPECT_EQ(RunSIDuty1("0203", "{F10}{Enter}N"), 0) << stderr_;
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 1u) << snapshots_;
  std::string record = CompanyRecord();
  EXPECT_EQ(record[109 + 3], 'C') << "left unfinished";

  holder.Release();
  EXPECT_EQ(RunSIDuty1("0203", "{F10}"), 0) << stderr_;
  record = CompanyRecord();
  EXPECT_EQ(record[109 + 3], 'N') << snapshots_;
  EXPECT_EQ(record.substr(129 + 30 * 3, 30), std::string(30, ' ')) << "the invoicing path blanked";
  EXPECT_EQ(record.substr(109, 3), "YYY") << "A/R and the modules before it untouched";
  EXPECT_EQ(record.substr(129 + 30 * 2, 11), "C:\\CO01\\AR\\");
}

}  // namespace
