// Damage from outside, seen by real processes: a damaged index byte, a data
// file cut short, an add killed between its record and its key, a record
// rewritten under a reader in another process. Each opener runs in a child
// so that a signal shows as such, and the repair is REBUILD.EXE itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/test_support.h"

namespace keyfile {
namespace {

using testing::MakeScratchDir;
using testing::SmallDefinition;
using testing::SmallRecord;

// Runs body in a child; its exit code, or 128 + the signal that ended it.
int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void Spill(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Key1(unsigned i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04u", i % 10000);
  return buf;
}

class DamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("damage");
    path_ = dir_ + "/DAMAGE.D01";
    index_ = dir_ + "/DAMAGE.K01";
    ASSERT_EQ(Create(path_, SmallDefinition()), Status::kDone);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void AddRecords(unsigned count) {
    File* f = nullptr;
    ASSERT_EQ(Open(path_, {}, &f), Status::kDone);
    for (unsigned i = 0; i < count; ++i) {
      uint32_t pos = 0;
      const std::string k2 = "v" + Key1(i).substr(2);
      ASSERT_EQ(AddRecord(f, SmallRecord(Key1(i), k2), 1, Key1(i), &pos), Status::kDone);
      ASSERT_EQ(AddKey(f, {2, k2, pos}), Status::kDone);
    }
    Close(f);
  }

  int Rebuild(std::string* out = nullptr) {
    const std::string command = std::string(SUITE_BIN_DIR) + "/REBUILD.EXE " + path_ + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    std::string text;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    const int rc = ::pclose(p);
    if (out) *out = text;
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : 100;
  }

  // Every entry of keys 1 and 2 in order, naming a live record with its key.
  void ExpectSound(unsigned records) {
    File* f = nullptr;
    ASSERT_EQ(Open(path_, {}, &f), Status::kDone) << LastErrorDetail();
    std::string rec;
    for (int key = 1; key <= 2; ++key) {
      Entry e{key, ""};
      unsigned n = 0;
      std::string last;
      for (Status st = First(f, &e); st == Status::kDone || st == Status::kKeyChanged; st = Next(f, &e), ++n) {
        ASSERT_EQ(ReadRecord(f, e.position, &rec), Status::kDone);
        EXPECT_EQ(rec.substr(key == 1 ? 0 : 4, key == 1 ? 4 : 3), e.key);
        EXPECT_LE(last, e.key);
        last = e.key;
      }
      EXPECT_EQ(n, records) << "key " << key;
    }
    Close(f);
  }

  std::string dir_, path_, index_;
};

// Offsets of damage in an index of some thousand entries: fields of both
// meta pages, then key bytes, key numbers and node sizes inside leaf pages.
struct Damage {
  const char* what;
  std::function<size_t(const std::string& index)> where;
  unsigned char value;
};

// The meta page LMDB uses (the higher transaction id) and the other one.
size_t NewerMeta(const std::string& index) {
  uint64_t a, b;
  std::memcpy(&a, index.data() + 144, 8);
  std::memcpy(&b, index.data() + 4096 + 144, 8);
  return b > a ? 4096 : 0;
}
size_t OlderMeta(const std::string& index) { return 4096 - NewerMeta(index); }

// The first node of the first leaf page holding entries of key 1 (the
// definition has its own page when it is large; the small file's is not).
size_t LeafNode(const std::string& index, size_t node) {
  for (size_t page = 2 * 4096; page + 4096 <= index.size(); page += 4096) {
    uint16_t flags, lower;
    std::memcpy(&flags, index.data() + page + 10, 2);
    std::memcpy(&lower, index.data() + page + 12, 2);
    const size_t nodes = (lower - 16u) / 2;
    if (flags != 0x02 || nodes <= node + 1) continue;
    uint16_t at;
    std::memcpy(&at, index.data() + page + 16 + 2 * node, 2);
    if (index[page + at + 8] == 1) return page + at;
  }
  return 0;
}

TEST_F(DamageTest, ADamagedIndexByteGivesDamagedNeverASignalAndTheRebuildMendsIt) {
  const unsigned records = 3000;
  AddRecords(records);
  const std::string good = Slurp(index_);
  ASSERT_GT(good.size(), 16u * 4096) << "several pages of entries";
  const Damage damages[] = {
      {"page size of meta page 0 made 0", [](const std::string&) { return size_t{41}; }, 0x00},
      {"page size of meta page 0 made 4097", [](const std::string&) { return size_t{40}; }, 0x01},
      {"meta page 1, free tree record", [](const std::string&) { return size_t{4139}; }, 0x5a},
      {"magic of meta page 1", [](const std::string&) { return size_t{4096 + 16}; }, 0x00},
      {"last page of the older meta", [](const std::string& i) { return OlderMeta(i) + 136 + 2; }, 0x7f},
      {"last page of the newer meta", [](const std::string& i) { return NewerMeta(i) + 136 + 2; }, 0x7f},
      {"main root of the newer meta", [](const std::string& i) { return NewerMeta(i) + 88 + 40; }, 0x03},
      {"free tree root of the newer meta", [](const std::string& i) { return NewerMeta(i) + 40 + 40; }, 0x02},
      {"key number of an entry", [](const std::string& i) { return LeafNode(i, 3) + 8; }, 0x07},
      {"key number of another key", [](const std::string& i) { return LeafNode(i, 3) + 8; }, 0x02},
      {"key byte out of order", [](const std::string& i) { return LeafNode(i, 3) + 9; }, 0xff},
      {"key byte below the page's range", [](const std::string& i) { return LeafNode(i, 0) + 9; }, 0x00},
      {"key size of a node", [](const std::string& i) { return LeafNode(i, 3) + 6; }, 0x40},
      {"data size of a node", [](const std::string& i) { return LeafNode(i, 3) + 1; }, 0x01},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::string bad = good;
    const size_t at = d.where(good);
    ASSERT_GT(at, 0u);
    ASSERT_NE(static_cast<unsigned char>(bad[at]), d.value);
    bad[at] = static_cast<char>(d.value);
    Spill(index_, bad);
    const int code = InChild([&] {
      File* f = nullptr;
      const Status st = Open(path_, {}, &f);
      if (st == Status::kDone) Close(f);
      return static_cast<int>(st) == 114 ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << (code > 128 ? "killed by a signal" : "not reported as damaged");
    std::string said;
    EXPECT_EQ(Rebuild(&said), 0) << said;
    EXPECT_EQ(said.find("never finished"), std::string::npos) << said;
    ExpectSound(records);
  }
}

TEST_F(DamageTest, ADataFileCutInsideARecordIsDamagedUntilTheRebuildKeepsTheWholeRecords) {
  AddRecords(50);
  const auto size = std::filesystem::file_size(path_);
  std::filesystem::resize_file(path_, size - 7);  // the last record loses 7 bytes
  File* f = nullptr;
  EXPECT_EQ(InChild([&] {
              const Status st = Open(path_, {}, &f);
              return st == Status::kDamaged ? 0 : 1;
            }),
            0);
  std::string said;
  ASSERT_EQ(Rebuild(&said), 0) << said;
  EXPECT_NE(said.find("part record at the end (13 bytes) was dropped"), std::string::npos) << said;
  ExpectSound(49);
  EXPECT_EQ(std::filesystem::file_size(path_), size - 20);

  // Cut at a slot boundary: the index knows the file was longer.
  std::filesystem::resize_file(path_, size - 60);
  EXPECT_EQ(Open(path_, {}, &f), Status::kDamaged);
  EXPECT_NE(LastErrorDetail().find("shorter than its index"), std::string::npos) << LastErrorDetail();
  ASSERT_EQ(Rebuild(), 0);
  ExpectSound(47);
}

// A child adds a record and is killed by the kernel between the record's
// write and its index commit: the file-size limit lets the record reach the
// data file and stops the first index page with SIGXFSZ.
void KilledAdd(const std::string& path, const std::string& k1) {
  File* f = nullptr;
  if (Open(path, {}, &f) != Status::kDone) ::_exit(1);
  const rlimit lim{static_cast<rlim_t>(std::filesystem::file_size(path) + 20), RLIM_INFINITY};
  ::setrlimit(RLIMIT_FSIZE, &lim);
  uint32_t pos = 0;
  AddRecord(f, SmallRecord(k1, "unf"), 1, k1, &pos);
  ::_exit(2);
}

TEST_F(DamageTest, AnAddKilledBeforeItsKeyNeverWinsOverTheAcknowledgedReAdd) {
  for (const bool reuse : {false, true}) {
    SCOPED_TRACE(reuse ? "in a reused slot" : "at the end of the file");
    ASSERT_EQ(Create(path_, SmallDefinition()), Status::kDone);
    AddRecords(5);
    File* f = nullptr;
    if (reuse) {  // a deleted record's slot is the one the add takes
      ASSERT_EQ(Open(path_, {}, &f), Status::kDone);
      Entry e{1, Key1(2)};
      ASSERT_EQ(FindEqual(f, &e), Status::kDone);
      ASSERT_EQ(DeleteRecord(f, e.position), Status::kDone);
      ASSERT_EQ(RemoveKey(f, e), Status::kDone);
      e.key_number = 2;
      e.key = "v02";
      ASSERT_EQ(RemoveKey(f, e), Status::kDone);
      Close(f);
    }
    const int code = InChild([&] {
      KilledAdd(path_, "SAME");
      return 0;
    });
    ASSERT_EQ(code, 128 + SIGXFSZ) << "the add was not killed inside its commit";
    // The program runs again and adds the same record: it is acknowledged.
    ASSERT_EQ(Open(path_, {}, &f), Status::kDone) << LastErrorDetail();
    uint32_t pos = 0;
    ASSERT_EQ(AddRecord(f, SmallRecord("SAME", "ack"), 1, "SAME", &pos), Status::kDone);
    ASSERT_EQ(AddKey(f, {2, "ack", pos}), Status::kDone);
    Close(f);
    std::string said;
    ASSERT_EQ(Rebuild(&said), 0) << said;
    EXPECT_EQ(said.find("left out"), std::string::npos) << said;
    ASSERT_EQ(Open(path_, {}, &f), Status::kDone);
    Entry e{1, "SAME"};
    ASSERT_EQ(FindEqual(f, &e), Status::kDone);
    EXPECT_EQ(e.position, pos) << "the acknowledged record keeps its key";
    std::string rec;
    ASSERT_EQ(ReadRecord(f, pos, &rec), Status::kDone);
    EXPECT_EQ(rec, SmallRecord("SAME", "ack"));
    Entry unf{2, "unf"};
    EXPECT_EQ(FindEqual(f, &unf), Status::kNotExact) << "the unfinished add left no record behind";
    Close(f);
  }
}

TEST_F(DamageTest, ARebuildRightAfterAKilledAddFreesItsRecord) {
  AddRecords(5);
  ASSERT_EQ(InChild([&] {
              KilledAdd(path_, "LOST");
              return 0;
            }),
            128 + SIGXFSZ);
  std::string said;
  ASSERT_EQ(Rebuild(&said), 0) << said;
  EXPECT_NE(said.find("1 records written by adds that never finished"), std::string::npos) << said;
  ExpectSound(5);
  File* f = nullptr;
  ASSERT_EQ(Open(path_, {}, &f), Status::kDone);
  uint32_t pos = 0;
  ASSERT_EQ(AddRecord(f, SmallRecord("NEXT", "nxt"), 1, "NEXT", &pos), Status::kDone);
  EXPECT_EQ(pos + 20, std::filesystem::file_size(path_)) << "the freed slot is reused";
  Close(f);
}

// REBUILD.EXE killed while it writes its new index, then run again: the old
// index is kept until the rename, and the second run leaves no file of the
// first behind.
TEST_F(DamageTest, ARebuildKilledWhileWritingLeavesNothingOnceRunAgain) {
  AddRecords(3000);
  const std::string program = std::string(SUITE_BIN_DIR) + "/REBUILD.EXE";
  auto leftovers = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      n += e.path().filename().string().find(".rebuild~") != std::string::npos;
    return n;
  };
  int killed_with_leftovers = 0;
  for (int delay_us : {0, 500, 1000, 2000, 4000, 8000}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execl(program.c_str(), program.c_str(), path_.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Killed as soon as its new index appears (a loaded machine can take a
    // while to start it), or after the delay.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (leftovers() == 0 && std::chrono::steady_clock::now() < give_up) ::usleep(50);
    ::usleep(delay_us);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && leftovers() > 0) ++killed_with_leftovers;
    ExpectSound(3000);  // the old index or the new one, whole either way
    std::string said;
    ASSERT_EQ(Rebuild(&said), 0) << said;
    EXPECT_EQ(leftovers(), 0) << "after the second run";
    ExpectSound(3000);
  }
  EXPECT_GT(killed_with_leftovers, 0) << "no run was killed while it wrote";
}

// REBUILD.EXE on a disk with room for the data file but not for the new
// index: a file system of its own, mounted in a mount namespace of its own.
TEST_F(DamageTest, ARebuildOnAFullDiskSaysSoAndLeavesNoPartOfItsIndex) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a small file system of its own (root and unshare)";
  AddRecords(3000);
  const std::string mnt = dir_ + "/mnt", out = dir_ + "/said";
  std::filesystem::create_directory(mnt);
  const auto room = std::filesystem::file_size(path_) / 1024 + 40;
  const std::string script = "mount -t tmpfs -o size=" + std::to_string(room) + "k tmpfs " + mnt + " || exit 9; cp " +
                             path_ + " " + mnt + "/ && " + SUITE_BIN_DIR + "/REBUILD.EXE " + mnt +
                             "/DAMAGE.D01 >" + out + " 2>&1; echo \"exit $?\" >>" + out + "; ls " + mnt + " >>" + out;
  const int rc = std::system(("unshare -m sh -c '" + script + "' 2>/dev/null").c_str());
  if (!WIFEXITED(rc) || WEXITSTATUS(rc) == 9 || WEXITSTATUS(rc) == 127 || !std::filesystem::exists(out))
    GTEST_SKIP() << "no mount namespace here";
  const std::string said = Slurp(out);
  EXPECT_NE(said.find("the disk is full"), std::string::npos) << said;
  EXPECT_NE(said.find("exit 2"), std::string::npos) << said;
  const std::string listed = said.substr(std::min(said.size(), said.find("exit ")));
  EXPECT_EQ(listed.find("rebuild~"), std::string::npos) << "no part of the new index is left: " << listed;
  EXPECT_NE(listed.find("DAMAGE.D01"), std::string::npos) << listed;
}

// A reader in one process checks every read of a slot that another process
// rewrites, alternating two records: it must see one or the other whole.
TEST_F(DamageTest, AReaderNeverSeesAHalfRewrittenRecordOfAnotherProcess) {
  for (const uint32_t length : {uint32_t{20}, uint32_t{3000}}) {
    SCOPED_TRACE(length);
    FileDefinition def;
    def.record_length = length;
    def.keys.push_back({4, false, 0, {{1, 4}}});
    ASSERT_EQ(Create(path_, def), Status::kDone);
    File* f = nullptr;
    ASSERT_EQ(Open(path_, {}, &f), Status::kDone);
    // Slots up to one that crosses a page boundary (3000-byte slots at 3000,
    // 6000 ...; 20-byte slots inside one page up to the one at 4100).
    std::vector<uint32_t> slots;
    uint32_t pos = 0;
    for (unsigned i = 0; i < (length == 20 ? 205u : 2u); ++i) {
      ASSERT_EQ(AddRecord(f, std::string(length, 'A'), 1, Key1(i), &pos), Status::kDone);
      slots.push_back(pos);
    }
    const uint32_t within = slots[slots.size() / 2], across = slots.back();
    Close(f);
    const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    const pid_t writer = ::fork();
    if (writer == 0) {
      File* g = nullptr;
      if (Open(path_, {}, &g) != Status::kDone) ::_exit(1);
      for (unsigned i = 0; std::chrono::steady_clock::now() < stop; ++i) {
        const std::string rec(length, i % 2 ? 'A' : 'B');
        if (WriteRecord(g, within, rec) != Status::kDone || WriteRecord(g, across, rec) != Status::kDone) ::_exit(2);
      }
      ::_exit(0);
    }
    ASSERT_EQ(Open(path_, {OpenMode::kSharedRead}, &f), Status::kDone);
    unsigned reads = 0, torn = 0;
    std::string rec;
    while (std::chrono::steady_clock::now() < stop) {
      for (const uint32_t at : {within, across}) {
        ASSERT_EQ(ReadRecord(f, at, &rec), Status::kDone);
        ++reads;
        if (rec.find_first_not_of(rec[0]) != std::string::npos) ++torn;
      }
    }
    Close(f);
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(reads, 1000u);
    EXPECT_EQ(torn, 0u) << "of " << reads << " reads";
  }
}

}  // namespace
}  // namespace keyfile
