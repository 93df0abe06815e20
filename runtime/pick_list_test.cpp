/*
 * Drives FilePickList with scripted keystrokes and compares its result, the chosen line, the file
 * slot and the menu lines with the expected ones. The fixture fills an in-memory source and a
 * valid request before each test, and a test then changes only the fields it is about. Start is
 * given the keys before the list is opened, since the list takes its input from them. The last
 * test swaps the in-memory source for a real keyed file read through SlotPickSource, to show that
 * both kinds of source page alike.
 */
#include "runtime/pick_list.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "platform/console/keys.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/file_table.h"
#include "runtime/installation.h"
#include "runtime/menu.h"
#include "runtime/screen_test_util.h"

namespace runtime {
namespace {

using testing::TrapDetail;

// Entries of one key in memory, in (key, position) order.
class TableSource : public PickListSource {
 public:
  void Add(std::string key, std::string record, std::int32_t position) {
    // The position is part of the map key, so equal keys can stand side by side; adding the same
    // key and position again replaces the record.
    table_[{std::move(key), position}] = std::move(record);
  }
  bool Seek(std::string_view key, std::int32_t position, PickEntry& entry) override {
    // Lands on the first entry at or after (key, position), which need not have the key asked for.
    // Next goes on from the iterator set here.
    at_ = table_.lower_bound({std::string(key), position});
    return Give(entry);
  }
  bool Next(PickEntry& entry) override {
    // At the end the iterator must not be advanced, so repeated calls keep returning false.
    if (at_ == table_.end()) return false;
    ++at_;
    return Give(entry);
  }

 private:
  bool Give(PickEntry& entry) {
    if (at_ == table_.end()) return false;
    entry = {at_->first.first, at_->second, at_->first.second};
    return true;
  }
  // Declared before at_, whose initializer calls table_.end().
  std::map<std::pair<std::string, std::int32_t>, std::string> table_;
  std::map<std::pair<std::string, std::int32_t>, std::string>::iterator at_ = table_.end();
};

// Eight entries lie between the start and end keys: seven assets plus a second A00003. With three
// rows they make pages of 3, 3 and 2 lines: A00001, A00002, A00003 (900); A00003 (1200), A00004,
// A00005; A00006, A00007.
class PickList : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Assets by class + asset code; one asset code twice (duplicates by position).
    const char* names[] = {"DESK", "CHAIR", "LAMP", "SHELF", "TABLE", "SAFE", "FAN"};
    for (int i = 0; i < 7; ++i) {
      const std::string code = "A0000" + std::to_string(i + 1);
      source.Add("OF" + code, code + std::string(names[i]) + "      ", 1000 + 100 * i);
    }
    // Added after the A00003 at 1200 but with the lower position 900, so the order shown comes
    // from the sorting and not from the order of adding.
    source.Add("OF" + std::string("A00003"), "A00003LAMP TWO ", 900);
    // Lies past the end key, so it must never show up on the last page.
    source.Add("ZZ" + std::string("Z00001"), "Z00001OTHER    ", 5000);
    request.spec = "01Y000210719176001@@< SELECT ASSET >";
    request.start_key = "OF";
    // "~" sorts after the letters and digits used in the codes, so this bound takes in every key
    // that starts with OF.
    request.end_key = "OF~~~~~~";
    // Start positions count from 1: bytes 3-8 of "OFA00001" give "A00001", and bytes 7-14 of the
    // record give "DESK" padded to 8.
    request.key_part_start = 3;
    request.key_part_length = 6;
    request.text_start = 7;
    request.text_length = 8;
    request.rows = 3;
    rt.Files.FileSlot = 4;
  }
  TableSource source;
  PickListRequest request;
  std::string line;
};

TEST_F(PickList, PagesAndChooses) {
  const struct {
    const char* keys;
    std::int16_t result;
    const char* key;     // the slot's key after it
    std::int32_t position;
    const char* line;
  } cases[] = {
      {"{Enter}", 1, "OFA00001", 1000, " A00001 - DESK    "},
      // Duplicates come in position order: 900 before 1200.
      {"{Down}{Down}{Enter}", 3, "OFA00003", 900, " A00003 - LAMP TWO"},
      {"{PgDn}{Enter}", 1, "OFA00003", 1200, " A00003 - LAMP    "},
      {"{PgDn}{PgDn}{Down}{Enter}", 2, "OFA00007", 1600, " A00007 - FAN     "},
      // Past the last page the same page stays; PgUp goes back page by page.
      {"{PgDn}{PgDn}{PgDn}{PgUp}{Enter}", 1, "OFA00003", 1200, " A00003 - LAMP    "},
      {"{PgDn}{PgDn}{C-PgUp}{Enter}", 1, "OFA00001", 1000, " A00001 - DESK    "},
      {"{Esc}", kMenuLeft, "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    // Cleared for each case so that a choice left by the case before cannot satisfy the checks,
    // and so that {Esc} can be seen to leave the slot alone.
    rt.Files.slots[4].SlotKey.clear();
    rt.Files.slots[4].SlotRecordPos = 0;
    line.clear();
    EXPECT_EQ(FilePickList(rt, request, source, line), c.result);
    EXPECT_EQ(rt.Files.slots[4].SlotKey, c.key);
    EXPECT_EQ(rt.Files.slots[4].SlotRecordPos, c.position);
    EXPECT_EQ(line, c.line);
    EXPECT_FALSE(rt.screen.menu.shown);  // closed on every way out
    console::shutdown();
  }
}

TEST_F(PickList, PageSizesTheSpec) {
  Start("{PgDn}{PgDn}");
  request.rows = 3;
  FilePickList(rt, request, source, line);
  // The last page holds two lines: count 02 and bottom row top + 2 + 1.
  EXPECT_EQ(rt.MenuLines[0], "01Y0002107191060" "0102< SELECT ASSET >");
  EXPECT_EQ(rt.MenuLines[2], " A00007 - FAN     ");
  // The earlier pages had three lines, so an empty third line shows that nothing of them is left
  // behind.
  EXPECT_EQ(rt.MenuLines[3], "");
}

TEST_F(PickList, EmptyListSaysSoAndLeaves) {
  Start("");
  // Seeking "QQ" still succeeds, because it lands on the ZZ entry. Only the comparison with the
  // end key makes this list empty.
  request.start_key = "QQ";
  request.end_key = "QQ~~~~~~";
  EXPECT_EQ(FilePickList(rt, request, source, line), kMenuLeft);
  EXPECT_NE(Snapshots().find("No selections available."), std::string::npos) << Snapshots();
}

TEST_F(PickList, FunctionKeyOfTheSpecLeaves) {
  // F2 comes first in the input, so a result of F10 shows that F2 did not end the list under this
  // spec.
  Start("{F2}{F10}");
  request.spec = "{  0}" + request.spec;
  EXPECT_EQ(FilePickList(rt, request, source, line), console::key::kF10);
}

TEST_F(PickList, BadRequestsAreRefusedBeforeAnythingIsShown) {
  Start("");
  request.rows = 0;
  EXPECT_NE(TrapDetail([&] { FilePickList(rt, request, source, line); }), "");
  // Made valid again so that the second refusal can come only from the short spec.
  request.rows = 3;
  request.spec = "01Y";
  EXPECT_NE(TrapDetail([&] { FilePickList(rt, request, source, line); }), "");
  EXPECT_EQ(Row(11), "");
}

TEST_F(PickList, OverAKeyOfAnOpenFileSlot) {
  // A file of 20-byte records whose key 2 (bytes 5-7) allows duplicates.
  std::filesystem::create_directories(dir_ / "SYS");
  const InstallationResult inst = ParseInstallation("system_dir = SYS\ndrive.C = .\n", dir_.path());
  ASSERT_TRUE(inst.ok) << inst.error;
  rt.installation = inst.installation;
  keyfile::FileDefinition d;
  d.record_length = 20;
  d.keys.push_back({4, false, 0, {{1, 4}}});
  // Key 2 is declared as allowing duplicates because three of the four records below share OFF.
  d.keys.push_back({3, true, 0, {{5, 3}}});
  ASSERT_EQ(keyfile::Create(dir_ / "SYS/CLASS.D01", d), keyfile::Status::kDone);
  FileSlotEntry& slot = rt.Files.slots[1];
  slot.SlotFileName = "CLASS.D01";
  slot.SlotOpenMode = open_mode::kKeyed;
  ASSERT_EQ(OpenNamedFile(rt).status, 0) << LastFileProblem(rt);
  rt.Files.FileSlot = 1;
  // Each record is added under key 1 first; the slot's key fields are then set again to enter the
  // same record under key 2.
  for (const char* record : {"0001OFFDesks", "0002OFFChairs", "0003LABScopes", "0004OFFLamps"}) {
    slot.SlotKeyNumber = 1;
    slot.SlotKey = std::string(record).substr(0, 4);
    slot.SlotRecord = record;
    RecordAdd(rt);
    ASSERT_EQ(rt.StatusWord, 0) << LastFileProblem(rt);
    slot.SlotKeyNumber = 2;
    slot.SlotKey = std::string(record).substr(4, 3);
    KeyEntryAdd(rt);
    ASSERT_EQ(rt.StatusWord, 0) << LastFileProblem(rt);
  }

  Start("{Down}{Down}{Enter}");
  slot.SlotKeyNumber = 2;
  SlotPickSource file(rt);
  PickListRequest r;
  r.spec = "01Y000210719176001@@< SELECT CLASS >";
  // "LAB" sorts before "M", so the list begins at the first OFF entry although no key equals "M".
  r.start_key = "M";      // from the first key at or after "M"
  r.end_key = "OFF";
  r.key_part_length = 3;
  r.text_start = 1;
  r.text_length = 12;
  r.rows = 5;
  EXPECT_EQ(FilePickList(rt, r, file, line), 3);
  // Only the three OFF entries are listed, in record-position order; the
  // third is the lamps.
  EXPECT_EQ(rt.MenuLines[1], " OFF - 0001OFFDesks");
  EXPECT_EQ(rt.MenuLines[4], "");
  EXPECT_EQ(line, " OFF - 0004OFFLamps");
  EXPECT_EQ(slot.SlotKey, "OFF");
  RecordRead(rt);
  // All three entries have the key OFF, so reading back record 0004 shows that the slot stands on
  // the chosen entry and not just on the first with that key.
  EXPECT_EQ(slot.SlotRecord.substr(0, 12), "0004OFFLamps");
  CloseFiles(rt);
}

}  // namespace
}  // namespace runtime
