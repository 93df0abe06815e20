/*
 * Renders small hand-drawn screens and compares the text line by line. In the split snapshot,
 * index 0 is the heading, 1 the cursor, 2 to 26 the screen rows, 27 the attribute legend and 28 to
 * 52 the grid. The last test measures raw bytes instead, since its line ends are CR LF.
 */
#include "platform/console/snapshot.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace console {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(Snapshot, HeadingCursorAndTwentyFiveLines) {
  Screen s;
  put_text(s, 0, 0, "\xC9\xCD\xBB", kAttrNormal);
  // The explicit length is needed: built from the pointer alone, the view would stop at the zero
  // byte after "a".
  put_text(s, 2, 5, std::string_view("a\0b  ", 5), kAttrNormal);
  put_text(s, 24, 79, "\x11", kAttrNormal);
  set_cursor(s, 12, 40);
  s.cursor_shape = CursorShape::kLarge;
  s.cursor_visible = false;

  const auto lines = lines_of(render_snapshot(s, "demo: end", false));
  ASSERT_EQ(lines.size(), 2u + 25u);
  EXPECT_EQ(lines[0], "=== demo: end ===");
  EXPECT_EQ(lines[1], "cursor 12,40 hidden large");
  EXPECT_EQ(lines[2], "╔═╗");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "     a b");  // 0 shows as a blank; trailing blanks left out
  EXPECT_EQ(lines[26], std::string(79, ' ') + "◄");
}

TEST(Snapshot, AttributeGridNamesEachAttributeOnce) {
  Screen s;
  put_text(s, 0, 2, "HI", kAttrHighlighted);
  put_text(s, 0, 5, "W", kAttrWarning);
  put_text(s, 1, 0, "x", 0x1F);
  put_text(s, 1, 1, "y", kAttrHighlighted);
  put_text(s, 2, 0, "n", kAttrNormal);

  const auto lines = lines_of(render_snapshot(s, "t", true));
  ASSERT_EQ(lines.size(), 2u + 25u + 1u + 25u);
  EXPECT_EQ(lines[27], "attributes .=07 A=0F B=87 C=1F");
  // Letters follow first use, left to right and then down, so 1F on row 1 comes after 87 on row 0.
  EXPECT_EQ(lines[28], "..AA.B");
  EXPECT_EQ(lines[29], "CA");
  EXPECT_EQ(lines[30], "");  // normal cells only
}

TEST(Snapshot, AttributeLettersRunOutGracefully) {
  Screen s;
  // Gives 200 cells distinct attributes, 8 to 207, which is more than there are letters and leaves
  // out the normal 07.
  for (int i = 0; i < 200; ++i) put_cell(s, i / kCols, i % kCols, 'x', static_cast<Attribute>(i + 8));
  const std::string text = render_snapshot(s, "t", true);
  EXPECT_NE(text.find(" ~=others\n"), std::string::npos);
  const auto lines = lines_of(text);
  EXPECT_EQ(lines[28].size(), 80u);
  // Grid row 2 holds cells 160 to 199, which come after the letters have run out.
  EXPECT_EQ(lines[30].back(), '~');
}

TEST(Snapshot, PlainLinesForTheTerminalAfterAnError) {
  Screen s;
  put_text(s, 0, 0, "Error \xCD", 0x4F);
  put_text(s, 1, 1, "x", kAttrNormal);
  char buf[kPlainLinesCapacity];
  const std::size_t n = render_plain_lines(s, buf, sizeof buf);
  const std::string text(buf, n);
  EXPECT_EQ(text.substr(0, 15), "Error ═\r\n x\r\n");
  // The two drawn rows take 11 and 4 bytes; the 23 empty ones are a bare CR LF each.
  EXPECT_EQ(n, 15u + 23u * 2u);

  // A full screen of three-byte glyphs fits the stated capacity.
  Screen full;
  fill_rect(full, 0, 0, kRows - 1, kCols - 1, 0xDB, kAttrNormal);
  // 25 rows of 80 * 3 + 2 bytes make 6050.
  EXPECT_EQ(render_plain_lines(full, buf, sizeof buf), kPlainLinesCapacity);
  // A smaller buffer is never overrun.
  char small[10];
  EXPECT_EQ(render_plain_lines(full, small, sizeof small), sizeof small);
}

}  // namespace
}  // namespace console
