// PRSUMS1.RTM end to end: hta starts MENU.RTM on the demo company, the key
// script picks a payroll report, PRSUMS1.RTM opens the payroll file set and
// sets up the report (its task modules are not in this system yet, which it
// says), then shows the payroll program selections, from which the user
// goes on to another task of this program, another program, or back to
// MENU.RTM. Screens are compared with golden snapshots
// (SUITE_UPDATE_GOLDEN=1 rewrites them from the run instead).

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;

using suite_test::CountOf;

// Company 01, run date 03/15/26, module PR, then the payroll entry with
// hot key `letter` in MENU.RTM's task list.
std::string ToPayroll(const std::string& letter) {
  return "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Enter}" + letter;
}

// The demo installation of the AP tests with PRSUMS1.RTM as built.
class PRFrameE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PRSUMS1.RTM"}; }
  void CompareGolden(const std::string& name) {
    suite_test::ExpectMatchesGolden(fs::path("prframe") / name, snapshots_);
  }
  std::string Block() const { return suite_test::ReadWholeFile(KeptSession() / "HANDOVER.BLK"); }
  fs::path PRData() const { return dir_ / "CO01/PR"; }
};

// The key scripts end on the screen under test: the console then snapshots
// it and types Escape, then F10s (doc/console.md). Escape leaves the
// payroll selections for MENU.RTM, which F10 leaves.

TEST_F(PRFrameE2E, DeclinedReportShowsTheSelectionsAndEscapeGoesBack) {
  Hta(ToPayroll("Y"));
  const std::string output = FirstWait("PRSUMS1.RTM");
  EXPECT_NE(output.find("Report Output"), std::string::npos) << "the payroll summary's output is asked for";
  EXPECT_NE(output.find("Printer (assigned: 1)"), std::string::npos) << "its printer assignment, entry 10";

  ASSERT_EQ(Hta(ToPayroll("Y") + "{Esc}", {"--keep-session"}), 0) << stderr_;
  const std::string menu = FirstWait("PRSUMS1.RTM");
  EXPECT_NE(menu.find("Program Selections"), std::string::npos) << snapshots_;
  EXPECT_NE(menu.find("Y - Payroll Summary"), std::string::npos);
  EXPECT_NE(menu.find("X - List Tax File"), std::string::npos);
  EXPECT_EQ(menu.find("Run QRYX Stored Procedures"), std::string::npos) << "no report writer installed";
  EXPECT_EQ(menu.find("Import From"), std::string::npos);
  EXPECT_EQ(snapshots_.find("not yet in this system"), std::string::npos) << "a declined report runs no task";
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u) << "MENU.RTM started again after the selections";
  const std::string block = Block();
  ASSERT_EQ(block.size(), 128u);
  EXPECT_EQ(block.substr(0, 1), "0") << "MenuLevel of the hand-back";
  EXPECT_EQ(block.substr(9, 8), "01  0301") << "company kept, module prefix blank, the task that ran";
  EXPECT_EQ(block.substr(17, 1), "N") << "the options' menu return flag";
  EXPECT_EQ(block.substr(127, 1), "0") << "no import item for the next program";
  CompareGolden("declined_report.snap");
}

TEST_F(PRFrameE2E, ShiftF10AtTheOutputGoesHomeWithTheTaskCleared) {
  ASSERT_EQ(Hta(ToPayroll("9") + "{S-F10}", {"--keep-session"}), 0) << stderr_;
  EXPECT_EQ(snapshots_.find("Program Selections"), std::string::npos) << snapshots_;
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u);
  const std::string block = Block();
  ASSERT_EQ(block.size(), 128u);
  EXPECT_EQ(block.substr(0, 1), "0");
  EXPECT_EQ(block.substr(9, 8), "01  0300") << "module prefix blank, task 00";
  EXPECT_EQ(block.substr(17, 1), "N");
  EXPECT_EQ(block.substr(127, 1), "0");
}

TEST_F(PRFrameE2E, MagneticMediaAsksForNoReportOutput) {
  // The task opens with its reminder to post the whole year.
  Hta(ToPayroll("G"));
  EXPECT_NE(suite_test::ScreenWords(FirstWait("PRSUMS1.RTM")).find("payroll for the whole year has been posted"), std::string::npos)
      << snapshots_;
  EXPECT_EQ(snapshots_.find("Report Output"), std::string::npos);
}

TEST_F(PRFrameE2E, AChoiceOfThisProgramRunsInTheLoopAnotherChains) {
  // From the selections "2 - Print W-2s" stays in PRSUMS1.RTM: its output is
  // asked for at once, without the program starting again.
  Hta(ToPayroll("Y") + "{Esc}2");
  EXPECT_EQ(CountOf(snapshots_, "=== PRSUMS1.RTM: end ==="), 1u) << snapshots_;
  const std::string wait = FirstWait("PRSUMS1.RTM");
  EXPECT_NE(wait.find("Report Output"), std::string::npos) << snapshots_;
  EXPECT_NE(wait.find("Print W-2s"), std::string::npos) << "the entry's title";

  // "M - Maintain Employees" belongs to PRKEEP.RTM, which is started.
  ASSERT_EQ(Hta(ToPayroll("Y") + "{Esc}M", {"--keep-session"}), 0) << stderr_;
  EXPECT_NE(snapshots_.find("Program PRKEEP.RTM is not part of this system."), std::string::npos) << snapshots_;
  EXPECT_EQ(Block().substr(13, 4), "0100") << "the stand-in hands back with task 00 of group 01";
  CompareGolden("chain_to_keep.snap");
}

TEST_F(PRFrameE2E, ATaskNumberWithoutAModuleIsNotImplemented) {
  // PRSUMS2.RTM started under the name of this program's binary: group 3
  // task 5 (the California report) is no task of PRSUMS1.
  fs::remove(dir_ / "bin/PRSUMS2.RTM");
  fs::create_symlink(fs::path(SUITE_BIN_DIR) / "PRSUMS1.RTM", dir_ / "bin/PRSUMS2.RTM");
  Hta(ToPayroll("Y") + "{Esc}F");
  const std::string box = FirstWait("PRSUMS2.RTM");
  EXPECT_NE(box.find("Program not implemented"), std::string::npos) << snapshots_;
  EXPECT_NE(box.find("California DE-3 Report"), std::string::npos) << "the entry's title";
  ASSERT_EQ(Hta(ToPayroll("Y") + "{Esc}F{Enter}"), 0) << stderr_;
  EXPECT_NE(FirstWait("PRSUMS2.RTM").find("Program Selections"), std::string::npos) << snapshots_;
  EXPECT_EQ(snapshots_.find("Report Output"), std::string::npos) << "no report set-up for a task without a module";
}

TEST_F(PRFrameE2E, MissingOptionsFileSaysSoAndHandsBackToMainMenu) {
  fs::remove(PRData() / "PRCOMP.D01");
  ASSERT_EQ(Hta(ToPayroll("Y") + "{Enter}", {"--keep-session"}), 0) << stderr_;
  EXPECT_NE(FirstWait("PRSUMS1.RTM").find("Payroll Options File For 01 not found."), std::string::npos)
      << snapshots_;
  EXPECT_EQ(snapshots_.find("Report Output"), std::string::npos) << "the task must not run";
  EXPECT_EQ(snapshots_.find("Program Selections"), std::string::npos) << "the selections need the options file";
  EXPECT_EQ(CountOf(snapshots_, "=== MENU.RTM: end ==="), 2u);
  EXPECT_EQ(Block().substr(9, 4), "01  ");
  CompareGolden("missing_options.snap");
}

TEST_F(PRFrameE2E, WithTheGLInterfaceTheGLFilesAreOpened) {
  // Company 01 has the general ledger installed: its options record and its
  // chart of accounts belong to the payroll file set.
  fs::remove(dir_ / "CO01/GL/GL01MST.D01");
  Hta(ToPayroll("Y"));
  EXPECT_NE(FirstWait("PRSUMS1.RTM").find("General Ledger Chart of Accounts File For 01 not found."),
            std::string::npos)
      << snapshots_;
  fs::remove(dir_ / "CO01/GL/GLCOMP.D01");
  Hta(ToPayroll("Y"));
  EXPECT_NE(FirstWait("PRSUMS1.RTM").find("General Ledger Options File for 01 not found."), std::string::npos)
      << snapshots_;
}

}  // namespace
