#include "reportwriter/foundation/querylibrary.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "reportwriter/foundation/dosfile_test_support.h"
#include "reportwriter/foundation/recordindex.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;

std::string IndexBytes(const Entries& entries) {
  std::string out;
  out += static_cast<char>(entries.size() & 0xFF);
  out += static_cast<char>(entries.size() >> 8);
  for (const auto& [key, offset] : entries) {
    out += key;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((offset >> (8 * i)) & 0xFF);
  }
  return out;
}

Entries ParseIndex(const std::string& bytes) {
  Entries out;
  if (bytes.size() < 2) return out;
  auto byte = [&](size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  const int count = static_cast<int>(byte(0) | byte(1) << 8);
  for (int i = 0; i < count && 2 + (i + 1) * 10 <= static_cast<int>(bytes.size()); ++i) {
    const size_t e = 2 + static_cast<size_t>(i) * 10;
    std::uint32_t offset = 0;
    for (size_t b = 0; b < 4; ++b) offset |= byte(e + 6 + b) << (8 * b);
    out.push_back({bytes.substr(e, 6), offset});
  }
  return out;
}

// The written line of a P (or X) record: number, name, file name.
std::string PLine(char letter, const std::string& number, const std::string& name,
                  const std::string& file) {
  std::string line(1, letter);
  line += number;
  std::string padded = name;
  padded.resize(31, ' ');
  line += padded + file;
  while (line.back() == ' ') line.pop_back();
  return line + "\r\n";
}

// A deleted record as the delete statement leaves it: the file name's
// characters turned into line feeds.
std::string XLine(const std::string& number, const std::string& name, int file_length) {
  std::string padded = name;
  padded.resize(31, ' ');
  return "X" + number + padded + std::string(static_cast<size_t>(file_length), '\n') + "\r\n";
}

class QueryLibraryTest : public DosLayerTest {
 protected:
  void SetUp() override {
    DosLayerTest::SetUp();
    lib_.dos = &dos_;
    lib_.internal_error = [this](int c1, int c2) { errors_.push_back({c1, c2}); };
  }
  void OpenLibrary() {
    data_ = Open("LIB.DAT", kOpenReadWrite);
    index_ = Open("LIB.IDX", kOpenReadWrite);
  }
  std::string Data() { return Read("c/HTA/LIB.DAT"); }
  std::string Index() { return Read("c/HTA/LIB.IDX"); }

  library_access lib_;
  std::vector<std::pair<int, int>> errors_;
  int data_ = 0;
  int index_ = 0;
};

TEST_F(QueryLibraryTest, BuildsTheStoredQueryRecord) {
  char record[kPRecordBytes];
  build_p_record(12, "MONTHLY SALES", "C:\\QX\\12211030.P01", record);
  EXPECT_EQ(std::string(record, 5), "P0012");
  EXPECT_EQ(std::string(record + 5, 31), "MONTHLY SALES                  ");
  EXPECT_EQ(std::string(record + 36, 18), "C:\\QX\\12211030.P01");
  EXPECT_EQ(record[54], '\0');
  EXPECT_EQ(p_record_written_form(record),
            PLine('P', "0012", "MONTHLY SALES", "C:\\QX\\12211030.P01"));

  // Texts are cut at their field's length and at a byte that would end the line.
  build_p_record(7, std::string(40, 'N'), "A.P01\r\nB", record);
  EXPECT_EQ(p_record_written_form(record), PLine('P', "0007", std::string(30, 'N'), "A.P01"));
}

TEST_F(QueryLibraryTest, FindsTheEndOfTheText) {
  struct {
    const char* what;
    std::string contents;
    std::int64_t position;
  } cases[] = {
      {"empty file", "", 0},
      {"no Ctrl-Z", "abc\r\n", 5},
      {"one Ctrl-Z", "abc\r\n\x1a", 5},
      {"a run of three", "abc\r\n\x1a\x1a\x1a", 5},
      {"bytes after the run", "abc\r\n\x1a\x1axyz", 5},
      {"only Ctrl-Z", "\x1a\x1a", 0},
      {"Ctrl-Z beyond the last 512 bytes", "ab\x1a" + std::string(600, 'x'), 603},
  };
  for (const auto& c : cases) {
    Write("c/HTA/T.DAT", c.contents);
    int h = Open("T.DAT", kOpenRead);
    EXPECT_EQ(position_before_ctrl_z(dos_, h), c.position) << c.what;
    EXPECT_EQ(file_seek(dos_, h, 0, 1), c.position) << c.what;
    file_close(dos_, h);
  }
}

TEST_F(QueryLibraryTest, AppendsToAnEmptyLibrary) {
  Write("c/HTA/LIB.DAT", "");
  Write("c/HTA/LIB.IDX", IndexBytes({}));
  OpenLibrary();
  ASSERT_EQ(library_store_p_record(lib_, data_, index_, 12, "SALES", "S.P01"), kLibraryStored);
  EXPECT_EQ(Data(), PLine('P', "0012", "SALES", "S.P01") + "\x1a");
  EXPECT_EQ(Index(), IndexBytes({{"P00012", 0}}));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(QueryLibraryTest, AppendsInFrontOfTheFinalCtrlZRun) {
  const std::string v = "V" + std::string(31, ' ') + "0001" + std::string(8, ' ') + "\r\n";
  Write("c/HTA/LIB.DAT", v + "\x1a\x1a\x1a");
  Write("c/HTA/LIB.IDX", IndexBytes({{"V00001", 0}}));
  OpenLibrary();
  ASSERT_EQ(library_store_p_record(lib_, data_, index_, 1, "A", "A.P01"), kLibraryStored);
  EXPECT_EQ(Data(), v + PLine('P', "0001", "A", "A.P01") + "\x1a");
  EXPECT_EQ(Index(), IndexBytes({{"P00001", static_cast<std::uint32_t>(v.size())}, {"V00001", 0}}));
}

TEST_F(QueryLibraryTest, ReusesAFreeSlotThatTheRecordFitsIn) {
  // Query 12 has a live record and a deleted one; query 13 follows.
  const std::string live = PLine('P', "0012", "KEEP", "KEEP.P01");
  const std::string free_slot = XLine("0012", "OLD", 12);
  const std::string next = PLine('P', "0013", "NEXT", "NEXT.P01");
  const std::string data = live + free_slot + next + "\x1a";
  const std::uint32_t at_free = static_cast<std::uint32_t>(live.size());
  const std::uint32_t at_next = at_free + static_cast<std::uint32_t>(free_slot.size());
  const std::string index = IndexBytes({{"P00012", 0}, {"P00012", at_free}, {"P00013", at_next}});
  Write("c/HTA/LIB.DAT", data);
  Write("c/HTA/LIB.IDX", index);
  OpenLibrary();

  ASSERT_EQ(library_store_p_record(lib_, data_, index_, 12, "NEW", "N.P01"), kLibraryStored);
  // The slot keeps its length, blank-filled after the new record's text; the
  // index and everything around the slot are unchanged.
  std::string reused = PLine('P', "0012", "NEW", "N.P01");
  reused.insert(reused.size() - 2, free_slot.size() - reused.size(), ' ');
  EXPECT_EQ(Data(), live + reused + next + "\x1a");
  EXPECT_EQ(Index(), index);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(QueryLibraryTest, AppendsWhenTheFreeSlotIsTooShort) {
  const std::string free_slot = XLine("0012", "OLD", 3);
  const std::string next = PLine('P', "0013", "NEXT", "NEXT.P01");
  const std::string data = free_slot + next + "\x1a";
  Write("c/HTA/LIB.DAT", data);
  Write("c/HTA/LIB.IDX",
        IndexBytes({{"P00012", 0}, {"P00013", static_cast<std::uint32_t>(free_slot.size())}}));
  OpenLibrary();

  ASSERT_EQ(library_store_p_record(lib_, data_, index_, 12, "LONGER NAME", "LONGER.P01"),
            kLibraryStored);
  const std::uint32_t end = static_cast<std::uint32_t>(data.size() - 1);
  EXPECT_EQ(Data(), free_slot + next + PLine('P', "0012", "LONGER NAME", "LONGER.P01") + "\x1a");
  EXPECT_EQ(Index(), IndexBytes({{"P00012", 0},
                                 {"P00012", end},
                                 {"P00013", static_cast<std::uint32_t>(free_slot.size())}}));
}

TEST_F(QueryLibraryTest, FailuresAreInternalErrors) {
  struct {
    const char* what;
    std::string data;
    std::string index;
    std::pair<int, int> error;
  } cases[] = {
      {"index too short for its count", "", "\x01", {3, -2}},
      {"entry pointing past the data", "\x1a", IndexBytes({{"P00012", 500}}), {7, -2}},
  };
  for (const auto& c : cases) {
    errors_.clear();
    Write("c/HTA/LIB.DAT", c.data);
    Write("c/HTA/LIB.IDX", c.index);
    OpenLibrary();
    try {
      library_store_p_record(lib_, data_, index_, 12, "A", "A.P01");
      ADD_FAILURE() << c.what << ": the store went on";
    } catch (const query_library_failure& f) {
      EXPECT_EQ(std::make_pair(f.code1, f.code2), c.error) << c.what;
    }
    ASSERT_EQ(errors_.size(), 1u) << c.what;
    EXPECT_EQ(errors_[0], c.error) << c.what;
    EXPECT_EQ(Data(), c.data) << c.what;
    EXPECT_EQ(Index(), c.index) << c.what;
    file_close(dos_, data_);
    file_close(dos_, index_);
  }
}

TEST_F(QueryLibraryTest, WaitsForTheIndexLockOfAnotherStation) {
  Write("c/HTA/LIB.DAT", "\x1a");
  Write("c/HTA/LIB.IDX", IndexBytes({}));
  OpenLibrary();
  // The other station: a second open of the same index, holding its lock.
  int other = Open("LIB.IDX", kOpenReadWrite);
  ASSERT_EQ(lock_file_range(dos_, other, 0, 10), 1);

  // Given up at the question: nothing is written and the lock is not ours.
  int asked = 0;
  dos_.lock_wait_prompt = [&] {
    ++asked;
    return -1;
  };
  EXPECT_EQ(library_store_p_record(lib_, data_, index_, 1, "A", "A.P01"), kLibraryGaveUp);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(pauses_.size(), static_cast<size_t>(dos_.retry.count));
  EXPECT_EQ(Data(), "\x1a");
  EXPECT_EQ(Index(), IndexBytes({}));

  // Waited for: the other station lets go while the question is asked.
  dos_.lock_wait_prompt = [&] {
    ++asked;
    file_seek(dos_, other, 0, 0);
    unlock_file_range(dos_, other, 20);
    return 0;
  };
  EXPECT_EQ(library_store_p_record(lib_, data_, index_, 1, "A", "A.P01"), kLibraryStored);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Index(), IndexBytes({{"P00001", 0}}));
  // And the store let go of the lock when it was done.
  EXPECT_EQ(lock_file_range(dos_, other, 0, 10), 1);
}

TEST_F(QueryLibraryTest, ABatchRunStopsWaitingForALockThatStaysTaken) {
  Write("c/HTA/LIB.DAT", "\x1a");
  Write("c/HTA/LIB.IDX", IndexBytes({}));
  OpenLibrary();
  int other = Open("LIB.IDX", kOpenReadWrite);
  ASSERT_EQ(lock_file_range(dos_, other, 0, 10), 1);
  dos_.batch_run = true;
  dos_.batch_lock_wait_limit = 4;
  int asked = 0;
  dos_.lock_wait_prompt = [&] {
    ++asked;
    return 0;  // a batch run's question: Escape was not pressed
  };
  EXPECT_EQ(library_store_p_record(lib_, data_, index_, 1, "A", "A.P01"), kLibraryGaveUp);
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(Index(), IndexBytes({}));
}

// --- Two stations storing at once ----------------------------------------

struct StoredRecord {
  std::uint32_t offset;
  std::string line;  // without CR LF
};

// Reads a library's data file record by record: every record must be a
// P or X line ending in CR LF, and the text must end in one Ctrl-Z.
std::vector<StoredRecord> ParseData(const std::string& data, std::string* problem) {
  std::vector<StoredRecord> out;
  size_t at = 0;
  while (at < data.size() && data[at] != '\x1a') {
    size_t end = data.find("\r\n", at);
    if (end == std::string::npos) {
      *problem = "record without CR LF at " + std::to_string(at);
      return out;
    }
    if (data[at] != 'P' && data[at] != 'X') {
      *problem = "no record letter at " + std::to_string(at);
      return out;
    }
    out.push_back({static_cast<std::uint32_t>(at), data.substr(at, end - at)});
    at = end + 2;
  }
  if (at + 1 != data.size()) *problem = "the text does not end in one Ctrl-Z";
  return out;
}

// One station: its own file layer and its own opens of the library.
void StoreMany(const dos::DosSettings& settings, char station, int count) {
  dos_file_layer dos;
  std::string error;
  if (!dos_files_init(dos, settings, &error)) _exit(10);
  dos.multi_user_flag = 1;
  dos.pause = [](int) { std::this_thread::sleep_for(std::chrono::microseconds(200)); };
  dos.lock_wait_prompt = [] { return 0; };  // keep waiting
  int data = file_open(dos, "LIB.DAT", kOpenReadWrite);
  int index = file_open(dos, "LIB.IDX", kOpenReadWrite);
  if (data < 0 || index < 0) _exit(11);
  library_access lib{&dos, [](int, int) { _exit(12); }};
  for (int i = 0; i < count; ++i) {
    // Names and file names of varying lengths, so that some records fit the
    // free slots and some do not.
    std::string name = std::string(1, station) + std::to_string(i);
    std::string file = name + std::string(static_cast<size_t>(i % 7), station) + ".P01";
    if (library_store_p_record(lib, data, index, 1 + i % 3, name, file) != kLibraryStored) {
      _exit(13);
    }
  }
  _exit(0);
}

TEST_F(QueryLibraryTest, TwoStationsStoringAtOnceLoseAndOverwriteNothing) {
  // A library holding free slots of several lengths under the keys stored to.
  std::string data;
  Entries entries;
  for (int view = 1; view <= 3; ++view) {
    for (int length : {4, 9, 14, 30}) {
      entries.push_back({"P0000" + std::to_string(view), static_cast<std::uint32_t>(data.size())});
      data += XLine("000" + std::to_string(view), "GONE", length);
    }
  }
  data += "\x1a";
  std::sort(entries.begin(), entries.end());
  Write("c/HTA/LIB.DAT", data);
  Write("c/HTA/LIB.IDX", IndexBytes(entries));

  constexpr int kStores = 300;
  std::vector<pid_t> stations;
  for (char station : {'A', 'B'}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) StoreMany(settings_, station, kStores);
    stations.push_back(pid);
  }
  for (pid_t pid : stations) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  std::string problem;
  const std::vector<StoredRecord> records = ParseData(Data(), &problem);
  ASSERT_EQ(problem, "");
  const Entries index = ParseIndex(Index());

  // The index and the data agree one to one: every record has exactly one
  // entry, under its own key, and the entries are in key order.
  ASSERT_EQ(index.size(), records.size());
  EXPECT_TRUE(std::is_sorted(index.begin(), index.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));
  std::map<std::uint32_t, std::string> line_at;
  for (const StoredRecord& r : records) line_at[r.offset] = r.line;
  std::set<std::uint32_t> pointed;
  for (const auto& [key, offset] : index) {
    ASSERT_TRUE(line_at.count(offset)) << key << " points into the middle of a record: " << offset;
    EXPECT_TRUE(pointed.insert(offset).second) << "two entries for the record at " << offset;
    EXPECT_EQ(key, "P0" + line_at[offset].substr(1, 4));
  }

  // Every store is there exactly once, under its view, with its own file name.
  std::map<std::string, int> seen;
  for (const StoredRecord& r : records) {
    if (r.line[0] != 'P') continue;
    std::string name = r.line.substr(5, 30);
    name.erase(name.find_last_not_of(' ') + 1);
    ++seen[name];
    const int i = std::stoi(name.substr(1));
    EXPECT_EQ(r.line.substr(1, 4), "000" + std::to_string(1 + i % 3)) << name;
    std::string file = r.line.size() > 36 ? r.line.substr(36) : "";
    file.erase(file.find_last_not_of(' ') + 1);
    EXPECT_EQ(file, name + std::string(static_cast<size_t>(i % 7), name[0]) + ".P01");
  }
  EXPECT_EQ(seen.size(), 2u * kStores);
  for (const auto& [name, times] : seen) EXPECT_EQ(times, 1) << name;
  // Every free slot a stored record fits in was used again; the shortest
  // ones (4 bytes for the file name) hold no stored record's name and are
  // still free and as they were.
  int free_left = 0;
  for (const StoredRecord& r : records) {
    if (r.line[0] != 'X') continue;
    ++free_left;
    EXPECT_EQ(r.line, XLine(r.line.substr(1, 4), "GONE", 4).substr(0, 40));
  }
  EXPECT_EQ(free_left, 3);
}

}  // namespace
