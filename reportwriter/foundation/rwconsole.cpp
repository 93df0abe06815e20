/*
 * Draws on and reads keys from the shared console, adding the report writer's colour rules,
 * teletype output and saved rectangles. Drawing calls pass their colour through map_colour, which
 * looks up the display type in console_settings each time, and then change cells of the console's
 * screen. Scrolling and teletype output instead reuse attributes already on the screen, which need
 * no second mapping. A saved rectangle is coded and then cleared, and restoring clears it again
 * before painting. Key reading needs console_start first.
 */
#include "reportwriter/foundation/rwconsole.h"

#include <algorithm>
#include <vector>

#include "reportwriter/foundation/screenarea.h"

// One object, made on the first call and handed out by reference, so a change to it acts on later
// calls. Cells already drawn keep the attribute they were given.
rw_console_settings& console_settings() {
  static rw_console_settings settings;
  return settings;
}

// --- Keys -----------------------------------------------------------------

int read_key_code() { return console::report_writer_key(console::read_key()); }

int get_key() { return read_key_code(); }

// The readiness test keeps this from waiting. A result of -1 means either that no key was waiting
// or that the key taken has no code of its own.
int key_if_ready() { return console::key_ready() ? read_key_code() : -1; }

void discard_keys() {
  // Draining a key script here would take the answers meant for later prompts, so the headless
  // back end leaves before the loop.
  if (!console::started() || console::backend() == console::Backend::kHeadless) return;
  while (console::key_ready()) console::read_key();
}

// Dropping comes before waiting, so a key typed ahead on a terminal cannot answer a prompt its
// user has not seen yet.
int discard_keys_and_wait() {
  discard_keys();
  return read_key_code();
}

// --- Cursor and colours ---------------------------------------------------

void set_cursor(int row, int col) { console::set_cursor(row, col); }

void set_cursor_shape(int shape) {
  console::set_cursor_shape(shape == kCursorLarge ? console::CursorShape::kLarge
                                                  : console::CursorShape::kUnderline);
}

// Any display type other than kDisplayMonochrome passes the attribute through. On monochrome 0x71,
// blue on light grey, has neither a white foreground nor a black background and so becomes reverse
// video.
console::Attribute map_colour(int attribute) {
  const auto a = static_cast<console::Attribute>(attribute);
  return console_settings().display_type == kDisplayMonochrome ? console::monochrome_attribute(a)
                                                               : a;
}

// --- Text -----------------------------------------------------------------

void write_chars_at(int row, int col, int colour, const char* text, int n) {
  // This must come before the cast below, which would turn a negative n into a huge length. The
  // cursor stays where it was.
  if (n <= 0) return;
  console::put_text(row, col, std::string_view(text, static_cast<std::size_t>(n)),
                    map_colour(colour));
  console::set_cursor(row, col + n);
}

void write_text_at(int row, int col, int colour, std::string_view text) {
  write_chars_at(row, col, colour, text.data(), static_cast<int>(text.size()));
}

void write_text_padded(int row, int col, int end_col, int colour, std::string_view text) {
  // Both end columns count: 10 to 19 is a width of 10, so "Total" fills 10 to 14 and blanks fill
  // 15 to 19. Empty text writes nothing and leaves the whole field to the blanks.
  const int width = end_col - col + 1;
  if (width <= 0) return;
  const int shown = std::min(width, static_cast<int>(text.size()));
  write_chars_at(row, col, colour, text.data(), shown);
  if (shown < width) console::fill_rect(row, col + shown, row, end_col, ' ', map_colour(colour));
}

void put_char_colour(std::uint8_t c, int colour) {
  console::put_cell(console::cursor_row(), console::cursor_col(), c, map_colour(colour));
}

namespace {

// The teletype's line feed: the next row, the whole screen scrolled up
// when the cursor is on the last one.
void tty_line_feed() {
  const int row = console::cursor_row();
  // The column is kept, so a line feed alone moves straight down; tty_put_char adds the return to
  // column 0.
  if (row + 1 < console::kRows) {
    console::set_cursor(row + 1, console::cursor_col());
  } else {
    scroll_rows_up(0, console::kRows - 1);
  }
}

void tty_output(char c) {
  const int row = console::cursor_row();
  const int col = console::cursor_col();
  switch (c) {
    case '\r':
      console::set_cursor(row, 0);
      return;
    case '\n':
      tty_line_feed();
      return;
    case '\b':
      // Backspace only moves the cursor: it erases nothing and stops at column 0 rather than going
      // up a row.
      if (col > 0) console::set_cursor(row, col - 1);
      return;
    case '\a':
      return;
    default:
      break;
  }
  // The attribute comes from the cell being overwritten, so text takes on the colour of the window
  // it runs through. It is already a display attribute and is not mapped again.
  console::put_cell(row, col, static_cast<std::uint8_t>(c), console::cell_at(row, col).attr);
  // The wrap happens as soon as column 79 is written, not when the next character arrives. A
  // character in the last cell of the bottom row therefore scrolls the screen at once, and a
  // newline after exactly 80 characters leaves an empty row.
  if (col + 1 < console::kCols) {
    console::set_cursor(row, col + 1);
  } else {
    // The column is set first because tty_line_feed keeps whatever column it finds.
    console::set_cursor(row, 0);
    tty_line_feed();
  }
}

}  // namespace

void tty_put_char(char c) {
  if (c == '\n') tty_output('\r');
  tty_output(c);
}

void tty_write_text(std::string_view text) {
  for (char c : text) tty_put_char(c);
}

// --- Windows --------------------------------------------------------------

void clear_window(int row1, int col1, int row2, int col2) {
  console::clear_rect(row1, col1, row2, col2);
}

void clear_screen() { console::clear_screen(); }

void clear_row(int row) { clear_window(row, 0, row, console::kCols - 1); }

void fill_window(int row1, int col1, int row2, int col2, int colour) {
  console::fill_rect(row1, col1, row2, col2, ' ', map_colour(colour));
}

void scroll_rows_up(int row1, int row2) {
  row1 = std::max(row1, 0);
  row2 = std::min(row2, console::kRows - 1);
  // Going from the top down, each row is read before it is overwritten: for rows 2 to 5, 3 goes to
  // 2, 4 to 3, 5 to 4, and row 5 is cleared.
  for (int row = row1; row < row2; ++row) {
    for (int col = 0; col < console::kCols; ++col) {
      const console::Cell c = console::cell_at(row + 1, col);
      console::put_cell(row, col, c.ch, c.attr);
    }
  }
  // A range that is empty after the clamping clears nothing; a range of one row is just cleared.
  if (row1 <= row2) clear_row(row2);
}

void scroll_rows_down(int row1, int row2) {
  row1 = std::max(row1, 0);
  row2 = std::min(row2, console::kRows - 1);
  // The order is the reverse of scrolling up. Going from the top down would copy row1 over every
  // row below it.
  for (int row = row2; row > row1; --row) {
    for (int col = 0; col < console::kCols; ++col) {
      const console::Cell c = console::cell_at(row - 1, col);
      console::put_cell(row, col, c.ch, c.attr);
    }
  }
  if (row1 <= row2) clear_row(row1);
}

void recolour_cells(int row, int col, int n, int colour) {
  const console::Attribute a = map_colour(colour);
  for (int k = 0; k < n && col + k < console::kCols; ++k) {
    console::put_cell(row, col + k, console::cell_at(row, col + k).ch, a);
  }
}

void recolour_rect(int row1, int col1, int row2, int col2, int colour) {
  // Corners are inclusive, hence the + 1; with col2 left of col1 the count is zero or less and
  // nothing changes.
  for (int row = row1; row <= row2; ++row) recolour_cells(row, col1, col2 - col1 + 1, colour);
}

void invert_cells(int row, int col, int n) {
  for (int k = 0; k < n && col + k < console::kCols; ++k) {
    const console::Cell c = console::cell_at(row, col + k);
    // 0x88 keeps blink and intensity in place while the two three-bit colours change sides: 0x9E
    // becomes 0x88 | 0x60 | 0x01 = 0xE9. On a colour display a second call brings the first
    // attribute back.
    const int swapped = (c.attr & 0x88) | ((c.attr & 0x07) << 4) | ((c.attr >> 4) & 0x07);
    console::put_cell(row, col + k, c.ch, map_colour(swapped));
  }
}

namespace {

// The tables below fill these members by position, so a change of order here has to be made in
// both of them.
struct box_lines {
  std::uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr box_lines kSingleLine = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr box_lines kDoubleLine = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

}  // namespace

void draw_box(int row1, int col1, int row2, int col2, int style, int colour) {
  const box_lines& b = style == 0 ? kSingleLine : kDoubleLine;
  const console::Attribute a = map_colour(colour);
  // The edges stop one cell short of the corners, which are put separately: for columns 10 to 30
  // the horizontal runs cover 11 to 29. The inside is left as it was.
  console::fill_rect(row1, col1 + 1, row1, col2 - 1, b.horizontal, a);
  console::fill_rect(row2, col1 + 1, row2, col2 - 1, b.horizontal, a);
  console::fill_rect(row1 + 1, col1, row2 - 1, col1, b.vertical, a);
  console::fill_rect(row1 + 1, col2, row2 - 1, col2, b.vertical, a);
  console::put_cell(row1, col1, b.top_left, a);
  console::put_cell(row1, col2, b.top_right, a);
  console::put_cell(row2, col1, b.bottom_left, a);
  console::put_cell(row2, col2, b.bottom_right, a);
}

// --- Saved screen areas ---------------------------------------------------

int save_screen_rect_size(int row1, int col1, int row2, int col2) {
  // Sizing, saving and restoring clip the rectangle in the same way, so they agree on which cells
  // it has.
  return static_cast<int>(screen_area_bound(clip_to_screen({row1, col1, row2, col2})));
}

int save_screen_rect(int row1, int col1, int row2, int col2, std::uint8_t* buffer, int capacity) {
  const screen_area area = clip_to_screen({row1, col1, row2, col2});
  // Coding has to come before the clearing below, or blanks would be saved. A negative capacity
  // counts as 0 instead of turning into a huge size.
  const std::size_t n = encode_screen_area(console::screen(), area, buffer,
                                           static_cast<std::size_t>(std::max(capacity, 0)));
  // The clearing does not depend on how much fitted the buffer.
  if (!area.empty()) clear_window(area.row1, area.col1, area.row2, area.col2);
  return static_cast<int>(n);
}

namespace {

// Gives map_colour an Attribute parameter for use as the decoder's colour function, so restored
// cells follow the current display type.
console::Attribute display_colour(console::Attribute a) { return map_colour(a); }

}  // namespace

void restore_screen_rect(int row1, int col1, int row2, int col2, const std::uint8_t* buffer,
                         int length) {
  const screen_area area = clip_to_screen({row1, col1, row2, col2});
  if (area.empty()) return;
  clear_window(area.row1, area.col1, area.row2, area.col2);
  // The copy is taken after the clearing, so cells that the coded bytes do not reach come back as
  // blanks. Decoding works on this copy, and only cells inside the area are put on the screen.
  console::Screen painted = console::screen();
  decode_screen_area(painted, area, buffer, static_cast<std::size_t>(std::max(length, 0)),
                     display_colour);
  for (int row = area.row1; row <= area.row2; ++row) {
    for (int col = area.col1; col <= area.col2; ++col) {
      const console::Cell& c = painted.at(row, col);
      console::put_cell(row, col, c.ch, c.attr);
    }
  }
}

// --- Start and end --------------------------------------------------------

void console_start(std::string_view program) {
  // A repeated call keeps the running console and does not use the new program name.
  if (!console::started()) console::init(program);
  // NumLock and Ctrl-Break belong to the PC's keyboard and DOS: the
  // terminal's keypad sends its keys as they are, and Ctrl-C arrives as a
  // key, so there is nothing to switch off and nothing to restore.
  console_settings().ctrl_break_checking_was_on = false;
}

void console_stop(console::Leave leave) { console::shutdown(leave); }
