/*
 * Turns a program name into the path of an executable by way of one fixed table, then starts it in
 * one of two ways. RunProgram replaces this process, so its code after the exec handles failure
 * alone. RunRebuild forks, learns from a pipe whether the exec worked, and waits for the child's
 * exit status. Both pass on an environment rebuilt from the session paths and leave their outcome
 * in StatusWord as well as in the returned result. The path handed to exec is built from the
 * table's spelling, not from the caller's text.
 */
#include "runtime/chaining.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/dos/safe_files.h"
#include "runtime/error_trap.h"
#include "runtime/screen_script.h"
#include "runtime/session.h"
#include "runtime/share_block.h"

extern char** environ;

namespace runtime {

namespace {

// The programs of the suite, by the names the menus and programs start them
// with: the main menu, the programs of each module's menu (module prefix +
// role), the import and rebuild programs and the report writer.
constexpr auto kProgramNames = std::to_array<std::string_view>({
    "MENU.RTM",    "APKEEP.RTM",  "APDUTY1.RTM", "APDUTY2.RTM", "APSUMS.RTM",  "ARKEEP1.RTM",
    "ARKEEP2.RTM", "ARDUTY.RTM",  "ARSUMS.RTM",  "SIKEEP.RTM",  "SIDUTY1.RTM", "SIDUTY2.RTM",
    "SISUMS.RTM",  "POKEEP.RTM",  "PODUTY1.RTM", "PODUTY2.RTM", "POSUMS.RTM",  "PRKEEP.RTM",
    "PRDUTY1.RTM", "PRDUTY2.RTM", "PRSUMS1.RTM", "PRSUMS2.RTM", "FAKEEP.RTM",  "FADUTY.RTM",
    "FASUMS1.RTM", "FASUMS2.RTM", "JCKEEP.RTM",  "JCDUTY1.RTM", "JCDUTY2.RTM", "JCSUMS1.RTM",
    "JCSUMS2.RTM", "JCROLL.RTM",  "UTTASK2.RTM", "IMPORT.RTM",  "REBUILD.EXE", "QRYX.EXE",
});

// Strips the space character alone: a tab or newline stays and makes the later table comparison
// fail. The result is a view into the caller's text, so it lives no longer than that text.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The lengths are compared first, so a longer name that merely begins with a table entry does not
// match, even when the extra bytes start with a NUL.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// This process's environment with the session variables set from `session`,
// for the program started next. The strings live in `storage`.
std::vector<char*> ChildEnvironment(const SessionPaths& session, std::vector<std::string>& storage) {
  // The "=" belongs to the prefix, so a variable whose name only begins with the same letters is
  // kept.
  const std::string session_prefix = std::string(kSessionDirVariable) + "=";
  const std::string program_prefix = std::string(kProgramDirVariable) + "=";
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with(session_prefix) || entry.starts_with(program_prefix)) continue;
    storage.emplace_back(entry);
  }
  // The inherited values were dropped above in either case, so an empty session path leaves its
  // variable unset in the child instead of passing on an old value.
  if (!session.session_dir.empty()) storage.push_back(session_prefix + session.session_dir);
  if (!session.program_dir.empty()) storage.push_back(program_prefix + session.program_dir);
  std::vector<char*> envp;
  // Pointers are taken only once `storage` is complete: a later push_back could move the strings
  // and leave these pointers dangling. For the same reason the caller must keep `storage` alive
  // and unchanged until the exec.
  for (std::string& s : storage) envp.push_back(s.data());
  envp.push_back(nullptr);
  return envp;
}

// Where close_range is refused, for example by a kernel without it, the descriptors are closed one
// by one. With a limit of 1024 that covers `first` to 1023; an unknown or very large limit is
// replaced by 65536 to bound the loop.
void CloseDescriptorsFrom(int first) {
  if (close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
  const long limit = sysconf(_SC_OPEN_MAX);
  const int last = limit > 0 && limit < 65536 ? static_cast<int>(limit) : 65536;
  for (int fd = first; fd < last; ++fd) close(fd);
}

}  // namespace

std::span<const std::string_view> ProgramNameTable() { return kProgramNames; }

// The result refers to the table's own text, not to `name`, so it stays valid after the caller's
// string is gone.
std::optional<std::string_view> CanonicalProgramName(std::string_view name) {
  name = TrimBlanks(name);
  for (std::string_view known : ProgramNameTable()) {
    if (SameIgnoringCase(name, known)) return known;
  }
  return std::nullopt;
}

bool IsProgramName(std::string_view name) { return CanonicalProgramName(name).has_value(); }

std::optional<std::string> MappedProgramPath(const SessionPaths& session, std::string_view name) {
  const auto canonical = CanonicalProgramName(name);
  if (!canonical || session.program_dir.empty()) return std::nullopt;
  return session.program_dir + "/" + std::string(*canonical);
}

bool ProgramExists(const SessionPaths& session, std::string_view name) {
  const auto path = MappedProgramPath(session, name);
  if (!path) return false;
  struct stat st {};
  // stat follows symbolic links, so a link to an executable counts. The regular-file test is
  // needed because a directory with search permission would also pass access with X_OK.
  return stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path->c_str(), X_OK) == 0;
}

ChainResult RunProgram(RunTimeShareBlock& rt, std::string_view name) {
  const std::string_view wanted = TrimBlanks(name);
  if (wanted.empty()) {
    rt.StatusWord = 0;
    return ChainResult{ChainStatus::kNothingToRun, {}};
  }
  // Set ahead of the checks so that each return below leaves 53 in StatusWord.
  rt.StatusWord = error::kFileNotFound;
  const auto canonical = CanonicalProgramName(wanted);
  if (!canonical) {
    return ChainResult{ChainStatus::kNotInTable,
                       "Program " + std::string(wanted) + " is not a program of this system; it was not started."};
  }
  if (rt.session.program_dir.empty()) {
    return ChainResult{ChainStatus::kNoProgramDir, "The program directory is not known (HTA_PROGRAM_DIR); " +
                                                       std::string(*canonical) + " was not started."};
  }
  const std::string path = rt.session.program_dir + "/" + std::string(*canonical);
  // The last check before anything changes: up to here neither the screen nor the hooks have been
  // touched, so these returns need no undoing.
  if (!ProgramExists(rt.session, *canonical)) {
    return ChainResult{ChainStatus::kMissing,
                       "Program " + std::string(*canonical) + " not found in " + rt.session.program_dir + "."};
  }

  std::string program_name(*canonical);
  char* argv[] = {program_name.data(), nullptr};

  KeepScreenForChain(rt);  // the next program starts on this screen
  if (rt.chain_hooks.before_exec) rt.chain_hooks.before_exec();
  // The environment as the console's shutdown leaves it: it hands the keys
  // typed ahead on to the next program there.
  std::vector<std::string> storage;
  std::vector<char*> envp = ChildEnvironment(rt.session, storage);
  // A successful exec discards this process's stdio buffers, so pending output has to be written
  // now.
  std::fflush(nullptr);
  execve(path.c_str(), argv, envp.data());
  // Reached only when execve failed. errno is saved at once because the calls that undo the
  // preparations may overwrite it.
  const int err = errno;
  ForgetKeptScreen(rt);
  if (rt.chain_hooks.after_failed_exec) rt.chain_hooks.after_failed_exec();
  return ChainResult{ChainStatus::kExecFailed,
                     "Program " + program_name + " could not be started: " + std::strerror(err) + "."};
}

void EndProgram(RunTimeShareBlock& /*rt*/) {
  std::fflush(nullptr);
  // std::exit runs exit handlers and static destructors but does not unwind the stack, so local
  // objects in the callers are not destroyed.
  std::exit(0);
}

namespace {

bool HoldsControlBytes(std::string_view text) {
  for (char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control bytes. NUL is caught too; it would cut the argument short at the exec.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The one name REBUILD.EXE is given: the directory of `pattern` mapped
// through the path map (and so confined to the installation's directories),
// followed by the file name or pattern as the program built it. Empty, with
// *why set, when the name cannot be handed over.
std::string RebuildArgument(const RunTimeShareBlock& rt, std::string_view pattern, std::string* why) {
  if (HoldsControlBytes(pattern)) {
    *why = "the name holds a control character";
    return {};
  }
  if (!rt.installation.loaded) {
    *why = "no installation settings are loaded";
    return {};
  }
  // "C:\AP\AP01*.D03" is cut at index 5, giving the directory "C:\AP\" and the name "AP01*.D03".
  // "C:X.D03" has no separator, so it is cut after the colon into "C:" and "X.D03". A bare "X.D03"
  // gets the directory ".".
  std::size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
  const std::string_view name = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  const std::string dir = cut == std::string_view::npos ? std::string(".") : std::string(pattern.substr(0, cut + 1));
  if (name.empty() || name == "." || name == "..") {
    *why = "\"" + std::string(pattern) + "\" names no data file";
    return {};
  }
  const dos::ResolvedPath where = dos::ResolveDosPath(rt.installation.path_map, dir, dos::PathUse::kDirectory);
  if (!where.ok()) {
    *why = where.message;
    return {};
  }
  // The name follows the last separator of either kind, so it holds none itself and cannot lead
  // out of the mapped directory. It is joined with its case and wildcards unchanged.
  return where.path + "/" + std::string(name);
}

}  // namespace

RebuildResult RunRebuild(RunTimeShareBlock& rt, std::string_view file_pattern) {
  // Each return goes through here, so StatusWord and the returned result agree.
  const auto done = [&rt](std::int16_t result, std::string message) {
    rt.StatusWord = result;
    return RebuildResult{result, std::move(message)};
  };
  const std::string_view pattern = TrimBlanks(file_pattern);
  if (pattern.empty()) return done(kRebuildNotStarted, "REBUILD.EXE was not started: no data file was named.");
  if (!ProgramExists(rt.session, "REBUILD.EXE")) {
    return done(kRebuildNotStarted,
                "REBUILD.EXE not found in " +
                    (rt.session.program_dir.empty() ? std::string("the program directory") : rt.session.program_dir) +
                    ".");
  }
  // Dereferencing is allowed because ProgramExists has just succeeded, which requires a mapped
  // path.
  const std::string path = *MappedProgramPath(rt.session, "REBUILD.EXE");
  std::string why;
  const std::string argument = RebuildArgument(rt, pattern, &why);
  if (argument.empty()) return done(kRebuildNotStarted, "REBUILD.EXE was not started: " + why + ".");

  // Everything the child needs is made before the fork.
  int log = -1;
  if (!rt.session.session_dir.empty()) {
    const std::string log_path = rt.session.session_dir + "/REBUILD.LOG";
    log = dos::OpenForWriting(log_path, O_WRONLY | O_CREAT | O_APPEND).fd;
  }
  if (log < 0) log = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int report[2];
  // pipe2 is tried only when both opens worked, so on this error path there are no pipe ends to
  // close.
  if (log < 0 || null_in < 0 || pipe2(report, O_CLOEXEC) != 0) {
    const int err = errno;
    if (log >= 0) close(log);
    if (null_in >= 0) close(null_in);
    return done(kRebuildNotStarted, std::string("REBUILD.EXE could not be started: ") + std::strerror(err) + ".");
  }
  const std::string heading = "== REBUILD.EXE " + argument + "\n";
  if (write(log, heading.data(), heading.size()) < 0) {
    // The log is a help for the reader only; the rebuild runs without it.
  }

  std::vector<std::string> storage;
  std::vector<char*> envp = ChildEnvironment(rt.session, storage);
  std::string program_name = "REBUILD.EXE";
  std::string child_argument = argument;
  char* argv[] = {program_name.data(), child_argument.data(), nullptr};

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child: terminal input and output replaced, the exec-error pipe at
    // descriptor 3, nothing else inherited (no semaphore claims, no files).
    dup2(null_in, 0);
    dup2(log, 1);
    dup2(log, 2);
    dup2(report[1], 3);
    fcntl(3, F_SETFD, FD_CLOEXEC);
    CloseDescriptorsFrom(4);
    execve(path.c_str(), argv, envp.data());
    const int err = errno;
    if (write(3, &err, sizeof err) < 0) {
      // Nothing more can be told to the parent.
    }
    // _exit skips the exit handlers and stdio buffers copied from the parent, which are the
    // parent's to run and write.
    _exit(127);
  }
  const int fork_error = errno;
  // The parent's write end must be closed before the read below; while it is open, the read would
  // not see end of file after a successful exec.
  close(report[1]);
  close(log);
  close(null_in);
  if (pid < 0) {
    close(report[0]);
    return done(kRebuildNotStarted,
                std::string("REBUILD.EXE could not be started: ") + std::strerror(fork_error) + ".");
  }

  int exec_error = 0;
  ssize_t got;
  do {
    // Blocks until the child has exec'd or failed: 0 bytes mean the program is running, a whole
    // int is the errno of the failed exec.
    got = read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

  int status = 0;
  pid_t waited;
  do {
    // Done after a failed exec too, so that the child does not remain as a zombie.
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);

  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    return done(kRebuildNotStarted,
                std::string("REBUILD.EXE could not be started: ") + std::strerror(exec_error) + ".");
  }
  if (waited != pid) {
    return done(kRebuildFailed, "REBUILD.EXE " + std::string(pattern) + " ran, but its outcome is unknown.");
  }
  // Only a normal exit with status 0 counts as done. Exit status 3 gives kRebuildFailed and "ended
  // with status 3"; death by a signal is a failure as well.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return done(kRebuildDone, {});
  const std::string how = WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                            : "was stopped by signal " + std::to_string(WTERMSIG(status));
  return done(kRebuildFailed, "REBUILD.EXE " + std::string(pattern) + " " + how + " (see REBUILD.LOG).");
}

void SetHelpFiles(RunTimeShareBlock& rt, std::string_view help_name) {
  rt.HelpFileName = std::string(help_name);
  rt.help_files = HelpFiles{rt.HelpFileName, rt.ErrorFileName};
}

void SetHelpFiles(RunTimeShareBlock& rt, std::string_view help_name, std::string_view error_name) {
  // Must come before the call: the two-argument form copies ErrorFileName into help_files and
  // would otherwise pick up the previous name.
  rt.ErrorFileName = std::string(error_name);
  SetHelpFiles(rt, help_name);
}

}  // namespace runtime
