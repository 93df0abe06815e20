#include "runtime/screen_script.h"

#include <gtest/gtest.h>

#include "platform/console/console.h"
#include "runtime/screen_test_util.h"
#include "runtime/screen_window.h"

namespace runtime {
namespace {

using testing::TrapDetail;

class ScreenScript : public testing::ScreenTest {};

void Show(RunTimeShareBlock& rt, const std::string& script) {
  rt.ScreenScriptVar.fill("");
  rt.ScreenScriptVar[0] = script;
  rt.ScreenOption = 0;
  ShowScreenScript(rt);
}

TEST_F(ScreenScript, WorkAreaRowsStartBelowTheTitleArea) {
  Start("");
  Show(rt, "[M0101]top left[M2071]bottom<>");
  EXPECT_EQ(Row(5), "top left");  // row 1 of the work area
  EXPECT_EQ(Cells(24, 71, 80), "bottom    ");
  // The title area (rows 1-4) and key bar are not touched by the work area.
  Show(rt, "[M2101]beyond the work area<>");
  EXPECT_EQ(Row(25).find("beyond"), std::string::npos);
}

TEST_F(ScreenScript, FilledPlaceholderBlanksAndKeepsTheRow) {
  // "[M0012S45M00@@]" with "@@" filled by the column: blanks 45 columns from
  // column 12 of the current row and leaves the cursor at that column.
  Start("");
  Show(rt, "[M0301]" + std::string(79, 'x') + "<>");
  Show(rt, "[M0301]<>");
  Show(rt, "[M0012S45M0022]Title<>");
  EXPECT_EQ(Row(7), std::string(11, 'x') + std::string(10, ' ') + "Title" + std::string(30, ' ') +
                        std::string(23, 'x'));
  EXPECT_EQ(console::cursor_row(), 6);  // 0-based row of screen row 7
  EXPECT_EQ(console::cursor_col(), 26);  // after "Title" at column 22
}

TEST_F(ScreenScript, AttributesOfTheCommands) {
  Start("");
  Show(rt, "[M0101]a[H]b[B]c[L]d[M0201B]e[H]f<>");
  EXPECT_EQ(Row(5), "abcd");
  EXPECT_EQ(AttrAt(5, 1), console::kAttrNormal);
  EXPECT_EQ(AttrAt(5, 2), console::kAttrHighlighted);
  EXPECT_EQ(AttrAt(5, 3), console::kAttrWarningHighlighted);
  EXPECT_EQ(AttrAt(5, 4), console::kAttrNormal);
  EXPECT_EQ(AttrAt(6, 1), console::kAttrWarning);
  EXPECT_EQ(AttrAt(6, 2), console::kAttrWarningHighlighted);
  // Each script starts normal again.
  Show(rt, "[M0301]g<>");
  EXPECT_EQ(AttrAt(7, 1), console::kAttrNormal);
}

TEST_F(ScreenScript, WindowsClipAndEraseInsideThemselves) {
  Start("");
  Show(rt, "[M0401]" + std::string(80, '.') + "<>");  // screen row 8
  std::int16_t result = -1;
  PopupWindowOpen(rt, "070311221479< Add Inventory Item? >", result);
  EXPECT_EQ(result, 0);
  // Window 07 spans rows 11-14, columns 22-79; its row 1 is screen row 12.
  EXPECT_EQ(Cells(11, 22, 24), "┌──");
  EXPECT_NE(Row(11).find(" Add Inventory Item? "), std::string::npos);
  Show(rt, "[W07BM0102H]This item does not exist in the Inventory Master File. And more.<>");
  EXPECT_EQ(Cells(12, 22, 79), "│ This item does not exist in the Inventory Master File. │");
  // K erases to the window's edge, not across its frame.
  Show(rt, "[W07M0111K]<>");
  EXPECT_EQ(Cells(12, 22, 79), "│ This item" + std::string(46, ' ') + "│");
  // C clears only the window.
  Show(rt, "[W07C]<>");
  EXPECT_EQ(Cells(12, 23, 78), std::string(56, ' '));
  EXPECT_EQ(Row(8), std::string(80, '.'));
  PopupWindowClose(rt, 7);
  EXPECT_EQ(Row(11), "");
  EXPECT_EQ(Row(8), std::string(80, '.'));
}

TEST_F(ScreenScript, WindowsOffTheScreenAreClippedNotRefused) {
  Start("");
  std::int16_t result = -1;
  // Frame at row -2, column -1: its row 3, column 2 is the screen's first cell.
  PopupWindowOpen(rt, "0301-2-10759<Off>", result);
  EXPECT_EQ(result, 1);
  Show(rt, "[W03M0302]x[M2001]far below[M0190]far right[M0101]above<>");
  EXPECT_EQ(Cells(1, 1, 1), "x");
  std::string bottom;
  for (int i = 0; i < 58; ++i) bottom += "─";
  EXPECT_EQ(Cells(7, 1, 59), bottom + "┘");  // the bottom frame, its left end off the screen
  EXPECT_EQ(Row(18), "");                   // text below the window is clipped
  PopupWindowOpen(rt, "020120309999<>", result);
  EXPECT_EQ(result, 1);
  Show(rt, "[W02M0101]y<>");
  EXPECT_EQ(Cells(21, 31, 31), "y");
}

TEST_F(ScreenScript, TitleAreaIsWindowSix) {
  Start("");
  Show(rt, "[W06M0120H]" + CentreText("Halvorick Tessera Accounting", 40) + "[M0274]01<>");
  EXPECT_EQ(Cells(1, 1, 3), "╔══");
  EXPECT_EQ(Cells(2, 27, 54), "Halvorick Tessera Accounting");
  EXPECT_EQ(Cells(3, 75, 76), "01");
  // The next script starts in the work area again.
  Show(rt, "[M0101]work<>");
  EXPECT_EQ(Row(5), "work");
}

TEST_F(ScreenScript, ShowsTheElementsFromScreenOptionUpToTheClosingOne) {
  Start("");
  rt.ScreenScriptVar[0] = "[M0101]Line one";
  rt.ScreenScriptVar[1] = "[M0201]Line two";
  rt.ScreenScriptVar[2] = "[M0301]Prompt<";
  rt.ScreenScriptVar[3] = ">";
  rt.ScreenScriptVar[4] = "[M0401]not shown<>";
  rt.ScreenOption = 1;
  ShowScreenScript(rt);
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(Row(6), "Line two");
  EXPECT_EQ(Row(7), "Prompt");
  EXPECT_EQ(Row(8), "");
  rt.ScreenOption = 61;
  EXPECT_NE(TrapDetail([&] { ShowScreenScript(rt); }), "");
}

TEST_F(ScreenScript, BadScriptDrawsNothing) {
  Start("");
  for (const char* bad : {"[M0101]half drawn[Q]<>", "[M0101]half drawn[W12]<>", "[M0101]no list"}) {
    EXPECT_NE(TrapDetail([&] { Show(rt, bad); }), "") << bad;
    EXPECT_EQ(Row(5), "") << bad;
  }
}

TEST(CentreText, CentresTrimmedText) {
  EXPECT_EQ(CentreText("  Halvorick Tessera Accounting ", 40), "      Halvorick Tessera Accounting      ");
  EXPECT_EQ(CentreText("abc", 6), " abc  ");
  EXPECT_EQ(CentreText("abcdefgh", 4), "abcd");
  EXPECT_EQ(CentreText("x", 0), "");
}

}  // namespace
}  // namespace runtime
