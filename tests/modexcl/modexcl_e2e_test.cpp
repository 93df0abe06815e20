// Module exclusion between two terminal sessions of one installation. Each
// session is hta run headless: MENU.RTM picks company 01 and task 02/08 of
// the accounts payable menu, which starts the probe (programs/modexclprobe)
// as APDUTY2.RTM; the probe enters the module or asks for it alone, as its
// plan says, and can wait for the test, so that one session holds the
// module while the other tries it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Company 01, run date 03/15/26, module AP, "Other Group and Task" 02/08.
const char kToApduty2[] = "{Enter}{C-End}03/15/26{Enter}{Enter}{End}{Enter}02{Enter}08{Enter}";

const char kInUse[] = "A process is now running in the";
const char kOtherUsers[] = "Other users are currently running";

// One terminal session: its own directory with the key script, snapshots,
// the probe's plan and log.
struct Session {
  fs::path dir;
  pid_t pid = -1;
  std::string Log() const { return ReadFile(dir / "plan.log"); }
  std::string Snapshots() const { return ReadFile(dir / "snap"); }
};

class ModuleExclusionE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(SUITE_TEST_TMP);
    std::string pattern = std::string(SUITE_TEST_TMP) + "/modexcl.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const fs::path bin = SUITE_BIN_DIR;
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "tmp");
    for (const fs::directory_entry& e : fs::directory_iterator(bin)) {
      const std::string name = e.path().filename();
      if (name.size() > 4 && (name.ends_with(".RTM") || name == "STANDIN")) {
        fs::create_symlink(name.starts_with("AP") ? bin / "modexclprobe" : e.path(), dir_ / "bin" / name);
      }
    }
    Session demo = Start("demo", "", {"--make-demo-if-absent"}, "{F10}");
    ASSERT_EQ(Finish(demo), 0) << ReadFile(demo.dir / "stderr");
  }
  void TearDown() override {
    for (pid_t pid : running_) kill(pid, SIGKILL);
    for (pid_t pid : running_) waitpid(pid, nullptr, 0);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Starts hta for a session named `name` whose probe follows `plan`.
  Session Start(const std::string& name, const std::string& plan, std::vector<std::string> args = {},
                const std::string& keys = kToApduty2, bool driver_absent = false) {
    Session s;
    s.dir = dir_ / name;
    fs::create_directories(s.dir);
    // Every session is a terminal of its own (an id of its own), as two
    // terminals of one installation are.
    WriteFile(s.dir / "hta.cfg", "program_dir = " + (dir_ / "bin").string() + "\nsystem_dir = " +
                                     (dir_ / "sys").string() + "\ndrive.C = " + dir_.string() +
                                     "\nterminal = " + std::to_string(10 + sessions_++) + "\n");
    WriteFile(s.dir / "keys", keys);
    WriteFile(s.dir / "plan", plan);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("HTA_KEYSCRIPT", (s.dir / "keys").c_str(), 1);
      setenv("HTA_SNAPSHOT", (s.dir / "snap").c_str(), 1);
      setenv("MODEXCL_PLAN", (s.dir / "plan").c_str(), 1);
      setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
      unsetenv("HTA_KEYSCRIPT_FD");
      unsetenv("HTA_KEYSCRIPT_SPENT");
      unsetenv("HTA_CONSOLE");
      unsetenv("HTA_SEM_DIR");
      if (driver_absent) {
        setenv("HTA_SEM_ABSENT", "1", 1);
      } else {
        unsetenv("HTA_SEM_ABSENT");
      }
      const std::string err = (s.dir / "stderr").string();
      if (!freopen(err.c_str(), "w", stderr)) _exit(98);
      std::vector<std::string> all = {std::string(SUITE_BIN_DIR) + "/hta", "--settings", (s.dir / "hta.cfg").string()};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(99);
    }
    s.pid = pid;
    running_.push_back(pid);
    return s;
  }

  // Waits for the session to end; its exit status (128 + signal if killed).
  int Finish(Session& s) {
    int status = 0;
    waitpid(s.pid, &status, 0);
    std::erase(running_, s.pid);
    s.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // A second session run to its end with a one-line plan.
  Session RunOther(const std::string& plan, bool driver_absent = false) {
    Session s = Start("other" + std::to_string(++others_), plan, {}, kToApduty2, driver_absent);
    EXPECT_EQ(Finish(s), 0) << plan << "\n" << ReadFile(s.dir / "stderr");
    return s;
  }

  // Waits (at most 30 s) until the session's probe made `file`.
  static bool WaitFor(const Session& s, const std::string& file) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(s.dir / file)) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  static void Go(const Session& s, const std::string& file) { WriteFile(s.dir / file, "\n"); }

  static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

  // The other session was refused the module and handed back to the menu.
  static void ExpectRefused(const Session& s, const std::string& operation) {
    EXPECT_TRUE(Has(s.Log(), "APDUTY2.RTM " + operation + " AP ...")) << s.Log();
    EXPECT_FALSE(Has(s.Log(), "granted") || Has(s.Log(), "result")) << "the operation returned:\n" << s.Log();
    EXPECT_TRUE(Has(s.Snapshots(), kInUse)) << s.Snapshots();
    EXPECT_TRUE(Has(s.Snapshots().substr(s.Snapshots().find(kInUse)), "=== MENU.RTM"))
        << "MENU.RTM after the message";
  }

  fs::path dir_;
  std::vector<pid_t> running_;
  int others_ = 0;
  int sessions_ = 0;  // sessions started, for their terminal ids
};

TEST_F(ModuleExclusionE2E, AnExclusiveClaimIsRefusedWhileTheOtherSessionUsesTheModuleAndTheReverse) {
  {
    Session a = Start("a1", "shared signal:in wait:go");
    ASSERT_TRUE(WaitFor(a, "in")) << a.Log();
    const Session b = RunOther("exclusive");
    EXPECT_TRUE(Has(b.Log(), "APDUTY2.RTM exclusive AP result 0, handle ")) << b.Log();
    EXPECT_FALSE(Has(b.Log(), "result 0, handle -1")) << "goes on as a shared user";
    EXPECT_TRUE(Has(b.Snapshots(), kOtherUsers)) << b.Snapshots();
    EXPECT_TRUE(Has(b.Log(), "APDUTY2.RTM hands back to MENU.RTM")) << "the caller went on";
    Go(a, "go");
    EXPECT_EQ(Finish(a), 0);
  }
  {
    Session a = Start("a2", "exclusive signal:in wait:go");
    ASSERT_TRUE(WaitFor(a, "in")) << a.Log();
    EXPECT_TRUE(Has(a.Log(), "exclusive AP result -1")) << a.Log();
    ExpectRefused(RunOther("shared"), "shared");
    ExpectRefused(RunOther("exclusive"), "exclusive");
    Go(a, "go");
    EXPECT_EQ(Finish(a), 0);
  }
  // Both sessions gone: the module is free for anyone alone.
  EXPECT_TRUE(Has(RunOther("exclusive").Log(), "exclusive AP result -1"));
}

TEST_F(ModuleExclusionE2E, TheClaimSurvivesAChainAndIsGivenBackThere) {
  Session a = Start("a",
                    "exclusive signal:ex wait:go1 chain:APSUMS.RTM\n"
                    "signal:chained wait:go2 shared signal:shared wait:go3\n");
  ASSERT_TRUE(WaitFor(a, "ex")) << a.Log();
  ExpectRefused(RunOther("shared"), "shared");
  Go(a, "go1");
  ASSERT_TRUE(WaitFor(a, "chained")) << a.Log();
  ExpectRefused(RunOther("shared"), "shared");  // APSUMS.RTM holds it now

  Go(a, "go2");
  ASSERT_TRUE(WaitFor(a, "shared")) << a.Log();
  EXPECT_TRUE(Has(a.Log(), "APSUMS.RTM shared AP granted")) << a.Log();
  // The exclusive claim is given back: the other session gets in shared, but
  // not alone.
  EXPECT_TRUE(Has(RunOther("shared").Log(), "shared AP granted"));
  EXPECT_TRUE(Has(RunOther("exclusive").Log(), "exclusive AP result 0"));
  Go(a, "go3");
  EXPECT_EQ(Finish(a), 0);
  EXPECT_TRUE(Has(RunOther("exclusive").Log(), "exclusive AP result -1"));
}

TEST_F(ModuleExclusionE2E, KillingASessionFreesItsClaimsAtOnce) {
  Session a = Start("a", "exclusive pid:pid wait:never");
  ASSERT_TRUE(WaitFor(a, "pid")) << a.Log();
  ExpectRefused(RunOther("shared"), "shared");
  const pid_t program = std::stoi(ReadFile(a.dir / "pid"));
  ASSERT_EQ(kill(program, SIGKILL), 0);
  EXPECT_EQ(Finish(a), 128 + SIGKILL);
  EXPECT_TRUE(Has(RunOther("exclusive").Log(), "exclusive AP result -1"));
}

TEST_F(ModuleExclusionE2E, WithoutTheSemaphoreServiceEveryEntryIsRefused) {
  ExpectRefused(RunOther("shared", true), "shared");
  ExpectRefused(RunOther("exclusive", true), "exclusive");
}

}  // namespace
