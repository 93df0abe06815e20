#include "payroll/prsums1.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/hand_over.h"
#include "runtime/report_test_util.h"

namespace payroll {
namespace {

namespace fs = std::filesystem;

// Task 0 can come only from a hand-over block that names no task: the
// program says so and hands back (the menu return flag "Y": straight to
// MENU.RTM, which here is a program that ends at once).
class TaskWithoutModuleTest : public runtime::testing::ReportTest {};

TEST_F(TaskWithoutModuleTest, TaskZeroIsNotImplementedAndHandsBack) {
  fs::create_directories(dir_ / "session");
  fs::create_directories(dir_ / "bin");
  fs::create_symlink("/bin/true", dir_ / "bin/MENU.RTM");
  const pid_t pid = fork();
  if (pid == 0) {
    rt.session.session_dir = dir_ / "session";
    rt.session.program_dir = dir_ / "bin";
    runtime::HandOverPut(rt.HandOver, runtime::handover::kGroupAndTask, "0300");
    PRState pr(rt);
    TakeHandOverValues(pr);
    pr.MenuReturnFlag = "Y";
    Start("");  // the box is on show when the script runs out; Escape closes it
    DispatchTask(pr, 0);
    _exit(9);  // DispatchTask chains and never comes back here
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "MENU.RTM was started";
  const std::string shots = Snapshots();
  EXPECT_NE(shots.find("Program not implemented"), std::string::npos) << shots;
  EXPECT_EQ(shots.find("Report Output"), std::string::npos) << "no report set-up";
  const std::string block = runtime::testing::ReadFile(dir_ / "session/HANDOVER.BLK");
  ASSERT_EQ(block.size(), 128u);
  EXPECT_EQ(block.substr(13, 4), "0300") << "the block as it was";
  EXPECT_EQ(block.substr(17, 1), "Y") << "the menu return flag for MENU.RTM";
  EXPECT_EQ(block.substr(127, 1), "0");
}

}  // namespace
}  // namespace payroll
