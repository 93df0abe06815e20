// Killing a whole terminal session at a chosen write, for the crash tests of
// the multi-file writers: hta runs headless under ptrace, every system call
// that changes a file below a watched folder is counted (writes, truncations,
// renames, removals, creations), and the session can be killed with SIGKILL
// at the entry of the n-th one, before it takes effect, as a power cut of
// the process would. An uninterrupted run gives the list of those writes,
// from which a test picks its kill points by the kind of write (file and
// call), not by time.
//
// REQUIRES: Linux on x86-64, and that this process may trace its children.
// Leak checking is switched off in the traced programs (LeakSanitizer cannot
// run under a tracer).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/hta_session.h"

namespace suite_test {

// One write of a traced session: the file (its path) and the call.
struct TracedWrite {
  std::string path;
  std::string call;
  // "AP01DTL.D01 pwrite64": what kind of write it is.
  std::string Kind() const { return std::filesystem::path(path).filename().string() + " " + call; }
};

struct TracedRun {
  HtaRun run;
  std::vector<TracedWrite> writes;  // in the order they happened (up to the kill)
  bool killed = false;              // the session was killed at the write asked for
};

namespace tracer_detail {

inline std::string ReadLink(const std::string& link) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink(link, ec);
  return ec ? std::string() : target.string();
}

// A NUL-terminated string of the tracee's memory.
inline std::string PeekString(pid_t pid, unsigned long long address) {
  std::string out;
  for (int words = 0; words < 1024; ++words) {
    errno = 0;
    const long word = ptrace(PTRACE_PEEKDATA, pid, address + static_cast<unsigned long long>(words) * sizeof(long),
                             nullptr);
    if (errno != 0) break;
    const char* bytes = reinterpret_cast<const char*>(&word);
    for (std::size_t i = 0; i < sizeof(long); ++i) {
      if (bytes[i] == '\0') return out;
      out += bytes[i];
    }
  }
  return out;
}

// The absolute path a path argument names, relative to `dirfd` (AT_FDCWD
// for the working directory).
inline std::string PathArgument(pid_t pid, long long dirfd, unsigned long long address) {
  const std::string name = PeekString(pid, address);
  if (!name.empty() && name[0] == '/') return name;
  const std::string base = dirfd == AT_FDCWD ? ReadLink("/proc/" + std::to_string(pid) + "/cwd")
                                             : ReadLink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(dirfd));
  return base + "/" + name;
}

inline std::string FdPath(pid_t pid, long long fd) {
  return ReadLink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd));
}

// An open changes a file when it truncates it or creates it (an existing
// file opened with O_CREAT is not changed).
inline std::vector<TracedWrite> Opening(const std::string& path, long long flags) {
  if (flags & O_TRUNC) return {{path, "truncate"}};
  if ((flags & O_CREAT) && !std::filesystem::exists(path)) return {{path, "create"}};
  return {};
}

// The files a system call at its entry is about to change, with the call's
// name; empty for calls that change no file.
inline std::vector<TracedWrite> WritesOf(pid_t pid, const user_regs_struct& r) {
  const auto a0 = static_cast<long long>(r.rdi), a1 = static_cast<long long>(r.rsi),
             a2 = static_cast<long long>(r.rdx), a3 = static_cast<long long>(r.r10);
  switch (r.orig_rax) {
    case SYS_write: return {{FdPath(pid, a0), "write"}};
    case SYS_pwrite64: return {{FdPath(pid, a0), "pwrite64"}};
    case SYS_writev: return {{FdPath(pid, a0), "writev"}};
    case SYS_pwritev: return {{FdPath(pid, a0), "pwritev"}};
    case SYS_pwritev2: return {{FdPath(pid, a0), "pwritev2"}};
    case SYS_ftruncate: return {{FdPath(pid, a0), "ftruncate"}};
    case SYS_fallocate: return {{FdPath(pid, a0), "fallocate"}};
    case SYS_copy_file_range: return {{FdPath(pid, a2), "copy_file_range"}};
    case SYS_sendfile: return {{FdPath(pid, a0), "sendfile"}};
    case SYS_truncate: return {{PathArgument(pid, AT_FDCWD, r.rdi), "truncate"}};
    case SYS_unlink: return {{PathArgument(pid, AT_FDCWD, r.rdi), "unlink"}};
    case SYS_unlinkat: return {{PathArgument(pid, a0, r.rsi), "unlink"}};
    case SYS_rename:
      return {{PathArgument(pid, AT_FDCWD, r.rdi), "rename"}, {PathArgument(pid, AT_FDCWD, r.rsi), "rename"}};
    case SYS_renameat:
    case SYS_renameat2: return {{PathArgument(pid, a0, r.rsi), "rename"}, {PathArgument(pid, a2, r.r10), "rename"}};
    case SYS_mkdir: return {{PathArgument(pid, AT_FDCWD, r.rdi), "mkdir"}};
    case SYS_mkdirat: return {{PathArgument(pid, a0, r.rsi), "mkdir"}};
    case SYS_creat: return {{PathArgument(pid, AT_FDCWD, r.rdi), "create"}};
    case SYS_open: return Opening(PathArgument(pid, AT_FDCWD, r.rdi), a1);
    case SYS_openat: return Opening(PathArgument(pid, a0, r.rsi), a2);
    default: (void)a3; return {};
  }
}

}  // namespace tracer_detail

// Runs `child` in a forked process, traced from its start (it ends by exec
// or _exit). Writes to files below `watched` (lock files of the indexes
// left out) are listed; with kill_at > 0 the child and every process it
// started are killed at the entry of the kill_at-th of them.
template <typename Child>
inline TracedRun RunTraced(const std::filesystem::path& watched, std::size_t kill_at, Child&& child) {
  namespace fs = std::filesystem;
  const std::string root = fs::weakly_canonical(watched).string() + "/";
  const pid_t first = fork();
  if (first == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(97);
    raise(SIGSTOP);
    child();
    _exit(0);
  }
  TracedRun out;
  int status = 0;
  if (waitpid(first, &status, 0) != first || !WIFSTOPPED(status)) return out;
  ptrace(PTRACE_SETOPTIONS, first, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE |
             PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
  ptrace(PTRACE_SYSCALL, first, nullptr, nullptr);
  std::set<pid_t> live = {first};
  std::map<pid_t, bool> in_call;  // between a syscall's entry and its exit
  std::size_t counted = 0;
  while (!live.empty()) {
    const pid_t pid = waitpid(-1, &status, __WALL);
    if (pid < 0) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      live.erase(pid);
      in_call.erase(pid);
      if (pid == first) out.run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
      continue;
    }
    live.insert(pid);
    int deliver = 0;
    if (WIFSTOPPED(status)) {
      const int sig = WSTOPSIG(status);
      const int event = status >> 16;
      if (sig == (SIGTRAP | 0x80)) {
        bool& inside = in_call[pid];
        if (!inside && !out.killed) {
          user_regs_struct regs{};
          ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
          // A call that changes two files (a rename) is one write.
          for (TracedWrite& w : tracer_detail::WritesOf(pid, regs)) {
            if (w.path.rfind(root, 0) != 0 || w.path.ends_with("-lock")) continue;
            if (++counted == kill_at) {
              out.killed = true;
              for (pid_t p : live) kill(p, SIGKILL);
            } else {
              out.writes.push_back(std::move(w));
            }
            break;
          }
        }
        inside = !inside;
      } else if (event != 0) {
        // fork, clone, exec: the new program or process goes on traced
      } else if (sig != SIGSTOP && sig != SIGTRAP) {
        deliver = sig;
      }
    }
    ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
  }
  return out;
}

// Runs hta on `dir` as RunHta does, traced as RunTraced traces: the whole
// session (hta and every program it started) is killed at the kill_at-th
// write.
inline TracedRun RunHtaTraced(const std::filesystem::path& dir, const std::vector<std::string>& args,
                              const std::string& keys, const std::vector<std::pair<std::string, std::string>>& env,
                              const std::filesystem::path& watched, std::size_t kill_at = 0) {
  WriteWholeFile(dir / "keys", keys);
  std::filesystem::remove(dir / "snap");
  TracedRun out = RunTraced(watched, kill_at, [&] {
    std::vector<std::pair<std::string, std::string>> with = env;
    with.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    ExecHta(dir, args, with);
  });
  out.run.errors = ReadWholeFile(dir / "stderr");
  out.run.snapshots = ReadWholeFile(dir / "snap");
  return out;
}

// Kill points for a run whose writes are `writes`: for every kind of write
// its first, middle and last occurrence, and points spread evenly over the
// whole run, at most `spread` of those (1-based write numbers, sorted).
inline std::vector<std::size_t> KillPoints(const std::vector<TracedWrite>& writes, std::size_t spread) {
  std::map<std::string, std::vector<std::size_t>> by_kind;
  for (std::size_t i = 0; i < writes.size(); ++i) by_kind[writes[i].Kind()].push_back(i + 1);
  std::set<std::size_t> points;
  for (const auto& [kind, at] : by_kind) {
    points.insert(at.front());
    points.insert(at[at.size() / 2]);
    points.insert(at.back());
  }
  for (std::size_t k = 1; k <= spread && !writes.empty(); ++k) points.insert(std::max<std::size_t>(1, k * writes.size() / spread));
  return {points.begin(), points.end()};
}

}  // namespace suite_test
