/*
 * Drives the semaphore calls inside one process, against real directories and descriptors. The
 * fixture holds the settings passed to each call and a list of granted handles; tests change the
 * settings, take names through Take and judge the outcome by status, handle and what is on disk. A
 * claim is probed by asking for the same name again, since a second request in the same process
 * conflicts like one from another user. The last test leaves the fixture and checks how the
 * settings are read from the environment.
 */
#include "platform/semaphore/semaphore.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace semaphore {
namespace {

namespace fs = std::filesystem;

// Each test gets its own semaphore directory, since ctest runs tests at once.
class SemaphoreTest : public ::testing::Test {
 protected:
  // The semaphore directory is named but not created, which leaves that to the first request. It
  // lies one level below root_, so tests can put other files, links and directories beside it and
  // have them all removed together.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(SUITE_TEST_TMP) / "semaphore" /
            (std::string(info->name()) + "." + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    settings_.directory = (root_ / "sem").string();
  }

  void TearDown() override {
    for (Handle handle : held_) {
      std::int16_t status = 0;
      SemaphoreRelease(settings_, handle, status);
    }
    fs::remove_all(root_);
  }

  // Takes name in the given mode ('x' exclusive, 's' shared) and remembers a
  // granted handle so that TearDown gives it back.
  std::int16_t Take(char mode, const std::string& name, Handle* handle_out = nullptr) {
    // Both start with values no call should leave behind, so an output that was never written
    // shows up as a wrong status or as 12345 where kNoHandle is due.
    Handle handle = 12345;
    std::int16_t status = -99;
    if (mode == 'x') {
      SemaphoreExclusive(settings_, name, handle, status);
    } else {
      SemaphoreShared(settings_, name, handle, status);
    }
    if (status == kGranted) {
      held_.push_back(handle);
      EXPECT_GE(handle, 3) << name;
      EXPECT_NE(handle, 0x2020) << name;
    } else {
      EXPECT_EQ(handle, kNoHandle) << "a refused request must leave no usable number";
    }
    if (handle_out != nullptr) *handle_out = handle;
    return status;
  }

  // The handle comes in by value, so the check sees the cleared copy while the test's own variable
  // keeps the old number.
  std::int16_t Release(Handle handle) {
    std::int16_t status = -99;
    SemaphoreRelease(settings_, handle, status);
    EXPECT_EQ(handle, kNoHandle) << "release must clear the caller's handle";
    std::erase(held_, handle);
    return status;
  }

  fs::path root_;
  Settings settings_;
  std::vector<Handle> held_;
};

TEST_F(SemaphoreTest, ClaimsConflictPerHandle) {
  // Every grant is a claim of its own, even in one program: the second
  // request meets the first as another user would.
  struct Case {
    char first;
    char second;
    std::int16_t expected;
  };
  const Case cases[] = {{'x', 'x', kBusy}, {'x', 's', kBusy}, {'s', 'x', kBusy}, {'s', 's', kGranted}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.first) + " then " + c.second);
    // The name carries both modes, such as C:\AR\ARUTMU.xs, because the last claim of each case
    // stays held until TearDown and must not meet the next case.
    const std::string name = std::string("C:\\AR\\ARUTMU.") + c.first + c.second;
    Handle first = kNoHandle;
    ASSERT_EQ(Take(c.first, name, &first), kGranted);
    Handle second = kNoHandle;
    EXPECT_EQ(Take(c.second, name, &second), c.expected);
    if (second != kNoHandle) {
      EXPECT_NE(second, first);
      EXPECT_EQ(Release(second), kGranted);
    }
    EXPECT_EQ(Release(first), kGranted);
    EXPECT_EQ(Take(c.second, name), kGranted) << "the name is free once the first claim is back";
  }
}

TEST_F(SemaphoreTest, SpellingsOfOneNameAreOneSemaphore) {
  ASSERT_EQ(Take('x', "C:\\AR\\ARUTMU.S01"), kGranted);
  // Shared is the weaker request, so kBusy here can only come from meeting the exclusive claim. In
  // " D:\ar\\.\ARUTMU.S01 " the blanks, the drive, the doubled separator and the . all fall away,
  // leaving \AR\ARUTMU.S01.
  for (const char* spelling : {"c:/ar/arutmu.s01", "\\AR\\ARUTMU.S01", " D:\\ar\\\\.\\ARUTMU.S01 ",
                               "C:\\X\\..\\AR\\ARUTMU.S01"}) {
    EXPECT_EQ(Take('s', spelling), kBusy) << spelling;
  }
  // These differ in the module code, in the missing leading separator and in the directory part,
  // and each of those makes a separate semaphore.
  for (const char* other : {"C:\\AR\\ARUTMU.S02", "AR\\ARUTMU.S01", "C:\\AP\\ARUTMU.S01"}) {
    EXPECT_EQ(Take('x', other), kGranted) << other;
  }
}

TEST_F(SemaphoreTest, NamesNeverReachOutsideTheDirectory) {
  // The directory sits deep enough below root_ that a name climbing out of
  // it would still land inside root_, where the scan below sees it.
  const fs::path directory = root_ / "one" / "two" / "three" / "sem";
  settings_.directory = directory.string();
  const std::string names[] = {"..\\..\\..\\escape", "../../escape", "/etc/passwd", "%2e%2e/escape",
                               "\\" + std::string(1000, 'L'), "\x80\xff\n\t.SEM", "NUL"};
  for (const std::string& name : names) {
    EXPECT_EQ(Take('x', name), kGranted) << name;
    // The second request must be refused, which shows that even an odd name leads to the same lock
    // file each time.
    EXPECT_EQ(Take('x', name), kBusy) << name;
  }
  std::vector<fs::path> misplaced;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    const fs::path& path = entry.path();
    const bool on_the_way = path == root_ / "one" || path == root_ / "one" / "two" ||
                            path == root_ / "one" / "two" / "three" || path == directory;
    // Apart from the directories leading down to it, everything found must be a regular file
    // directly inside the semaphore directory. A subdirectory made from a separator in a name
    // would fail this as well.
    if (!on_the_way && (path.parent_path() != directory || !entry.is_regular_file())) {
      misplaced.push_back(path);
    }
  }
  // The message is built only when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(misplaced.empty()) << misplaced.front();
  // One file for each name: fewer would mean that two names share a lock file, more that something
  // else is left in the directory. The two escape names count separately because they climb three
  // levels and two.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()),
            static_cast<long>(std::size(names)));
}

TEST_F(SemaphoreTest, SomethingElsePlantedUnderALockFileNameIsRefused) {
  // In a shared directory another account could put a link or a pipe where a
  // lock file belongs: the request must neither follow it nor hang on it.
  fs::create_directories(settings_.directory);
  const fs::path target = root_ / "target";
  // The link points at nothing yet. An open that followed it with leave to create would make the
  // target, so the target's absence afterwards shows that the link was not followed.
  fs::create_symlink(target, fs::path(settings_.directory) / "LINKED.SEM.lck");
  ASSERT_EQ(mkfifo((fs::path(settings_.directory) / "PIPE.SEM.lck").c_str(), 0600), 0);
  EXPECT_EQ(Take('x', "LINKED.SEM"), kFailed);
  EXPECT_FALSE(fs::exists(target));
  // SIGALRM is not handled here, so its default action ends the process. The alarm is cancelled
  // after the request, or it would strike a later test.
  alarm(5);  // a request stuck on the pipe ends the test program
  EXPECT_EQ(Take('x', "PIPE.SEM"), kFailed);
  alarm(0);
}

TEST_F(SemaphoreTest, ANameWithNothingInItIsRefused) {
  for (const char* name : {"", "     ", "C:", "\\", "C:\\.\\"}) {
    EXPECT_EQ(Take('x', name), kFailed) << '"' << name << '"';
    EXPECT_EQ(Take('s', name), kFailed) << '"' << name << '"';
  }
}

TEST_F(SemaphoreTest, GivingBackWhatIsNoClaimTouchesNothing) {
  Handle live = kNoHandle;
  ASSERT_EQ(Take('x', "LIVE.SEM", &live), kGranted);
  Handle spent = kNoHandle;
  ASSERT_EQ(Take('x', "SPENT.SEM", &spent), kGranted);
  const Handle spent_number = spent;
  ASSERT_EQ(Release(spent), kGranted);

  // The same name in a second directory is granted while the first is held, so a semaphore is
  // identified by directory and name together. That gives a handle that is a real claim, only not
  // one under settings_.
  Settings elsewhere = settings_;
  elsewhere.directory = (root_ / "other-sem").string();
  Handle foreign = kNoHandle;
  std::int16_t foreign_status = -99;
  SemaphoreExclusive(elsewhere, "LIVE.SEM", foreign, foreign_status);
  ASSERT_EQ(foreign_status, kGranted);

  const int data_file = open((root_ / "data.d01").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  const int stray_file = open((fs::path(settings_.directory) / "notes.txt").c_str(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  const int directory = open(settings_.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Opened last and closed after the others are open, because open hands out the lowest free
  // number and a later call could take this one over.
  const int closed = open((root_ / "gone").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(data_file, 0);
  ASSERT_GE(stray_file, 0);
  ASSERT_GE(directory, 0);
  ASSERT_GE(closed, 0);
  close(closed);

  struct Case {
    const char* what;
    int handle;
  };
  // The list runs from numbers that were never descriptors of a claim to open descriptors that
  // resemble one more and more closely: a file elsewhere, a file beside the lock files, the
  // directory itself, and a lock file of another directory. The spent number may meanwhile belong
  // to some other file, and must be refused then too.
  const Case cases[] = {{"zero", 0},
                        {"two blanks", 0x2020},
                        {"no handle", kNoHandle},
                        {"standard output", 1},
                        {"standard error", 2},
                        {"largest number", 0x7FFF},
                        {"a data file", data_file},
                        {"another file in the semaphore directory", stray_file},
                        {"the semaphore directory", directory},
                        {"a closed descriptor", closed},
                        {"a claim already given back", spent_number},
                        {"a claim in another semaphore directory", foreign}};
  for (const Case& c : cases) {
    // A copy is passed because the call clears it; foreign itself is still needed below.
    Handle handle = static_cast<Handle>(c.handle);
    std::int16_t status = -99;
    SemaphoreRelease(settings_, handle, status);
    EXPECT_EQ(status, kNotHeld) << c.what;
    EXPECT_EQ(handle, kNoHandle) << c.what;
  }

  // F_GETFD fails on a closed descriptor, so this shows that a refused release did not close what
  // the number stood for. Closing 1 or a data file by a stray handle would break the calling
  // program far from the cause.
  for (int fd : {0, 1, 2, data_file, stray_file, directory}) {
    EXPECT_NE(fcntl(fd, F_GETFD), -1) << "descriptor " << fd << " was closed";
  }
  EXPECT_EQ(Take('s', "LIVE.SEM"), kBusy) << "the live claim was lost";
  Handle probe = kNoHandle;
  SemaphoreShared(elsewhere, "LIVE.SEM", probe, foreign_status);
  EXPECT_EQ(foreign_status, kBusy) << "a claim of another directory was given back";
  // This claim was not taken through Take, so TearDown does not know it and it has to be given
  // back here, with the settings it was taken under.
  SemaphoreRelease(elsewhere, foreign, foreign_status);
  EXPECT_EQ(foreign_status, kGranted);
  close(data_file);
  close(stray_file);
  close(directory);
}

TEST_F(SemaphoreTest, WithoutTheDriverEverythingIsRefused) {
  settings_.absent = true;
  EXPECT_FALSE(SemaphoreDriverFind(settings_));
  Handle handle = 321;
  std::int16_t status = -99;
  SemaphoreExclusive(settings_, "SYSTEM.SEM", handle, status);
  EXPECT_EQ(status, kNoDriver);
  EXPECT_EQ(handle, kNoHandle);
  handle = 321;
  SemaphoreShared(settings_, "SYSTEM.SEM", handle, status);
  EXPECT_EQ(status, kNoDriver);
  EXPECT_EQ(handle, kNoHandle);
  // Release differs from the two requests: without the driver it leaves the caller's number as it
  // was, so 321 has to come back.
  handle = 321;
  SemaphoreRelease(settings_, handle, status);
  EXPECT_EQ(status, kNoDriverRelease);
  EXPECT_EQ(handle, 321);
  EXPECT_FALSE(fs::exists(settings_.directory)) << "an absent driver takes nothing";

  // Only the flag changes, so the refusals above must have left nothing behind that blocks a later
  // request.
  settings_.absent = false;
  EXPECT_TRUE(SemaphoreDriverFind(settings_));
  EXPECT_EQ(Take('x', "SYSTEM.SEM"), kGranted);
}

TEST_F(SemaphoreTest, AMissingDirectoryIsMadeWithItsParents) {
  settings_.directory = (root_ / "a" / "b" / "sem").string();
  EXPECT_EQ(Take('x', "SYSTEM.SEM"), kGranted);
  EXPECT_TRUE(fs::is_directory(settings_.directory));
}

TEST_F(SemaphoreTest, ThePrivateDefaultDirectoryMustBeTheUsersOwn) {
  settings_.private_directory = true;
  const fs::path good = root_ / "good";
  fs::create_directory(good);
  // Permissions are set explicitly after creation, since the process umask would otherwise decide
  // which bits the new directory gets.
  fs::permissions(good, fs::perms::owner_all, fs::perm_options::replace);
  const fs::path open_to_all = root_ / "open";
  fs::create_directory(open_to_all);
  fs::permissions(open_to_all, fs::perms::all, fs::perm_options::replace);
  // The link leads to a directory that passes by itself, so a refusal can only be due to the link.
  fs::create_directory_symlink(good, root_ / "link");

  struct Case {
    fs::path directory;
    std::int16_t expected;
  };
  const fs::path group_readable = root_ / "group";
  fs::create_directory(group_readable);
  // This is mode 0750: nobody but the owner can write, yet it is refused, because a private
  // directory must grant the group nothing at all.
  fs::permissions(group_readable, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                  fs::perm_options::replace);
  const Case cases[] = {{good, kGranted},
                        {open_to_all, kFailed},
                        {group_readable, kFailed},
                        {root_ / "link", kFailed},
                        {root_ / "missing", kGranted}};
  for (const Case& c : cases) {
    settings_.directory = c.directory.string();
    EXPECT_EQ(Take('x', "SYSTEM.SEM"), c.expected) << c.directory;
  }
  // The directory the request made itself must meet the same rule, so it has to come out as
  // exactly 0700.
  EXPECT_EQ(fs::status(root_ / "missing").permissions() & fs::perms::all, fs::perms::owner_all);
}

// The installation's directory, shared by the group: a link at its name, or
// a directory anyone may write to, is not used; its lock files are the
// group's, whatever the umask.
TEST_F(SemaphoreTest, TheSharedDirectoryIsCheckedAndItsLockFilesAreTheGroups) {
  const fs::path shared = root_ / "SEM";
  fs::create_directory(shared);
  fs::create_directory_symlink(shared, root_ / "planted");
  const fs::path open_to_all = root_ / "open";
  fs::create_directory(open_to_all);
  fs::permissions(open_to_all, fs::perms::all, fs::perm_options::replace);
  for (const fs::path& refused : {root_ / "planted", open_to_all}) {
    settings_.directory = refused.string();
    EXPECT_EQ(Take('x', "AP.SEM"), kFailed) << refused;
  }
  // The planted link leads here, so a lock file in this directory would mean that the link had
  // been followed before the refusal.
  EXPECT_TRUE(fs::is_empty(shared));

  settings_.directory = shared.string();
  // With this umask a file created as 0660 would come out as 0640, and a second member of the
  // group could not open it for writing. The expected 0660 therefore shows that the mode does not
  // depend on the umask.
  const mode_t old = umask(022);
  EXPECT_EQ(Take('x', "AP.SEM"), kGranted);
  umask(old);
  // Without this the loop below could pass by checking no file at all.
  ASSERT_FALSE(fs::is_empty(shared));
  for (const auto& e : fs::directory_iterator(shared)) {
    EXPECT_EQ(fs::status(e.path()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write)
        << e.path();
  }
}

TEST_F(SemaphoreTest, HandlesStayWithinTheDescriptorLimit) {
  // With a low limit on open files the handles must still be valid numbers;
  // once every descriptor is used the request fails cleanly.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // The limit belongs to the whole process, so it is put back by a destructor, which also runs
  // when an ASSERT leaves the test early.
  struct Restore {
    rlimit limits;
    ~Restore() { setrlimit(RLIMIT_NOFILE, &limits); }
  } restore{saved};
  rlimit low = saved;
  // Only the soft limit is lowered; the hard limit stays, so raising it again needs no privilege.
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::int16_t status = kGranted;
  int granted = 0;
  // Descriptors run from 0 to 63 and the standard streams take three, so at most 61 claims fit and
  // the loop must meet a refusal well before 100. The lower bound of 20 leaves room for other
  // files the test program has open.
  for (int i = 0; i < 100 && status == kGranted; ++i) {
    Handle handle = kNoHandle;
    status = Take('x', "MANY" + std::to_string(i), &handle);
    if (status == kGranted) {
      ++granted;
      EXPECT_LT(handle, 64);
    }
  }
  EXPECT_EQ(status, kFailed);
  EXPECT_GT(granted, 20);
}

TEST_F(SemaphoreTest, AHandleNeverReadsAsTwoBlanks) {
  // A program with thousands of files open: every number from the usual
  // handle range up to past 0x2020 is taken, yet the handle must stay below
  // 0x2020, which is what a blank hand-over block holds.
  constexpr int kTaken = 0x2020 + 100;
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Filling the range needs a soft limit of 8374, that is 0x2020 (8224) plus 100 plus 50, and the
  // soft limit cannot go above the hard one.
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < static_cast<rlim_t>(kTaken + 50)) {
    GTEST_SKIP() << "the open-file limit is too low to fill the handle range";
  }
  struct Restore {
    rlimit limits;
    std::vector<int> fds;
    ~Restore() {
      for (int fd : fds) close(fd);
      setrlimit(RLIMIT_NOFILE, &limits);
    }
  } restore{saved, {}};
  rlimit high = saved;
  high.rlim_cur = kTaken + 50;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &high), 0);
  for (int fd = 100; fd <= kTaken; ++fd) {
    // F_DUPFD_CLOEXEC returns the lowest free number from fd upwards. A number already in use is
    // skipped, as the copy would land on a higher one and the equality check would fail.
    if (fcntl(fd, F_GETFD) == -1) {
      ASSERT_EQ(fcntl(0, F_DUPFD_CLOEXEC, fd), fd);
      restore.fds.push_back(fd);
    }
  }
  Handle handle = kNoHandle;
  ASSERT_EQ(Take('x', "GLCONS.SEM", &handle), kGranted);
  // Numbers 100 to 8324 are all taken, so the only free ones are below 100 or above 0x2020. The
  // result shows that the request turns to the low ones.
  EXPECT_LT(handle, 100);
}

TEST(SemaphoreSettings, ReadFromTheEnvironment) {
  struct Case {
    std::optional<std::string> dir;
    std::optional<std::string> absent;
    std::string expected_dir;
    bool expected_private;
    bool expected_absent;
  };
  const std::string fallback = "/tmp/hta-sem-" + std::to_string(geteuid());
  // An empty value counts as unset for both variables, and 0 also leaves the driver present, while
  // 1 and yes make it absent. The relative path sem gives an empty directory and not the private
  // fallback, so a mistyped setting leads to refusals instead of a quiet move to another
  // directory.
  const Case cases[] = {
      {std::nullopt, std::nullopt, fallback, true, false},
      {"", "", fallback, true, false},
      {"/srv/hta/SEM", "0", "/srv/hta/SEM", false, false},
      {"/srv/hta/SEM", "1", "/srv/hta/SEM", false, true},
      {std::nullopt, "yes", fallback, true, true},
      {"sem", std::nullopt, "", false, false},
  };
  auto put = [](const char* variable, const std::optional<std::string>& value) {
    if (value) {
      setenv(variable, value->c_str(), 1);
    } else {
      unsetenv(variable);
    }
  };
  const char* saved_dir = std::getenv("HTA_SEM_DIR");
  const char* saved_absent = std::getenv("HTA_SEM_ABSENT");
  // The values are copied into strings at once, because the pointers from getenv may no longer
  // hold after setenv or unsetenv. An empty optional remembers that the variable was not set at
  // all.
  const std::optional<std::string> keep_dir = saved_dir ? std::optional<std::string>(saved_dir) : std::nullopt;
  const std::optional<std::string> keep_absent =
      saved_absent ? std::optional<std::string>(saved_absent) : std::nullopt;
  for (const Case& c : cases) {
    put("HTA_SEM_DIR", c.dir);
    put("HTA_SEM_ABSENT", c.absent);
    const Settings settings = SettingsFromEnvironment();
    EXPECT_EQ(settings.directory, c.expected_dir);
    EXPECT_EQ(settings.private_directory, c.expected_private);
    EXPECT_EQ(settings.absent, c.expected_absent);
    // The call without settings has to follow the environment as it is in this row; a value kept
    // from an earlier row would fail when the setting flips.
    EXPECT_EQ(SemaphoreDriverFind(), !c.expected_absent);
    if (settings.directory.empty()) {
      Handle handle = kNoHandle;
      std::int16_t status = -99;
      SemaphoreExclusive("SYSTEM.SEM", handle, status);
      EXPECT_EQ(status, kFailed) << "a relative directory must not be used";
    }
  }
  put("HTA_SEM_DIR", keep_dir);
  put("HTA_SEM_ABSENT", keep_absent);
}

}  // namespace
}  // namespace semaphore
