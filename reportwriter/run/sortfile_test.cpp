/*
 * Runs the external sort on small records and compares what comes back with std::stable_sort or
 * with orders worked out by hand. Each record carries its put order outside the key, so comparing
 * sequence numbers checks the key order and the order of equal keys at once. The fixture's helpers
 * sort the same input either record by record or through a finished file. Spills, merges and
 * clean-up are observed from outside, by counting files in the work directory and entries in the
 * file layer's lists. Tests that stop before the end of a sort close it themselves.
 */
#include "reportwriter/run/sortfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "reportwriter/foundation/mainloop_test_support.h"

namespace {

// Records of 8 bytes: a sequence number (4 bytes, the put order), a 2-byte
// key at offset 4, 2 spare bytes.
constexpr int kLength = 8;
constexpr int kKeyAt = 4;
constexpr int kKeyLength = 2;

struct Rec {
  unsigned char bytes[kLength];
};

// The sequence is stored in the machine's own byte order, which is enough because Sequence reads
// it back the same way and it is not part of the key.
Rec Make(std::uint32_t sequence, const char key[2]) {
  Rec r{};
  std::memcpy(r.bytes, &sequence, 4);
  r.bytes[4] = static_cast<unsigned char>(key[0]);
  r.bytes[5] = static_cast<unsigned char>(key[1]);
  r.bytes[6] = 'x';
  r.bytes[7] = 'y';
  return r;
}

std::uint32_t Sequence(const Rec& r) {
  std::uint32_t s;
  std::memcpy(&s, r.bytes, 4);
  return s;
}

// FrameTest supplies the file layer dos_ and the directories; each test has its own pkg_, so
// settings such as arguments or batch_flag do not carry over to another test.
class SortTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    pkg_.dos = &dos_;
  }

  // The files of the work directory (the current directory c/HTA).
  size_t WorkFilesOnDisk() const {
    // Subdirectories are neither counted nor entered.
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(Path("c/HTA"))) {
      if (e.is_regular_file()) ++n;
    }
    return n;
  }

  std::vector<Rec> Random(int n, int distinct_keys, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Rec> records;
    for (int i = 0; i < n; ++i) {
      // The first key byte runs from 0x20 to 0xFF: k = 6 gives 32 + 222 % 224 = 254. Since 37 and
      // 3 share no factor with 224, all k below 672 give different keys, so a case asking for 300
      // distinct keys can get them.
      const int k = static_cast<int>(random() % static_cast<unsigned>(distinct_keys));
      // Bytes above 127 too, so that the order must be unsigned.
      const char key[2] = {static_cast<char>(0x20 + (k * 37) % 224), static_cast<char>(k % 3)};
      records.push_back(Make(static_cast<std::uint32_t>(i), key));
    }
    return records;
  }

  // Takes the records by value, so the caller's input stays in put order for the sorts under test.
  static std::vector<Rec> Expected(std::vector<Rec> records) {
    std::stable_sort(records.begin(), records.end(), [](const Rec& a, const Rec& b) {
      return std::memcmp(a.bytes + kKeyAt, b.bytes + kKeyAt, kKeyLength) < 0;
    });
    return records;
  }

  // Sequence numbers are unique within an input, so equal lists mean the same records in the same
  // order.
  static std::vector<std::uint32_t> Sequences(const std::vector<Rec>& records) {
    std::vector<std::uint32_t> out;
    for (const Rec& r : records) out.push_back(Sequence(r));
    return out;
  }

  // Sorts by reading until the end, which also releases the handle, so no sort_close follows.
  // most_open receives the largest number of open files seen after a successful sort_get, when the
  // run files being merged are open.
  std::vector<Rec> SortByGet(const std::vector<Rec>& input, int run, size_t* most_open = nullptr) {
    sort_handle* h = sort_open(pkg_, run, kLength, kKeyAt, kKeyLength, false);
    EXPECT_NE(h, nullptr) << pkg_.problem;
    if (h == nullptr) return {};
    const size_t area = h->area.size();
    for (const Rec& r : input) EXPECT_EQ(sort_put(pkg_, h, r.bytes), 1);
    EXPECT_EQ(h->area.size(), area);  // the run never grows
    std::vector<Rec> out;
    Rec r;
    int result;
    size_t open = 0;
    while ((result = sort_get(pkg_, h, r.bytes)) == kLength) {
      out.push_back(r);
      open = std::max(open, dos_.open_files.size());
    }
    // The loop stops at any result other than a full record; this tells the normal end from a read
    // error.
    EXPECT_EQ(result, kSortEnd);
    if (most_open != nullptr) *most_open = open;
    return out;
  }

  // Leaves the sorted file on disk with its handle closed; the caller deletes it by
  // sort_work_path.
  std::vector<Rec> SortToFile(const std::vector<Rec>& input, int run) {
    sort_handle* h = sort_open(pkg_, run, kLength, kKeyAt, kKeyLength, false);
    EXPECT_NE(h, nullptr);
    for (const Rec& r : input) EXPECT_EQ(sort_put(pkg_, h, r.bytes), 1);
    const int file = sort_finish_to_file(pkg_, h);
    EXPECT_GT(file, 0);
    std::vector<Rec> out;
    Rec r;
    while (file_read(dos_, file, r.bytes, kLength) == kLength) out.push_back(r);
    file_close(dos_, file);
    return out;
  }

  sort_package pkg_;
};

TEST_F(SortTest, MatchesAStableSortOverManySpills) {
  // In the first case, 2000 records in runs of 3 spill 666 full runs and leave 2 records in
  // memory. Sixteen at a time, 666 runs make 41 merged files, and those make 2 of the next level,
  // so merging of merged files is covered.
  struct Case {
    int records, distinct, run;
  } cases[] = {
      {2000, 5, 3},     // hundreds of runs of 3, merged level upon level
      {5000, 300, 7},
      {3000, 2, 50},
      {40, 10, 100},    // one run in memory
      {0, 1, 3},
      {3, 3, 3},        // exactly one full run, no spill
  };
  for (const Case& c : cases) {
    const std::vector<Rec> input = Random(c.records, c.distinct, static_cast<unsigned>(c.records));
    const std::vector<std::uint32_t> want = Sequences(Expected(input));
    size_t most_open = 0;
    EXPECT_EQ(Sequences(SortByGet(input, c.run, &most_open)), want) << c.records << "/" << c.run;
    // At most the merge's fan-in of run files are open while reading.
    EXPECT_LE(most_open, static_cast<size_t>(kSortMergeFanIn)) << c.records;
    EXPECT_EQ(WorkFilesOnDisk(), 0u) << "run files left after reading";
    EXPECT_TRUE(dos_.work_files.empty());
    EXPECT_EQ(Sequences(SortToFile(input, c.run)), want) << c.records << "/" << c.run;
    // Only the sorted file is left, and the work path names it.
    EXPECT_EQ(WorkFilesOnDisk(), 1u);
    ASSERT_EQ(dos_.work_files.size(), 1u);
    EXPECT_EQ(dos_.work_files[0], pkg_.sort_work_path);
    file_delete(dos_, pkg_.sort_work_path);
    // Empties the list so that the next case can expect no work files after its first sort.
    dos_.work_files.clear();
  }
}

TEST_F(SortTest, TheFourthPutOfRunsOfThreeSpillsAndEqualKeysKeepTheirOrder) {
  sort_handle* h = sort_open(pkg_, 3, kLength, kKeyAt, kKeyLength, false);
  ASSERT_NE(h, nullptr);
  const char* keys[] = {"C ", "A ", "B ", "A ", "C "};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(sort_put(pkg_, h, Make(static_cast<std::uint32_t>(i + 1), keys[i]).bytes), 1);
    // The third put only fills the run; the fourth finds it full and spills it before it is taken.
    // The fifth fits into the new run, so the count stays at one.
    EXPECT_EQ(WorkFilesOnDisk(), i < 3 ? 0u : 1u) << "after put " << i + 1;
  }
  std::vector<std::uint32_t> order;
  Rec r;
  while (sort_get(pkg_, h, r.bytes) == kLength) order.push_back(Sequence(r));
  // A of the 2nd put, A of the 4th, B, C of the 1st, C of the 5th.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 4, 3, 1, 5}));
}

TEST_F(SortTest, FewRecordsStayInMemoryUntilFinishWritesThem) {
  sort_handle* h = sort_open(pkg_, 10, kLength, kKeyAt, kKeyLength, false);
  for (std::uint32_t i = 0; i < 4; ++i) sort_put(pkg_, h, Make(i, "ZZ").bytes);
  Rec r;
  EXPECT_EQ(sort_get(pkg_, h, r.bytes), kLength);
  EXPECT_EQ(WorkFilesOnDisk(), 0u);
  // Closing after one of four records frees the package for the next sort_open, as only one sort
  // can be open.
  EXPECT_EQ(sort_close(pkg_, h), 1);

  // An empty sort finished to a file still makes the (empty) sorted file.
  h = sort_open(pkg_, 10, kLength, kKeyAt, kKeyLength, false);
  const int file = sort_finish_to_file(pkg_, h);
  ASSERT_GT(file, 0);
  // Seeking 0 bytes from the end returns the file's length, here 0.
  EXPECT_EQ(file_seek(dos_, file, 0, 2), 0);
  file_close(dos_, file);
}

TEST_F(SortTest, HandlesAndStates) {
  EXPECT_EQ(sort_put(pkg_, nullptr, "12345678"), kSortBadHandle);
  EXPECT_EQ(sort_close(pkg_, nullptr), kSortBadHandle);
  sort_handle* h = sort_open(pkg_, 0, kLength, kKeyAt, kKeyLength, false);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(pkg_.run_size, 5000);  // no configured run size
  // A default handle carries the valid tag, so this shows that the tag alone does not make a
  // handle acceptable.
  sort_handle stranger;
  EXPECT_EQ(sort_put(pkg_, &stranger, "12345678"), kSortBadHandle);
  EXPECT_EQ(sort_put(pkg_, h, Make(1, "AA").bytes), 1);
  Rec r;
  EXPECT_EQ(sort_get(pkg_, h, r.bytes), kLength);
  // The first sort_get ended the taking of records, even though the run has plenty of room left.
  EXPECT_EQ(sort_put(pkg_, h, Make(2, "AA").bytes), kSortNotTaking);
  EXPECT_EQ(sort_get(pkg_, h, r.bytes), kSortEnd);
  // The handle is gone after the end.
  EXPECT_EQ(sort_get(pkg_, h, r.bytes), kSortBadHandle);
  EXPECT_EQ(sort_close(pkg_, h), kSortBadHandle);
  // A key outside the record is refused.
  EXPECT_EQ(sort_open(pkg_, 10, kLength, 7, 2, false), nullptr);
  // Offset 7 plus length 2 reaches 9, one byte past the 8-byte record, and the refusal must give
  // its reason.
  EXPECT_FALSE(pkg_.problem.empty());
}

TEST_F(SortTest, SortCloseKeepsTheWorkFileAndShutdownDeletesIt) {
  sort_handle* h = sort_open(pkg_, 3, kLength, kKeyAt, kKeyLength, false);
  // With runs of 3, puts 4 and 7 each spill a full run, which makes the two files; the seventh
  // record is still in memory when the sort is closed.
  for (std::uint32_t i = 0; i < 7; ++i) sort_put(pkg_, h, Make(i, "QQ").bytes);
  ASSERT_EQ(WorkFilesOnDisk(), 2u);
  EXPECT_EQ(sort_close(pkg_, h), 1);
  EXPECT_EQ(WorkFilesOnDisk(), 2u);
  EXPECT_TRUE(dos_.open_files.empty());
  EXPECT_EQ(ExitCodeOf([&] { shutdown(p_, 0, 0); }), 0);
  EXPECT_EQ(WorkFilesOnDisk(), 0u);
}

TEST_F(SortTest, ARunFileCutShortGivesAReadErrorAndIsKept) {
  sort_handle* h = sort_open(pkg_, 3, kLength, kKeyAt, kKeyLength, false);
  for (std::uint32_t i = 0; i < 4; ++i) sort_put(pkg_, h, Make(i, "MM").bytes);
  ASSERT_EQ(h->runs.size(), 1u);
  // The run file loses half of its first record.
  std::filesystem::path file;
  // The one run file is the only entry in the directory, so the loop ends with its path.
  for (const auto& e : std::filesystem::directory_iterator(Path("c/HTA"))) file = e.path();
  std::filesystem::resize_file(file, kLength / 2);
  Rec r;
  EXPECT_EQ(sort_get(pkg_, h, r.bytes), kSortReadError);
  EXPECT_TRUE(std::filesystem::exists(file));
  // A read error does not release the handle; it still has to be closed.
  EXPECT_EQ(sort_close(pkg_, h), 1);
}

TEST_F(SortTest, TheProgressScreenShowsAroundASpill) {
  std::vector<bool> shown;
  pkg_.show_progress = [&](bool on) { shown.push_back(on); };
  sort_handle* h = sort_open(pkg_, 2, kLength, kKeyAt, kKeyLength, true);
  // The third put finds the run of 2 full and spills: the screen goes on before the work and off
  // after it.
  for (std::uint32_t i = 0; i < 3; ++i) sort_put(pkg_, h, Make(i, "AB").bytes);
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  pkg_.batch_flag = true;  // a batch run shows nothing, unless tracing
  // One record is in the run already, so the second of these puts spills again; without that spill
  // the unchanged count would prove nothing.
  for (std::uint32_t i = 0; i < 2; ++i) sort_put(pkg_, h, Make(i, "AB").bytes);
  EXPECT_EQ(shown.size(), 2u);
  sort_close(pkg_, h);
}

TEST_F(SortTest, ADiskThatFillsInASpillGivesMinus3AndLeavesNoWorkFiles) {
  // The file-size limit applies to the whole process: a child runs the sort.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ ends the process; once it is ignored, a write past the limit fails with
    // an error that the sort can report.
    signal(SIGXFSZ, SIG_IGN);
    // 4096 bytes hold 512 records. A run of 1000 needs 8000 bytes and fails at once; a run of 100
    // needs 800 and fits, but sixteen merged need 12800.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Runs of 1000 records fill the first run file; runs of 100 fit, and
    // the merge of sixteen of them fills its file.
    int failures = 0;
    for (int run : {1000, 100}) {
      sort_handle* h = sort_open(pkg_, run, kLength, kKeyAt, kKeyLength, false);
      int result = 1;
      // The bound ends the loop should no put ever fail; result is then still 1 and counts as a
      // failure.
      for (std::uint32_t i = 0; i < 100000 && result == 1; ++i) {
        result = sort_put(pkg_, h, Make(i, i % 2 ? "AB" : "BA").bytes);
      }
      // Looked at before sort_close, so that the deletion is credited to the failed spill itself.
      const bool no_files = WorkFilesOnDisk() == 0 && dos_.work_files.empty();
      if (result != kSortWriteError || !no_files) ++failures;
      sort_close(pkg_, h);
    }
    // _exit leaves without running the test program's exit handlers or the remaining tests in the
    // child; the parent reads the failure count as the exit status.
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the spill did not give -3 with its files deleted";
}

TEST_F(SortTest, WorkPathFromTheCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    int result;
    // Null where only the result and the length limit are checked. 67 characters plus the 8 of
    // "qxsort.1" make 75, which fits with the NUL in 76 bytes; 68 make 76 and leave no room for
    // it.
    const char* path;
  } cases[] = {
      {{}, 1, "qxsort.1"},
      {{"/WC:\\TMP\\"}, 1, "C:\\TMP\\qxsort.1"},
      {{"-wD:\\WORK\\", "/X", "/WE:\\"}, 1, "E:\\qxsort.1"},  // the last one wins
      {{"/WC:\\TMP"}, 1, "C:\\TMPqxsort.1"},  // used as typed
      {{"/W" + std::string(67, 'A')}, 1, nullptr},
      {{"/W" + std::string(68, 'A')}, 0, "qxsort.1"},  // too long: refused
  };
  for (const Case& c : cases) {
    pkg_.arguments = c.arguments;
    std::string problem;
    EXPECT_EQ(sort_work_file_name(pkg_, &problem), c.result);
    if (c.path != nullptr) {
      EXPECT_EQ(pkg_.sort_work_path, c.path);
    }
    EXPECT_EQ(problem.empty(), c.result == 1) << problem;
    EXPECT_LT(pkg_.sort_work_path.size(), 76u);
  }
  // A sort cannot open on a refused path.
  EXPECT_EQ(sort_open(pkg_, 3, kLength, kKeyAt, kKeyLength, false), nullptr);
  // pkg_ still holds the arguments of the last case, and the text shows that the path, not the
  // key, was the reason.
  EXPECT_NE(pkg_.problem.find("too long"), std::string::npos);
}

TEST_F(SortTest, RunFilesGoToTheWorkDirectory) {
  std::filesystem::create_directories(Path("c/WORK"));
  pkg_.arguments = {"/WC:\\WORK\\"};
  sort_handle* h = sort_open(pkg_, 2, kLength, kKeyAt, kKeyLength, false);
  // Runs of 2 spill at puts 3 and 5, hence two files.
  for (std::uint32_t i = 0; i < 5; ++i) sort_put(pkg_, h, Make(i, "AA").bytes);
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(Path("c/WORK"))) n += e.is_regular_file();
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(WorkFilesOnDisk(), 0u);
  sort_close(pkg_, h);
}

}  // namespace
