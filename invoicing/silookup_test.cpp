#include "invoicing/silookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/keyfile/catalogue.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/screen_test_util.h"
#include "runtime/text.h"
#include "shared/in_records.h"

namespace invoicing {
namespace {

// The serial numbers of two specific-unit items: METER-DMM has `meters`
// units, PROBE-SET two; the lookup lists the meters as invoice entry asks
// for them (serial number and status, the item ID copied into the field).
class RecordLookupTest : public runtime::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (const char* d : {"SYS", "IN"}) std::filesystem::create_directories(dir_ / d);
    runtime::InstallationResult inst = runtime::ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    rt.installation = inst.installation;
    ASSERT_EQ(keyfile::CreateFromCatalogue(dir_ / "IN/IN01SERL.D01"), keyfile::Status::kDone);
    rt.Files.slots[1] = {"C:\\IN\\IN01SERL.D01", "Serial numbers", 6};
    ASSERT_EQ(runtime::OpenNamedFile(rt).status, 0) << runtime::LastFileProblem(rt);
  }
  void TearDown() override {
    runtime::CloseFiles(rt);
    ScreenTest::TearDown();
  }

  void AddUnits(int meters) {
    for (int k = 1; k <= meters; ++k) Add(meter_, "DMM-" + std::to_string(1000 + k), k == 2 ? 'C' : 'A');
    Add(probe_, "PRB-1", 'A');
    Add(probe_, "PRB-2", 'A');
  }
  void Add(const std::string& item, const std::string& serial, char status) {
    rt.Files.FileSlot = 1;
    runtime::FileSlotEntry& s = rt.Files.slots[1];
    s.SlotKeyNumber = 1;
    s.SlotKey = item;
    s.SlotRecord = shared::EncodeSpecificUnit({item, serial, 12.5, status});
    runtime::RecordAdd(rt);
    ASSERT_EQ(rt.StatusWord, 0);
    runtime::KeyEntryInsert(rt, 2, shared::SerialNumberKey(serial), s.SlotRecordPos);
  }

  // The lookup of the meters' units, `per_page` to a page.
  std::int16_t Lookup(const std::string& keys, std::int16_t per_page) {
    Start(keys);
    rt.MenuLines.fill("");
    rt.MenuLines[0] = "{    }01Y000210745207701@@< SELECT SERIAL NUMBER >";
    rt.Files.FileSlot = 1;
    runtime::FileSlotEntry& s = rt.Files.slots[1];
    s.SlotKeyNumber = 1;
    s.SlotKey = "before";
    s.SlotRecordPos = 4242;
    s.SlotRecord = "record before";
    rt.FieldText = "field before";
    LookupRequest r;
    r.prefix = meter_;
    r.column_start = {1, 20, 53};
    r.column_length = {0, 25, 1};
    r.lines_per_page = per_page;
    r.operation = 1;
    r.key_number = 1;
    r.key_part_start = 2;
    r.key_part_length = 18;
    return RecordLookup(si, r);
  }
  std::string Chosen() const { return shared::DecodeSpecificUnit(rt.Files.slots[1].SlotRecord).SerialNumber; }

  SIState si{rt};
  const std::string meter_ = shared::ItemKey('P', "ELE", "METER-DMM");
  const std::string probe_ = shared::ItemKey('P', "ELE", "PROBE-SET");
};

TEST_F(RecordLookupTest, AChoiceBecomesTheCurrentRecordAndItsKeyPartTheField) {
  AddUnits(3);
  EXPECT_EQ(Lookup("{Down}{Enter}", 12), 2);
  EXPECT_EQ(runtime::TrimRight(Chosen()), "DMM-1002");
  EXPECT_EQ(rt.Files.slots[1].SlotKey, meter_);
  EXPECT_EQ(rt.FieldText, meter_.substr(1, 18));
  // The items: the serial number and its status; the other item's units
  // are not listed.
  console::shutdown();
  Lookup("", 12);
  const std::string shown = Snapshots();
  EXPECT_NE(shown.find("DMM-1002                  - C"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("PRB-1"), std::string::npos) << shown;
}

TEST_F(RecordLookupTest, LeavingGives201AndChangesNoCurrentRecord) {
  AddUnits(3);
  EXPECT_EQ(Lookup("{PgDn}{Esc}", 12), 201);
  const runtime::FileSlotEntry& s = rt.Files.slots[1];
  EXPECT_EQ(s.SlotKey, "before");
  EXPECT_EQ(s.SlotRecordPos, 4242);
  EXPECT_EQ(s.SlotRecord, "record before");
  EXPECT_EQ(rt.FieldText, "field before");
}

TEST_F(RecordLookupTest, PagesForwardAndBackAndKeepsTheLastPageAtTheEnd) {
  struct Case {
    const char* keys;
    const char* chosen;
  } cases[] = {
      // Five units, two to a page.
      {"{PgDn}{Enter}", "DMM-1003"},                    // the second page
      {"{PgDn}{PgDn}{PgDn}{PgDn}{Enter}", "DMM-1005"},  // the last page stays
      {"{PgDn}{PgDn}{PgUp}{Enter}", "DMM-1003"},        // back one page
      {"{PgDn}{PgUp}{PgUp}{Enter}", "DMM-1001"},        // not before the first
      {"{C-PgDn}{Down}{Enter}", "DMM-1005"},            // the last page: the last two units
      {"{PgDn}{PgDn}{C-PgUp}{Enter}", "DMM-1001"},      // the first page again
  };
  AddUnits(5);
  int run = 0;
  for (const Case& c : cases) {
    if (run++ > 0) console::shutdown();
    EXPECT_GE(Lookup(c.keys, 2), 1) << c.keys;
    EXPECT_EQ(runtime::TrimRight(Chosen()), c.chosen) << c.keys;
  }
}

TEST_F(RecordLookupTest, ExactlyOnePageIsKeptOnNextPage) {
  AddUnits(3);
  EXPECT_EQ(Lookup("{PgDn}{Enter}", 3), 1);
  EXPECT_EQ(runtime::TrimRight(Chosen()), "DMM-1001");
}

TEST_F(RecordLookupTest, NoRecordOfThePrefixSaysSoAndOpensNoWindow) {
  Add(probe_, "PRB-1", 'A');
  EXPECT_EQ(Lookup("", 12), 2);
  EXPECT_NE(Snapshots().find("No selections available."), std::string::npos) << Snapshots();
  EXPECT_EQ(rt.Files.slots[1].SlotRecord, "record before");
}

}  // namespace
}  // namespace invoicing
