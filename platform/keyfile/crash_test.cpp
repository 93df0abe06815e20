// A process adding records is killed at random points; after the rebuild
// program has run, every record whose add had returned is there with its
// keys, and every index entry names a live record that carries its key.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/rebuild.h"
#include "platform/keyfile/test_support.h"

namespace keyfile {
namespace {

FileDefinition CrashDefinition() {
  FileDefinition d;
  d.record_length = 24;
  d.keys.push_back({8, false, 0, {{1, 8}}});
  d.keys.push_back({6, true, 0, {{9, 6}}});
  return d;
}

std::string CrashRecord(unsigned round, unsigned i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "R%u%06uG%05u", round, i, (i * 7919u) % 100000u);
  std::string r = buf;
  r.resize(24, '-');
  return r;
}

// Adds records with both keys until killed; after each add has returned it
// reports the record's position and number on the pipe.
[[noreturn]] void Adder(const std::string& path, unsigned round, int report) {
  File* f = nullptr;
  if (Open(path, {}, &f) != Status::kDone) ::_exit(1);
  for (unsigned i = 0;; ++i) {
    const std::string rec = CrashRecord(round, i);
    uint32_t pos = 0;
    if (AddRecord(f, rec, 1, rec.substr(0, 8), &pos) != Status::kDone) ::_exit(2);
    if (AddKey(f, {2, rec.substr(8, 6), pos}) != Status::kDone) ::_exit(3);
    const uint32_t msg[2] = {pos, i};
    if (::write(report, msg, sizeof msg) != sizeof msg) ::_exit(4);
  }
}

// Runs writer(report_fd) in a child, kills it with SIGKILL after a random
// time between lo and hi microseconds, and returns the read end of its
// report pipe, or -1 when the child ended by itself (its code in *code).
// With after_first_report the time counts from the child's first report, so
// that a loaded machine, slow to start the child, still gives it a write.
int RunUntilKilled(const std::function<void(int)>& writer, std::mt19937& rng, unsigned lo, unsigned hi, int* code,
                   bool after_first_report = false) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    writer(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  if (after_first_report) {
    pollfd first{fds[0], POLLIN, 0};
    ::poll(&first, 1, 60000);  // the report stays in the pipe for the caller
  }
  ::usleep(std::uniform_int_distribution<unsigned>(lo, hi)(rng));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  *code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  if (WIFSIGNALED(status)) return fds[0];
  ::close(fds[0]);
  return -1;
}

TEST(CrashTest, RecordsWhoseAddReturnedSurviveSigkillAndRebuild) {
  const std::string program = std::string(SUITE_BIN_DIR) + "/REBUILD.EXE";
  ASSERT_TRUE(std::filesystem::exists(program)) << "build the rebuild program first";
  const std::string dir = testing::MakeScratchDir("crash");
  const std::string path = dir + "/CRASH.D01";
  ASSERT_EQ(Create(path, CrashDefinition()), Status::kDone);

  std::mt19937 rng(20260101);
  std::map<uint32_t, std::string> returned;  // position -> record
  const unsigned rounds = 8;
  for (unsigned round = 0; round < rounds; ++round) {
    int code = 0;
    const int report = RunUntilKilled([&](int fd) { Adder(path, round, fd); }, rng, 20000, 120000, &code, true);
    ASSERT_GE(report, 0) << "the adder stopped by itself, code " << code;
    uint32_t msg[2];
    unsigned reported = 0;
    while (::read(report, msg, sizeof msg) == static_cast<ssize_t>(sizeof msg)) {
      returned[msg[0]] = CrashRecord(round, msg[1]);
      ++reported;
    }
    ::close(report);
    EXPECT_GT(reported, 0u) << "round " << round;
  }

  // Before any repair: the data is written before its key, so no key-1
  // entry can name a record that is not there.
  {
    File* f = nullptr;
    ASSERT_EQ(Open(path, {}, &f), Status::kDone) << LastErrorDetail();
    Entry e{1, ""};
    std::string rec;
    for (Status st = First(f, &e); st == Status::kDone || st == Status::kKeyChanged; st = Next(f, &e)) {
      ASSERT_EQ(ReadRecord(f, e.position, &rec), Status::kDone);
      EXPECT_EQ(rec.substr(0, 8), e.key);
    }
    Close(f);
  }

  ASSERT_EQ(std::system((program + " " + path + " >/dev/null").c_str()), 0);

  File* f = nullptr;
  ASSERT_EQ(Open(path, {}, &f), Status::kDone) << LastErrorDetail();
  std::string rec;
  for (const auto& [pos, want] : returned) {
    ASSERT_EQ(ReadRecord(f, pos, &rec), Status::kDone);
    EXPECT_EQ(rec, want) << pos;
    Entry k1{1, want.substr(0, 8)};
    EXPECT_EQ(FindEqual(f, &k1), Status::kDone) << want;
    EXPECT_EQ(k1.position, pos);
    Entry k2{2, want.substr(8, 6), pos};
    EXPECT_EQ(Refind(f, &k2), Status::kDone) << want;
  }
  for (int key = 1; key <= 2; ++key) {
    Entry e{key, ""};
    size_t n = 0;
    for (Status st = First(f, &e); st == Status::kDone || st == Status::kKeyChanged; st = Next(f, &e)) {
      ++n;
      ASSERT_EQ(ReadRecord(f, e.position, &rec), Status::kDone);
      EXPECT_NE(static_cast<unsigned char>(rec[0]), 255);
      EXPECT_EQ(key == 1 ? rec.substr(0, 8) : rec.substr(8, 6), e.key) << "entry names its record";
    }
    EXPECT_GE(n, returned.size());
  }
  Close(f);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace keyfile

namespace keyfile {
namespace {

// One report on the pipe: an operation about to start ('s') or returned
// ('r'); kind 'A' add (with its second key), 'W' rewrite, 'P' append
// without keys, 'D' delete (keys first, as the programs do).
struct Report {
  char phase;
  char kind;
  uint16_t version;
  uint32_t pos;
  uint32_t serial;
};

std::string MixedRecord(unsigned round, uint32_t serial, unsigned version) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "M%02u%05uG%05uv%03u", round % 100, serial % 100000, serial % 97, version % 1000);
  std::string r = buf;
  r.resize(24, '-');
  return r;
}

// Every kind of write, until killed. Each operation is announced before it
// starts and reported when it has returned.
[[noreturn]] void MixedWriter(const std::string& path, unsigned round, int report) {
  File* f = nullptr;
  if (Open(path, {}, &f) != Status::kDone) ::_exit(1);
  std::mt19937 rng(round * 7919u + 1);
  std::vector<std::pair<uint32_t, uint32_t>> mine;  // live keyed records of this round: pos, serial
  auto say = [&](char phase, char kind, uint32_t pos, uint32_t serial, uint16_t version) {
    const Report r{phase, kind, version, pos, serial};
    if (::write(report, &r, sizeof r) != sizeof r) ::_exit(4);
  };
  for (uint32_t serial = 0;; ++serial) {
    const unsigned pick = rng() % 10;
    if (pick < 5 || mine.empty()) {
      const std::string rec = MixedRecord(round, serial, 0);
      say('s', 'A', 0, serial, 0);
      uint32_t pos = 0;
      const Status st = AddRecord(f, rec, 1, rec.substr(0, 8), &pos);
      if (st != Status::kDone) ::_exit(static_cast<int>(st) % 100 + 10);
      if (AddKey(f, {2, rec.substr(8, 6), pos}) != Status::kDone) ::_exit(3);
      say('r', 'A', pos, serial, 0);
      mine.emplace_back(pos, serial);
    } else if (pick < 7) {
      const auto [pos, s] = mine[rng() % mine.size()];
      const uint16_t version = static_cast<uint16_t>(1 + rng() % 900);
      say('s', 'W', pos, s, version);
      if (WriteRecord(f, pos, MixedRecord(round, s, version)) != Status::kDone) ::_exit(5);
      say('r', 'W', pos, s, version);
    } else if (pick < 8) {
      say('s', 'P', 0, serial, 0);
      uint32_t pos = 0;
      if (AppendRecord(f, MixedRecord(round, serial, 999), &pos) != Status::kDone) ::_exit(6);
      say('r', 'P', pos, serial, 999);
    } else {
      const size_t i = rng() % mine.size();
      const auto [pos, s] = mine[i];
      const std::string rec = MixedRecord(round, s, 0);
      say('s', 'D', pos, s, 0);
      if (RemoveKey(f, {1, rec.substr(0, 8), pos}) != Status::kDone) ::_exit(7);
      if (RemoveKey(f, {2, rec.substr(8, 6), pos}) != Status::kDone) ::_exit(8);
      if (DeleteRecord(f, pos) != Status::kDone) ::_exit(9);
      say('r', 'D', pos, s, 0);
      mine.erase(mine.begin() + static_cast<long>(i));
    }
  }
}

// What the reports say the slots hold.
struct Expected {
  std::map<uint32_t, std::string> live;   // keyed records: pos -> record
  std::map<uint32_t, std::string> plain;  // appended without keys
  // An append killed after its record write: whether it committed cannot be
  // told from the file, so the record may stay or be freed as an orphan.
  std::map<uint32_t, std::string> unsure;
};

// After a rebuild every live record has the entries its bytes give, the
// appended ones included.
void Check(File* f, const Expected& x, const std::string& when, bool rebuilt = false) {
  std::string rec;
  for (const auto& [pos, want] : x.live) {
    ASSERT_EQ(ReadRecord(f, pos, &rec), Status::kDone) << when;
    EXPECT_EQ(rec, want) << when << " at " << pos;
    Entry k1{1, want.substr(0, 8)};
    EXPECT_EQ(FindEqual(f, &k1), Status::kDone) << when << " " << want;
    EXPECT_EQ(k1.position, pos) << when << " " << want;
  }
  for (const auto& [pos, want] : x.plain) {
    ASSERT_EQ(ReadRecord(f, pos, &rec), Status::kDone) << when;
    EXPECT_EQ(rec, want) << when << " at " << pos;
  }
  Entry e{1, ""};
  size_t entries = 0;
  for (Status st = First(f, &e); st == Status::kDone || st == Status::kKeyChanged; st = Next(f, &e)) {
    ++entries;
    ASSERT_EQ(ReadRecord(f, e.position, &rec), Status::kDone) << when;
    EXPECT_EQ(rec.substr(0, 8), e.key) << when << ": an entry names another record";
    const bool unsure = rebuilt && x.unsure.count(e.position) && x.unsure.at(e.position) == rec;
    EXPECT_TRUE(x.live.count(e.position) || (rebuilt && x.plain.count(e.position)) || unsure)
        << when << ": an entry names a record no call returned for";
    if (unsure) --entries;
  }
  EXPECT_EQ(entries, x.live.size() + (rebuilt ? x.plain.size() : 0)) << when;
}

// The call the kill cut short, settled from what the file holds: it is
// done or not, or for an add or a delete one of its steps, each whole.
void Settle(File* f, const std::string& path, const Report& started, unsigned round, Expected* x) {
  const std::string rec = MixedRecord(round, started.serial, 0);
  Entry k1{1, rec.substr(0, 8)};
  std::string now;
  switch (started.kind) {
    case 'A':  // its key-1 entry came with the record, or nothing did
      if (FindEqual(f, &k1) == Status::kDone) x->live[k1.position] = rec;
      break;
    case 'D':  // the keys go first: while key 1 is there, so is the record
      if (FindEqual(f, &k1) != Status::kDone) {
        x->live.erase(started.pos);
        ASSERT_EQ(ReadRecord(f, started.pos, &now), Status::kDone);
        if (static_cast<unsigned char>(now[0]) != 255) x->plain[started.pos] = now;  // keys gone, record not yet
      }
      break;
    case 'W':  // the old record or the new one, whole
      ASSERT_EQ(ReadRecord(f, started.pos, &now), Status::kDone);
      EXPECT_TRUE(now == x->live[started.pos] || now == MixedRecord(round, started.serial, started.version)) << now;
      x->live[started.pos] = now;
      break;
    default: {  // the append's record, if written, is the file's last; committed or not, nobody was told
      const uint32_t last = static_cast<uint32_t>(std::filesystem::file_size(path)) - 24;
      if (ReadRecord(f, last, &now) == Status::kDone && now == MixedRecord(round, started.serial, 999))
        x->unsure[last] = now;
      break;
    }
  }
}

TEST(CrashTest, EveryKindOfWriteKilledAtRandomLeavesEveryReturnedCallInPlace) {
  const std::string program = std::string(SUITE_BIN_DIR) + "/REBUILD.EXE";
  const std::string dir = testing::MakeScratchDir("crash-mixed");
  const std::string path = dir + "/MIXED.D01";
  ASSERT_EQ(Create(path, CrashDefinition()), Status::kDone);
  std::mt19937 rng(20261226);
  Expected x;
  for (unsigned round = 0; round < 12; ++round) {
    int code = 0;
    const int report = RunUntilKilled([&](int fd) { MixedWriter(path, round, fd); }, rng, 5000, 80000, &code);
    ASSERT_GE(report, 0) << "the writer stopped by itself, code " << code;
    Report r{}, started{};
    bool open_op = false;
    while (::read(report, &r, sizeof r) == static_cast<ssize_t>(sizeof r)) {
      if (r.phase == 's') {
        started = r;
        open_op = true;
        continue;
      }
      open_op = false;
      const std::string rec = MixedRecord(round, r.serial, r.version);
      x.unsure.erase(r.pos);  // a slot reused by a call that returned
      if (r.kind == 'A') {
        x.live[r.pos] = rec;
        x.plain.erase(r.pos);
      } else if (r.kind == 'W') {
        x.live[r.pos] = rec;
      } else if (r.kind == 'P') {
        x.plain[r.pos] = rec;
      } else {
        x.live.erase(r.pos);
      }
    }
    ::close(report);
    File* f = nullptr;
    ASSERT_EQ(Open(path, {}, &f), Status::kDone) << LastErrorDetail();
    if (open_op) Settle(f, path, started, round, &x);
    Check(f, x, "round " + std::to_string(round) + ", killed in " + std::string(1, open_op ? started.kind : '-'));
    Close(f);
  }
  ASSERT_EQ(std::system((program + " " + path + " >/dev/null").c_str()), 0);
  File* f = nullptr;
  ASSERT_EQ(Open(path, {}, &f), Status::kDone) << LastErrorDetail();
  Check(f, x, "after the rebuild", true);
  Close(f);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace keyfile

namespace keyfile {
namespace {

using testing::MakeScratchDir;
using testing::SmallDefinition;
using testing::SmallRecord;

// A writer that names an output's slot before appending it finds, after a
// kill between the record write and the commit, its record in place and
// gives it its keys. That entry acknowledges the record: the next append
// must not take it for a killed add's orphan, and a rebuild keeps it. A
// record past it that nothing names is still an orphan.
TEST(OrphanTest, AKeyEntryNamingASlotPastTheKnownEndAcknowledgesItsRecord) {
  const std::string dir = MakeScratchDir("acknowledged");
  const std::string path = dir + "/AP01DTL.D01";
  ASSERT_EQ(Create(path, SmallDefinition()), Status::kDone);
  File* f = nullptr;
  ASSERT_EQ(Open(path, {}, &f), Status::kDone);
  uint32_t first = 0;
  ASSERT_EQ(AppendRecord(f, SmallRecord("A001", "XYZ"), &first), Status::kDone);

  // Two appends killed after their record writes: the first is the writer's
  // own (its journal named the slot), the second was never named.
  const uint32_t named = first + 20, stray = named + 20;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string mine = SmallRecord("A002", "XYZ"), other = SmallRecord("A003", "XYZ");
  ASSERT_EQ(::pwrite(fd, mine.data(), mine.size(), named), 20);
  ASSERT_EQ(::pwrite(fd, other.data(), other.size(), stray), 20);
  ::close(fd);
  Close(f);

  ASSERT_EQ(Open(path, {}, &f), Status::kDone);
  Entry e;
  e.key_number = 1;
  e.key = "A002";
  e.position = named;
  ASSERT_EQ(AddKey(f, e), Status::kDone);
  uint32_t next = 0;
  ASSERT_EQ(AppendRecord(f, SmallRecord("A004", "XYZ"), &next), Status::kDone);
  std::string back;
  ASSERT_EQ(ReadRecord(f, named, &back), Status::kDone);
  EXPECT_EQ(back, mine);
  EXPECT_EQ(next, stray + 20);
  ASSERT_EQ(ReadRecord(f, stray, &back), Status::kDone);
  EXPECT_EQ(static_cast<unsigned char>(back[0]), 255) << "the stray record is freed as a killed add's";
  Close(f);

  RebuildReport report;
  ASSERT_EQ(RebuildIndex(path, &report), Status::kDone) << LastErrorDetail();
  ASSERT_EQ(Open(path, {}, &f), Status::kDone);
  e = Entry{};
  e.key = "A002";
  ASSERT_EQ(FindEqual(f, &e), Status::kDone);
  EXPECT_EQ(e.position, named);
  e = Entry{};
  e.key = "A003";
  EXPECT_EQ(FindEqual(f, &e), Status::kNotExact);
  Close(f);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace keyfile
