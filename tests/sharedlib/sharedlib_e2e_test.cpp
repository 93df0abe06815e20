// End-to-end tests of the shared screen and record library: sharedlibprobe
// runs as a process on the headless console. Its screens are compared with
// golden snapshots in tests/golden/sharedlib (SUITE_UPDATE_GOLDEN=1 rewrites
// them from the run instead; look at the difference before keeping it), and
// what it reports with what was typed.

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

struct ProbeRun {
  int status = -1;
  std::string out;
  std::string err;
  std::string snapshots;
};

class SharedLibProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(SUITE_TEST_TMP) / "sharedlib_e2e" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }

  // Runs the probe with `args`, typing `keys`, with this process's
  // environment less every HTA_ variable; stdin is /dev/null.
  ProbeRun Run(const std::vector<std::string>& args, const std::string& keys) {
    const fs::path key_file = dir_ / "keys";
    std::ofstream(key_file, std::ios::binary) << keys;
    const fs::path snap = dir_ / "snap";
    fs::remove(snap);
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
      if (std::strncmp(*e, "HTA_", 4) != 0) entries.emplace_back(*e);
    }
    entries.push_back("HTA_KEYSCRIPT=" + key_file.string());
    entries.push_back("HTA_SNAPSHOT=" + snap.string());
    entries.push_back("HTA_SNAPSHOT_ATTRS=1");
    entries.push_back("HTA_RESOURCE_DIR=" + (fs::path(SUITE_SOURCE_DIR) / "resources").string());
    std::vector<char*> envp;
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_text{SHAREDLIBPROBE};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = dir_ / "out";
    const fs::path err = dir_ / "err";
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(open("/dev/null", O_RDONLY), 0);
      dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), ReadFile(out), ReadFile(err), ReadFile(snap)};
  }

  void ExpectGolden(const std::string& name, const std::string& actual) {
    suite_test::ExpectMatchesGolden(fs::path("sharedlib") / (name + ".snap"), actual, (dir_ / "snap").string());
  }

  fs::path dir_;
};

TEST_F(SharedLibProbe, InvoiceShownThroughItsLayout) {
  // Nothing typed: the field list waits on the record as shown, then the
  // Escape given after the script's end leaves without writing.
  const ProbeRun r = Run({"layout"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "input_key_code=27\n");
  ExpectGolden("invoice_shown", r.snapshots);
  for (const char* shown : {"V100", "INV-2026-0042", "03/15/26", "1234.56", "04/14/26", "24.69", "50100",
                            "OFFICE SUPPLIES, MARCH"}) {
    EXPECT_NE(r.snapshots.find(shown), std::string::npos) << shown;
  }
  EXPECT_EQ(r.snapshots.find("OFFICE SUPPLIES, MARCH A"), std::string::npos) << "the item is 22 wide";
}

TEST_F(SharedLibProbe, EditedInvoiceChangesOnlyTheEditedFields) {
  const ProbeRun r = Run({"layout"}, ReadFile(fs::path(SUITE_SOURCE_DIR) / "tests/sharedlib/edit_invoice.keys"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "input_key_code=0\n"
            "length=237\n"
            "changed=3 5 29\n"  // invoice date, amount due, hold flag
            "invoice_date=04/01/26\n"
            "amount=1500.00\n"
            "hold=Y\n");
  ExpectGolden("invoice_edited", r.snapshots);
  EXPECT_NE(r.snapshots.find("Invoice saved."), std::string::npos);
}

TEST_F(SharedLibProbe, FailedOpenIsReportedAndLandsInTheModuleMenu) {
  // Nothing typed: the message box waits (snapshot), Escape closes it; the
  // menu waits (snapshot), F10 leaves it.
  const ProbeRun r = Run({"error", (dir_ / "data").string()}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "open_status=2 failing_slot=3\n"
            "trap=2\n"
            "menu_status_word=2\n"
            "menu_choice=324\n");
  ExpectGolden("error_report", r.snapshots);
  const std::size_t box = r.snapshots.find("Error Number  2 2 occurred! file  3");
  const std::size_t menu = r.snapshots.find("ACCOUNTS PAYABLE");
  ASSERT_NE(box, std::string::npos) << r.snapshots;
  ASSERT_NE(menu, std::string::npos) << r.snapshots;
  EXPECT_LT(box, menu) << "the report comes first, then the menu";
}

}  // namespace
