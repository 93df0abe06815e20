/*
 * Checks the error text, the error report, cent rounding and the flag letters. FileErrorText and
 * the two Fn helpers are tested as plain functions, while ErrorReport needs a scripted screen
 * because it shows a message box before it raises. The status and slot travel through rt, so those
 * tests set StatusWord and FileSlot before the call.
 */
#include "shared/aplib.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/error_trap.h"
#include "runtime/message_box.h"
#include "runtime/screen_test_util.h"

namespace shared {
namespace {

// The status is shown twice, the second time converted when it is above 100: 102 gives 62 and 125
// gives 58, while 100 stays 100. Numbers of zero or more carry a leading blank in the sign's
// place, which is why -1 runs together as "-1-1".
TEST(FileErrorText, StatusesAbove100ShowTheirConvertedNumber) {
  struct Case {
    int status, slot;
    const char* text;
  };
  for (const Case& c : {Case{53, 3, "Error Number  53 53 occurred! file  3"},
                        Case{102, 7, "Error Number  102 62 occurred! file  7"},
                        Case{125, 6, "Error Number  125 58 occurred! file  6"},
                        Case{100, 2, "Error Number  100 100 occurred! file  2"},
                        Case{-1, 0, "Error Number -1-1 occurred! file  0"}}) {
    EXPECT_EQ(FileErrorText(static_cast<std::int16_t>(c.status), static_cast<std::int16_t>(c.slot)), c.text);
  }
}

class ErrorReportTest : public runtime::testing::ScreenTest {};

TEST_F(ErrorReportTest, NothingHappensWithoutAStatus) {
  Start("");
  runtime::CommonStrings(rt);
  rt.StatusWord = 0;
  rt.MessageText = "as it was";
  EXPECT_NO_THROW(ErrorReport(rt));
  EXPECT_EQ(rt.MessageText, "as it was");
  EXPECT_EQ(Snapshots().find("Error Number"), std::string::npos);
}

TEST_F(ErrorReportTest, ShowsTheStatusAndSlotThenRaisesTheTrapWithTheStatus) {
  Start("");  // the box waits with nothing left to type: the snapshot shows it
  runtime::CommonStrings(rt);
  rt.StatusWord = 105;
  rt.Files.FileSlot = 3;
  // ErrorReport leaves by throwing, so reaching FAIL means that it returned; the checks after the
  // catch then look at the state it left behind.
  try {
    ErrorReport(rt);
    FAIL() << "ErrorReport returned to its caller";
  } catch (const runtime::ErrorTrap& trap) {
    EXPECT_EQ(trap.number(), 105);
  }
  EXPECT_EQ(rt.StatusWord, 105) << "the status as it was, not the converted number";
  EXPECT_EQ(rt.MessageText, "Error Number  105 62 occurred! file  3");
  EXPECT_NE(Snapshots().find("Error Number  105 62 occurred! file  3"), std::string::npos)
      << "the message box was on the screen while it waited for Enter:\n" << Snapshots();
}

// 2.675 and 1.005 are stored in binary slightly below what they read, so rounding the stored value
// directly could give 2.67 and 1.00. 0.125 is an exact tie, and 0.004999999 must not be lifted to
// a cent.
TEST(FnRound2, RoundsHalfCentsAwayFromZeroAsTheyRead) {
  struct Case {
    double x, rounded;
  };
  for (const Case c : {Case{2.675, 2.68}, Case{-2.675, -2.68}, Case{0.004999999, 0}, Case{-0.004999999, 0},
                       Case{1.005, 1.01}, Case{0.125, 0.13}, Case{10.994999, 10.99}, Case{1234567.895, 1234567.9},
                       Case{0, 0}}) {
    EXPECT_EQ(FnRound2(c.x), c.rounded) << c.x;
  }
}

TEST(FnYesNo, FlagsBecomeLetters) {
  EXPECT_EQ(FnYesNo(-1), "Y");
  EXPECT_EQ(FnYesNo(0), "N");
  // Only -1 and 0 count as flags; another value such as 1 raises an error instead of being taken
  // as true.
  try {
    FnYesNo(1);
    FAIL() << "1 is not a flag";
  } catch (const runtime::ErrorTrap& trap) {
    EXPECT_EQ(trap.number(), runtime::error::kIllegalFunctionCall);
  }
}

}  // namespace
}  // namespace shared
