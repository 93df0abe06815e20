// Numbered screens: the screen library qxtran.idx/qxtran.dat and what the
// report writer does with its screens: paint them, take a choice among a
// screen's items, fill a screen's entry field, page through help, and write
// texts beside items.
//
// Every prompt, menu, message, help page and frame of the report writer is
// a record of the library (screenrecord.h has the layout, doc/screenlib.md
// the source form and the tool that builds it). The library files are
// shipped beside the programs; screen_library_open finds them in the
// current directory, then the program and system directories.
//
// What a caller may rely on:
// - One screen_library holds the whole state of the numbered screens: the
//   offset table, the current screen (loading one replaces the one before),
//   the neighbours of the last help page shown, the text-entry buffer, the
//   screen numbers of the help frame and its two more-pages indicators, the
//   entry-mode word of the line editor and answer_word.
// - Every failure of the library is fatal and goes to the internal_error
//   handler with a place and a kind: (903, the number) for a number the
//   library does not hold, (900, -2) for a short read or a damaged record,
//   (900, -10) when memory runs out. The handler is the report writer's
//   internal-error report and does not return; when none is set, or it
//   does return, a screen_library_failure carrying the two codes is thrown
//   instead, so that nothing ever goes on after such a failure.
// - Keys are read through rwconsole.h; the help key and the end key are its
//   settings.
#ifndef REPORTWRITER_FOUNDATION_SCREENLIB_H_
#define REPORTWRITER_FOUNDATION_SCREENLIB_H_

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "reportwriter/foundation/screenrecord.h"

struct dos_file_layer;

// Results of the choices and entries.
inline constexpr int kScreenEscape = -15;
inline constexpr int kScreenChosen = 1;
inline constexpr int kScreenFinishItem = 10;  // an item of kind kItemFinish
inline constexpr int kScreenTextEntered = 11;
inline constexpr int kScreenMenuSwitch = 12;  // F2 on screen 0

// Places and kinds of the fatal failures.
inline constexpr int kScreenFailurePlace = 900;
inline constexpr int kScreenNumberPlace = 903;
inline constexpr int kFailureRead = -2;
inline constexpr int kFailureNoMemory = -10;

struct screen_library_failure : std::runtime_error {
  screen_library_failure(int c1, int c2);
  int code1;
  int code2;
};

struct screen_library {
  // Reads count bytes of qxtran.dat from offset into out: the bytes read,
  // fewer at the end of the file, or a negative value on an error.
  std::function<int(std::uint32_t offset, std::uint8_t* out, int count)> read_data;
  std::vector<std::uint32_t> offsets;  // by screen number

  // The open qxtran.dat when screen_library_open opened it.
  dos_file_layer* dos = nullptr;
  int data_handle = 0;

  // Set by start-up.
  int help_frame_screen = 28;
  int next_page_screen = 291;      // shown while the page has a next page
  int previous_page_screen = 290;  // shown while it has a previous page
  // The design side's entry-mode word: 0 text, 1 signs anywhere, 2 numeric.
  int entry_mode_word = 0;
  std::function<void(int code1, int code2)> internal_error;

  // The value of the last item chosen.
  std::int16_t answer_word = 0;

  // The current screen.
  int current_number = -1;
  screen_record current;
  // The neighbours of the last help page shown with show_screen.
  std::uint16_t help_previous = 0;
  std::uint16_t help_next = 0;
  // The text typed on the last entry screen, and the room it was given.
  std::string entry_text;
  int entry_capacity = 0;
};

// Opens the library files: reads the index whole and keeps the data file
// open. 1; -4 when a file cannot be opened; -2 when the index cannot be
// read or does not hold what its count says. `dos` must outlive the
// library's use.
int screen_library_open(screen_library& lib, dos_file_layer& dos, std::string_view data_name,
                        std::string_view index_name);
// Closes the data file; the offset table is emptied.
void screen_library_close(screen_library& lib);
// A library held in memory (tests, the building tool's checks). False when
// the index bytes are not an index.
bool screen_library_from_bytes(screen_library& lib, std::vector<std::uint8_t> index,
                               std::vector<std::uint8_t> data);

// The rectangle of a screen and the bytes that save it.
struct screen_rect_block {
  std::uint8_t row1 = 0;
  std::uint8_t col1 = 0;
  std::uint8_t row2 = 0;
  std::uint8_t col2 = 0;
  std::uint16_t save_size = 0;
};

// Paints screen n; for a help page its neighbours become the help
// neighbours.
void show_screen(screen_library& lib, int n);
// Paints screen n and leaves the help neighbours as they are (indicators).
void show_screen_image(screen_library& lib, int n);
// Reads screen n into the current screen without painting it.
void load_screen_definition(screen_library& lib, int n);
// save_size always holds the saved rectangle (4 bytes per cell: see
// rwconsole.h).
void screen_rect(screen_library& lib, int n, screen_rect_block& out);

// screen_choice(n, 0, true).
int ask_on_screen(screen_library& lib, int n);
// Takes a choice on screen n, from item `start` (repainting the screen
// first when asked): kScreenEscape, kScreenChosen (a plain item, and
// always for a help page), kScreenFinishItem, kScreenTextEntered (an
// item's or the entry screen's field filled), kScreenMenuSwitch (F2,
// screen 0 only). answer_word holds the chosen item's value.
int screen_choice(screen_library& lib, int n, int start, bool repaint);
// Edits the entry field of entry screen n into entry_text (kept from the
// last entry when `keep` is set): the line editor's result (lineedit.h),
// kScreenEscape also when n is not an entry screen. flags: lineedit.h.
int screen_text_entry(screen_library& lib, int n, bool keep, int flags);
// Paints entry screen n with `text` in its field (cut at the field's
// length).
void show_entry_screen_text(screen_library& lib, int n, std::string_view text);
// On an item-list screen: writes text after every item of that value (one
// blank after the item's cells). Nothing on other screens.
void put_screen_field(screen_library& lib, int n, int value, std::string_view text);
// Toggles reverse video of every item of that value.
void highlight_screen_field(screen_library& lib, int n, int value);
// Help page `page` in the help frame, paged with Up/PgUp and Down/PgDn,
// left with Escape, which restores what the frame covered.
void show_help_pages(screen_library& lib, int page);
// A fresh, empty text-entry buffer with room for size - 1 characters.
void alloc_entry_buffer(screen_library& lib, int size);

#endif  // REPORTWRITER_FOUNDATION_SCREENLIB_H_
