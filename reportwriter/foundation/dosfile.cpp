/*
 * Carries out DOS-style file calls on Linux descriptors and turns each failure into a DOS error
 * number. An open passes through path resolution, a share-mode claim and registration in the
 * open_files map; later calls turn the handle back into its descriptor through Descriptor and
 * branch on whether a printer sink stands behind it. Reads and writes test for other opens' locks
 * at the current file position before they touch data, so a seek has to come first. A directory
 * search keeps only its directory and pattern here, while its place in the listing travels in the
 * caller's record.
 */
#include "reportwriter/foundation/dosfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_search.h"
#include "platform/dos/safe_files.h"
#include "platform/dos/share_lock.h"

namespace {

// Searches kept for find_next_file; older ones are forgotten.
constexpr size_t kSearchesKept = 32;

// Sets both error fields and returns -1, so a caller can return its result directly. Routines that
// answer -16 call it for the side effect alone.
int Fail(dos_file_layer& dos, int dos_error) {
  dos.last_dos_error = dos_error;
  dos.run_time_error = dos_error;
  return -1;
}

// Takes errno as an argument because any system call made in between, such as a close, could
// change it.
int FailErrno(dos_file_layer& dos, int err) {
  return Fail(dos, dos::DosErrorFromErrno(err));
}

// The pointer stays valid while other files are opened and closed, since a std::map does not move
// its nodes; it dies when this handle's own entry is erased.
dos_open_file* Find(dos_file_layer& dos, int handle) {
  auto it = dos.open_files.find(handle);
  return it == dos.open_files.end() ? nullptr : &it->second;
}

// The descriptor behind a handle: one of ours, or a plain one (0-20).
// Returns -1 with DOS error 6 when there is none.
int Descriptor(dos_file_layer& dos, int handle, dos_open_file** file) {
  *file = Find(dos, handle);
  if (*file) return (*file)->fd;
  // Here *file stays null, and callers rely on that: a plain handle has no recorded access and no
  // sink, so file_read and file_write skip their access and lock checks for it.
  if (handle >= 0 && handle <= kHandleOffset) return handle;
  return Fail(dos, dos::kDosInvalidHandle);
}

// Negative units count as zero. The pause hook is called even for 0 ms, whereas the real sleep is
// skipped.
void Pause(dos_file_layer& dos, int units) {
  int ms = std::max(units, 0) * kSharingDelayUnitMs;
  if (dos.pause) {
    dos.pause(ms);
  } else if (ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

// Whether another open holds a lock that DOS would have enforced on the
// bytes [position, position + count) that a read or write is about to touch.
// For a read only the bytes that exist count.
bool MeetsLock(int fd, int count, bool writing) {
  if (count <= 0) return false;
  // The test covers the bytes from the current position, so it must run before the transfer moves
  // that position. A descriptor that cannot seek has no position and is taken to meet no lock.
  off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (position < 0) return false;
  std::int64_t length = count;
  if (!writing) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    // With the position at 100 in a 120-byte file, a 50-byte read tests only 20 bytes. At or past
    // the end nothing is left to test and the read goes ahead.
    length = std::min<std::int64_t>(length, st.st_size - position);
    if (length <= 0) return false;
  }
  // Bytes from kShareModeBase upwards carry the share modes, not file data. Testing them would
  // mistake another program's share mode for a lock on the region, so the range is cut off there.
  if (position >= dos::kShareModeBase) return false;
  length = std::min<std::int64_t>(length, dos::kShareModeBase - position);
  return dos::TestByteRange(fd, position, length,
                            writing ? dos::ByteLock::kExclusive : dos::ByteLock::kShared)
             .outcome == dos::LockOutcome::kConflict;
}

// DOS's sharing retries: true when the region came free within them.
bool FreeAfterRetries(dos_file_layer& dos, int fd, int count, bool writing) {
  if (!MeetsLock(fd, count, writing)) return true;
  // The first test has already been made, so the default count of 5 and delay of 5 give up to six
  // tests with five pauses of 50 ms, at most 250 ms of waiting. A count of 0 means a single test.
  for (int attempt = 0; attempt < dos.retry.count; ++attempt) {
    Pause(dos, dos.retry.delay);
    if (!MeetsLock(fd, count, writing)) return true;
  }
  return false;
}

dos::ShareAccess ShareAccessOf(int access) {
  switch (access) {
    case kOpenWrite:
      return dos::ShareAccess::kWrite;
    case kOpenReadWrite:
      return dos::ShareAccess::kReadWrite;
    default:
      return dos::ShareAccess::kRead;
  }
}

int Register(dos_file_layer& dos, int fd, int access,
             std::unique_ptr<printer::PrinterSink> sink) {
  int handle = fd + kHandleOffset;
  // The entry is built in place because dos_open_file cannot be copied. Descriptor 5 becomes
  // handle 25.
  auto [it, inserted] = dos.open_files.try_emplace(handle);
  it->second.fd = fd;
  it->second.access = access;
  it->second.sink = std::move(sink);
  return handle;
}

int OpenPrinter(dos_file_layer& dos, int printer_number, int access) {
  if (access == kOpenRead) return Fail(dos, dos::kDosAccessDenied);
  auto sink = std::make_unique<printer::PrinterSink>();
  if (!printer::OpenPrinterSink(dos.printers, printer_number, sink.get())) {
    return Fail(dos, dos::kDosWriteFault);
  }
  // Read the descriptor before the sink is moved: within one call expression the move could happen
  // first and leave a null pointer to read through.
  int fd = sink->fd;
  return Register(dos, fd, access, std::move(sink));
}

// Lock or unlock through a handle; the file position is the start.
int RegionLock(dos_file_layer& dos, int handle, std::int64_t start, std::int64_t length,
               bool lock) {
  dos_open_file* file;
  int fd = Descriptor(dos, handle, &file);
  if (fd < 0) return -1;
  if (file && file->sink) return 0;  // a device: no locking service, which counts as done
  // An empty region counts as done without asking the system, where a length of zero could stand
  // for everything up to the end of the file.
  if (length <= 0) return 0;
  dos::LockResult r = lock ? dos::LockByteRange(fd, start, length, dos::ByteLock::kExclusive, false)
                           : dos::UnlockByteRange(fd, start, length);
  if (r.granted()) return 0;
  if (r.outcome == dos::LockOutcome::kConflict) return Fail(dos, dos::kDosLockViolation);
  return FailErrno(dos, r.error);
}

int WholeFileLock(dos_file_layer& dos, int handle, std::uint32_t length, std::uint32_t extra,
                  bool lock) {
  std::int64_t start;
  std::int64_t count;
  if (length == 0) {
    // Seeking to the end yields the size, and the second seek leaves the position at 0. Locking a
    // 1000-byte file with extra 50 covers bytes 0 to 1049, so other opens are also kept from the
    // space just past the end.
    std::int64_t size = file_seek(dos, handle, 0, 2);
    if (size < 0 || file_seek(dos, handle, 0, 0) < 0) return -16;
    start = 0;
    count = size + (lock ? extra : 0);
  } else {
    start = file_seek(dos, handle, 0, 1);
    if (start < 0) return -16;
    count = length;
  }
  // Turns RegionLock's 0 or -1 into the 1 or -16 that callers of the range locks expect. A printer
  // also ends up as 1, since both file_seek and RegionLock answer 0 for it.
  return RegionLock(dos, handle, start, count, lock) == 0 ? 1 : -16;
}

// Changes only a to z, independent of the locale, so the names compared in SearchFrom and the
// names stored in the record are folded alike.
std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Stores the low byte first: 0x1234 becomes 34 12. find_next_file reads the search id back in the
// same order.
void PutWord(unsigned char* at, unsigned value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void FillSearchRecord(const dos::DosDirEntry& entry, dos_search_record* record) {
  unsigned char* b = record->bytes;
  // Clearing starts at the attribute byte, because the bytes before it hold the search id and the
  // wanted attributes that find_next_file needs. It also removes the previous name, which leaves
  // the new one NUL-terminated.
  std::fill(b + kSearchAttributeAt, b + sizeof record->bytes, 0);
  int attribute = entry.directory ? kAttributeDirectory : kAttributeArchive;
  if (entry.read_only) attribute |= kAttributeReadOnly;
  b[kSearchAttributeAt] = static_cast<unsigned char>(attribute);
  struct tm t;
  ::localtime_r(&entry.modified, &t);
  if (t.tm_year < 80) t = tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};  // DOS dates start in 1980
  // The year field has seven bits, so 127 years after 1980 is the last that fits; later times are
  // held at its final moment.
  if (t.tm_year > 207) t = tm{58, 59, 23, 31, 11, 207, 0, 0, 0, 0, nullptr};
  // Seconds are stored halved to fit five bits. 13:45:30 gives 13 << 11 | 45 << 5 | 15, which is
  // 0x6DAF.
  PutWord(b + kSearchTimeAt,
          static_cast<unsigned>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2));
  // The tm month counts from 0 and the DOS month from 1, hence the + 1. The 15th of March in DOS
  // year 44 gives 44 << 9 | 3 << 5 | 15, which is 0x586F.
  PutWord(b + kSearchDateAt,
          static_cast<unsigned>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday));
  // A file too large for the 32-bit field is reported at the field's maximum instead of wrapping
  // round to a small size.
  std::uint32_t size = entry.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(entry.size);
  PutWord(b + kSearchSizeAt, size & 0xFFFF);
  PutWord(b + kSearchSizeAt + 2, size >> 16);
  std::string name = UpperAscii(entry.name);
  // No length check is made here: SearchFrom passes only 8.3 names, at most 12 characters, which
  // leaves the last of the 13 bytes as the NUL.
  std::memcpy(b + kSearchNameAt, name.data(), name.size());
}

// The next entry of a search after the name now in the record ("" from the
// start), filling the record. 1, or -1 with DOS error 18.
int SearchFrom(dos_file_layer& dos, std::uint16_t id, dos_search_record* record,
               const std::string& after) {
  // A search that has been pushed out of the map ends like a finished one, with DOS error 18.
  auto slot = dos.searches.find(id);
  if (slot == dos.searches.end()) return Fail(dos, dos::kDosNoMoreFiles);
  int attribute = record->bytes[2];
  if (attribute == kAttributeVolume) return Fail(dos, dos::kDosNoMoreFiles);  // no volume labels
  // The directory is listed afresh on each call, so no descriptor stays open between calls and the
  // program may delete the file it has just found.
  dos::DosSearchResult found = dos::FindDosMatches(
      dos.paths, slot->second.directory + "/" + slot->second.pattern);
  if (found.dos_error) return Fail(dos, found.dos_error);
  for (const dos::DosDirEntry& entry : found.entries) {
    if (!dos::IsDosShortName(entry.name)) continue;  // no room for it in the record
    if (entry.directory && !(attribute & kAttributeDirectory)) continue;
    // The place in the listing is a name, not an index. This relies on FindDosMatches returning
    // entries in order of their upper-case names; in another order, entries would be skipped.
    if (!after.empty() && UpperAscii(entry.name) <= after) continue;
    FillSearchRecord(entry, record);
    return 1;
  }
  return Fail(dos, dos::kDosNoMoreFiles);
}

// Writes count bytes; fewer when the disk is full, -1 on another failure.
int WriteAll(dos_file_layer& dos, int fd, const void* buffer, int count) {
  const char* p = static_cast<const char*>(buffer);
  int written = 0;
  // One write may take only part of the data, so the loop goes on from what was accepted. If 300
  // of 512 bytes fit and the next write reports a full disk, the result is 300 and no DOS error is
  // set.
  while (written < count) {
    ssize_t n = ::write(fd, p + written, static_cast<size_t>(count - written));
    if (n > 0) {
      written += static_cast<int>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
      break;  // the disk is full: the caller sees the short count
    } else {
      return FailErrno(dos, errno);
    }
  }
  return written;
}

}  // namespace

dos_open_file::~dos_open_file() {
  // A printer's descriptor is also copied into fd, but the sink is what closes it. Closing both
  // would close the same number twice.
  if (sink) {
    printer::ClosePrinterSink(*sink);
  } else if (fd >= 0) {
    ::close(fd);
  }
}

bool dos_files_init(dos_file_layer& dos, const dos::DosSettings& settings,
                    std::string* error) {
  dos::PathMapResult map = dos::MakeDosPathMap(settings);
  if (!map.ok) {
    *error = map.error;
    return false;
  }
  printer::PrinterSettingsResult printers =
      printer::LoadPrinterSettings(map.map.settings.system_dir);
  if (!printers.ok) {
    *error = printers.error;
    return false;
  }
  // The layer is changed only after both settings have loaded, so a failed call leaves it as it
  // was.
  dos.paths = map.map;
  dos.printers = printers.settings;
  dos.search_directories.clear();
  // The program directory comes first and so is searched first. An empty name or a repeat of the
  // same directory is left out.
  for (const std::string& dir : {map.map.settings.program_dir, map.map.settings.system_dir}) {
    if (!dir.empty() && std::find(dos.search_directories.begin(), dos.search_directories.end(),
                                  dir) == dos.search_directories.end()) {
      dos.search_directories.push_back(dir);
    }
  }
  return true;
}

int file_open(dos_file_layer& dos, std::string_view path, int mode) {
  const int access = mode & kOpenAccessMask;
  if (access == kOpenAccessMask) return Fail(dos, dos::kDosInvalidAccessCode);
  // Printer names are recognised before path resolution, because they name a device and not a file
  // in some directory.
  if (int printer_number = dos::DosPrinterDeviceNumber(path)) {
    return OpenPrinter(dos, printer_number, access);
  }
  const bool create = (mode & kOpenCreate) != 0;
  dos::ResolvedPath resolved =
      dos::ResolveDosPath(dos.paths, path, create ? dos::PathUse::kCreate : dos::PathUse::kExisting);
  if (!resolved.ok()) return Fail(dos, resolved.dos_error);

  // Opened read-write where the file allows it, so that share modes and
  // locks can be taken whatever the program asked for; the access it asked
  // for is enforced by file_read and file_write.
  // Every write-open goes through the suite's file routine, which never
  // writes through a link planted at the name; a read follows links inside
  // the configured directories as the path map does.
  const int create_flag = create ? O_CREAT : 0;
  dos::SafeResult opened = dos::OpenForWriting(resolved.path, O_RDWR | create_flag);
  // The fallback serves a file that may be written but not read. A refused open is not retried,
  // and a read-write request fails because write-only would not meet it.
  if (!opened.ok() && !opened.refused && (opened.error == EACCES || opened.error == EROFS) &&
      access == kOpenWrite) {
    opened = dos::OpenForWriting(resolved.path, O_WRONLY | create_flag);
  }
  int fd = opened.fd;
  if (fd < 0 && access == kOpenRead && !create) {
    // A plain read falls back to read-only after any failure above, for instance on a
    // write-protected file. O_NONBLOCK keeps the open from hanging on a FIFO with no writer; the
    // regular-file check below then turns such a file away, and the flag is cleared for the rest.
    fd = ::open(resolved.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } else if (fd < 0) {
    errno = opened.error;
  }
  if (fd < 0 && opened.refused && access != kOpenRead) return Fail(dos, dos::kDosAccessDenied);
  if (fd < 0) return FailErrno(dos, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Fail(dos, dos::kDosAccessDenied);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  // A create empties the file, which needs write access as far as the other
  // opens are concerned; afterwards the open keeps only what it asked for.
  dos::ShareAccess wanted = ShareAccessOf(access);
  // Only a conflict stops the open. Any other failure to take the share mode lets it continue
  // without one.
  dos::LockResult share = dos::AcquireShareMode(
      fd, create ? dos::ShareAccess::kReadWrite : wanted, dos::ShareDeny::kNone);
  if (share.outcome == dos::LockOutcome::kConflict) {
    ::close(fd);
    return Fail(dos, dos::kDosSharingViolation);
  }
  if (create) {
    // The file is emptied here and not by O_TRUNC in the open, so a file that another program
    // holds exclusively is rejected with its contents intact.
    if (::ftruncate(fd, 0) != 0) {
      // Saved first, since the close may overwrite errno.
      int err = errno;
      ::close(fd);
      return FailErrno(dos, err);
    }
    if (share.granted()) dos::AcquireShareMode(fd, wanted, dos::ShareDeny::kNone);
  }
  return Register(dos, fd, access, nullptr);
}

int file_close(dos_file_layer& dos, int handle) {
  auto it = dos.open_files.find(handle);
  if (it == dos.open_files.end()) {
    // A plain handle, unless it is the descriptor under one of ours: closing
    // that would leave our handle on whatever file gets the number next.
    if (handle < 0 || handle > kHandleOffset || dos.open_files.count(handle + kHandleOffset)) {
      return Fail(dos, dos::kDosInvalidHandle);
    }
    return ::close(handle) == 0 ? 0 : FailErrno(dos, errno);
  }
  dos_open_file& file = it->second;
  int result = 0;
  if (file.sink) {
    if (!printer::ClosePrinterSink(*file.sink)) result = Fail(dos, dos::kDosWriteFault);
  } else if (::close(file.fd) != 0) {
    result = FailErrno(dos, errno);
  }
  // Clearing both fields keeps the destructor, which erase runs, from closing again; by then the
  // number could belong to another file. The entry goes even when the close reported an error, so
  // the handle cannot be used again.
  file.fd = -1;
  file.sink.reset();
  dos.open_files.erase(it);
  return result;
}

int file_dup(dos_file_layer& dos, int handle) {
  dos_open_file* file;
  int fd = Descriptor(dos, handle, &file);
  if (fd < 0) return -1;
  if (file && file->sink) return Fail(dos, dos::kDosInvalidHandle);
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return FailErrno(dos, errno);
  // A result above 20 would be read as one of the shifted handles: 21 would mean descriptor 1. The
  // copy is therefore closed and the call fails. Since a duplicate is not entered in open_files,
  // access and lock checks do not apply to it.
  if (copy > kHandleOffset) {
    ::close(copy);
    return Fail(dos, dos::kDosTooManyOpenFiles);
  }
  return copy;
}

std::int64_t file_seek(dos_file_layer& dos, int handle, std::int64_t offset, int origin) {
  dos_open_file* file;
  int fd = Descriptor(dos, handle, &file);
  if (fd < 0) return -1;
  if (file && file->sink) return 0;  // a device has no position
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return Fail(dos, dos::kDosInvalidFunction);
  off_t position = ::lseek(fd, offset, whence);
  // lseek reports EINVAL when the new position would be negative; it is passed on as a seek error
  // instead of a bad argument.
  if (position < 0) return FailErrno(dos, errno == EINVAL ? ESPIPE : errno);
  return position;
}

int file_read(dos_file_layer& dos, int handle, void* buffer, int count) {
  if (count < 0) return Fail(dos, dos::kDosInvalidFunction);
  dos_open_file* file;
  int fd = Descriptor(dos, handle, &file);
  if (fd < 0) return -1;
  if (file && (file->sink || file->access == kOpenWrite)) {
    return Fail(dos, dos::kDosAccessDenied);
  }
  int rounds = 0;
  // Each round runs the silent retries again before asking. An interactive run has no limit while
  // the answer is 0.
  while (file && !FreeAfterRetries(dos, fd, count, false)) {
    if (!(dos.multi_user_flag & 1)) return Fail(dos, dos::kDosAccessDenied);
    int answer = dos.lock_wait_prompt ? dos.lock_wait_prompt() : (dos.batch_run ? 0 : -1);
    if (answer != 0) return Fail(dos, dos::kDosAccessDenied);
    if (dos.batch_run) {
      // With the default settings a batch read that stays blocked makes 120 rounds of 250 ms and
      // 119 pauses of 50 ms, about 36 seconds plus the time the question takes.
      if (++rounds >= dos.batch_lock_wait_limit) return Fail(dos, dos::kDosLockViolation);
      // At least one unit, so that a configured delay of 0 does not turn the wait into a busy
      // loop.
      Pause(dos, std::max(dos.retry.delay, 1));
    }
  }
  for (;;) {
    ssize_t n = ::read(fd, buffer, static_cast<size_t>(count));
    // A result of 0 is the end of the file, and a short count is handed back as it is; only an
    // interrupted read is repeated.
    if (n >= 0) return static_cast<int>(n);
    if (errno != EINTR) return FailErrno(dos, errno);
  }
}

int file_write(dos_file_layer& dos, int handle, const void* buffer, int count) {
  if (count < 0) return Fail(dos, dos::kDosInvalidFunction);
  dos_open_file* file;
  int fd = Descriptor(dos, handle, &file);
  if (fd < 0) return -1;
  if (file && file->sink) {
    if (!printer::WritePrinterSink(*file->sink, buffer, static_cast<size_t>(count))) {
      return Fail(dos, dos::kDosWriteFault);
    }
    return count;
  }
  if (file && file->access == kOpenRead) return Fail(dos, dos::kDosAccessDenied);
  if (file && !FreeAfterRetries(dos, fd, count, true)) return Fail(dos, dos::kDosLockViolation);
  if (dos.write_probe) dos.write_probe(handle, false);
  const int written = WriteAll(dos, fd, buffer, count);
  // The probe's second call is left out when the write failed, but it is made after a short write.
  if (dos.write_probe && written >= 0) dos.write_probe(handle, true);
  return written;
}

int lock_file_shared(dos_file_layer& dos, int handle) {
  dos_open_file* file;
  const int fd = Descriptor(dos, handle, &file);
  if (fd < 0) return -16;
  if (file && file->sink) return 1;
  // The range stops below kShareModeBase, so this lock does not collide with the share modes that
  // opens keep there.
  const dos::LockResult r = dos::LockByteRange(fd, 0, dos::kShareModeBase, dos::ByteLock::kShared, false);
  if (r.granted()) return 1;
  if (r.outcome == dos::LockOutcome::kConflict) Fail(dos, dos::kDosLockViolation);
  else FailErrno(dos, r.error);
  return -16;
}

int unlock_file_shared(dos_file_layer& dos, int handle) {
  dos_open_file* file;
  const int fd = Descriptor(dos, handle, &file);
  if (fd < 0) return -16;
  if (file && file->sink) return 1;
  return dos::UnlockByteRange(fd, 0, dos::kShareModeBase).granted() ? 1 : -16;
}

int file_lock_region(dos_file_layer& dos, int handle, int operation, std::uint32_t length) {
  // Moving by 0 from the current place only reads the position. Unlike the whole-file routines,
  // this one answers 0 or -1.
  std::int64_t position = file_seek(dos, handle, 0, 1);
  if (position < 0) return -1;
  return RegionLock(dos, handle, position, length, operation == 1);
}

int device_status(dos_file_layer& dos, int handle) {
  dos_open_file* file = Find(dos, handle);
  // A failed sink overwrites last_dos_error, and the -16 stays there until something else sets the
  // field. For other handles the last value is returned unchanged.
  if (file && file->sink && file->sink->failed) dos.last_dos_error = -16;
  return dos.last_dos_error;
}

int file_delete(dos_file_layer& dos, std::string_view path) {
  dos::ResolvedPath resolved = dos::ResolveDosPath(dos.paths, path, dos::PathUse::kExisting);
  int code = resolved.dos_error;
  if (code == 0 && ::unlink(resolved.path.c_str()) != 0) code = dos::DosErrorFromErrno(errno);
  if (code == 0) return 0;
  // Only run_time_error is set; last_dos_error keeps its earlier value, so this does not go
  // through Fail.
  dos.run_time_error = code;
  return -1;
}

int file_rename(dos_file_layer& dos, std::string_view old_path, std::string_view new_path) {
  dos::ResolvedPath from = dos::ResolveDosPath(dos.paths, old_path, dos::PathUse::kExisting);
  dos::ResolvedPath to = dos::ResolveDosPath(dos.paths, new_path, dos::PathUse::kCreate);
  int code = from.dos_error ? from.dos_error : to.dos_error;
  // Two spellings of the same file resolve to equal paths, and the rename then succeeds without
  // touching the disk.
  if (code == 0 && from.path != to.path) {
    // Both directories reached without a link planted below the configured
    // directories: a rename never moves a file out of the installation.
    int from_dir = -1;
    int to_dir = -1;
    std::string from_name;
    std::string to_name;
    const dos::SafeResult a = dos::OpenParentDirectory(from.path, &from_dir, &from_name);
    // When the first directory fails, its result is copied so that the second is not opened.
    const dos::SafeResult b = a.ok() ? dos::OpenParentDirectory(to.path, &to_dir, &to_name) : a;
    if (!a.ok() || !b.ok()) {
      code = a.refused || b.refused ? dos::kDosAccessDenied : dos::DosErrorFromErrno(a.ok() ? b.error : a.error);
    } else if (::renameat2(from_dir, from_name.c_str(), to_dir, to_name.c_str(), RENAME_NOREPLACE) != 0) {
      code = errno == EEXIST ? dos::kDosAccessDenied : dos::DosErrorFromErrno(errno);
    }
    // Closed only after errno has been turned into code, as a close could change it.
    if (from_dir >= 0) ::close(from_dir);
    if (to_dir >= 0) ::close(to_dir);
  }
  if (code == 0) return 0;
  dos.run_time_error = code;
  return -1;
}

int lock_file_range(dos_file_layer& dos, int handle, std::uint32_t length, std::uint32_t extra) {
  return WholeFileLock(dos, handle, length, extra, true);
}

int unlock_file_range(dos_file_layer& dos, int handle, std::uint32_t length) {
  return WholeFileLock(dos, handle, length, 0, false);
}

void file_commit(dos_file_layer& dos, const int* handle) {
  // A null pointer or a handle of 0 or less is ignored, so standard input is not synced. The
  // routine returns nothing, and a failed sync shows only in the error fields.
  if (!handle || *handle <= 0) return;
  dos_open_file* file;
  int fd = Descriptor(dos, *handle, &file);
  if (fd < 0 || (file && file->sink)) return;
  if (::fsync(fd) != 0) FailErrno(dos, errno);
}

void critical_error_install(dos_file_layer& dos) { dos.critical_error_installed = true; }

void critical_error_remove(dos_file_layer& dos) { dos.critical_error_installed = false; }

int find_first_file(dos_file_layer& dos, dos_search_record* record, std::string_view pattern,
                    int attribute) {
  std::memset(record->bytes, 0, sizeof record->bytes);
  size_t sep = pattern.find_last_of("\\/:");
  // "C:" alone and no directory at all stand for the current directory.
  std::string dir_part = sep == std::string_view::npos ? std::string(".")
                                                       : std::string(pattern.substr(0, sep + 1));
  std::string name_part(sep == std::string_view::npos ? pattern : pattern.substr(sep + 1));
  if (dir_part.size() == 2 && dir_part[1] == ':') dir_part.push_back('.');
  dos::ResolvedPath dir = dos::ResolveDosPath(dos.paths, dir_part, dos::PathUse::kDirectory);
  if (!dir.ok()) return Fail(dos, dir.dos_error);
  while (!name_part.empty() && name_part.back() == ' ') name_part.pop_back();
  if (name_part.empty()) return Fail(dos, dos::kDosNoMoreFiles);

  // After 65535 the counter wraps, and 0 is skipped so that a zeroed record does not name a live
  // search.
  if (++dos.last_search_id == 0) ++dos.last_search_id;
  std::uint16_t id = dos.last_search_id;
  dos.searches[id] = dos_search_slot{dir.path, name_part};
  while (dos.searches.size() > kSearchesKept) {
    // Forget the oldest search, counting from the newest id backwards.
    auto oldest = dos.searches.upper_bound(id);
    // Ids above the newest date from before the wrap and are the oldest. With 65530 to 65535 and 1
    // to 27 kept, the newest being 27, 65530 goes. Without a wrap nothing lies above, and the
    // lowest id goes.
    if (oldest == dos.searches.end()) oldest = dos.searches.begin();
    dos.searches.erase(oldest);
  }
  PutWord(record->bytes, id);
  record->bytes[2] = static_cast<unsigned char>(attribute);
  return SearchFrom(dos, id, record, "");
}

int find_next_file(dos_file_layer& dos, dos_search_record* record) {
  std::uint16_t id = static_cast<std::uint16_t>(record->bytes[0] | record->bytes[1] << 8);
  const char* name = reinterpret_cast<const char*>(record->bytes + kSearchNameAt);
  // The length is bounded by the 13 bytes of the field, because the record comes from the caller
  // and may lack its NUL.
  std::string after(name, strnlen(name, sizeof record->bytes - kSearchNameAt));
  // An empty name would make SearchFrom start over and return the first entry again, so a record
  // without a previous match ends the search.
  if (after.empty()) return Fail(dos, dos::kDosNoMoreFiles);
  return SearchFrom(dos, id, record, UpperAscii(after));
}

int call_interrupt_handler(dos_file_layer&, int, int, const void*, int) { return -1; }

int change_to_file_directory(dos_file_layer& dos, std::string_view path,
                             std::string* saved_directory, char name_field[15]) {
  std::memset(name_field, ' ', 15);
  std::string prefix;
  if (path.size() >= 2 && path[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(path[0]))) {
    prefix = {static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))), ':'};
  }
  std::memcpy(name_field, prefix.data(), prefix.size());
  if (path.size() > 72) return -1;
  size_t last = path.find_last_of("/\\:");
  std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
  // The limit counts the NUL: a two-character drive prefix and a 12-character name fill the 15
  // bytes exactly.
  if (prefix.size() + name.size() + 1 > 15) return -1;
  std::memcpy(name_field + prefix.size(), name.data(), name.size());
  name_field[prefix.size() + name.size()] = '\0';

  size_t sep = path.find_last_of("/\\");
  // Without a slash there is no directory to change to. C:X.TXT also leaves here, with its drive
  // in name_field only.
  if (sep == std::string_view::npos) {
    *saved_directory = " ";
    return 0;
  }
  // The directory saved is that of the path's own drive, and it has to be read before the change
  // below replaces it.
  char drive = prefix.empty() ? dos.paths.current_drive : prefix[0];
  *saved_directory = prefix + "\\" + dos::DosCurrentDirectory(dos.paths, drive);
  std::string target;
  // For C:\X.TXT the part before the separator is just C:, which would mean the drive's current
  // directory, so the backslash is put back. C:\DATA\X.TXT simply gives C:\DATA.
  if (sep == 0 || path[sep - 1] == ':') {
    target = std::string(path.substr(0, sep)) + "\\";  // the root of the drive
  } else {
    target = std::string(path.substr(0, sep));
  }
  std::string message;
  int code = dos::ChangeDosDirectory(dos.paths, target, &message);
  return code == 0 ? 0 : Fail(dos, code);
}

int change_directory(dos_file_layer& dos, std::string_view path) {
  std::string message;
  std::string_view trimmed = path;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  // An empty or all-blank path is an error here, not a request to stay in the current directory.
  if (trimmed.empty()) return Fail(dos, dos::kDosPathNotFound);
  int code = dos::ChangeDosDirectory(dos.paths, trimmed, &message);
  return code == 0 ? 0 : Fail(dos, code);
}
