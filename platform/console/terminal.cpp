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
#include <vector>

#include "platform/console/cp437.h"
#include "platform/console/driver.h"
#include "platform/console/key_decoder.h"
#include "platform/console/keys.h"
#include "platform/console/snapshot.h"
#include "platform/console/terminfo_probe.h"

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

// Set by the console itself: the keys a program read but did not use, in
// hex, for the program it exec's next.
constexpr const char* kEnvTypeAhead = "HTA_TYPEAHEAD";
constexpr std::size_t kTypeAheadLimit = 4096;

std::string to_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes.substr(0, kTypeAheadLimit)) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Anything that is not pairs of hex digits gives nothing.
std::string from_hex(std::string_view hex) {
  std::string out;
  if (hex.size() % 2 != 0 || hex.size() > 2 * kTypeAheadLimit) return out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hex_digit(hex[i]);
    const int lo = hex_digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// `text` broken at blanks into lines of at most `width` characters (a word
// longer than that is cut).
std::vector<std::string> wrap_words(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string word(text.substr(at, end - at));
    at = end + 1;
    while (word.size() > width) {
      if (!line.empty()) lines.push_back(std::exchange(line, {}));
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(std::exchange(line, {}));
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Terminal types that send and understand xterm's sequences, for when this
// host has no terminfo entry of their own (newer terminals often bring one
// that the host lacks): the part of the name before the first "-".
bool speaks_xterm(std::string_view type) {
  const std::string_view family = type.substr(0, type.find('-'));
  for (std::string_view known : {"xterm", "kitty", "alacritty", "foot", "ghostty", "wezterm", "contour"}) {
    if (family == known) return true;
  }
  return false;
}

constexpr const char* kFallbackType = "xterm-256color";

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

    if (!open_terminal(error)) return false;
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

    // Keys the program before this one in the chain read but did not use.
    if (const char* ahead = std::getenv(kEnvTypeAhead)) {
      decoder_.feed(from_hex(ahead));
      unsetenv(kEnvTypeAhead);
    }
    return true;
  }

  void set_prefix_keys(const PrefixKeys& keys) override { decoder_.set_prefix_keys(keys); }

  void refresh(const Screen& s) override {
    if (LINES < kRows || COLS < kCols) wait_for_size();
    draw(s);
  }

  // Shows the buffer, as much of it as the window holds.
  void draw(const Screen& s) {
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
    for (;;) {
      int key = decoder_.next(paused_);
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

  // Reads on, a byte at a time, only as far as the next key: what is not
  // read stays with the terminal for whoever reads next.
  bool key_ready(const Screen& s) override {
    refresh(s);
    for (int rounds = 0; rounds < 64; ++rounds) {
      if (decoder_.peek(paused_) != kNoKey) return true;
      // A lone Escape (or a sequence still coming) is worth the escape delay
      // to tell which it is.
      const bool holding = decoder_.holds_bytes();
      const Input in = wait_for_input(holding ? escape_delay_ms_ : 0, s);
      if (in == Input::kGone) terminal_gone();
      if (in == Input::kQuiet) {
        if (!holding) return false;
        paused_ = true;
        if (decoder_.peek(true) != kNoKey) return true;
        decoder_.next(true);  // what is held makes no key: dropped, not waited on again
        return false;
      }
    }
    return false;
  }

  int peek_key(const Screen& s) override { return key_ready(s) ? decoder_.peek(paused_) : kNoKey; }

  void shutdown(const Screen& s, Leave leave) override {
    if (term_ == nullptr) return;
    g_signal.armed = 0;
    // A program exec'd next takes over the keys read here but not yet used.
    if (const std::string unread = decoder_.unread(); !unread.empty()) {
      setenv(kEnvTypeAhead, to_hex(unread).c_str(), 1);
    } else {
      unsetenv(kEnvTypeAhead);
    }
    if (leave == Leave::kClearScreen && !alternate_screen_) {
      // No alternate screen to leave: blank the screen ourselves.
      werase(stdscr);
      wrefresh(stdscr);
    } else {
      draw(s);  // no waiting for a larger window on the way out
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
      // One byte: the decoder is never more than a key ahead of the program,
      // so that when the program ends or starts the next one of a chain the
      // keys typed after stay with the terminal.
      char byte = 0;
      const ssize_t n = read(STDIN_FILENO, &byte, 1);
      if (n > 0) {
        decoder_.feed(std::string_view(&byte, 1));
        paused_ = false;
        return Input::kBytes;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return Input::kGone;
    }
  }

  void handle_resize(const Screen& s) {
    take_window_size();
    refresh(s);
  }

  // Takes the window's size as the terminal has it now; everything is drawn
  // again at the next refresh.
  void take_window_size() {
    g_resized = 0;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS)) {
      resize_term(ws.ws_row, ws.ws_col);
    }
    clearok(curscr, TRUE);
    drawn_valid_ = false;
  }

  // A window smaller than the screen would cut off its last rows (the key
  // bar, every message) or columns without a word. Instead the window says
  // what it needs, and the program waits until it has it. Keys typed in the
  // meantime are not read: they wait with the terminal.
  void wait_for_size() {
    int shown_rows = -1;
    int shown_cols = -1;
    while (LINES < kRows || COLS < kCols) {
      if (LINES != shown_rows || COLS != shown_cols) {
        show_size_message();
        shown_rows = LINES;
        shown_cols = COLS;
      }
      // Asking for no events still reports a hang-up. The size is looked at
      // again now and then as well as on a resize signal, so that a signal
      // arriving just before the wait is not missed.
      pollfd p{STDIN_FILENO, 0, 0};
      const int r = poll(&p, 1, 200);
      if (r < 0 && errno != EINTR) terminal_gone();
      if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) terminal_gone();
      take_window_size();
    }
    werase(stdscr);
  }

  void show_size_message() {
    const std::string parts[] = {
        "This screen needs a window of " + std::to_string(kCols) + " columns and " + std::to_string(kRows) +
            " rows;",
        "this one has " + std::to_string(COLS) + " columns and " + std::to_string(LINES) + " rows.",
        "Make the window larger to go on.",
        "(In tmux, \"tmux set status off\" gives back the row of its status line.)",
    };
    std::vector<std::string> lines;
    for (const std::string& part : parts) {
      for (std::string& line : wrap_words(part, static_cast<std::size_t>(std::max(COLS, 1)))) {
        lines.push_back(std::move(line));
      }
    }
    werase(stdscr);
    attrset(A_NORMAL);
    const int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
    for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < LINES; ++i) {
      const int left = std::max(0, (COLS - static_cast<int>(lines[i].size())) / 2);
      mvwaddnstr(stdscr, top + static_cast<int>(i), left, lines[i].c_str(), COLS - left);
    }
    curs_set(0);
    cursor_visibility_ = 0;
    wrefresh(stdscr);
  }

  // Starts ncurses on the terminal TERM names. An xterm-like type this host
  // has no entry for is driven as xterm-256color, with a one-line note; a
  // type that cannot place the cursor (dumb, a printing terminal) cannot
  // show the screens and is refused.
  bool open_terminal(std::string& error) {
    const char* env = std::getenv("TERM");
    const std::string type = env != nullptr ? env : "";
    const std::string what_to_set =
        "set TERM to the type of the terminal in use (TERM=xterm-256color for most terminal windows)";
    if (type.empty()) {
      error = "TERM is not set, so the type of this terminal is not known; " + what_to_set;
      return false;
    }
    // Asked first, and newterm() called once: a failed newterm() leaks.
    if (has_terminal_description(type.c_str())) {
      term_ = newterm(type.c_str(), stdout, stdin);
    } else if (speaks_xterm(type) && has_terminal_description(kFallbackType)) {
      term_ = newterm(kFallbackType, stdout, stdin);
      if (term_ != nullptr) {
        std::fprintf(stderr, "%s: no terminal description for TERM=%s here; using %s, whose keys and screen it shares\n",
                     terminal_speaker(program_).c_str(), type.c_str(), kFallbackType);
        // The programs started after this one take it without a note.
        setenv("TERM", kFallbackType, 1);
      }
    }
    if (term_ == nullptr) {
      error = "cannot drive a terminal of type \"" + type + "\": this system has no description of it; " +
              what_to_set + ", or install its terminfo entry";
      return false;
    }
    set_term(term_);
    if (!has_capability("cup")) {
      delscreen(term_);
      term_ = nullptr;
      if (g_signal.have_saved_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_signal.saved_modes);
      error = "a terminal of type \"" + type + "\" cannot place the cursor, so it cannot show the screens; " +
              "run hta in a terminal window or on the console, and " + what_to_set;
      return false;
    }
    return true;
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
  bool paused_ = false;  // the terminal has been quiet since the last byte held
  int escape_delay_ms_ = kDefaultEscapeDelayMs;
  bool colour_ = false;
  bool bright_colours_ = false;
  bool alternate_screen_ = false;
  std::array<short, 16 * 8> pairs_{};
  short next_pair_ = 1;
  struct sigaction previous_winch_ {};
};

}  // namespace

std::string terminal_speaker(std::string_view program) {
  return std::getenv("HTA_SESSION_DIR") != nullptr ? std::string("hta") : std::string(program);
}

std::unique_ptr<Driver> start_terminal_driver(std::string_view program, const Screen& s,
                                              std::string& error) {
  auto driver = std::make_unique<TerminalDriver>();
  if (!driver->start(program, s, error)) return nullptr;
  return driver;
}

}  // namespace console::internal
