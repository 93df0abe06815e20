#include "purchasing/poduty1.h"

#include "purchasing/inventory_update.h"
#include "purchasing/poentry.h"
#include "purchasing/poframe.h"
#include "purchasing/receipt_task.h"

#include "runtime/chaining.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/numbers.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "shared/suite_conventions.h"

namespace purchasing {

namespace {

// The tasks of the processing group this program carries; their modules
// come with their own work.
constexpr POTaskEntry kTasks[] = {
    {1, "Enter/Change Purchase Orders", EnterPurchaseOrders},
    {2, "Enter Receipts", EnterReceipts},
    {3, "Update Inventory", UpdateInventory},
};

void RunTask(POState& po) {
  for (const POTaskEntry& entry : kTasks) {
    if (entry.task != po.TaskNumber) continue;
    if (entry.run == nullptr) {
      POTaskNotYetHere(po, entry.title);
    } else {
      entry.run(po);
    }
    return;
  }
  POTaskUnknown(po);
}

}  // namespace

std::span<const POTaskEntry> PODuty1Tasks() { return kTasks; }

void PODuty1StartUp(POState& po) { POProgramStartUp(po); }

void PODuty1MainLoop(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  for (;;) {
    try {
      runtime::ShowScript(rt, "[W06M0109]<>");
      runtime::SetHelpFiles(rt, "POHELP", "POERROR");
      OpenCompanyFilesPO(po);
      if (rt.StatusWord == 0) RunTask(po);
    } catch (const runtime::ErrorTrap& trap) {
      // The trap of every module: the error number in the status word, the
      // error state cleared, and the PO menu.
      runtime::EnterErrorTrap(rt, trap);
      runtime::ErrorTrapCleanup(rt, -1);
      runtime::ErrorTrapReset(rt);
      ProgramSwitchPO(po);
    }
    po.TaskNumber = static_cast<std::int16_t>(
        runtime::NumberValue(runtime::HandOverCut(rt.HandOver, runtime::handover::kTaskNumber)));
  }
}

}  // namespace purchasing
