// The console: the 80 x 25 text screen and the keyboard every program uses.
//
// A program calls init() once at start, draws into the screen buffer with
// the calls below, reads keys, and calls shutdown() before it ends or
// starts the next program. Drawing changes only the buffer; the terminal
// shows it at refresh(), which read_key() and key_ready() do first.
//
// Coordinates: rows 0-24 from the top, columns 0-79 from the left. Where a
// text counts from 1, convert with from_one_based(). Drawing off the screen
// is clipped, never an error. Text is CP437 bytes (cp437.h for literals);
// attributes are PC attribute bytes (attribute.h).
//
// Back ends (chosen by init() from the environment; doc/console.md):
//   - terminal: ncurses on the terminal of stdin and stdout (it sets
//     LC_CTYPE to a UTF-8 locale, C.UTF-8 when the user's is not). It is put
//     back as it was on every way out: shutdown(), exit() (atexit), and the
//     signals SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE,
//     SIGILL and SIGABRT (handled, then re-raised).
//   - headless (HTA_CONSOLE=headless, or HTA_KEYSCRIPT set): keys come from
//     a key script (key_script.h) shared by a chain of exec'd programs,
//     and screen snapshots (snapshot.h) go to the file HTA_SNAPSHOT names.
//
// Not thread-safe: the programs are single-threaded.
#pragma once

#include <string_view>

#include "platform/console/attribute.h"
#include "platform/console/cp437.h"
#include "platform/console/key_decoder.h"
#include "platform/console/keys.h"
#include "platform/console/screen.h"

namespace console {

enum class Backend { kTerminal, kHeadless };

// Starts the console; `program` names the program in messages and snapshot
// headings. On a configuration that cannot work (no terminal, a key script
// that is missing or malformed) it writes the reason to stderr and ends the
// process with exit status 2, before the program has done anything.
// REQUIRES: the console is not started.
void init(std::string_view program);

enum class Leave {
  kClearScreen,  // a normal end: the terminal shows what it showed before
  kKeepScreen,   // an end in error: the last screen stays visible
};

// Shows the last screen, writes the closing snapshot (headless) and gives
// the terminal back. A program that ends without calling it (exit() or a
// signal) is treated as kKeepScreen. Call it before exec'ing the next
// program: the key script's descriptor stays open for that program.
// Does nothing when the console is not started.
void shutdown(Leave leave = Leave::kClearScreen);

bool started();
Backend backend();  // REQUIRES: started()

// Which control keys the terminal takes as the prefix keys (the settings'
// choice); kept for a console started later. The headless back end has no
// use for them: its scripts name the keys.
void set_prefix_keys(const PrefixKeys& keys);

// --- Screen ---------------------------------------------------------------

void put_cell(int row, int col, std::uint8_t ch, Attribute attr);
// `text` from (row, col) rightwards, cut at column 79; the cursor stays.
void put_text(int row, int col, std::string_view text, Attribute attr);
Cell cell_at(int row, int col);  // a blank normal cell off the screen
void fill_rect(int top, int left, int bottom, int right, std::uint8_t ch, Attribute attr);
void clear_rect(int top, int left, int bottom, int right);  // blanks, attribute 07
void clear_screen();

void set_cursor(int row, int col);  // clamped to the screen
int cursor_row();
int cursor_col();
void set_cursor_visible(bool visible);
void set_cursor_shape(CursorShape shape);

// The whole buffer, for code that reads many cells (saving screen areas).
const Screen& screen();

struct Place {
  int row;
  int col;
};
// (row, column) counted from 1 as a 0-based place.
constexpr Place from_one_based(int row1, int col1) { return {row1 - 1, col1 - 1}; }

// --- Keyboard -------------------------------------------------------------

// Waits for a key and returns its code (keys.h); never kNoKey (Escape
// before init()).
// Headless with the script used up: see doc/console.md ("When the script
// runs out"); the process ends after a bounded number of such keys.
int read_key();

// True when a key is waiting, so that read_key() would not wait. Headless:
// true while the script has keys left (a used-up script has none ready).
bool key_ready();

// The key that read_key() would return next, without taking it; kNoKey when
// none is waiting. For a look at the keyboard that must leave a typed-ahead
// key to whoever asks next.
int peek_key();

// Shows the buffer on the terminal now (headless: nothing to do).
void refresh();

}  // namespace console
