/*
 * Keeps the text of a thread's last failure, turns status codes into English and tells a nearly
 * full disk from other trouble.
 */
#include "platform/keyfile/status.h"

#include <sys/statvfs.h>

#include <cstdint>

namespace keyfile {
namespace {
// One text per thread, so that a failure in one does not replace the detail another is about to
// report. Nothing here clears it after a success, so read it only after a failure.
thread_local std::string g_detail;
}

// Asks about the directory part, so the file itself need not exist: a/b gives a/, a bare name the
// current directory. With 4096-byte blocks, 255 available count as full and 256 do not. A failed
// statvfs counts as not full.
bool FileSystemFull(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct statvfs vfs;
  return ::statvfs(dir.c_str(), &vfs) == 0 && uint64_t{vfs.f_bavail} * vfs.f_frsize < (uint64_t{1} << 20);
}

const std::string& LastErrorDetail() { return g_detail; }
void SetLastErrorDetail(std::string detail) { g_detail = std::move(detail); }

std::string_view StatusText(Status s) {
  switch (s) {
    case Status::kDone: return "done";
    case Status::kNotFound: return "file not found";
    case Status::kInUse: return "in use by another program";
    case Status::kKeyChanged: return "next key differs";
    case Status::kStartOfIndex: return "start of index";
    case Status::kEndOfIndex: return "end of index";
    case Status::kNotExact: return "positioned on a different key";
    case Status::kBadArgument: return "bad argument";
    case Status::kReadOnly: return "file opened for reading only";
    case Status::kWrongRecordLength: return "record length differs from the file's";
    case Status::kDamaged: return "damaged file header or index";
    case Status::kDiskFull: return "disk full";
    case Status::kIoError: return "input/output error";
    case Status::kDuplicate: return "duplicate key";
  }
  return "unknown status";
}

}  // namespace keyfile
