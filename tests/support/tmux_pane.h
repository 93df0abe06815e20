// A terminal for the end-to-end tests: one tmux server of the test's own (its
// own socket, no status line) with one window of a chosen size, in which a
// shell command runs. Keys go in with send-keys (as a terminal sends them),
// text with a real paste, and the screen is read back with capture-pane.
// Waits poll the screen with a timeout; nothing sleeps a fixed time.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace suite_test {

inline bool HaveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

class TmuxPane {
 public:
  // `dir` is a scratch directory of the test (it holds tmux's settings).
  explicit TmuxPane(const std::filesystem::path& dir) : dir_(dir) {
    static int serial = 0;
    socket_ = "hta-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    std::ofstream(dir / "tmux.conf") << "set -g remain-on-exit on\nset -g status off\n";
  }
  ~TmuxPane() {
    Tmux({"kill-server"});
    // The server leaves its socket behind.
    const char* base = std::getenv("TMUX_TMPDIR");
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(base && *base ? base : "/tmp") /
                                ("tmux-" + std::to_string(getuid())) / socket_,
                            ignored);
  }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Runs `shell_command` (sh -c) in a window of cols x rows.
  bool Start(const std::string& shell_command, int cols = 80, int rows = 25) {
    return Tmux({"-f", (dir_ / "tmux.conf").string(), "new-session", "-d", "-x", std::to_string(cols), "-y",
                 std::to_string(rows), "-s", "t", shell_command})
               .status == 0;
  }

  // Keys by tmux's names ("F10", "Escape", "C-s") or as text, all in one
  // send: the terminal writes them at once.
  void Keys(const std::vector<std::string>& names) {
    std::vector<std::string> a = {"send-keys", "-t", "t"};
    a.insert(a.end(), names.begin(), names.end());
    Tmux(a);
  }

  // `text` pasted, as a user pastes it into the window.
  void Paste(const std::string& text) {
    Tmux({"set-buffer", "-b", "paste", "--", text});
    Tmux({"paste-buffer", "-b", "paste", "-d", "-t", "t"});
  }

  void Resize(int cols, int rows) {
    Tmux({"resize-window", "-t", "t", "-x", std::to_string(cols), "-y", std::to_string(rows)});
  }

  std::string Screen() { return Tmux({"capture-pane", "-p", "-t", "t"}).out; }
  // With the cells' looks as SGR escape sequences.
  std::string ScreenWithLooks() { return Tmux({"capture-pane", "-e", "-p", "-t", "t"}).out; }

  // Waits up to 10 s for `done` to hold on the screen.
  bool WaitFor(const std::function<bool(const std::string&)>& done) {
    for (int i = 0; i < 400; ++i) {
      if (done(Screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  bool WaitForText(const std::string& text) {
    return WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; });
  }

 private:
  struct Result {
    int status = -1;
    std::string out;
  };

  // tmux with this test's socket, in a UTF-8 locale, its output collected.
  Result Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-u", "-L", socket_});
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open("/dev/null", O_RDONLY);
      dup2(in, 0);
      dup2(pipe_fds[1], 1);
      close(pipe_fds[0]);
      close(pipe_fds[1]);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("TMUX");
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(pipe_fds[1]);
    Result r;
    char buf[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      r.out.append(buf, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
  }

  std::filesystem::path dir_;
  std::string socket_;
};

// Waits up to 10 s for a file to exist and hold something.
inline bool WaitForFile(const std::filesystem::path& p) {
  for (int i = 0; i < 400; ++i) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec) && std::filesystem::file_size(p, ec) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

}  // namespace suite_test
