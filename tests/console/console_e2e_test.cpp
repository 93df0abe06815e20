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

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "tests/support/golden.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, std::string>>;

const fs::path kBin = SUITE_BIN_DIR;
const fs::path kSource = SUITE_SOURCE_DIR;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::size_t count_of(const std::string& text, std::string_view what) {
  std::size_t n = 0;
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
    if (std::strncmp(*e, "HTA_", 4) != 0) entries.emplace_back(*e);
  }
  for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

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
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  RunResult r;
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

class ConsoleE2E : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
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
  const RunResult r = run({step, out, "6", step, out, "-1"}, {{"HTA_KEYSCRIPT", script.string()}}, dir_);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("chainstep: the key script is used up"), std::string::npos) << r.err;
  std::string second = "chainstep:";
  for (int i = 0; i < 11; ++i) second += " 324";
  EXPECT_EQ(read_file(log), "chainstep: 120 27 324 324 324 324\n" + second);
}

// --- Terminal, under tmux -----------------------------------------------------

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// One tmux server of our own, on its own socket, with an 80 x 25 window.
class Tmux {
 public:
  explicit Tmux(const fs::path& dir) : dir_(dir) {
    socket_ = "hta-console-" + std::to_string(getpid()) + "-" +
              std::to_string(reinterpret_cast<std::uintptr_t>(this) & 0xFFFF);
    write_file(dir / "tmux.conf", "set -g remain-on-exit on\nset -g status off\n");
  }
  ~Tmux() {
    tmux({"kill-server"});
    // The server leaves its socket behind.
    const char* base = std::getenv("TMUX_TMPDIR");
    std::error_code ignored;
    fs::remove(fs::path(base && *base ? base : "/tmp") / ("tmux-" + std::to_string(getuid())) / socket_,
               ignored);
  }

  bool start(const std::string& shell_command) {
    return tmux({"-f", (dir_ / "tmux.conf").string(), "new-session", "-d", "-x", "80", "-y",
                 "25", "-s", "t", shell_command})
               .status == 0;
  }
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> a = {"send-keys", "-t", "t"};
    a.insert(a.end(), names.begin(), names.end());
    tmux(a);
  }
  std::string screen() { return tmux({"capture-pane", "-p", "-t", "t"}).out; }
  // With the cells' looks as SGR escape sequences.
  std::string screen_with_looks() { return tmux({"capture-pane", "-e", "-p", "-t", "t"}).out; }

  // Waits up to 10 s for `done` to hold on the screen.
  bool wait_for(const std::function<bool(const std::string&)>& done) {
    for (int i = 0; i < 200; ++i) {
      if (done(screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool wait_for_text(const std::string& text) {
    return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; });
  }

 private:
  RunResult tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/env", "tmux", "-u", "-L", socket_});
    return run(args, {{"LANG", "C.UTF-8"}}, dir_);
  }
  fs::path dir_;
  std::string socket_;
};

bool wait_for_file(const fs::path& p) {
  for (int i = 0; i < 200; ++i) {
    if (fs::exists(p) && fs::file_size(p) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST_F(ConsoleE2E, DemoInATerminal) {
  if (!have_tmux()) GTEST_SKIP() << "tmux not installed";
  Tmux t(dir_);
  const fs::path status = dir_ / "status";
  ASSERT_TRUE(t.start((kBin / "consoledemo").string() + "; echo $? > " + status.string()));
  ASSERT_TRUE(t.wait_for_text("Keys and their codes")) << t.screen();
  const std::string first = t.screen();
  EXPECT_NE(first.find("╔════"), std::string::npos) << first;
  EXPECT_NE(first.find("Enter symbol: ◄──┘"), std::string::npos) << first;
  EXPECT_NE(first.find("Back end: terminal"), std::string::npos) << first;

  // Real sequences from the terminal, the prefix alternatives, typed UTF-8.
  t.keys({"F5", "S-F10", "C-PPage", "M-n", "BTab", "C-s", "0", "C-a", "F1", "C-t", "PPage", "é"});
  ASSERT_TRUE(t.wait_for_text("Keys read: 9")) << t.screen();
  const std::string shown = t.screen();
  for (const char* line : {"319            261  F5", "349              -  S-F10",
                           "388              -  C-PgUp", "305            279  A-N",
                           "271            284  S-Tab", "360              -  A-F1",
                           "130            130  'é'"}) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  }
  EXPECT_EQ(count_of(shown, "349              -  S-F10"), 2u) << shown;  // Ctrl-S 0 as well
  EXPECT_EQ(count_of(shown, "388              -  C-PgUp"), 2u) << shown;  // Ctrl-T PgUp as well

  // A lone Escape leaves (told from a sequence by the pause).
  t.keys({"Escape"});
  ASSERT_TRUE(wait_for_file(status));
  EXPECT_EQ(read_file(status), "0\n");
  // A normal end gives the terminal back as it was: the demo's screen is gone.
  EXPECT_TRUE(t.wait_for([](const std::string& s) { return s.find("Keys and their codes") == std::string::npos; }))
      << t.screen();
}

TEST_F(ConsoleE2E, KeyReadyInATerminalTellsALoneEscape) {
  if (!have_tmux()) GTEST_SKIP() << "tmux not installed";
  Tmux t(dir_);
  const fs::path log = dir_ / "keys.log";
  const fs::path status = dir_ / "status";
  ASSERT_TRUE(t.start((kBin / "chainstep").string() + " --poll --out=" + log.string() + " 3; echo $? > " +
                      status.string()));
  ASSERT_TRUE(t.wait_for_text("chainstep: reading 3 keys")) << t.screen();
  t.keys({"Escape"});
  t.keys({"F5"});
  t.keys({"x"});
  ASSERT_TRUE(wait_for_file(status));
  EXPECT_EQ(read_file(status), "0\n");
  EXPECT_EQ(read_file(log), "chainstep: 27 319 120\n");
}

TEST_F(ConsoleE2E, AttributesShowInColourOrInMonochrome) {
  if (!have_tmux()) GTEST_SKIP() << "tmux not installed";
  const struct {
    const char* term;
    bool colour;
  } cases[] = {{"tmux-256color", true}, {"vt100", false}};
  for (const auto& c : cases) {
    Tmux t(dir_);
    ASSERT_TRUE(t.start("TERM=" + std::string(c.term) + " " + (kBin / "consoledemo").string()));
    ASSERT_TRUE(t.wait_for_text("Keys and their codes")) << c.term << "\n" << t.screen();
    const std::string looks = t.screen_with_looks();
    // The demo's colour row has a blue foreground and a blue background.
    EXPECT_EQ(looks.find("\x1b[34m") != std::string::npos, c.colour) << c.term;
    EXPECT_EQ(looks.find("\x1b[44m") != std::string::npos, c.colour) << c.term;
    // Blinking shows as blink either way; on monochrome, reverse and bold
    // stand in for the colours.
    EXPECT_NE(looks.find("\x1b[5mWarning"), std::string::npos) << c.term << "\n" << looks;
    if (!c.colour) {
      EXPECT_NE(looks.find("\x1b[7mReverse"), std::string::npos) << looks;
      EXPECT_NE(looks.find("\x1b[1mHighlighted"), std::string::npos) << looks;
    }
  }
}

TEST_F(ConsoleE2E, TerminalIsRestoredAndLastScreenKeptOnErrorEnds) {
  if (!have_tmux()) GTEST_SKIP() << "tmux not installed";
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
    for (const auto& p : {before, after, status, pid}) fs::remove(p);
    Tmux t(dir_);
    ASSERT_TRUE(t.start("stty -g > " + before.string() + "; " + step + " --pid-file=" + pid.string() +
                        " " + c.args + "; echo $? > " + status.string() + "; stty -g > " + after.string()));
    ASSERT_TRUE(t.wait_for_text("chainstep: reading 1 keys")) << c.what << "\n" << t.screen();
    if (c.signal) {
      ASSERT_TRUE(wait_for_file(pid));
      kill(static_cast<pid_t>(std::stol(read_file(pid))), SIGTERM);
    } else {
      t.keys({"x"});
    }
    ASSERT_TRUE(wait_for_file(after)) << c.what;
    EXPECT_EQ(read_file(status), c.status) << c.what;
    EXPECT_EQ(read_file(after), read_file(before)) << c.what << ": terminal modes not restored";
    EXPECT_NE(t.screen().find("chainstep: reading 1 keys"), std::string::npos)
        << c.what << ": last screen not kept\n" << t.screen();
  }
}

}  // namespace
