/*
 * Checks the numbered keyed-file calls against a small file that the tests build through the
 * engine itself. The fixture keeps its writing handle open while the interface reads the same
 * file, with the data under number 0 and the index from number 1 on. It notes the position of each
 * record as it is added, and the finds and reads are compared with those positions. The table of
 * numbers is shared by the whole process, so the fixture prepares it anew for each test.
 */
#include "reportwriter/foundation/ctree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/test_support.h"

namespace {

using keyfile::Status;

// A file written through the engine as the accounting programs write it:
// 20-byte records, key 1 = 4 bytes unique, key 2 = 3 bytes with duplicates.
class IsamTest : public ::testing::Test {
 protected:
  // Records go in as B002, A001, C003, D004, so the order of positions differs from that of key 1.
  // Three of them share "dup" as key 2.
  void SetUp() override {
    dir_ = keyfile::testing::MakeScratchDir("ctree");
    data_ = dir_ + "/VEND.D01";
    ASSERT_EQ(keyfile::Create(data_, keyfile::testing::SmallDefinition()), Status::kDone);
    ASSERT_EQ(keyfile::Open(data_, {}, &writer_), Status::kDone);
    for (const auto& [k1, k2] : std::vector<std::pair<std::string, std::string>>{
             {"B002", "dup"}, {"A001", "dup"}, {"C003", "one"}, {"D004", "dup"}}) {
      uint32_t pos = 0;
      ASSERT_EQ(keyfile::AddRecord(writer_, keyfile::testing::SmallRecord(k1, k2), 1, k1, &pos), Status::kDone);
      // Adding the record enters key 1 only; key 2 needs its own entry with the same position.
      ASSERT_EQ(keyfile::AddKey(writer_, {2, k2, pos}), Status::kDone);
      pos_[k1] = static_cast<int32_t>(pos);
    }
    // Gives the numbers 0 to 29. The index opened below takes 1, 2 and 3.
    ASSERT_EQ(isam_init(3, 30, 4), 0);
    ASSERT_EQ(isam_open_file(0, data_.c_str(), kIsamDataMode), 0);
    ASSERT_EQ(isam_open_file(1, (dir_ + "/VEND.k01").c_str(), kIsamIndexMode), 0);
  }
  void TearDown() override {
    // Closes the files the interface holds before the directory is removed.
    isam_init(3, 30, 4);
    keyfile::Close(writer_);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_, data_;
  keyfile::File* writer_ = nullptr;
  // Record position by the value of key 1.
  std::map<std::string, int32_t> pos_;
};

TEST_F(IsamTest, FileNumbersFollowTheKeysOfAnIndex) {
  const std::string index = dir_ + "/VEND.k01";
  EXPECT_EQ(isam_key_length(1), 4);
  EXPECT_EQ(isam_key_length(2), 3);
  EXPECT_EQ(isam_key_length(3), 2);
  EXPECT_EQ(isam_key_length(4), 0) << "three keys take the numbers 1, 2 and 3";
  // Number 3 already belongs to the index's third key.
  EXPECT_EQ(isam_open_file(3, index.c_str(), kIsamIndexMode), kIsamNumberTaken);
  EXPECT_EQ(isam_open_file(2, data_.c_str(), kIsamDataMode), kIsamNumberTaken);
  EXPECT_EQ(isam_open_file(28, index.c_str(), kIsamIndexMode), kIsamNumberTaken) << "needs 28, 29, 30";
  // The last place where three keys fit: 27, 28 and 29.
  EXPECT_EQ(isam_open_file(27, index.c_str(), kIsamIndexMode), 0);
  EXPECT_EQ(isam_open_file(30, data_.c_str(), kIsamDataMode), kIsamBadNumber);
  EXPECT_EQ(isam_open_file(5, data_.c_str(), 2), kIsamBadMode);
  EXPECT_EQ(isam_open_file(5, (dir_ + "/NONE.D01").c_str(), kIsamDataMode), 2);
  EXPECT_EQ(isam_open_file(5, (dir_ + "/NONE.k01").c_str(), kIsamIndexMode), 2);
  EXPECT_EQ(isam_close_file(28, 1), kIsamBadNumber) << "a key of an index is closed through its first number";
  EXPECT_EQ(isam_close_file(27, 1), 0);
  // 29 was the third key of the index just closed, so this shows that the close frees the whole
  // run and not only its first number.
  EXPECT_EQ(isam_open_file(29, data_.c_str(), kIsamDataMode), 0) << "the numbers are free again";
  EXPECT_EQ(isam_record_length(0), 20);
}

TEST_F(IsamTest, FindsAndTheFoundKey) {
  char found[8] = {};
  const struct {
    const char* name;
    int which;  // 0 equal, 1 at least, 2 greater
    int key_file;
    std::string target;
    int32_t want;  // -1: the position of want_key's record
    std::string want_key;
  } cases[] = {
      {"equal", 0, 1, "C003", -1, "C003"},
      {"equal, none", 0, 1, "C004", 0, ""},
      {"at least, exact", 1, 1, "B002", -1, "B002"},
      {"at least, between", 1, 1, std::string("B\0\0\0", 4), -1, "B002"},
      {"at least, past the end", 1, 1, "E000", 0, std::string(4, '\0')},
      {"greater than a key", 1 + 1, 1, "B002", -1, "C003"},
      {"greater, past the end", 2, 1, "D004", 0, std::string(4, '\0')},
  };
  for (const auto& c : cases) {
    // The filler shows that the key bytes compared below were really written by the find, the
    // zeros of a miss included.
    std::memset(found, 'x', sizeof found);
    int32_t got = 0;
    if (c.which == 0) got = isam_find_equal(c.key_file, c.target.data(), found);
    if (c.which == 1) got = isam_find_at_least(c.key_file, c.target.data(), found);
    // Both greater cases take the searching path: the miss on E000 has cleared the remembered
    // entry before B002 is asked for, and the last key found before D004 is C003. Stepping is left
    // to the next test.
    if (c.which == 2) got = isam_find_greater(c.key_file, c.target.data(), found);
    const int32_t want = c.want == -1 ? pos_[c.want_key] : c.want;
    EXPECT_EQ(got, want) << c.name;
    if (!c.want_key.empty()) {
      EXPECT_EQ(std::string(found, 4), c.want_key) << c.name;
    }
  }
  // Number 0 exists but holds a data file, so it is refused before any search.
  EXPECT_EQ(isam_find_equal(0, "C003"), 0) << "a data file number has no key";
}

TEST_F(IsamTest, SteppingWithGreaterVisitsEveryDuplicateInPositionOrder) {
  char key[4] = {};
  std::vector<int32_t> seen;
  // Three zero bytes sort before the keys in the file, so the walk starts at the first entry.
  int32_t pos = isam_find_at_least(2, std::string(3, '\0').data(), key);
  while (pos != 0) {
    seen.push_back(pos);
    // Passing back the key just found makes the call step on from that entry; any other target
    // would skip the rest of its duplicates.
    pos = isam_find_greater(2, std::string(key, 3).data(), key);
  }
  // The three "dup" entries come in the order they were added, B002, A001, D004, and then "one" of
  // C003.
  EXPECT_EQ(seen, (std::vector<int32_t>{pos_["B002"], pos_["A001"], pos_["D004"], pos_["C003"]}));
  // A target that is not the last key found skips all of its duplicates.
  EXPECT_EQ(isam_find_greater(2, "dup", key), pos_["C003"]);
}

TEST_F(IsamTest, ReadingRecords) {
  char rec[20];
  ASSERT_EQ(isam_read_record(0, pos_["C003"], rec), 0);
  EXPECT_EQ(std::string(rec, 20), keyfile::testing::SmallRecord("C003", "one"));
  EXPECT_NE(isam_read_record(0, 0, rec), 0);
  EXPECT_NE(isam_read_record(0, pos_["C003"], nullptr), 0);
  // One byte into a record is not the start of one.
  EXPECT_NE(isam_read_record(0, pos_["C003"] + 1, rec), 0);
  // D004 was added last and records are 20 bytes long, so nothing starts here.
  EXPECT_NE(isam_read_record(0, pos_["D004"] + 20, rec), 0) << "past the end";
  // Number 1 is open, but as a key, and records are read through data numbers only.
  EXPECT_EQ(isam_read_record(1, pos_["C003"], rec), kIsamBadNumber);
}

TEST_F(IsamTest, SeesWhatTheProgramsWriteAndKeepsExclusiveOpensOut) {
  uint32_t pos = 0;
  ASSERT_EQ(keyfile::AddRecord(writer_, keyfile::testing::SmallRecord("B5B5", "new"), 1, "B5B5", &pos),
            Status::kDone);
  char key[4];
  // B5B5 lies between B002 and C003, so the answer changes only if the reading side sees the entry
  // just added.
  EXPECT_EQ(isam_find_greater(1, "B002", key), static_cast<int32_t>(pos));
  keyfile::File* x = nullptr;
  EXPECT_EQ(keyfile::Open(data_, {keyfile::OpenMode::kExclusive}, &x), Status::kInUse);
}

TEST(IsamStateTest, NothingWorksBeforeInit) {
  // A file count of 0 is refused and leaves the interface not ready, which gives the state before
  // a first isam_init whichever tests ran earlier in the process.
  isam_init(3, 0, 4);
  EXPECT_EQ(isam_open_file(0, "X.D01", kIsamDataMode), kIsamNotReady);
  EXPECT_EQ(isam_find_equal(0, "X"), 0);
  EXPECT_EQ(isam_init(3, 30, 4), 0);
}

}  // namespace
