/*
 * Checks share modes and byte-range locks between several opens of one 512-byte file inside a
 * single process. That works because the locks belong to the open file description, so each Open()
 * acts as a separate program. Descriptors are recorded in fds_ and keep their locks until Close or
 * TearDown, which matters when a test opens one inline and never closes it.
 */
#include "platform/dos/share_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/dos/dos_test_tree.h"

namespace dos {
namespace {

// Each Open() is a separate open file description, as a second program's
// open would be; OFD locks conflict between them even inside this process.
class ShareLockTest : public ::testing::Test {
 protected:
  void SetUp() override { tree_.File("DATA.D01", std::string(512, 'x')); }
  void TearDown() override {
    for (int fd : fds_) ::close(fd);
  }
  int Open() {
    int fd = ::open(tree_.Path("DATA.D01").c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    fds_.push_back(fd);
    return fd;
  }
  // Takes the descriptor off the list so that TearDown does not close the same number twice, by
  // when it might belong to another open.
  void Close(int fd) {
    ::close(fd);
    fds_.erase(std::find(fds_.begin(), fds_.end(), fd));
  }

  DosTestTree tree_;
  std::vector<int> fds_;
};

TEST_F(ShareLockTest, SecondOpenIsRefusedExactlyWhenTheShareModesClash) {
  using A = ShareAccess;
  using D = ShareDeny;
  // The access named here is only what is claimed: the descriptors are all opened read-write,
  // since even a kWrite claim takes read locks. Example: kRead with kWrite denied holds
  // kShareDenyWrite, so a following kReadWrite open finds that byte taken and is refused. In the
  // last row the first open both reads and denies reading, which works because its own locks never
  // conflict with it.
  struct Case {
    A first_access;
    D first_deny;
    A second_access;
    D second_deny;
    bool admitted;
  } cases[] = {
      {A::kRead, D::kNone, A::kRead, D::kNone, true},
      {A::kReadWrite, D::kNone, A::kReadWrite, D::kNone, true},
      {A::kReadWrite, D::kAll, A::kRead, D::kNone, false},
      {A::kRead, D::kNone, A::kReadWrite, D::kAll, false},
      {A::kRead, D::kWrite, A::kRead, D::kNone, true},
      {A::kRead, D::kWrite, A::kReadWrite, D::kNone, false},
      {A::kReadWrite, D::kNone, A::kRead, D::kWrite, false},
      {A::kRead, D::kWrite, A::kRead, D::kWrite, true},
      {A::kWrite, D::kRead, A::kWrite, D::kNone, true},
      {A::kWrite, D::kRead, A::kRead, D::kNone, false},
      {A::kRead, D::kRead, A::kWrite, D::kNone, true},
  };
  for (const Case& c : cases) {
    // Each case uses a fresh pair and closes it, so no lock carries over into the next one.
    int first = Open();
    int second = Open();
    ASSERT_TRUE(AcquireShareMode(first, c.first_access, c.first_deny).granted());
    LockResult r = AcquireShareMode(second, c.second_access, c.second_deny);
    EXPECT_EQ(r.granted(), c.admitted)
        << static_cast<int>(c.first_access) << "/" << static_cast<int>(c.first_deny) << " then "
        << static_cast<int>(c.second_access) << "/" << static_cast<int>(c.second_deny);
    if (!c.admitted) {
      // A refusal must be a conflict; kFailed would also make granted() false but would mean a
      // system error.
      EXPECT_EQ(r.outcome, LockOutcome::kConflict);
    }
    Close(first);
    Close(second);
  }
}

TEST_F(ShareLockTest, ARefusedOpenHoldsNothingAndAClosedOneFreesItsMode) {
  int reader = Open();
  ASSERT_TRUE(AcquireShareMode(reader, ShareAccess::kRead, ShareDeny::kNone).granted());
  int exclusive = Open();
  // Refused at the open byte, where the reader's shared lock blocks the write lock.
  EXPECT_FALSE(AcquireShareMode(exclusive, ShareAccess::kReadWrite, ShareDeny::kAll).granted());
  // The refused claim must not linger and block a third, plain open.
  int third = Open();
  EXPECT_TRUE(AcquireShareMode(third, ShareAccess::kReadWrite, ShareDeny::kNone).granted());
  Close(third);
  Close(reader);
  // The same descriptor that was refused before can claim again once the other opens are gone.
  EXPECT_TRUE(AcquireShareMode(exclusive, ShareAccess::kReadWrite, ShareDeny::kAll).granted());
  EXPECT_FALSE(AcquireShareMode(Open(), ShareAccess::kRead, ShareDeny::kNone).granted());
  // Here the mode is given up while the descriptor stays open, so release alone must admit the
  // next open.
  ASSERT_TRUE(ReleaseShareMode(exclusive).granted());
  EXPECT_TRUE(AcquireShareMode(Open(), ShareAccess::kRead, ShareDeny::kNone).granted());
}

// An open that knows only "shared" and "exclusive" may take the open byte by
// itself: a read lock for a shared open, a write lock for an exclusive one.
TEST_F(ShareLockTest, TheOpenByteAloneIsEnoughForSharedAndExclusiveOpens) {
  // Locks the open byte by a direct fcntl call, without the access and deny bytes that
  // AcquireShareMode would add.
  auto raw = [&](short type) {
    int fd = Open();
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareOpen;
    fl.l_len = 1;
    EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    return fd;
  };
  int exclusive = raw(F_WRLCK);
  EXPECT_EQ(AcquireShareMode(Open(), ShareAccess::kRead, ShareDeny::kNone).outcome,
            LockOutcome::kConflict);
  // Denying only writes still needs a shared lock on the open byte, so this fails there, before
  // its other claims.
  EXPECT_EQ(AcquireShareMode(Open(), ShareAccess::kReadWrite, ShareDeny::kWrite).outcome,
            LockOutcome::kConflict);
  Close(exclusive);
  int shared = raw(F_RDLCK);
  EXPECT_TRUE(AcquireShareMode(Open(), ShareAccess::kRead, ShareDeny::kNone).granted());
  EXPECT_EQ(AcquireShareMode(Open(), ShareAccess::kReadWrite, ShareDeny::kAll).outcome,
            LockOutcome::kConflict);
  Close(shared);
  // And the other way round: our opens hold the byte.
  int ours = Open();
  ASSERT_TRUE(AcquireShareMode(ours, ShareAccess::kRead, ShareDeny::kNone).granted());
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kShareOpen;
  probe.l_len = 1;
  ASSERT_EQ(::fcntl(Open(), F_OFD_GETLK, &probe), 0);
  // The call has replaced the requested F_WRLCK with the type of the lock in the way; F_UNLCK
  // would mean the byte is free.
  EXPECT_EQ(probe.l_type, F_RDLCK);
}

TEST_F(ShareLockTest, ExclusiveRangeIsSeenByOtherOpensOnly) {
  int holder = Open();
  int other = Open();
  // Covers bytes 100 to 149. The probes below test both edges: 149 is the last locked byte, 150
  // the first free one, and the range 0 to 99 ends just before the lock.
  ASSERT_TRUE(LockByteRange(holder, 100, 50, ByteLock::kExclusive, false).granted());
  EXPECT_EQ(TestByteRange(other, 120, 10, ByteLock::kShared).outcome, LockOutcome::kConflict);
  EXPECT_EQ(TestByteRange(other, 149, 1, ByteLock::kShared).outcome, LockOutcome::kConflict);
  EXPECT_TRUE(TestByteRange(other, 150, 10, ByteLock::kShared).granted());
  EXPECT_TRUE(TestByteRange(other, 0, 100, ByteLock::kShared).granted());
  EXPECT_TRUE(TestByteRange(holder, 100, 50, ByteLock::kShared).granted());
  // Bytes 140 to 159 overlap the lock only in 140 to 149, yet the whole request is refused.
  EXPECT_EQ(LockByteRange(other, 140, 20, ByteLock::kExclusive, false).outcome,
            LockOutcome::kConflict);
  // A test takes nothing: the holder can still unlock and the other lock.
  ASSERT_TRUE(UnlockByteRange(holder, 100, 50).granted());
  EXPECT_TRUE(LockByteRange(other, 140, 20, ByteLock::kExclusive, false).granted());
}

TEST_F(ShareLockTest, SharedRangesAdmitReadersAndRefuseWriters) {
  int reader = Open();
  int other = Open();
  ASSERT_TRUE(LockByteRange(reader, 0, 64, ByteLock::kShared, false).granted());
  EXPECT_TRUE(TestByteRange(other, 0, 64, ByteLock::kShared).granted());
  EXPECT_TRUE(LockByteRange(other, 0, 64, ByteLock::kShared, false).granted());
  // A third open asks, because an open's own locks are ignored; one byte inside the range is
  // enough for a conflict.
  EXPECT_EQ(TestByteRange(Open(), 10, 1, ByteLock::kExclusive).outcome, LockOutcome::kConflict);
}

TEST_F(ShareLockTest, LocksSurviveClosingOtherDescriptorsOfTheFile) {
  int holder = Open();
  ASSERT_TRUE(LockByteRange(holder, 0, 10, ByteLock::kExclusive, false).granted());
  ASSERT_TRUE(AcquireShareMode(holder, ShareAccess::kReadWrite, ShareDeny::kAll).granted());
  // Process locks would vanish here: the same process closes another
  // descriptor of the file and a duplicate of the holder's own.
  Close(Open());
  // A duplicate shares the holder's open file description, so closing it leaves that description,
  // and its locks, alive.
  int dup = ::dup(holder);
  ASSERT_GE(dup, 0);
  ::close(dup);
  int other = Open();
  EXPECT_EQ(TestByteRange(other, 0, 10, ByteLock::kShared).outcome, LockOutcome::kConflict);
  EXPECT_FALSE(AcquireShareMode(other, ShareAccess::kRead, ShareDeny::kNone).granted());
  // This was the last descriptor of that open, so the byte lock and the share mode both go with
  // it.
  Close(holder);
  EXPECT_TRUE(TestByteRange(other, 0, 10, ByteLock::kShared).granted());
  EXPECT_TRUE(AcquireShareMode(other, ShareAccess::kRead, ShareDeny::kNone).granted());
}

TEST_F(ShareLockTest, WaitingLockIsGrantedWhenTheHolderLetsGo) {
  int holder = Open();
  int waiter = Open();
  ASSERT_TRUE(LockByteRange(holder, 0, 10, ByteLock::kExclusive, false).granted());
  std::atomic<bool> granted{false};
  std::thread t([&] {
    // Bytes 5 to 14 meet the holder's 0 to 9 in 5 to 9, so the call has to sleep.
    granted = LockByteRange(waiter, 5, 10, ByteLock::kExclusive, true).granted();
  });
  // Gives the thread time to reach the lock. A slow start cannot fail the next check, since
  // granted is false until the call returns.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(granted.load());
  ASSERT_TRUE(UnlockByteRange(holder, 0, 10).granted());
  // Joining first makes sure that the waiting call has returned and stored its result.
  t.join();
  EXPECT_TRUE(granted.load());
}

TEST_F(ShareLockTest, RefusesRangesThatWouldReachTheShareModeArea) {
  int fd = Open();
  EXPECT_EQ(LockByteRange(fd, 0, 0, ByteLock::kShared, false).outcome, LockOutcome::kFailed);
  EXPECT_EQ(LockByteRange(fd, -1, 5, ByteLock::kShared, false).outcome, LockOutcome::kFailed);
  // Would end two bytes past kShareModeBase. The accepted range further down ends exactly at it,
  // because the end is exclusive.
  EXPECT_EQ(LockByteRange(fd, kShareModeBase - 2, 4, ByteLock::kExclusive, false).outcome,
            LockOutcome::kFailed);
  EXPECT_TRUE(LockByteRange(fd, kShareModeBase - 4, 4, ByteLock::kExclusive, false).granted());
  // Testing a range obeys the same limits as locking it, so an invalid one is a failure and not
  // "free".
  EXPECT_EQ(TestByteRange(fd, 0, 0, ByteLock::kShared).outcome, LockOutcome::kFailed);
}

}  // namespace
}  // namespace dos
