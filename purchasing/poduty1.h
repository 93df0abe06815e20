// PODUTY1.RTM: purchase-order entry, receipts and the inventory update
// (tasks 1-3 of the PO processing group).
//
// The driver reads the hand-over block once, runs the point-of-sale test
// once, and then turns its task loop: each turn opens the task's file set
// afresh (OpenCompanyFilesPO) and runs the task the block names; every task
// and every error ends in the PO menu (ProgramSwitchPO), which hands the
// next task back to the loop or starts another program.

#ifndef HTA_PURCHASING_PODUTY1_H_
#define HTA_PURCHASING_PODUTY1_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "purchasing/pocommon.h"

namespace purchasing {

// A task of the program: its number and its module; a null module is a task
// not yet in this system.
struct POTaskEntry {
  std::int16_t task;
  std::string_view title;
  void (*run)(POState&);
};
std::span<const POTaskEntry> PODuty1Tasks();

// Start-up: keys, shared strings, the block, the screen, open modes, the
// point-of-sale test.
void PODuty1StartUp(POState& po);

// The task loop; never returns (the program ends in a chain).
[[noreturn]] void PODuty1MainLoop(POState& po);

}  // namespace purchasing

#endif  // HTA_PURCHASING_PODUTY1_H_
