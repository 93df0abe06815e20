// PODUTY2.RTM: A/P invoices from purchase orders, the inventory item query
// and the vendor query (tasks 4-6 of the PO processing group).
//
// The driver reads the hand-over block, runs the point-of-sale test once and
// turns its task loop: each turn dispatches the task the block names and,
// when the task returns, takes the task number from the block again (the PO
// menu has written the user's next choice there). An error inside a task
// goes to the PO menu, after which the block is read afresh.

#ifndef HTA_PURCHASING_PODUTY2_H_
#define HTA_PURCHASING_PODUTY2_H_

#include "purchasing/pocommon.h"

namespace purchasing {

// Start-up: keys, shared strings, the block, the screen, open modes, the
// point-of-sale test.
void PODuty2StartUp(POState& po);

// The task loop; never returns (the program ends in a chain).
[[noreturn]] void PODuty2MainLoop(POState& po);

}  // namespace purchasing

#endif  // HTA_PURCHASING_PODUTY2_H_
