/*
 * Runs the console without a terminal: keys come from a script file, and the screen is appended as
 * text to a snapshot file. At start the script's descriptor is inherited or opened and checked,
 * then the driver takes keys through ScriptReader, which keeps its place only in the descriptor's
 * file offset. That offset and two environment variables carry the state from one program of a
 * chain to the next. Once the script is used up, each further read writes a snapshot and gets a
 * substitute key, until the allowance is spent and the process exits.
 */
#include "platform/console/headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/console/driver.h"
#include "platform/console/key_script.h"
#include "platform/console/keys.h"
#include "platform/console/snapshot.h"

namespace console {

// With kKeysAfterEnd at 16, a count of 0 gives Escape, 1 to 15 give F10, and 16 or more, or a
// negative count, gives kNoKey.
int key_after_end(int spent) {
  if (spent < 0 || spent >= kKeysAfterEnd) return kNoKey;
  return spent == 0 ? key::kEscape : key::kF10;
}

bool ScriptReader::take(int& key, std::string& error) { return step(true, key, error); }
bool ScriptReader::peek(int& key, std::string& error) { return step(false, key, error); }

// Serves both take and peek. The end of the script is a success with key left at kNoKey; false is
// kept for errors.
bool ScriptReader::step(bool consume, int& key, std::string& error) {
  key = kNoKey;
  if (fd_ < 0) return true;
  // Asked anew on each call, since another reader of the same open file may have moved the offset
  // in between.
  off_t pos = lseek(fd_, 0, SEEK_CUR);
  if (pos < 0) {
    error = std::string("cannot tell the key script position: ") + std::strerror(errno);
    return false;
  }
  // A key takes a few bytes; the chunk only has to hold the longest one plus
  // any line breaks before it, which are skipped chunk by chunk.
  char buf[256];
  for (;;) {
    // pread leaves the shared offset alone. A plain read would move it up to 256 bytes on, and the
    // next program would miss keys that nobody took.
    const ssize_t n = pread(fd_, buf, sizeof buf, pos);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::string("cannot read the key script: ") + std::strerror(errno);
      return false;
    }
    // A short read means the chunk reaches the end of the file. When exactly 256 bytes remain this
    // is still false; only a read further on can show the end.
    const bool complete = static_cast<std::size_t>(n) < sizeof buf;
    const ScriptStep s = next_script_step(std::string_view(buf, static_cast<std::size_t>(n)), complete);
    switch (s.kind) {
      case ScriptStep::kNeedMore:
        if (s.length == 0) {  // cannot happen: no key is that long
          error = "key script: a key longer than the read size";
          return false;
        }
        // Only the local position moves here. If the end follows, the shared offset stays before
        // the skipped bytes and the next call scans them again.
        pos += static_cast<off_t>(s.length);
        continue;
      case ScriptStep::kEnd:
        return true;
      case ScriptStep::kError:
        // The added 1 makes the place count from 1: a bad key at offset 2 is reported as byte 3.
        error = "key script, byte " + std::to_string(pos + static_cast<off_t>(s.length) + 1) +
                ": " + s.message;
        return false;
      case ScriptStep::kWait:
        // Nothing is typed until the program reads a key: a look at the
        // keyboard finds none; a read passes the mark and takes what follows.
        if (!consume) return true;
        // The mark is passed for good even if no key follows it, so a later peek does not stop at
        // it again.
        pos += static_cast<off_t>(s.length);
        if (lseek(fd_, pos, SEEK_SET) < 0) {
          error = std::string("cannot move in the key script: ") + std::strerror(errno);
          return false;
        }
        continue;
      case ScriptStep::kKey:
        // A peek skips the lseek, so the key stays for the next take. The key is handed out only
        // after the move has worked.
        if (consume && lseek(fd_, pos + static_cast<off_t>(s.length), SEEK_SET) < 0) {
          error = std::string("cannot move in the key script: ") + std::strerror(errno);
          return false;
        }
        key = s.key;
        return true;
    }
  }
}

namespace internal {

namespace {

constexpr std::size_t kLargestScript = 16u << 20;

bool read_whole(int fd, std::string& text, std::string& error) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  // Checked before the resize, so the file's size cannot ask for unbounded memory.
  if (static_cast<std::size_t>(st.st_size) > kLargestScript) {
    error = "larger than 16 MiB";
    return false;
  }
  text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < text.size()) {
    // Reads at explicit offsets, so the check of the whole script leaves the shared offset at 0
    // for the first key.
    const ssize_t n = pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return true;
}

// The key-script descriptor: inherited from the program before, or opened
// here from the path. -1 when there is no script at all.
bool open_script(int& fd, std::string& error) {
  fd = -1;
  // The inherited descriptor goes before the path. A later program of the chain may see both
  // variables, and opening the path again would start the script over from its first key.
  if (const char* inherited = std::getenv(kEnvKeyScriptFd); inherited && *inherited) {
    char* end = nullptr;
    const long n = std::strtol(inherited, &end, 10);
    struct stat st;
    // The range test comes before the cast to int and also catches strtol's result on overflow.
    // Trailing characters, as in "7x", are refused.
    if (*end != '\0' || n < 0 || n > 1 << 20 || fstat(static_cast<int>(n), &st) != 0 ||
        !S_ISREG(st.st_mode)) {
      error = std::string(kEnvKeyScriptFd) + "=" + inherited +
              " is not an open key script (start the chain with " + kEnvKeyScript + "=path)";
      return false;
    }
    fd = static_cast<int>(n);
    // The next program must inherit it as well.
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) & ~FD_CLOEXEC);
    return true;
  }
  const char* path = std::getenv(kEnvKeyScript);
  if (!path || !*path) return true;
  // No O_CLOEXEC: the descriptor is meant to survive exec. O_NONBLOCK: a
  // FIFO (or a device) must be refused, not waited on for a writer.
  fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = std::string("key script ") + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat script_stat;
  if (fstat(fd, &script_stat) != 0 || !S_ISREG(script_stat.st_mode)) {
    error = std::string("key script ") + path + ": not a regular file";
    close(fd);
    return false;
  }
  // This flag belongs to the open file description, so clearing it here also clears it for the
  // programs that inherit the descriptor.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string text;
  std::string why;
  if (!read_whole(fd, text, why)) {
    error = std::string("key script ") + path + ": " + why;
    close(fd);
    return false;
  }
  // The parsed result serves only as a check, so that a mistake late in the script stops the chain
  // at its start; ScriptReader decodes the keys again as they are taken.
  const ParsedScript parsed = parse_key_script(text);
  if (!parsed.ok) {
    error = std::string("key script ") + path + ": line " + std::to_string(parsed.line) +
            ", column " + std::to_string(parsed.column) + ": " + parsed.message;
    close(fd);
    return false;
  }
  setenv(kEnvKeyScriptFd, std::to_string(fd).c_str(), 1);
  return true;
}

class HeadlessDriver : public Driver {
 public:
  HeadlessDriver(std::string_view program, int fd) : program_(program), reader_(fd) {
    if (const char* p = std::getenv(kEnvSnapshot); p && *p) snapshot_path_ = p;
    const char* a = std::getenv(kEnvSnapshotAttributes);
    with_attributes_ = a && std::string_view(a) == "1";
    // Continues the count of the program before: with 2 spent there, the first wait past the end
    // here gives F10, not Escape.
    if (const char* s = std::getenv(kEnvKeysSpent); s && *s) spent_ = std::atoi(s);
  }

  void refresh(const Screen&) override {}

  int read_key(const Screen& s) override {
    int key = kNoKey;
    std::string error;
    if (!reader_.take(key, error)) fail(error);
    if (key != kNoKey) return key;

    // Written before the allowance is checked, so the wait that ends the process is recorded too:
    // a lone program gets 16 keys but leaves 17 of these snapshots.
    write_snapshot(s, "waiting for a key, none left");
    key = key_after_end(spent_);
    if (key == kNoKey) {
      std::fprintf(stderr,
                   "%s: the key script is used up and the program still waits for keys "
                   "(%d keys given after its end); stopping\n",
                   program_.c_str(), kKeysAfterEnd);
      std::exit(kExitScriptUsedUp);
    }
    ++spent_;
    // Handed on through the environment; otherwise each program would start at 0 and a chain that
    // keeps starting programs might never stop.
    setenv(kEnvKeysSpent, std::to_string(spent_).c_str(), 1);
    return key;
  }

  bool key_ready(const Screen&) override {
    int key = kNoKey;
    std::string error;
    // Past the end this reports no key and spends none of the allowance, which only read_key uses
    // up.
    if (!reader_.peek(key, error)) fail(error);
    return key != kNoKey;
  }

  int peek_key(const Screen&) override {
    int key = kNoKey;
    std::string error;
    if (!reader_.peek(key, error)) fail(error);
    return key;
  }

  void shutdown(const Screen& s, Leave) override { write_snapshot(s, "end"); }

 private:
  [[noreturn]] void fail(const std::string& error) {
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), error.c_str());
    std::exit(2);
  }

  void write_snapshot(const Screen& s, std::string_view reason) {
    if (snapshot_path_.empty()) return;
    const std::string text = render_snapshot(s, program_ + ": " + std::string(reason), with_attributes_);
    // O_APPEND: the programs of a chain add to one file in turn.
    const int fd = open(snapshot_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    std::size_t done = 0;
    while (ok && done < text.size()) {
      const ssize_t n = write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // A write of 0 bytes counts as a failure, so the loop cannot spin without progress.
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
    const int saved = errno;
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (!ok) {
      std::fprintf(stderr, "%s: cannot write the screen snapshot to %s: %s\n", program_.c_str(),
                   snapshot_path_.c_str(), std::strerror(saved));
    }
  }

  std::string program_;
  ScriptReader reader_;
  std::string snapshot_path_;
  bool with_attributes_ = false;
  int spent_ = 0;
};

}  // namespace

std::unique_ptr<Driver> start_headless_driver(std::string_view program, std::string& error) {
  int fd = -1;
  // Having no script is not a failure: fd stays -1 and the first read already gets the keys meant
  // for after the end.
  if (!open_script(fd, error)) return nullptr;
  return std::make_unique<HeadlessDriver>(program, fd);
}

}  // namespace internal

}  // namespace console
