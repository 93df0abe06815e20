#include "purchasing/poduty1.h"

#include "runtime/chaining.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/numbers.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "shared/ccispos.h"
#include "shared/initerr.h"
#include "shared/suite_conventions.h"

namespace purchasing {

namespace {

// The tasks of the processing group this program carries; their modules
// come with their own work.
constexpr POTaskEntry kTasks[] = {
    {1, "Enter/Change Purchase Orders", nullptr},
    {2, "Enter Receipts", nullptr},
    {3, "Update Inventory", nullptr},
};

// Every turn that does not run a task ends in the PO menu, so that a task
// number no menu gives cannot turn the loop without input.
void ToMenu(POState& po, std::string_view text) {
  ShowPOMessage(po, text);
  po.rt.InputKeyCode = po.rt.KeyCodeTable[37];
  ProgramSwitchPO(po);
}

void RunTask(POState& po) {
  for (const POTaskEntry& entry : kTasks) {
    if (entry.task != po.TaskNumber) continue;
    if (entry.run == nullptr) {
      ToMenu(po, "The task \"" + std::string(entry.title) + "\" is not yet in this system.");
    } else {
      entry.run(po);
    }
    return;
  }
  ToMenu(po, "Program not implemented");
}

void ReadBlock(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  rt.HandOver = runtime::HandOverBlock();
  const runtime::HandOverResult read = runtime::ReadHandOverBlock(rt);
  if (!read.ok()) {
    // Without a block there is no company to work on: say why and go back.
    ShowPOMessage(po, read.message);
    shared::ChainToProgram(rt, "MENU.RTM");
  }
  TakeHandOverValues(po);
}

}  // namespace

std::span<const POTaskEntry> PODuty1Tasks() { return kTasks; }

void PODuty1StartUp(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  shared::ModuleStartUp(rt, po.keys);
  ReadBlock(po);
  runtime::ScreenInit(rt);
  for (int slot = 1; slot <= 20; ++slot) rt.Files.slots[static_cast<std::size_t>(slot)].SlotOpenMode = 6;
  po.PointOfSale = shared::PointOfSaleInstalled(rt, po.CompanyCode, &po.PointOfSaleDirectory) != 0;
}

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
