// The driver of APDUTY2.RTM, the accounts payable payment cycle and period
// end (tasks 5 to 12 of group 2 of the AP menu).
//
// It takes the hand-over block, prepares the screen and the field table,
// and then loops: open the task's file set, run the task, and read the task
// number again when the program-selection menu hands control back. The loop
// ends only when the menu starts another program.

#ifndef HTA_PAYABLES_APDUTY2_H_
#define HTA_PAYABLES_APDUTY2_H_

#include <cstdint>
#include <span>

#include "payables/apcommon.h"

namespace payables {

// A task module: one procedure without arguments beyond the program's
// values. Null for a task whose module is not in this program yet.
using APTask = void (*)(APState& ap);

struct APTaskEntry {
  std::int16_t task;
  const char* module;  // the task module's name
  APTask run;
};

// The tasks of APDUTY2 (5 to 12) and their modules.
std::span<const APTaskEntry> APDuty2Tasks();

// The start-up of the program, in its order, up to and including ScreenInit
// and the field table. REQUIRES: rt.session and its installation loaded.
void APDuty2StartUp(APState& ap);

// The main loop; never returns (the menu ends the program by chaining).
[[noreturn]] void APDuty2MainLoop(APState& ap);

}  // namespace payables

#endif  // HTA_PAYABLES_APDUTY2_H_
