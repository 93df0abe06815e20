// Saved screen areas: a rectangle of screen cells as a run-length coded
// byte stream, the form in which the report writer saves what lies under a
// window and in which the screen library stores its images.
//
// The stream runs row by row, left to right:
//
//   0xFF a     the following cells have attribute a
//   0xFE n c   n copies of character c (n from 4 up; a run never crosses a row)
//   0xFD c     one cell holding c, where c is 0xFD, 0xFE or 0xFF
//   c          one cell holding c (any other byte)
//
// The coder starts with the current attribute 0, so a stream begins with
// 0xFF unless the first cell's attribute is 0; the attribute carries over
// from one row to the next.
//
// What a caller may rely on:
// - A round trip is exact for every rectangle of every screen when the
//   buffer has screen_area_bound() bytes (4 per cell: an attribute change
//   and an escaped character at every cell).
// - The coder never writes past the capacity it is given: with a shorter
//   buffer it stops after the last cell that fits whole, and the stream it
//   leaves restores those cells.
// - The decoder never reads past the length it is given and never writes
//   outside its rectangle, whatever the bytes hold (a library file may be
//   damaged): a run longer than the rest of its row is cut at the row's end.
#ifndef REPORTWRITER_FOUNDATION_SCREENAREA_H_
#define REPORTWRITER_FOUNDATION_SCREENAREA_H_

#include <cstddef>
#include <cstdint>

#include "platform/console/screen.h"

// A rectangle of cells, corners included.
struct screen_area {
  int row1 = 0;
  int col1 = 0;
  int row2 = 0;
  int col2 = 0;

  bool empty() const { return row2 < row1 || col2 < col1; }
  int rows() const { return empty() ? 0 : row2 - row1 + 1; }
  int cols() const { return empty() ? 0 : col2 - col1 + 1; }
};

inline constexpr std::uint8_t kAreaSetAttribute = 0xFF;
inline constexpr std::uint8_t kAreaRun = 0xFE;
inline constexpr std::uint8_t kAreaLiteral = 0xFD;
inline constexpr int kAreaShortestRun = 4;

// The part of `area` that lies on the 80 x 25 screen.
screen_area clip_to_screen(const screen_area& area);

// Bytes that always hold the coded form of `area`.
std::size_t screen_area_bound(const screen_area& area);

// Codes the cells of `area` of `s` into out[0 .. capacity) and returns the
// bytes written.
// REQUIRES: area lies on the screen (clip_to_screen).
std::size_t encode_screen_area(const console::Screen& s, const screen_area& area,
                               std::uint8_t* out, std::size_t capacity);

// Attribute translation applied to every attribute of a stream as it is
// painted (the display's colour mapping).
using area_colour_map = console::Attribute (*)(console::Attribute);

// Paints the coded cells in[0 .. length) into `area` of `s`, attributes
// through `map` (none: as they stand). Cells the stream does not reach are
// left as they are. Returns the bytes read.
// REQUIRES: area lies on the screen.
std::size_t decode_screen_area(console::Screen& s, const screen_area& area, const std::uint8_t* in,
                               std::size_t length, area_colour_map map = nullptr);

#endif  // REPORTWRITER_FOUNDATION_SCREENAREA_H_
