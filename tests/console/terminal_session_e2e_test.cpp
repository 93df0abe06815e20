// hta on a terminal: the real launcher, MENU.RTM and APDUTY2.RTM on the demo
// company, run in a tmux window as a user runs them, driven with the keys a
// terminal sends and read back from the window. Covers what only a terminal
// shows: a window too small for the screen, keys typed ahead across a chain
// of programs, terminal types this host does not know or cannot drive, and
// prefix keys chosen in the settings.

#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ap_demo.h"
#include "tests/support/tmux_pane.h"

namespace {

namespace fs = std::filesystem;

using suite_test::ReadWholeFile;
using suite_test::TmuxPane;
using suite_test::WaitForFile;

class TerminalSessionE2E : public suite_test::APDemoTest {
 protected:
  void SetUp() override {
    if (!suite_test::HaveTmux()) GTEST_SKIP() << "tmux cannot be started here (tools/install-deps.sh installs it)";
    APDemoTest::SetUp();
  }

  // The shell command that runs hta on the demo installation with `env`
  // before it, its error output into dir/stderr and its exit status into
  // dir/status.
  std::string HtaCommand(const std::string& env = "") const {
    const fs::path resources = fs::path(SUITE_SOURCE_DIR) / "resources";
    return "env -u HTA_KEYSCRIPT -u HTA_KEYSCRIPT_FD -u HTA_CONSOLE HTA_RESOURCE_DIR=" + resources.string() +
           " TMPDIR=" + (dir_ / "tmp").string() + " " + env + " " + std::string(SUITE_BIN_DIR) +
           "/hta --settings " + (dir_ / "hta.cfg").string() + " 2>" + (dir_ / "stderr").string() +
           "; echo $? > " + (dir_ / "status").string();
  }

  std::string Status() const { return ReadWholeFile(dir_ / "status"); }
  std::string Errors() const { return ReadWholeFile(dir_ / "stderr"); }

  // From the first screen of MENU.RTM to the AP program-selection menu of
  // APDUTY2.RTM, one screen at a time: company 01, run date 03/15/26,
  // module AP, the check register (K) to the screen, its message closed.
  void ToAPMenu(TmuxPane& t) {
    ASSERT_TRUE(t.WaitForText("Select Company")) << t.Screen();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitForText("Run date (MM/DD/YY)")) << t.Screen();
    t.Keys({"C-End", "03/15/26", "Enter"});
    ASSERT_TRUE(t.WaitForText("Select Module")) << t.Screen();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitForText("K - Print Check Register")) << t.Screen();
    t.Keys({"K"});
    ASSERT_TRUE(t.WaitForText("Report Output")) << t.Screen();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitForText("There are no checks in the check file.")) << t.Screen();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitForText("Program Selections")) << t.Screen();
  }

  // The process of `program` in this test's session (found by the session's
  // TMPDIR in its environment), or 0.
  pid_t SessionProcess(const std::string& program) const {
    const std::string mark = "TMPDIR=" + (dir_ / "tmp").string();
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
      const std::string pid = e.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      std::string comm;
      std::getline(std::ifstream(e.path() / "comm"), comm);
      if (comm != program) continue;
      std::string environ = ReadWholeFile(e.path() / "environ");
      for (char& c : environ) c = c == '\0' ? '\n' : c;
      if (("\n" + environ).find("\n" + mark + "\n") != std::string::npos) return std::stoi(pid);
    }
    return 0;
  }
};

TEST_F(TerminalSessionE2E, ASmallWindowSaysWhatItNeedsAndTheSessionGoesOnWhenItGrows) {
  // 80 x 24: what tmux leaves of 25 rows with its status line.
  TmuxPane t(dir_);
  ASSERT_TRUE(t.Start(HtaCommand(), 80, 24));
  ASSERT_TRUE(t.WaitForText("needs a window of 80 columns and 25 rows")) << t.Screen();
  EXPECT_NE(t.Screen().find("this one has 80 columns and 24 rows"), std::string::npos) << t.Screen();
  EXPECT_EQ(t.Screen().find("Select Company"), std::string::npos) << "the menu drew on a cut-off screen";

  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitForText("Select Company")) << t.Screen();
  EXPECT_EQ(t.Screen().find("needs a window"), std::string::npos) << t.Screen();
  // Row 25, the message row, is there: a bad run date is said.
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("Run date (MM/DD/YY)")) << t.Screen();
  t.Keys({"C-End", "13/45/26", "Enter"});
  ASSERT_TRUE(t.WaitForText("13/45/26 is not a date. Type the date as MM/DD/YY.")) << t.Screen();
}

TEST_F(TerminalSessionE2E, KeysSentWithATaskChoiceReachTheTaskStartedForIt) {
  TmuxPane t(dir_);
  ASSERT_TRUE(t.Start(HtaCommand()));
  ToAPMenu(t);
  // S starts APDUTY2.RTM again for payment selection; the two F10s arrive
  // with it and, read by the task, bring the user back to the AP menu. Its
  // hot key K then works there.
  t.Keys({"S", "F10", "F10"});
  t.Keys({"K"});
  ASSERT_TRUE(t.WaitForText("Report Output")) << "the keys after S were lost\n" << t.Screen();
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitForText("There are no checks in the check file.")) << t.Screen();
}

TEST_F(TerminalSessionE2E, PastedTextReachesThePromptsOfEveryProgramOfTheChain) {
  TmuxPane t(dir_);
  ASSERT_TRUE(t.Start(HtaCommand()));
  ToAPMenu(t);
  // 40 characters: thirteen times the check register (K starts APDUTY2.RTM
  // anew, Enter sends the report to the printer, Enter closes the message),
  // then payment selection, whose first screen no earlier step shows.
  std::string text;
  for (int i = 0; i < 13; ++i) text += "K\r\r";
  text += "S";
  ASSERT_EQ(text.size(), 40u);
  t.Paste(text);
  ASSERT_TRUE(t.WaitForText("Cash Account Code")) << "pasted keys were lost on the way\n" << t.Screen();
}

TEST_F(TerminalSessionE2E, AnXtermLikeTerminalWithoutItsDescriptionStartsWithANote) {
  // A type this host has no terminfo entry for (kitty's, unless installed).
  const std::string type =
      std::system("infocmp xterm-kitty >/dev/null 2>&1") != 0 ? "xterm-kitty" : "xterm-unknown-to-this-host";
  TmuxPane t(dir_);
  ASSERT_TRUE(t.Start(HtaCommand("TERM=" + type)));
  ASSERT_TRUE(t.WaitForText("Select Company")) << t.Screen();
  t.Keys({"F10"});
  ASSERT_TRUE(WaitForFile(dir_ / "status")) << t.Screen();
  EXPECT_EQ(Status(), "0\n") << Errors();
  EXPECT_EQ(Errors(), "hta: no terminal description for TERM=" + type +
                          " here; using xterm-256color, whose keys and screen it shares\n");
}

TEST_F(TerminalSessionE2E, TerminalsThatCannotShowTheScreensAreRefused) {
  const struct {
    const char* env;
    const char* says;
  } cases[] = {
      {"TERM=dumb", "hta: a terminal of type \"dumb\" cannot place the cursor"},
      {"TERM=no-such-terminal", "hta: cannot drive a terminal of type \"no-such-terminal\""},
      {"TERM=", "hta: TERM is not set"},
  };
  for (const auto& c : cases) {
    fs::remove(dir_ / "status");
    TmuxPane t(dir_);
    ASSERT_TRUE(t.Start(HtaCommand(c.env)));
    ASSERT_TRUE(WaitForFile(dir_ / "status")) << c.env << "\n" << t.Screen();
    EXPECT_EQ(Status(), "2\n") << c.env;
    const std::string errors = Errors();
    EXPECT_EQ(errors.rfind(c.says, 0), 0u) << c.env << ": " << errors;
    EXPECT_NE(errors.find("set TERM to the type of the terminal in use"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("MENU.RTM"), std::string::npos) << errors;
  }
}

// The session's program killed with a signal no program can catch: hta
// gives the shell its terminal back (line editing, echo, signals, new
// lines) and the screen off the program's, and says how the program ended.
TEST_F(TerminalSessionE2E, AProgramKilledLeavesTheTerminalAsTheShellHadIt) {
  TmuxPane t(dir_);
  ASSERT_TRUE(t.Start(HtaCommand() + "; stty -a > " + (dir_ / "modes").string() + "; echo BACK-IN-THE-SHELL; sleep 60"));
  ToAPMenu(t);
  const pid_t program = SessionProcess("APDUTY2.RTM");
  ASSERT_GT(program, 0) << "APDUTY2.RTM of this session not found";
  ASSERT_EQ(kill(program, SIGKILL), 0);
  ASSERT_TRUE(t.WaitForText("BACK-IN-THE-SHELL")) << t.Screen();
  EXPECT_EQ(Status(), "137\n") << Errors();
  EXPECT_NE(Errors().find("hta: the session's program was ended by signal 9"), std::string::npos) << Errors();
  const std::string modes = ReadWholeFile(dir_ / "modes");
  ASSERT_NE(modes.find("icanon"), std::string::npos) << modes;
  for (const char* raw : {"-icanon", "-echo ", "-isig", "-onlcr"}) {
    EXPECT_EQ(modes.find(raw), std::string::npos) << raw << " left set:\n" << modes;
  }
  EXPECT_EQ(t.Screen().find("Program Selections"), std::string::npos) << "still on the program's screen:\n"
                                                                       << t.Screen();
}

// Two sessions of one terminal id would share the terminal's work files and
// restart journals: while one runs (here in APDUTY2.RTM, chained to from
// the menu), a second of that id is refused before it starts; another id
// comes in, and the id is free again once the first session has ended.
TEST_F(TerminalSessionE2E, ASecondSessionOfOneTerminalIdIsRefusedWhileTheFirstRuns) {
  const fs::path other = suite_test::OtherTerminal(dir_, "01");
  TmuxPane t(dir_);
  ASSERT_TRUE(t.Start(HtaCommand()));
  ToAPMenu(t);

  const suite_test::HtaRun same = suite_test::RunHta(dir_, {}, "{F10}");
  EXPECT_EQ(same.status, 2) << same.errors;
  EXPECT_NE(same.errors.find("hta: terminal 07 is in use by another session of this installation"),
            std::string::npos)
      << same.errors;
  EXPECT_EQ(same.snapshots.find("MENU.RTM"), std::string::npos) << "the second session started the menu";
  const suite_test::HtaRun another = suite_test::RunHta(other, {}, "{F10}");
  EXPECT_EQ(another.status, 0) << another.errors;

  t.Keys({"C-s", "0"});
  ASSERT_TRUE(t.WaitForText("Select Module")) << t.Screen();
  t.Keys({"F10"});
  ASSERT_TRUE(WaitForFile(dir_ / "status")) << t.Screen();
  const suite_test::HtaRun after = suite_test::RunHta(dir_, {}, "{F10}");
  EXPECT_EQ(after.status, 0) << after.errors;
}

TEST_F(TerminalSessionE2E, PrefixKeysChosenInTheSettings) {
  // A GNU screen user moves the Alt prefix off Ctrl-A; the function-key
  // prefix moves to Ctrl-G. Ctrl-G then 0 is F10, which leaves MENU.RTM.
  suite_test::WriteWholeFile(dir_ / "hta.cfg", ReadWholeFile(dir_ / "hta.cfg") +
                                                    "alt_prefix = ^B\nfunction_prefix = ^G\n");
  TmuxPane t(dir_);
  ASSERT_TRUE(t.Start(HtaCommand()));
  ASSERT_TRUE(t.WaitForText("Select Company")) << t.Screen();
  t.Keys({"C-g", "0"});
  ASSERT_TRUE(WaitForFile(dir_ / "status")) << t.Screen();
  EXPECT_EQ(Status(), "0\n") << Errors();
}

}  // namespace
