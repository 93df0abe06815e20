// End-to-end test of the screen services: screensdemo runs as a process on
// the headless console, typing a key script that goes through its menu, a
// field list (a refused date, a refused third decimal, the help key, F10)
// and two message boxes. Its screens are compared with a golden snapshot
// (SUITE_UPDATE_GOLDEN=1 rewrites the golden file from the run instead), and
// the values it reports with what was typed.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/golden.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) { return suite_test::ReadWholeFile(p); }

struct DemoRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the demo with this process's environment less every HTA_ variable,
// plus `env`; stdin is /dev/null.
DemoRun RunDemo(const std::vector<std::string>& env, const fs::path& dir) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "HTA_", 4) != 0) entries.emplace_back(*e);
  }
  entries.insert(entries.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = SCREENSDEMO;
  char* argv[] = {program.data(), nullptr};
  const fs::path out = dir / "out";
  const fs::path err = dir / "err";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), ReadFile(out), ReadFile(err)};
}

TEST(ScreensDemo, MenuFieldListAndMessageBoxesAsTyped) {
  const fs::path dir = fs::path(SUITE_TEST_TMP) / "screens_e2e";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path source = SUITE_SOURCE_DIR;
  const fs::path snap = dir / "screensdemo.snap";
  const DemoRun r = RunDemo({"HTA_KEYSCRIPT=" + (source / "tests/screens/screensdemo.keys").string(),
                         "HTA_SNAPSHOT=" + snap.string(), "HTA_SNAPSHOT_ATTRS=1",
                         "HTA_RESOURCE_DIR=" + (source / "resources").string()},
                        dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "ended=left\n"
            "vendor=V100  \n"
            "number=INV-2026-001\n"
            "date=02/28/26\n"
            "amount= 1234.5\n"
            "hold=N\n"
            "field_cursor=5\n"  // F10 on the fifth field ended the list
            "last_key=324\n"
            "input_key_code=324\n");

  const std::string actual = ReadFile(snap);
  suite_test::ExpectMatchesGolden("screens/screensdemo.snap", actual, snap.string());
  // The numbered message of APERROR was found and shown with the Y/N prompt.
  EXPECT_NE(actual.find("There are no invoices selected for payment."), std::string::npos);
  EXPECT_NE(actual.find("CONTINUE - Y/N: N"), std::string::npos);
}

}  // namespace
