// The work file of the 941A report on the demo company: gone after a full
// disk, with the report's message.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "payroll/pr941.h"
#include "platform/console/console.h"
#include "platform/console/headless.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/message_box.h"
#include "runtime/screen_test_util.h"
#include "runtime/share_block.h"
#include "tools/demo/demo_company.h"

namespace payroll {
namespace {

namespace fs = std::filesystem;
namespace handover = runtime::handover;

class WorkFileTest : public runtime::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    fs::create_directories(dir_ / "sys");
    runtime::InstallationResult inst =
        runtime::ParseInstallation("system_dir = sys\ndrive.C = .\nterminal = 07\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    std::string why;
    ASSERT_TRUE(demo::BuildDemo(rt.installation, &why)) << why;
    runtime::CommonStrings(rt);
    runtime::HandOverPut(rt.HandOver, handover::kRunDate, "03/15/26");
    runtime::HandOverPut(rt.HandOver, handover::kCompanyCode, "01");
    runtime::HandOverPut(rt.HandOver, handover::kModulePrefix, "PR");
    runtime::HandOverPut(rt.HandOver, handover::kGroupAndTask, "0304");
    runtime::HandOverPut(rt.HandOver, handover::kTerminalId, "07");
    TakeHandOverValues(pr);
  }
  void TearDown() override {
    runtime::CloseFiles(rt);
    ScreenTest::TearDown();
  }

  // The payroll directory's files whose names start with SCR.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir_ / "CO01/PR")) {
      if (e.path().filename().string().starts_with("SCR")) found.push_back(e.path().filename());
    }
    return found;
  }

  void RunAgainstAFullDisk(rlim_t room);

  PRState pr{rt};
};

// A file-size limit stands in for the full disk: in a child, from the first
// byte of the work file on. The screen's snapshots go to a pipe, which the
// limit does not reach.
TEST_F(WorkFileTest, AFullDiskSaysSoAndLeavesNoWorkFile) {
  // No room at all, and room for the data file but not its key file.
  for (const rlim_t room : {rlim_t{0}, rlim_t{1000}}) {
    SCOPED_TRACE(room);
    RunAgainstAFullDisk(room);
    if (HasFatalFailure()) return;
  }
}

void WorkFileTest::RunAgainstAFullDisk(rlim_t room) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    unsetenv(console::kEnvKeyScriptFd);
    unsetenv(console::kEnvKeysSpent);
    runtime::testing::WriteFile(dir_ / "keys", "");
    setenv(console::kEnvKeyScript, (dir_ / "keys").c_str(), 1);
    setenv(console::kEnvSnapshot, ("/proc/self/fd/" + std::to_string(pipe_fds[1])).c_str(), 1);
    console::init("screens");
    runtime::ScreenInit(rt);
    if (OpenPRFileSet(pr).has_value()) _exit(10);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{room, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(11);
    QuarterAnswers q;
    q.quarter_end = runtime::DateFromText("03/31/26").value();
    Report941A(pr, q, false);
    lim.rlim_cur = RLIM_INFINITY;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    runtime::CloseFiles(rt);
    console::shutdown();
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string shots;
  char buf[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) shots.append(buf, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(shots.find("** OUT OF DISK SPACE WHILE CREATING WORK FILE **"), std::string::npos) << shots;
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace payroll
