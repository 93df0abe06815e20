// Several processes on one data file: index updates are seen whole, record
// locks and share modes are seen across processes.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/test_support.h"

namespace keyfile {
namespace {

using testing::MakeScratchDir;
using testing::SmallDefinition;
using testing::SmallRecord;

// A child process running `body`, with a pipe each way for one-byte signals.
class Child {
 public:
  // Both pipes exist before the fork, so each side inherits all four ends and closes the two it
  // doesn't use. Otherwise a reader would hold its own pipe's write end open and never see end of
  // file when the other side dies. The child works on a copy of the test's memory: what it changes
  // through captured references stays there, and only signals and the exit code come back. _exit
  // keeps it from returning into the test and running gtest's code a second time.
  explicit Child(const std::function<int(Child&)>& body) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(down[1]);
      ::close(up[0]);
      in_ = down[0];
      out_ = up[1];
      ::_exit(body(*this));
    }
    ::close(down[0]);
    ::close(up[1]);
    in_ = up[0];
    out_ = down[1];
  }
  ~Child() {
    // Reaps the child even when a failed ASSERT leaves the test early. This blocks until the body
    // returns.
    if (pid_ > 0) Wait();
  }
  void Send(char c) { (void)!::write(out_, &c, 1); }
  // The next signal, or 0 after 10 seconds of silence.
  char Receive() {
    // End of file also makes poll return 1, then read gives 0 bytes and the result is 0. A dead
    // partner is thus noticed at once, without the full timeout.
    pollfd p{in_, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) return 0;
    char c = 0;
    return ::read(in_, &c, 1) == 1 ? c : 0;
  }
  // Whether the child has ended (its exit code in *code).
  bool Ended(int* code) {
    int status = 0;
    // WNOHANG returns 0 while the child runs, and *code is then left untouched. Don't call this
    // again after it has returned true: pid_ is -1 by then, which waitpid takes as any child.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    return true;
  }
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // 100 stands for an end by signal. It lies outside the codes 0 to 6 that the bodies here
    // return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
};

// Key-2 values carry a check digit, so that a torn entry shows.
std::string MovingKey(unsigned n) {
  char buf[16];
  // Numbers 37 and 137 both give "M37", so many records share a key-2 value and the scan meets
  // duplicates.
  std::snprintf(buf, sizeof buf, "%02u", n % 100);
  return std::string("M") + buf;
}
bool WellFormed(const std::string& key) {
  // Checks the shape only: an M and two digits. The casts matter because isdigit is undefined for
  // negative char values.
  return key.size() == 3 && key[0] == 'M' && isdigit(static_cast<unsigned char>(key[1])) &&
         isdigit(static_cast<unsigned char>(key[2]));
}

class CrossProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("crossprocess");
    path_ = dir_ + "/SHARED.D01";
    ASSERT_EQ(Create(path_, SmallDefinition()), Status::kDone);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_, path_;
};

TEST_F(CrossProcessTest, AScannerNeverSeesATornEntry) {
  Child writer([&](Child& self) {
    File* f = nullptr;
    if (Open(path_, {}, &f) != Status::kDone) return 1;
    self.Send('r');
    // Holds each record's position and the number behind its present key-2 value, so that the next
    // removal names the entry that is really there.
    std::vector<std::pair<uint32_t, unsigned>> placed;
    const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (unsigned i = 0; std::chrono::steady_clock::now() < stop; ++i) {
      // Key 1 is the add's number as 4 big-endian bytes: binary keys.
      const std::string k1{static_cast<char>(i >> 24), static_cast<char>(i >> 16), static_cast<char>(i >> 8),
                           static_cast<char>(i)};
      uint32_t pos = 0;
      if (AddRecord(f, SmallRecord(k1, MovingKey(i)), 1, k1, &pos) != Status::kDone) return 2;
      if (AddKey(f, {2, MovingKey(i), pos}) != Status::kDone) return 3;
      placed.emplace_back(pos, i);
      // Move an older record's key-2 entry to a new value.
      auto& [p, v] = placed[i / 2];
      if (RemoveKey(f, {2, MovingKey(v), p}) != Status::kDone) return 4;
      // v refers into placed, so the new number is remembered. Record 0 goes from M00 to M37 in
      // round 0 and, as 1 / 2 is 0, on to M74 in round 1.
      v += 37;
      if (AddKey(f, {2, MovingKey(v), p}) != Status::kDone) return 5;
    }
    Close(f);
    return 0;
  });
  ASSERT_EQ(writer.Receive(), 'r');
  File* f = nullptr;
  ASSERT_EQ(Open(path_, {OpenMode::kSharedRead}, &f), Status::kDone);
  int scans = 0, entries = 0, bad = 0, code = -1;
  for (bool ended = false; !ended;) {
    // Asked before the scan, so that one full scan still runs after the writer has ended.
    ended = writer.Ended(&code);
    Entry e{2, ""};
    std::string last_key;
    uint32_t last_pos = 0;
    std::string rec;
    // kKeyChanged is a success too: the entry found has another key value than the one before.
    // Stopping at it would end the scan after the first group of duplicates.
    for (Status st = First(f, &e); st == Status::kDone || st == Status::kKeyChanged; st = Next(f, &e)) {
      ++entries;
      // Entries must rise by key and, within one key, by position. M05 at 200 then M05 at 300
      // passes; the reverse, or the same entry twice, counts as bad.
      const bool ordered = e.key > last_key || (e.key == last_key && e.position > last_pos);
      // ReadRecord must stay ahead of the look at rec[0], which relies on the record it has just
      // filled in.
      if (!WellFormed(e.key) || !ordered || ReadRecord(f, e.position, &rec) != Status::kDone ||
          static_cast<unsigned char>(rec[0]) == 255)
        ++bad;
      last_key = e.key;
      last_pos = e.position;
    }
    ++scans;
  }
  Close(f);
  EXPECT_EQ(code, 0) << "the writer failed";
  EXPECT_EQ(bad, 0);
  // These floors keep a run that scanned next to nothing from passing with no bad entries.
  EXPECT_GT(scans, 5);
  EXPECT_GT(entries, 100);
}

// A program sitting at a menu after one find must not keep the index from
// reusing its pages while another program adds: the index stays about the
// size the same adds make without the idle reader.
TEST_F(CrossProcessTest, AnIdleReaderInAnotherProcessDoesNotMakeTheIndexGrow) {
  const std::string index = dir_ + "/SHARED.K01";
  auto add_many = [&](unsigned from, unsigned count) {
    File* f = nullptr;
    ASSERT_EQ(Open(path_, {}, &f), Status::kDone);
    for (unsigned i = from; i < from + count; ++i) {
      char k1[16];
      // Fixed-width hex makes text order follow number order: 3 gives "0003", and the last add,
      // 5009, gives "1391". Going past 65535 would repeat keys.
      std::snprintf(k1, sizeof k1, "%04x", i & 0xffff);
      uint32_t pos = 0;
      ASSERT_EQ(AddRecord(f, SmallRecord(k1, MovingKey(i)), 1, k1, &pos), Status::kDone);
      ASSERT_EQ(AddKey(f, {2, MovingKey(i), pos}), Status::kDone);
    }
    Close(f);
  };
  const unsigned adds = 5000;
  add_many(0, 10);
  add_many(10, adds);
  const auto alone = std::filesystem::file_size(index);
  ASSERT_EQ(Create(path_, SmallDefinition()), Status::kDone);
  // The same ten adds as in the first run, made before the child starts because it looks for
  // "0003".
  add_many(0, 10);
  Child idle([&](Child& self) {
    File* g = nullptr;
    if (Open(path_, {OpenMode::kSharedRead}, &g) != Status::kDone) return 1;
    Entry e{1, "0003"};
    if (FindEqual(g, &e) != Status::kDone) return 2;
    self.Send('f');
    // Receive gives up after 10 seconds, so the parent's adds must be finished within that time.
    if (self.Receive() != 'q') return 3;  // idle until the other program is done
    // The place in the index must survive the other program's adds: from "0003" the next entry is
    // still "0004".
    if (Next(g, &e) != Status::kKeyChanged || e.key != "0004") return 4;
    Close(g);
    return 0;
  });
  ASSERT_EQ(idle.Receive(), 'f');
  add_many(10, adds);
  // Measured before 'q' is sent, while the reader still has the file open.
  const auto beside_idle = std::filesystem::file_size(index);
  idle.Send('q');
  EXPECT_EQ(idle.Wait(), 0);
  // An index of 400000 bytes alone may reach 865535 beside the reader.
  EXPECT_LT(beside_idle, alone * 2 + 65536) << "alone " << alone << " bytes";
}

TEST_F(CrossProcessTest, ARecordLockMakesAnotherProcessWaitForNothing) {
  File* f = nullptr;
  ASSERT_EQ(Open(path_, {}, &f), Status::kDone);
  uint32_t pos = 0;
  ASSERT_EQ(AddRecord(f, SmallRecord("LOCK", "x01"), 1, "LOCK", &pos), Status::kDone);

  // The child takes the lock in four ways and lets it go in the matching way:
  // 'g' release the group, 'w' rewrite, 'c' close, 'x' exit.
  Child holder([&](Child& self) {
    File* g = nullptr;
    if (Open(path_, {}, &g) != Status::kDone) return 1;
    // Both sides run through the same list in the same order. One round is 'n' take the lock, 'L'
    // taken, 'u' let go, 'U' let go; the last round has no 'U', because the process ends instead.
    for (char how : {'g', 'w', 'c', 'x'}) {
      if (self.Receive() != 'n') return 6;
      if (g == nullptr && Open(path_, {}, &g) != Status::kDone) return 2;
      // The last argument is true only for 'w', the round in which WriteRecord has to end the
      // lock.
      if (LockRecord(g, pos, 7, how == 'w') != Status::kDone) return 3;
      self.Send('L');
      if (self.Receive() != 'u') return 4;
      if (how == 'g') ReleaseLockGroup(7);
      if (how == 'w' && WriteRecord(g, pos, SmallRecord("LOCK", "x02")) != Status::kDone) return 5;
      if (how == 'c') {
        Close(g);
        g = nullptr;
      }
      // Leaves without Close, so the lock has to go with the process.
      if (how == 'x') ::_exit(0);
      self.Send('U');
    }
    return 0;
  });
  for (char how : {'g', 'w', 'c', 'x'}) {
    holder.Send('n');
    ASSERT_EQ(holder.Receive(), 'L') << how;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(LockRecord(f, pos, 1), Status::kInUse) << how;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200)) << "no waiting";
    EXPECT_EQ(TestRecordLock(f, pos), Status::kInUse) << how;
    holder.Send('u');
    if (how == 'x') {
      // Waiting here makes sure the process is gone before the lock is tested.
      EXPECT_EQ(holder.Wait(), 0);
    } else {
      ASSERT_EQ(holder.Receive(), 'U') << how;
    }
    EXPECT_EQ(TestRecordLock(f, pos), Status::kDone) << how;
    EXPECT_EQ(LockRecord(f, pos, 1), Status::kDone) << how;
    // Frees the record again, or the child's next LockRecord would fail.
    ReleaseLockGroup(1);
  }
  Close(f);
}

TEST_F(CrossProcessTest, AnExclusiveOpenIsRefusedWhileAnotherProcessHasTheFile) {
  Child other([&](Child& self) {
    File* g = nullptr;
    if (Open(path_, {OpenMode::kSharedRead}, &g) != Status::kDone) return 1;
    self.Send('o');
    if (self.Receive() != 'c') return 2;
    Close(g);
    self.Send('C');
    if (self.Receive() != 't') return 3;
    const Status st = Open(path_, {OpenMode::kSharedUpdate}, &g);
    // The status travels as one character, since the pipe carries single bytes.
    self.Send(st == Status::kInUse ? '5' : '?');
    return 0;
  });
  ASSERT_EQ(other.Receive(), 'o');
  File* f = nullptr;
  EXPECT_EQ(Open(path_, {OpenMode::kExclusive}, &f), Status::kInUse);
  other.Send('c');
  // The child answers after its Close has returned, so the exclusive open below can't race with
  // it.
  ASSERT_EQ(other.Receive(), 'C');
  ASSERT_EQ(Open(path_, {OpenMode::kExclusive}, &f), Status::kDone);
  other.Send('t');
  EXPECT_EQ(other.Receive(), '5') << "a later open by another process is refused with 5";
  EXPECT_EQ(other.Wait(), 0);
  Close(f);
}

}  // namespace
}  // namespace keyfile
