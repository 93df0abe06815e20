// The error report and the small shared rules of the accounts payable and
// purchase-order invoicing programs: cents rounding and the yes/no letter.
//
// ErrorReport is what a task calls after a file operation whose status it
// does not handle itself (typically above 105 after a keyed search, or not 0
// after RecordRead, RecordAdd or RecordRewrite). It shows which status and
// which file slot failed and then sends the user to the module's menu: it
// does so by raising the error trap (error_trap.h) with the status, so it
// never returns to its caller's next step; the program's driver loop catches
// the trap and shows its program-selection menu with StatusWord holding the
// status. A caller that must clean up first (release a lock, close a report)
// does so before calling it.

#ifndef HTA_SHARED_APLIB_H_
#define HTA_SHARED_APLIB_H_

#include <cstdint>
#include <string>

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

// The message text ErrorReport shows for `status` on file slot `slot`:
// "Error Number " + the status + the status as StatusCodeConvert shows it
// (statuses above 100 are converted, others shown twice) + " occurred! file "
// + the slot, each number with a leading blank (a minus sign when negative).
std::string FileErrorText(std::int16_t status, std::int16_t slot);

// Does nothing when StatusWord is 0. Otherwise shows FileErrorText of
// StatusWord and FileSlot in the message box with the Enter prompt, puts
// StatusWord back to the status it had and raises the error trap with it.
void ErrorReport(runtime::RunTimeShareBlock& rt);

// x rounded to cents, halves away from zero: sign(x) * whole part of
// (|x * 100| + 0.50000000001) / 100. The constant above one half lets
// amounts such as 2.675, whose binary value lies just below the half cent,
// round up as they read.
double FnRound2(double x);

// "Y" for -1, "N" for 0. REQUIRES: flag is -1 or 0, else run-time error 5.
std::string FnYesNo(std::int16_t flag);

}  // namespace shared

#endif  // HTA_SHARED_APLIB_H_
