// End-to-end tests of the console back ends with real processes.
//
// Headless: consoledemo against a golden snapshot (SUITE_UPDATE_GOLDEN=1
// rewrites the golden file from the run instead of comparing), chains of
// chainstep sharing one key script, and the script's error and used-up
// cases. Terminal: consoledemo and chainstep under tmux, skipped when tmux
// is not installed.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "tests/support/golden.h"
#include "tests/support/tmux_pane.h"

// Starts the demo and step programs as separate processes and checks what they leave behind:
// logged key codes, snapshots, screens and exit statuses. Headless tests go through run, which
// hands over the key script and the snapshot file in HTA_ variables and returns after the process
// has ended. Terminal tests type a shell line into a tmux pane, wait for a text on the screen
// before they send a key, and learn of the end from a file the shell writes. Each test works in a
// directory of its own, emptied at the start, where its programs and its checks meet.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, std::string>>;

const fs::path kBin = SUITE_BIN_DIR;
const fs::path kSource = SUITE_SOURCE_DIR;

// A file that is missing or cannot be opened reads as an empty string.
// BadScriptStopsTheProgramBeforeItStarts relies on this to show that no key was logged.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held. The stream is closed on return, so a process started afterwards
// sees the whole text.
void write_file(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::size_t count_of(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  // Moves on by one character after a match, so overlapping matches count too: "aa" is in "aaa"
  // twice.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs argv with this process's environment less every HTA_ variable, plus
// `env`; stdin is /dev/null.
RunResult run(const std::vector<std::string>& argv, const Env& env, const fs::path& dir) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    // An HTA_ variable set in the shell of whoever runs the tests would otherwise reach the
    // program and change its back end or its files.
    if (std::strncmp(*e, "HTA_", 4) != 0) entries.emplace_back(*e);
  }
  for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
  std::vector<char*> envp;
  // Pointers are taken only when entries is complete, since a push_back that moves the strings
  // would leave them dangling. The arguments below follow the same order.
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  // execve wants pointers to non-const characters, hence a copy of argv.
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  // Output goes to files, so the parent can simply wait for the end; with pipes a child could
  // block on a full one that nobody reads.
  const fs::path out = dir / "run.stdout";
  const fs::path err = dir / "run.stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    // The path is used as given, without a search in PATH. execve returns only when it fails, and
    // 127 is what a shell reports for a command it cannot find.
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  RunResult r;
  int st = 0;
  waitpid(pid, &st, 0);
  // The same numbering as a shell's $?: an end by SIGTERM, signal 15, gives 143. The output files
  // are read only after the wait, when the child can write no more.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

class ConsoleE2E : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The name is made of suite and test, as in console/ConsoleE2E.DemoInATerminal. It is cleared
    // at the start and not at the end, so the files of the last run stay for a look.
    dir_ = fs::path(SUITE_TEST_TMP) / "console" /
           (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  fs::path dir_;
};

// --- Headless ---------------------------------------------------------------

TEST_F(ConsoleE2E, DemoSnapshotMatchesGolden) {
  const fs::path snap = dir_ / "consoledemo.snap";
  const RunResult r = run({(kBin / "consoledemo").string()},
                          {{"HTA_KEYSCRIPT", (kSource / "tests/console/consoledemo.keys").string()},
                           {"HTA_SNAPSHOT", snap.string()},
                           {"HTA_SNAPSHOT_ATTRS", "1"}},
                          dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string actual = read_file(snap);
  suite_test::ExpectMatchesGolden("console/consoledemo.snap", actual, snap.string());
  // The run took every scripted key, waited once with none left, got Escape
  // and left: two snapshots.
  EXPECT_EQ(count_of(actual, "=== consoledemo: waiting for a key, none left ===\n"), 1u);
  EXPECT_EQ(count_of(actual, "=== consoledemo: end ===\n"), 1u);
}

TEST_F(ConsoleE2E, ChainedProgramsConsumeOneScript) {
  const fs::path script = dir_ / "chain.keys";
  const fs::path log = dir_ / "keys.log";
  const fs::path snap = dir_ / "chain.snap";
  write_file(script, "ab{Enter}\ncd{F10}");
  const std::string step = (kBin / "chainstep").string();
  const std::string out = "--out=" + log.string();
  // Each step is given the log, the number of keys to take and then the command line of its
  // successor. The script holds six keys for 3 + 3 + 1 requests, so the last request finds none.
  const RunResult r = run({step, out, "3", step, out, "3", step, out, "1"},
                          {{"HTA_KEYSCRIPT", script.string()}, {"HTA_SNAPSHOT", snap.string()}}, dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  // Each program starts exactly after the keys its predecessor took; the
  // third finds the script used up and gets Escape.
  EXPECT_EQ(read_file(log),
            "chainstep: 97 98 13\n"
            "chainstep: 99 100 324\n"
            "chainstep: 27\n");
  const std::string snaps = read_file(snap);
  EXPECT_EQ(count_of(snaps, "=== chainstep: end ===\n"), 3u);
  EXPECT_EQ(count_of(snaps, "=== chainstep: waiting for a key, none left ===\n"), 1u);
}

TEST_F(ConsoleE2E, BadScriptStopsTheProgramBeforeItStarts) {
  const struct {
    const char* what;
    const char* text;  // nullptr: no such file
    const char* message;
  } cases[] = {
      {"unknown key name", "ab\n  {Entr}x", "line 2, column 3: unknown key name \"{Entr}\""},
      {"unclosed name", "{F1}{Up", "line 1, column 5: key name not closed"},
      {"missing file", nullptr, "No such file or directory"},
  };
  for (const auto& c : cases) {
    const fs::path script = dir_ / "bad.keys";
    // Removed in each round, or the case without a file would find the script of the case before
    // it. The log and the snapshot go for the same reason, as their absence is checked.
    fs::remove(script);
    if (c.text) write_file(script, c.text);
    const fs::path log = dir_ / "keys.log";
    const fs::path snap = dir_ / "bad.snap";
    fs::remove(log);
    fs::remove(snap);
    const RunResult r =
        run({(kBin / "chainstep").string(), "--out=" + log.string(), "1"},
            {{"HTA_KEYSCRIPT", script.string()}, {"HTA_SNAPSHOT", snap.string()}}, dir_);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    // The message has to name the script too, so that the user knows which file to correct.
    EXPECT_NE(r.err.find(script.string()), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(read_file(log), "") << c.what << ": the program ran";
    EXPECT_FALSE(fs::exists(snap)) << c.what << ": a snapshot was written";
  }
}

TEST_F(ConsoleE2E, UsedUpScriptEndsTheChainAfterBoundedKeys) {
  // A program that never leaves, after one that took five keys past the end:
  // the count runs over the whole chain and then the process is ended.
  const fs::path script = dir_ / "empty.keys";
  const fs::path log = dir_ / "keys.log";
  write_file(script, "x");
  const std::string step = (kBin / "chainstep").string();
  const std::string out = "--out=" + log.string();
  // The first program takes x and five keys past the end; the second, with -1, never stops asking.
  const RunResult r = run({step, out, "6", step, out, "-1"}, {{"HTA_KEYSCRIPT", script.string()}}, dir_);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("chainstep: the key script is used up"), std::string::npos) << r.err;
  std::string second = "chainstep:";
  // Past the end comes one Escape, then F10 each time. The first program had 5 such keys and the
  // second gets 11, so 16 are given over the chain before the process is ended with status 3.
  for (int i = 0; i < 11; ++i) second += " 324";
  // The second line has no line break, because its program was ended in the middle of it.
  EXPECT_EQ(read_file(log), "chainstep: 120 27 324 324 324 324\n" + second);
}

// --- Terminal, under tmux -----------------------------------------------------

using suite_test::HaveTmux;
using suite_test::TmuxPane;
using suite_test::WaitForFile;

TEST_F(ConsoleE2E, DemoInATerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux not installed";
  TmuxPane t(dir_);
  const fs::path status = dir_ / "status";
  // The semicolon makes the shell write the status however the program ends, so the file also
  // tells that it has ended.
  ASSERT_TRUE(t.Start((kBin / "consoledemo").string() + "; echo $? > " + status.string()));
  ASSERT_TRUE(t.WaitForText("Keys and their codes")) << t.Screen();
  const std::string first = t.Screen();
  EXPECT_NE(first.find("╔════"), std::string::npos) << first;
  EXPECT_NE(first.find("Enter symbol: ◄──┘"), std::string::npos) << first;
  EXPECT_NE(first.find("Back end: terminal"), std::string::npos) << first;

  // Real sequences from the terminal, the prefix alternatives, typed UTF-8.
  t.Keys({"F5", "S-F10", "C-PPage", "M-n", "BTab", "C-s", "0", "C-a", "F1", "C-t", "PPage", "é"});
  // Twelve tmux keys make nine: C-s with 0, C-a with F1 and C-t with PPage are prefix pairs that
  // count as one key each.
  ASSERT_TRUE(t.WaitForText("Keys read: 9")) << t.Screen();
  const std::string shown = t.Screen();
  // Seven different lines for nine keys, as two of the pairs repeat a key sent directly. The é
  // arrives as two bytes of UTF-8 and is shown as 130, its code in code page 437.
  for (const char* line : {"319            261  F5", "349              -  S-F10",
                           "388              -  C-PgUp", "305            279  A-N",
                           "271            284  S-Tab", "360              -  A-F1",
                           "130            130  'é'"}) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  }
  EXPECT_EQ(count_of(shown, "349              -  S-F10"), 2u) << shown;  // Ctrl-S 0 as well
  EXPECT_EQ(count_of(shown, "388              -  C-PgUp"), 2u) << shown;  // Ctrl-T PgUp as well

  // A lone Escape leaves (told from a sequence by the pause).
  t.Keys({"Escape"});
  ASSERT_TRUE(WaitForFile(status));
  EXPECT_EQ(read_file(status), "0\n");
  // A normal end gives the terminal back as it was: the demo's screen is gone.
  EXPECT_TRUE(t.WaitFor([](const std::string& s) { return s.find("Keys and their codes") == std::string::npos; }))
      << t.Screen();
}

TEST_F(ConsoleE2E, KeyReadyInATerminalTellsALoneEscape) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux not installed";
  TmuxPane t(dir_);
  const fs::path log = dir_ / "keys.log";
  const fs::path status = dir_ / "status";
  ASSERT_TRUE(t.Start((kBin / "chainstep").string() + " --poll --out=" + log.string() + " 3; echo $? > " +
                      status.string()));
  ASSERT_TRUE(t.WaitForText("chainstep: reading 3 keys")) << t.Screen();
  // Sent in a call of its own. Followed at once by x it could be read as Alt-X, 301, as in the
  // Escape case of the next test.
  t.Keys({"Escape"});
  t.Keys({"F5"});
  t.Keys({"x"});
  ASSERT_TRUE(WaitForFile(status));
  EXPECT_EQ(read_file(status), "0\n");
  // F5 comes out as the single code 319, although the terminal sends it as a sequence that also
  // starts with the Escape byte.
  EXPECT_EQ(read_file(log), "chainstep: 27 319 120\n");
}

TEST_F(ConsoleE2E, KeysTypedAheadAndPastedTextReachTheNextProgramOfAChain) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux not installed";
  const std::string step = (kBin / "chainstep").string();
  const fs::path log = dir_ / "keys.log";
  const fs::path status = dir_ / "status";
  const std::string out = " --out=" + log.string() + " ";
  const struct {
    const char* what;
    // Exactly one of keys and paste is filled in a case; an empty logged means that the expected
    // text is worked out from paste.
    std::vector<std::string> keys;  // sent at once; empty: `paste` is pasted
    std::string paste;
    int first_takes;
    int then;
    std::string logged;
  } cases[] = {
      {"a key, then two F10s and a letter for the next program", {"x", "F10", "F10", "y"}, "", 1, 3,
       "chainstep: 120\nchainstep: 324 324 121\n"},
      {"a sequence broken by the chain's first key", {"C-a", "F1", "Escape", "Enter"}, "", 1, 2,
       "chainstep: 360\nchainstep: 27 13\n"},
      {"Escape twice: the second, read with the first, goes on to the next program",
       {"Escape", "Escape", "x"}, "", 1, 1, "chainstep: 27\nchainstep: 301\n"},
      {"40 characters pasted", {}, "Halvorick Demo Company, 4711 Main Street", 1, 39, ""},
  };
  for (const auto& c : cases) {
    // Both programs add their line to one log, so lines of the case before would spoil the
    // comparison, and an old status file would end the wait too early.
    for (const auto& p : {log, status}) fs::remove(p);
    TmuxPane t(dir_);
    ASSERT_TRUE(t.Start(step + out + std::to_string(c.first_takes) + " " + step + out + std::to_string(c.then) +
                        "; echo $? > " + status.string()));
    // Keys go out only when the first program is reading; the rest of the burst then comes in
    // before its successor has started.
    ASSERT_TRUE(t.WaitForText("chainstep: reading " + std::to_string(c.first_takes) + " keys")) << c.what;
    if (c.keys.empty()) {
      t.Paste(c.paste);
    } else {
      t.Keys(c.keys);
    }
    ASSERT_TRUE(WaitForFile(status)) << c.what << ": the next program did not get its keys\n"
                                     << read_file(log) << t.Screen();
    EXPECT_EQ(read_file(status), "0\n") << c.what;
    std::string expected = c.logged;
    if (expected.empty()) {
      // The first program takes one character and the second the other 39, so the log starts with
      // 72 for the H and a line break. The cast keeps a byte above 127 from becoming negative.
      expected = "chainstep: " + std::to_string(static_cast<unsigned char>(c.paste[0])) + "\nchainstep:";
      for (std::size_t i = 1; i < c.paste.size(); ++i) {
        expected += " " + std::to_string(static_cast<unsigned char>(c.paste[i]));
      }
      expected += "\n";
    }
    EXPECT_EQ(read_file(log), expected) << c.what;
  }
}

TEST_F(ConsoleE2E, EscapeFollowedAtOnceByAKeyThatStartsNoSequenceGivesBothKeys) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux not installed";
  TmuxPane t(dir_);
  const fs::path log = dir_ / "keys.log";
  const fs::path status = dir_ / "status";
  ASSERT_TRUE(t.Start((kBin / "chainstep").string() + " --out=" + log.string() + " 7; echo $? > " +
                      status.string()));
  ASSERT_TRUE(t.WaitForText("chainstep: reading 7 keys")) << t.Screen();
  // Enter, 1 and Space form no Alt key with an Escape before them, so each pair gives two codes.
  // With M-x that makes 2 + 2 + 2 + 1 = 7 keys, the number the program was told to read.
  t.Keys({"Escape", "Enter"});
  t.Keys({"Escape", "1"});
  t.Keys({"Escape", "Space"});
  t.Keys({"M-x"});  // Alt + letter stays one key
  ASSERT_TRUE(WaitForFile(status)) << t.Screen();
  EXPECT_EQ(read_file(log), "chainstep: 27 13 27 49 27 32 301\n");
}

TEST_F(ConsoleE2E, ASmallWindowSaysWhatItNeedsAndTheProgramWaitsForMore) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux not installed";
  TmuxPane t(dir_);
  const fs::path log = dir_ / "keys.log";
  const fs::path status = dir_ / "status";
  // 60 columns and 20 rows are too few in both directions, and the program has to report the size
  // it found next to the size it needs.
  ASSERT_TRUE(t.Start((kBin / "chainstep").string() + " --out=" + log.string() + " 1; echo $? > " +
                      status.string(), 60, 20));
  ASSERT_TRUE(t.WaitForText("this one has 60 columns and 20 rows.")) << t.Screen();
  EXPECT_NE(t.Screen().find("80 columns and 25 rows"), std::string::npos) << t.Screen();
  // A key typed now waits with the terminal for the screen.
  t.Keys({"q"});
  // The program reads its key only once the window is large enough; the q typed before must then
  // be the one logged, as 113.
  t.Resize(100, 30);
  ASSERT_TRUE(WaitForFile(status)) << t.Screen();
  EXPECT_EQ(read_file(log), "chainstep: 113\n");
  // Larger than needed is fine: the screen sits at the top left.
  TmuxPane big(dir_);
  fs::remove(status);
  ASSERT_TRUE(big.Start((kBin / "chainstep").string() + " --out=" + log.string() + " 1", 100, 30));
  ASSERT_TRUE(big.WaitForText("chainstep: reading 1 keys")) << big.Screen();
  // A window that is larger from the start must never bring up the message about the size.
  EXPECT_EQ(big.Screen().find("needs a window"), std::string::npos) << big.Screen();
}

TEST_F(ConsoleE2E, AttributesShowInColourOrInMonochrome) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux not installed";
  const struct {
    const char* term;
    bool colour;
  } cases[] = {{"tmux-256color", true}, {"vt100", false}};
  for (const auto& c : cases) {
    TmuxPane t(dir_);
    // TERM is set for the demo alone. tmux stays the same, so any difference in looks comes from
    // what the program sends.
    ASSERT_TRUE(t.Start("TERM=" + std::string(c.term) + " " + (kBin / "consoledemo").string()));
    ASSERT_TRUE(t.WaitForText("Keys and their codes")) << c.term << "\n" << t.Screen();
    const std::string looks = t.ScreenWithLooks();
    // The demo's colour row has a blue foreground and a blue background.
    EXPECT_EQ(looks.find("\x1b[34m") != std::string::npos, c.colour) << c.term;
    EXPECT_EQ(looks.find("\x1b[44m") != std::string::npos, c.colour) << c.term;
    // Blinking shows as blink either way; on monochrome, reverse and bold
    // stand in for the colours.
    EXPECT_NE(looks.find("\x1b[5mWarning"), std::string::npos) << c.term << "\n" << looks;
    if (!c.colour) {
      // 7 is reverse and 1 is bold. The word right after the sequence ties the look to its text
      // and not just to some place on the screen.
      EXPECT_NE(looks.find("\x1b[7mReverse"), std::string::npos) << looks;
      EXPECT_NE(looks.find("\x1b[1mHighlighted"), std::string::npos) << looks;
    }
  }
}

TEST_F(ConsoleE2E, TerminalIsRestoredAndLastScreenKeptOnErrorEnds) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux not installed";
  const std::string step = (kBin / "chainstep").string();
  const struct {
    const char* what;
    std::string args;
    bool signal;
    const char* status;
  } cases[] = {
      {"exit in error", "--fail 1", false, "1\n"},
      {"SIGTERM while waiting for a key", "1", true, "143\n"},
  };
  for (const auto& c : cases) {
    const fs::path before = dir_ / "modes.before";
    const fs::path after = dir_ / "modes.after";
    const fs::path status = dir_ / "status";
    const fs::path pid = dir_ / "pid";
    // Cleared for each case, or the second would find the files of the first and stop waiting at
    // once.
    for (const auto& p : {before, after, status, pid}) fs::remove(p);
    TmuxPane t(dir_);
    // The modes are saved before and after by the same shell. The second stty comes last, so once
    // its file is there the status file has been written too.
    ASSERT_TRUE(t.Start("stty -g > " + before.string() + "; " + step + " --pid-file=" + pid.string() +
                        " " + c.args + "; echo $? > " + status.string() + "; stty -g > " + after.string()));
    ASSERT_TRUE(t.WaitForText("chainstep: reading 1 keys")) << c.what << "\n" << t.Screen();
    if (c.signal) {
      ASSERT_TRUE(WaitForFile(pid));
      // The signal goes to the program itself by its own process number. The shell around it lives
      // on and can still record 143, which is 128 + 15.
      kill(static_cast<pid_t>(std::stol(read_file(pid))), SIGTERM);
    } else {
      t.Keys({"x"});
    }
    ASSERT_TRUE(WaitForFile(after)) << c.what;
    EXPECT_EQ(read_file(status), c.status) << c.what;
    EXPECT_EQ(read_file(after), read_file(before)) << c.what << ": terminal modes not restored";
    // Unlike the normal end in DemoInATerminal, where the program's screen disappears, an end in
    // error must leave it readable.
    EXPECT_NE(t.Screen().find("chainstep: reading 1 keys"), std::string::npos)
        << c.what << ": last screen not kept\n" << t.Screen();
  }
}

}  // namespace
