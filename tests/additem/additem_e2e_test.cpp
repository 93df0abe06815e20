// The add-item dialog on demo company 01: the PO entry file set opened by
// OpenPOFileSet, the dialog run headless on it with the slots PO entry
// passes, and the company's files read back afterwards.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/headless.h"
#include "purchasing/pocommon.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/share_block.h"
#include "runtime/screen_script.h"
#include "shared/inadditm.h"
#include "tests/apkill/writer_kill.h"
#include "tests/support/ap_demo.h"
#include "tests/support/po_entry_files.h"
#include "tests/support/write_tracer.h"

namespace {

namespace fs = std::filesystem;

std::string OpenCompanyOne(const fs::path& root, purchasing::POState& po) {
  return suite_test::OpenPOEntryFiles(root, po);
}

// The slots PO entry passes (the inventory files of the PO file set).
shared::AddItemFiles FilesOfPOEntry(const purchasing::POState& po) {
  return {7, 5, 12, 8, 9, 10, po.DistributionSlot, po.SupplementalSlot, po.PointOfSale,
          po.StatusOf(shared::module::kAR) == 'Y', po.StatusOf(shared::module::kAP) == 'Y', po.RunDate};
}

// The dialog on `keys` (headless, snapshots in root/tmp) for `key`, as PO
// entry opens it; InputKeyCode on return.
int RunDialog(const fs::path& root, purchasing::POState& po, const std::string& keys, std::string& key) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const fs::path script = root / "tmp/additem.keys";
  suite_test::WriteWholeFile(script, keys);
  unsetenv(console::kEnvKeyScriptFd);
  unsetenv(console::kEnvKeysSpent);
  setenv(console::kEnvConsole, "headless", 1);
  setenv(console::kEnvKeyScript, script.c_str(), 1);
  setenv(console::kEnvSnapshot, (root / "tmp/additem.snap").c_str(), 1);
  console::init("PODUTY1.RTM");
  runtime::ScreenInit(rt);
  rt.FieldText = "POHELP";
  shared::AddInventoryItem(rt, key, FilesOfPOEntry(po), "ACME01", 'L', 4);
  const int left = rt.InputKeyCode;
  console::shutdown();
  return left;
}

class AddItemOnTheDemoCompany : public suite_test::APDemoTest {
 protected:
  void SetUp() override {
    APDemoTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(OpenCompanyOne(dir_, po_), "");
  }
  void TearDown() override {
    runtime::CloseFiles(rt_);
    APDemoTest::TearDown();
  }

  int Run(const std::string& keys, std::string& key) { return RunDialog(dir_, po_, keys, key); }

  std::vector<std::string> Keys(int slot, int k, const std::string& prefix) {
    return suite_test::KeysUnder(rt_, slot, k, prefix);
  }

  runtime::RunTimeShareBlock rt_;
  purchasing::POState po_{rt_};
};

// The department question (a new department), page 1 to the current cost
// with costing type L, page 2 with 10 on hand.
std::string LifoProduct() {
  std::string keys = "{Enter}NEW WIDGET{Enter}";
  for (int f = 2; f <= 10; ++f) keys += "{Enter}";
  return keys + "L{Enter}{Enter}2.50{Enter}{F10}{Enter}10{F10}{Enter}";
}

TEST_F(AddItemOnTheDemoCompany, ALifoProductIsAddedToCompanyOnesInventory) {
  ASSERT_EQ(rt_.Files.slots[7].SlotFileName.find("MST.D01") != std::string::npos, true)
      << rt_.Files.slots[7].SlotFileName;
  std::string key = "PZZZNEWWIDGET";
  std::string keys = LifoProduct();
  if (po_.PointOfSale) keys += "{F10}{Enter}{Enter}";
  ASSERT_EQ(Run(keys, key), 0);
  EXPECT_EQ(key, "PZZZNEWWIDGET      ");
  EXPECT_EQ(Keys(7, 1, key), std::vector<std::string>{"PZZZNEWWIDGET"});
  EXPECT_EQ(Keys(7, 3, "PZZZ"), std::vector<std::string>{"PZZZ"});
  EXPECT_EQ(Keys(8, 1, "ZZZNEWWIDGET      L"), std::vector<std::string>{"ZZZNEWWIDGET      L"});
}

TEST_F(AddItemOnTheDemoCompany, AbandoningLeavesCompanyOnesFilesAsTheyWere) {
  const std::vector<std::string> before = Keys(7, 1, "");
  std::string key = "PZZZNEWWIDGET";
  EXPECT_EQ(Run("{Enter}NEW WIDGET{F10}{Enter}10{F8}", key), 2);
  EXPECT_EQ(Keys(7, 1, ""), before);
  EXPECT_TRUE(Keys(7, 3, "PZZZ").empty());
  EXPECT_TRUE(Keys(8, 1, "ZZZ").empty());
}

// The dialog killed at writes spread over the whole run (the reservation,
// serial-free LIFO save: supplement, costing record, master and its keys)
// and run again as the user would: every copy ends in the files of one
// uninterrupted add.
TEST_F(AddItemOnTheDemoCompany, KilledAtAnyWriteAndAddedAgainEndsInTheFilesOfOneAdd) {
  runtime::CloseFiles(rt_);
  std::string keys = LifoProduct();
  if (po_.PointOfSale) keys += "{F10}{Enter}{Enter}";
  const fs::path base = dir_ / "base";
  fs::create_directories(base);
  for (const char* part : {"CO01", "CO02", "sys", "bin", "tmp", "hta.cfg"}) {
    if (fs::exists(dir_ / part)) {
      fs::copy(dir_ / part, base / part, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
  }
  auto add_in = [&](const fs::path& root) {
    runtime::RunTimeShareBlock rt;
    purchasing::POState po(rt);
    if (!OpenCompanyOne(root, po).empty()) _exit(90);
    std::string key = "PZZZNEWWIDGET";
    _exit(RunDialog(root, po, keys, key));
  };

  const fs::path whole = dir_ / "whole";
  apkill_test::CopyInstallation(base, whole);
  const suite_test::TracedRun clean = suite_test::RunTraced(whole / "CO01", 0, [&] { add_in(whole); });
  ASSERT_EQ(clean.run.status, 0);
  ASSERT_FALSE(clean.writes.empty());
  const auto want = apkill_test::FilesOf(whole / "CO01");

  for (const std::size_t at : suite_test::KillPoints(clean.writes, 10)) {
    const fs::path copy = dir_ / ("kill" + std::to_string(at));
    apkill_test::CopyInstallation(base, copy);
    const suite_test::TracedRun killed = suite_test::RunTraced(copy / "CO01", at, [&] { add_in(copy); });
    ASSERT_TRUE(killed.killed) << at;
    const pid_t again = fork();
    if (again == 0) add_in(copy);
    int status = 0;
    waitpid(again, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << at;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "killed at write " << at << " (" << clean.writes[at - 1].call << " "
                                      << clean.writes[at - 1].path << "): the add again";
    EXPECT_EQ(apkill_test::FirstDifference(want, apkill_test::FilesOf(copy / "CO01")), "")
        << "killed at write " << at << " (" << clean.writes[at - 1].call << " " << clean.writes[at - 1].path << ")";
    fs::remove_all(copy);
  }
}

}  // namespace
