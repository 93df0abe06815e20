// A process adding records is killed at random points; after the rebuild
// program has run, every record whose add had returned is there with its
// keys, and every index entry names a live record that carries its key.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "platform/keyfile/keyfile.h"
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
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      Adder(path, round, fds[1]);
    }
    ::close(fds[1]);
    ::usleep(std::uniform_int_distribution<unsigned>(20000, 120000)(rng));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the adder stopped by itself, code " << WEXITSTATUS(status);
    uint32_t msg[2];
    unsigned reported = 0;
    while (::read(fds[0], msg, sizeof msg) == static_cast<ssize_t>(sizeof msg)) {
      returned[msg[0]] = CrashRecord(round, msg[1]);
      ++reported;
    }
    ::close(fds[0]);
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
