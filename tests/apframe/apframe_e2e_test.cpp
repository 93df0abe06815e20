// APDUTY2.RTM end to end: hta starts MENU.RTM on the demo company, the key
// script picks an AP processing task, APDUTY2.RTM opens the AP file set and
// (its task modules not being here yet) says "Program not implemented",
// then shows the AP program-selection menu, from which the user goes on to
// another task or back to MENU.RTM. Screens are compared with golden
// snapshots (SUITE_UPDATE_GOLDEN=1 rewrites them from the run instead).

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "runtime/chaining.h"
#include "runtime/value_codec.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"

namespace {

namespace fs = std::filesystem;

using suite_test::CountOf;
using suite_test::ToAPTask;

std::string ReadFile(const fs::path& p) { return suite_test::ReadWholeFile(p); }

// "K - Print Check Register" on the demo company's empty check file: the
// output goes to the assigned printer (Enter), the register says there are
// no checks, and Enter closes the message for the AP menu.
const std::string kToRegister = ToAPTask(10) + "{Enter}";
const std::string kRegisterToMenu = kToRegister + "{Enter}";

class APFrameE2E : public suite_test::APDemoTest {
 protected:
  void CompareGolden(const std::string& name) {
    suite_test::ExpectMatchesGolden(fs::path("apframe") / name, snapshots_);
  }
};

// The key scripts below end on the screen under test: the console then
// snapshots it and types Escape, then F10s (doc/console.md). A script that
// ends in a message box of APDUTY2 whose next screen is the AP menu (which
// takes no F10) stops after the F10s; those runs are checked for the
// screen only, and a second run goes on past the box.

TEST_F(APFrameE2E, TaskEndsInTheMenuAndEscapeGoesBack) {
  Hta(kToRegister);
  EXPECT_TRUE(FirstWait("APDUTY2.RTM").find("There are no checks in the check file.") != std::string::npos)
      << snapshots_;

  // Enter closes the message; the AP menu is on show; Escape leaves it for
  // MENU.RTM, which F10 leaves.
  ASSERT_EQ(Hta(kRegisterToMenu, {"--keep-session"}), 0) << stderr_;
  const std::string menu = FirstWait("APDUTY2.RTM");
  EXPECT_NE(menu.find("Program Selections"), std::string::npos) << snapshots_;
  EXPECT_NE(menu.find("Halvorick Tessera Accounting"), std::string::npos);
  EXPECT_NE(menu.find("U - Update A/P Checks"), std::string::npos);
  EXPECT_EQ(menu.find("Run QRYX Procedures"), std::string::npos) << "no report writer installed";
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u) << "MENU.RTM started again after the AP menu";
  const std::string block = ReadFile(KeptSession() / "HANDOVER.BLK");
  ASSERT_EQ(block.size(), 128u);
  EXPECT_EQ(block.substr(0, 1), "0") << "MenuLevel of the hand-back";
  EXPECT_EQ(block.substr(9, 4), "01  ") << "company kept, module prefix blank";
  EXPECT_EQ(block.substr(13, 4), "0208") << "group and task of the task that ran";
  CompareGolden("menu_and_back.snap");
}

TEST_F(APFrameE2E, MenuChoiceChainsToTheChosenTask) {
  // From the AP menu after the check register, the hot key H (Print
  // Pre-Check Register) starts APDUTY2.rtm again, with group 02 task 06 in
  // the block; nothing is selected, so it says so.
  ASSERT_EQ(Hta(kRegisterToMenu + "H{Enter}{Enter}", {"--keep-session"}), 0) << stderr_;
  EXPECT_EQ(CountOf(snapshots_, "=== APDUTY2.RTM: end ==="), 2u) << "a freshly started APDUTY2.RTM";
  const std::string title = "APDUTY2                    Print Pre-Check Register";
  EXPECT_NE(snapshots_.find(title), std::string::npos) << snapshots_;
  const std::string block = ReadFile(KeptSession() / "HANDOVER.BLK");
  ASSERT_EQ(block.size(), 128u);
  EXPECT_EQ(block.substr(13, 4), "0206");
  CompareGolden("chain_to_task.snap");
}

TEST_F(APFrameE2E, MissingProgramReturnsToMainMenu) {
  fs::remove(dir_ / "bin/APSUMS.RTM");
  // Hot key I (Open Invoices Report) names APSUMS.rtm, which is not there;
  // Escape closes the message, MENU.RTM starts, F10 leaves it.
  ASSERT_EQ(Hta(kRegisterToMenu + "I"), 0) << stderr_;
  EXPECT_NE(FirstWait("APDUTY2.RTM").find("Program APSUMS.rtm not found.  Returning to Main Menu."),
            std::string::npos)
      << snapshots_;
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u);
  CompareGolden("missing_program.snap");
}

// A program chosen in the AP menu is told which entry was chosen, not the
// one MENU.RTM started the AP task with ("K - Print Check Register"): X,
// the Cash Requirements Report, starts the stand-in for APSUMS.RTM.
TEST_F(APFrameE2E, TheProgramChosenInTheMenuIsToldItsOwnEntry) {
  ASSERT_EQ(Hta(kRegisterToMenu + "X"), 0) << stderr_;
  const std::string words = suite_test::ScreenWords(FirstWait("APSUMS.RTM"));
  EXPECT_NE(words.find("It was asked for \"Cash Requirements Report\""), std::string::npos) << snapshots_;
  EXPECT_EQ(words.find("Print Check Register\""), std::string::npos) << words;
}

TEST_F(APFrameE2E, MissingAPFilesSayNotFoundAndTheTaskDoesNotRun) {
  fs::remove(dir_ / "CO01/AP/AP01VEND.D01");
  Hta(ToAPTask(7));
  EXPECT_NE(FirstWait("APDUTY2.RTM").find("Accounts Payable Vendor File For 01 not found."), std::string::npos)
      << snapshots_;

  ASSERT_EQ(Hta(ToAPTask(7) + "{Enter}"), 0) << stderr_;
  EXPECT_NE(FirstWait("APDUTY2.RTM").find("Program Selections"), std::string::npos) << snapshots_;
  EXPECT_EQ(snapshots_.find("Program not implemented"), std::string::npos) << "the task must not run";
  CompareGolden("missing_files.snap");
}

TEST_F(APFrameE2E, MissingOptionsFileHandsBackToMainMenu) {
  // Without its options file neither the task nor the AP menu can start:
  // two messages, then MENU.RTM with the module prefix blank.
  fs::remove(dir_ / "CO01/AP/APCOMP.D01");
  ASSERT_EQ(Hta(ToAPTask(7) + "{Enter}", {"--keep-session"}), 0) << stderr_;
  EXPECT_NE(FirstWait("APDUTY2.RTM").find("Accounts Payable Options file for 01 not found."), std::string::npos)
      << snapshots_;
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u);
  const std::string block = ReadFile(KeptSession() / "HANDOVER.BLK");
  ASSERT_EQ(block.size(), 128u);
  EXPECT_EQ(block.substr(0, 1), "0");
  EXPECT_EQ(block.substr(11, 2), "  ");
}


TEST_F(APFrameE2E, DemoCompanyHoldsAPDataTheTasksCanFind) {
  // The records the payment cycle starts from, read back through the engine:
  // the vendor control record, an invoice by key 1 carrying its own
  // position, and a payment line pointing at its invoice.
  keyfile::File* vendors = nullptr;
  ASSERT_EQ(keyfile::Open((dir_ / "CO01/AP/AP01VEND.D01").string(), {}, &vendors), keyfile::Status::kDone);
  std::string control;
  ASSERT_EQ(keyfile::ReadRecord(vendors, 277, &control), keyfile::Status::kDone);
  EXPECT_EQ(runtime::CVI(control.substr(0, 2)), 0);
  EXPECT_DOUBLE_EQ(runtime::CVD(control.substr(2, 8)), 150.0) << "available open credit";
  EXPECT_DOUBLE_EQ(runtime::CVD(control.substr(34, 8)), 1001.0) << "last check number";
  keyfile::Close(vendors);

  keyfile::File* invoices = nullptr;
  ASSERT_EQ(keyfile::Open((dir_ / "CO01/AP/AP01INV.D01").string(), {}, &invoices), keyfile::Status::kDone);
  keyfile::Entry memo{1, "BRIGHT3CM-0012" + std::string(16, ' '), 0};
  ASSERT_EQ(keyfile::FindEqual(invoices, &memo), keyfile::Status::kDone);
  std::string record;
  ASSERT_EQ(keyfile::ReadRecord(invoices, memo.position, &record), keyfile::Status::kDone);
  ASSERT_EQ(record.size(), 237u);
  EXPECT_EQ(static_cast<std::uint32_t>(runtime::CVL(record.substr(223, 4))), memo.position);
  EXPECT_DOUBLE_EQ(runtime::CVD(record.substr(32, 8)), -150.0) << "a credit memo's gross is negative";
  keyfile::Entry freight{1, "CENTRL1CIF-880213" + std::string(13, ' '), 0};
  ASSERT_EQ(keyfile::FindEqual(invoices, &freight), keyfile::Status::kDone);
  keyfile::Entry selected{4, "", 0};
  EXPECT_NE(keyfile::KeyOperation(invoices, 0, &selected), keyfile::Status::kDone) << "nothing selected yet";
  keyfile::Close(invoices);

  keyfile::File* detail = nullptr;
  ASSERT_EQ(keyfile::Open((dir_ / "CO01/AP/AP01DTL.D01").string(), {}, &detail), keyfile::Status::kDone);
  keyfile::Entry payment{2, "CENTRL4" "00001001" "1", 0};
  ASSERT_EQ(keyfile::FindEqual(detail, &payment), keyfile::Status::kDone);
  ASSERT_EQ(keyfile::ReadRecord(detail, payment.position, &record), keyfile::Status::kDone);
  EXPECT_EQ(static_cast<std::uint32_t>(runtime::CVL(record.substr(29, 4))), freight.position);
  EXPECT_DOUBLE_EQ(runtime::CVD(record.substr(45, 8)), -400.0) << "a payment is stored negative";
  keyfile::Close(detail);
}


TEST_F(APFrameE2E, WithoutTheMenuAfterTasksTheTaskEndGoesStraightToMainMenu) {
  // AP options field 4 "Y": no AP menu after a task; MENU.rtm is started
  // without the block being written again, so it still holds what MENU.RTM
  // wrote for the task.
  suite_test::EditKeyedRecord(dir_ / "CO01/AP/APCOMP.D01", "AP", [](std::string& record) { record[18] = 'Y'; });
  ASSERT_EQ(Hta(ToAPTask(7) + "{Enter}", {"--keep-session"}), 0) << stderr_;
  EXPECT_EQ(snapshots_.find("Program Selections"), std::string::npos) << snapshots_;
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u);
  const std::string block = ReadFile(KeptSession() / "HANDOVER.BLK");
  ASSERT_EQ(block.size(), 128u);
  EXPECT_EQ(block.substr(0, 1), "1") << "MenuLevel as MENU.RTM wrote it";
  EXPECT_EQ(block.substr(9, 8), "01AP0205");
}


TEST_F(APFrameE2E, AFileInUseByAnotherProgramIsSaidAndTheTaskDoesNotRun) {
  keyfile::File* held = nullptr;
  keyfile::OpenOptions exclusive;
  exclusive.mode = keyfile::OpenMode::kExclusive;
  ASSERT_EQ(keyfile::Open((dir_ / "CO01/AP/AP01INV.D01").string(), exclusive, &held), keyfile::Status::kDone);
  ASSERT_EQ(Hta(ToAPTask(7) + "{Enter}"), 0) << stderr_;  // past the message to the menu, Escape, F10
  keyfile::Close(held);
  EXPECT_EQ(snapshots_.find("Program not implemented"), std::string::npos) << "the task must not run";
  EXPECT_NE(FirstWait("APDUTY2.RTM").find("Program Selections"), std::string::npos) << snapshots_;

  ASSERT_EQ(keyfile::Open((dir_ / "CO01/AP/AP01INV.D01").string(), exclusive, &held), keyfile::Status::kDone);
  Hta(ToAPTask(7));  // ends on the message
  keyfile::Close(held);
  const std::string box = FirstWait("APDUTY2.RTM");
  EXPECT_NE(box.find("in use by another program"), std::string::npos) << snapshots_;
  EXPECT_NE(box.find("Invoice File For 01"), std::string::npos) << snapshots_;
}

}  // namespace
