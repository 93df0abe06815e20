// The federal writer run on the demo company in this process: the W-2
// check, the prompts taken as offered, the file read back by the tests'
// reader, a diskette that fills at an employee's first record, and a run
// left at the prompts.

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "payroll/prfedmm.h"
#include "payroll/prstatemm.h"
#include "payroll/prcommon.h"
#include "payroll/prlib.h"
#include "payroll/w2_file_check_test_util.h"
#include "platform/console/console.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/chaining.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/message_box.h"
#include "runtime/screen_script.h"
#include "runtime/screen_test_util.h"
#include "runtime/share_block.h"
#include "tools/demo/demo_company.h"

namespace payroll {
namespace {

namespace fs = std::filesystem;
namespace handover = runtime::handover;

// The prompts of both pages taken as offered: page 1 (16 fields, ACCEPT),
// page 2 (8 fields, ACCEPT).
std::string AllPromptsAsOffered() {
  std::string keys;
  for (int i = 0; i < 17 + 9; ++i) keys += "{Enter}";
  return keys;
}

class FederalRunTest : public runtime::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    fs::create_directories(dir_ / "sys");
    fs::create_directories(dir_ / "diskA");
    runtime::InstallationResult inst = runtime::ParseInstallation(
        "system_dir = sys\ndrive.C = .\ndrive.A = diskA\nterminal = 07\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    std::string why;
    ASSERT_TRUE(demo::BuildDemo(rt.installation, &why)) << why;
    WriteResource("PRERROR.txt", "@022\nW-2 forms have not been printed for all employees.\n");
    runtime::CommonStrings(rt);
    runtime::SetHelpFiles(rt, "PRHELP2", "PRERROR");
    runtime::HandOverPut(rt.HandOver, handover::kRunDate, "03/15/26");
    runtime::HandOverPut(rt.HandOver, handover::kCompanyCode, "01");
    runtime::HandOverPut(rt.HandOver, handover::kModulePrefix, "PR");
    runtime::HandOverPut(rt.HandOver, handover::kGroupAndTask, "0303");
    runtime::HandOverPut(rt.HandOver, handover::kTerminalId, "07");
    TakeHandOverValues(pr);
  }
  void TearDown() override {
    runtime::CloseFiles(rt);
    ScreenTest::TearDown();
  }

  fs::path EmployeeFile() const { return dir_ / "CO01/PR/PR01EMP.D01"; }
  fs::path Output() const { return dir_ / "diskA/W2REPORT"; }

  // Marks every employee's W-2 printed: position 194 and key 2.
  void MarkEveryEmployee() {
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open(EmployeeFile().string(), {}, &f), keyfile::Status::kDone);
    keyfile::Entry e{1, "", 0};
    std::vector<std::uint32_t> masters;
    for (keyfile::Status s = keyfile::First(f, &e); s == keyfile::Status::kDone || s == keyfile::Status::kKeyChanged;
         s = keyfile::Next(f, &e)) {
      if (e.key.size() >= 7 && e.key[6] == kMasterRecord) masters.push_back(e.position);
    }
    for (const std::uint32_t pos : masters) {
      std::string record;
      ASSERT_EQ(keyfile::ReadRecord(f, pos, &record), keyfile::Status::kDone);
      EmployeeMaster m{record};
      ASSERT_EQ(keyfile::RemoveKey(f, {2, m.SecondKey(), pos}), keyfile::Status::kDone);
      m.SetW2Printed();
      ASSERT_EQ(keyfile::WriteRecord(f, pos, m.record), keyfile::Status::kDone);
      ASSERT_EQ(keyfile::AddKey(f, {2, m.SecondKey(), pos}), keyfile::Status::kDone);
    }
    keyfile::Close(f);
  }

  // The demo's employees in the order of key 2, with the amounts the writer
  // must give them; the amounts themselves are checked in the amount tests
  // and end to end, here the file's structure and sums.
  std::vector<testing::ExpectedW2> Expected(const W2TaxSetup& tax, const W2Settings& settings) {
    keyfile::File* f = nullptr;
    EXPECT_EQ(keyfile::Open(EmployeeFile().string(), {}, &f), keyfile::Status::kDone);
    std::vector<testing::ExpectedW2> out;
    keyfile::Entry e{2, "", 0};
    for (keyfile::Status s = keyfile::First(f, &e); s == keyfile::Status::kDone || s == keyfile::Status::kKeyChanged;
         s = keyfile::Next(f, &e)) {
      std::string master, amounts;
      keyfile::ReadRecord(f, e.position, &master);
      keyfile::Entry a{1, e.key.substr(0, 6) + kAmountsRecord, 0};
      keyfile::FindEqual(f, &a);
      keyfile::ReadRecord(f, a.position, &amounts);
      const EmployeeMaster m{master};
      testing::ExpectedW2 x;
      x.ssn_digits = DigitsOnly(m.SocialSecurityNumber());
      x.name = m.Name();
      x.deceased = m.Deceased();
      x.statutory = m.Statutory();
      x.cents = ComputeW2Amounts(m, EmployeeAmounts{amounts}, settings, tax).cents;
      out.push_back(x);
    }
    keyfile::Close(f);
    return out;
  }

  void Open() {
    const std::optional<std::string> failed = OpenPRFileSet(pr);
    ASSERT_FALSE(failed.has_value()) << *failed;
  }

  // The writer with no file growing past nine records. The limit holds for
  // the screen's snapshot file too: a test that reads snapshots lifts it
  // (LiftLimit) before the screen it looks for.
  void RunOnDisketteOfNineRecords(MediaRun& run) {
    RunOnDisketteOfNineRecords([&] { RunFederalWriter(pr, run); });
  }
  void RunOnDisketteOfNineRecords(const std::function<void()>& writer) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lim{9 * 128, saved_.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
    writer();
    LiftLimit();
  }
  void LiftLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  rlimit saved_{};

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  PRState pr{rt};
};

TEST_F(FederalRunTest, RefusedWhileAnEmployeesW2IsNotPrinted) {
  // Drive B stands for no directory: the drive is asked again.
  Start("B{Enter}{Enter}A{Enter}{Enter}");
  Open();
  MediaRun run;
  RunFederalWriter(pr, run);
  const std::string shots = Snapshots();
  EXPECT_NE(shots.find("W-2 forms have not been printed"), std::string::npos) << shots;
  EXPECT_FALSE(fs::exists(Output())) << "the file made for the run is gone";
}

TEST_F(FederalRunTest, EveryEmployeeMarkedWritesTheWholeFile) {
  MarkEveryEmployee();
  Start("A{Enter}{Enter}" + AllPromptsAsOffered());
  Open();
  MediaRun run;
  RunFederalWriter(pr, run);
  EXPECT_EQ(run.tax_year, 2026);
  const std::vector<std::string> records = testing::MediaRecords(Read(Output()));
  const testing::W2FileCheck check = testing::CheckFederalW2File(records, Expected(run.tax, run.settings), "2026");
  EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems) << Snapshots();
  ASSERT_GE(records.size(), 6u);
  EXPECT_EQ(records[0].substr(6, 9), "371234567");
  EXPECT_EQ(records[2].substr(15, 8), "IBM COMP");
}

// A file-size limit of nine records stands in for the diskette: the six
// header records and the first employee's three fill it, so the second
// employee's first record is the first of the next diskette.
TEST_F(FederalRunTest, AFullDisketteGoesOnOnTheNextOneWithTheKeptRecord) {
  MarkEveryEmployee();
  // Each full diskette: the message, Enter.
  std::string keys = "A{Enter}{Enter}" + AllPromptsAsOffered();
  for (int i = 0; i < 8; ++i) keys += "{Enter}";
  Start(keys);
  Open();
  std::vector<std::string> diskettes;
  MediaRun run;
  run.diskette_changed = [&](int) {
    diskettes.push_back(Read(Output()));
    fs::remove(Output());
  };
  RunOnDisketteOfNineRecords(run);
  diskettes.push_back(Read(Output()));

  ASSERT_GE(diskettes.size(), 2u) << Snapshots();
  std::string all;
  for (const std::string& d : diskettes) {
    EXPECT_EQ(d.size() % 128, 0u);
    all += d;
  }
  EXPECT_EQ(diskettes[0].size(), 9u * 128);
  EXPECT_EQ(diskettes[1].substr(0, 2), "1W") << "the kept record begins the next diskette";
  const testing::W2FileCheck check = testing::CheckFederalW2File(testing::MediaRecords(all), Expected(run.tax, run.settings), "2026");
  EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems);
}

// A file from an earlier run is erased only after the caution: No leaves it
// as it was, Yes writes the new file in its place.
TEST_F(FederalRunTest, AnEarlierFileIsErasedAfterTheCaution) {
  MarkEveryEmployee();
  runtime::testing::WriteFile(Output(), "an earlier report");
  Start("A{Enter}{Enter}N{Enter}");
  Open();
  MediaRun left;
  RunFederalWriter(pr, left);
  EXPECT_EQ(Read(Output()), "an earlier report");
  console::shutdown();
  runtime::CloseFiles(rt);

  Start("A{Enter}{Enter}{Enter}" + AllPromptsAsOffered());
  Open();
  MediaRun run;
  RunFederalWriter(pr, run);
  const testing::W2FileCheck check =
      testing::CheckFederalW2File(testing::MediaRecords(Read(Output())), Expected(run.tax, run.settings), "2026");
  EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems) << Snapshots();
}

// The state/local SSA number must begin with "69"; a key other than Enter
// goes back a field, or from page 2 to page 1; ACCEPT "N" asks the page again.
TEST_F(FederalRunTest, ThePromptPagesCheckTheSSANumberAndGoBack) {
  MarkEveryEmployee();
  std::string keys = "A{Enter}{Enter}123456789{Enter}{Enter}691234567{Enter}{Esc}{Enter}";
  const auto enters = [&](int n) {
    for (int i = 0; i < n; ++i) keys += "{Enter}";
  };
  enters(15);
  keys += "N{Enter}";  // page 1 again
  enters(16 + 1);
  keys += "{Esc}";  // from page 2 back to page 1
  enters(16 + 1);
  enters(8 + 1);
  Start(keys);
  Open();
  MediaRun run;
  RunFederalWriter(pr, run);
  const std::vector<std::string> records = testing::MediaRecords(Read(Output()));
  ASSERT_GE(records.size(), 5u) << Snapshots();
  EXPECT_EQ(records[4].substr(15, 9), "691234567");
  const testing::W2FileCheck check = testing::CheckFederalW2File(records, Expected(run.tax, run.settings), "2026");
  EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems);
}

// Left at the caution of the next diskette: the file found there is the
// user's and stays, and the run says that it is not complete.
TEST_F(FederalRunTest, LeftAtTheNextDisketteItsFileStays) {
  MarkEveryEmployee();
  Start("A{Enter}{Enter}" + AllPromptsAsOffered() + "{Enter}N{Enter}");
  Open();
  std::string first;
  MediaRun run;
  run.diskette_changed = [&](int) {
    first = Read(Output());
    runtime::testing::WriteFile(Output(), "another report");
    LiftLimit();
  };
  RunOnDisketteOfNineRecords(run);
  EXPECT_EQ(first.size(), 9u * 128);
  EXPECT_EQ(Read(Output()), "another report");
  EXPECT_NE(Snapshots().find("is not complete"), std::string::npos) << Snapshots();
}

// A run left at the prompts leaves no part of a file behind.
TEST_F(FederalRunTest, ARunLeftAtThePromptsDeletesItsFile) {
  MarkEveryEmployee();
  Start("A{Enter}{Enter}{Esc}");  // the box that says so waits
  Open();
  MediaRun run;
  RunFederalWriter(pr, run);
  EXPECT_FALSE(fs::exists(Output()));
  EXPECT_NE(Snapshots().find("has been deleted"), std::string::npos) << Snapshots();
}

}  // namespace
}  // namespace payroll

namespace payroll {
namespace {

// Idaho names each diskette's file: the six headers and the first
// employee's three federal records fill W2REPORT.D01, its 1S begins
// W2REPORT.D02; an earlier plain W2REPORT is offered for erasing first.
TEST_F(FederalRunTest, IdahoNumbersTheFileOfEachDiskette) {
  MarkEveryEmployee();
  runtime::testing::WriteFile(Output(), "an earlier report");
  // Drive, diskette, the caution (Yes), page 1 (SSA, permit, 14, ACCEPT),
  // page 2 (8, ACCEPT), then Enter at each full diskette.
  std::string keys = "A{Enter}{Enter}Y{Enter}{Enter}ID-0042{Enter}";
  for (int i = 0; i < 14 + 1 + 8 + 1 + 8; ++i) keys += "{Enter}";  // five diskettes hold the 41 records
  Start(keys);
  Open();
  MediaRun run;
  RunOnDisketteOfNineRecords([&] { RunStateLayoutWriter(pr, StateLayoutWriter::kIdaho, "ID", "W2REPORT", run); });
  EXPECT_FALSE(fs::exists(Output())) << "the plain file was erased";
  const std::string first = Read(dir_ / "diskA/W2REPORT.D01");
  const std::string second = Read(dir_ / "diskA/W2REPORT.D02");
  EXPECT_EQ(first.size(), 9u * 128) << Snapshots();
  ASSERT_GE(second.size(), 128u) << Snapshots();
  EXPECT_EQ(second.substr(0, 2), "1S") << "the kept record begins the next diskette";
  const std::vector<std::string> records = testing::MediaRecords(first + second.substr(0, 9 * 128));
  EXPECT_EQ(records[9].substr(0, 2), "1S");
  EXPECT_EQ(records[10].substr(0, 2), "2S");
  EXPECT_EQ(records[10].substr(2, 12), "000000000042");
  EXPECT_EQ(records[10].substr(51, 2), "16");
}

}  // namespace
}  // namespace payroll
