#include "runtime/screen_window.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/screen_test_util.h"

namespace runtime {
namespace {

using WaitWindowTest = testing::ScreenTest;

TEST_F(WaitWindowTest, FramedTextAcrossTheMiddleOfTheScreen) {
  Start("");
  ShowScript(rt, "[M0101]Heading<>");  // row 1 of the work area: screen row 5
  const std::string before = Row(5);
  ASSERT_NE(before.find("Heading"), std::string::npos);
  WaitWindow(rt, "Please Wait...Printing Invoices", 78);
  EXPECT_EQ(Row(5), before) << "the rest of the screen stays";
  EXPECT_EQ(Cells(11, 2, 2), "┌");
  EXPECT_EQ(Cells(11, 79, 79), "┐");
  EXPECT_EQ(Cells(13, 2, 2), "└");
  EXPECT_EQ(Cells(12, 1, 4), " │  ");
  EXPECT_NE(Row(12).find("Please Wait...Printing Invoices"), std::string::npos);

  // A text longer than the window is cut; a width off the screen is kept on it.
  WaitWindow(rt, std::string(100, 'x'), 200);
  EXPECT_EQ(Cells(11, 1, 1), "┌");
  EXPECT_EQ(Cells(12, 2, 79), std::string(78, 'x'));
  EXPECT_EQ(Cells(11, 80, 80), "┐");
}

}  // namespace
}  // namespace runtime
