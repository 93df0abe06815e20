// Running a whole terminal session for the end-to-end tests: hta started
// headless in a scratch installation, with a key script, its snapshots and
// its error output collected when the session ends.
//
// REQUIRES: SUITE_BIN_DIR is defined (the test targets define it); `dir`
// holds hta.cfg and a tmp/ folder for the session directory.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/golden.h"

namespace suite_test {

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Screen text as running words: the frame's box-drawing characters and every
// run of blanks and line ends become one space, so that a message a window
// wrapped (at a place that moves with the length of a path in it) reads as
// it was written.
inline std::string ScreenWords(const std::string& screen) {
  std::string words;
  auto blank = [&] {
    if (!words.empty() && words.back() != ' ') words += ' ';
  };
  for (std::size_t i = 0; i < screen.size(); ++i) {
    const auto c = static_cast<unsigned char>(screen[i]);
    // U+2500 to U+257F are E2 94 80 .. E2 95 BF in UTF-8.
    if (c == 0xE2 && i + 2 < screen.size() && (static_cast<unsigned char>(screen[i + 1]) & 0xFE) == 0x94) {
      blank();
      i += 2;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      blank();
    } else {
      words += screen[i];
    }
  }
  return words;
}

struct HtaRun {
  int status = -1;        // exit status, or 100 + the signal that ended it
  std::string errors;     // what the session wrote on stderr
  std::string snapshots;  // every snapshot the session's programs took
};

// Another user to run a session as: a user id and its one group.
// REQUIRES: the test runs as root.
struct OtherUser {
  uid_t uid;
  gid_t gid;
};

// In a child just forked: the environment of a session on `dir` (the key
// script dir/keys, snapshots to dir/snap, stderr to dir/stderr, `env` added,
// the console's own variables removed), then `hta --settings dir/hta.cfg
// args...` in its place. Does not return.
[[noreturn]] inline void ExecHta(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                 const std::vector<std::pair<std::string, std::string>>& env) {
  setenv("HTA_KEYSCRIPT", (dir / "keys").c_str(), 1);
  setenv("HTA_SNAPSHOT", (dir / "snap").c_str(), 1);
  setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  unsetenv("HTA_KEYSCRIPT_FD");
  unsetenv("HTA_KEYSCRIPT_SPENT");
  unsetenv("HTA_CONSOLE");
  const std::string err = (dir / "stderr").string();
  if (!freopen(err.c_str(), "w", stderr)) _exit(98);
  std::vector<std::string> all = {std::string(SUITE_BIN_DIR) + "/hta", "--settings", (dir / "hta.cfg").string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(99);
}

// A second terminal of the test installation in `dir` (its programs in
// dir/bin, system directory dir/sys, drive C dir): the folder dir/terminal<id>
// with settings naming terminal `id` and a tmp/ of its own, for RunHta.
inline std::filesystem::path OtherTerminal(const std::filesystem::path& dir, const std::string& id) {
  namespace fs = std::filesystem;
  const fs::path other = dir / ("terminal" + id);
  fs::create_directories(other / "tmp");
  fs::permissions(other / "tmp", fs::perms::owner_all, fs::perm_options::replace);
  WriteWholeFile(other / "hta.cfg", "program_dir = " + (dir / "bin").string() + "\nsystem_dir = " +
                                        (dir / "sys").string() + "\ndrive.C = " + dir.string() +
                                        "\nterminal = " + id + "\n");
  return other;
}

// Runs `hta --settings dir/hta.cfg args...` with `keys` as its key script and
// `env` added to this process's environment (less the console's own
// variables), and waits for the session to end; as `as` when given.
inline HtaRun RunHta(const std::filesystem::path& dir, const std::vector<std::string>& args,
                     const std::string& keys,
                     const std::vector<std::pair<std::string, std::string>>& env = {},
                     const OtherUser* as = nullptr) {
  WriteWholeFile(dir / "keys", keys);
  std::filesystem::remove(dir / "snap");
  const pid_t pid = fork();
  if (pid == 0) {
    if (as != nullptr && (setgroups(1, &as->gid) != 0 || setgid(as->gid) != 0 || setuid(as->uid) != 0)) _exit(97);
    ExecHta(dir, args, env);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  HtaRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  run.errors = ReadWholeFile(dir / "stderr");
  run.snapshots = ReadWholeFile(dir / "snap");
  return run;
}

// In a forked child: becomes the program of the suite dir/bin/`program`,
// started in `session` as a chain starts it (RunProgramInSession below).
[[noreturn]] inline void ExecProgramInSession(const std::filesystem::path& dir, const std::filesystem::path& session,
                                              const std::string& program,
                                              const std::vector<std::pair<std::string, std::string>>& env = {},
                                              const std::filesystem::path& cwd = {}) {
  setenv("HTA_SESSION_DIR", session.c_str(), 1);
  setenv("HTA_PROGRAM_DIR", (dir / "bin").c_str(), 1);
  setenv("HTA_KEYSCRIPT", (dir / "keys").c_str(), 1);
  setenv("HTA_SNAPSHOT", (dir / "snap").c_str(), 1);
  setenv("HTA_RESOURCE_DIR", (std::filesystem::path(SUITE_SOURCE_DIR) / "resources").c_str(), 1);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  unsetenv("HTA_KEYSCRIPT_FD");
  unsetenv("HTA_KEYSCRIPT_SPENT");
  unsetenv("HTA_CONSOLE");
  if (!freopen((dir / "stderr").c_str(), "w", stderr)) _exit(98);
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(97);
  const std::string path = (dir / "bin" / program).string();
  execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
  _exit(99);
}

// A program of the suite (dir/bin/`program`) started directly in `session`
// as a chain starts it, without the launcher: its key script dir/keys,
// snapshots to dir/snap, stderr to dir/stderr, `env` added, in `cwd` when
// one is given.
inline HtaRun RunProgramInSession(const std::filesystem::path& dir, const std::filesystem::path& session,
                                  const std::string& program, const std::string& keys,
                                  const std::vector<std::pair<std::string, std::string>>& env = {},
                                  const std::filesystem::path& cwd = {}) {
  WriteWholeFile(dir / "keys", keys);
  std::filesystem::remove(dir / "snap");
  const pid_t pid = fork();
  if (pid == 0) ExecProgramInSession(dir, session, program, env, cwd);
  int status = 0;
  waitpid(pid, &status, 0);
  HtaRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  run.errors = ReadWholeFile(dir / "stderr");
  run.snapshots = ReadWholeFile(dir / "snap");
  return run;
}

// The session directory hta kept under --keep-session (it names it on
// stderr), or empty.
inline std::filesystem::path KeptSession(const std::string& errors) {
  const std::string mark = "session directory kept: ";
  const std::size_t at = errors.rfind(mark);
  if (at == std::string::npos) return {};
  std::string path = errors.substr(at + mark.size());
  return path.substr(0, path.find('\n'));
}

}  // namespace suite_test
