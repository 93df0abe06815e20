/*
 * Checks index search, key building, the in-memory directory, load and save against small index
 * files put together byte by byte. IndexBytes builds the contents, the fixture's Write stores
 * them, and Open gives the handle that index_find, index_load or library_index_save then works on.
 * Search tests keep one handle over several calls, because a kIndexNext step goes on from the file
 * position the call before it left. The offsets in the tables are plain markers that tell entries
 * apart; no data file is opened to follow them.
 */
#include "reportwriter/foundation/recordindex.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "reportwriter/foundation/dosfile_test_support.h"

namespace {

using RecordIndexTest = DosLayerTest;

// An index file: the count, then each key (padded to key_length) and offset.
std::string IndexBytes(const std::vector<std::pair<std::string, std::uint32_t>>& entries,
                       int key_length = kRecordKeyLength, int count = -1) {
  // A count given by the caller is written as it is, so a test can make a file that claims fewer
  // or more entries than it holds. The default -1 stands for the true number.
  if (count < 0) count = static_cast<int>(entries.size());
  std::string out;
  out += static_cast<char>(count & 0xFF);
  out += static_cast<char>(count >> 8);
  for (const auto& [key, offset] : entries) {
    std::string k = key;
    // Entries are fixed in width, so a short key is filled with blanks and a longer one would be
    // cut: "P" becomes "P" and five blanks for key length 6.
    k.resize(static_cast<size_t>(key_length), ' ');
    out += k;
    // The low byte goes first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((offset >> (8 * i)) & 0xFF);
  }
  return out;
}

// The keys include a bare "P", a run of three equal keys and a single entry at each end, so exact,
// prefix and stepping searches each have a neighbour they could wrongly stop on. "P0001" fails as
// an exact key because the key's NUL is compared with the "2" of "P00012".
TEST_F(RecordIndexTest, FindsByModeOverOneIndex) {
  Write("c/HTA/LIB.IDX", IndexBytes({{"D00001", 10},
                                    {"P", 20},
                                    {"P00005", 30},
                                    {"P00012", 40},
                                    {"P00012", 50},
                                    {"P00012", 60},
                                    {"P00013", 70},
                                    {"V00012", 80}}));
  int h = Open("LIB.IDX", kOpenRead);
  struct Step {
    int mode;
    const char* key;
    int result;
    std::uint32_t offset;  // when found
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"exact matches only the trimmed key",
       {{kIndexExact, "P", 1, 20}, {kIndexExact, "P0001", -16, 0}}},
      {"exact key", {{kIndexExact, "V00012", 1, 80}, {kIndexExact, "V00013", -16, 0}}},
      {"first entry that begins with the key",
       {{kIndexFirst, "P0", 1, 30}, {kIndexFirst, "Q", -16, 0}}},
      {"first of equal keys, then the next ones",
       {{kIndexFirst, "P00012", 1, 40},
        {kIndexNext, "P00012", 1, 50},
        {kIndexNext, "P00012", 1, 60},
        {kIndexNext, "P00012", -16, 0}}},
      {"every P entry in order",
       {{kIndexFirst, "P", 1, 20},
        {kIndexNext, "P", 1, 30},
        {kIndexNext, "P", 1, 40},
        {kIndexNext, "P", 1, 50},
        {kIndexNext, "P", 1, 60},
        {kIndexNext, "P", 1, 70},
        {kIndexNext, "P", -16, 0}}},
      {"from the start with an empty key",
       {{kIndexStart, "", 1, 10}, {kIndexNext, "", 1, 20}}},
      {"start checks the key too", {{kIndexStart, "P", -16, 0}}},
      {"next after the last entry",
       {{kIndexExact, "V00012", 1, 80}, {kIndexNext, "", -16, 0}, {kIndexNext, "", -16, 0}}},
  };
  // The cases share one handle, so each begins with an exact, first or start search, which does
  // not depend on where the previous case stopped. The steps inside a case must stay in order.
  for (const Case& c : cases) {
    for (const Step& s : c.steps) {
      std::uint32_t offset = 0;
      EXPECT_EQ(index_find(dos_, h, s.key, 6, 6, s.mode, &offset), s.result)
          << c.what << ": mode " << s.mode << " " << s.key;
      // The offset has a meaning only after a found result; for the others the table's 0 is a
      // filler.
      if (s.result == 1) {
        EXPECT_EQ(offset, s.offset) << c.what << ": mode " << s.mode << " " << s.key;
      }
    }
  }
}

TEST_F(RecordIndexTest, FirstMatchIsTheLeftmostOfALongRun) {
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  for (int i = 0; i < 300; ++i) {
    char key[8];
    // Entry i carries offset i and key number i / 3, so key number k first stands at offset 3 * k:
    // "P00042" at 126, and "P0001", whose first match is "P00010", at 30. A search that stopped
    // anywhere inside a run would give a larger offset.
    std::snprintf(key, sizeof key, "P%05d", i / 3);  // each key three times
    entries.push_back({key, static_cast<std::uint32_t>(i)});
  }
  Write("c/HTA/LIB.IDX", IndexBytes(entries));
  int h = Open("LIB.IDX", kOpenRead);
  struct {
    const char* key;
    std::uint32_t offset;
  } cases[] = {{"P", 0}, {"P0001", 30}, {"P00042", 126}, {"P00099", 297}, {"P000", 0}};
  for (const auto& c : cases) {
    // The entries use offsets 0 to 299, so 9999 shows up if a found result leaves the offset
    // unset.
    std::uint32_t offset = 9999;
    ASSERT_EQ(index_find(dos_, h, c.key, 6, 6, kIndexFirst, &offset), 1) << c.key;
    EXPECT_EQ(offset, c.offset) << c.key;
  }
}

TEST_F(RecordIndexTest, ComparesKeysCutToTheCompareLength) {
  // Eight-byte keys searched over their first three characters, as a data
  // file linked through an index file is.
  Write("c/HTA/LINK.IDX", IndexBytes({{"AB", 1}, {"ABC", 2}, {"ABD12345", 3}, {"B", 4}}, 8));
  int h = Open("LINK.IDX", kOpenRead);
  struct {
    int mode;
    const char* key;
    int result;
    std::uint32_t offset;
  } cases[] = {
      {kIndexExact, "AB", 1, 1},   {kIndexExact, "ABD", 1, 3}, {kIndexFirst, "ABD1", -16, 0},
      {kIndexFirst, "AB", 1, 1},   {kIndexExact, "B", 1, 4},
  };
  // With compare length 3, "ABD12345" counts as "ABD": the exact search for "ABD" finds it, while
  // "ABD1" can match nothing because the fourth character is cut off. Key length 8 still sets the
  // entry size, 12 bytes with the offset.
  for (const auto& c : cases) {
    std::uint32_t offset = 0;
    EXPECT_EQ(index_find(dos_, h, c.key, 3, 8, c.mode, &offset), c.result) << c.key;
    if (c.result == 1) {
      EXPECT_EQ(offset, c.offset) << c.key;
    }
  }
}

TEST_F(RecordIndexTest, IgnoresEntriesBeyondTheCount) {
  // A rewrite with fewer entries leaves the old tail in place.
  Write("c/HTA/LIB.IDX", IndexBytes({{"P00001", 1}, {"P00002", 2}, {"P00003", 3}}, 6, 2));
  int h = Open("LIB.IDX", kOpenRead);
  std::uint32_t offset = 0;
  // The third entry is really in the file, but the count of 2 puts it out of reach both for this
  // direct search and for the walk below.
  EXPECT_EQ(index_find(dos_, h, "P00003", 6, 6, kIndexExact, &offset), -16);
  ASSERT_EQ(index_find(dos_, h, "P", 6, 6, kIndexFirst, &offset), 1);
  ASSERT_EQ(index_find(dos_, h, "P", 6, 6, kIndexNext, &offset), 1);
  EXPECT_EQ(offset, 2u);
  EXPECT_EQ(index_find(dos_, h, "P", 6, 6, kIndexNext, &offset), -16);
}

TEST_F(RecordIndexTest, ReportsAnUnreadableIndex) {
  // The count takes two bytes, so a file of none or one cannot supply it, whichever mode asks.
  for (const std::string& contents : {std::string(), std::string("\x01")}) {
    Write("c/HTA/BAD.IDX", contents);
    int h = Open("BAD.IDX", kOpenRead);
    std::uint32_t offset = 0;
    EXPECT_EQ(index_find(dos_, h, "P", 6, 6, kIndexFirst, &offset), -2);
    EXPECT_EQ(index_find(dos_, h, "P", 6, 6, kIndexStart, &offset), -2);
    file_close(dos_, h);
  }
  // A count promising more entries than the file holds.
  Write("c/HTA/BAD.IDX", IndexBytes({{"P00001", 1}}, 6, 5));
  int h = Open("BAD.IDX", kOpenRead);
  std::uint32_t offset = 0;
  // "P00009" sorts after the one entry present, so the search has to probe an entry the file does
  // not hold. That is a read error, not a plain miss.
  EXPECT_EQ(index_find(dos_, h, "P00009", 6, 6, kIndexExact, &offset), -2);
}

TEST(TypedRecordKey, TakesTheKeyCharactersByTypeLetter) {
  std::string body;
  for (int i = 1; i < 40; ++i) body += static_cast<char>('a' + (i % 26));
  // body[i - 1] is record byte i: byte 1 'b', byte 21 'v', byte 22 'w', byte 32 'g'
  struct {
    char letter;
    const char* key;
  } cases[] = {
      {'F', "F0bcde"}, {'R', "R0bcde"}, {'K', "K0bcde"}, {'L', "L0bcde"}, {'P', "P0bcde"},
      {'X', "P0bcde"}, {'D', "D0wxyz"}, {'V', "V0ghij"}, {'U', "Uvwxyz"}, {'Q', "Q0####"},
  };
  for (const auto& c : cases) {
    std::string record = std::string(1, c.letter) + body;
    // The marks show which key bytes were left alone: "Q" sets two and gives "Q0####". The seventh
    // byte is the NUL of the literal, and the comparison takes six characters because a key has
    // none of its own.
    char key[7] = "######";
    typed_record_key(record.data(), key);
    EXPECT_EQ(std::string(key, 6), c.key) << c.letter;
  }
}

TEST(LibraryDir, KeepsKeyOrderAndAddsAfterEqualKeys) {
  library_dir list;
  struct {
    const char* record;
    std::uint32_t offset;
  } added[] = {{"P0012", 1}, {"D" "                     0001", 2}, {"P0012", 3},
               {"X0012", 4}, {"P0003", 5}, {"V" "                               0012", 6}};
  for (const auto& a : added) {
    std::string record = a.record;
    // Key bytes are taken from as far in as byte 35, so the short literals are filled up to a full
    // record before the insert.
    record.resize(40, ' ');
    ASSERT_EQ(library_dir_insert(list, record.data(), a.offset), 1);
  }
  std::vector<std::pair<std::string, std::uint32_t>> got;
  // The wanted order shows both rules: "P0003", added fifth, moves ahead of the "P0012" records,
  // while the X record, which also gets key "P00012", lands behind offsets 1 and 3.
  for (const library_dir_node& n : list.nodes) got.push_back({std::string(n.key, 6), n.offset});
  std::vector<std::pair<std::string, std::uint32_t>> want = {
      {"D00001", 2}, {"P00003", 5}, {"P00012", 1}, {"P00012", 3}, {"P00012", 4}, {"V00012", 6}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(library_dir_free(list), 1);
  EXPECT_TRUE(list.nodes.empty());
}

TEST_F(RecordIndexTest, LoadsAndSavesTheIndex) {
  const std::string original = IndexBytes({{"F00001", 7}, {"P00002", 0x01020304}, {"V00001", 0}});
  Write("c/HTA/LIB.IDX", original);
  int h = Open("LIB.IDX", kOpenReadWrite);
  library_dir list;
  ASSERT_EQ(index_load(dos_, h, list), 1);
  ASSERT_EQ(list.nodes.size(), 3u);
  EXPECT_EQ(std::string(list.nodes[1].key, 6), "P00002");
  EXPECT_EQ(list.nodes[1].offset, 0x01020304u);

  // Saved unchanged, the file is the same; saved shorter, the old tail stays.
  ASSERT_EQ(library_index_save(dos_, h, list), 1);
  EXPECT_EQ(Read("c/HTA/LIB.IDX"), original);
  list.nodes.erase(list.nodes.begin());
  ASSERT_EQ(library_index_save(dos_, h, list), 1);
  // Two entries end at byte 2 + 2 * 10 = 22. From there the old third slot remains, so "V00001"
  // stands twice in the file but once within the count.
  EXPECT_EQ(Read("c/HTA/LIB.IDX"),
            IndexBytes({{"P00002", 0x01020304}, {"V00001", 0}}) + original.substr(22));
}

TEST_F(RecordIndexTest, LoadTakesWhatACutIndexHolds) {
  Write("c/HTA/LIB.IDX", IndexBytes({{"P00001", 1}, {"P00002", 2}}, 6, 4) + "P000");
  int h = Open("LIB.IDX", kOpenRead);
  library_dir list;
  // Two whole entries and four bytes of a third are there, though the count says 4. Loading keeps
  // the whole ones and succeeds; only an unreadable count, as below, gives -1 here.
  ASSERT_EQ(index_load(dos_, h, list), 1);
  EXPECT_EQ(list.nodes.size(), 2u);

  Write("c/HTA/NONE.IDX", "\x01");
  int none = Open("NONE.IDX", kOpenRead);
  library_dir empty;
  EXPECT_EQ(index_load(dos_, none, empty), -1);
}

TEST_F(RecordIndexTest, SaveReportsAFailedWrite) {
  Write("c/HTA/LIB.IDX", IndexBytes({{"P00001", 1}}));
  int h = Open("LIB.IDX", kOpenRead);  // a handle that cannot write
  library_dir list;
  ASSERT_EQ(index_load(dos_, h, list), 1);
  // The extra entry makes the list differ from the file, so the save has something to write and
  // meets the read-only handle.
  ASSERT_EQ(library_dir_insert(list, "P0002", 9), 1);
  EXPECT_EQ(library_index_save(dos_, h, list), -3);

  library_dir too_many;
  // 0x10000 is one more than a 16-bit count can hold (65535). The file compared at the end is
  // still the original, which shows that the list is turned down before the first write.
  too_many.nodes.resize(0x10000, library_dir_node{{'P', '0', '0', '0', '0', '1'}, 0});
  int w = Open("LIB.IDX", kOpenReadWrite);
  EXPECT_EQ(library_index_save(dos_, w, too_many), -3);
  EXPECT_EQ(Read("c/HTA/LIB.IDX"), IndexBytes({{"P00001", 1}}));
}

}  // namespace
