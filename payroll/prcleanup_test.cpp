// The clean-up of an unfinished payroll installation on a small
// installation: COMP.D@@ with two companies, company 01's payroll
// unfinished, its payroll directory holding the set-up files and others.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "payroll/prcommon.h"
#include "platform/console/keys.h"
#include "platform/keyfile/catalogue.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/screen_test_util.h"

namespace payroll {
namespace {

namespace fs = std::filesystem;
using runtime::testing::ReadFile;
using runtime::testing::WriteFile;

class PayrollCleanUpTest : public runtime::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (const char* d : {"SYS", "CO01/PR", "CO02/PR"}) fs::create_directories(dir_ / d);
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    for (const char* f : {"SYS/COMP.D@@", "SYS/MODPTR.D@@", "CO01/PR/PRCOMP.D01", "CO01/PR/PR01EMP.D01",
                          "CO02/PR/PRCOMP.D02"}) {
      ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / f), keyfile::Status::kDone) << f;
    }
    WriteFile(dir_ / "CO01/PR/PRTAX.D01", std::string(4 * 192, ' '));
    WriteFile(dir_ / "CO01/PR/PRTRN.D01", "kept");
    rt.Files.slots[1] = {"COMP.D@@", "Company", runtime::open_mode::kKeyed};
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
    for (const char* code : {"01", "02"}) {
      shared::CompanyRecord c;
      c.Set(shared::CompanyField::kCode, code);
      c.Set(shared::CompanyField::kName, std::string("Company ") + code);
      c.Set(shared::CompanyField::kModuleStatus, std::string(code) == "01" ? "NYNNNCNNN" : "NYNNNCNNN");
      for (int k = 1; k <= shared::kModuleCount; ++k) {
        c.SetModulePath(k, std::string("C:\\CO") + code + "\\" + std::string(shared::ModuleCodeOf(k)) + "\\");
      }
      std::string bytes = c.bytes();
      bytes[744] = '\x01';  // not used by any program: carried along as it is
      rt.Files.FileSlot = 1;
      rt.Files.slots[1].SlotKeyNumber = 1;
      rt.Files.slots[1].SlotKey = code;
      rt.Files.slots[1].SlotRecord = bytes;
      runtime::RecordAdd(rt);
      ASSERT_EQ(rt.StatusWord, 0);
    }
    runtime::CloseFiles(rt);
    before_ = StoredFile();
    pr_.CompanyCode = "01";
    pr_.PayrollDataPath = "C:\\CO01\\PR\\";
    pr_.PayrollStatus = shared::module_status::kUnfinished;
    pr_.StepPauseSeconds = 0;
  }
  void TearDown() override {
    runtime::CloseFiles(rt);
    ScreenTest::TearDown();
  }

  // The files of company 01's payroll directory and company 02's.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const char* d : {"CO01/PR", "CO02/PR"}) {
      for (const auto& e : fs::directory_iterator(dir_ / d)) {
        const std::string name = e.path().filename().string();
        if (!name.ends_with("-lock")) names.insert(std::string(d) + "/" + name);
      }
    }
    return names;
  }
  std::string StoredFile() const { return ReadFile(dir_ / "SYS/COMP.D@@"); }

  // Opens the report file set of an unfinished installation, as the task
  // left it: the options file in slot 1.
  void OpenUnfinishedSet() {
    for (auto& s : rt.Files.slots) s = runtime::FileSlotEntry{};
    const std::vector<PlannedSlot> plan = PRFileSetPlan(pr_, 3, 1);
    for (std::size_t i = 0; i < plan.size(); ++i) rt.Files.slots[i + 1] = {plan[i].name, plan[i].title, plan[i].mode};
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
    ASSERT_NE(rt.Files.slots[1].SlotFileName.find("PRCOMP"), std::string::npos);
  }

  // A child process that locks company 01's record and holds the lock
  // until the returned descriptor is closed; or, with hold false, says
  // whether it could take the lock ('y') and ends.
  pid_t OtherProgram(bool hold, int* release_fd, char* answer) {
    int ready[2], release[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      close(release[1]);
      runtime::RunTimeShareBlock other;
      other.installation = rt.installation;
      other.Files.slots[1] = {"COMP.D@@", "Company", runtime::open_mode::kKeyed};
      char ok = 'n';
      if (runtime::OpenNamedFile(other).status == 0) {
        other.Files.FileSlot = 1;
        other.Files.slots[1].SlotKey = "01";
        other.Files.IsamOpCode = 1;
        runtime::IsamOperation(other);
        if (runtime::RecordLockRequest(other, other.Files.slots[1].SlotHandle, other.Files.slots[1].SlotRecordPos) ==
            0) {
          ok = 'y';
        }
      }
      if (write(ready[1], &ok, 1) != 1) _exit(8);
      char c;
      while (hold && read(release[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    EXPECT_EQ(read(ready[0], answer, 1), 1);
    close(ready[0]);
    *release_fd = release[1];
    return pid;
  }

  PRState pr_{rt};
  std::string before_;
};

TEST_F(PayrollCleanUpTest, StatusAndPathResetAndOnlyTheSetUpPairsGo) {
  OpenUnfinishedSet();  // the options file in slot 1, where the company file is looked for
  Start("");
  RemoveUnfinishedPayroll(pr_);
  console::shutdown();

  EXPECT_EQ(pr_.PayrollStatus, 'N');
  EXPECT_EQ(pr_.ModuleStatus.substr(0, 9), "NYNNNNNNN");
  const std::string after = StoredFile();
  ASSERT_EQ(after.size(), before_.size());
  // Company 01's record: character 6 of the statuses and the payroll path
  // (module paths 151-180) are the only bytes that changed.
  const std::size_t record = before_.find(std::string("01Company 01"));
  ASSERT_NE(record, std::string::npos);
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < before_.size(); ++i) {
    if (before_[i] != after[i]) changed.push_back(i);
  }
  ASSERT_FALSE(changed.empty());
  for (std::size_t i : changed) {
    const std::size_t at = i - record + 1;  // 1-based within the record
    EXPECT_TRUE(at == 115 || (at >= 280 && at <= 309)) << "byte " << at << " of the record changed";
  }
  const shared::CompanyRecord c(after.substr(record, shared::kCompanyRecordLength));
  EXPECT_EQ(c.ModuleStatus(kPRModule), 'N');
  EXPECT_EQ(c.Get(shared::CompanyField::kModulePaths).substr(150, 30), std::string(30, ' '));
  EXPECT_EQ(c.ModulePath(shared::module::kAP), "C:\\CO01\\AP\\");

  EXPECT_EQ(Files(), (std::set<std::string>{"CO01/PR/PR01EMP.D01", "CO01/PR/PR01EMP.K01", "CO01/PR/PRTRN.D01",
                                            "CO02/PR/PRCOMP.D02", "CO02/PR/PRCOMP.K02"}));

  // The lock ended with the rewrite: another program takes it at once.
  int release = -1;
  char answer = 0;
  const pid_t other = OtherProgram(false, &release, &answer);
  EXPECT_EQ(answer, 'y');
  close(release);
  waitpid(other, nullptr, 0);
}

TEST_F(PayrollCleanUpTest, ARecordInUseAsksToRetryAndNoLeavesTheInstallationUnfinished) {
  const std::set<std::string> files = Files();
  int release = -1;
  char answer = 0;
  const pid_t other = OtherProgram(true, &release, &answer);
  ASSERT_EQ(answer, 'y');
  Start("N");  // the box is on show when the script runs out; Escape follows
  RemoveUnfinishedPayroll(pr_);
  const std::string shots = Snapshots();
  console::shutdown();
  close(release);
  waitpid(other, nullptr, 0);

  EXPECT_NE(shots.find("Company File record for Company 01 is in use by another"), std::string::npos) << shots;
  EXPECT_NE(shots.find("RETRY - Y/N:"), std::string::npos);
  EXPECT_EQ(pr_.PayrollStatus, 'C');
  EXPECT_EQ(rt.InputKeyCode, console::key::kShiftF10) << "home, as Shift-F10";
  EXPECT_EQ(StoredFile(), before_);
  EXPECT_EQ(Files(), files);
}

TEST_F(PayrollCleanUpTest, AFinishedInstallationIsLeftAlone) {
  pr_.PayrollStatus = 'Y';
  const std::set<std::string> files = Files();
  RemoveUnfinishedPayroll(pr_);
  EXPECT_EQ(StoredFile(), before_);
  EXPECT_EQ(Files(), files);
}

}  // namespace
}  // namespace payroll
