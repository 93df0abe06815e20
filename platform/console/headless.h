// The headless back end's pieces: the key script read from a descriptor
// that a chain of programs shares, and what a program gets once the script
// is used up.
//
// The first program of a chain opens the script named by HTA_KEYSCRIPT
// (without close-on-exec), checks all of it, and publishes the descriptor
// in HTA_KEYSCRIPT_FD. Every program exec'd after it inherits descriptor
// and variable, and with them the one open file description, so the read
// position is shared: each program starts exactly after the last key its
// predecessor took. Keys are taken one at a time; nothing is read ahead.
#pragma once

#include <string>

namespace console {

// Environment variables of the headless back end (doc/console.md).
inline constexpr const char* kEnvConsole = "HTA_CONSOLE";            // "headless" | "terminal"
inline constexpr const char* kEnvKeyScript = "HTA_KEYSCRIPT";        // path of the key script
inline constexpr const char* kEnvKeyScriptFd = "HTA_KEYSCRIPT_FD";   // inherited descriptor
inline constexpr const char* kEnvKeysSpent = "HTA_KEYSCRIPT_SPENT";  // keys given past the end
inline constexpr const char* kEnvSnapshot = "HTA_SNAPSHOT";          // snapshot file (appended)
inline constexpr const char* kEnvSnapshotAttributes = "HTA_SNAPSHOT_ATTRS";  // "1": add attributes

// Keys a program gets after the end of the script, counted over the whole
// chain: Escape first, then F10, to make any program leave. Once
// kKeysAfterEnd have been given, the next wait ends the process with
// kExitScriptUsedUp.
inline constexpr int kKeysAfterEnd = 16;
inline constexpr int kExitScriptUsedUp = 3;

// The key for the `spent`-th wait past the end (from 0), or kNoKey when the
// process must end instead.
int key_after_end(int spent);

// Reads a key script from a seekable descriptor, one key at a time.
class ScriptReader {
 public:
  // REQUIRES: fd is open on a regular file (or -1: an empty script).
  explicit ScriptReader(int fd) : fd_(fd) {}

  // Takes the next key and moves the shared position past it; kNoKey at
  // the end. On a malformed key or a read error, false with `error` set.
  bool take(int& key, std::string& error);

  // The next key without taking it.
  bool peek(int& key, std::string& error);

 private:
  bool step(bool consume, int& key, std::string& error);
  int fd_;
};

}  // namespace console
