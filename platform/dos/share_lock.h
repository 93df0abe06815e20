// Share modes and byte-range locks, as every program of the suite takes them.
//
// DOS checked share modes at open time and enforced byte-range locks on every
// read and write. Linux has neither, so both become open-file-description
// locks (F_OFD_SETLK) held on the open file itself. OFD locks belong to the
// open file description: they conflict between two opens even inside one
// process, survive closing a duplicate of the descriptor, and vanish when the
// last descriptor of that open is closed or the process ends. Classic POSIX
// process locks are never used: closing any descriptor of a file drops all of
// them.
//
// Share modes live on bytes far past the end of any data file (record
// positions are 32-bit, so data never reaches them); doc/dos-names.md gives
// the offsets. Every open holds a shared lock on the "open" byte; an open that
// denies everything (an exclusive open) holds it exclusively instead, so an
// exclusive open and any other open exclude each other atomically. Every
// other open also holds a shared lock on the byte of each access it has and
// of each access it denies (only reading, only writing), then probes the
// opposite bytes: an open that wants to read conflicts with one that denies
// reading, and so on. The probe comes after the claim, so of two such opens
// racing each other at least one sees the other: both may be refused, never
// both admitted.
//
// A caller may assume: the share-mode bytes and byte locks below
// kShareModeBase never overlap; every function returns at once except
// LockByteRange with wait set. Share modes need a descriptor open for reading,
// and a deny-all share mode or an exclusive byte lock one open for writing
// (Linux's rule for F_RDLCK and F_WRLCK); open data files read-write to take
// both.

#ifndef PLATFORM_DOS_SHARE_LOCK_H_
#define PLATFORM_DOS_SHARE_LOCK_H_

#include <cstdint>

namespace dos {

// First byte of the share-mode area: 2^40, far beyond any 32-bit position.
inline constexpr std::int64_t kShareModeBase = std::int64_t{1} << 40;
inline constexpr std::int64_t kShareOpen = kShareModeBase + 0;
inline constexpr std::int64_t kShareOpenRead = kShareModeBase + 1;
inline constexpr std::int64_t kShareOpenWrite = kShareModeBase + 2;
inline constexpr std::int64_t kShareDenyRead = kShareModeBase + 3;
inline constexpr std::int64_t kShareDenyWrite = kShareModeBase + 4;
inline constexpr std::int64_t kShareModeBytes = 5;

enum class ShareAccess { kRead = 1, kWrite = 2, kReadWrite = 3 };
enum class ShareDeny { kNone = 0, kRead = 1, kWrite = 2, kAll = 3 };

enum class LockOutcome {
  kGranted,
  kConflict,  // another open holds a conflicting share mode or lock
  kFailed,    // the system refused; error holds the errno
};

struct LockResult {
  LockOutcome outcome = LockOutcome::kGranted;
  int error = 0;
  bool granted() const { return outcome == LockOutcome::kGranted; }
};

// Claims a share mode for the open behind fd; on a conflict nothing stays
// claimed. A second call replaces the first.
LockResult AcquireShareMode(int fd, ShareAccess access, ShareDeny deny);

// Gives the open's share mode up (closing the open does the same).
LockResult ReleaseShareMode(int fd);

enum class ByteLock { kShared, kExclusive };

// Locks [offset, offset + length). Without wait a conflicting lock gives
// kConflict at once; with wait the call sleeps until the range is free.
// REQUIRES: offset >= 0, length > 0, offset + length <= kShareModeBase.
LockResult LockByteRange(int fd, std::int64_t offset, std::int64_t length,
                         ByteLock kind, bool wait);

// Unlocks [offset, offset + length) of this open; unlocking bytes it does not
// hold is not an error. REQUIRES: as for LockByteRange.
LockResult UnlockByteRange(int fd, std::int64_t offset, std::int64_t length);

// kConflict when another open holds a lock that would refuse `kind` on the
// range (an exclusive lock for kShared; any lock for kExclusive). Locks of this
// open never count. Takes and changes nothing.
// REQUIRES: as for LockByteRange.
LockResult TestByteRange(int fd, std::int64_t offset, std::int64_t length,
                         ByteLock kind);

}  // namespace dos

#endif  // PLATFORM_DOS_SHARE_LOCK_H_
