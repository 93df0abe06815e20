// "U - Update A/P Checks" and "V - Void Checks" end to end: hta starts
// MENU.RTM on a copy of the demo company whose check run has been selected
// and printed, the key script picks the task in the AP menu and answers its
// prompts; screens are compared with golden snapshots (SUITE_UPDATE_GOLDEN=1
// rewrites them from the run instead) and the files are read back.

#include "runtime/chaining.h"
#include "tests/apupdate/cycle_fixture.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/other_terminal.h"

namespace apupdate_test {
namespace {

using suite_test::ToAPTask;

constexpr int kUpdateChecks = 11;
constexpr int kVoidChecks = 12;

class APUpdateE2E : public CycleTest {
 protected:
  void SetUp() override {
    CycleTest::SetUp();
    suite_test::InstallAPPrograms(root_);
    OpenSet();
    checks_ = SelectAndPrint();
    runtime::CloseFiles(rt);
  }

  int Hta(const std::string& keys) {
    const suite_test::HtaRun run = suite_test::RunHtaWithTexts(root_, keys);
    errors_ = run.errors;
    snapshots_ = run.snapshots;
    return run.status;
  }

  std::string FirstWait(const std::string& program = "APDUTY2.RTM") const {
    return suite_test::FirstWaitIn(snapshots_, program);
  }

  std::vector<WrittenCheck> checks_;
  std::string errors_;
  std::string snapshots_;
};

TEST_F(APUpdateE2E, UpdateAsksThenPostsTheRunAndASecondRunFindsNoChecks) {
  // The question, with the check file untouched.
  Hta(ToAPTask(kUpdateChecks));
  EXPECT_NE(FirstWait().find("Update checks now (Y/N)?"), std::string::npos) << snapshots_;
  suite_test::ExpectMatchesGolden(fs::path("apupdate") / "update_question.snap", FirstWait());
  const std::vector<std::string> untouched = Snapshot();
  EXPECT_GT(std::count_if(untouched.begin(), untouched.end(), [](const std::string& l) { return l.rfind("CHKS ", 0) == 0; }), 0);

  // "N" leaves it as it was.
  Hta(ToAPTask(kUpdateChecks) + "N{Enter}");
  EXPECT_EQ(Snapshot(), untouched);

  // "Y": the update runs and the AP menu follows.
  ASSERT_EQ(Hta(ToAPTask(kUpdateChecks) + "Y{Enter}"), 0) << errors_;
  EXPECT_NE(FirstWait().find("Program Selections"), std::string::npos) << snapshots_;
  const std::vector<std::string> after = Snapshot();
  EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const std::string& l) { return l.rfind("CHKS ", 0) == 0; }), 0);
  std::size_t lines = 0;
  for (const WrittenCheck& c : checks_) lines += static_cast<std::size_t>(c.lines);
  auto count = [](const std::vector<std::string>& s, const char* prefix) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  };
  EXPECT_EQ(count(after, "DTL 1 "), count(untouched, "DTL 1 ") + lines);
  EXPECT_GT(count(after, "TGLT 1 "), count(untouched, "TGLT 1 "));

  // Again: message 018, nothing changes.
  Hta(ToAPTask(kUpdateChecks));
  EXPECT_NE(FirstWait().find("There are no checks in the check file."), std::string::npos) << snapshots_;
  suite_test::ExpectMatchesGolden(fs::path("apupdate") / "update_no_checks.snap", FirstWait());
  EXPECT_EQ(Snapshot(), after);
}

TEST_F(APUpdateE2E, VoidedChecksAreListedOnTheControlReport) {
  OpenSet();
  ASSERT_TRUE(payables::RunCheckUpdate(rt, table, Setup()));
  // The report to the disk file VOIDS; two checks of two vendors voided; F10 ends
  // the report with its total line.
  std::string keys = ToAPTask(kVoidChecks) + "D{Enter}VOIDS{Enter}";
  for (std::size_t i = 0; i < 2 && i < checks_.size(); ++i) {
    keys += checks_[i].vendor + "{Enter}" + std::to_string(static_cast<int>(checks_[i].number)) +
            "{Enter}{Enter}{Enter}{Esc}";
  }
  ASSERT_EQ(Hta(keys + "{F10}"), 0) << errors_;
  // Written to the AP data path, not the system directory.
  const std::string report = suite_test::ReadWholeFile(root_ / "CO01" / "AP" / "APVOIDS.$01");
  EXPECT_NE(report.find("Void Checks Control Report"), std::string::npos) << snapshots_;
  EXPECT_NE(report.find("TOTAL CHECKS VOIDED:     2"), std::string::npos) << report;
  suite_test::ExpectMatchesGolden(fs::path("apupdate") / "void_report.txt", report);
}

}  // namespace
}  // namespace apupdate_test

namespace apupdate_test {
namespace {

TEST_F(APUpdateE2E, AVoidWaitsForAnotherTerminalsVoidAndVoidsNothingWhenGivenUp) {
  OpenSet();
  ASSERT_TRUE(payables::RunCheckUpdate(rt, table, Setup()));
  runtime::CloseFiles(rt);
  const WrittenCheck& check = checks_.front();
  const std::string to_yes = ToAPTask(kVoidChecks) + "D{Enter}VD{Enter}" + check.vendor + "{Enter}" +
                             std::to_string(static_cast<int>(check.number)) + "{Enter}{Enter}";
  const std::vector<std::string> posted = Snapshot();
  {
    // Another terminal in the middle of a void holds the options record:
    // the void waits, then asks to retry; No voids nothing.
    suite_test::OtherTerminalHolds voiding(APDir() / "APCOMP.D01", "AP", 5);
    Hta(to_yes + "{Enter}");
    EXPECT_NE(suite_test::ScreenWords(FirstWait()).find("Accounts Payable Options record in use by another program."),
              std::string::npos)
        << snapshots_;
    Hta(to_yes + "{Enter}N{Esc}{F10}");
    EXPECT_EQ(Snapshot(), posted) << "nothing voided while the other void ran";
  }
  // Once it is done, the same keys void the check.
  ASSERT_EQ(Hta(to_yes + "{Enter}{Esc}{F10}"), 0) << errors_;
  const std::string prefix = "DTL 2 " + check.vendor + "4" + payables::CheckNumberText(check.number);
  int voided = 0;
  for (const std::string& l : Snapshot()) {
    if (l.rfind(prefix, 0) == 0 && GetField(table, 7, shared::dtl::kStatus, l.substr(l.find(" | ") + 3)) == "D") ++voided;
  }
  EXPECT_EQ(voided, check.lines);
}

TEST_F(APUpdateE2E, VoidShowsThePostedCheckAndVoidsIt) {
  OpenSet();
  ASSERT_TRUE(payables::RunCheckUpdate(rt, table, Setup()));
  const WrittenCheck& check = checks_.front();
  // The control report to disk, the vendor, the check.
  const std::string to_vendor = ToAPTask(kVoidChecks) + "D{Enter}VD{Enter}";
  const std::string to_check =
      to_vendor + check.vendor + "{Enter}" + std::to_string(static_cast<int>(check.number)) +
      "{Enter}";
  Hta(to_check + "{Enter}");
  const std::string question = FirstWait();
  EXPECT_NE(question.find("Void This Check (Y/N):"), std::string::npos) << snapshots_;
  EXPECT_NE(question.find("Acme Office Supply"), std::string::npos) << "the vendor's name";
  suite_test::ExpectMatchesGolden(fs::path("apupdate") / "void_question.snap", question);
  const std::vector<std::string> posted = Snapshot();

  // Yes: every line of the check becomes "D"; Escape leaves the check
  // number, F10 the task.
  ASSERT_EQ(Hta(to_check + "{Enter}{Enter}{Esc}{F10}"), 0) << errors_;
  const std::vector<std::string> voided = Snapshot();
  int lines = 0;
  const std::string prefix = "DTL 2 " + check.vendor + "4" + payables::CheckNumberText(check.number);
  for (const std::string& l : voided) {
    if (l.rfind(prefix, 0) != 0) continue;
    EXPECT_EQ(GetField(table, 7, shared::dtl::kStatus, l.substr(l.find(" | ") + 3)), "D");
    ++lines;
  }
  EXPECT_EQ(lines, check.lines);
  auto transfers = [](const std::vector<std::string>& s) {
    return std::count_if(s.begin(), s.end(), [](const std::string& l) { return l.rfind("TGLT 1 ", 0) == 0; });
  };
  EXPECT_GT(transfers(voided), transfers(posted));

  // F2 at the check number lists the vendor's checks; Enter takes the
  // first, which is voided already.
  Hta(to_vendor + check.vendor + "{Enter}{F2}");
  EXPECT_NE(FirstWait().find("Select Check"), std::string::npos) << snapshots_;
  suite_test::ExpectMatchesGolden(fs::path("apupdate") / "void_check_list.snap", FirstWait());
  EXPECT_NE(FirstWait().find(payables::CheckNumberText(check.number)), std::string::npos);
  Hta(to_vendor + check.vendor + "{Enter}{F2}{Enter}");
  EXPECT_NE(FirstWait().find("Check has already been voided:"), std::string::npos) << snapshots_;

  // The same check typed again: already voided. The notice waits for Enter
  // where its "@" stands (the "@" is not shown), then the check number is
  // asked again.
  Hta(to_check);
  EXPECT_NE(FirstWait().find("Check has already been voided:"), std::string::npos) << snapshots_;
  EXPECT_EQ(FirstWait().find("voided: @"), std::string::npos) << FirstWait();
  EXPECT_EQ(suite_test::CountOf(FirstWait(), "Check Number.:"), 1u);
  Hta(to_check + "{Enter}");
  EXPECT_EQ(FirstWait().find("Check has already been voided:"), std::string::npos) << FirstWait();
  EXPECT_NE(FirstWait().find("Check Number.:"), std::string::npos) << FirstWait();
}

// Leaving at the control report's output choice leaves the task: Escape for
// the AP menu, Shift-F10 for the main menu.
TEST_F(APUpdateE2E, LeavingTheVoidsOutputChoiceLeavesTheTask) {
  OpenSet();
  ASSERT_TRUE(payables::RunCheckUpdate(rt, table, Setup()));
  Hta(ToAPTask(kVoidChecks) + "{Esc}");
  EXPECT_NE(FirstWait().find("Program Selections"), std::string::npos) << snapshots_;
  EXPECT_EQ(FirstWait().find("Vendor ID"), std::string::npos) << FirstWait();
  Hta(ToAPTask(kVoidChecks) + "{S-F10}");
  EXPECT_NE(FirstWait("MENU.RTM"), "") << "back in the main menu: " << snapshots_;
  EXPECT_EQ(FirstWait(), "") << "APDUTY2 waits no more: " << FirstWait();
}

}  // namespace
}  // namespace apupdate_test
