// The terminal back end: shows the screen buffer through ncurses (wide
// characters) and reads the keyboard itself, byte by byte, through
// KeyDecoder. ncurses only draws: it never reads input, so key decoding is
// ours and the same on every terminal.
//
// The terminal is given back on every way out. Normal ends go through
// shutdown(); fatal signals through on_fatal_signal(), which restores the
// saved terminal modes and the reset strings captured at start (nothing in
// it allocates), shows the last screen, then lets the signal take its course.
// Terminals with an alternate screen (xterm, tmux) lose its contents when
// the program leaves it; to keep the last screen visible after an error it
// is printed again as plain lines on the normal screen.

// Functions, not macros: names like refresh() are ours too.
#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/console/cp437.h"
#include "platform/console/driver.h"
#include "platform/console/key_decoder.h"
#include "platform/console/keys.h"
#include "platform/console/snapshot.h"

namespace console::internal {

namespace {

constexpr int kDefaultEscapeDelayMs = 40;

constexpr std::array<int, 9> kFatalSignals = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                              SIGBUS,  SIGFPE,  SIGILL, SIGABRT};

// Everything the signal handler touches: fixed storage, filled at start.
struct SignalState {
  volatile sig_atomic_t armed = 0;
  termios saved_modes{};
  bool have_saved_modes = false;
  char reset[512] = {};  // attributes off, cursor shown, alternate screen left
  std::size_t reset_length = 0;
  bool reprint = false;  // the normal screen does not show the last screen by itself
  const Screen* screen = nullptr;
  char plain[kPlainLinesCapacity] = {};
  struct sigaction previous[NSIG] = {};
  bool handled[NSIG] = {};
};
SignalState g_signal;
volatile sig_atomic_t g_resized = 0;

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if (g_signal.armed) {
    g_signal.armed = 0;
    if (g_signal.have_saved_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_signal.saved_modes);
    write_all(STDOUT_FILENO, g_signal.reset, g_signal.reset_length);
    if (g_signal.reprint && g_signal.screen) {
      const std::size_t n = render_plain_lines(*g_signal.screen, g_signal.plain, sizeof g_signal.plain);
      write_all(STDOUT_FILENO, g_signal.plain, n);
    }
  }
  sigaction(sig, &g_signal.previous[sig], nullptr);
  errno = saved_errno;
  // A real fault repeats when the handler returns, now reaching the handler
  // there was before (the default, or a sanitizer's). Everything else,
  // including a fault signal sent with kill(), is raised again.
  const bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
  if (fault && info && info->si_code > 0) return;
  raise(sig);
}

void on_resize(int) { g_resized = 1; }

void append_capability(std::string& out, const char* name) {
  const char* s = tigetstr(name);
  if (s != nullptr && s != reinterpret_cast<const char*>(-1)) out += s;
}

bool has_capability(const char* name) {
  const char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0';
}

// The curses colour for each PC colour 0-7.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,
                                                COLOR_CYAN,  COLOR_RED,     COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

class TerminalDriver : public Driver {
 public:
  ~TerminalDriver() override {
    if (term_ != nullptr) delscreen(term_);
  }

  bool start(std::string_view program, const Screen& s, std::string& error) {
    program_ = program;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      error = "no terminal to show the screen on (for a run without one set HTA_CONSOLE=headless)";
      return false;
    }
    // Wide characters need a UTF-8 character type; a plain C locale gets
    // the C.UTF-8 one so that box lines show as box lines.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

    if (const char* d = std::getenv("ESCDELAY"); d && *d) {
      const int ms = std::atoi(d);
      if (ms > 0 && ms <= 1000) escape_delay_ms_ = ms;
    }

    // The handlers to hand a signal back to are the ones from before ncurses
    // put in its own.
    for (int sig : kFatalSignals) sigaction(sig, nullptr, &g_signal.previous[sig]);
    g_signal.have_saved_modes = tcgetattr(STDIN_FILENO, &g_signal.saved_modes) == 0;

    term_ = newterm(nullptr, stdout, stdin);
    if (term_ == nullptr) {
      const char* t = std::getenv("TERM");
      error = std::string("cannot drive a terminal of type \"") + (t ? t : "") + "\"";
      return false;
    }
    set_term(term_);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    typeahead(-1);  // ncurses must never look at the input: it is ours
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);

    // COLORS and COLOR_PAIRS are known only once colour is started.
    if (has_colors() && start_color() == OK) {
      colour_ = COLORS >= 8 && COLOR_PAIRS > 1;
      bright_colours_ = COLORS >= 16;
    }

    std::string reset;
    append_capability(reset, "sgr0");
    append_capability(reset, "cnorm");
    alternate_screen_ = has_capability("rmcup");
    if (alternate_screen_) {
      append_capability(reset, "rmcup");
    } else {
      const char* cup = tigetstr("cup");
      if (cup != nullptr && cup != reinterpret_cast<const char*>(-1)) {
        reset += tiparm(cup, LINES - 1, 0);
      }
      reset += "\r\n";
    }
    reset.resize(std::min(reset.size(), sizeof g_signal.reset));
    std::memcpy(g_signal.reset, reset.data(), reset.size());
    g_signal.reset_length = reset.size();
    g_signal.reprint = alternate_screen_;
    g_signal.screen = &s;

    struct sigaction fatal {};
    fatal.sa_sigaction = on_fatal_signal;
    fatal.sa_flags = SA_SIGINFO;
    sigemptyset(&fatal.sa_mask);
    for (int sig : kFatalSignals) {
      // A signal the caller chose to ignore (nohup) stays ignored.
      if (g_signal.previous[sig].sa_handler == SIG_IGN) continue;
      sigaction(sig, &fatal, nullptr);
      g_signal.handled[sig] = true;
    }
    struct sigaction winch {};
    winch.sa_handler = on_resize;
    sigemptyset(&winch.sa_mask);
    sigaction(SIGWINCH, &winch, &previous_winch_);
    g_signal.armed = 1;
    return true;
  }

  void refresh(const Screen& s) override {
    const int rows = std::min(kRows, LINES);
    const int cols = std::min(kCols, COLS);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const Cell& cell = s.at(r, c);
        if (drawn_valid_ && drawn_.at(r, c) == cell) continue;
        draw_cell(r, c, cell);
        drawn_.at(r, c) = cell;
      }
    }
    drawn_valid_ = true;
    const int visibility = !s.cursor_visible ? 0 : s.cursor_shape == CursorShape::kLarge ? 2 : 1;
    if (visibility != cursor_visibility_) {
      curs_set(visibility);
      cursor_visibility_ = visibility;
    }
    wmove(stdscr, std::min(s.cursor_row, LINES - 1), std::min(s.cursor_col, COLS - 1));
    wrefresh(stdscr);
  }

  int read_key(const Screen& s) override {
    refresh(s);
    if (ahead_ != kNoKey) return std::exchange(ahead_, kNoKey);
    for (;;) {
      int key = decoder_.next(false);
      if (key != kNoKey) return key;
      const int timeout = decoder_.holds_bytes() ? escape_delay_ms_ : -1;
      switch (wait_for_input(timeout, s)) {
        case Input::kBytes:
          break;
        case Input::kQuiet:
          key = decoder_.next(true);
          if (key != kNoKey) return key;
          break;
        case Input::kGone:
          terminal_gone();
      }
    }
  }

  bool key_ready(const Screen& s) override {
    refresh(s);
    if (ahead_ != kNoKey) return true;
    // Take what has arrived without waiting; a lone Escape (or a sequence
    // still coming) is worth the escape delay to tell which it is.
    for (int rounds = 0; rounds < 64; ++rounds) {
      const Input in = wait_for_input(0, s);
      if (in == Input::kGone) terminal_gone();
      if (in == Input::kQuiet) break;
    }
    ahead_ = decoder_.next(false);
    if (ahead_ == kNoKey && decoder_.holds_bytes()) {
      const Input in = wait_for_input(escape_delay_ms_, s);
      if (in == Input::kGone) terminal_gone();
      ahead_ = decoder_.next(in == Input::kQuiet);
    }
    return ahead_ != kNoKey;
  }

  int peek_key(const Screen& s) override { return key_ready(s) ? ahead_ : kNoKey; }

  void shutdown(const Screen& s, Leave leave) override {
    if (term_ == nullptr) return;
    g_signal.armed = 0;
    if (leave == Leave::kClearScreen && !alternate_screen_) {
      // No alternate screen to leave: blank the screen ourselves.
      werase(stdscr);
      wrefresh(stdscr);
    } else {
      refresh(s);
    }
    endwin();
    if (leave == Leave::kKeepScreen && alternate_screen_) {
      char plain[kPlainLinesCapacity];
      const std::size_t n = render_plain_lines(s, plain, sizeof plain);
      std::fflush(stdout);
      write_all(STDOUT_FILENO, plain, n);
    }
    std::fflush(stdout);
    for (int sig : kFatalSignals) {
      if (g_signal.handled[sig]) sigaction(sig, &g_signal.previous[sig], nullptr);
      g_signal.handled[sig] = false;
    }
    sigaction(SIGWINCH, &previous_winch_, nullptr);
    delscreen(term_);
    term_ = nullptr;
  }

 private:
  enum class Input { kBytes, kQuiet, kGone };

  // Waits up to `timeout_ms` (-1: for ever) for terminal input and feeds
  // what arrives to the decoder.
  Input wait_for_input(int timeout_ms, const Screen& s) {
    for (;;) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      const int r = poll(&p, 1, timeout_ms);
      if (r < 0) {
        if (errno != EINTR) return Input::kGone;
        if (g_resized) handle_resize(s);
        continue;
      }
      if (r == 0) return Input::kQuiet;
      char buf[256];
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) {
        decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
        return Input::kBytes;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return Input::kGone;
    }
  }

  void handle_resize(const Screen& s) {
    g_resized = 0;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      resize_term(ws.ws_row, ws.ws_col);
    }
    clearok(curscr, TRUE);
    drawn_valid_ = false;
    refresh(s);
  }

  [[noreturn]] void terminal_gone() {
    std::fprintf(stderr, "%s: the terminal has gone away\n", program_.c_str());
    std::exit(1);
  }

  void draw_cell(int row, int col, const Cell& cell) {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (!colour_ || !colour_look(cell.attr, attrs, pair)) mono_look(cell.attr, attrs, pair);
    wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, col, &cc);  // the bottom-right cell reports ERR yet is drawn
  }

  static void mono_look(Attribute a, attr_t& attrs, short& pair) {
    const Attribute m = monochrome_attribute(a);
    attrs = A_NORMAL;
    if ((m & 0x70) == 0x70) attrs |= A_REVERSE;
    if (m & 0x08) attrs |= A_BOLD;
    if (m & 0x80) attrs |= A_BLINK;
    pair = 0;
  }

  bool colour_look(Attribute a, attr_t& attrs, short& pair) {
    const bool intense = (a & 0x08) != 0;
    short fg = kCursesColour[a & 0x07];
    const short bg = kCursesColour[(a >> 4) & 0x07];
    attrs = A_NORMAL;
    if (intense) {
      if (bright_colours_) {
        fg = static_cast<short>(fg + 8);
      } else {
        attrs |= A_BOLD;
      }
    }
    if (a & 0x80) attrs |= A_BLINK;
    const std::size_t index = static_cast<std::size_t>(fg) * 8 + static_cast<std::size_t>(bg);
    if (pairs_[index] == 0) {
      if (next_pair_ >= COLOR_PAIRS) return false;  // out of pairs: shown as on a mono screen
      init_pair(next_pair_, fg, bg);
      pairs_[index] = next_pair_++;
    }
    pair = pairs_[index];
    return true;
  }

  std::string program_;
  SCREEN* term_ = nullptr;
  Screen drawn_;
  bool drawn_valid_ = false;
  int cursor_visibility_ = -1;
  KeyDecoder decoder_;
  int ahead_ = kNoKey;
  int escape_delay_ms_ = kDefaultEscapeDelayMs;
  bool colour_ = false;
  bool bright_colours_ = false;
  bool alternate_screen_ = false;
  std::array<short, 16 * 8> pairs_{};
  short next_pair_ = 1;
  struct sigaction previous_winch_ {};
};

}  // namespace

std::unique_ptr<Driver> start_terminal_driver(std::string_view program, const Screen& s,
                                              std::string& error) {
  auto driver = std::make_unique<TerminalDriver>();
  if (!driver->start(program, s, error)) return nullptr;
  return driver;
}

}  // namespace console::internal
