// The run-time's chain-test program. What it does depends on the name it was
// started under:
//
//  - as REBUILD.EXE: writes its one argument to <session>/rebuild.args, and
//    what it inherited (the descriptors open above 2, what its input is) to
//    <session>/rebuild.fds, prints a line of report, and exits with the
//    status in HTA_PROBE_EXIT (0 when unset);
//  - under any other name: reads the session's hand-over block, saves the
//    bytes it received as <session>/received.N (N = 1, 2, ... in start
//    order), writes the block back, and then either starts the program named
//    in HTA_PROBE_NEXT (removing the variable, so the next one ends the
//    chain) or ends. A block it cannot read is reported on the standard
//    error stream and ends it with status 2.

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "runtime/chaining.h"
#include "runtime/hand_over.h"
#include "runtime/share_block.h"

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

int RebuildMode(const runtime::SessionPaths& session, int argc, char** argv) {
  std::ofstream(session.session_dir + "/rebuild.args", std::ios::binary) << (argc > 1 ? argv[1] : "");
  std::string fds;
  if (DIR* dir = opendir("/proc/self/fd")) {
    const int own = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
      const int fd = std::atoi(e->d_name);
      if (e->d_name[0] != '.' && fd > 2 && fd != own) fds += std::to_string(fd) + " ";
    }
    closedir(dir);
  }
  char input[256] = {};
  const ssize_t n = readlink("/proc/self/fd/0", input, sizeof input - 1);
  std::ofstream(session.session_dir + "/rebuild.fds")
      << "above2:" << fds << "\nstdin:" << (n > 0 ? input : "?") << "\n";
  std::printf("rebuilt %s\n", argc > 1 ? argv[1] : "(nothing)");
  const char* status = std::getenv("HTA_PROBE_EXIT");
  return status != nullptr ? std::atoi(status) : 0;
}

int ChainMode(runtime::RunTimeShareBlock& rt) {
  const runtime::HandOverResult read = runtime::ReadHandOverBlock(rt);
  if (!read.ok()) {
    std::fprintf(stderr, "%s\n", read.message.c_str());
    return 2;
  }
  int n = 1;
  while (Exists(rt.session.session_dir + "/received." + std::to_string(n))) ++n;
  std::ofstream(rt.session.session_dir + "/received." + std::to_string(n), std::ios::binary)
      .write(rt.HandOver.bytes.data(), static_cast<std::streamsize>(rt.HandOver.bytes.size()));

  const runtime::HandOverResult written = runtime::WriteHandOverBlock(rt);
  if (!written.ok()) {
    std::fprintf(stderr, "%s\n", written.message.c_str());
    return 4;
  }
  const char* next = std::getenv("HTA_PROBE_NEXT");
  if (next == nullptr) return 0;
  const std::string name = next;
  unsetenv("HTA_PROBE_NEXT");
  const runtime::ChainResult chain = runtime::RunProgram(rt, name);
  std::fprintf(stderr, "%s\n", chain.message.c_str());
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  runtime::RunTimeShareBlock rt;
  rt.session = runtime::SessionFromEnvironment();
  const std::string self = argv[0];
  const std::string base = self.substr(self.rfind('/') == std::string::npos ? 0 : self.rfind('/') + 1);
  if (base == "REBUILD.EXE") return RebuildMode(rt.session, argc, argv);
  return ChainMode(rt);
}
