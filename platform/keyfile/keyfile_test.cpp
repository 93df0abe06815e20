/*
 * Exercises the keyed-file engine through its public calls, each test working on real files in a
 * scratch directory that is removed at the end. The fixture creates a data file and its index,
 * opens the pair and offers a helper that adds a record with two of its three keys; a derived
 * fixture adds four records whose positions the tests then compare against. The tests cover slot
 * placement and reuse, key searches and walks, refused calls, opening modes, damaged or mismatched
 * files, record locks, and headerless files addressed by record number. With records of 20 bytes
 * the control slot is at 140, so the first record added goes to 160 and the next to 180.
 */
#include "platform/keyfile/keyfile.h"

#include <gtest/gtest.h>
#include <lmdb.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/keyfile/header.h"
#include "platform/keyfile/test_support.h"

namespace keyfile {
namespace {

using testing::MakeScratchDir;
using testing::SmallDefinition;
using testing::SmallRecord;

// Asks the file system rather than the engine, so a test sees whether a call really changed the
// length of the file.
uint64_t SizeOf(const std::string& path) { return std::filesystem::file_size(path); }

// Gives each test its own directory and an open, empty file in f_. A test that closes the file
// itself sets f_ to nullptr, so that TearDown does not close the same File twice.
class KeyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("keyfile");
    path_ = dir_ + "/TEST.D01";
    // Create leaves nothing open, so the Open that follows is a separate step. Both are asserted
    // because a test body would otherwise run with f_ null.
    ASSERT_EQ(Create(path_, SmallDefinition()), Status::kDone) << LastErrorDetail();
    ASSERT_EQ(Open(path_, {}, &f_), Status::kDone) << LastErrorDetail();
  }
  // The file is closed before its directory is removed. f_ may be null here, so the tests count on
  // Close accepting a null File.
  void TearDown() override {
    Close(f_);
    std::filesystem::remove_all(dir_);
  }
  // Adds a record with its key 1 entry in one call, then the key 2 entry in a second call, which
  // needs the position the first one returned. Key 3 gets no entry, so it stays empty unless a
  // test fills it. The checks are EXPECT because the ASSERT macros return without a value and
  // cannot be used in a function that returns one.
  uint32_t Add(const std::string& k1, const std::string& k2) {
    uint32_t pos = 0;
    EXPECT_EQ(AddRecord(f_, SmallRecord(k1, k2), 1, k1, &pos), Status::kDone) << LastErrorDetail();
    Entry e{2, k2, pos};
    EXPECT_EQ(AddKey(f_, e), Status::kDone);
    return pos;
  }
  std::string dir_, path_;
  File* f_ = nullptr;
};

// The control position is the smallest multiple of the record length that is not below 128. A
// length of 50 gives 150, since 100 is too low; 127 gives 254, since one slot ends just short of
// 128; a length of 128 or more gives the length itself.
TEST(ControlPositionTest, FirstSlotAtOrAfterByte128) {
  const struct {
    uint32_t length, control;
  } cases[] = {{50, 150}, {128, 128}, {277, 277}, {1, 128}, {127, 254}, {750, 750}};
  for (const auto& c : cases) EXPECT_EQ(ControlPosition(c.length), c.control) << c.length;
}

TEST_F(KeyFileTest, CreationWritesHeaderUpToTheControlRecord) {
  // A new file ends where the control slot would begin, at 140 for records of 20 bytes: the slot
  // is reserved but not yet written.
  EXPECT_EQ(SizeOf(path_), ControlPosition(20));
  // The definition is read back through the open file, so this checks that the lengths, the
  // duplicates flag and the segments survive the trip through the header.
  FileDefinition def = Definition(f_);
  EXPECT_EQ(def.record_length, 20u);
  ASSERT_EQ(def.keys.size(), 3u);
  EXPECT_EQ(def.keys[1].length, 3);
  EXPECT_TRUE(def.keys[1].duplicates);
  EXPECT_EQ(def.keys[0].segments[0].length, 4);
}

TEST_F(KeyFileTest, AddsNeverTakeTheControlSlotAndReuseDeletedSlots) {
  // The smallest multiple of 20 not below 128 is 7 * 20.
  const uint32_t control = ControlPosition(20);  // 140
  const uint32_t a = Add("AAAA", "x01");
  const uint32_t b = Add("BBBB", "x01");
  EXPECT_EQ(a, control + 20);
  EXPECT_EQ(b, control + 40);
  // Deleting marks the slot by setting its first byte to 255 and leaves it readable. The next add
  // takes that slot, at 160, before the file grows again, which is why DDDD lands at 200 and not
  // 220.
  ASSERT_EQ(DeleteRecord(f_, a), Status::kDone);
  std::string rec;
  ASSERT_EQ(ReadRecord(f_, a, &rec), Status::kDone);
  EXPECT_EQ(static_cast<unsigned char>(rec[0]), 255);
  const uint32_t c = Add("CCCC", "x02");
  EXPECT_EQ(c, a) << "the deleted slot is reused";
  EXPECT_EQ(Add("DDDD", "x02"), control + 60);
  // The control record is written by position and read like any record.
  ASSERT_EQ(WriteRecord(f_, control, SmallRecord("CTRL", "000")), Status::kDone);
  ASSERT_EQ(ReadRecord(f_, control, &rec), Status::kDone);
  EXPECT_EQ(rec.substr(0, 4), "CTRL");
  // The control slot can be read and written by position but not deleted; a deleted slot is
  // offered to later adds, and this one must never hold an ordinary record.
  EXPECT_EQ(DeleteRecord(f_, control), Status::kBadArgument);
}

// Unlike AddRecord, AppendRecord on a new file takes the control slot itself, at 140. That is how
// a program writes its control record first; the add that follows then finds the slot filled and
// goes to 160.
TEST_F(KeyFileTest, AppendTakesTheNextSlotAndReservesTheControlRecord) {
  uint32_t pos = 0;
  ASSERT_EQ(AppendRecord(f_, SmallRecord("    ", "   "), &pos), Status::kDone);
  EXPECT_EQ(pos, ControlPosition(20));
  EXPECT_EQ(Add("AAAA", "x01"), pos + 20);
}

TEST_F(KeyFileTest, RefusedAddsWriteNothing) {
  Add("AAAA", "x01");
  // One record has been added, so the file is 180 bytes long here.
  const uint64_t size = SizeOf(path_);
  uint32_t pos = 0;
  // The key is passed beside the record and is not compared with the record's bytes: the second
  // case stores key "AAA " for a record that begins with AAAA. The refusals are a duplicate of a
  // unique key, a key longer than 4, a record one byte short, a first byte of 0xFF, which would
  // read as a deleted slot, and a key number above the three defined.
  const struct {
    std::string record;
    int key_number;
    std::string key;
    Status want;
  } cases[] = {
      {SmallRecord("AAAA", "zzz"), 1, "AAAA", Status::kDuplicate},
      {SmallRecord("AAAA", "zzz"), 1, "AAA", Status::kDone},  // "AAA " is another key
      {SmallRecord("EEEE", "zzz"), 1, "EEEEE", Status::kBadArgument},
      {SmallRecord("EEEE", "zzz").substr(0, 19), 1, "EEEE", Status::kBadArgument},
      {"\xFF" + SmallRecord("EEEE", "zzz").substr(1), 1, "EEEE", Status::kBadArgument},
      {SmallRecord("EEEE", "zzz"), 4, "EE", Status::kBadArgument},
  };
  // Runs along with the table: it stays at 180 for the duplicate, becomes 200 after the one
  // accepted add, and must not move for the refusals after it. Without this a refused add that
  // still wrote its record would go unnoticed.
  uint64_t expected = size;
  for (const auto& c : cases) {
    EXPECT_EQ(AddRecord(f_, c.record, c.key_number, c.key, &pos), c.want) << c.key;
    if (c.want == Status::kDone) expected += 20;
    EXPECT_EQ(SizeOf(path_), expected) << c.key;
  }
  // The search key is given short as well; it is padded before the comparison, and the entry comes
  // back with the padded form.
  Entry e{1, "AAA"};
  EXPECT_EQ(FindEqual(f_, &e), Status::kDone);
  EXPECT_EQ(e.key, "AAA ") << "a short key is stored blank-padded";
}

// The keyed operations against one small index:
//   key 1: "AB01" "AB02" "AC01"           key 2: "x01" (3 records) "y05"
//   key 3: empty
class ContractTest : public KeyFileTest {
 protected:
  // The positions come out as 160, 180, 200 and 220. Key 2 orders by value and then by position,
  // so its walk is p_[0], p_[2], p_[3] under x01 and then p_[1] under y05, which differs from the
  // order of adding. The tests below rely on that difference.
  void SetUp() override {
    KeyFileTest::SetUp();
    p_[0] = Add("AB01", "x01");
    p_[1] = Add("AB02", "y05");
    p_[2] = Add("AC01", "x01");
    p_[3] = Add("AC02", "x01");
    // key 1 of the fourth record is removed so that key 1 has three entries
    ASSERT_EQ(RemoveKey(f_, {1, "AC02", p_[3]}), Status::kDone);
  }
  // Positions in order of adding; the expected results name them by index.
  uint32_t p_[4];
};

// One call of KeyOperation with its input and expected outcome. The position in the input entry is
// filled in later from in_pos, because the real positions are known only once the fixture has run.
struct Case {
  const char* name;
  int op;  // a KeyOp code
  Entry in;
  Status want;
  std::string key;  // expected key after the operation (when found)
  int pos_index;    // expected position: index into p_, -1 when not checked
};

// Next and Previous answer kDone while the key value stays the same and kKeyChanged when it moves
// to another value, so both count as an entry found. From x01 at p_[0], next gives x01 at p_[2]
// with kDone; from x01 at p_[3], it gives y05 at p_[1] with kKeyChanged. A search answers
// kNotExact when it lands on a later key than the one asked for, or on one that only begins with
// it.
TEST_F(ContractTest, EachOperationAndStatus) {
  const Case cases[] = {
      {"first", 0, {1, ""}, Status::kDone, "AB01", 0},
      {"first of an empty key", 0, {3, ""}, Status::kEndOfIndex, "", -1},
      {"at or after, full-length equal", 1, {1, "AB02"}, Status::kDone, "AB02", 1},
      {"at or after, prefix match is not exact", 1, {1, "AB"}, Status::kNotExact, "AB01", 0},
      {"at or after, between keys", 1, {1, "AB03"}, Status::kNotExact, "AC01", 2},
      {"at or after, nothing after", 1, {1, "B"}, Status::kEndOfIndex, "", -1},
      {"at or after, key too long", 1, {1, "AB011"}, Status::kBadArgument, "", -1},
      {"at or after, no such key number", 1, {9, "AB"}, Status::kBadArgument, "", -1},
      {"at or after lands on the first duplicate", 1, {2, "x01"}, Status::kDone, "x01", 0},
      {"next, same key value", 2, {2, "x01", 0}, Status::kDone, "x01", 2},
      {"next, key value changed", 2, {2, "x01", 0}, Status::kKeyChanged, "y05", 1},
      {"next past the last entry stays in its key", 2, {1, "AC01", 0}, Status::kEndOfIndex, "", -1},
      {"next, code 3 is next", 3, {1, "AB01", 0}, Status::kKeyChanged, "AB02", 1},
      {"previous, same key value", 5, {2, "x01", 0}, Status::kDone, "x01", 0},
      {"previous, key value changed", 5, {2, "y05", 0}, Status::kKeyChanged, "x01", 3},
      {"previous before the first", 5, {1, "AB01", 0}, Status::kStartOfIndex, "", -1},
      {"previous, code 7 is previous", 7, {1, "AC01", 0}, Status::kKeyChanged, "AB02", 1},
      {"re-find an entry", 4, {2, "x01", 0}, Status::kDone, "x01", 0},
      {"re-find at another position", 4, {2, "x01", 0}, Status::kEndOfIndex, "", -1},
      {"last", 6, {1, ""}, Status::kDone, "AC01", 2},
      {"last of an empty key", 6, {3, ""}, Status::kEndOfIndex, "", -1},
      {"unknown code", 8, {1, ""}, Status::kBadArgument, "", -1},
  };
  // Positions of the input entries, which depend on the adds above.
  const uint32_t in_pos[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, p_[0], p_[3], p_[2], p_[0],
                             p_[2], p_[1], p_[0], p_[2], p_[0], p_[1] + 1, 0, 0, 0};
  // The two arrays are matched by index, so a case added or removed in one needs the same change
  // in the other. This catches a difference in length, not a difference in order.
  static_assert(std::size(in_pos) == std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // A copy, because the operation writes the entry it finds back into its argument and c.in is
    // still needed for the key number check.
    Entry e = c.in;
    e.position = in_pos[i];
    EXPECT_EQ(KeyOperation(f_, c.op, &e), c.want) << c.name;
    // The entry is compared only for statuses that report one.
    if (c.want == Status::kDone || c.want == Status::kNotExact || c.want == Status::kKeyChanged) {
      EXPECT_EQ(e.key, c.key) << c.name;
      EXPECT_EQ(e.key_number, c.in.key_number) << c.name;
      if (c.pos_index >= 0) {
        EXPECT_EQ(e.position, p_[c.pos_index]) << c.name;
      }
    }
  }
}

TEST_F(ContractTest, FindEqualPadsAndReportsAMissingKey) {
  // y05 has the full length of key 2, so it matches as it stands. In the second search "y0" is
  // padded to three characters, equals no entry, and must leave the caller's entry untouched,
  // without the padding.
  Entry e{2, "y05"};
  EXPECT_EQ(FindEqual(f_, &e), Status::kDone);
  EXPECT_EQ(e.position, p_[1]);
  Entry missing{2, "y0"};
  EXPECT_EQ(FindEqual(f_, &missing), Status::kNotExact);
  EXPECT_EQ(missing.key, "y0") << "entry unchanged";
}

TEST_F(ContractTest, DuplicatesComeBackInPositionOrderWhateverTheOrderOfAdding) {
  // Add key-3 entries for the four records in reverse order.
  for (int i = 3; i >= 0; --i) ASSERT_EQ(AddKey(f_, {3, "zz", p_[i]}), Status::kDone);
  Entry e{3, ""};
  ASSERT_EQ(First(f_, &e), Status::kDone);
  // First has already delivered one entry, so the list starts with it. The four entries share one
  // value and nothing follows them in key 3, so each Next answers kDone until the end of the key.
  std::vector<uint32_t> seen{e.position};
  while (Next(f_, &e) == Status::kDone) seen.push_back(e.position);
  EXPECT_EQ(seen, (std::vector<uint32_t>{p_[0], p_[1], p_[2], p_[3]}));
}

TEST_F(ContractTest, ScanSurvivesRemovingTheCurrentEntry) {
  // Walk key 2 removing each entry as the selection-key clearing does.
  Entry e{2, ""};
  ASSERT_EQ(First(f_, &e), Status::kDone);
  int removed = 0;
  Status st;
  // RemoveKeyAndNext removes the entry held in e and replaces it with the one after, so e always
  // names the entry to remove next. The statuses here are kDone, kDone, kKeyChanged on reaching
  // y05, and kEndOfIndex. A loop that stopped at kKeyChanged would leave y05 in the index.
  do {
    ++removed;
    st = RemoveKeyAndNext(f_, &e);
  } while (st == Status::kDone || st == Status::kKeyChanged);
  EXPECT_EQ(st, Status::kEndOfIndex);
  EXPECT_EQ(removed, 4);
  Entry after{2, ""};
  EXPECT_EQ(First(f_, &after), Status::kEndOfIndex);
  // The scan of another key is untouched.
  Entry k1{1, ""};
  EXPECT_EQ(First(f_, &k1), Status::kDone);
}

TEST_F(ContractTest, NextFromARemovedEntryGoesOnFromWhereItWas) {
  Entry e{1, "AB02", p_[1]};
  ASSERT_EQ(RemoveKey(f_, e), Status::kDone);
  // Removing an entry that is already gone reports kEndOfIndex and leaves e as it was, so the Next
  // below still starts from AB02 at p_[1].
  EXPECT_EQ(RemoveKey(f_, e), Status::kEndOfIndex);
  EXPECT_EQ(Next(f_, &e), Status::kKeyChanged);
  EXPECT_EQ(e.key, "AC01");
  // A fresh entry is needed because Next has moved e on to AC01.
  Entry back{1, "AB02", p_[1]};
  EXPECT_EQ(Previous(f_, &back), Status::kKeyChanged);
  EXPECT_EQ(back.key, "AB01");
}

TEST_F(ContractTest, KeyMaintenanceIsSeparateFromRecordWrites) {
  // A rewrite leaves the keys as they were, even when the key bytes change.
  ASSERT_EQ(WriteRecord(f_, p_[0], SmallRecord("ZZ99", "q00")), Status::kDone);
  Entry e{1, "AB01"};
  EXPECT_EQ(FindEqual(f_, &e), Status::kDone);
  EXPECT_EQ(e.position, p_[0]);
  // A unique key refuses a second entry of a value; a duplicate key takes it.
  EXPECT_EQ(AddKey(f_, {1, "AB01", p_[3]}), Status::kDuplicate);
  // The same value is accepted at another position, so y05 now has entries at p_[1] and p_[3]. The
  // two refusals after it are position 0, which names no record, and a key of four characters
  // where key 2 holds three.
  EXPECT_EQ(AddKey(f_, {2, "y05", p_[3]}), Status::kDone);
  EXPECT_EQ(AddKey(f_, {2, "y05", 0}), Status::kBadArgument);
  EXPECT_EQ(AddKey(f_, {2, "y055", p_[3]}), Status::kBadArgument);
  // Deleting a record leaves its entries to the program.
  ASSERT_EQ(DeleteRecord(f_, p_[1]), Status::kDone);
  Entry y{2, "y05"};
  EXPECT_EQ(FindEqual(f_, &y), Status::kDone);
}

TEST_F(ContractTest, ReadsAtBadPositions) {
  std::string rec;
  // The file ends at p_[3] + 20, which is 240. A position there is a proper slot that does not
  // exist yet, so it gets kEndOfIndex rather than kBadArgument.
  const struct {
    uint32_t pos;
    Status want;
  } cases[] = {
      {0, Status::kBadArgument},        // position 0 names nothing
      {20, Status::kBadArgument},       // inside the header
      {p_[0] + 1, Status::kBadArgument},  // not a slot boundary
      {p_[3] + 20, Status::kEndOfIndex},  // past the end
      {p_[3], Status::kDone},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadRecord(f_, c.pos, &rec), c.want) << c.pos;
  // A write may extend the file by exactly the next slot, at 240. At 260 it would leave a gap of
  // one slot, so it is refused.
  EXPECT_EQ(WriteRecord(f_, p_[3] + 40, SmallRecord("GAP!", "gap")), Status::kEndOfIndex);
  EXPECT_EQ(WriteRecord(f_, p_[3] + 20, SmallRecord("NEXT", "nxt")), Status::kDone);
}

// Each call through the second File must see what the first has added since, even in the middle of
// a walk: AAAB is added after other has stood on AAAA, and its Next still finds it.
TEST_F(KeyFileTest, ASnapshotSeesWritesMadeThroughAnotherFile) {
  File* other = nullptr;
  ASSERT_EQ(Open(path_, {}, &other), Status::kDone);
  Entry e{1, ""};
  EXPECT_EQ(First(other, &e), Status::kEndOfIndex);
  const uint32_t a = Add("AAAA", "x01");
  EXPECT_EQ(First(other, &e), Status::kDone);
  EXPECT_EQ(e.position, a);
  Add("AAAB", "x01");
  EXPECT_EQ(Next(other, &e), Status::kKeyChanged);
  EXPECT_EQ(e.key, "AAAB");
  Close(other);
}

// An index written by the older engine has no file length, and that engine
// let a program rewrite a deleted slot while it stayed on the free list.
// Such an index opens; the first add learns the length and keeps the
// rewritten record, and a killed add is recognised from then on.
TEST_F(KeyFileTest, AnIndexOfTheOlderEngineOpensAndKeepsARewrittenFreedSlot) {
  Add("AAAA", "x01");
  const uint32_t b = Add("BBBB", "x01");
  ASSERT_EQ(DeleteRecord(f_, b), Status::kDone);
  ASSERT_EQ(WriteRecord(f_, b, SmallRecord("REWR", "x09")), Status::kDone);
  // LMDB does not allow one environment to be open twice in a process, so the engine must let go
  // of the index before the test opens it directly.
  Close(f_);
  f_ = nullptr;
  {  // the index as the older engine left it
    MDB_env* env = nullptr;
    MDB_txn* txn = nullptr;
    MDB_dbi dbi = 0;
    ASSERT_EQ(mdb_env_create(&env), 0);
    ASSERT_EQ(mdb_env_open(env, (dir_ + "/TEST.K01").c_str(), MDB_NOSUBDIR, 0664), 0);
    ASSERT_EQ(mdb_txn_begin(env, nullptr, 0, &txn), 0);
    ASSERT_EQ(mdb_dbi_open(txn, nullptr, 0, &dbi), 0);
    // The length is given because the name starts with a zero byte, at which a plain C string
    // would end.
    std::string end("\0end", 4);
    MDB_val k{end.size(), end.data()};
    ASSERT_EQ(mdb_del(txn, dbi, &k, nullptr), 0);
    // A free slot is an entry with the byte 0xFF, the position in four bytes, high byte first, and
    // an empty value. In that byte order LMDB's plain comparison sorts the slots by position.
    const char free_b[5] = {'\xff', static_cast<char>(b >> 24), static_cast<char>(b >> 16), static_cast<char>(b >> 8),
                            static_cast<char>(b)};
    MDB_val fk{5, const_cast<char*>(free_b)}, none{0, nullptr};
    ASSERT_EQ(mdb_put(txn, dbi, &fk, &none, 0), 0);
    ASSERT_EQ(mdb_txn_commit(txn), 0);
    mdb_env_close(env);
  }
  ASSERT_EQ(Open(path_, {}, &f_), Status::kDone) << LastErrorDetail();
  // Two records follow the control slot, so the file ends at 200. If the add trusted the free
  // list, CCCC would go to 180 and overwrite REWR.
  const uint64_t end = SizeOf(path_);
  const uint32_t c = Add("CCCC", "x02");
  EXPECT_EQ(c, end) << "the rewritten slot is not free";
  std::string rec;
  ASSERT_EQ(ReadRecord(f_, b, &rec), Status::kDone);
  EXPECT_EQ(rec, SmallRecord("REWR", "x09"));
  // Now that the index knows the length, bytes past it are a killed add's.
  std::ofstream(path_, std::ios::binary | std::ios::app) << SmallRecord("KILL", "x03");
  // The bytes appended by hand occupy 220 to 240, but the length recorded in the index is still
  // 220, so the add writes over them instead of going on to 240.
  const uint32_t d = Add("DDDD", "x04");
  EXPECT_EQ(d, c + 20) << "the killed add's slot is reclaimed and reused";
}

TEST_F(KeyFileTest, OpenFailures) {
  File* g = nullptr;
  EXPECT_EQ(Open(dir_ + "/NONE.D01", {}, &g), Status::kNotFound);
  // The caller states a record length of 21 for a file of 20. The message must name the real
  // length; a stated length of 0, as in the records-only open further down, is not compared.
  EXPECT_EQ(Open(path_, {OpenMode::kSharedUpdate, 21}, &g), Status::kWrongRecordLength);
  EXPECT_NE(LastErrorDetail().find("20"), std::string::npos) << LastErrorDetail();
  EXPECT_EQ(Open(path_, {OpenMode::kExclusive}, &g), Status::kInUse) << "shared open present";
  // A name in another letter case finds the same file.
  ASSERT_EQ(Open(dir_ + "/test.d01", {OpenMode::kSharedRead, 20}, &g), Status::kDone);
  uint32_t pos = 0;
  EXPECT_EQ(AddRecord(g, SmallRecord("AAAA", "x01"), 1, "AAAA", &pos), Status::kReadOnly);
  Close(g);
  // The index is missing.
  std::filesystem::remove(dir_ + "/TEST.K01");
  Close(f_);
  f_ = nullptr;
  EXPECT_EQ(Open(path_, {}, &g), Status::kNotFound);
  // The last option set to false opens the data file without its index, so the missing index no
  // longer matters.
  EXPECT_EQ(Open(path_, {OpenMode::kSharedRead, 0, false}, &g), Status::kDone) << "records alone";
  Close(g);
}

TEST_F(KeyFileTest, ExclusiveOpenKeepsOthersOut) {
  Close(f_);
  f_ = nullptr;
  File* x = nullptr;
  ASSERT_EQ(Open(path_, {OpenMode::kExclusive}, &x), Status::kDone);
  File* g = nullptr;
  // Exclusion holds between two opens in the same process, not just between processes.
  EXPECT_EQ(Open(path_, {OpenMode::kSharedRead}, &g), Status::kInUse);
  EXPECT_EQ(Open(path_, {OpenMode::kExclusive}, &g), Status::kInUse);
  Close(x);
  ASSERT_EQ(Open(path_, {OpenMode::kSharedRead}, &g), Status::kDone);
  Close(g);
}

TEST_F(KeyFileTest, DamagedHeadersAreReportedNotTrusted) {
  Close(f_);
  f_ = nullptr;
  std::string bytes;
  {
    std::ifstream in(path_, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // This comes to 42 bytes for this definition. A change to the small definition's keys or
  // segments changes the sum, and the loop would then miss bytes or run past the header.
  const size_t header_bytes = 18 + 3 * 4 + 2 * 4 + 4;  // three keys, two segments
  for (size_t i = 0; i < header_bytes; ++i) {
    // Each pass starts from the sound bytes, so exactly one byte is wrong. XOR with a value other
    // than zero changes the byte whatever it held.
    std::string damaged = bytes;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    {
      std::ofstream out(path_, std::ios::binary | std::ios::trunc);
      out << damaged;
    }
    File* g = nullptr;
    EXPECT_EQ(Open(path_, {}, &g), Status::kDamaged) << "byte " << i;
    Close(g);
  }
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes.substr(0, 10);
  File* g = nullptr;
  EXPECT_EQ(Open(path_, {}, &g), Status::kDamaged);
}

TEST_F(KeyFileTest, AnIndexOfAnotherFileIsRefused) {
  const std::string other = dir_ + "/OTHER.D01";
  FileDefinition def = SmallDefinition();
  // The key length is the only difference between the two definitions, so the refusal shows that
  // Open compares the index with the header of the data file.
  def.keys[0].length = 5;
  ASSERT_EQ(Create(other, def), Status::kDone);
  std::filesystem::copy_file(dir_ + "/OTHER.K01", dir_ + "/TEST.K01",
                             std::filesystem::copy_options::overwrite_existing);
  Close(f_);
  f_ = nullptr;
  File* g = nullptr;
  EXPECT_EQ(Open(path_, {}, &g), Status::kDamaged);
}

TEST_F(KeyFileTest, CreateReplacesAnExistingPair) {
  Add("AAAA", "x01");
  Close(f_);
  f_ = nullptr;
  ASSERT_EQ(Create(path_, SmallDefinition()), Status::kDone);
  ASSERT_EQ(Open(path_, {}, &f_), Status::kDone);
  Entry e{1, ""};
  EXPECT_EQ(First(f_, &e), Status::kEndOfIndex);
  EXPECT_EQ(SizeOf(path_), ControlPosition(20));
  FileDefinition bad = SmallDefinition();
  // Segment starts count from 1, so four bytes from 18 reach byte 21 of a 20-byte record.
  bad.keys[0].segments = {{18, 4}};  // runs past the record
  EXPECT_EQ(Create(dir_ + "/BAD.D01", bad), Status::kBadArgument);
  // The data file's extension must have the form that pairs with an index, as TEST.D01 does with
  // TEST.K01.
  EXPECT_EQ(Create(dir_ + "/NODATA.X01", SmallDefinition()), Status::kBadArgument);
}

TEST_F(KeyFileTest, RecordLocksAreReentrantWithinTheProcess) {
  const uint32_t a = Add("AAAA", "x01");
  File* other = nullptr;
  ASSERT_EQ(Open(path_, {}, &other), Status::kDone);
  EXPECT_EQ(LockRecord(f_, a, 1), Status::kDone);
  EXPECT_EQ(LockRecord(f_, a, 1), Status::kDone);
  EXPECT_EQ(LockRecord(other, a, 2), Status::kDone) << "the process holds it already";
  EXPECT_EQ(TestRecordLock(other, a), Status::kDone) << "not held by another process";
  // Locks are taken on whole slots, so a position inside a slot is refused, and so is 0.
  EXPECT_EQ(LockRecord(f_, a + 1, 1), Status::kBadArgument);
  EXPECT_EQ(LockRecord(f_, 0, 1), Status::kBadArgument);
  ReleaseLockGroup(1);
  Close(other);
}

// These files have no header, control slot or index: record n starts at (n - 1) * 34. This test
// stands outside the fixture, so it makes and removes its own directory.
TEST(RelativeFileTest, RecordNumbersFromOne) {
  const std::string dir = MakeScratchDir("relative");
  const std::string path = dir + "/SUPPCOMP.DAT";
  File* f = nullptr;
  // The true lets the open create the file; with false, a missing file gives kNotFound, as the
  // last check shows.
  ASSERT_EQ(OpenRelative(path, 34, OpenMode::kSharedUpdate, true, &f), Status::kDone);
  const std::string r1(34, 'a'), r2(34, 'b'), r3(34, 'c');
  uint32_t n = 0;
  ASSERT_EQ(AppendNumbered(f, r1, &n), Status::kDone);
  EXPECT_EQ(n, 1u);
  ASSERT_EQ(AppendNumbered(f, r2, &n), Status::kDone);
  EXPECT_EQ(n, 2u);
  // Writing to number 3 when there are two records appends, while number 5 with three present
  // would leave a gap.
  EXPECT_EQ(WriteNumbered(f, 3, r3), Status::kDone);
  EXPECT_EQ(WriteNumbered(f, 5, r3), Status::kEndOfIndex) << "no gaps";
  EXPECT_EQ(NumberedCount(f), 3u);
  EXPECT_EQ(std::filesystem::file_size(path), 3u * 34) << "no header";
  std::string rec;
  ASSERT_EQ(ReadNumbered(f, 2, &rec), Status::kDone);
  EXPECT_EQ(rec, r2);
  EXPECT_EQ(ReadNumbered(f, 4, &rec), Status::kEndOfIndex);
  EXPECT_EQ(ReadNumbered(f, 0, &rec), Status::kBadArgument);
  // Deletion changes only the first byte of the record, to 255. The number stays taken and the
  // rest of the bytes remain readable.
  ASSERT_EQ(DeleteNumbered(f, 1), Status::kDone);
  ASSERT_EQ(ReadNumbered(f, 1, &rec), Status::kDone);
  EXPECT_EQ(static_cast<unsigned char>(rec[0]), 255);
  EXPECT_EQ(rec.substr(1), r1.substr(1));
  Close(f);
  // Bytes written by anyone else are read as records: record n at (n-1)*L.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(34, 'x') << std::string(34, 'y');
  ASSERT_EQ(OpenRelative(path, 34, OpenMode::kSharedRead, false, &f), Status::kDone);
  ASSERT_EQ(ReadNumbered(f, 2, &rec), Status::kDone);
  EXPECT_EQ(rec, std::string(34, 'y'));
  EXPECT_EQ(WriteNumbered(f, 1, r1), Status::kReadOnly);
  Close(f);
  EXPECT_EQ(OpenRelative(dir + "/MISSING.DAT", 34, OpenMode::kSharedRead, false, &f), Status::kNotFound);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace keyfile
