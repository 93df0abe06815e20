// The report writer's console: its key codes, colours, cursor, text output,
// windows, boxes and saved screen areas, over the suite's 80 x 25 console
// (platform/console).
//
// Rows are 0-24 and columns 0-79; output that falls off the screen is cut
// (never wrapped to the next row, except by the teletype routines, which
// move on as a terminal does). Colours are PC attribute bytes; every colour
// a routine takes goes through map_colour() first, so that a monochrome
// display shows normal or reverse video. Characters are CP437 bytes.
//
// What a caller may rely on:
// - Keys come back in the report writer's numbering (characters 1-255 as
//   themselves, F1 257 ... Alt-K 285, any other key -1; console.h).
// - discard_keys() drops the keys typed ahead on a terminal. Under the
//   headless back end the keys of the key script are typed in answer to
//   what the screen shows, so none count as typed ahead and none are
//   dropped.
// - A save buffer of save_screen_rect_size() bytes holds every rectangle
//   exactly; restore_screen_rect() reads no further than the length the
//   save returned (screenarea.h).
// - The console must be started (console_start) before a key is read;
//   drawing works at any time, into the console's buffer.
#ifndef REPORTWRITER_FOUNDATION_RWCONSOLE_H_
#define REPORTWRITER_FOUNDATION_RWCONSOLE_H_

#include <cstdint>
#include <string_view>

#include "platform/console/console.h"

// The report writer's own key codes (platform/console/keys.h rw_key) and
// the ASCII keys it tests for.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;

// Display types: decided once at start-up.
inline constexpr int kDisplayMonochrome = 1;
inline constexpr int kDisplayColour = 2;

// Cursor shapes for set_cursor_shape.
inline constexpr int kCursorUnderline = 1;
inline constexpr int kCursorLarge = 2;

// Colours of the report writer's screens.
inline constexpr int kColourNormalText = 0x17;   // light grey on blue
inline constexpr int kColourActiveFrame = 0x1F;  // white on blue
inline constexpr int kColourEditing = 0x71;      // blue on light grey

struct rw_console_settings {
  // kDisplayMonochrome or kDisplayColour. A Linux terminal reports no
  // adapter; start-up sets it from the configuration (colour by default).
  int display_type = kDisplayColour;
  int help_key = console::rw_key::kF1;
  int end_key = console::rw_key::kEnd;  // ends a multiple-choice list
  // The system's Ctrl-Break checking as console_start found it. The
  // terminal takes Ctrl-C as a key, so there is none to switch off.
  bool ctrl_break_checking_was_on = false;
};

// The settings of this run (one console per process).
rw_console_settings& console_settings();

// --- Keys -----------------------------------------------------------------

// Waits for a key; its code as above.
int read_key_code();
int get_key();
// The next key's code when one is waiting, else -1.
int key_if_ready();
void discard_keys();
int discard_keys_and_wait();

// --- Cursor and colours ---------------------------------------------------

void set_cursor(int row, int col);
// kCursorLarge: the large (insert-mode) cursor; any other value: underline.
void set_cursor_shape(int shape);
// On a colour display the attribute unchanged; on monochrome a white
// foreground or a black background gives normal video, anything else
// reverse video (intensity and blink kept).
console::Attribute map_colour(int attribute);

// --- Text -----------------------------------------------------------------

// n characters of text at (row, col); the cursor ends after them.
// REQUIRES: text holds n characters.
void write_chars_at(int row, int col, int colour, const char* text, int n);
void write_text_at(int row, int col, int colour, std::string_view text);
// Cells col .. end_col: the text, cut at end_col, then blanks in the colour.
void write_text_padded(int row, int col, int end_col, int colour, std::string_view text);
// One cell at the cursor; the cursor stays.
void put_char_colour(std::uint8_t c, int colour);
// Teletype output at the cursor, keeping each cell's colour: carriage
// return, line feed (preceded by a carriage return), backspace and bell
// act as on a terminal; the line wraps and the screen scrolls up at the
// bottom.
void tty_put_char(char c);
void tty_write_text(std::string_view text);

// --- Windows --------------------------------------------------------------

// Rectangles are given by their corners, both included.
void clear_window(int row1, int col1, int row2, int col2);  // blanks, attribute 7
void clear_screen();
void clear_row(int row);
void fill_window(int row1, int col1, int row2, int col2, int colour);
// Rows row1-row2, columns 0-79, one line up (down); the new line is blank
// with attribute 7.
void scroll_rows_up(int row1, int row2);
void scroll_rows_down(int row1, int row2);
// n cells from (row, col), cut at column 79, take the colour; characters stay.
void recolour_cells(int row, int col, int n, int colour);
void recolour_rect(int row1, int col1, int row2, int col2, int colour);
// Swaps foreground and background of n cells (cut at column 79), keeping
// intensity and blink: 0x17 becomes 0x71.
void invert_cells(int row, int col, int n);
// A frame on the rectangle's border: single line for style 0, double line
// for any other style.
void draw_box(int row1, int col1, int row2, int col2, int style, int colour);

// --- Saved screen areas ---------------------------------------------------

// Bytes that always hold the saved form of the rectangle.
int save_screen_rect_size(int row1, int col1, int row2, int col2);
// Codes the rectangle into buffer[0 .. capacity), then clears it; returns
// the bytes written (a short buffer keeps the cells that fit whole).
int save_screen_rect(int row1, int col1, int row2, int col2, std::uint8_t* buffer, int capacity);
// Clears the rectangle, then paints the coded cells buffer[0 .. length).
void restore_screen_rect(int row1, int col1, int row2, int col2, const std::uint8_t* buffer,
                         int length);

// --- Start and end --------------------------------------------------------

// Starts the console for the program named (messages, snapshots) unless it
// is running already.
void console_start(std::string_view program = "QRYX");
// Gives the terminal back; the screen stays visible unless `leave` says
// otherwise.
void console_stop(console::Leave leave = console::Leave::kKeepScreen);

#endif  // REPORTWRITER_FOUNDATION_RWCONSOLE_H_
