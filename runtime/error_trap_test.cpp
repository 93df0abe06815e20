/*
 * Checks the path of a run-time error from the place that raises it, through a driver loop's
 * catch, to the menu. The Driver struct stands in for a program and records what its menu saw.
 * Further tests call the trap steps directly to look at the state between them, and check the
 * wording of reports.
 */
#include "runtime/error_trap.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"

namespace runtime {
namespace {

// A driver loop as every program has it: the task runs inside the catch; a
// trapped error lands in the module's menu with its number in StatusWord.
struct Driver {
  RunTimeShareBlock rt;
  int menu_calls = 0;
  std::int16_t status_seen_by_menu = 0;

  // Takes a plain function pointer, so a task lambda cannot capture anything and works on the
  // share block alone.
  void RunTask(void (*task)(RunTimeShareBlock&)) {
    try {
      task(rt);
    } catch (const ErrorTrap& trap) {
      // The error is recorded before the cleanup clears it; in the reverse order it would still
      // count as being handled when the menu runs.
      EnterErrorTrap(rt, trap);
      ErrorTrapCleanup(rt, -1);
      ErrorTrapReset(rt);
      ProgramSwitch();
    }
  }
  void ProgramSwitch() {
    ++menu_calls;
    // Keeps the status as it was on entry to the menu, apart from what StatusWord holds later.
    status_seen_by_menu = rt.StatusWord;
  }
};

TEST(ErrorTrapTest, LanguageFaultsReachTheTrapWithTheirNumbers) {
  const struct {
    void (*task)(RunTimeShareBlock&);
    std::int16_t number;
  } cases[] = {
      {[](RunTimeShareBlock&) { Cint(70000.0); }, error::kOverflow},
      {[](RunTimeShareBlock&) { CVD("short"); }, error::kIllegalFunctionCall},
      {[](RunTimeShareBlock&) { CheckSubscript(21, 1, 20); }, error::kSubscriptOutOfRange},
      {[](RunTimeShareBlock& rt) {
         HandOverCut(rt.HandOver, HandOverField{120, 10});
       },
       error::kIllegalFunctionCall},
      {[](RunTimeShareBlock&) { RaiseError(error::kPermissionDenied, "options file held"); }, error::kPermissionDenied},
  };
  for (const auto& c : cases) {
    // A fresh driver for each case makes one menu call the right count every time.
    Driver driver;
    driver.RunTask(c.task);
    EXPECT_EQ(driver.menu_calls, 1);
    EXPECT_EQ(driver.status_seen_by_menu, c.number);
    EXPECT_EQ(driver.rt.StatusWord, c.number);
    EXPECT_EQ(driver.rt.error_trap.number, 0) << "cleanup leaves no error being handled";
  }
}

TEST(ErrorTrapTest, ATaskWithoutErrorsNeverReachesTheTrap) {
  Driver driver;
  driver.rt.StatusWord = 0;
  driver.RunTask([](RunTimeShareBlock& rt) { rt.StatusWord = Cint(12.0); });
  EXPECT_EQ(driver.menu_calls, 0);
  EXPECT_EQ(driver.rt.StatusWord, 12);
}

TEST(ErrorTrapTest, TheErrorIsRememberedUntilCleanup) {
  RunTimeShareBlock rt;
  EnterErrorTrap(rt, ErrorTrap(error::kFileNotFound, "APCOMP.D03"));
  EXPECT_EQ(rt.StatusWord, 53);
  EXPECT_EQ(rt.error_trap.number, 53);
  EXPECT_EQ(rt.error_trap.detail, "APCOMP.D03");
  // Passes 0 where the driver passes -1; both must clear the state alike and leave StatusWord
  // alone.
  ErrorTrapCleanup(rt, 0);
  EXPECT_EQ(rt.error_trap.number, 0);
  EXPECT_EQ(rt.error_trap.detail, "");
  EXPECT_EQ(rt.StatusWord, 53);
}

TEST(ErrorTrapTest, AnUntrappedErrorIsReportedInWords) {
  EXPECT_EQ(UntrappedErrorText(ErrorTrap(error::kFileNotFound, "COMP.D@@")),
            "Run-time error 53 (File not found): COMP.D@@");
  // Without a detail the text ends after the name, with no colon.
  EXPECT_EQ(UntrappedErrorText(ErrorTrap(error::kOverflow)), "Run-time error 6 (Overflow)");
  EXPECT_EQ(ErrorNumberText(70), "Permission denied");
  EXPECT_EQ(ErrorNumberText(999), "Unprintable error");
}

}  // namespace
}  // namespace runtime
