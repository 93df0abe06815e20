// A small accounts payable company for the library's tests, built through
// the keyed-file engine: the AP file set of one data generation opened in
// the slots the accounts payable programs use (1 G/L chart, 2 options,
// 3 vendors ... 10 G/L transfers), the field table loaded, and helpers that
// add vendors, chart accounts, invoices and detail lines.

#ifndef HTA_SHARED_AP_FILES_TEST_UTIL_H_
#define HTA_SHARED_AP_FILES_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/keyfile/catalogue.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/screen_test_util.h"
#include "runtime/value_codec.h"
#include "shared/aplib_fields.h"

namespace shared::testing {

// Result is exactly `width` characters, cut or filled with blanks: Pad("V001", 6) gives "V001" and
// two blanks. The record and key helpers below rely on it to keep each part at its fixed offset.
inline std::string Pad(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// Add and Search select a slot by setting rt.Files.FileSlot and leave it selected, with that
// slot's key, record and position changed. A test that goes on to work with another slot must
// select it again.
class ApFilesTest : public runtime::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::filesystem::create_directories(dir_ / "SYS");
    std::filesystem::create_directories(dir_ / "AP");
    // Drive C is mapped to the test directory, so "C:\AP\..." in a slot and dir_ / "AP" name the
    // same place.
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    // The order is the slot number: the first name goes to slot 1, so AP01VEND is slot 3, AP01INV
    // slot 6 and AP01DTL slot 7, the numbers the helpers use.
    static const char* const kFiles[] = {"GL01MST.D01", "APCOMP.D01",  "AP01VEND.D01", "AP01ADDR.D01",
                                         "AP01AUTO.D01", "AP01INV.D01", "AP01DTL.D01",  "AP01JOBC.D01",
                                         "AP01CHKS.D01", "AP01TGLT.D01"};
    for (int slot = 1; slot <= 10; ++slot) {
      const std::string name = kFiles[slot - 1];
      ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / ("AP/" + name)), keyfile::Status::kDone) << name;
      rt.Files.slots[slot].SlotFileName = "C:\\AP\\" + name;
      rt.Files.slots[slot].SlotOpenMode = runtime::open_mode::kKeyed;
    }
    // One call opens what the slots name, so it has to follow the loop that creates the files and
    // fills in name and mode.
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
    // Layouts are loaded for files 2, 3, 6 and 7 only. InitRecord and SetField calls in the
    // helpers depend on them; AddAccount lays out its slot 1 record by hand.
    DefineFieldsFile2(rt, table);
    DefineFieldsFile3(rt, table);
    DefineFieldsFile6(rt, table);
    DefineFieldsFile7(rt, table);
  }
  void TearDown() override {
    runtime::CloseFiles(rt);
    ScreenTest::TearDown();
  }

  // Adds `record` to `slot` under key 1 `key`; returns its position.
  std::int32_t Add(int slot, const std::string& key, const std::string& record) {
    // RecordAdd receives only rt, so the slot, key number, key and record must all be in place
    // before the call.
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    runtime::FileSlotEntry& s = rt.Files.slots[slot];
    s.SlotKeyNumber = 1;
    s.SlotKey = key;
    s.SlotRecord = record;
    runtime::RecordAdd(rt);
    // A failed add marks the test as failed but does not stop it; the position is still returned.
    EXPECT_EQ(rt.StatusWord, 0) << runtime::LastFileProblem(rt);
    return s.SlotRecordPos;
  }

  std::string VendorRecord(const std::string& id, const std::string& name) {
    std::string r;
    InitRecord(table, 3, r);
    SetField(table, 3, 1, Pad(id, 6), r);
    SetField(table, 3, 2, Pad(name, 25), r);
    SetField(table, 3, 3, Pad("1 Main Street", 25), r);
    SetField(table, 3, 7, Pad("555-0100", 14), r);
    return r;
  }
  // The key is padded like field 1 of the record, so "V001" is found again in SlotKey as "V001"
  // with two blanks.
  std::int32_t AddVendor(const std::string& id, const std::string& name) {
    return Add(3, Pad(id, 6), VendorRecord(id, name));
  }

  // A chart account: key = the account key (6) + kind (2).
  void AddAccount(const std::string& account_key, const std::string& kind, const std::string& description) {
    // `account_key` is not padded, so the caller must give all 6 characters: the description
    // follows at offset 6, with blanks up to 296. `kind` goes into the key alone, not into the
    // record.
    std::string r = account_key + Pad(description, 25);
    r.resize(296, ' ');
    Add(1, account_key + kind, r);
  }

  std::int32_t AddInvoice(const std::string& vendor, char kind, const std::string& number) {
    std::string r;
    InitRecord(table, 6, r);
    SetField(table, 6, 1, Pad(vendor, 6), r);
    SetField(table, 6, 2, Pad(number, 23), r);
    // The key is vendor (6), kind (1) and number (23), 30 characters in all. `kind` is not stored
    // in a field of the record here.
    return Add(6, Pad(vendor, 6) + kind + Pad(number, 23), r);
  }

  // The values of one detail line, in the order of fields 1 to 11 and then 13. Field 12 stays as
  // InitRecord made it.
  struct Line {
    std::string vendor;
    std::string invoice;
    std::int32_t link;
    char kind;
    char status;
    std::string check;
    std::int16_t date;
    double amount;
    std::string account;  // 6 digits
    char code;
    double discount;
    std::string generation;
  };
  // Builds the record only; the caller picks the key and passes both to Add. The link, date,
  // amount and discount are stored in packed binary form, while `account` and `generation` are
  // handed on without padding, so give them at full width.
  std::string DetailRecord(const Line& l) {
    std::string r;
    InitRecord(table, 7, r);
    SetField(table, 7, 1, Pad(l.vendor, 6), r);
    SetField(table, 7, 2, Pad(l.invoice, 23), r);
    SetField(table, 7, 3, runtime::MKL(l.link), r);
    SetField(table, 7, 4, std::string(1, l.kind), r);
    SetField(table, 7, 5, std::string(1, l.status), r);
    SetField(table, 7, 6, Pad(l.check, 8), r);
    SetField(table, 7, 7, runtime::MKI(l.date), r);
    SetField(table, 7, 8, runtime::MKD(l.amount), r);
    SetField(table, 7, 9, l.account, r);
    SetField(table, 7, 10, std::string(1, l.code), r);
    SetField(table, 7, 11, runtime::MKD(l.discount), r);
    SetField(table, 7, 13, l.generation, r);
    return r;
  }

  // Positions `slot` by an "at or after" search under key `key_number`.
  std::int16_t Search(int slot, std::int16_t key_number, const std::string& key) {
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    rt.Files.slots[slot].SlotKeyNumber = key_number;
    rt.Files.slots[slot].SlotKey = key;
    // Operation 1 is the "at or after" search: an exact key gives 0, a stop on a later key gives
    // 105.
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    return rt.StatusWord;
  }

  FieldTable table;
};

}  // namespace shared::testing

#endif  // HTA_SHARED_AP_FILES_TEST_UTIL_H_
