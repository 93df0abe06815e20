/*
 * Draws into and reads from the flat cell array. Screen::at does no range check, and a column of
 * 80 would land on the next row, so each function here limits its coordinates before calling it.
 */
#include "platform/console/screen.h"

#include <algorithm>

namespace console {

void put_cell(Screen& s, int row, int col, std::uint8_t ch, Attribute attr) {
  if (on_screen(row, col)) s.at(row, col) = {ch, attr};
}

void put_text(Screen& s, int row, int col, std::string_view text, Attribute attr) {
  if (row < 0 || row >= kRows) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The signed sum keeps a start left of the screen negative: "xyz" from column -2 gives -2, -1
    // and 0, so only z is stored.
    const long c = static_cast<long>(col) + static_cast<long>(i);
    if (c >= kCols) break;
    if (c >= 0) s.at(row, static_cast<int>(c)) = {static_cast<std::uint8_t>(text[i]), attr};
  }
}

Cell cell_at(const Screen& s, int row, int col) {
  return on_screen(row, col) ? s.at(row, col) : Cell{};
}

void fill_rect(Screen& s, int top, int left, int bottom, int right, std::uint8_t ch,
               Attribute attr) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kCols - 1);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) s.at(r, c) = {ch, attr};
  }
}

void set_cursor(Screen& s, int row, int col) {
  s.cursor_row = std::clamp(row, 0, kRows - 1);
  s.cursor_col = std::clamp(col, 0, kCols - 1);
}

}  // namespace console
