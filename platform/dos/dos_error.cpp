/*
 * Two constant tables, scanned from the front, take a Linux errno to a DOS code and a DOS code to
 * its text. Neither lookup keeps state, and a miss gives a fixed fallback instead of a failure.
 * Several errno values share one DOS code, so a caller that needs the exact Linux reason must keep
 * the errno itself.
 */
#include "platform/dos/dos_error.h"

#include <cerrno>

namespace dos {

namespace {

// One errno and its DOS code. The first matching row wins, so a second row for the same errno
// would have no effect.
struct ErrnoMapping {
  int err;
  int dos;
};

// Linux reasons grouped under the DOS code a DOS program would have seen.
constexpr ErrnoMapping kErrnoTable[] = {
    {ENOENT, kDosFileNotFound},      {ENOTDIR, kDosPathNotFound},
    {ENAMETOOLONG, kDosPathNotFound}, {ELOOP, kDosPathNotFound},
    {EMFILE, kDosTooManyOpenFiles},  {ENFILE, kDosTooManyOpenFiles},
    {EACCES, kDosAccessDenied},      {EPERM, kDosAccessDenied},
    {EISDIR, kDosAccessDenied},      {ETXTBSY, kDosAccessDenied},
    {EBADF, kDosInvalidHandle},      {ENOMEM, kDosNotEnoughMemory},
    {EINVAL, kDosInvalidFunction},   {EXDEV, kDosNotSameDevice},
    {EROFS, kDosWriteProtected},     {ESPIPE, kDosSeekError},
    {EOVERFLOW, kDosSeekError},      {EIO, kDosGeneralFailure},
    {EAGAIN, kDosLockViolation},     {EDEADLK, kDosLockViolation},
    {ENOLCK, kDosLockViolation},     {ENOSPC, kDosDiskFull},
    {EDQUOT, kDosDiskFull},          {EFBIG, kDosDiskFull},
    {EEXIST, kDosFileExists},        {ENOTEMPTY, kDosAccessDenied},
    {EPIPE, kDosWriteFault},
};

struct ErrorText {
  int code;
  std::string_view text;
};

// Holds a row for each DosError value; a code added to the enum without one here would be shown as
// "Unknown error".
constexpr ErrorText kTextTable[] = {
    {kDosOk, "No error"},
    {kDosInvalidFunction, "Invalid function"},
    {kDosFileNotFound, "File not found"},
    {kDosPathNotFound, "Path not found"},
    {kDosTooManyOpenFiles, "Too many open files"},
    {kDosAccessDenied, "Access denied"},
    {kDosInvalidHandle, "Invalid handle"},
    {kDosNotEnoughMemory, "Not enough memory"},
    {kDosInvalidAccessCode, "Invalid access code"},
    {kDosInvalidDrive, "Invalid drive"},
    {kDosNotSameDevice, "Not the same device"},
    {kDosNoMoreFiles, "No more files"},
    {kDosWriteProtected, "Write protected"},
    {kDosSeekError, "Seek error"},
    {kDosWriteFault, "Write fault"},
    {kDosReadFault, "Read fault"},
    {kDosGeneralFailure, "General failure"},
    {kDosSharingViolation, "Sharing violation"},
    {kDosLockViolation, "Lock violation"},
    {kDosDiskFull, "Disk full"},
    {kDosFileExists, "File exists"},
};

}  // namespace

// Zero has no row, so err 0 would come back as 31 (general failure), not as kDosOk.
int DosErrorFromErrno(int err) {
  for (const ErrnoMapping& m : kErrnoTable) {
    if (m.err == err) return m.dos;
  }
  // Keeps the result non-zero for an errno without a row, so a failure can't be taken for success.
  return kDosGeneralFailure;
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view DosErrorText(int code) {
  for (const ErrorText& t : kTextTable) {
    if (t.code == code) return t.text;
  }
  return "Unknown error";
}

}  // namespace dos
