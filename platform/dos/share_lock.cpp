/*
 * Builds share modes and byte-range locks from one fcntl wrapper that sets locks and one that only
 * asks. Share modes use five bytes from kShareModeBase up, while the byte-range calls pass
 * BadRange first and so stay below it. Results travel back as a LockResult, with a conflict kept
 * apart from a system error.
 */
#include "platform/dos/share_lock.h"

#include <fcntl.h>

#include <cerrno>

namespace dos {

namespace {

struct flock Range(short type, std::int64_t offset, std::int64_t length) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  fl.l_pid = 0;  // required by the OFD commands
  return fl;
}

LockResult FromErrno(int err) {
  LockResult r;
  // POSIX lets a refused lock report either value, so both mean a conflict.
  if (err == EAGAIN || err == EACCES) {
    r.outcome = LockOutcome::kConflict;
  } else {
    r.outcome = LockOutcome::kFailed;
    r.error = err;
  }
  return r;
}

LockResult Set(int fd, short type, std::int64_t offset, std::int64_t length, bool wait) {
  struct flock fl = Range(type, offset, length);
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return LockResult();
    // A signal can interrupt a waiting lock; the request is simply made again.
    if (errno != EINTR) return FromErrno(errno);
  }
}

LockResult Probe(int fd, short type, std::int64_t offset, std::int64_t length) {
  struct flock fl = Range(type, offset, length);
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return FromErrno(errno);
  LockResult r;
  // F_OFD_GETLK overwrites fl with a blocking lock, or sets only F_UNLCK when there is none.
  if (fl.l_type != F_UNLCK) r.outcome = LockOutcome::kConflict;
  return r;
}

bool BadRange(std::int64_t offset, std::int64_t length) {
  // Subtracting avoids overflow in offset + length. Length 0 must be refused because fcntl takes
  // it as "to the end of the file", which would cover the share-mode bytes.
  return offset < 0 || length <= 0 || offset > kShareModeBase - length;
}

LockResult Invalid() {
  LockResult r;
  r.outcome = LockOutcome::kFailed;
  r.error = EINVAL;
  return r;
}

}  // namespace

LockResult AcquireShareMode(int fd, ShareAccess access, ShareDeny deny) {
  // The old mode goes first, so a refused second call leaves the open with no mode at all.
  LockResult released = ReleaseShareMode(fd);
  if (!released.granted()) return released;
  if (deny == ShareDeny::kAll) return Set(fd, F_WRLCK, kShareOpen, 1, false);
  LockResult open = Set(fd, F_RDLCK, kShareOpen, 1, false);
  if (!open.granted()) return open;
  const int a = static_cast<int>(access);
  const int d = static_cast<int>(deny);
  struct Claim {
    bool wanted;
    std::int64_t own;       // the byte this open holds
    std::int64_t opposite;  // the byte whose holders it conflicts with
  };
  // Example: reading while denying writes (a = 1, d = 2) holds kShareOpenRead and kShareDenyWrite,
  // then probes kShareDenyRead and kShareOpenWrite.
  const Claim claims[] = {
      {(a & 1) != 0, kShareOpenRead, kShareDenyRead},
      {(a & 2) != 0, kShareOpenWrite, kShareDenyWrite},
      {(d & 1) != 0, kShareDenyRead, kShareOpenRead},
      {(d & 2) != 0, kShareDenyWrite, kShareOpenWrite},
  };
  for (const Claim& c : claims) {
    if (!c.wanted) continue;
    LockResult r = Set(fd, F_RDLCK, c.own, 1, false);
    if (!r.granted()) {
      ReleaseShareMode(fd);
      return r;
    }
  }
  for (const Claim& c : claims) {
    if (!c.wanted) continue;
    // Probing as a writer finds shared holders too; this open's own locks do not count.
    LockResult r = Probe(fd, F_WRLCK, c.opposite, 1);
    if (!r.granted()) {
      ReleaseShareMode(fd);
      return r;
    }
  }
  return LockResult();
}

LockResult ReleaseShareMode(int fd) {
  return Set(fd, F_UNLCK, kShareModeBase, kShareModeBytes, false);
}

LockResult LockByteRange(int fd, std::int64_t offset, std::int64_t length,
                         ByteLock kind, bool wait) {
  if (BadRange(offset, length)) return Invalid();
  return Set(fd, kind == ByteLock::kShared ? F_RDLCK : F_WRLCK, offset, length, wait);
}

LockResult UnlockByteRange(int fd, std::int64_t offset, std::int64_t length) {
  if (BadRange(offset, length)) return Invalid();
  return Set(fd, F_UNLCK, offset, length, false);
}

LockResult TestByteRange(int fd, std::int64_t offset, std::int64_t length,
                         ByteLock kind) {
  if (BadRange(offset, length)) return Invalid();
  return Probe(fd, kind == ByteLock::kShared ? F_RDLCK : F_WRLCK, offset, length);
}

}  // namespace dos
