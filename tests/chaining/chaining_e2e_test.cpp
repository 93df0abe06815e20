// The chain every program of the suite ends in, tried from the main menu:
// MENU.RTM starts the chaining probe (programs/chainprobe) as APDUTY2.RTM,
// which chains on as its plan says, to itself under another module's name
// or to programs that are not there. And the suite-wide files the demo
// writes, read back as the programs read them; the G/L chart after a
// REBUILD.EXE among them.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos/settings_text.h"
#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/rebuild.h"
#include "runtime/chaining.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/share_block.h"
#include "shared/aplib_glaccount.h"
#include "shared/suite_conventions.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;
using suite_test::FirstWaitIn;
using suite_test::ReadWholeFile;
using suite_test::WriteWholeFile;

// Company 01, run date 03/15/26, module AP, "Other Group and Task" 02/08:
// MENU.RTM starts APDUTY2.RTM.
const char kToApduty2[] = "{Enter}{C-End}03/15/26{Enter}{Enter}{End}{Enter}02{Enter}08{Enter}";

// Runs the suite from its main menu in a throw-away installation and judges it by the screens in
// run_ and by the probe's log. SetUp builds the installation in a fresh directory, with links in
// bin, and a first run makes the demo files. A test calls Plan before Run, because the environment
// of the run names the plan file, and reads the snapshots and Log afterwards. SuiteFiles adds a
// share block on top and opens the same demo files inside the test process, without a menu.
class Chaining : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(SUITE_TEST_TMP);
    std::string pattern = std::string(SUITE_TEST_TMP) + "/chaining.XXXXXX";
    // mkdtemp writes the unique name over the six X of the buffer it gets, so the buffer must be
    // writable and dir_ can be set only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const fs::path bin = SUITE_BIN_DIR;
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "tmp");
    for (std::string_view name : runtime::ProgramNameTable()) {
      const std::string n(name);
      if (n == "QRYX.EXE") continue;
      // STANDIN is the default target. The menu and the rebuild are the built programs, and the
      // two names the plans chain between are one chainprobe binary, which can thus chain to
      // itself under another name.
      fs::path target = bin / "STANDIN";
      if (n == "MENU.RTM" || n == "REBUILD.EXE") target = bin / n;
      if (n == "APDUTY2.RTM" || n == "JCSUMS1.RTM") target = bin / "chainprobe";
      // Links instead of copies: a test can take a program away by removing its name here, and the
      // built program stays for the other tests.
      fs::create_symlink(target, dir_ / "bin" / n);
    }
    WriteWholeFile(dir_ / "hta.cfg", "program_dir = bin\nsystem_dir = sys\ndrive.C = .\nterminal = 07\n");
    ASSERT_EQ(Run("{F10}", {"--make-demo-if-absent"}).status, 0) << run_.errors;
  }
  void TearDown() override {
    std::error_code ec;
    // A failed test keeps its directory for a look at the plan, the log and the data. The error
    // code keeps a failing removal from throwing.
    if (!HasFailure()) fs::remove_all(dir_, ec);
  }

  // The result stays in run_ as well as being returned, so that a test can assert on the status
  // and still read the snapshots later.
  suite_test::HtaRun Run(const std::string& keys, const std::vector<std::string>& args = {}) {
    run_ = suite_test::RunHta(dir_, args, keys,
                              {{"CHAINPROBE_PLAN", (dir_ / "plan").string()},
                               {"HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").string()}});
    return run_;
  }
  void Plan(const std::string& lines) {
    WriteWholeFile(dir_ / "plan", lines);
    // Files left by an earlier plan go, so that what Log returns belongs to this plan. Removing a
    // file that is not there is no error.
    fs::remove(dir_ / "plan.step");
    fs::remove(dir_ / "plan.log");
  }
  std::string Log() const { return ReadWholeFile(dir_ / "plan.log"); }
  // The hex block after `what` in the log line that begins with `who`.
  std::string BlockIn(const std::string& who, const std::string& what) const {
    const std::string log = Log();
    const std::size_t at = log.find(who + " " + what);
    // An empty result means that the line was not found; the size check in the test then fails and
    // prints the log.
    if (at == std::string::npos) return {};
    const std::size_t start = at + who.size() + 1 + what.size();
    // For "JCSUMS1.RTM" and "read " the block starts 11 + 1 + 5 = 17 characters after the match.
    // Without a closing newline the count becomes huge and substr stops at the end of the log.
    return log.substr(start, log.find('\n', start) - start);
  }

  fs::path dir_;
  suite_test::HtaRun run_;
};

TEST_F(Chaining, APresentProgramStartsWithTheBlockAsItWasWritten) {
  Plan("mark chain:JCSUMS1.RTM\n\n");
  ASSERT_EQ(Run(kToApduty2).status, 0) << run_.errors << Log();
  const std::string sent = BlockIn("APDUTY2.RTM", "chains to JCSUMS1.RTM with ");
  const std::string received = BlockIn("JCSUMS1.RTM", "read ");
  // 256 hex digits are a block of 128 bytes. This has to be an ASSERT, since substr throws when it
  // starts past the end of a shorter string.
  ASSERT_EQ(sent.size(), 256u) << Log();
  EXPECT_EQ(received, sent) << "every byte arrives, the unused ones with bytes 0 and 255 included";
  // Two digits per byte, so byte 58 (from 0) starts at digit 116. The same sum puts the company at
  // byte 9, where 30 31 is "01" in ASCII.
  EXPECT_EQ(sent.substr(2 * 58, 4), "00FF");
  EXPECT_EQ(sent.substr(2 * 9, 4), "3031") << "company 01";
  EXPECT_NE(Log().find("JCSUMS1.RTM hands back to MENU.RTM"), std::string::npos);
  EXPECT_EQ(run_.snapshots.find("not found."), std::string::npos);
}

TEST_F(Chaining, AMissingProgramSaysSoAndTheMainMenuComesBack) {
  // This removes only the link, which is enough to make the name absent for the chain.
  fs::remove(dir_ / "bin/APKEEP.RTM");
  Plan("chain:APKEEP.RTM\n");
  ASSERT_EQ(Run(kToApduty2).status, 0) << run_.errors << Log();
  const std::string box = FirstWaitIn(run_.snapshots, "APDUTY2.RTM");
  EXPECT_NE(box.find("Program Loading...Please Wait"), std::string::npos) << box;
  EXPECT_NE(box.find("Program APKEEP.RTM not found.  Returning to Main Menu."), std::string::npos) << box;
  // Then MENU.RTM runs again, on the company and date of the block.
  const std::size_t menu = run_.snapshots.find("=== MENU.RTM", run_.snapshots.find(box));
  // The search began at the box, so the menu screen that started APDUTY2.RTM does not count; only
  // a menu shown after the message does.
  EXPECT_NE(menu, std::string::npos) << run_.snapshots;
}

TEST_F(Chaining, TheJobCostTextAndAMissingMainMenuEndTheProgram) {
  fs::remove(dir_ / "bin/JCKEEP.RTM");
  // One plan line for each program started: APDUTY2.RTM takes the first, JCSUMS1.RTM the second.
  // The menu can go only in the second, as it is needed to start the first.
  Plan("chain:JCSUMS1.RTM\nremove:MENU.RTM chainjc:JCKEEP.RTM\n");
  const suite_test::HtaRun run = Run(kToApduty2);
  const std::string first = FirstWaitIn(run.snapshots, "JCSUMS1.RTM");
  EXPECT_NE(first.find("Program Loading ... Please Wait"), std::string::npos) << first;
  EXPECT_NE(first.find("Program JCKEEP.RTM not found.  Returning to Main Menu."), std::string::npos) << first;
  // JCSUMS1.RTM stops twice, once for each missing program. Starting behind the first screen finds
  // the second one.
  const std::size_t second = run.snapshots.find("=== JCSUMS1.RTM", run.snapshots.find(first) + first.size());
  ASSERT_NE(second, std::string::npos) << run.snapshots;
  const std::string last = run.snapshots.substr(second);
  EXPECT_NE(last.find("Program MENU.RTM not found.  System returning to DOS."), std::string::npos) << last;
  EXPECT_NE(Log().find("JCSUMS1.RTM removes MENU.RTM\n"), std::string::npos) << Log();
  EXPECT_EQ(run.snapshots.find("=== MENU.RTM", second), std::string::npos) << "nothing ran after the chain gave up";
}

// ---- The suite-wide files of the demo -------------------------------------------

class SuiteFiles : public Chaining {
 protected:
  void SetUp() override {
    Chaining::SetUp();
    std::string text;
    std::string why;
    ASSERT_TRUE(dos::ReadWholeFile((dir_ / "hta.cfg").string(), &text, &why)) << why;
    const runtime::InstallationResult inst = runtime::ParseInstallation(text, dir_.string());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
  }
  // Opens `name` alone in slot 1 and reads the record of `key`.
  std::string Read(const std::string& name, const std::string& key) {
    // The slots are cleared only after the files are closed, so no open file loses its entry.
    // After that slot 1 is the only one in use.
    runtime::CloseFiles(rt);
    for (auto& slot : rt.Files.slots) slot = runtime::FileSlotEntry{};
    rt.Files.slots[1] = {name, name, runtime::open_mode::kShared};
    if (runtime::OpenNamedFile(rt).status != 0) return "(" + name + " not opened)";
    rt.Files.FileSlot = 1;
    rt.Files.slots[1].SlotKeyNumber = 1;
    rt.Files.slots[1].SlotKey = key;
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    // The key is compared too, so a search that ends on a neighbouring key is reported as not
    // found. The text in parentheses then shows up in the failing comparison.
    if (rt.StatusWord != 0 || rt.Files.slots[1].SlotKey != key) return "(" + key + " not found)";
    runtime::RecordRead(rt);
    return rt.Files.slots[1].SlotRecord;
  }
  void TearDown() override {
    // The files are closed before the base class deletes the directory they are in.
    runtime::CloseFiles(rt);
    Chaining::TearDown();
  }
  runtime::RunTimeShareBlock rt;
};

TEST_F(SuiteFiles, CompanyRecordPrinterAssignmentsAndSystemCompany) {
  const shared::CompanyRecord one(Read("COMP.D@@", "01"));
  EXPECT_EQ(one.Name(), "Halvorick Demo Company");
  for (int k = 1; k <= shared::kModuleCount; ++k) {
    EXPECT_EQ(one.ModuleStatus(k), 'Y') << shared::ModuleCodeOf(k);
    EXPECT_EQ(one.ModulePath(k), "C:\\CO01\\" + std::string(shared::ModuleCodeOf(k)) + "\\");
    EXPECT_TRUE(fs::is_directory(dir_ / "CO01" / std::string(shared::ModuleCodeOf(k))));
  }
  EXPECT_EQ(shared::CompanyRecord(Read("COMP.D@@", "02")).ModuleStatus(shared::module::kPR), 'N');

  for (const char* terminal : {"01", "07"}) {
    // One round more than there are modules: the last one checks the assignments kept under "UT",
    // which has no module number.
    for (int k = 1; k <= shared::kModuleCount + 1; ++k) {
      const std::string module = k <= shared::kModuleCount ? std::string(shared::ModuleCodeOf(k)) : "UT";
      const std::string record = Read("MODPTR.D@@", shared::PrinterAssignmentKey(terminal, module));
      EXPECT_EQ(shared::PrinterAssignmentsOf(record), std::string(20, '1')) << terminal << module << record;
    }
  }

  const std::string system = Read("SYSCOMP.D@@", "CO");
  // The size comes first because the next checks cut at fixed 0-based offsets, up to 355 + 8 =
  // 363.
  ASSERT_EQ(system.size(), 400u) << system;
  EXPECT_EQ(system.substr(355, 8), std::string(8, ' ')) << "no system password";
  EXPECT_EQ(system.substr(7, 9), "Printer 1");
}

TEST_F(SuiteFiles, AChartRebuiltByRebuildStillAdmitsThePostableAccounts) {
  const fs::path chart = dir_ / "CO01/GL/GL01MST.D01";
  ASSERT_TRUE(fs::exists(chart));
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string program = std::string(SUITE_BIN_DIR) + "/REBUILD.EXE";
    // The child leaves with _exit, so it neither flushes the test's copied buffers nor runs its
    // exit handlers. 98 and 99 tell a failed redirection from a failed exec.
    if (!freopen("/dev/null", "w", stdout)) _exit(98);
    execl(program.c_str(), "REBUILD.EXE", chart.c_str(), static_cast<char*>(nullptr));
    _exit(99);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  for (const auto& [key, record] : suite_test::Records(chart, 1)) {
    // A record that begins with 100000 must be filed under "1000002 ", eight characters with the
    // blank.
    EXPECT_EQ(key, record.substr(0, 6) + "2 ") << "the rebuilt key is the account and its kind";
  }
  runtime::CloseFiles(rt);
  for (auto& slot : rt.Files.slots) slot = runtime::FileSlotEntry{};
  rt.Files.slots[1] = {"C:\\CO01\\GL\\GL01MST.D01", "chart", runtime::open_mode::kShared};
  ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
  const shared::GLSettings gl{true, '6'};
  for (std::int32_t account : {100000, 200000, 610000, 650000}) {
    // An account that is found gives -1, one that is not in the chart gives 0.
    EXPECT_EQ(shared::GLAccountExists(rt, gl, account), -1) << account;
  }
  EXPECT_EQ(shared::GLAccountExists(rt, gl, 999000), 0);
}

// The demo's payables indexes hold exactly the entries a rebuild makes from
// the records: a scan by due date or by vendor and date finds the same
// documents in the same order before and after a REBUILD.
TEST_F(SuiteFiles, TheDemosPayablesIndexesAreWhatARebuildMakes) {
  for (const char* name : {"AP01VEND.D01", "AP01INV.D01", "AP01DTL.D01"}) {
    const fs::path file = dir_ / "CO01/AP" / name;
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open(file.string(), {}, &f), keyfile::Status::kDone) << name;
    // The number of keys is taken while the file is open; it is closed again before the entries
    // are read and the index is rebuilt.
    const int keys = static_cast<int>(keyfile::Definition(f).keys.size());
    keyfile::Close(f);
    // The rebuild also indexes the control record (its key of zero bytes),
    // which the programs never look up.
    const auto entries = [&](int k) {
      auto out = suite_test::Records(file, k);
      std::erase_if(out, [](const auto& e) { return e.first.find_first_not_of('\0') == std::string::npos; });
      return out;
    };
    std::vector<std::vector<std::pair<std::string, std::string>>> written;
    // All keys are read before the rebuild. The lambda reads the file anew on each call, so the
    // same call after the rebuild gives the new entries.
    for (int k = 1; k <= keys; ++k) written.push_back(entries(k));
    keyfile::RebuildReport report;
    ASSERT_EQ(keyfile::RebuildIndex(file.string(), &report), keyfile::Status::kDone) << name;
    for (int k = 1; k <= keys; ++k) {
      // Keys count from 1 and the vector from 0. Comparing whole lists checks the order of the
      // entries as well as their content.
      EXPECT_EQ(entries(k), written[static_cast<std::size_t>(k - 1)]) << name << " key " << k;
    }
  }
}

}  // namespace
