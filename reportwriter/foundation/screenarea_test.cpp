/*
 * Checks the screen area coder in two ways: exact bytes for small hand-made rows, and round trips
 * over random screens and rectangles. The byte tests fix the stored format, which a round trip
 * alone would not, since coder and decoder could change together. Further tests cut the buffer
 * short, feed random bytes to the decoder and give it a length that ends inside a code. These
 * paint onto known filler cells, so a cell that was wrongly touched or wrongly skipped shows up.
 */
#include "reportwriter/foundation/screenarea.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using console::Attribute;
using console::Cell;
using console::Screen;
using Bytes = std::vector<std::uint8_t>;

// One row of cells from characters and one attribute for all.
void put_row(Screen& s, int row, int col, const std::vector<std::uint8_t>& chars, Attribute a) {
  for (std::size_t i = 0; i < chars.size(); ++i) s.at(row, col + static_cast<int>(i)) = Cell{chars[i], a};
}

// Starts with the full bound, so the coder is not cut short, then shrinks to the bytes really
// written so that sizes and contents can be compared directly.
Bytes encode(const Screen& s, const screen_area& area) {
  Bytes out(screen_area_bound(area));
  out.resize(encode_screen_area(s, area, out.data(), out.size()));
  return out;
}

// Looks only inside the area; the cells around it are expected to differ after a partial paint.
bool same_cells(const Screen& a, const Screen& b, const screen_area& area) {
  for (int r = area.row1; r <= area.row2; ++r) {
    for (int c = area.col1; c <= area.col2; ++c) {
      if (!(a.at(r, c) == b.at(r, c))) return false;
    }
  }
  return true;
}

TEST(SavedScreenArea, CodesRowsAsTheFormatSays) {
  const std::uint8_t A = 'A';
  struct Case {
    const char* what;
    std::vector<std::uint8_t> chars;
    std::vector<Attribute> attrs;  // one per cell
    Bytes expected;
  };
  std::vector<Case> cases = {
      {"80 blanks in 0x17", std::vector<std::uint8_t>(80, ' '), std::vector<Attribute>(80, 0x17),
       {0xFF, 0x17, 0xFE, 80, ' '}},
      {"three equal cells stay literal", {A, A, A}, {0, 0, 0}, {A, A, A}},
      {"four make a run", {A, A, A, A}, {0, 0, 0, 0}, {0xFE, 4, A}},
      {"a cell holding 0xFE is escaped", {0xFE}, {0}, {0xFD, 0xFE}},
      {"a new attribute ends a run", {A, A, A, A, A}, {7, 7, 7, 7, 0x70},
       {0xFF, 7, 0xFE, 4, A, 0xFF, 0x70, A}},
      // The escaped cell must not count as part of the run of A's around
      // it: the fourth A is a literal, not a rewrite of "A 0xFD 0xFE".
      {"equal cells either side of an escaped cell", {A, A, A, 0xFE, A, A, A, A},
       {0, 0, 0, 0, 0, 0, 0, 0}, {A, A, A, 0xFD, 0xFE, 0xFE, 4, A}},
      {"escaped cells never form a run", {0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0},
       {0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF}},
  };
  for (const Case& c : cases) {
    Screen s;
    // The cells go into row 5 from column 0, and the area is made exactly as wide as the case.
    // Both vectors therefore need one entry per cell.
    for (std::size_t i = 0; i < c.chars.size(); ++i) s.at(5, static_cast<int>(i)) = Cell{c.chars[i], c.attrs[i]};
    const screen_area area{5, 0, 5, static_cast<int>(c.chars.size()) - 1};
    EXPECT_EQ(encode(s, area), c.expected) << c.what;
  }
}

TEST(SavedScreenArea, RunsEndWithTheRowAndTheAttributeCarriesOver) {
  Screen s;
  put_row(s, 0, 0, {'x', 'x', 'x', 'x', 'x'}, 0x17);
  put_row(s, 1, 0, {'x', 'x', 'x', 'x', 'x'}, 0x17);
  // The second row repeats neither the attribute code nor the first row's run: the result is two
  // runs of 5, not one of 10.
  EXPECT_EQ(encode(s, {0, 0, 1, 4}), (Bytes{0xFF, 0x17, 0xFE, 5, 'x', 0xFE, 5, 'x'}));
}

// Screens with what makes coding hard: long and short runs, runs touching
// escaped characters and attribute changes, the bytes 0xFD-0xFF.
Screen random_screen(std::mt19937& rng) {
  const std::uint8_t chars[] = {'A', 'B', ' ', 0xFD, 0xFE, 0xFF, 0x00, 0xC4};
  const Attribute attrs[] = {0x00, 0x07, 0x17, 0x70, 0x1F, 0x8F};
  // sizeof counts bytes, so it gives the last index only while the array elements are one byte
  // wide.
  std::uniform_int_distribution<int> pick_char(0, sizeof chars - 1);
  std::uniform_int_distribution<int> pick_attr(0, sizeof attrs - 1);
  std::uniform_int_distribution<int> run_length(1, 12);
  std::uniform_int_distribution<int> percent(0, 99);
  Screen s;
  Attribute a = attrs[pick_attr(rng)];
  for (int r = 0; r < console::kRows; ++r) {
    int c = 0;
    while (c < console::kCols) {
      const std::uint8_t ch = chars[pick_char(rng)];
      // About one run in ten asks for a whole row, so that large counts occur too; the loop below
      // cuts it at the row's end.
      int n = percent(rng) < 10 ? console::kCols : run_length(rng);
      for (; n > 0 && c < console::kCols; --n, ++c) {
        // The attribute can change in the middle of equal characters, which must break the run.
        // Otherwise it carries on into the next run and the next row.
        if (percent(rng) < 8) a = attrs[pick_attr(rng)];
        s.at(r, c) = Cell{ch, a};
      }
    }
  }
  return s;
}

screen_area random_area(std::mt19937& rng) {
  std::uniform_int_distribution<int> row(0, console::kRows - 1);
  std::uniform_int_distribution<int> col(0, console::kCols - 1);
  int r1 = row(rng), r2 = row(rng), c1 = col(rng), c2 = col(rng);
  // The corners are put in order, so an area has at least one cell and the tests need no case for
  // an empty one.
  if (r2 < r1) std::swap(r1, r2);
  if (c2 < c1) std::swap(c1, c2);
  return {r1, c1, r2, c2};
}

TEST(SavedScreenArea, EveryRandomScreenComesBackExactly) {
  // A fixed seed repeats the same screens from run to run, so a failing round number can be looked
  // at again. Another standard library may draw other screens from it, because the distributions
  // are not specified exactly.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 400; ++round) {
    const Screen original = random_screen(rng);
    // The first round takes the full screen, which random corners would hardly ever give.
    const screen_area area = round == 0 ? screen_area{0, 0, 24, 79} : random_area(rng);
    const Bytes coded = encode(original, area);
    ASSERT_LE(coded.size(), screen_area_bound(area));

    Screen back;  // blank: every cell must be painted
    // random_screen uses neither '?' nor 0x4E, so a cell the decoder missed cannot match the
    // original by chance.
    for (Cell& c : back.cells) c = Cell{'?', 0x4E};
    // The decoder has to use up the whole stream; stopping early would mean that the two sides
    // disagree on where the last row ends.
    EXPECT_EQ(decode_screen_area(back, area, coded.data(), coded.size()), coded.size());
    ASSERT_TRUE(same_cells(original, back, area)) << "round " << round;
  }
}

TEST(SavedScreenArea, TheWorstScreenNeedsFourBytesACell) {
  Screen s;
  // Neighbouring attributes differ, and column 0 gets 0x71, not the starting 0. So every cell
  // costs two bytes for its attribute and two for the escaped 0xFF.
  for (int c = 0; c < console::kCols; ++c) s.at(0, c) = Cell{0xFF, static_cast<Attribute>(c % 2 ? 0x17 : 0x71)};
  const screen_area row{0, 0, 0, 79};
  const Bytes coded = encode(s, row);
  EXPECT_EQ(coded.size(), 4u * 80);  // more than 3 bytes a cell
  Screen back;
  decode_screen_area(back, row, coded.data(), coded.size());
  EXPECT_TRUE(same_cells(s, back, row));
}

TEST(SavedScreenArea, AShortBufferKeepsWholeCellsAndRestoresThem) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    const Screen original = random_screen(rng);
    const screen_area area = random_area(rng);
    const Bytes full = encode(original, area);
    // Both ends are included, so a capacity of 0 and one that just fits can be drawn too.
    std::uniform_int_distribution<std::size_t> cut(0, full.size());
    const std::size_t capacity = cut(rng);

    Bytes out(capacity + 8, 0xAB);  // guard bytes after the capacity
    // n may be less than the capacity, because a cell of several bytes that does not fit whole is
    // left out.
    const std::size_t n = encode_screen_area(original, area, out.data(), capacity);
    ASSERT_LE(n, capacity);
    for (std::size_t i = capacity; i < out.size(); ++i) ASSERT_EQ(out[i], 0xAB) << "wrote past the buffer";

    // The cells it restores are the first cells of the area, exactly; the
    // rest are not touched.
    const Cell untouched{'?', 0x4E};
    Screen back;
    for (Cell& c : back.cells) c = untouched;
    decode_screen_area(back, area, out.data(), n);
    bool in_prefix = true;
    for (int r = area.row1; r <= area.row2; ++r) {
      for (int c = area.col1; c <= area.col2; ++c) {
        // An unpainted cell holds '?', which no original has, so the first one ends the prefix. A
        // wrongly painted cell ends it as well and then fails the check below, since it is not the
        // filler either.
        if (in_prefix && !(back.at(r, c) == original.at(r, c))) in_prefix = false;
        if (!in_prefix) {
          ASSERT_EQ(back.at(r, c), untouched) << "round " << round;
        }
      }
    }
  }
}

TEST(SavedScreenArea, DamagedBytesNeverPaintOutsideTheArea) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 300);
  const screen_area area{10, 20, 12, 40};
  for (int round = 0; round < 500; ++round) {
    // Heavy in the three code bytes, so that runs and cut-off codes occur.
    Bytes junk(static_cast<std::size_t>(length(rng)));
    // About 96 in 256 bytes are forced to be one of the three codes; the rest may be anything,
    // codes included.
    for (auto& b : junk) b = static_cast<std::uint8_t>(byte(rng) < 96 ? 0xFD + byte(rng) % 3 : byte(rng));
    Screen s;
    for (Cell& c : s.cells) c = Cell{'.', 0x07};
    const std::size_t used = decode_screen_area(s, area, junk.data(), junk.size());
    ASSERT_LE(used, junk.size());
    for (int r = 0; r < console::kRows; ++r) {
      for (int c = 0; c < console::kCols; ++c) {
        const bool inside = r >= area.row1 && r <= area.row2 && c >= area.col1 && c <= area.col2;
        if (!inside) {
          ASSERT_EQ(s.at(r, c), (Cell{'.', 0x07})) << r << "," << c;
        }
      }
    }
  }
}

TEST(SavedScreenArea, DecodingStopsAtTheLengthGiven) {
  // A run whose count and character lie beyond the length is not read.
  const Bytes bytes = {'a', 0xFE, 9, 'z'};
  Screen s;
  // Only 'a' and 0xFE are within the length. The decoder reads the code, finds that its two
  // operands would end at 4, past 2, and returns the length without painting the run.
  EXPECT_EQ(decode_screen_area(s, {0, 0, 0, 9}, bytes.data(), 2), 2u);
  EXPECT_EQ(s.at(0, 0).ch, 'a');
  EXPECT_EQ(s.at(0, 1).ch, ' ');
}

}  // namespace
