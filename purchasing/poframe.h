// What the drivers of the two PO programs (PODUTY1.RTM, PODUTY2.RTM) share:
// the start-up, the reading of the hand-over block and the answer to a task
// the program does not run.
//
// A caller may assume: every routine that does not run a task ends in the
// PO menu (ProgramSwitchPO), so a task number no menu gives cannot turn a
// driver's loop without input.

#ifndef HTA_PURCHASING_POFRAME_H_
#define HTA_PURCHASING_POFRAME_H_

#include <string_view>

#include "purchasing/pocommon.h"

namespace purchasing {

// Keys, shared strings and revision stamp, the block and its values, the
// screen, open mode 6 on slots 1-20, the point-of-sale test.
void POProgramStartUp(POState& po);

// Reads the block again and takes its values; without a block there is no
// company to work on, so the user is told why and MENU.RTM starts.
void ReadPOBlock(POState& po);

// The box for a task whose module is not yet in this system, then the PO
// menu, as the leave key of a task would.
void POTaskNotYetHere(POState& po, std::string_view title);

// A task number no entry of the program has: a message and the PO menu.
void POTaskUnknown(POState& po);

}  // namespace purchasing

#endif  // HTA_PURCHASING_POFRAME_H_
