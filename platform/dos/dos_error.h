// DOS error codes and how Linux failures map onto them.
//
// The programs were written against MS-DOS and show or act on its error
// numbers (2 file not found, 5 access denied, 32 sharing violation ...). The
// platform keeps those numbers so that messages and decisions stay as the
// programs expect; every Linux failure is turned into one of them here and
// nowhere else.
//
// A caller may assume: DosErrorFromErrno never returns 0 for a non-zero errno,
// and DosErrorText gives a short English text for every code (a generic one
// for codes it does not know).

#ifndef PLATFORM_DOS_DOS_ERROR_H_
#define PLATFORM_DOS_DOS_ERROR_H_

#include <string_view>

namespace dos {

enum DosError : int {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNotEnoughMemory = 8,
  kDosInvalidAccessCode = 12,
  kDosInvalidDrive = 15,
  kDosNotSameDevice = 17,
  kDosNoMoreFiles = 18,
  kDosWriteProtected = 19,
  kDosSeekError = 25,
  kDosWriteFault = 29,
  kDosReadFault = 30,
  kDosGeneralFailure = 31,
  kDosSharingViolation = 32,
  kDosLockViolation = 33,
  kDosDiskFull = 39,
  kDosFileExists = 80,
};

// The DOS code for a failed Linux call. REQUIRES: err != 0.
int DosErrorFromErrno(int err);

// "File not found", "Sharing violation" ...
std::string_view DosErrorText(int code);

}  // namespace dos

#endif  // PLATFORM_DOS_DOS_ERROR_H_
