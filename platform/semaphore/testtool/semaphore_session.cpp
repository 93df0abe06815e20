// One terminal session for the semaphore tests. It reads commands from
// standard input, one a line, and answers each on standard output, so that a
// test can run two sessions side by side and decide the order of their steps:
//
//   ex NAME    take NAME exclusively   -> "<status> <handle>"
//   sh NAME    take NAME shared        -> "<status> <handle>"
//   rel H      give back handle H      -> "<status> <handle left>"
//   exec       replace this program by a fresh copy of itself, as a chain to
//              the next program does; the copy answers "ready <n+1>"
//   spawn      start a child that inherits everything and sleeps -> "<pid>"
//   quit       end
//
// On start it answers "ready <n>" (n from the first argument, 1 without).
// Settings come from the environment, as in the programs.

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/semaphore/semaphore.h"

namespace {

void Answer(const std::string& line) {
  std::cout << line << '\n' << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
  const int generation = argc > 1 ? std::atoi(argv[1]) : 1;
  Answer("ready " + std::to_string(generation));

  std::string line;
  while (std::getline(std::cin, line)) {
    const std::string verb = line.substr(0, line.find(' '));
    const std::string rest = line.size() > verb.size() ? line.substr(verb.size() + 1) : "";
    semaphore::Handle handle = semaphore::kNoHandle;
    std::int16_t status = -99;
    if (verb == "ex" || verb == "sh") {
      if (verb == "ex") {
        semaphore::SemaphoreExclusive(rest, handle, status);
      } else {
        semaphore::SemaphoreShared(rest, handle, status);
      }
      Answer(std::to_string(status) + " " + std::to_string(handle));
    } else if (verb == "rel") {
      handle = static_cast<semaphore::Handle>(std::atoi(rest.c_str()));
      semaphore::SemaphoreRelease(handle, status);
      Answer(std::to_string(status) + " " + std::to_string(handle));
    } else if (verb == "exec") {
      const std::string next = std::to_string(generation + 1);
      char* const args[] = {argv[0], const_cast<char*>(next.c_str()), nullptr};
      execv("/proc/self/exe", args);
      Answer("exec failed");
    } else if (verb == "spawn") {
      const pid_t child = fork();
      if (child == 0) {
        for (;;) pause();
      }
      Answer(std::to_string(child));
    } else if (verb == "quit") {
      return 0;
    } else {
      Answer("?");
    }
  }
  return 0;
}
