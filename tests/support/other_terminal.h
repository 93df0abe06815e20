// Another terminal holding one record of a keyed file: a child process
// opens the file, finds the record by its key 1 and locks it, and keeps it
// until the holder is let go (or destroyed). The programs under test must
// then find it in use, as they would while a second user works on it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"

namespace suite_test {

class OtherTerminalHolds {
 public:
  OtherTerminalHolds(const std::filesystem::path& file, const std::string& key, std::uint32_t group = 1) {
    int to_child[2], to_parent[2];
    if (pipe(to_child) != 0 || pipe(to_parent) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    child_ = fork();
    if (child_ == 0) {
      keyfile::File* f = nullptr;
      if (keyfile::Open(file.string(), {}, &f) != keyfile::Status::kDone) _exit(90);
      keyfile::Entry e{1, key, 0};
      if (keyfile::FindEqual(f, &e) != keyfile::Status::kDone) _exit(91);
      if (keyfile::LockRecord(f, static_cast<std::uint32_t>(e.position), group) != keyfile::Status::kDone) _exit(92);
      char c = 'h';
      if (write(to_parent[1], &c, 1) != 1 || read(to_child[0], &c, 1) != 1) _exit(93);
      keyfile::Close(f);
      _exit(0);
    }
    release_ = to_child[1];
    char c = 0;
    if (read(to_parent[0], &c, 1) != 1) ADD_FAILURE() << "the other terminal did not take the record";
  }
  OtherTerminalHolds(const OtherTerminalHolds&) = delete;
  OtherTerminalHolds& operator=(const OtherTerminalHolds&) = delete;
  ~OtherTerminalHolds() { LetGo(); }

  // The record released and the other terminal gone.
  void LetGo() {
    if (child_ <= 0) return;
    char c = 'g';
    if (write(release_, &c, 1) != 1) ADD_FAILURE() << "release";
    int status = 0;
    if (waitpid(child_, &status, 0) != child_ || WEXITSTATUS(status) != 0) {
      ADD_FAILURE() << "the other terminal ended with " << WEXITSTATUS(status);
    }
    child_ = 0;
  }

 private:
  pid_t child_ = 0;
  int release_ = -1;
};

}  // namespace suite_test
