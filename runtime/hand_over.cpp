/*
 * Cuts and fills fields of a fixed-size block in memory, and moves the whole block between memory
 * and one file in the session directory. The field functions check the 1-based range before they
 * touch a byte and raise an error when it does not fit. The file functions report failure as a
 * HandOverResult instead. Above them, one pair of wrappers turns the status into rt.StatusWord,
 * and a second pair raises that word as an error.
 */
#include "runtime/hand_over.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos/safe_files.h"
#include "runtime/error_trap.h"
#include "runtime/session.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

void CheckField(HandOverField f) {
  // {128, 1} sums to 128 and passes; {128, 2} sums to 129 and is refused. A length of 0 passes
  // even at position 129, since no byte is touched.
  if (f.position < 1 || f.length < 0 || f.position - 1 + f.length > kHandOverBlockSize) {
    RaiseError(error::kIllegalFunctionCall, "hand-over field at " + std::to_string(f.position) + " of length " +
                                                std::to_string(f.length) + " lies outside the 128-byte block");
  }
}

HandOverResult Failure(HandOverStatus status, std::string message) {
  return HandOverResult{status, std::move(message)};
}

HandOverResult NoSession(const SessionPaths& session) {
  std::string message =
      "This program has no session: HTA_SESSION_DIR does not name the session directory. "
      "Start the suite with hta.";
  if (!session.problem.empty()) message += " (" + session.problem + ")";
  return Failure(HandOverStatus::kNoSession, message);
}

// The caller passes `err` in because a close or unlink done since the failure may have changed
// errno.
std::string SystemError(const std::string& what, const std::string& path, int err) {
  return what + " " + path + ": " + std::strerror(err);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  // write may take fewer bytes than asked, so the loop moves on by what was taken. On false, errno
  // still holds the reason for the caller.
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::int16_t StatusWordFor(HandOverStatus status) {
  switch (status) {
    case HandOverStatus::kOk:
      return 0;
    case HandOverStatus::kNoSession:
    case HandOverStatus::kMissing:
      return error::kFileNotFound;
    case HandOverStatus::kWrongLength:
      return error::kInputPastEnd;
    case HandOverStatus::kIoError:
      return error::kDeviceIoError;
  }
  return error::kDeviceIoError;
}

}  // namespace

int handover::ModuleHandlePosition(int module_index) {
  if (module_index < 1 || module_index > 9) {
    RaiseError(error::kIllegalFunctionCall, "module number " + std::to_string(module_index) + " is not 1 to 9");
  }
  return 102 + 2 * module_index;
}

std::string HandOverCut(const HandOverBlock& block, HandOverField field) {
  CheckField(field);
  // Built from pointer and length, so a 0 byte inside the field does not end the text.
  return std::string(block.bytes.data() + field.position - 1, static_cast<std::size_t>(field.length));
}

void HandOverPut(HandOverBlock& block, HandOverField field, std::string_view text) {
  CheckField(field);
  // The field's length drives the loop, not the text's: "0345" in a two-byte field writes "03" and
  // stops before the next field.
  for (int i = 0; i < field.length; ++i) {
    block.bytes[static_cast<std::size_t>(field.position - 1 + i)] =
        static_cast<std::size_t>(i) < text.size() ? text[static_cast<std::size_t>(i)] : ' ';
  }
}

std::int16_t HandOverHandle(const HandOverBlock& block, int position) {
  CheckField(HandOverField{position, 2});
  // Going through unsigned char keeps a byte above 127 from turning negative and flooding the high
  // bits: 0xFF and 0x00 give 255, not -1.
  const auto lo = static_cast<unsigned char>(block.bytes[static_cast<std::size_t>(position - 1)]);
  const auto hi = static_cast<unsigned char>(block.bytes[static_cast<std::size_t>(position)]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

void HandOverPutHandle(HandOverBlock& block, int position, std::int16_t handle) {
  CheckField(HandOverField{position, 2});
  const auto bits = static_cast<std::uint16_t>(handle);
  block.bytes[static_cast<std::size_t>(position - 1)] = static_cast<char>(bits & 0xFF);
  block.bytes[static_cast<std::size_t>(position)] = static_cast<char>(bits >> 8);
}

std::string HandOverFilePath(const SessionPaths& session) {
  if (session.session_dir.empty()) return {};
  return session.session_dir + "/" + std::string(kHandOverFileName);
}

HandOverResult ReadHandOverFile(const SessionPaths& session, HandOverBlock& block) {
  const std::string path = HandOverFilePath(session);
  if (path.empty()) return NoSession(session);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOENT also comes back when the session directory itself is gone, so a read reports kMissing
    // there, while a write reports kIoError.
    if (errno == ENOENT) {
      return Failure(HandOverStatus::kMissing,
                     "No hand-over block has been written in this session yet (" + path + ").");
    }
    return Failure(HandOverStatus::kIoError, SystemError("Cannot open the hand-over block", path, errno));
  }
  // One byte more than a block, to see a file that is too long.
  char buffer[kHandOverBlockSize + 1];
  std::size_t total = 0;
  while (total < sizeof buffer) {
    const ssize_t n = read(fd, buffer + total, sizeof buffer - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      return Failure(HandOverStatus::kIoError, SystemError("Cannot read the hand-over block", path, err));
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  struct stat st {};
  // The size is only for the message, since counting stops at 129: a 4096-byte file is refused by
  // `total` but reported as 4096.
  const bool have_size = fstat(fd, &st) == 0;
  close(fd);
  if (total != kHandOverBlockSize) {
    const std::string size =
        have_size ? std::to_string(st.st_size) : (total > kHandOverBlockSize ? "more than 128" : std::to_string(total));
    return Failure(HandOverStatus::kWrongLength,
                   "The hand-over block " + path + " holds " + size + " bytes instead of 128; it is not used.");
  }
  std::memcpy(block.bytes.data(), buffer, kHandOverBlockSize);
  return {};
}

HandOverResult WriteHandOverFile(const SessionPaths& session, const HandOverBlock& block) {
  const std::string path = HandOverFilePath(session);
  if (path.empty()) return NoSession(session);
  // The temporary file sits beside the target because a rename cannot cross file systems. mkostemp
  // overwrites the six X's, so `temp` afterwards holds the real name that the clean-up needs.
  std::string temp = session.session_dir + "/." + std::string(kHandOverFileName) + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    return Failure(HandOverStatus::kIoError, SystemError("Cannot write the hand-over block in the session directory",
                                                         session.session_dir, errno));
  }
  const auto fail = [&](const char* what) {
    const int err = errno;
    close(fd);
    unlink(temp.c_str());
    return Failure(HandOverStatus::kIoError, SystemError(what, path, err));
  };
  if (!WriteAll(fd, block.bytes.data(), block.bytes.size())) return fail("Cannot write the hand-over block");
  // Without this sync a crash after the rename could leave the block's name on a file whose bytes
  // never reached the disk.
  if (fsync(fd) != 0) return fail("Cannot save the hand-over block");
  // This failure does not go through `fail`, which would close the descriptor a second time.
  if (close(fd) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    return Failure(HandOverStatus::kIoError, SystemError("Cannot save the hand-over block", path, err));
  }
  // A link at the block's name is replaced, never followed.
  const dos::SafeResult placed = dos::ReplaceFile(temp, path);
  if (!placed.ok()) {
    unlink(temp.c_str());
    return Failure(HandOverStatus::kIoError, SystemError("Cannot put the hand-over block in place", path, placed.error));
  }
  // The rename itself must reach the disk too.
  const int dir = open(session.session_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

HandOverResult ReadHandOverBlock(RunTimeShareBlock& rt) {
  HandOverResult r = ReadHandOverFile(rt.session, rt.HandOver);
  // Set on success too, so that a word left from an earlier failure is cleared to 0.
  rt.StatusWord = StatusWordFor(r.status);
  return r;
}

HandOverResult WriteHandOverBlock(RunTimeShareBlock& rt) {
  HandOverResult r = WriteHandOverFile(rt.session, rt.HandOver);
  rt.StatusWord = StatusWordFor(r.status);
  return r;
}

void ReadHandOverBlockOrRaise(RunTimeShareBlock& rt) {
  const HandOverResult read = ReadHandOverBlock(rt);
  // The error number comes from rt.StatusWord, which the call above has just set, so the order
  // matters.
  if (!read.ok()) RaiseError(rt.StatusWord, read.message);
}

void WriteHandOverBlockOrRaise(RunTimeShareBlock& rt) {
  const HandOverResult written = WriteHandOverBlock(rt);
  if (!written.ok()) RaiseError(rt.StatusWord, written.message);
}

}  // namespace runtime
