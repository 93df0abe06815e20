/*
 * Checks index rebuilding by writing small files through the engine, rebuilding them and reading
 * the new index back, and by running the rebuild program as a separate process. Every test starts
 * with its own scratch directory and an empty file of 20-byte records. The order of change, close,
 * rebuild and reopen matters: a rebuild needs the data file to itself, so a handle left open turns
 * the expected result into kInUse. Positions noted when records are added are then compared with
 * those in the new index.
 */
#include "platform/keyfile/rebuild.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/names.h"
#include "platform/keyfile/test_support.h"

namespace keyfile {
namespace {

using testing::MakeScratchDir;
using testing::SmallDefinition;
using testing::SmallRecord;

// Walks one key from its first entry to its last. kKeyChanged must not stop the walk, since it
// only says that the next entry has another value: over ccc, x01, x01 the two steps give
// kKeyChanged, then kDone. Any other status ends it, so a key without entries gives an empty
// vector.
std::vector<Entry> AllEntries(File* f, int key_number) {
  std::vector<Entry> out;
  Entry e{key_number, ""};
  for (Status st = First(f, &e); st == Status::kDone || st == Status::kKeyChanged; st = Next(f, &e))
    out.push_back(e);
  return out;
}

class RebuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("rebuild");
    path_ = dir_ + "/TEST.D01";
    // A fatal assertion here keeps the test body from running, so the tests can count on the file
    // being there.
    ASSERT_EQ(Create(path_, SmallDefinition()), Status::kDone);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_, path_;
};

TEST_F(RebuildTest, EntriesComeFromTheRecordsAndTheHeader) {
  File* f = nullptr;
  ASSERT_EQ(Open(path_, {}, &f), Status::kDone);
  uint32_t control = 0, a = 0, b = 0, c = 0;
  // The control record is appended without a key being named, so its entries in the new index have
  // to come from its bytes.
  ASSERT_EQ(AppendRecord(f, SmallRecord("CTRL", "ccc"), &control), Status::kDone);
  ASSERT_EQ(AddRecord(f, SmallRecord("BBBB", "x01"), 1, "BBBB", &b), Status::kDone);
  // AAAA goes in after BBBB so that key order and position order differ: key 1 must list a before
  // b, while the two x01 entries of key 2 stand by position, b before a.
  ASSERT_EQ(AddRecord(f, SmallRecord("AAAA", "x01"), 1, "AAAA", &a), Status::kDone);
  ASSERT_EQ(AddRecord(f, SmallRecord("GONE", "x01"), 1, "GONE", &c), Status::kDone);
  ASSERT_EQ(DeleteRecord(f, c), Status::kDone);
  // Entries the programs made that the records do not back up.
  ASSERT_EQ(AddKey(f, {2, "zzz", a}), Status::kDone);
  ASSERT_EQ(AddKey(f, {3, "hh", a}), Status::kDone);
  Close(f);

  RebuildReport report;
  ASSERT_EQ(RebuildIndex(path_, &report), Status::kDone) << LastErrorDetail();
  EXPECT_EQ(report.records, 3u) << "control record included";
  // Three live records with one entry each under keys 1 and 2 make 3 x 2 = 6; the hand-made zzz
  // and hh are not carried over.
  EXPECT_EQ(report.entries, 6u);
  EXPECT_EQ(report.free_slots, 1u);
  EXPECT_EQ(report.keys, 3);
  EXPECT_FALSE(report.torn_tail);

  ASSERT_EQ(Open(path_, {}, &f), Status::kDone) << LastErrorDetail();
  std::vector<std::pair<std::string, uint32_t>> k1, k2;
  for (const Entry& e : AllEntries(f, 1)) k1.emplace_back(e.key, e.position);
  for (const Entry& e : AllEntries(f, 2)) k2.emplace_back(e.key, e.position);
  EXPECT_EQ(k1, (std::vector<std::pair<std::string, uint32_t>>{{"AAAA", a}, {"BBBB", b}, {"CTRL", control}}));
  EXPECT_EQ(k2, (std::vector<std::pair<std::string, uint32_t>>{{"ccc", control}, {"x01", b}, {"x01", a}}));
  EXPECT_TRUE(AllEntries(f, 3).empty()) << "a key without segments gets no entries";
  uint32_t again = 0;
  ASSERT_EQ(AddRecord(f, SmallRecord("NEWW", "x02"), 1, "NEWW", &again), Status::kDone);
  EXPECT_EQ(again, c) << "the deleted slot is offered again";
  Close(f);
}

TEST_F(RebuildTest, DuplicatesOfAUniqueKeyAndATornLastSlot) {
  File* f = nullptr;
  ASSERT_EQ(Open(path_, {}, &f), Status::kDone);
  uint32_t first = 0, second = 0;
  ASSERT_EQ(AddRecord(f, SmallRecord("SAME", "x01"), 1, "SAME", &first), Status::kDone);
  // Key 1 takes no duplicates, so the clash is made in two steps: the record enters under a value
  // of its own and is then overwritten in place.
  ASSERT_EQ(AddRecord(f, SmallRecord("OTHR", "x01"), 1, "OTHR", &second), Status::kDone);
  // A program rewrote the second record with the first one's key value.
  ASSERT_EQ(WriteRecord(f, second, SmallRecord("SAME", "x02")), Status::kDone);
  Close(f);
  // These 13 bytes are fewer than the 20 of a slot, so the file ends inside one. The temporary
  // stream closes at the end of the statement, which writes them out before the rebuild starts.
  std::ofstream(path_, std::ios::binary | std::ios::app) << "half a record";

  RebuildReport report;
  ASSERT_EQ(RebuildIndex(path_, &report), Status::kDone);
  EXPECT_EQ(report.duplicates_dropped, 1u);
  EXPECT_TRUE(report.torn_tail);
  // Both records stay live: the one that loses the clash loses its key 1 entry, not its slot.
  EXPECT_EQ(report.records, 2u);
  ASSERT_EQ(Open(path_, {}, &f), Status::kDone);
  const std::vector<Entry> k1 = AllEntries(f, 1);
  ASSERT_EQ(k1.size(), 1u);
  EXPECT_EQ(k1[0].position, first) << "the lowest position keeps the key";
  uint32_t next = 0;
  ASSERT_EQ(AddRecord(f, SmallRecord("NEXT", "x03"), 1, "NEXT", &next), Status::kDone);
  EXPECT_EQ(next, second + 20) << "the part record was dropped";
  Close(f);
}

// Key 2 is held once per value, as the item master's department key: the
// programs gave the entry of "x01" to the record they added it for.
TEST_F(RebuildTest, AKeyHeldOncePerValueKeepsOneEntryForEachValue) {
  const std::string path = dir_ + "/ONCE.D01";
  FileDefinition d = SmallDefinition();
  d.keys[1].segments.push_back({1, 1, SegmentForm::kFirstOnly});
  ASSERT_EQ(Create(path, d), Status::kDone);
  File* f = nullptr;
  ASSERT_EQ(Open(path, {}, &f), Status::kDone);
  uint32_t a = 0, b = 0, c = 0, e = 0;
  ASSERT_EQ(AddRecord(f, SmallRecord("AAAA", "x01"), 1, "AAAA", &a), Status::kDone);
  ASSERT_EQ(AddRecord(f, SmallRecord("BBBB", "x02"), 1, "BBBB", &b), Status::kDone);
  ASSERT_EQ(AddRecord(f, SmallRecord("CCCC", "x01"), 1, "CCCC", &c), Status::kDone);
  ASSERT_EQ(AddRecord(f, SmallRecord("EEEE", "x01"), 1, "EEEE", &e), Status::kDone);
  // The adds above name only key 1, so key 2 is filled by hand. Giving x01 to c, neither the first
  // (a) nor the last (e) of its records, shows whether the rebuild asked the old index or went by
  // position.
  ASSERT_EQ(AddKey(f, {2, "x01", c}), Status::kDone);
  ASSERT_EQ(AddKey(f, {2, "x02", b}), Status::kDone);
  Close(f);
  // Opens and closes the file on each call, so that it reads the index of the latest rebuild and
  // leaves the file free for the next one.
  auto key2 = [&] {
    std::vector<std::pair<std::string, uint32_t>> out;
    File* g = nullptr;
    EXPECT_EQ(Open(path, {}, &g), Status::kDone) << LastErrorDetail();
    for (const Entry& entry : AllEntries(g, 2)) out.emplace_back(entry.key, entry.position);
    Close(g);
    return out;
  };

  RebuildReport report;
  ASSERT_EQ(RebuildIndex(path, &report), Status::kDone) << LastErrorDetail();
  EXPECT_TRUE(report.old_index_used);
  EXPECT_EQ(key2(), (std::vector<std::pair<std::string, uint32_t>>{{"x01", c}, {"x02", b}}))
      << "the record the programs' entry names keeps it";
  EXPECT_EQ(report.duplicates_dropped, 0u) << "other records of a value are no damage";
  // Four entries under key 1 and one each for x01 and x02 under key 2: 4 + 2 = 6.
  EXPECT_EQ(report.entries, 6u);

  // The index just rebuilt also names c for x01, so it has to go before the choice by position can
  // show.
  std::filesystem::remove(IndexNameFor(path));
  ASSERT_EQ(RebuildIndex(path, &report), Status::kDone) << LastErrorDetail();
  EXPECT_FALSE(report.old_index_used);
  EXPECT_EQ(key2(), (std::vector<std::pair<std::string, uint32_t>>{{"x01", a}, {"x02", b}}))
      << "without an index to ask, the first record of the value";
}

TEST_F(RebuildTest, RefusesADamagedHeaderOrAFileInUseAndKeepsTheOldIndex) {
  File* f = nullptr;
  ASSERT_EQ(Open(path_, {}, &f), Status::kDone);
  uint32_t pos = 0;
  ASSERT_EQ(AddRecord(f, SmallRecord("KEEP", "x01"), 1, "KEEP", &pos), Status::kDone);
  RebuildReport report;
  // The handle f is still open here, which is what makes the exclusive open fail.
  EXPECT_EQ(RebuildIndex(path_, &report), Status::kInUse);
  Close(f);

  std::fstream io(path_, std::ios::binary | std::ios::in | std::ios::out);
  io.seekp(8);
  io.put(21);  // the record length, now against the checksum
  io.close();
  EXPECT_EQ(RebuildIndex(path_, &report), Status::kDamaged);
  EXPECT_NE(LastErrorDetail().find("damaged header"), std::string::npos) << LastErrorDetail();
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/TEST.K01"));
  EXPECT_EQ(RebuildIndex(dir_ + "/NONE.D01", &report), Status::kNotFound);
}

// Runs a command line through the shell, with standard error merged into the output, and returns
// its exit status, or -1 when it could not be started or was ended by a signal. The output is read
// to its end before pclose waits, so the command is not cut off while still writing.
int RunCommand(const std::string& command, std::string* out) {
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  out->clear();
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out->append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RebuildTest, TheRebuildProgramTakesAPatternAndReports) {
  const std::string program = std::string(SUITE_BIN_DIR) + "/REBUILD.EXE";
  ASSERT_TRUE(std::filesystem::exists(program)) << "build the rebuild program first";
  ASSERT_EQ(Create(dir_ + "/TEST.D02", SmallDefinition()), Status::kDone);
  File* f = nullptr;
  ASSERT_EQ(Open(dir_ + "/TEST.D02", {}, &f), Status::kDone);
  uint32_t pos = 0;
  ASSERT_EQ(AddRecord(f, SmallRecord("ONE1", "x01"), 1, "ONE1", &pos), Status::kDone);
  Close(f);
  std::string out;
  // The quotes keep the shell from expanding the pattern, so the program does the matching itself,
  // and the lower-case name shows that letter case is ignored. TEST.D01 comes from SetUp and is
  // empty, hence its 0 records.
  EXPECT_EQ(RunCommand(program + " '" + dir_ + "/test.D0?'", &out), 0) << out;
  EXPECT_NE(out.find("TEST.D01: 0 records"), std::string::npos) << out;
  EXPECT_NE(out.find("TEST.D02: 1 records of 20 bytes"), std::string::npos) << out;

  std::ofstream(dir_ + "/BROKEN.D01", std::ios::binary) << std::string(200, 'z');
  EXPECT_EQ(RunCommand(program + " " + dir_ + "/BROKEN.D01", &out), 2);
  EXPECT_NE(out.find("damaged header"), std::string::npos) << out;
  EXPECT_EQ(RunCommand(program + " " + dir_ + "/NOTHING*.D01", &out), 2);
  EXPECT_NE(out.find("no data file matches"), std::string::npos) << out;
  // A call without arguments gives 1, apart from the 2 of a file that failed or was not found.
  EXPECT_EQ(RunCommand(program, &out), 1);
}

}  // namespace
}  // namespace keyfile
