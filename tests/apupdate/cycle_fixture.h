// A copy of the demo company with a printed check run waiting for the
// update, made the way the payment cycle makes it: the automatic payment
// selection, then one payment line per selected document written to the
// check file as check printing writes it (one check number per vendor).
// The AP file set is opened in the slots of the AP tasks; Snapshot reads
// every file back by key, so that two runs can be compared record by record.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "payables/apchkprn.h"
#include "payables/apchkupd.h"
#include "payables/appayinv.h"
#include "platform/keyfile/definition.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/numbers.h"
#include "runtime/screen_test_util.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/ap_field_numbers.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "shared/aplib_fields.h"
#include "tools/demo/demo_company.h"

namespace apupdate_test {

namespace fs = std::filesystem;
using shared::GetField;

inline constexpr const char* kBases[] = {"VEND", "ADDR", "AUTO", "INV", "DTL", "JOBC", "CHKS", "TGLT"};

// The installation of the copy; hta reads the same settings.
inline constexpr const char* kSettings = "program_dir = bin\nsystem_dir = sys\ndrive.C = .\nterminal = 07\n";

inline std::int16_t Day(int y, int m, int d) { return *runtime::CivilToDayNumber({y, m, d}); }

// What one vendor's check paid, as written to the check file.
struct WrittenCheck {
  std::string vendor;
  double number = 0;
  double paid = 0;      // sum of amounts paid (positive)
  double discount = 0;  // sum of discounts
  int lines = 0;
};

class CycleTest : public runtime::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::string pattern = std::string(SUITE_TEST_TMP) + "/apupdate.XXXXXX";
    fs::create_directories(SUITE_TEST_TMP);
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "sys");
    runtime::InstallationResult inst = runtime::ParseInstallation(kSettings, root_.string());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    std::string error;
    ASSERT_TRUE(demo::BuildDemo(rt.installation, &error)) << error;
    shared::DefineFieldsFile2(rt, table);
    shared::DefineFieldsFile3(rt, table);
    shared::DefineFieldsFile6(rt, table);
    shared::DefineFieldsFile7(rt, table);
  }
  void TearDown() override {
    runtime::CloseFiles(rt);
    std::error_code ec;
    fs::remove_all(root_, ec);
    ScreenTest::TearDown();
  }

  // The company's AP folder inside copy `copy` ("" = the original).
  fs::path APDir(const std::string& copy = "") const {
    return (copy.empty() ? root_ : root_ / copy) / "CO01" / "AP";
  }
  std::string DosDir(const std::string& copy) const {
    return copy.empty() ? "C:\\CO01\\AP\\" : "C:\\" + copy + "\\CO01\\AP\\";
  }

  // Opens the AP file set of copy `copy` in slots 1-10.
  void OpenSet(const std::string& copy = "") {
    runtime::CloseFiles(rt);
    const std::string dir = DosDir(copy);
    rt.Files.slots[1].SlotFileName = "COMP.D@@";
    rt.Files.slots[2].SlotFileName = dir + "APCOMP.D01";
    for (int slot = 3; slot <= 10; ++slot) {
      rt.Files.slots[slot].SlotFileName = dir + "AP01" + kBases[slot - 3] + ".D01";
    }
    for (int slot = 1; slot <= 10; ++slot) rt.Files.slots[slot].SlotOpenMode = runtime::open_mode::kKeyed;
    rt.Files.slots[11].SlotFileName.clear();
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
  }

  payables::CheckUpdateSetup Setup(const std::string& copy = "") {
    payables::CheckUpdateSetup setup;
    setup.generation = "01";
    setup.check_file_name = DosDir(copy) + "AP01CHKS.D01";
    setup.check_file_title = "Accounts Payable Temp Check File 03/15/26";
    setup.accounts = payables::ReadPostingAccounts(rt, table);
    return setup;
  }

  // The automatic selection of everything due by the end of April, then one
  // check per vendor (numbers from 1001 on), as check printing writes them.
  std::vector<WrittenCheck> SelectAndPrint() {
    payables::PaymentRun run = payables::DefaultPaymentRun(Day(2026, 3, 15), "01");
    run.due_date = Day(2026, 4, 30);
    run.ending_discount_date = Day(2026, 4, 30);
    run.control = payables::ReadSelectionControl(rt);
    payables::StartPaymentRun(rt, table, run, true, false);
    EXPECT_EQ(rt.StatusWord, 0);

    const std::string options = shared::ReadModuleRecord(rt, shared::kOptionsSlot);
    std::vector<WrittenCheck> checks;
    std::vector<std::pair<std::int32_t, std::string>> selected;
    runtime::FileSlotEntry& slot = rt.Files.slots[shared::kInvoiceSlot];
    rt.Files.FileSlot = shared::kInvoiceSlot;
    slot.SlotKeyNumber = payables::kSelectionKey;
    slot.SlotKey.clear();
    rt.Files.IsamOpCode = 0;
    runtime::IsamOperation(rt);
    while (rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged) {
      runtime::RecordRead(rt);
      selected.emplace_back(slot.SlotRecordPos, slot.SlotRecord);
      rt.Files.IsamOpCode = 2;
      runtime::IsamOperation(rt);
    }
    rt.StatusWord = 0;
    for (const auto& [position, record] : selected) {
      payables::PaymentLine line;
      line.vendor = GetField(table, 6, shared::inv::kVendor, record);
      line.invoice = GetField(table, 6, shared::inv::kNumber, record);
      line.type = GetField(table, 6, shared::inv::kType, record)[0];
      line.link = position;
      if (checks.empty() || checks.back().vendor != line.vendor) {
        checks.push_back({line.vendor, 1001.0 + static_cast<double>(checks.size()), 0, 0, 0});
      }
      line.check_number = checks.back().number;
      line.check_date = Day(2026, 3, 15);
      line.amount = runtime::CVD(GetField(table, 6, shared::inv::kAmountToPay, record));
      if (GetField(table, 6, shared::inv::kDiscountTaken, record) == "Y") {
        line.discount = runtime::CVD(GetField(table, 6, shared::inv::kDiscount, record));
      }
      const int ap_code = std::max(1, static_cast<int>(runtime::NumberValue(GetField(table, 6, shared::inv::kAPCode, record))));
      line.ap_account = static_cast<std::int32_t>(
          runtime::NumberValue(GetField(table, 2, shared::opt::kFirstAPAccount + ap_code - 1, options)));
      line.cash_code = 1;
      payables::WritePaymentDetail(rt, table, line, "01");
      EXPECT_EQ(rt.StatusWord, 0);
      checks.back().paid = shared::FnRound2(checks.back().paid + shared::FnRound2(line.amount));
      checks.back().discount = shared::FnRound2(checks.back().discount + shared::FnRound2(line.discount));
      ++checks.back().lines;
    }
    return checks;
  }

  // Every file of copy `copy` read by key: "file key-number key | record".
  // The vendor file's control record is included.
  std::vector<std::string> Snapshot(const std::string& copy = "") {
    std::vector<std::string> lines;
    for (const char* base : kBases) {
      const fs::path path = APDir(copy) / (std::string("AP01") + base + ".D01");
      keyfile::File* file = nullptr;
      keyfile::OpenOptions options;
      options.mode = keyfile::OpenMode::kSharedRead;
      EXPECT_EQ(keyfile::Open(path.string(), options, &file), keyfile::Status::kDone) << path;
      if (file == nullptr) continue;
      const std::size_t keys = keyfile::Definition(file).keys.size();
      for (std::size_t k = 1; k <= keys; ++k) {
        keyfile::Entry e;
        e.key_number = static_cast<int>(k);
        keyfile::Status s = keyfile::First(file, &e);
        while (s == keyfile::Status::kDone || s == keyfile::Status::kKeyChanged) {
          std::string record;
          keyfile::ReadRecord(file, e.position, &record);
          lines.push_back(std::string(base) + " " + std::to_string(k) + " " + e.key + " | " + record);
          s = keyfile::Next(file, &e);
        }
      }
      if (std::string(base) == "VEND") {
        std::string control;
        keyfile::ReadRecord(file, keyfile::ControlPosition(keyfile::RecordLength(file)), &control);
        lines.push_back("VEND control | " + control);
      }
      keyfile::Close(file);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // Copies the company's AP folder to copy `copy`.
  void CopyAP(const std::string& copy) {
    fs::create_directories(root_ / copy / "CO01");
    fs::copy(APDir(), APDir(copy), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  fs::path root_;

 public:
  shared::FieldTable table;
};

}  // namespace apupdate_test
