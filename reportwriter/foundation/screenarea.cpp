/*
 * Codes a rectangle of cells into the run-length stream and paints such a stream back. The coder
 * works out what a cell will cost before it writes any of it, so running out of room leaves a
 * stream that ends on a whole cell. The decoder checks the remaining length before it reads the
 * operands of a code. Both carry the attribute from row to row but start runs afresh on each row,
 * and a change to either rule has to be made on both sides.
 */
#include "reportwriter/foundation/screenarea.h"

#include <algorithm>

// A rectangle wholly off the screen comes out empty: columns 85 to 90 become 85 to 79.
screen_area clip_to_screen(const screen_area& area) {
  screen_area c;
  c.row1 = std::max(area.row1, 0);
  c.col1 = std::max(area.col1, 0);
  c.row2 = std::min(area.row2, console::kRows - 1);
  c.col2 = std::min(area.col2, console::kCols - 1);
  return c;
}

std::size_t screen_area_bound(const screen_area& area) {
  return static_cast<std::size_t>(area.rows()) * static_cast<std::size_t>(area.cols()) * 4;
}

namespace {

bool needs_escape(std::uint8_t c) { return c >= kAreaLiteral; }

}  // namespace

std::size_t encode_screen_area(const console::Screen& s, const screen_area& area,
                               std::uint8_t* out, std::size_t capacity) {
  std::size_t n = 0;
  int attribute = 0;
  for (int row = area.row1; row <= area.row2 && !area.empty(); ++row) {
    // The character the open run repeats (-1: none) and how many cells it
    // holds so far. An escaped character never starts a run: its two bytes
    // are not the literal bytes a run would take over.
    int previous = -1;
    int count = 0;
    for (int col = area.col1; col <= area.col2; ++col) {
      const console::Cell cell = s.at(row, col);
      const bool new_attribute = cell.attr != attribute;
      const bool repeats = !new_attribute && cell.ch == previous;

      std::size_t need;
      if (repeats) {
        // The second and third equal cells cost a literal byte each; the fourth costs nothing,
        // since the run code takes over the three bytes already there.
        need = count + 1 < kAreaShortestRun ? 1 : 0;
      } else {
        need = (new_attribute ? 2 : 0) + (needs_escape(cell.ch) ? 2 : 1);
      }
      if (n + need > capacity) return n;

      if (repeats) {
        ++count;
        if (count < kAreaShortestRun) {
          out[n++] = cell.ch;
        } else if (count == kAreaShortestRun) {
          // The three literal bytes just written become the run.
          out[n - 3] = kAreaRun;
          out[n - 2] = static_cast<std::uint8_t>(count);
          out[n - 1] = cell.ch;
        } else {
          // A run stays within one row of at most 80 cells, so its count fits the byte.
          out[n - 2] = static_cast<std::uint8_t>(count);
        }
        continue;
      }
      if (new_attribute) {
        out[n++] = kAreaSetAttribute;
        out[n++] = cell.attr;
        attribute = cell.attr;
      }
      if (needs_escape(cell.ch)) {
        out[n++] = kAreaLiteral;
        out[n++] = cell.ch;
        previous = -1;
        count = 0;
      } else {
        out[n++] = cell.ch;
        previous = cell.ch;
        count = 1;
      }
    }
  }
  return n;
}

std::size_t decode_screen_area(console::Screen& s, const screen_area& area, const std::uint8_t* in,
                               std::size_t length, area_colour_map map) {
  std::size_t i = 0;
  // A stream whose first cells have attribute 0 carries no code for it, so the starting value has
  // to go through the map as well.
  console::Attribute attribute = map ? map(0) : 0;
  for (int row = area.row1; row <= area.row2 && !area.empty(); ++row) {
    int col = area.col1;
    while (col <= area.col2) {
      if (i >= length) return i;
      std::uint8_t b = in[i++];
      while (b == kAreaSetAttribute) {
        if (i + 2 > length) return length;  // an attribute for no cell
        attribute = map ? map(in[i]) : in[i];
        b = in[i + 1];
        i += 2;
      }
      int count = 1;
      std::uint8_t ch = b;
      if (b == kAreaRun) {
        if (i + 2 > length) return length;
        count = in[i];
        ch = in[i + 1];
        i += 2;
      } else if (b == kAreaLiteral) {
        if (i + 1 > length) return length;
        ch = in[i++];
      }
      const int cells = std::min(count, area.col2 - col + 1);
      for (int k = 0; k < cells; ++k) s.at(row, col + k) = console::Cell{ch, attribute};
      // Advancing by the full count, not the painted part, ends the row after a run that was too
      // long. A count of 0 paints nothing, but its bytes are used up, so the loop still moves on.
      col += count;
    }
  }
  return i;
}
