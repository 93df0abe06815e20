/*
 * Keeps one screen buffer and at most one driver for the whole process and forwards the console
 * calls to them. Drawing and cursor calls touch only the buffer; the key calls and refresh() pass
 * that buffer to the driver. A null driver means "not started": drawing still works then, but
 * init() replaces the buffer, so whatever was drawn before it is lost.
 */
#include "platform/console/console.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/console/driver.h"
#include "platform/console/headless.h"

namespace console {

namespace {

struct ConsoleState {
  Screen screen;
  std::unique_ptr<internal::Driver> driver;
  Backend backend = Backend::kHeadless;
  // Lives outside the driver, so a choice made before init() or between two runs is not lost.
  PrefixKeys prefix_keys;
  // atexit() registrations cannot be withdrawn, so a second init() after shutdown() must not add
  // another.
  bool exit_hook_set = false;
};

ConsoleState& state() {
  // Never destroyed: the exit hook may still need it while statics go.
  static ConsoleState* s = new ConsoleState;
  return *s;
}

// After an ordinary shutdown() the driver is already gone and this does nothing; only an exit with
// the console still running keeps the screen.
void at_exit() { shutdown(Leave::kKeepScreen); }

[[noreturn]] void refuse(std::string_view program, const std::string& why) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), why.c_str());
  std::exit(2);
}

}  // namespace

void init(std::string_view program) {
  ConsoleState& s = state();
  if (s.driver) return;
  s.screen = Screen{};

  const char* mode = std::getenv(kEnvConsole);
  // An unset variable and an empty one are treated alike: both leave the choice to the key script
  // variables.
  const std::string_view m = mode ? mode : "";
  bool headless;
  if (m == "headless") {
    headless = true;
  } else if (m == "terminal") {
    headless = false;
  } else if (m.empty()) {
    // Either variable is enough: a program started by exec may find only the descriptor its
    // predecessor published.
    headless = std::getenv(kEnvKeyScript) != nullptr || std::getenv(kEnvKeyScriptFd) != nullptr;
  } else {
    refuse(program, std::string(kEnvConsole) + "=" + mode + ": use \"headless\" or \"terminal\"");
  }

  std::string error;
  s.driver = headless ? internal::start_headless_driver(program, error)
                      : internal::start_terminal_driver(program, s.screen, error);
  if (!s.driver) refuse(headless ? std::string(program) : internal::terminal_speaker(program), error);
  s.backend = headless ? Backend::kHeadless : Backend::kTerminal;
  s.driver->set_prefix_keys(s.prefix_keys);
  if (!s.exit_hook_set) {
    std::atexit(at_exit);
    s.exit_hook_set = true;
  }
}

void shutdown(Leave leave) {
  ConsoleState& s = state();
  if (!s.driver) return;
  // Taken out first: a driver that ends the process on the way must not be
  // shut down twice by the exit hook.
  std::unique_ptr<internal::Driver> driver = std::move(s.driver);
  // The state holds no driver by now, so started() is already false while the driver shuts down.
  driver->shutdown(s.screen, leave);
}

void set_prefix_keys(const PrefixKeys& keys) {
  ConsoleState& s = state();
  s.prefix_keys = keys;
  if (s.driver) s.driver->set_prefix_keys(keys);
}

bool started() { return state().driver != nullptr; }
// Keeps its last value after shutdown(), so it does not tell whether a console is running.
Backend backend() { return state().backend; }

void put_cell(int row, int col, std::uint8_t ch, Attribute attr) {
  // The extra Screen argument selects the overload that works on a given buffer; this is no
  // recursion. The wrappers below do the same.
  console::put_cell(state().screen, row, col, ch, attr);
}
void put_text(int row, int col, std::string_view text, Attribute attr) {
  console::put_text(state().screen, row, col, text, attr);
}
Cell cell_at(int row, int col) { return console::cell_at(state().screen, row, col); }
void fill_rect(int top, int left, int bottom, int right, std::uint8_t ch, Attribute attr) {
  console::fill_rect(state().screen, top, left, bottom, right, ch, attr);
}
void clear_rect(int top, int left, int bottom, int right) {
  console::fill_rect(state().screen, top, left, bottom, right, ' ', kAttrNormal);
}
// Corners are inclusive, hence the last row and column rather than the counts.
void clear_screen() { clear_rect(0, 0, kRows - 1, kCols - 1); }

void set_cursor(int row, int col) { console::set_cursor(state().screen, row, col); }
int cursor_row() { return state().screen.cursor_row; }
int cursor_col() { return state().screen.cursor_col; }
void set_cursor_visible(bool visible) { state().screen.cursor_visible = visible; }
void set_cursor_shape(CursorShape shape) { state().screen.cursor_shape = shape; }
const Screen& screen() { return state().screen; }

int read_key() {
  ConsoleState& s = state();
  if (!s.driver) return key::kEscape;  // not started: nothing can be typed
  return s.driver->read_key(s.screen);
}

bool key_ready() {
  ConsoleState& s = state();
  return s.driver && s.driver->key_ready(s.screen);
}

int peek_key() {
  ConsoleState& s = state();
  return s.driver ? s.driver->peek_key(s.screen) : kNoKey;
}

void refresh() {
  ConsoleState& s = state();
  if (s.driver) s.driver->refresh(s.screen);
}

}  // namespace console
