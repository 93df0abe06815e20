#include "shared/unfinished_install.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/console/keys.h"
#include "platform/keyfile/catalogue.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/screen_test_util.h"

namespace shared {
namespace {

using runtime::testing::ReadFile;
using runtime::testing::WriteFile;

// An installation in a scratch directory: drive C is the directory, the
// system directory SYS holds COMP.D@@ with companies 01 and 02, and the
// payroll data directory CO01\PR holds the set-up files of both companies.
class UnfinishedInstallTest : public runtime::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (const char* d : {"SYS", "CO01/PR", "CO01/GL", "OUT"}) std::filesystem::create_directories(dir_ / d);
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "SYS/COMP.D@@"), keyfile::Status::kDone);
    rt.Files.slots[1] = {"COMP.D@@", "Company File For 01", runtime::open_mode::kKeyed};
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
    AddCompany("01", "YYCCYCYYY");
    AddCompany("02", "YYYYYCYYY");
    for (const char* f : {"PRCOMP.D01", "PRCOMP.K01", "PRTAX.D01", "PRTAX.K01", "PRCOMP.D02", "PREMP.D01"}) {
      WriteFile(dir_ / (std::string("CO01/PR/") + f), "set-up");
    }
  }
  void TearDown() override {
    runtime::CloseFiles(rt);
    ScreenTest::TearDown();
  }

  void AddCompany(const std::string& code, const std::string& statuses) {
    CompanyRecord c;
    c.Set(CompanyField::kCode, code);
    c.Set(CompanyField::kName, "Company " + code);
    c.Set(CompanyField::kModuleStatus, statuses);
    for (int k = 1; k <= kModuleCount; ++k) c.SetModulePath(k, "C:\\CO01\\" + std::string(ModuleCodeOf(k)) + "\\");
    std::string bytes = c.bytes();
    bytes[740] = '\x07';  // a byte no program reads, carried along
    runtime::FileSlotEntry& s = rt.Files.slots[1];
    rt.Files.FileSlot = 1;
    s.SlotKeyNumber = 1;
    s.SlotKey = code;
    s.SlotRecord = bytes;
    runtime::RecordAdd(rt);
    ASSERT_EQ(rt.StatusWord, 0) << runtime::LastFileProblem(rt);
  }

  // The company record as it stands in the file, read by a program of its own.
  static CompanyRecord Stored(runtime::RunTimeShareBlock& from, const std::string& code) {
    runtime::RunTimeShareBlock reader;
    reader.installation = from.installation;
    reader.Files.slots[1] = {"COMP.D@@", "Company", runtime::open_mode::kKeyed};
    EXPECT_EQ(runtime::OpenNamedFile(reader).status, 0);
    reader.Files.FileSlot = 1;
    reader.Files.slots[1].SlotKey = code;
    reader.Files.IsamOpCode = 1;
    runtime::IsamOperation(reader);
    runtime::RecordRead(reader);
    CompanyRecord c(reader.Files.slots[1].SlotRecord);
    runtime::CloseFiles(reader);
    return c;
  }

  // Rewrites company 01's record as another terminal would have.
  void Store(const CompanyRecord& c) {
    rt.Files.FileSlot = 1;
    rt.Files.slots[1].SlotKey = "01";
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    rt.Files.slots[1].SlotRecord = c.bytes();
    runtime::RecordRewrite(rt);
    ASSERT_EQ(rt.StatusWord, 0);
  }

  bool Exists(const std::string& name) { return std::filesystem::exists(dir_ / name); }

  static UnfinishedModule Payroll() {
    UnfinishedModule m;
    m.company_code = "01";
    m.modules = {module::kPR};
    m.files = {"PRCOMP.?", "PRTAX.?"};
    return m;
  }

  // Another program runs `take` (opens a file, takes a lock) and holds what
  // it took until the test calls Release; returns its pid.
  pid_t HoldInOtherProgram(const std::function<bool(runtime::RunTimeShareBlock&)>& take, int* release_fd) {
    int ready[2], release[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      close(release[1]);
      runtime::RunTimeShareBlock other;
      other.installation = rt.installation;
      const char ok = take(other) ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) _exit(8);
      char c;
      while (read(release[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char ok = 0;
    EXPECT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y') << "the other program could not take it";
    close(ready[0]);
    *release_fd = release[1];
    return pid;
  }

  // Another program holds the lock on company 01's record.
  pid_t HoldCompanyLock(int* release_fd) {
    return HoldInOtherProgram(
        [](runtime::RunTimeShareBlock& other) {
          other.Files.slots[1] = {"COMP.D@@", "Company", runtime::open_mode::kKeyed};
          if (runtime::OpenNamedFile(other).status != 0) return false;
          other.Files.FileSlot = 1;
          other.Files.slots[1].SlotKey = "01";
          other.Files.IsamOpCode = 1;
          runtime::IsamOperation(other);
          return runtime::RecordLockRequest(other, other.Files.slots[1].SlotHandle,
                                            other.Files.slots[1].SlotRecordPos) == 0;
        },
        release_fd);
  }
  static void Release(pid_t pid, int release_fd) {
    close(release_fd);
    int status = 0;
    waitpid(pid, &status, 0);
  }
};

TEST_F(UnfinishedInstallTest, MarksTheModuleNotInstalledAndDeletesItsSetUpFiles) {
  Start("");
  const CompanyRecord before = Stored(rt, "01");
  const CleanUpResult r = RemoveUnfinishedModule(rt, Payroll());
  ASSERT_EQ(r.end, CleanUpEnd::kCleaned) << r.problem;
  EXPECT_EQ(r.problem, "");

  const CompanyRecord after = Stored(rt, "01");
  EXPECT_EQ(after.ModuleStatus(module::kPR), 'N');
  EXPECT_EQ(after.ModulePath(module::kPR), "");
  EXPECT_EQ(r.company.bytes(), after.bytes()) << "the result is the record as written";
  // Every other byte as it was: the other modules, their paths, the unused tail.
  std::string expected = before.bytes();
  CompanyRecord expected_record(expected);
  expected_record.SetModuleStatus(module::kPR, 'N');
  expected_record.SetModulePath(module::kPR, "");
  EXPECT_EQ(after.bytes(), expected_record.bytes());
  EXPECT_EQ(after.bytes()[740], '\x07');
  EXPECT_EQ(Stored(rt, "02").ModuleStatus(module::kPR), 'C') << "the other company is not touched";

  for (const char* gone : {"PRCOMP.D01", "PRCOMP.K01", "PRTAX.D01", "PRTAX.K01"}) {
    EXPECT_FALSE(Exists(std::string("CO01/PR/") + gone)) << gone;
  }
  EXPECT_TRUE(Exists("CO01/PR/PRCOMP.D02")) << "another company's set-up stays";
  EXPECT_TRUE(Exists("CO01/PR/PREMP.D01")) << "only the named set-up files go";
  // The rewrite ended the lock: another program takes the record.
  int release = -1;
  const pid_t holder = HoldCompanyLock(&release);
  Release(holder, release);
}

TEST_F(UnfinishedInstallTest, SeveralModulesWithOrWithoutTheirPaths) {
  Start("");
  // Invoicing cleans up AR and SI together; the purchase-order program
  // only marks its module and keeps the path.
  UnfinishedModule invoicing;
  invoicing.company_code = "01";
  invoicing.modules = {module::kGL, module::kSI};
  {
    // The first module is the one that must be unfinished.
    const CompanyRecord c = Stored(rt, "01");
    EXPECT_EQ(RemoveUnfinishedModule(rt, invoicing).end, CleanUpEnd::kNotUnfinished);
    EXPECT_EQ(Stored(rt, "01").bytes(), c.bytes());
  }
  invoicing.modules = {module::kAR, module::kSI};
  ASSERT_EQ(RemoveUnfinishedModule(rt, invoicing).end, CleanUpEnd::kCleaned);
  CompanyRecord after = Stored(rt, "01");
  EXPECT_EQ(after.Get(CompanyField::kModuleStatus).substr(0, 9), "YYNNYCYYY");
  EXPECT_EQ(after.ModulePath(module::kAR), "");
  EXPECT_EQ(after.ModulePath(module::kSI), "");
  EXPECT_EQ(after.ModulePath(module::kIN), "C:\\CO01\\IN\\");
  EXPECT_TRUE(Exists("CO01/PR/PRCOMP.D01")) << "no files named, none deleted";

  UnfinishedModule po;
  po.company_code = "02";
  po.modules = {module::kPR};
  po.blank_paths = false;
  ASSERT_EQ(RemoveUnfinishedModule(rt, po).end, CleanUpEnd::kCleaned);
  after = Stored(rt, "02");
  EXPECT_EQ(after.ModuleStatus(module::kPR), 'N');
  EXPECT_EQ(after.ModulePath(module::kPR), "C:\\CO01\\PR\\");
}

TEST_F(UnfinishedInstallTest, FinishedMeanwhileChangesAndDeletesNothing) {
  Start("");
  // The caller read "C"; another terminal has since finished the installation.
  CompanyRecord c = Stored(rt, "01");
  c.SetModuleStatus(module::kPR, 'Y');
  Store(c);

  const CleanUpResult r = RemoveUnfinishedModule(rt, Payroll());
  EXPECT_EQ(r.end, CleanUpEnd::kNotUnfinished);
  EXPECT_EQ(r.company.ModuleStatus(module::kPR), 'Y') << "the caller takes the status as it stands";
  EXPECT_EQ(Stored(rt, "01").bytes(), c.bytes());
  EXPECT_TRUE(Exists("CO01/PR/PRCOMP.D01"));
  // The lock is not kept: another program may take the record.
  int release = -1;
  const pid_t holder = HoldCompanyLock(&release);
  Release(holder, release);
}

TEST_F(UnfinishedInstallTest, RecordInUseAsksRetryUntilTheUserGivesUp) {
  // Enter answers Yes: the lock is asked again and refused again, so the
  // question is there again when the keys run out (then Escape gives up).
  Start("{Enter}");
  int release = -1;
  const pid_t holder = HoldCompanyLock(&release);
  const CompanyRecord before = Stored(rt, "01");
  rt.InputKeyCode = 0;
  const CleanUpResult r = RemoveUnfinishedModule(rt, Payroll());
  Release(holder, release);

  EXPECT_EQ(r.end, CleanUpEnd::kDeclined);
  EXPECT_EQ(rt.InputKeyCode, console::key::kShiftF10);
  EXPECT_EQ(Stored(rt, "01").bytes(), before.bytes());
  EXPECT_TRUE(Exists("CO01/PR/PRCOMP.D01"));
  const std::string shots = Snapshots();
  EXPECT_NE(shots.find("RETRY - Y/N:"), std::string::npos) << "asked again after Yes:\n" << shots;
  EXPECT_NE(shots.find("Company File record for Company 01 is in use by another program."), std::string::npos);
}

TEST_F(UnfinishedInstallTest, NoLeavesTheInstallationAsItWasAndTheCallerMayWordTheQuestion) {
  {
    Start("N");
    int release = -1;
    const pid_t holder = HoldCompanyLock(&release);
    const CleanUpResult r = RemoveUnfinishedModule(rt, Payroll());
    Release(holder, release);
    EXPECT_EQ(r.end, CleanUpEnd::kDeclined);
    EXPECT_EQ(rt.InputKeyCode, console::key::kShiftF10);
    EXPECT_EQ(Stored(rt, "01").ModuleStatus(module::kPR), 'C');
    console::shutdown();
  }
  Start("");
  int release = -1;
  const pid_t holder = HoldCompanyLock(&release);
  UnfinishedModule m = Payroll();
  m.retry_text = "Payroll cannot finish its installation now.";
  m.retry_prompt = "03K][H]TRY AGAIN - Y/N:<Y001901>";
  const CleanUpResult r = RemoveUnfinishedModule(rt, m);
  Release(holder, release);
  EXPECT_EQ(r.end, CleanUpEnd::kDeclined);
  const std::string shots = Snapshots();
  EXPECT_NE(shots.find("Payroll cannot finish its installation now."), std::string::npos) << shots;
  EXPECT_NE(shots.find("TRY AGAIN - Y/N:"), std::string::npos) << shots;
  EXPECT_EQ(shots.find("RETRY"), std::string::npos) << shots;
}

TEST_F(UnfinishedInstallTest, AMissingRecordFailsWithNothingWritten) {
  Start("");
  UnfinishedModule m = Payroll();
  m.company_code = "07";
  const CleanUpResult r = RemoveUnfinishedModule(rt, m);
  EXPECT_EQ(r.end, CleanUpEnd::kFailed);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.problem.find("07"), std::string::npos) << r.problem;
  EXPECT_TRUE(Exists("CO01/PR/PRCOMP.D01"));

  // The company file closed by the caller is opened again in slot 1.
  runtime::CloseFiles(rt);
  EXPECT_EQ(RemoveUnfinishedModule(rt, Payroll()).end, CleanUpEnd::kCleaned);
  EXPECT_EQ(Stored(rt, "01").ModuleStatus(module::kPR), 'N');
}

TEST_F(UnfinishedInstallTest, DeletesOnlyFromAPlainDataPath) {
  struct Case {
    std::string path;
    std::string code;
    bool deletable;
  } cases[] = {
      {"C:\\CO01\\PR\\", "01", true},  {"PR\\", "01", true},           {"", "01", false},
      {"C:\\CO01\\..\\", "01", false}, {"..", "01", false},            {"C:\\CO01\\*\\", "01", false},
      {"C:\\CO0?\\PR\\", "01", false}, {"C:\\CO01\\PR\\", "0?", false}, {"C:\\CO01\\PR\\", "1", false},
      {"C:\\CO01\\PR\\", "*1", false}, {"C:\\CO\x01\\", "01", false},    {std::string(31, 'A'), "01", false},
      {"C:/CO01/../../", "01", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DeletableDataPath(c.path, c.code), c.deletable) << c.path << " " << c.code;

  // A record whose path leaves the installation: the module is cleaned up,
  // the files outside are not touched, and the result says why.
  Start("");
  WriteFile(dir_ / "OUT/PRCOMP.D01", "not ours");
  CompanyRecord c = Stored(rt, "01");
  ASSERT_TRUE(c.SetModulePath(module::kPR, "C:\\CO01\\..\\OUT\\"));
  Store(c);
  const CleanUpResult r = RemoveUnfinishedModule(rt, Payroll());
  EXPECT_EQ(r.end, CleanUpEnd::kCleaned);
  EXPECT_NE(r.problem.find("may not be deleted from"), std::string::npos) << r.problem;
  EXPECT_EQ(ReadFile(dir_ / "OUT/PRCOMP.D01"), "not ours");
}

TEST_F(UnfinishedInstallTest, ASetUpFileInUseIsLeftAndReported) {
  Start("");
  // Another program has an options file open: that pair stays, the tax pair goes.
  ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "CO01/PR/APCOMP.D01"), keyfile::Status::kDone);
  int release = -1;
  const pid_t holder = HoldInOtherProgram(
      [](runtime::RunTimeShareBlock& other) {
        other.Files.slots[1] = {"C:\\CO01\\PR\\APCOMP.D01", "Options", runtime::open_mode::kShared};
        return runtime::OpenNamedFile(other).status == 0;
      },
      &release);
  UnfinishedModule m = Payroll();
  m.files = {"APCOMP.?", "PRTAX.?"};
  const CleanUpResult r = RemoveUnfinishedModule(rt, m);
  Release(holder, release);

  EXPECT_EQ(r.end, CleanUpEnd::kCleaned);
  EXPECT_NE(r.problem.find("APCOMP.?01"), std::string::npos) << r.problem;
  EXPECT_TRUE(Exists("CO01/PR/APCOMP.D01"));
  EXPECT_FALSE(Exists("CO01/PR/PRTAX.D01"));
  EXPECT_EQ(Stored(rt, "01").ModuleStatus(module::kPR), 'N');
}

}  // namespace
}  // namespace shared
