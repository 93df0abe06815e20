// The 80 x 25 text screen as a buffer of (CP437 byte, attribute) cells and
// a cursor: what the programs have drawn, readable back at any time.
//
// Rows count 0-24 from the top and columns 0-79 from the left. Anything
// drawn outside the screen is clipped, never wrapped; nothing here fails.
// The back ends show this buffer on a terminal or write it to a snapshot.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/console/attribute.h"

namespace console {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  Attribute attr = kAttrNormal;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape {
  kUnderline,  // the normal text cursor
  kLarge,      // half-height block, used in insert mode
};

struct Screen {
  std::array<Cell, kRows * kCols> cells{};
  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_visible = true;
  CursorShape cursor_shape = CursorShape::kUnderline;

  Cell& at(int row, int col) { return cells[static_cast<std::size_t>(row * kCols + col)]; }
  const Cell& at(int row, int col) const {
    return cells[static_cast<std::size_t>(row * kCols + col)];
  }
};

constexpr bool on_screen(int row, int col) {
  return row >= 0 && row < kRows && col >= 0 && col < kCols;
}

void put_cell(Screen& s, int row, int col, std::uint8_t ch, Attribute attr);

// Writes `text` (CP437) from (row, col) rightwards in one attribute; the
// part past column 79 is dropped. The cursor does not move.
void put_text(Screen& s, int row, int col, std::string_view text, Attribute attr);

// The cell at (row, col); a blank normal cell for a place off the screen.
Cell cell_at(const Screen& s, int row, int col);

// Sets every cell of the rectangle (corners included, clipped to the
// screen; empty when bottom < top or right < left).
void fill_rect(Screen& s, int top, int left, int bottom, int right, std::uint8_t ch,
               Attribute attr);

// Moves the cursor; a place off the screen is clamped to the nearest cell.
void set_cursor(Screen& s, int row, int col);

}  // namespace console
