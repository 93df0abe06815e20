/*
 * Drives the DOS file layer through real files in a scratch tree and checks three things: return
 * values, the DOS error left in last_dos_error or run_time_error, and what is then on disk. A lock
 * held elsewhere is played either by a second descriptor opened past the layer or, where a read
 * has to wait for the lock to go, by a forked child with a layer of its own. LockedReadTest opens
 * its handle in SetUp, before a test starts that child. The base fixture replaces dos_.pause by a
 * recorder, so retry delays are counted and not slept.
 */
#include "reportwriter/foundation/dosfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "platform/dos/dos_error.h"
#include "platform/dos/share_lock.h"
#include "reportwriter/foundation/dosfile_test_support.h"

namespace {

using DosFileTest = DosLayerTest;

// Each file gets its own text, so that after every third handle is closed the others can be shown
// to read still from an open file.
TEST_F(DosFileTest, ThirtyFilesOpenAtOnceAndClosingSomeLeavesTheRest) {
  std::vector<int> handles;
  for (int i = 0; i < 30; ++i) {
    int h = Open("WORK" + std::to_string(i) + ".TMP", kOpenBinary | kOpenCreate | kOpenReadWrite);
    std::string text = "file " + std::to_string(i);
    ASSERT_EQ(file_write(dos_, h, text.data(), static_cast<int>(text.size())),
              static_cast<int>(text.size()));
    handles.push_back(h);
  }
  // std::unique returns end() only when no two neighbours are equal, so on the sorted list this
  // proves 30 different handles. After the sort handles[i] need not belong to WORKi, which is why
  // the read-back below checks just the common "file " prefix.
  std::sort(handles.begin(), handles.end());
  EXPECT_EQ(std::unique(handles.begin(), handles.end()), handles.end());
  // Closes the indices 0, 3, ... 27, ten in all; the loop below skips the same ones and reads the
  // other twenty.
  for (int i = 0; i < 30; i += 3) EXPECT_EQ(file_close(dos_, handles[i]), 0);
  // The descriptor under a handle is not a plain handle to be closed.
  EXPECT_EQ(file_close(dos_, handles[1] - kHandleOffset), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosInvalidHandle);
  for (int i = 0; i < 30; ++i) {
    if (i % 3 == 0) continue;
    ASSERT_EQ(file_seek(dos_, handles[i], 0, 0), 0);
    // The longest text, "file 29", has 7 characters, so the zeroed buffer stays NUL-terminated
    // after the read.
    char buf[16] = {};
    EXPECT_GT(file_read(dos_, handles[i], buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf).rfind("file ", 0), 0u);
  }
  // A second close of the same handle has to fail, even though its descriptor number may have been
  // given out again.
  EXPECT_EQ(file_close(dos_, handles[0]), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosInvalidHandle);
}

TEST_F(DosFileTest, CreateModeTruncatesAnExistingFileAndOpensItForUpdate) {
  Write("c/HTA/QXSEL.DAT", "old contents");
  int h = Open("qxsel.dat", 0x8302);
  // A seek to the end returns the file size, so 0 shows that the 12 old bytes went at the open and
  // not at the first write.
  EXPECT_EQ(file_seek(dos_, h, 0, 2), 0);
  ASSERT_EQ(file_write(dos_, h, "new", 3), 3);
  ASSERT_EQ(file_seek(dos_, h, 0, 0), 0);
  EXPECT_EQ(ReadAll(h), "new");
  EXPECT_EQ(file_close(dos_, h), 0);
  EXPECT_EQ(Read("c/HTA/QXSEL.DAT"), "new");  // the existing name, not a second file
  EXPECT_FALSE(std::filesystem::exists(Path("c/HTA/qxsel.dat")));
}

TEST_F(DosFileTest, FailedOpensGiveTheirDosError) {
  Write("c/HTA/DATA.DAT", "x");
  std::filesystem::create_directories(Path("c/HTA/SUB"));
  // DATA.DAT exists and SUB is a directory, so the last two rows fail for what is opened or how,
  // not for a missing name. A path climbing above the drive's root and one in host form give
  // access denied and not file not found.
  struct Case {
    const char* name;
    int mode;
    int dos_error;
  } cases[] = {
      {"MISSING.DAT", kOpenRead, dos::kDosFileNotFound},
      {"C:\\NODIR\\DATA.DAT", kOpenCreate | kOpenReadWrite, dos::kDosPathNotFound},
      {"C:\\..\\..\\etc\\passwd", kOpenRead, dos::kDosAccessDenied},
      {"/etc/passwd", kOpenRead, dos::kDosAccessDenied},
      {"Q:\\DATA.DAT", kOpenRead, dos::kDosInvalidDrive},
      {"SUB", kOpenRead, dos::kDosAccessDenied},
      {"DATA.DAT", 3, dos::kDosInvalidAccessCode},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that a code left by the row before cannot pass for this one's.
    dos_.last_dos_error = 0;
    EXPECT_EQ(file_open(dos_, c.name, c.mode), -1) << c.name;
    EXPECT_EQ(dos_.last_dos_error, c.dos_error) << c.name;
  }
}

// Two handles on one file, one for each direction: each refuses the other direction, yet a write
// through one is seen through the other.
TEST_F(DosFileTest, TheAccessAskedForIsEnforced) {
  Write("c/HTA/DATA.DAT", "abc");
  int reader = Open("DATA.DAT", kOpenRead);
  EXPECT_EQ(file_write(dos_, reader, "x", 1), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosAccessDenied);
  int writer = Open("DATA.DAT", kOpenWrite);
  char c;
  EXPECT_EQ(file_read(dos_, writer, &c, 1), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosAccessDenied);
  EXPECT_EQ(file_write(dos_, writer, "X", 1), 1);
  // The X replaced the a at offset 0, and the reader still stands at 0: neither the refused write
  // nor the writer's progress moved it.
  EXPECT_EQ(file_read(dos_, reader, &c, 1), 1);
  EXPECT_EQ(c, 'X');
}

TEST_F(DosFileTest, AnExclusiveOpenElsewhereIsASharingViolationAndNothingIsTruncated) {
  Write("c/AP/AP01VEND.D03", "vendor records");
  // This descriptor is opened past the layer and plays another program. The share mode taken on it
  // below is what the layer's opens must run into.
  int application = ::open(Path("c/AP/AP01VEND.D03").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(application, 0);
  ASSERT_TRUE(dos::AcquireShareMode(application, dos::ShareAccess::kReadWrite,
                                    dos::ShareDeny::kAll).granted());
  // 0x8302 empties an existing file when it succeeds, as the create test above shows. The contents
  // check after the loop therefore proves that the share conflict is found before anything is
  // truncated.
  for (int mode : {kOpenRead, kOpenReadWrite, 0x8302}) {
    EXPECT_EQ(file_open(dos_, "C:\\AP\\AP01VEND.D03", mode), -1) << mode;
    EXPECT_EQ(dos_.last_dos_error, dos::kDosSharingViolation) << mode;
  }
  EXPECT_EQ(Read("c/AP/AP01VEND.D03"), "vendor records");
  ::close(application);

  // Our own opens are deny-none: they admit each other, and an exclusive open
  // elsewhere now sees them.
  int first = Open("C:\\AP\\AP01VEND.D03", kOpenRead);
  // Succeeds only if the first open denies nothing to others and the deny-all taken above went
  // away with its descriptor.
  int second = Open("C:\\AP\\AP01VEND.D03", kOpenReadWrite);
  application = ::open(Path("c/AP/AP01VEND.D03").c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_EQ(dos::AcquireShareMode(application, dos::ShareAccess::kReadWrite, dos::ShareDeny::kAll)
                .outcome,
            dos::LockOutcome::kConflict);
  ::close(application);
  file_close(dos_, first);
  file_close(dos_, second);
}

TEST_F(DosFileTest, SeekDupAndCommitWorkOnTheSameOpen) {
  Write("c/HTA/DATA.DAT", "0123456789");
  int h = Open("DATA.DAT", kOpenReadWrite);
  // The last argument is the origin: 0 the start, 1 the current position, 2 the end. On the 10
  // bytes this gives 4, then 4 + 2 = 6, then 10 - 1 = 9. A target before the start and an unknown
  // origin both give -1.
  EXPECT_EQ(file_seek(dos_, h, 4, 0), 4);
  EXPECT_EQ(file_seek(dos_, h, 2, 1), 6);
  EXPECT_EQ(file_seek(dos_, h, -1, 2), 9);
  EXPECT_EQ(file_seek(dos_, h, -20, 0), -1);
  EXPECT_EQ(file_seek(dos_, h, 0, 3), -1);

  ASSERT_EQ(file_seek(dos_, h, 0, 0), 0);
  // The region starts at the current position, hence the seek to 0 first: bytes 0-4 are locked.
  ASSERT_EQ(file_lock_region(dos_, h, 1, 5), 0);
  int copy = file_dup(dos_, h);
  ASSERT_GE(copy, 0);
  // Handles from file_open lie above kHandleOffset, so a duplicate at or below it cannot be taken
  // for one of them.
  EXPECT_LE(copy, kHandleOffset);
  char c;
  ASSERT_EQ(file_read(dos_, copy, &c, 1), 1);  // the duplicate shares the position
  EXPECT_EQ(c, '0');
  // Moving by 0 from the current position just reports it: the one byte read through the duplicate
  // moved this handle to 1 as well.
  EXPECT_EQ(file_seek(dos_, h, 0, 1), 1);
  EXPECT_EQ(file_close(dos_, copy), 0);
  file_commit(dos_, &h);
  // Neither closing the duplicate nor the commit may drop the region lock.
  int other = ::open(Path("c/HTA/DATA.DAT").c_str(), O_RDWR | O_CLOEXEC);
  // The probe comes from the same process through a second open, so a conflict here shows that the
  // lock belongs to the open file and not to the process.
  EXPECT_EQ(dos::TestByteRange(other, 0, 5, dos::ByteLock::kShared).outcome,
            dos::LockOutcome::kConflict);
  ::close(other);
}

TEST_F(DosFileTest, LockedRangeWithExtraIsTheRangeUnlockedAfterTheAppend) {
  Write("c/HTA/LIBRARY.IDX", std::string(100, 'k'));
  int h = Open("LIBRARY.IDX", kOpenReadWrite);
  int other = ::open(Path("c/HTA/LIBRARY.IDX").c_str(), O_RDWR | O_CLOEXEC);
  // True when a lock seen from the other open covers a byte of the range. A shared request
  // conflicts with an exclusive holder only, so the kind of lock is tested too.
  auto locked = [&](std::int64_t at, std::int64_t n) {
    return dos::TestByteRange(other, at, n, dos::ByteLock::kShared).outcome ==
           dos::LockOutcome::kConflict;
  };
  // The position 30 must not matter: a length of 0 takes the whole file from its start, plus the
  // extra bytes.
  ASSERT_EQ(file_seek(dos_, h, 30, 0), 30);
  // 100 bytes of file plus 40 extra lock 0-139, so 139 is the last locked byte and 140 the first
  // free one.
  ASSERT_EQ(lock_file_range(dos_, h, 0, 40), 1);
  EXPECT_EQ(file_seek(dos_, h, 0, 1), 0);  // left at the start
  EXPECT_TRUE(locked(0, 1));
  EXPECT_TRUE(locked(139, 1));
  EXPECT_FALSE(locked(140, 1));
  // After 40 appended bytes the file is 140 long. Unlocking with length 0 measures the file again
  // and so frees exactly 0-139; without the extra 40 at locking time the two ranges would differ.
  ASSERT_EQ(file_seek(dos_, h, 0, 2), 100);
  ASSERT_EQ(file_write(dos_, h, std::string(40, 'n').data(), 40), 40);
  ASSERT_EQ(unlock_file_range(dos_, h, 0), 1);
  EXPECT_FALSE(locked(0, 140));

  // With a length given, the range starts at the current position: 10 bytes from 50 are 50-59,
  // which the probes at 49, 59 and 60 bracket.
  ASSERT_EQ(file_seek(dos_, h, 50, 0), 50);
  ASSERT_EQ(lock_file_range(dos_, h, 10, 0), 1);
  EXPECT_TRUE(locked(59, 1));
  EXPECT_FALSE(locked(60, 1));
  EXPECT_FALSE(locked(49, 1));
  // Another open's lock over it makes ours fail with the device result.
  ASSERT_TRUE(dos::LockByteRange(other, 120, 5, dos::ByteLock::kExclusive, false).granted());
  // Four bytes from 118 are 118-121 and meet the other open's 120-124 in two bytes. A partial
  // overlap is enough to refuse the lock.
  ASSERT_EQ(file_seek(dos_, h, 118, 0), 118);
  EXPECT_EQ(lock_file_range(dos_, h, 4, 0), -16);
  EXPECT_EQ(file_lock_region(dos_, h, 1, 4), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosLockViolation);
  ::close(other);
  // A device has no locking service, which counts as locked.
  int printer = Open("LPT1", kOpenWrite);
  EXPECT_EQ(file_lock_region(dos_, printer, 1, 10), 0);
  EXPECT_EQ(lock_file_range(dos_, printer, 5, 0), 1);
  EXPECT_EQ(file_close(dos_, printer), 0);
}

// Another program, in a child process with its own layer, holds a lock on
// bytes 100-199 of QUERY.LIB until it is told to let go.
class LockingNeighbour {
 public:
  // Returns once the child has reported with one byte, L for lock held or E for a failed step.
  // This handshake over two pipes takes the place of timed sleeps.
  LockingNeighbour(const dos::DosSettings& settings, const char* name) {
    int to_child[2], from_child[2];
    EXPECT_EQ(::pipe(to_child), 0);
    EXPECT_EQ(::pipe(from_child), 0);
    // Each side closes the pipe ends it does not use; a child that kept its own copy of the
    // command pipe's write end would never see end of file there. The child leaves through _exit,
    // so it runs none of the exit handlers it inherited from the test program.
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(to_child[1]);
      ::close(from_child[0]);
      // The child opens the file itself. A descriptor inherited over fork would share the parent's
      // open file, and a lock tied to that open file would not conflict with the parent.
      dos_file_layer neighbour;
      std::string error;
      char ok = dos_files_init(neighbour, settings, &error) ? 'L' : 'E';
      int h = file_open(neighbour, name, kOpenReadWrite);
      if (h < 0 || file_seek(neighbour, h, 100, 0) != 100 ||
          lock_file_range(neighbour, h, 100, 0) != 1) {
        ok = 'E';
      }
      (void)!::write(from_child[1], &ok, 1);
      char command;
      // One byte is the order from Release to unlock. End of file means that the parent closed the
      // pipe without it: the child then just exits, and its lock goes with it. After a release the
      // second read keeps the child alive until the destructor closes the pipe.
      if (::read(to_child[0], &command, 1) == 1) {
        // Puts the position back to 100, where the lock began, so that the same 100 bytes are
        // unlocked.
        file_seek(neighbour, h, 100, 0);
        unlock_file_range(neighbour, h, 100);
        (void)!::write(from_child[1], "U", 1);
        (void)!::read(to_child[0], &command, 1);
      }
      ::_exit(0);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    to_child_ = to_child[1];
    from_child_ = from_child[0];
    char ready = 0;
    // Blocks until the child reports. If the child died first, the read returns 0, because the
    // parent has closed its copy of the write end, and the test fails without hanging.
    EXPECT_EQ(::read(from_child_, &ready, 1), 1);
    EXPECT_EQ(ready, 'L');
  }
  // Closing the command pipe has to come before waitpid: it is what ends the child's pending read
  // and lets it exit.
  ~LockingNeighbour() {
    ::close(to_child_);
    ::close(from_child_);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  // Returns once the neighbour has unlocked.
  void Release() {
    // ASSERT macros return from the function when they fail, which needs a void function; the
    // constructor has to use EXPECT.
    ASSERT_EQ(::write(to_child_, "R", 1), 1);
    char done = 0;
    ASSERT_EQ(::read(from_child_, &done, 1), 1);
    ASSERT_EQ(done, 'U');
  }

 private:
  pid_t pid_ = -1;
  // Write end of the command pipe; closing it tells the child to exit.
  int to_child_ = -1;
  // Read end of the child's answers: L or E at the start, U after an unlock.
  int from_child_ = -1;
};

// Gives each test a 300-byte QUERY.LIB, long enough to have free bytes on both sides of the
// neighbour's 100-199, and a read-only handle on it.
class LockedReadTest : public DosLayerTest {
 protected:
  void SetUp() override {
    // Has to come first: it builds the tree and the layer that Write and Open use.
    DosLayerTest::SetUp();
    std::string contents;
    // The alphabet repeats every 26 bytes, so a read from a wrong offset shows. Byte 150 is a U,
    // since 150 - 5 * 26 = 20.
    for (int i = 0; i < 300; ++i) contents += static_cast<char>('A' + i % 26);
    Write("c/HTA/QUERY.LIB", contents);
    handle_ = Open("QUERY.LIB", kOpenRead);
  }
  // Reads 20 bytes at 150, inside the neighbour's locked range.
  int ReadLocked(char* buf) {
    // Seeks on every call, so that a repeated read starts at 150 whatever the call before left
    // behind.
    EXPECT_EQ(file_seek(dos_, handle_, 150, 0), 150);
    return file_read(dos_, handle_, buf, 20);
  }
  int handle_ = -1;
};

TEST_F(LockedReadTest, RetriesSilentlyThenAsksAndReadsAgainWhenTold) {
  LockingNeighbour neighbour(settings_, "QUERY.LIB");
  int asked = 0;
  size_t pauses_before_question = 0;
  // The first answer of 0 is given while the lock still stands, so the question has to come again.
  // The second call releases the lock before it answers, and the next try succeeds.
  dos_.lock_wait_prompt = [&] {
    if (++asked == 1) {
      pauses_before_question = pauses_.size();
      return 0;  // keep waiting: still locked
    }
    neighbour.Release();
    return 0;
  };
  char buf[20];
  ASSERT_EQ(ReadLocked(buf), 20);
  EXPECT_EQ(std::string(buf, 20), Read("c/HTA/QUERY.LIB").substr(150, 20));
  EXPECT_EQ(asked, 2);
  // All silent retries come before the first question, one pause for each.
  EXPECT_EQ(pauses_before_question, static_cast<size_t>(dos_.retry.count));
  EXPECT_EQ(pauses_[0], dos_.retry.delay * kSharingDelayUnitMs);
}

TEST_F(LockedReadTest, GivingUpFailsTheReadAndLeavesThePosition) {
  LockingNeighbour neighbour(settings_, "QUERY.LIB");
  int asked = 0;
  // An answer of -1 gives up at once: one question, and the read fails with access denied.
  dos_.lock_wait_prompt = [&] {
    ++asked;
    return -1;
  };
  char buf[20];
  EXPECT_EQ(ReadLocked(buf), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosAccessDenied);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(file_seek(dos_, handle_, 0, 1), 150);
  // Bytes outside the locked range read without a question.
  ASSERT_EQ(file_seek(dos_, handle_, 200, 0), 200);
  // 200-219 starts right after the last locked byte, 199, and 80-99 ends right before the first,
  // 100.
  EXPECT_EQ(file_read(dos_, handle_, buf, 20), 20);
  ASSERT_EQ(file_seek(dos_, handle_, 80, 0), 80);
  EXPECT_EQ(file_read(dos_, handle_, buf, 20), 20);
  EXPECT_EQ(asked, 1);
}

TEST_F(LockedReadTest, BatchRunGivesUpAfterItsLimitUnlessEscapeComesFirst) {
  LockingNeighbour neighbour(settings_, "QUERY.LIB");
  // In a batch run the prompt is only polled for Escape, once in each round, and the rounds are
  // limited. Reaching the limit leaves a lock violation, Escape leaves access denied.
  dos_.batch_run = true;
  dos_.batch_lock_wait_limit = 4;
  int polled = 0;
  dos_.lock_wait_prompt = [&] {
    ++polled;
    return 0;  // no Escape waiting
  };
  char buf[20];
  EXPECT_EQ(ReadLocked(buf), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosLockViolation);
  EXPECT_EQ(polled, 4);
  // Each round: the silent retries, then a pause between rounds (not after the last).
  EXPECT_EQ(pauses_.size(), static_cast<size_t>(4 * dos_.retry.count + 3));

  polled = 0;
  dos_.lock_wait_prompt = [&] { return ++polled == 2 ? -1 : 0; };  // Escape on the second poll
  EXPECT_EQ(ReadLocked(buf), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosAccessDenied);
  EXPECT_EQ(polled, 2);

  dos_.lock_wait_prompt = nullptr;  // no question plugged in: wait up to the limit
  dos_.batch_lock_wait_limit = 2;
  EXPECT_EQ(ReadLocked(buf), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosLockViolation);
}

TEST_F(LockedReadTest, WithoutMultiUserOrWhenWritingThereIsNoQuestion) {
  LockingNeighbour neighbour(settings_, "QUERY.LIB");
  int asked = 0;
  dos_.lock_wait_prompt = [&] {
    ++asked;
    return 0;
  };
  // Without the multi-user flag a locked read fails with access denied and the prompt is left
  // alone.
  dos_.multi_user_flag = 0;
  char buf[20];
  EXPECT_EQ(ReadLocked(buf), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosAccessDenied);

  dos_.multi_user_flag = 1;
  int writer = Open("QUERY.LIB", kOpenReadWrite);
  // The 20 bytes at 190 straddle the end of the lock: 190-199 are locked, 200-209 are free. The
  // write must fail as a whole.
  ASSERT_EQ(file_seek(dos_, writer, 190, 0), 190);
  EXPECT_EQ(file_write(dos_, writer, "xxxxxxxxxxxxxxxxxxxx", 20), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosLockViolation);
  EXPECT_EQ(asked, 0);
  // The file holds capitals only, so an x here could come from nowhere but the refused write.
  EXPECT_EQ(Read("c/HTA/QUERY.LIB").substr(190, 10).find('x'), std::string::npos);
}

TEST_F(DosFileTest, DirectorySearchFillsTheDosRecord) {
  Write("c/QUERIES/sales.qry", "12345");
  Write("c/QUERIES/STOCK.QRY", "");
  Write("c/QUERIES/notes.txt", "");
  Write("c/QUERIES/longfilename.qry", "");
  std::filesystem::create_directories(Path("c/QUERIES/OLD.QRY"));
  // tm_year counts from 1900 and the DOS date from 1980, so 95 becomes 15; tm_mon counts from 0,
  // so 5 becomes 6. DOS keeps seconds in steps of two, so 30 becomes 15.
  struct tm when = {};
  when.tm_year = 95;
  when.tm_mon = 5;
  when.tm_mday = 15;
  when.tm_hour = 13;
  when.tm_min = 45;
  when.tm_sec = 30;
  // Lets mktime find out about daylight saving itself, so that the file's local time is 13:45 in
  // any zone.
  when.tm_isdst = -1;
  struct timeval times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  ASSERT_EQ(::utimes(Path("c/QUERIES/sales.qry").c_str(), times), 0);

  dos_search_record rec;
  ASSERT_EQ(find_first_file(dos_, &rec, "C:\\QUERIES\\*.QRY", 0), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(rec.bytes + kSearchNameAt), "SALES.QRY");
  EXPECT_EQ(rec.bytes[kSearchAttributeAt], kAttributeArchive);
  // The size is stored low byte first in four bytes, checked here as two 16-bit halves.
  EXPECT_EQ(rec.bytes[kSearchSizeAt] | rec.bytes[kSearchSizeAt + 1] << 8, 5);
  EXPECT_EQ(rec.bytes[kSearchSizeAt + 2] | rec.bytes[kSearchSizeAt + 3] << 8, 0);
  EXPECT_EQ(rec.bytes[kSearchTimeAt] | rec.bytes[kSearchTimeAt + 1] << 8, 13 << 11 | 45 << 5 | 15);
  EXPECT_EQ(rec.bytes[kSearchDateAt] | rec.bytes[kSearchDateAt + 1] << 8, 15 << 9 | 6 << 5 | 15);

  dos_search_record all;  // a second search does not disturb the first
  ASSERT_EQ(find_first_file(dos_, &all, "\\queries\\*.*", kAttributeDirectory), 1);
  // The host lists a directory in no fixed order, so these checks hold only if the search sorts by
  // upper-cased name. The directory attribute adds directories to the plain files.
  EXPECT_STREQ(reinterpret_cast<char*>(all.bytes + kSearchNameAt), "NOTES.TXT");
  ASSERT_EQ(find_next_file(dos_, &all), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(all.bytes + kSearchNameAt), "OLD.QRY");
  EXPECT_EQ(all.bytes[kSearchAttributeAt] & kAttributeDirectory, kAttributeDirectory);

  ASSERT_EQ(find_next_file(dos_, &rec), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(rec.bytes + kSearchNameAt), "STOCK.QRY");
  // Two .QRY entries never turn up: longfilename has 12 characters before the dot where DOS allows
  // 8, and OLD.QRY is a directory, which attribute 0 does not ask for.
  EXPECT_EQ(find_next_file(dos_, &rec), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosNoMoreFiles);

  // A pattern without a match, a missing directory and a directory outside the drive each have
  // their own error.
  EXPECT_EQ(find_first_file(dos_, &rec, "C:\\QUERIES\\*.XYZ", 0), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosNoMoreFiles);
  EXPECT_EQ(find_first_file(dos_, &rec, "C:\\NONE\\*.*", 0), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosPathNotFound);
  EXPECT_EQ(find_first_file(dos_, &rec, "C:\\..\\*.*", 0), -1);
  EXPECT_EQ(dos_.last_dos_error, dos::kDosAccessDenied);
}

TEST_F(DosFileTest, ChangeToFileDirectoryAndBack) {
  std::filesystem::create_directories(Path("c/QUERIES"));
  struct Case {
    const char* path;
    int result;
    // A single blank means that no directory was changed and there is nothing to go back to.
    // Otherwise it is the old directory, with a drive only if the path had one. It is also set
    // when the change itself fails, as for NOWHERE, but left empty when the 13-character name is
    // refused.
    const char* saved;
    const char* name;        // the name field up to its NUL
    const char* now_in;      // current directory of C: afterwards
  } cases[] = {
      {"SALES.QRY", 0, " ", "SALES.QRY", "HTA"},
      {"C:SALES.QRY", 0, " ", "C:SALES.QRY", "HTA"},
      {"\\SALES.QRY", 0, "\\HTA", "SALES.QRY", ""},
      {"c:\\queries\\SALES.QRY", 0, "C:\\HTA", "C:SALES.QRY", "QUERIES"},
      {"C:\\NOWHERE\\SALES.QRY", -1, "C:\\HTA", "C:SALES.QRY", "HTA"},
      {"C:\\QUERIES\\ABCDEFGHIJKLM", -1, "", "C:", "HTA"},
  };
  for (const Case& c : cases) {
    std::string saved;
    char field[15];
    EXPECT_EQ(change_to_file_directory(dos_, c.path, &saved, field), c.result) << c.path;
    EXPECT_EQ(saved, c.saved) << c.path;
    // The field may fill all 15 bytes without a NUL, hence the bounded length.
    std::string name(field, strnlen(field, 15));
    EXPECT_EQ(name.substr(0, std::strlen(c.name)), c.name) << c.path;
    EXPECT_EQ(dos::DosCurrentDirectory(dos_.paths, 'C'), c.now_in) << c.path;
    // Goes back only where a directory was changed. Rows that fail must have left C: in HTA by
    // themselves, which the check after this one confirms.
    if (c.result == 0 && saved != " ") {
      EXPECT_EQ(change_directory(dos_, saved), 0) << saved;
    }
    EXPECT_EQ(dos::DosCurrentDirectory(dos_.paths, 'C'), "HTA") << c.path;
  }
  std::string saved;
  char field[15];
  // A path of 73 characters is refused, and the name field is left all blank.
  EXPECT_EQ(change_to_file_directory(dos_, std::string(73, 'A'), &saved, field), -1);
  EXPECT_EQ(std::string(field, 15), std::string(15, ' '));
  // The blank that marks "nothing saved" is not a directory to change to, so a caller has to test
  // for it first, as the loop above does.
  EXPECT_EQ(change_directory(dos_, " "), -1);
}

TEST_F(DosFileTest, DeleteAndRenameRefuseWhatDosRefused) {
  Write("c/HTA/a.dat", "a");
  Write("c/HTA/B.DAT", "b");
  // The target matches B.DAT in another letter case. A plain host rename would replace an existing
  // target without a word, so the refusal has to come from the layer.
  EXPECT_EQ(file_rename(dos_, "A.DAT", "b.dat"), -1);
  EXPECT_EQ(dos_.run_time_error, dos::kDosAccessDenied);
  EXPECT_EQ(Read("c/HTA/B.DAT"), "b");
  EXPECT_EQ(file_rename(dos_, "A.DAT", "C.DAT"), 0);
  EXPECT_EQ(Read("c/HTA/C.DAT"), "a");
  // The refused target lies outside the drive. C.DAT must still be there afterwards, since the
  // delete below counts on it.
  EXPECT_EQ(file_rename(dos_, "C.DAT", "C:\\..\\..\\C.DAT"), -1);
  EXPECT_EQ(dos_.run_time_error, dos::kDosAccessDenied);

  EXPECT_EQ(file_delete(dos_, "c.dat"), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("c/HTA/C.DAT")));
  EXPECT_EQ(file_delete(dos_, "C.DAT"), -1);
  EXPECT_EQ(dos_.run_time_error, dos::kDosFileNotFound);
  EXPECT_EQ(file_delete(dos_, "/etc/hostname"), -1);
  EXPECT_EQ(dos_.run_time_error, dos::kDosAccessDenied);
}

// Any interrupt number gets -1 and nothing is called; 0x60 and 0 stand for the rest.
TEST_F(DosFileTest, NoInterruptHandlerIsEverCalled) {
  EXPECT_EQ(call_interrupt_handler(dos_, 0x60, 1, nullptr, 0), -1);
  EXPECT_EQ(call_interrupt_handler(dos_, 0, 1, nullptr, 0), -1);
}

}  // namespace
