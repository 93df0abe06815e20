// Status codes of the keyed-file engine.
//
// The numbers are the run-time's status-word values that the application
// programs test (0 done, 101 next key differs, 102-104 start or end of the
// index, 105 found a different key, 125 duplicate key, 5 in use), so that
// the run-time can copy a result into its status word unchanged. The codes
// above 105 other than 125 are the engine's own error statuses: callers treat
// every one of them as an error to report.
#pragma once

#include <string>
#include <string_view>

namespace keyfile {

enum class Status : int {
  kDone = 0,
  kNotFound = 2,            // no such file
  kInUse = 5,               // a conflicting open, or a record locked elsewhere
  kKeyChanged = 101,        // next/previous: the key value differs
  kStartOfIndex = 102,      // previous: nothing before
  kEndOfIndex = 103,        // nothing at or after / nothing more / past the end
  kNotExact = 105,          // positioned on a key that is not the one asked for
  kBadArgument = 106,       // bad position, key too long, wrong buffer size ...
  kReadOnly = 108,          // an update through a read-only open
  kWrongRecordLength = 110, // the file's record length is not the one expected
  kDamaged = 114,           // damaged header or index; rebuild the index
  kDiskFull = 121,          // no space left for the record or its key entry
  kIoError = 122,           // the operating system refused a read or write
  kDuplicate = 125,         // the key already exists in a key without duplicates
};

inline int Code(Status s) { return static_cast<int>(s); }

// A short English text for messages and logs ("key not found", ...).
std::string_view StatusText(Status s);

// More detail on the last failure of this thread (the damaged part of a
// header, the system error ...), for messages. Set by the engine.
const std::string& LastErrorDetail();
void SetLastErrorDetail(std::string detail);

// Whether the file system holding path is full (less than 1 MiB free for
// the user): LMDB reports a write cut short by a full disk as an I/O
// error, and this tells the two apart.
bool FileSystemFull(const std::string& path);

}  // namespace keyfile
