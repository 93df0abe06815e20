#include "platform/semaphore/semaphore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/dos/safe_files.h"
#include "platform/semaphore/semaphore_name.h"

namespace semaphore {

namespace {

// Handles are placed in [kHandleFloor, kHandleCeiling): clear of the standard
// streams and of the low numbers every other open file of a program gets,
// and below 0x2020, so that no handle ever equals two blanks.
constexpr int kHandleFloor = 100;
constexpr int kHandleCeiling = 8192;
static_assert(kHandleCeiling <= 0x2020, "a handle must never read as two blanks");

std::uint64_t SplitMix64(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// A number that differs from call to call and from process to process. The
// place a new handle starts from is drawn from it so that a number just given
// back is not handed out again at once: a stale copy of it left somewhere in
// a hand-over block then names nothing rather than a later claim.
std::uint64_t Scatter() {
  static std::atomic<std::uint64_t> calls{0};
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return SplitMix64(static_cast<std::uint64_t>(now.tv_nsec) ^
                    (static_cast<std::uint64_t>(now.tv_sec) << 32) ^
                    (static_cast<std::uint64_t>(getpid()) << 16) ^ ++calls);
}

// Duplicates fd (without close-on-exec, as F_DUPFD does) to a number within
// the handle range. Returns the new descriptor or -1.
int PlaceHandle(int fd) {
  rlimit limits{};
  long ceiling = kHandleCeiling;
  if (getrlimit(RLIMIT_NOFILE, &limits) == 0 && limits.rlim_cur != RLIM_INFINITY &&
      static_cast<long>(limits.rlim_cur) < ceiling) {
    ceiling = static_cast<long>(limits.rlim_cur);
  }
  const long lowest = ceiling > 2 * kHandleFloor ? kHandleFloor : 3;
  if (ceiling <= lowest) return -1;
  const long start = lowest + static_cast<long>(Scatter() % static_cast<std::uint64_t>(ceiling - lowest));
  // Without room above the start or the floor, any lower number will do.
  for (long from : {start, lowest, 3L}) {
    int placed = fcntl(fd, F_DUPFD, static_cast<int>(from));
    if (placed >= 0 && placed < ceiling) return placed;
    if (placed >= 0) close(placed);
  }
  return -1;
}

// Makes the semaphore directory when missing and checks it before use: a
// real directory (no link), private to this user when it is the per-user
// default in /tmp, else of this user's group and closed to other users, so
// that nobody outside the group can hold or remove a lock file. Then lock
// files may be created in it.
bool PrepareDirectory(const Settings& settings) {
  if (settings.directory.empty()) return false;
  if (settings.private_directory) {
    // In a world-writable place anyone could have made the directory first;
    // lock files in it would then be theirs to hold or remove.
    if (mkdir(settings.directory.c_str(), 0700) == 0) chmod(settings.directory.c_str(), 0700);
  } else {
    dos::MakeDirectories(settings.directory);
  }
  if (!dos::CheckDirectoryForUse(settings.directory, settings.private_directory).ok()) return false;
  dos::AddCreationRoot(settings.directory);
  return true;
}

void Take(const Settings& settings, std::string_view name, int mode, Handle& handle, std::int16_t& status) {
  handle = kNoHandle;
  if (settings.absent) {
    status = kNoDriver;
    return;
  }
  const std::string normal = NormaliseSemaphoreName(name);
  if (normal.empty()) {
    status = kFailed;
    return;
  }
  if (!PrepareDirectory(settings)) {
    status = kFailed;
    return;
  }
  // A link or a FIFO planted under a lock file's name is refused, not
  // followed or waited on.
  const dos::SafeResult opened =
      dos::OpenForWriting(settings.directory + "/" + LockFileName(normal), O_RDONLY | O_CREAT);
  if (!opened.ok()) {
    status = kFailed;
    return;
  }
  const int fd = opened.fd;
  int locked;
  do {
    locked = flock(fd, mode | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    status = errno == EWOULDBLOCK ? kBusy : kFailed;
    close(fd);
    return;
  }
  // The lock belongs to the open file, so it stays with the duplicate when
  // the first descriptor, opened close-on-exec, is closed.
  const int placed = PlaceHandle(fd);
  close(fd);
  if (placed < 0) {
    status = kFailed;
    return;
  }
  handle = static_cast<Handle>(placed);
  status = kGranted;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// True when fd is a descriptor of one of the service's lock files in the
// semaphore directory of settings.
bool IsClaim(const Settings& settings, int fd) {
  if (fd < 3) return false;
  struct stat open_file{};
  if (fstat(fd, &open_file) != 0 || !S_ISREG(open_file.st_mode)) return false;

  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char target_buffer[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), target_buffer, sizeof target_buffer);
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof target_buffer)) return false;
  std::string target(target_buffer, static_cast<std::size_t>(length));
  // A lock file removed while held still counts: the kernel marks its name.
  constexpr std::string_view kDeletedMark = " (deleted)";
  const bool removed = open_file.st_nlink == 0 && EndsWith(target, kDeletedMark);
  if (removed) target.resize(target.size() - kDeletedMark.size());

  const std::size_t slash = target.rfind('/');
  if (slash == std::string::npos) return false;
  const std::string parent = slash == 0 ? "/" : target.substr(0, slash);
  if (!EndsWith(std::string_view(target).substr(slash + 1), kLockFileSuffix)) return false;

  std::unique_ptr<char, decltype(&std::free)> directory(realpath(settings.directory.c_str(), nullptr),
                                                         &std::free);
  if (directory == nullptr || parent != directory.get()) return false;
  if (removed) return true;
  struct stat named_file{};
  return stat(target.c_str(), &named_file) == 0 && named_file.st_dev == open_file.st_dev &&
         named_file.st_ino == open_file.st_ino;
}

}  // namespace

Settings SettingsFromEnvironment() {
  Settings settings;
  const char* directory = std::getenv("HTA_SEM_DIR");
  if (directory != nullptr && *directory != '\0') {
    // A relative directory would follow each program's current directory and
    // quietly split one semaphore into several; leave it unusable instead,
    // so that every request is refused.
    if (directory[0] == '/') settings.directory = directory;
  } else {
    settings.directory = "/tmp/hta-sem-" + std::to_string(geteuid());
    settings.private_directory = true;
  }
  const char* absent = std::getenv("HTA_SEM_ABSENT");
  settings.absent = absent != nullptr && *absent != '\0' && std::strcmp(absent, "0") != 0;
  return settings;
}

bool SemaphoreDriverFind(const Settings& settings) { return !settings.absent; }

void SemaphoreExclusive(const Settings& settings, std::string_view name, Handle& handle,
                        std::int16_t& status) {
  Take(settings, name, LOCK_EX, handle, status);
}

void SemaphoreShared(const Settings& settings, std::string_view name, Handle& handle,
                     std::int16_t& status) {
  Take(settings, name, LOCK_SH, handle, status);
}

void SemaphoreRelease(const Settings& settings, Handle& handle, std::int16_t& status) {
  if (settings.absent) {
    status = kNoDriverRelease;
    return;
  }
  const int fd = handle;
  handle = kNoHandle;
  if (!IsClaim(settings, fd)) {
    status = kNotHeld;
    return;
  }
  // Unlock before closing: a child that inherited the descriptor shares the
  // lock, and closing only this copy would leave the claim standing.
  flock(fd, LOCK_UN);
  close(fd);
  status = kGranted;
}

bool SemaphoreDriverFind() { return SemaphoreDriverFind(SettingsFromEnvironment()); }

void SemaphoreExclusive(std::string_view name, Handle& handle, std::int16_t& status) {
  SemaphoreExclusive(SettingsFromEnvironment(), name, handle, status);
}

void SemaphoreShared(std::string_view name, Handle& handle, std::int16_t& status) {
  SemaphoreShared(SettingsFromEnvironment(), name, handle, status);
}

void SemaphoreRelease(Handle& handle, std::int16_t& status) {
  SemaphoreRelease(SettingsFromEnvironment(), handle, status);
}

}  // namespace semaphore
