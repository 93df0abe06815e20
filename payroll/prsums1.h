// The driver of PRSUMS1.RTM, the payroll reports program (group 3, tasks 1
// to 4 of the payroll program selections): the payroll summary, the W-2
// forms, the magnetic media and the 941 reports.
//
// It takes the hand-over block, prepares the screen, and then loops: open
// the task's file set, set up the report where the task prints one, run the
// task, and read the task number again when the program selections hand
// control back. The loop ends only when the selections start another
// program.

#ifndef HTA_PAYROLL_PRSUMS1_H_
#define HTA_PAYROLL_PRSUMS1_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "payroll/prcommon.h"

namespace payroll {

// A task module: one procedure without arguments beyond the program's
// values. Null for a task whose module is not in this system yet.
using PRTask = void (*)(PRState& pr);

struct PRTaskEntry {
  std::int16_t task;
  std::string_view title;  // as the program selections name it
  const char* module;      // the task module's name
  std::int16_t report_mode;   // ReportStart's mode; 0: the task sets up its own output
  int printer_entry;          // the task's printer assignment (1-20); 0 with mode 0
  PRTask run;
};

// The tasks of PRSUMS1 (1 to 4).
std::span<const PRTaskEntry> PRSums1Tasks();

// The report set-up before a task: ReportStart with the task's mode and
// printer assignment. False when the user declined (the key then in
// LastKey, ProgramSwitchPR called); otherwise the report's view is started.
bool ReportSetUp(PRState& pr, std::int16_t mode, int printer_entry);

// Runs task `task` as the loop dispatches it: its report set-up, then its
// module; a task without a module says so and leaves as its F10 would; a
// number that is no task of the program says "Program not implemented" and
// shows the selections.
void DispatchTask(PRState& pr, std::int16_t task);

// The start-up of the program, in its order, up to and including
// ScreenInit. REQUIRES: rt.session and its installation loaded.
void PRSums1StartUp(PRState& pr);

// The main loop; never returns (the selections end the program by chaining).
[[noreturn]] void PRSums1MainLoop(PRState& pr);

}  // namespace payroll

#endif  // HTA_PAYROLL_PRSUMS1_H_
