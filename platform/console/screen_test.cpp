#include "platform/console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/attribute.h"

namespace console {
namespace {

std::string row_text(const Screen& s, int row) {
  std::string t;
  for (int c = 0; c < kCols; ++c) t += static_cast<char>(s.at(row, c).ch);
  return t;
}

TEST(Screen, StartsBlankWithTheCursorHome) {
  const Screen s;
  for (const Cell& c : s.cells) EXPECT_EQ(c, (Cell{' ', kAttrNormal}));
  EXPECT_EQ(s.cursor_row, 0);
  EXPECT_EQ(s.cursor_col, 0);
  EXPECT_TRUE(s.cursor_visible);
}

TEST(Screen, TextIsClippedNotWrapped) {
  Screen s;
  put_text(s, 3, 77, "ABCDE", kAttrHighlighted);
  EXPECT_EQ(row_text(s, 3).substr(77), "ABC");
  EXPECT_EQ(row_text(s, 4), std::string(80, ' '));  // nothing wrapped onto the next row
  EXPECT_EQ(s.at(3, 79), (Cell{'C', kAttrHighlighted}));

  put_text(s, 5, -2, "xyz", kAttrNormal);  // starts left of the screen
  EXPECT_EQ(row_text(s, 5).substr(0, 2), "z ");

  put_text(s, 25, 0, "gone", kAttrNormal);
  put_text(s, -1, 0, "gone", kAttrNormal);
  put_cell(s, 0, 80, 'q', kAttrNormal);
  put_cell(s, 24, 79, 'L', kAttrReverse);  // the last cell is a cell like any other
  EXPECT_EQ(s.at(24, 79), (Cell{'L', kAttrReverse}));
  EXPECT_EQ(s.cursor_col, 0);  // drawing leaves the cursor alone
}

TEST(Screen, CellsReadBack) {
  Screen s;
  put_text(s, 10, 20, "\xC9\xCD\xBB", 0x1F);
  EXPECT_EQ(cell_at(s, 10, 21), (Cell{0xCD, 0x1F}));
  EXPECT_EQ(cell_at(s, 10, 80), (Cell{' ', kAttrNormal}));  // off the screen: blank
  EXPECT_EQ(cell_at(s, -1, 0), (Cell{' ', kAttrNormal}));
}

TEST(Screen, RectanglesIncludeTheirCornersAndAreClipped) {
  Screen s;
  fill_rect(s, 1, 2, 2, 4, '#', 0x70);
  EXPECT_EQ(row_text(s, 1).substr(0, 6), "  ### ");
  EXPECT_EQ(row_text(s, 2).substr(0, 6), "  ### ");
  EXPECT_EQ(row_text(s, 3).substr(0, 6), "      ");

  fill_rect(s, 23, 78, 30, 90, '*', kAttrNormal);
  EXPECT_EQ(s.at(24, 79).ch, '*');
  EXPECT_EQ(s.at(23, 78).ch, '*');
  EXPECT_EQ(s.at(22, 79).ch, ' ');

  Screen untouched;
  fill_rect(untouched, 5, 5, 4, 10, '!', kAttrNormal);  // bottom above top: empty
  fill_rect(untouched, 5, 5, 6, 4, '!', kAttrNormal);
  EXPECT_EQ(row_text(untouched, 5), std::string(80, ' '));
}

TEST(Screen, CursorIsClampedToTheScreen) {
  Screen s;
  set_cursor(s, 23, 0);
  EXPECT_EQ(s.cursor_row, 23);
  set_cursor(s, 30, -4);
  EXPECT_EQ(s.cursor_row, 24);
  EXPECT_EQ(s.cursor_col, 0);
}

TEST(Attribute, MonochromeDisplayShowsNormalOrReverseVideo) {
  const struct {
    Attribute in;
    Attribute out;
  } cases[] = {
      {0x07, 0x07}, {0x0F, 0x0F}, {0x87, 0x87},
      {0x1F, 0x0F},  // white on blue: normal video, bright
      {0x17, 0x07},  // light grey on blue
      {0x71, 0x70},  // blue on grey: reverse video
      {0x70, 0x70},
      {0x02, 0x07},  // green on black: normal
      {0x9E, 0xF8},  // blinking yellow on blue: reverse, blink and intensity kept
      {0x00, 0x07},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(monochrome_attribute(c.in), c.out) << std::hex << int(c.in);
  }
}

TEST(Attribute, MakeAndTakeApart) {
  EXPECT_EQ(make_attribute(kWhite, kBlue), 0x1F);
  EXPECT_EQ(make_attribute(kBlue, kLightGrey), 0x71);
  EXPECT_EQ(make_attribute(kLightGrey, kBlack, true), kAttrWarning);
  EXPECT_EQ(foreground_of(0x9E), kYellow);
  EXPECT_EQ(background_of(0x9E), kBlue);
  EXPECT_TRUE(blinks(0x9E));
}

}  // namespace
}  // namespace console
