/*
 * Carries a printer's output to a new spool file, a device or the standard input of a spooler
 * command. Opening picks the sink by printer number and leaves a descriptor, plus a child process
 * for a command; writing and closing then work on these. The first failure marks the sink as
 * failed: later writes are refused, and closing still releases everything but reports that first
 * error. The result of closing matters, because a failed flush or a command's bad exit status
 * shows up only there.
 */
#include "platform/printer/printer_sink.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/dos/safe_files.h"

extern char** environ;

namespace printer {

namespace {

// Records the failure and returns false, so that callers can return its result directly. The
// message starts with the target, so each opener sets that before its first step that can fail. An
// err of 0 leaves out the system's error text.
bool Fail(PrinterSink* sink, const std::string& what, int err) {
  sink->failed = true;
  sink->error = sink->target + ": " + what + (err ? std::string(": ") + std::strerror(err) : "");
  return false;
}

bool OpenSpoolFile(const PrinterSettings& settings, int number, PrinterSink* sink) {
  sink->target = settings.spool_dir;
  // The spool directory is the administrator's (PRINTERS.CFG): files are
  // written below it, never through a link planted in it.
  dos::AddCreationRoot(settings.spool_dir);
  const dos::SafeResult made = dos::MakeDirectory(settings.spool_dir);
  if (!made.ok()) return Fail(sink, "cannot make the spool directory: " + made.message, 0);
  std::time_t now = std::time(nullptr);
  struct tm local;
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // The process number keeps names of concurrent processes apart and the atomic counter those of
  // threads in this one, even within the same second.
  static std::atomic<unsigned> sequence{0};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string path = settings.spool_dir + "/LPT" + std::to_string(number) + "-" + stamp +
                       "-" + std::to_string(::getpid()) + "-" + std::to_string(++sequence) +
                       ".PRN";
    // O_EXCL makes an existing name fail with EEXIST instead of overwriting a waiting print file.
    // The loop then tries the next sequence number; any other error would only repeat, so it ends
    // the search.
    const dos::SafeResult opened = dos::OpenForWriting(path, O_WRONLY | O_CREAT | O_EXCL);
    if (opened.ok()) {
      sink->fd = opened.fd;
      sink->target = path;
      return true;
    }
    if (opened.error != EEXIST) return Fail(sink, "cannot create a spool file: " + opened.message, 0);
  }
  return Fail(sink, "no free spool file name", 0);
}

bool OpenDevice(const SinkSpec& spec, PrinterSink* sink) {
  sink->target = spec.device;
  // Without O_CREAT a missing device is an error and not a new ordinary file. O_NOCTTY keeps a
  // terminal device from becoming the process's controlling terminal.
  int fd = ::open(spec.device.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(sink, "cannot open the printer device", errno);
  sink->fd = fd;
  return true;
}

bool StartCommand(const SinkSpec& spec, PrinterSink* sink) {
  sink->target = spec.command[0];
  int pipe_fds[2];
  // Close-on-exec keeps the write end out of other programs this process starts; a copy held there
  // would keep the command from seeing the end of its input.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return Fail(sink, "cannot make a pipe", errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the order added: the pipe becomes standard input, output goes to /dev/null,
  // error follows it there, and only then is everything from descriptor 3 up closed.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> argv;
  for (const std::string& arg : spec.command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // Searches PATH for the program and uses no shell, so arguments arrive as they are. The error
  // comes back as the return value, not in errno. The parent then closes its read end; if it kept
  // that, a write after the command had gone would not fail with EPIPE.
  int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (rc != 0) {
    ::close(pipe_fds[1]);
    return Fail(sink, "cannot start the spooler command", rc);
  }
  sink->fd = pipe_fds[1];
  sink->child = pid;
  return true;
}

// Writes to a pipe whose reader may have gone: SIGPIPE is held back for this
// thread and one raised by our own write is taken away again, so that the
// failure comes back as EPIPE (on the next write when this one took a part).
ssize_t WriteNoSigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_only, old_mask, pending;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);
  sigpending(&pending);
  // A SIGPIPE that was already waiting belongs to someone else and must be left for them.
  bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  ssize_t n = ::write(fd, data, size);
  int err = errno;
  // The kernel raises SIGPIPE also for a write that took some bytes before
  // the reader went, so look for it whatever the write returned.
  sigpending(&pending);
  if (!was_pending && sigismember(&pending, SIGPIPE) == 1) {
    struct timespec zero = {0, 0};
    // The zero timeout takes the signal without waiting. This has to happen before the old mask
    // returns, or the signal would be delivered at that point.
    sigtimedwait(&pipe_only, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  // The calls since the write may have changed errno, and the caller reads it to learn why the
  // write failed.
  errno = err;
  return n;
}

}  // namespace

// Releases what is still open, but the result is lost here; a caller that needs it closes the sink
// first. After that both tests are false and nothing is done twice.
PrinterSink::~PrinterSink() {
  if (fd >= 0 || child > 0) ClosePrinterSink(*this);
}

// Call this on a sink that is not open, since a successful open overwrites the descriptor and
// child.
bool OpenPrinterSink(const PrinterSettings& settings, int printer_number,
                     PrinterSink* sink) {
  SinkSpec spec = SinkFor(settings, printer_number);
  sink->kind = spec.kind;
  sink->failed = false;
  sink->error.clear();
  switch (spec.kind) {
    case SinkKind::kSpoolFile:
      return OpenSpoolFile(settings, printer_number, sink);
    case SinkKind::kDevice:
      return OpenDevice(spec, sink);
    case SinkKind::kCommand:
      return StartCommand(spec, sink);
  }
  return false;
}

bool WritePrinterSink(PrinterSink& sink, const void* data, std::size_t size) {
  if (sink.failed) return false;
  if (sink.fd < 0) return Fail(&sink, "the printer is not open", 0);
  const char* p = static_cast<const char*>(data);
  // One write may take only a part: of 1000 bytes with 600 taken, the loop goes on with the last
  // 400. An interrupted write took nothing and is repeated unchanged.
  while (size > 0) {
    ssize_t n = sink.kind == SinkKind::kCommand ? WriteNoSigpipe(sink.fd, p, size)
                                                : ::write(sink.fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so it is reported as a full disk; retrying it could
      // loop forever.
      int err = n < 0 ? errno : ENOSPC;
      return Fail(&sink, sink.kind == SinkKind::kCommand ? "the spooler command stopped taking output"
                                                         : "write failed",
                  err);
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ClosePrinterSink(PrinterSink& sink) {
  if (sink.fd >= 0) {
    // Only a spool file is flushed to disk, as pipes do not support fsync. Here and below, the
    // test of failed keeps the first error from being replaced by a later one.
    if (sink.kind == SinkKind::kSpoolFile && ::fsync(sink.fd) != 0 && !sink.failed) {
      Fail(&sink, "write failed", errno);
    }
    if (::close(sink.fd) != 0 && !sink.failed) Fail(&sink, "write failed", errno);
    sink.fd = -1;
  }
  // The pipe has to be closed by now: a command that reads to the end of its input would otherwise
  // never finish, and this wait would not return. The wait is made even after a failure, so that
  // no zombie process is left.
  if (sink.child > 0) {
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(sink.child, &status, 0);
    } while (r < 0 && errno == EINTR);
    sink.child = -1;
    if (r < 0) {
      if (!sink.failed) Fail(&sink, "cannot learn how the spooler command ended", errno);
    } else if (WIFSIGNALED(status)) {
      if (!sink.failed) Fail(&sink, "the spooler command was killed by signal " +
                                        std::to_string(WTERMSIG(status)), 0);
    } else if (WEXITSTATUS(status) != 0) {
      if (!sink.failed) Fail(&sink, "the spooler command ended with exit status " +
                                        std::to_string(WEXITSTATUS(status)), 0);
    }
  }
  return !sink.failed;
}

}  // namespace printer
