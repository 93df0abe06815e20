// hta: the launcher a user types to start the suite.
//
//   hta [--settings FILE] [--make-demo-if-absent] [--keep-session] [qryx [OPTION...]]
//
// "qryx" starts the report writer (QRYX.EXE) in place of MENU.RTM, as a
// user typed QRYX at the prompt: the words after it are its own command
// line (/U, /S, /D, /P, a stored query's name ...), handed over unchanged.
//
// It reads the settings file (doc/settings.md): FILE, else $HTA_SETTINGS,
// else hta.cfg in $HTA_HOME, else ~/hta/hta.cfg; a missing file means the
// defaults, with the home directory as system and data directory. It then
//   1. checks the installation (the system directory, the company file, the
//      printer settings), making the demo companies first when asked to;
//   2. makes the session directory (private, under $TMPDIR or /tmp) and
//      writes the resolved settings into it (SETTINGS), which every program
//      of the session reads;
//   3. starts MENU.RTM in the system directory with HTA_SESSION_DIR,
//      HTA_PROGRAM_DIR and HTA_SEM_DIR (the semaphore directory under the
//      system directory) set, and waits while the session's programs chain
//      from one to the next;
//   4. removes the session directory when the last of them ends (kept with
//      --keep-session, for looking into a session afterwards).
// Its exit status is that of the last program (2 when the session could not
// be started).

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos_settings.h"
#include "platform/dos/safe_files.h"
#include "platform/dos/settings_text.h"
#include "platform/printer/printer_settings.h"
#include "programs/hta/terminal_modes.h"
#include "runtime/chaining.h"
#include "runtime/installation.h"
#include "runtime/session.h"
#include "runtime/share_block.h"
#include "tools/demo/demo_company.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSemaphoreDirName = "SEM";

struct Options {
  std::string settings_file;
  bool make_demo = false;
  bool keep_session = false;
  bool report_writer = false;             // "qryx": QRYX.EXE instead of MENU.RTM
  std::vector<std::string> program_args;  // the report writer's own options
};

[[noreturn]] void Fail(const std::string& text) {
  std::fprintf(stderr, "hta: %s\n", text.c_str());
  std::exit(2);
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

Options ParseArguments(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--settings" && i + 1 < argc) {
      o.settings_file = argv[++i];
    } else if (a == "--make-demo-if-absent") {
      o.make_demo = true;
    } else if (a == "--keep-session") {
      o.keep_session = true;
    } else if (a == "qryx" || a == "QRYX") {
      o.report_writer = true;
      o.program_args.assign(argv + i + 1, argv + argc);
      break;
    } else {
      Fail("usage: hta [--settings FILE] [--make-demo-if-absent] [--keep-session] [qryx [OPTION...]]");
    }
  }
  return o;
}

// The settings file to read and the directory its relative paths (and the
// defaults) count from.
void LocateSettings(Options& o, std::string* base_dir) {
  if (o.settings_file.empty()) o.settings_file = Env("HTA_SETTINGS");
  std::string home = Env("HTA_HOME");
  if (home.empty()) {
    const std::string user_home = Env("HOME");
    if (user_home.empty()) Fail("neither HTA_HOME nor HOME is set; give the settings with --settings FILE");
    home = user_home + "/hta";
  }
  if (o.settings_file.empty()) o.settings_file = home + "/hta.cfg";
  o.settings_file = fs::absolute(o.settings_file).lexically_normal().string();
  *base_dir = fs::path(o.settings_file).parent_path().string();
}

runtime::Installation LoadSettings(const Options& o, const std::string& base_dir) {
  std::string text;
  std::error_code ec;
  if (fs::exists(o.settings_file, ec)) {
    std::string why;
    if (!dos::ReadWholeFile(o.settings_file, &text, &why)) Fail(o.settings_file + ": " + why);
  }
  runtime::InstallationResult r = runtime::ParseInstallation(text, base_dir);
  if (!r.ok) Fail(o.settings_file + ": " + r.error);
  runtime::Installation inst = r.installation;
  if (inst.path_map.settings.program_dir.empty()) {
    // The programs are installed beside hta unless the settings say otherwise.
    dos::DosSettings s = inst.path_map.settings;
    s.program_dir = runtime::ExecutableDirectory();
    dos::PathMapResult map = dos::MakeDosPathMap(s);
    if (!map.ok) Fail(map.error);
    inst.path_map = map.map;
  }
  inst.settings_file = o.settings_file;
  return inst;
}

void CheckInstallation(const runtime::Installation& inst, const Options& o) {
  const dos::DosSettings& s = inst.path_map.settings;
  std::error_code ec;
  if (o.make_demo && (!demo::HasCompanyFile(inst) || demo::DemoUnfinished(inst))) {
    std::vector<std::string> dirs = {s.system_dir, s.data_dir};
    for (const auto& [letter, dir] : s.drives) dirs.push_back(dir);
    for (const std::string& dir : dirs) {
      const dos::SafeResult made = dos::MakeDirectories(dir);
      if (!made.ok()) Fail("making the demo companies: " + made.message);
    }
    std::string why;
    if (!demo::BuildDemo(inst, &why)) Fail("making the demo companies: " + why);
    std::fprintf(stderr, "hta: made the demo companies in %s\n", s.system_dir.c_str());
  }
  if (!fs::is_directory(s.system_dir, ec)) {
    Fail("the system directory " + s.system_dir + " does not exist (settings: " + o.settings_file +
         "); run hta --make-demo-if-absent for a demo installation");
  }
  if (demo::DemoUnfinished(inst)) {
    Fail("the demo companies in " + s.system_dir +
         " were not finished (their making was stopped); run hta --make-demo-if-absent to make them again");
  }
  if (!demo::HasCompanyFile(inst)) {
    Fail("there is no company file COMP.D@@ in " + s.system_dir +
         "; run hta --make-demo-if-absent for a demo installation");
  }
  const printer::PrinterSettingsResult printers = printer::LoadPrinterSettings(s.system_dir);
  if (!printers.ok) Fail(printers.error);
  if (!runtime::ProgramExists(runtime::SessionPaths{"", s.program_dir, ""}, "MENU.RTM")) {
    Fail("MENU.RTM is not in the program directory " + s.program_dir);
  }
}

// The sessions of this user live in <TMPDIR or /tmp>/hta-<uid>, a directory
// only this user may enter: made here when missing, and refused when someone
// else made it (or left a link there), since its owner could swap a
// session's SETTINGS and HANDOVER.BLK.
std::string SessionParent() {
  std::string tmp = Env("TMPDIR");
  if (tmp.empty() || tmp[0] != '/') tmp = "/tmp";
  const std::string parent = dos::LexicallyNormal(tmp) + "/hta-" + std::to_string(geteuid());
  if (mkdir(parent.c_str(), 0700) == 0) chmod(parent.c_str(), 0700);
  const dos::SafeResult checked = dos::CheckDirectoryForUse(parent, true);
  if (!checked.ok()) {
    Fail("cannot make a session directory: " + checked.message + "; remove it or set TMPDIR to a directory of your own");
  }
  return parent;
}

std::string MakeSessionDir(const runtime::Installation& inst) {
  const std::string parent = SessionParent();
  std::string pattern = parent + "/hta-session-" + inst.terminal_id + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a session directory under " + parent);
  runtime::ApplyCreationPolicy(inst, pattern);
  const std::string settings = pattern + "/" + std::string(runtime::kSessionSettingsFile);
  const dos::SafeResult out = dos::OpenForWriting(settings, O_WRONLY | O_CREAT | O_EXCL);
  const std::string text = runtime::InstallationText(inst);
  const bool written =
      out.ok() && write(out.fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (!out.ok() || close(out.fd) != 0 || !written) {
    std::error_code ec;
    fs::remove_all(pattern, ec);
    Fail("cannot write the session settings in " + pattern + (out.ok() ? "" : ": " + out.message));
  }
  return pattern;
}

// The semaphore directory of the installation, shared by its users: made
// with the installation's directory mode, and used only when it is a real
// directory of this user or one of this user's groups that users outside the
// group cannot write to.
std::string SemaphoreDir(const runtime::Installation& inst) {
  const std::string dir = inst.path_map.settings.system_dir + "/" + kSemaphoreDirName;
  const dos::SafeResult made = dos::MakeDirectory(dir);
  if (!made.ok()) Fail("cannot make the semaphore directory: " + made.message);
  const dos::SafeResult checked = dos::CheckDirectoryForUse(dir, false);
  if (!checked.ok()) Fail("the semaphore directory cannot be used: " + checked.message);
  return dir;
}

// One session per terminal id in an installation: the programs keep work
// files and restart journals under the terminal's id (the PO and invoice
// entry journals, the payroll work file, the report writer's settings), so a
// second session with the same id would take over, or undo, the first one's
// unfinished work. The session holds a lock on SEM/TERMINAL.<id> while any
// of its programs runs (the descriptor goes with them from program to
// program); a second session of the id is refused before it starts.
void HoldTerminal(const runtime::Installation& inst, const std::string& sem_dir) {
  const std::string name = sem_dir + "/TERMINAL." + inst.terminal_id;
  const dos::SafeResult lock = dos::OpenForWriting(name, O_RDWR | O_CREAT);
  if (!lock.ok()) Fail("cannot take the terminal's lock " + name + ": " + lock.message);
  if (flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) Fail("cannot take the terminal's lock " + name + ": " + std::strerror(errno));
    Fail("terminal " + inst.terminal_id + " is in use by another session of this installation; give this " +
         "terminal an id of its own (terminal = in a settings file of its own, doc/settings.md)");
  }
  const int flags = fcntl(lock.fd, F_GETFD);
  if (flags >= 0) fcntl(lock.fd, F_SETFD, flags & ~FD_CLOEXEC);
}

pid_t g_child = 0;

void ForwardSignal(int sig) {
  if (g_child > 0) kill(g_child, sig);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseArguments(argc, argv);
  std::string base_dir;
  LocateSettings(options, &base_dir);
  const runtime::Installation inst = LoadSettings(options, base_dir);
  runtime::ApplyCreationPolicy(inst, "");
  CheckInstallation(inst, options);

  const std::string sem_dir = SemaphoreDir(inst);
  HoldTerminal(inst, sem_dir);
  const std::string session_dir = MakeSessionDir(inst);
  std::error_code ec;

  setenv(std::string(runtime::kSessionDirVariable).c_str(), session_dir.c_str(), 1);
  setenv(std::string(runtime::kProgramDirVariable).c_str(), inst.path_map.settings.program_dir.c_str(), 1);
  setenv("HTA_SEM_DIR", sem_dir.c_str(), 1);

  // The terminal belongs to the session's programs; hta only waits. Signals
  // that end a session (the terminal closed, a kill) go on to them.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  struct sigaction forward {};
  forward.sa_handler = ForwardSignal;
  sigaction(SIGTERM, &forward, nullptr);
  sigaction(SIGHUP, &forward, nullptr);

  const hta::TerminalModes terminal = hta::SaveTerminal();
  const pid_t child = fork();
  if (child < 0) Fail("cannot start MENU.RTM (fork failed)");
  if (child == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    if (chdir(inst.path_map.settings.system_dir.c_str()) != 0) _exit(2);
    static runtime::RunTimeShareBlock rt;
    rt.session = runtime::SessionFromEnvironment();
    if (options.report_writer) {
      // No shell: the options go to the program word for word.
      const std::optional<std::string> path = runtime::MappedProgramPath(rt.session, "QRYX.EXE");
      if (!path || !runtime::ProgramExists(rt.session, "QRYX.EXE")) {
        std::fprintf(stderr, "hta: the report writer (QRYX.EXE) is not installed\n");
        _exit(2);
      }
      std::vector<std::string> words = {*path};
      words.insert(words.end(), options.program_args.begin(), options.program_args.end());
      std::vector<char*> argv_out;
      for (std::string& w : words) argv_out.push_back(w.data());
      argv_out.push_back(nullptr);
      execv(argv_out[0], argv_out.data());
      std::fprintf(stderr, "hta: cannot start QRYX.EXE\n");
      _exit(2);
    }
    const runtime::ChainResult r = runtime::RunProgram(rt, "MENU.RTM");
    std::fprintf(stderr, "hta: %s\n", r.message.c_str());
    _exit(2);
  }
  g_child = child;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  hta::GiveTerminalBack(terminal, WIFSIGNALED(status));
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "hta: the session's program was ended by signal %d (%s)\n", WTERMSIG(status),
                 strsignal(WTERMSIG(status)));
  }
  if (options.keep_session) {
    std::fprintf(stderr, "hta: session directory kept: %s\n", session_dir.c_str());
  } else {
    fs::remove_all(session_dir, ec);
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
