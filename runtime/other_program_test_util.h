// Another program on the same installation, for the tests of locks and
// share modes: a child process with a share block of its own takes
// something (opens a file, locks a record) and holds it until the test lets
// it go.

#ifndef HTA_RUNTIME_OTHER_PROGRAM_TEST_UTIL_H_
#define HTA_RUNTIME_OTHER_PROGRAM_TEST_UTIL_H_

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "runtime/share_block.h"

namespace runtime::testing {

class OtherProgram {
 public:
  // Runs `take` in the child; the test fails when it returns false.
  OtherProgram(const Installation& installation, const std::function<bool(RunTimeShareBlock&)>& take) {
    int ready[2], release[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      RunTimeShareBlock other;
      other.installation = installation;
      const char ok = take(other) ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) _exit(8);
      char c;
      while (read(release[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char ok = 0;
    EXPECT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y') << "the other program could not take it";
    close(ready[0]);
    release_fd_ = release[1];
  }
  ~OtherProgram() { Release(); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  // Lets go of what it holds and waits for it to end.
  void Release() {
    if (release_fd_ < 0) return;
    close(release_fd_);
    release_fd_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_fd_ = -1;
};

}  // namespace runtime::testing

#endif  // HTA_RUNTIME_OTHER_PROGRAM_TEST_UTIL_H_
