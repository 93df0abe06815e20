/*
 * Dispatches tasks 4 to 6 by number, turn after turn, setting the help files again before each
 * one. A task either returns or throws an ErrorTrap; on both paths the next task number comes from
 * the hand-over block before the loop turns.
 */
#include "purchasing/poduty2.h"

#include "purchasing/poapqry.h"
#include "purchasing/poframe.h"
#include "purchasing/poinvqry.h"
#include "purchasing/popost.h"
#include "runtime/chaining.h"
#include "runtime/error_trap.h"
#include "runtime/hand_over.h"
#include "runtime/numbers.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"

namespace purchasing {

namespace {

void RunTask(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  switch (po.TaskNumber) {
    case 4:
      EnterPayablesInvoices(po);
      return;
    case 5:
      // Task 5 is the one whose files are opened here; a nonzero status skips the query and the
      // loop moves on to the block's next task.
      OpenCompanyFilesPO(po);
      if (rt.StatusWord == 0) QueryInventoryItems(po);
      return;
    case 6:
      QueryPayablesVendors(po);
      return;
    default:
      POTaskUnknown(po);
  }
}

}  // namespace

void PODuty2StartUp(POState& po) {
  po.RunningProgram = "PODUTY2.RTM";
  POProgramStartUp(po);
}

void PODuty2MainLoop(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  for (;;) {
    try {
      runtime::ShowScript(rt, "[W06M0109]<>");
      runtime::SetHelpFiles(rt, "POHELP", "POERROR");
      RunTask(po);
    } catch (const runtime::ErrorTrap& trap) {
      // The error number in the status word, the error state cleared, the
      // PO menu; then the block is read again for the task it hands back.
      runtime::EnterErrorTrap(rt, trap);
      runtime::ErrorTrapCleanup(rt, -1);
      runtime::ErrorTrapReset(rt);
      ProgramSwitchPO(po);
      ReadPOBlock(po);
      // ReadPOBlock has just read the block, so the cut below is skipped.
      continue;
    }
    po.TaskNumber = static_cast<std::int16_t>(
        runtime::NumberValue(runtime::HandOverCut(rt.HandOver, runtime::handover::kTaskNumber)));
  }
}

}  // namespace purchasing
