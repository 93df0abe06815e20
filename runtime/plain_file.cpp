/*
 * Reads and writes fixed-length records at computed byte offsets through a PlainFile that
 * OpenPlainFile fills and ClosePlainFile resets. The record length comes with each call, so the
 * file's size divided by that length decides where the records end. Reads and writes use
 * positioned calls and do not depend on a current file offset. Both writing paths go through
 * FullWrite, which finishes short writes and takes back growth when room runs out.
 */
#include "runtime/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/safe_files.h"
#include "platform/dos/share_lock.h"

namespace runtime {

namespace {

std::int16_t FileSize(const PlainFile& file, off_t* size) {
  struct stat st {};
  if (fstat(file.fd, &st) != 0) return kPlainIoError;
  *size = st.st_size;
  return kPlainDone;
}

// kPlainDone, kPlainDiskFull when the device or the file-size limit has no
// room (the part of the record written past the old end is cut off again,
// so the file ends on its last whole record), else kPlainIoError.
std::int16_t FullWrite(int fd, const std::string& bytes, off_t at) {
  // The size must be taken before the first byte is written, as it is the point to cut back to. If
  // it can't be had, the write still runs but nothing is cut off afterwards.
  struct stat before {};
  const bool sized = fstat(fd, &before) == 0;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Settled before ftruncate, which may change errno. A write of 0 bytes counts as no room
      // because at least one byte was asked for.
      const bool no_room = n == 0 || errno == ENOSPC || errno == EFBIG || errno == EDQUOT;
      // Only growth is undone: if 10 of 34 bytes reach a 340-byte file at offset 340, it stands at
      // 350 and is cut back to 340.
      if (no_room && sized && done > 0 && at + static_cast<off_t>(done) > before.st_size) {
        if (ftruncate(fd, std::max(before.st_size, at)) != 0) return kPlainIoError;
      }
      return no_room ? kPlainDiskFull : kPlainIoError;
    }
    done += static_cast<std::size_t>(n);
  }
  return kPlainDone;
}

}  // namespace

// Tries read-write first and falls back to read-only. The caller's PlainFile is filled only after
// the share mode is granted, so on every failure it is left closed. Pass a closed one: its old
// descriptor is overwritten, not closed.
std::int16_t OpenPlainFile(const std::string& path, PlainFile* file) {
  *file = PlainFile{};
  bool writable = true;
  const dos::SafeResult opened = dos::OpenForWriting(path, O_RDWR);
  int fd = opened.fd;
  // A planted link is not written through; what is no regular file is not a file.
  if (opened.refused) return opened.error == EINVAL ? kPlainNotFound : kPlainIoError;
  // Copied into errno so that the checks below treat a failure of this open and of the read-only
  // one alike.
  errno = opened.error;
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    writable = false;
    // O_NOFOLLOW keeps the fallback from following a link in the last part of the path.
    fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kPlainNotFound : kPlainIoError;
  struct stat st {};
  // Checked on the open descriptor, so the answer is about the very file that was opened and not
  // about what the path names by now.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kPlainNotFound;
  }
  const dos::LockResult share = dos::AcquireShareMode(
      fd, writable ? dos::ShareAccess::kReadWrite : dos::ShareAccess::kRead, dos::ShareDeny::kNone);
  if (!share.granted()) {
    close(fd);
    return share.outcome == dos::LockOutcome::kConflict ? kPlainInUse : kPlainIoError;
  }
  file->fd = fd;
  file->writable = writable;
  file->path = path;
  return kPlainDone;
}

// Resetting fd to -1 makes a second close do nothing and makes later record calls return
// kPlainBadArgument.
void ClosePlainFile(PlainFile* file) {
  if (file->fd >= 0) close(file->fd);
  *file = PlainFile{};
}

std::int16_t ReadPlainRecord(const PlainFile& file, std::int32_t number, std::int32_t length,
                             std::string* record) {
  if (file.fd < 0 || number < 1 || length < 1) return kPlainBadArgument;
  // Widened before multiplying, so offsets beyond 2 GB do not overflow 32 bits.
  const off_t at = static_cast<off_t>(number - 1) * length;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pread(file.fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kPlainIoError;
    // Also reached after part of the record was read. With 34-byte records in a 100-byte file,
    // record 3 starts at 68 and finds only 32 bytes; the caller's string stays unchanged.
    if (n == 0) return kPlainPastEnd;
    done += static_cast<std::size_t>(n);
  }
  *record = std::move(bytes);
  return kPlainDone;
}

std::int16_t WritePlainRecord(const PlainFile& file, std::int32_t number, const std::string& record) {
  if (file.fd < 0 || number < 1 || record.empty()) return kPlainBadArgument;
  if (!file.writable) return 108;
  off_t size = 0;
  if (const std::int16_t s = FileSize(file, &size); s != kPlainDone) return s;
  const off_t length = static_cast<off_t>(record.size());
  // In a 100-byte file with 34-byte records, 100 / 34 is 2, so record 3 may be written over the
  // incomplete tail, but record 4 is refused.
  if (number - 1 > size / length) return kPlainBadArgument;  // would leave a gap
  return FullWrite(file.fd, record, static_cast<off_t>(number - 1) * length);
}

std::int16_t AppendPlainRecord(const PlainFile& file, const std::string& record, std::int32_t* number) {
  if (file.fd < 0 || record.empty()) return kPlainBadArgument;
  if (!file.writable) return 108;
  off_t size = 0;
  if (const std::int16_t s = FileSize(file, &size); s != kPlainDone) return s;
  const off_t length = static_cast<off_t>(record.size());
  // The division drops an incomplete tail, so the new record starts on a record boundary and
  // overwrites that tail.
  const off_t next = size / length + 1;
  // Tested before anything is written, as the number has to fit the 32-bit result.
  if (next > INT32_MAX) return 121;
  if (const std::int16_t s = FullWrite(file.fd, record, (next - 1) * length); s != kPlainDone) return s;
  *number = static_cast<std::int32_t>(next);
  return kPlainDone;
}

std::int16_t DeletePlainRecord(const PlainFile& file, std::int32_t number, std::int32_t length) {
  std::string record;
  // Reading first makes sure the file holds the whole record, so the mark can't land past the end
  // or in an incomplete tail.
  if (const std::int16_t s = ReadPlainRecord(file, number, length, &record); s != kPlainDone) return s;
  if (!file.writable) return 108;
  return FullWrite(file.fd, std::string(1, '\xFF'), static_cast<off_t>(number - 1) * length) ? kPlainDone
                                                                                              : kPlainIoError;
}

}  // namespace runtime
