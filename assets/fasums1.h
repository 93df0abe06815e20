// The driver of FASUMS1.RTM, the fixed-assets report program (group 3 of
// the fixed-assets menu): task 1 the depreciation schedules, 2 the
// supporting schedules, 3 the individual disposition schedule, 4 the asset
// list.
//
// It takes the hand-over block and then loops: open the file set, refuse an
// empty asset file, run the task, and read the task number again when the
// program-selection menu hands control back. The loop ends only when the
// menu starts another program.

#ifndef HTA_ASSETS_FASUMS1_H_
#define HTA_ASSETS_FASUMS1_H_

#include <cstdint>
#include <span>

#include "assets/facommon.h"

namespace assets {

using FaTask = void (*)(FAState& fa);

struct FaTaskEntry {
  std::int16_t task;
  const char* title;
  FaTask run;  // null while the task's module is not in this system
};

// Tasks 1-4 of the program.
std::span<const FaTaskEntry> FaSums1Tasks();

// Start-up up to ScreenInit. REQUIRES: rt.session and its installation
// loaded.
void FaSums1StartUp(FAState& fa);

// The task loop; never returns.
[[noreturn]] void FaSums1MainLoop(FAState& fa);

}  // namespace assets

#endif  // HTA_ASSETS_FASUMS1_H_
