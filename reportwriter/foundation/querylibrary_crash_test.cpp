// The query library probed from outside with several processes: a store
// stopped between any two of its writes, and look-ups while other stations
// store and delete.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "reportwriter/foundation/dosfile_test_support.h"
#include "reportwriter/foundation/querylibrary.h"
#include "reportwriter/foundation/recordindex.h"

namespace {

// A dictionary as the view editor leaves it: a D and an F record, two views
// with their V records, and stored queries of views 1 and 9. Its index holds
// every record.
std::string Padded(std::string text, size_t n) {
  text.resize(n, ' ');
  return text;
}

class LibraryProbeTest : public DosLayerTest {
 protected:
  void SetUp() override {
    DosLayerTest::SetUp();
    dos_.retry = {2, 1};
    const std::vector<std::string> records = {
        "D" + Padded("AMOUNT", 20) + " 0003" + std::string(29, '0'),
        "F0003  128" + std::string(30, ' ') + "AP__VEND.D\"\"",
        "P0001" + Padded("FIRST", 31) + "F.QRY",
        "P0009" + Padded("KEEP", 31) + "KEEP.QRY",
        "V" + Padded("VENDORS", 31) + "0001    0000",
        "V" + Padded("INVOICES", 31) + "0009    0000",
    };
    std::string data;
    library_dir dir;
    for (const std::string& r : records) {
      std::string padded = Padded(r, 60);
      library_dir_insert(dir, padded.c_str(), static_cast<std::uint32_t>(data.size()));
      data += r + "\r\n";
    }
    Write("c/HTA/DDMASTER.DAT", data + "\x1a");
    Write("c/HTA/DDMASTER.IDX", "");
    const int index = Open("DDMASTER.IDX", kOpenReadWrite);
    EXPECT_EQ(library_index_save(dos_, index, dir), 1);
    file_close(dos_, index);
  }

  struct Library {
    library_access lib;
    int data = 0;
    int index = 0;
  };
  // Opens of its own (a process's own open file descriptions).
  Library OpenLibrary() {
    Library l;
    l.lib.dos = &dos_;
    l.lib.internal_error = [](int c1, int c2) { throw query_library_failure(c1, c2); };
    l.data = Open("DDMASTER.DAT", kOpenReadWrite);
    l.index = Open("DDMASTER.IDX", kOpenReadWrite);
    return l;
  }
  void Close(Library& l) {
    file_close(dos_, l.data);
    file_close(dos_, l.index);
  }

  // The names of the stored queries of a view, as a reader finds them:
  // the first entry of its key, then entry by entry, under one hold.
  std::vector<std::string> StoredNames(Library& l, int view) {
    char key[7];
    std::snprintf(key, sizeof key, "P0%04d", view);
    index_read_hold hold(dos_, l.index);
    std::vector<std::string> names;
    std::uint32_t offset = 0;
    int mode = kIndexFirst;
    while (index_find(dos_, l.index, key, 6, kRecordKeyLength, mode, &offset) == kIndexFound) {
      char record[40] = {};
      file_seek(dos_, l.data, offset, 0);
      if (file_read(dos_, l.data, record, 36) == 36 && record[0] == 'P') {
        std::string name(record + 5, 30);
        name.erase(name.find_last_not_of(' ') + 1);
        names.push_back(name);
      }
      mode = kIndexNext;
    }
    return names;
  }

  // Runs f in a child process with opens of its own; its exit code.
  int InChild(const std::function<int()>& f) {
    const pid_t pid = fork();
    if (pid == 0) {
      int code = 99;
      try {
        code = f();
      } catch (...) {
        code = 98;
      }
      _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 97;
  }
};

TEST_F(LibraryProbeTest, AStoreStoppedBetweenAnyTwoWritesLosesNoStoredQuery) {
  std::vector<std::string> stored = {"KEEP"};
  int points = 0;
  for (int stop_at = 0;; ++stop_at) {
    // A store of view 9 (whose entries sit before the V records', so that
    // entries move) that ends the process at its stop_at-th write event:
    // before or after a write of the data or the index.
    const std::string name = "CUT" + std::to_string(stop_at);
    const int code = InChild([&] {
      Library l = OpenLibrary();
      int events = 0;
      dos_.write_probe = [&](int, bool) {
        if (events++ == stop_at) _exit(7);
      };
      library_store_p_record(l.lib, l.data, l.index, 9, name, name + ".QRY");
      return 0;
    });
    ASSERT_TRUE(code == 0 || code == 7) << code;
    if (code == 0) break;  // the store had fewer write events
    ++points;
    // The next store and a load see every query stored before.
    Library l = OpenLibrary();
    const std::string next = "NEXT" + std::to_string(stop_at);
    ASSERT_EQ(library_store_p_record(l.lib, l.data, l.index, 9, next, next + ".QRY"),
              kLibraryStored);
    stored.push_back(next);
    const std::vector<std::string> names = StoredNames(l, 9);
    const std::set<std::string> found(names.begin(), names.end());
    for (const std::string& s : stored) EXPECT_TRUE(found.count(s)) << s << " lost at " << stop_at;
    EXPECT_EQ(found.size(), names.size()) << "an entry stands twice after the next store";
    EXPECT_EQ(StoredNames(l, 1), std::vector<std::string>{"FIRST"});
    // The index counts exactly the records of the data file.
    library_dir from_data, index;
    ASSERT_EQ(library_dir_from_data(dos_, l.data, from_data), 1);
    ASSERT_EQ(index_load(dos_, l.index, index), 1);
    EXPECT_EQ(index.nodes.size(), from_data.nodes.size()) << "at " << stop_at;
    Close(l);
  }
  // A store writes the record, then moves index entries: many stop points.
  EXPECT_GE(points, 6);
}

TEST_F(LibraryProbeTest, AnIndexLeftWithACountOfZeroIsRebuiltFromTheData) {
  // What the old rewrite left when it was stopped after its first write.
  Library l = OpenLibrary();
  const char zero[2] = {0, 0};
  file_seek(dos_, l.index, 0, 0);
  file_write(dos_, l.index, zero, 2);
  ASSERT_EQ(library_store_p_record(l.lib, l.data, l.index, 1, "SECOND", "S.QRY"), kLibraryStored);
  EXPECT_EQ(StoredNames(l, 1), (std::vector<std::string>{"FIRST", "SECOND"}));
  EXPECT_EQ(StoredNames(l, 9), std::vector<std::string>{"KEEP"});
  library_dir index;
  ASSERT_EQ(index_load(dos_, l.index, index), 1);
  EXPECT_EQ(index.nodes.size(), 7u);
  Close(l);
}

TEST_F(LibraryProbeTest, ALookUpNeverMissesWhileEightStationsStoreAndDelete) {
  constexpr int kStations = 8;
  constexpr int kStoresEach = 25;
  std::vector<pid_t> stations;
  for (int s = 0; s < kStations; ++s) {
    const pid_t pid = fork();
    if (pid == 0) {
      dos_.pause = [](int ms) { usleep(static_cast<useconds_t>(ms) * 100); };
      dos_.batch_run = true;
      dos_.lock_wait_prompt = [] { return 0; };
      dos_.batch_lock_wait_limit = 100000;
      Library l = OpenLibrary();
      for (int i = 0; i < kStoresEach; ++i) {
        const std::string name = "S" + std::to_string(s) + "-" + std::to_string(i);
        if (library_store_p_record(l.lib, l.data, l.index, 5, name, name + ".QRY") != kLibraryStored) {
          _exit(2);
        }
        // Every other query is deleted again: its letter becomes X under the
        // record's lock, its place is kept.
        if (i % 2 == 0) {
          index_read_hold hold(dos_, l.index);
          if (hold.result() != 1) _exit(5);
          bool deleted = false;
          std::uint32_t offset = 0;
          int mode = kIndexFirst;
          while (index_find(dos_, l.index, "P00005", 6, kRecordKeyLength, mode, &offset) == kIndexFound) {
            char record[40] = {};
            file_seek(dos_, l.data, offset, 0);
            file_read(dos_, l.data, record, 36);
            if (record[0] == 'P' && std::string(record + 5, name.size()) == name &&
                record[5 + name.size()] == ' ') {
              // A lock refused while another station holds the range is
              // asked for again, as a user would: the query must go.
              int tries = 0;
              for (;;) {
                file_seek(dos_, l.data, offset, 0);
                if (lock_file_range(dos_, l.data, kRecordLockBytes, 0) == 1) break;
                if (++tries == 20000) _exit(3);
                usleep(500);
              }
              file_seek(dos_, l.data, offset, 0);
              file_write(dos_, l.data, "X", 1);
              file_seek(dos_, l.data, offset, 0);
              unlock_file_range(dos_, l.data, kRecordLockBytes);
              deleted = true;
              break;
            }
            mode = kIndexNext;
          }
          if (!deleted) _exit(4);  // its own query not found in the index
        }
      }
      _exit(0);
    }
    stations.push_back(pid);
  }
  // The prober, in this process: the unchanged query of view 9, whose entry
  // moves with every store of view 5, looked up again and again.
  dos_.pause = [](int ms) { usleep(static_cast<useconds_t>(ms) * 100); };
  dos_.lock_wait_prompt = [] { return 0; };
  Library l = OpenLibrary();
  int lookups = 0;
  int misses = 0;
  bool running = true;
  while (running) {
    for (int i = 0; i < 50; ++i, ++lookups) {
      std::uint32_t offset = 0;
      bool found = false;
      if (index_find(dos_, l.index, "P00009", 6, kRecordKeyLength, kIndexExact, &offset) ==
          kIndexFound) {
        char record[40] = {};
        file_seek(dos_, l.data, offset, 0);
        found = file_read(dos_, l.data, record, 36) == 36 &&
                std::string(record, 9) == "P0009KEEP";
      }
      misses += found ? 0 : 1;
    }
    running = false;
    for (pid_t& pid : stations) {
      if (pid == 0) continue;
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == 0) {
        running = true;
      } else {
        // 2: a store failed; 3: its record's lock never came; 4: its own query
        // was not in the index; 5: the index could not be held.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a station failed: exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        pid = 0;
      }
    }
  }
  EXPECT_EQ(misses, 0) << "of " << lookups << " look-ups";
  EXPECT_GT(lookups, 100);
  // Every station's queries that it kept are in the library, each once.
  const std::vector<std::string> names = StoredNames(l, 5);
  std::set<std::string> want;
  for (int s = 0; s < kStations; ++s) {
    for (int i = 1; i < kStoresEach; i += 2) want.insert("S" + std::to_string(s) + "-" + std::to_string(i));
  }
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), want);
  EXPECT_EQ(names.size(), want.size());
  Close(l);
}

}  // namespace
