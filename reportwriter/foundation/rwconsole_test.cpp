/*
 * Draws through the console calls and then reads characters and attributes back from the headless
 * console's cell buffer, so each check is on what ended up on the screen. The fixture blanks that
 * buffer and resets the settings before each test, which is why expected rows can count on blanks
 * wherever a test wrote nothing. The two key tests start the console on a key script with type()
 * and compare the codes that come back, in order.
 */
#include "reportwriter/foundation/rwconsole.h"

#include <gtest/gtest.h>

#include <vector>

#include "reportwriter/foundation/screen_test_support.h"

namespace {

using console::Cell;

class RwConsole : public HeadlessScreenTest {};

TEST_F(RwConsole, MonochromeShowsNormalOrReverseVideo) {
  struct Case {
    int attribute;
    int colour;      // what a colour display shows
    int monochrome;  // what a monochrome display shows
  };
  const Case cases[] = {
      {0x1F, 0x1F, 0x0F},  // white on blue: normal video, intensity kept
      {0x71, 0x71, 0x70},  // blue on grey: reverse video
      {0x17, 0x17, 0x07},
      {0x40, 0x40, 0x70},  // black on red
      {0x8C, 0x8C, 0x8F},  // black background: normal, blink and intensity kept
  };
  for (const Case& c : cases) {
    // The display type changes between two calls with the same attribute, so map_colour has to
    // look at the setting each time it is called.
    console_settings().display_type = kDisplayColour;
    EXPECT_EQ(map_colour(c.attribute), c.colour) << std::hex << c.attribute;
    console_settings().display_type = kDisplayMonochrome;
    EXPECT_EQ(map_colour(c.attribute), c.monochrome) << std::hex << c.attribute;
  }
}

TEST_F(RwConsole, InvertSwapsForegroundAndBackgroundUpToTheLastColumn) {
  fill_window(3, 70, 3, 79, 0x17);
  // 0x9E is blink 0x80, background 1, intensity 0x08 and foreground 6. Swapping just the two
  // three-bit colours gives 0x80 + 0x60 + 0x08 + 0x01 = 0xE9.
  recolour_cells(3, 72, 1, 0x9E);  // blinking yellow on blue
  // Twenty cells from column 70 would reach column 89; only the ten up to column 79 exist.
  invert_cells(3, 70, 20);
  EXPECT_EQ(attr_at(3, 70), 0x71);
  EXPECT_EQ(attr_at(3, 72), 0xE9);  // blink and intensity stay where they are
  EXPECT_EQ(attr_at(3, 79), 0x71);
  EXPECT_EQ(attr_at(4, 0), console::kAttrNormal);  // nothing wrapped to the next row
}

TEST_F(RwConsole, PaddedTextIsCutAtTheEndColumnOrPaddedToIt) {
  write_text_at(2, 0, 0x07, "0123456789");
  // The end column is included: columns 2 to 5 are four cells, "ab" and two blanks.
  write_text_padded(2, 2, 5, 0x17, "ab");
  EXPECT_EQ(row_text(2), "01ab  6789");
  EXPECT_EQ(attr_at(2, 5), 0x17);
  EXPECT_EQ(attr_at(2, 6), 0x07);

  write_text_padded(2, 2, 5, 0x70, "LONGER TEXT");
  EXPECT_EQ(row_text(2), "01LONG6789");  // no blank after the end column
  EXPECT_EQ(attr_at(2, 6), 0x07);
  EXPECT_EQ(console::cursor_col(), 6);
}

TEST_F(RwConsole, BoxesUseTheSingleOrDoubleLines) {
  // The corners are part of the box, so it covers columns 1 to 6, and the expected rows start with
  // the untouched blank of column 0.
  draw_box(1, 1, 4, 6, 0, 0x17);
  EXPECT_EQ(row_text(1), "\x20\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(row_text(2), "\x20\xB3    \xB3");
  EXPECT_EQ(row_text(4), "\x20\xC0\xC4\xC4\xC4\xC4\xD9");
  draw_box(1, 1, 4, 6, 1, 0x1F);
  EXPECT_EQ(row_text(1), "\x20\xC9\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(row_text(4), "\x20\xC8\xCD\xCD\xCD\xCD\xBC");
  EXPECT_EQ(attr_at(3, 6), 0x1F);
}

TEST_F(RwConsole, ScrollingMovesOnlyTheRowsGiven) {
  for (int r = 0; r < 5; ++r) write_text_at(r, 0, 0x17, std::string(1, static_cast<char>('a' + r)));
  scroll_rows_up(1, 3);
  EXPECT_EQ(row_text(0), "a");
  EXPECT_EQ(row_text(1), "c");
  EXPECT_EQ(row_text(2), "d");
  EXPECT_EQ(row_text(3), "");
  EXPECT_EQ(attr_at(3, 0), console::kAttrNormal);
  EXPECT_EQ(row_text(4), "e");
  // Rows 0 to 2 hold a, c, d at this point. Moving them down drops d, and row 3 was already blank.
  scroll_rows_down(0, 2);
  EXPECT_EQ(row_text(0), "");
  EXPECT_EQ(row_text(1), "a");
  EXPECT_EQ(row_text(2), "c");
  EXPECT_EQ(row_text(3), "");
}

TEST_F(RwConsole, TeletypeKeepsColoursAndMovesOnAsATerminalDoes) {
  fill_window(23, 0, 24, 79, 0x17);
  write_text_at(0, 0, 0x07, "top");
  set_cursor(23, 78);
  // x and y fill columns 78 and 79, z wraps to row 24, and the line feed there scrolls everything
  // up one row before q is written.
  tty_write_text("xyz\nq");
  EXPECT_EQ(row_text(22, 78), "xy");  // the screen scrolled once at the bottom
  EXPECT_EQ(row_text(23), "z");
  EXPECT_EQ(row_text(24), "q");       // the line feed went back to column 0
  EXPECT_EQ(attr_at(23, 0), 0x17);    // the cell's own colour
  EXPECT_EQ(console::cursor_row(), 24);
  EXPECT_EQ(console::cursor_col(), 1);
  EXPECT_EQ(row_text(0), "");  // "top" scrolled off
}

TEST_F(RwConsole, SavingClearsTheRectangleAndRestoringPaintsItBack) {
  for (int r = 5; r <= 8; ++r) write_text_at(r, 0, 0x17 + r, "line of text " + std::to_string(r));
  // The copy has to be taken before the save, because saving blanks the rectangle.
  std::vector<Cell> before(console::screen().cells.begin(), console::screen().cells.end());
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(save_screen_rect_size(5, 2, 7, 9)));
  const int n = save_screen_rect(5, 2, 7, 9, buffer.data(), static_cast<int>(buffer.size()));
  EXPECT_GT(n, 0);
  EXPECT_EQ(row_text(6), "li        xt 6");
  EXPECT_EQ(attr_at(6, 2), console::kAttrNormal);
  write_text_at(6, 0, 0x4F, "scribbled over");
  restore_screen_rect(5, 2, 7, 9, buffer.data(), n);
  for (int r = 5; r <= 7; ++r) {
    for (int c = 2; c <= 9; ++c) EXPECT_EQ(console::cell_at(r, c), before[r * 80 + c]) << r << "," << c;
  }
}

TEST_F(RwConsole, KeysComeInTheReportWritersNumbering) {
  type("{F1}{F10}{End}{C-Right}{A-K}{S-Tab}{Home}{C-F1}x{Enter}");
  // The -1 belongs to {C-F1}: a key without a number here is still returned, not skipped, so 'x'
  // comes one call later.
  const std::vector<int> expected = {257, 266, 272, 278, 285, 284, 267, -1, 'x', 13};
  for (int code : expected) EXPECT_EQ(read_key_code(), code);
  EXPECT_EQ(key_if_ready(), -1);  // nothing is waiting
}

TEST_F(RwConsole, ScriptKeysAreNotTypeAheadAndAreNotDropped) {
  type("ab");
  discard_keys();
  EXPECT_EQ(discard_keys_and_wait(), 'a');
  EXPECT_EQ(key_if_ready(), 'b');
}

}  // namespace
