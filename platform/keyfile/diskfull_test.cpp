// A disk that fills up: the add is refused with the disk-full status and
// leaves neither a record nor a key entry behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/test_support.h"

namespace keyfile {
namespace {

using testing::SmallRecord;

// Runs in a child: the file-size limit stands in for a full disk. The limit
// `room` bytes past the end of the data file lets a record be written but
// not the index pages (the index file is larger than that already), or, at
// 0, not even the record.
int AddAgainstAFullDisk(const std::string& path, off_t room) {
  File* f = nullptr;
  if (Open(path, {}, &f) != Status::kDone) return 10;
  const uint64_t before = std::filesystem::file_size(path);
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit lim{static_cast<rlim_t>(before + room), RLIM_INFINITY};
  if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 11;
  uint32_t pos = 0;
  const Status st = AddRecord(f, SmallRecord("FULL", "x01"), 1, "FULL", &pos);
  lim.rlim_cur = RLIM_INFINITY;
  ::setrlimit(RLIMIT_FSIZE, &lim);
  if (st != Status::kDiskFull) return 12;
  if (std::filesystem::file_size(path) != before) return 13;
  Entry e{1, "FULL"};
  if (FindEqual(f, &e) != Status::kNotExact) return 14;
  // The file goes on working once there is room again.
  const std::string again = room == 0 ? "ROM0" : "ROM1";
  if (AddRecord(f, SmallRecord(again, "x01"), 1, again, &pos) != Status::kDone) return 15;
  Close(f);
  return 0;
}

TEST(DiskFullTest, AFailedAddWritesNothing) {
  const std::string dir = testing::MakeScratchDir("diskfull");
  const std::string path = dir + "/FULL.D01";
  ASSERT_EQ(Create(path, testing::SmallDefinition()), Status::kDone);
  {
    File* f = nullptr;
    ASSERT_EQ(Open(path, {}, &f), Status::kDone);
    uint32_t pos = 0;
    ASSERT_EQ(AddRecord(f, SmallRecord("AAAA", "x01"), 1, "AAAA", &pos), Status::kDone);
    Close(f);
  }
  for (off_t room : {off_t{0}, off_t{20}}) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(AddAgainstAFullDisk(path, room));
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "room " << room;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace keyfile
