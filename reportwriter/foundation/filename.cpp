/*
 * Turns DOS names into files by way of the layer's path map: it looks for a file along the search
 * directories, makes work files under random names, and tries out a name for a new file by
 * creating it. CreateUnique does the work for both unique-name functions; one closes the new
 * descriptor and keeps just the name, the other enters it in open_files as a handle. New files are
 * made with O_EXCL, so an existing file is refused by the creation itself and not only by the look
 * before it.
 */
#include "reportwriter/foundation/filename.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/dos/dos_error.h"
#include "platform/dos/path_map.h"
#include "platform/dos/safe_files.h"
#include "platform/dos/share_lock.h"

namespace {

// An empty string has no separator, so joining to an empty directory still adds a "\".
bool EndsInSeparator(std::string_view s) {
  return !s.empty() && (s.back() == '\\' || s.back() == '/' || s.back() == ':');
}

// Eight upper-case letters and digits, as DOS's create-unique names were.
std::string RandomName() {
  // Seeded once per thread and then carried on, so successive calls give new names. The process id
  // in the upper half of the seed helps to keep parallel processes apart.
  static thread_local std::mt19937_64 engine{std::random_device{}() ^
                                             (static_cast<std::uint64_t>(::getpid()) << 32)};
  static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The range is inclusive: 0-35 covers the 36 characters and leaves out the array's closing NUL.
  std::uniform_int_distribution<int> pick(0, 35);
  std::string name(8, ' ');
  for (char& c : name) c = kAlphabet[pick(engine)];
  return name;
}

// Creates a new empty file under a fresh name in path's directory; on
// success path holds the DOS name and fd the open descriptor.
int CreateUnique(dos_file_layer& dos, std::string& path, int* fd) {
  size_t sep = path.find_last_of("\\/:");
  std::string kept = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
  // A kept part that does not end in "\" gets ".\" added: "C:x" gives "C:.\", "C:/WORK/x" gives
  // "C:/WORK/.\", and a bare name gives ".\".
  if (kept.empty()) {
    kept = ".\\";
  } else if (kept.back() != '\\') {
    kept += ".\\";
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = kept + RandomName();
    // A name taken in another letter case counts as taken.
    dos::ResolvedPath existing = dos::ResolveDosPath(dos.paths, candidate, dos::PathUse::kExisting);
    if (existing.ok()) continue;
    dos::ResolvedPath target = dos::ResolveDosPath(dos.paths, candidate, dos::PathUse::kCreate);
    if (!target.ok()) {
      dos.last_dos_error = dos.run_time_error = target.dos_error;
      return -1;
    }
    const dos::SafeResult opened = dos::OpenForWriting(target.path, O_RDWR | O_CREAT | O_EXCL);
    const int made = opened.fd;
    // The error comes back in the result; it is copied to errno for the tests below.
    errno = opened.error;
    if (made >= 0) {
      // The caller's path changes only now, so a failed call leaves it as it was. The name enters
      // work_files only once the file exists.
      path = candidate;
      *fd = made;
      dos.work_files.push_back(candidate);
      return 0;
    }
    // EEXIST means that someone took the name between the look and the creation, so another one is
    // tried. Other errors would hit each name alike and end the search.
    if (errno != EEXIST) {
      dos.last_dos_error = dos.run_time_error = dos::DosErrorFromErrno(errno);
      return -1;
    }
  }
  dos.last_dos_error = dos.run_time_error = dos::kDosAccessDenied;
  return -1;
}

bool AllowedInName(char c) {
  // isalnum is undefined for negative values, hence the cast for characters above 127.
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::strchr("\\/:}{)(&%$#@!_-.", c) != nullptr;
}

}  // namespace

int open_on_path(dos_file_layer& dos, std::string_view name, int mode) {
  int handle = file_open(dos, name, mode);
  if (handle >= 0) return handle;
  // Any failure of the first open leads on to the directories, not just a missing file. After -16
  // last_dos_error is whatever the last try left.
  for (const std::string& dir : dos.search_directories) {
    std::string candidate = dir;
    if (!EndsInSeparator(candidate)) candidate += '\\';
    candidate += name;
    handle = file_open(dos, candidate, mode);
    if (handle >= 0) return handle;
  }
  return -16;
}

std::string_view path_file_name(std::string_view path) {
  // A "\" anywhere wins over a later "/": "A\B/C" gives "B/C".
  size_t at = path.rfind('\\');
  if (at == std::string_view::npos) at = path.rfind('/');
  if (at == std::string_view::npos) at = path.find(':');
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

void join_directory_to_name(std::string& name, std::string_view directory) {
  std::string drive;
  std::string rest = name;
  if (name.size() >= 2 && name[0] >= 'A' && name[0] <= 'Z' && name[1] == ':') {
    drive = name.substr(0, 2);
    rest = name.substr(2);
  }
  std::string joined = drive + std::string(directory);
  if (!EndsInSeparator(directory)) joined += '\\';
  name = joined + rest;
}

int make_unique_file_name(dos_file_layer& dos, std::string& path) {
  int fd = -1;
  if (CreateUnique(dos, path, &fd) != 0) return -1;
  ::close(fd);
  return 0;
}

int create_unique_file(dos_file_layer& dos, std::string& path) {
  int fd = -1;
  if (CreateUnique(dos, path, &fd) != 0) return -1;
  // Registers the new file as deny-none, so that other opens of it are admitted.
  dos::AcquireShareMode(fd, dos::ShareAccess::kReadWrite, dos::ShareDeny::kNone);
  int handle = fd + kHandleOffset;
  dos_open_file& file = dos.open_files[handle];
  file.fd = fd;
  file.access = kOpenReadWrite;
  return handle;
}

int check_new_file_name(dos_file_layer& dos, std::string& name, const char* default_extension,
                        int size) {
  // The 1 is for a closing NUL: "abc" with ".wks" needs 8, so a size of 7 leaves the name without
  // its extension.
  if (name.find('.') == std::string::npos && default_extension &&
      static_cast<int>(name.size() + std::strlen(default_extension)) + 1 <= size) {
    name += default_extension;
  }
  // The name is changed in place, so the caller sees the extension and the "-" even when the name
  // is then refused.
  for (char& c : name) {
    if (c == ' ') {
      c = '-';
    } else if (!AllowedInName(c)) {
      return -1;
    }
  }
  size_t sep = name.find_last_of("\\/:");
  std::string_view part = sep == std::string::npos ? std::string_view(name)
                                                   : std::string_view(name).substr(sep + 1);
  // 12 is 8 + 1 + 3, but only the total is checked, not the split at the dot.
  if (part.size() > 12) return -1;
  // This open also finds a file whose name differs only in letter case.
  int handle = file_open(dos, name, kOpenBinary | kOpenRead);
  if (handle >= 0) {
    file_close(dos, handle);
    return -17;
  }
  // The trial file is made exclusively, so that a file appearing meanwhile
  // is never emptied by the test.
  dos::ResolvedPath target = dos::ResolveDosPath(dos.paths, name, dos::PathUse::kCreate);
  if (!target.ok()) return -1;
  const dos::SafeResult opened = dos::OpenForWriting(target.path, O_RDWR | O_CREAT | O_EXCL);
  const int fd = opened.fd;
  if (fd < 0) return opened.error == EEXIST ? -17 : -1;
  ::close(fd);
  ::unlink(target.path.c_str());
  return 1;
}
