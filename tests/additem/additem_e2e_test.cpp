// The add-item dialog on demo company 01: the PO entry file set opened by
// OpenPOFileSet, the dialog run headless on it with the slots PO entry
// passes, and the company's files read back afterwards.

#include <gtest/gtest.h>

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
#include "tests/support/ap_demo.h"

namespace {

namespace fs = std::filesystem;

class AddItemOnTheDemoCompany : public suite_test::APDemoTest {
 protected:
  void SetUp() override {
    APDemoTest::SetUp();
    if (HasFatalFailure()) return;
    runtime::InstallationResult inst =
        runtime::ParseInstallation(suite_test::ReadWholeFile(dir_ / "hta.cfg"), dir_.string());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt_.installation = inst.installation;
    runtime::FillKeyCodeTable(rt_);
    using namespace runtime::handover;
    runtime::HandOverPut(rt_.HandOver, kRunDate, "03/15/26");
    runtime::HandOverPut(rt_.HandOver, kCompanyCode, "01");
    runtime::HandOverPut(rt_.HandOver, kModulePrefix, "PO");
    runtime::HandOverPut(rt_.HandOver, kProgramGroup, "02");
    runtime::HandOverPut(rt_.HandOver, kTaskNumber, "01");
    runtime::HandOverPut(rt_.HandOver, kTerminalId, "07");
    purchasing::TakeHandOverValues(po_);
    const auto failure = purchasing::OpenPOFileSet(po_);
    ASSERT_FALSE(failure) << failure->code << " " << failure->text;
    setenv("HTA_RESOURCE_DIR", (fs::path(SUITE_SOURCE_DIR) / "resources").c_str(), 1);
  }
  void TearDown() override {
    runtime::CloseFiles(rt_);
    console::shutdown();
    APDemoTest::TearDown();
  }

  // The slots PO entry passes (the inventory files of the PO file set).
  shared::AddItemFiles Files() const {
    return {7, 5, 12, 8, 9, 10, po_.DistributionSlot, po_.SupplementalSlot, po_.PointOfSale,
            po_.StatusOf(shared::module::kAR) == 'Y', po_.StatusOf(shared::module::kAP) == 'Y', po_.RunDate};
  }

  int Run(const std::string& keys, std::string& key) {
    const fs::path script = dir_ / "tmp/additem.keys";
    suite_test::WriteWholeFile(script, keys);
    setenv(console::kEnvConsole, "headless", 1);
    setenv(console::kEnvKeyScript, script.c_str(), 1);
    setenv(console::kEnvSnapshot, (dir_ / "tmp/additem.snap").c_str(), 1);
    console::init("PODUTY1.RTM");
    runtime::ScreenInit(rt_);
    rt_.FieldText = "POHELP";
    shared::AddInventoryItem(rt_, key, Files(), "ACME01", 'L', 4);
    return rt_.InputKeyCode;
  }

  // Every key of the slot's file under key `k`, trailing blanks cut.
  std::vector<std::string> Keys(int slot, int k, const std::string& prefix) {
    std::vector<std::string> out;
    runtime::FileSlotEntry& s = rt_.Files.slots[static_cast<std::size_t>(slot)];
    rt_.Files.FileSlot = static_cast<std::int16_t>(slot);
    s.SlotKeyNumber = static_cast<std::int16_t>(k);
    s.SlotKey = prefix;
    rt_.Files.IsamOpCode = 1;
    for (runtime::IsamOperation(rt_); rt_.StatusWord <= 101 || rt_.StatusWord == 105;
         rt_.Files.IsamOpCode = 2, runtime::IsamOperation(rt_)) {
      if (s.SlotKey.compare(0, prefix.size(), prefix) != 0) break;
      std::string key = s.SlotKey;
      key.erase(key.find_last_not_of(' ') + 1);
      out.push_back(key);
    }
    return out;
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

}  // namespace
