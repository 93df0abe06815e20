/*
 * Start-up reads the hand-over block into the state first, since the point-of-sale test goes by
 * company code; a task that cannot run gets one message, then the key code set in ToMenu before
 * ProgramSwitchPO picks the next program.
 */
#include "purchasing/poframe.h"

#include <string>

#include "runtime/hand_over.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "shared/ccispos.h"
#include "shared/initerr.h"
#include "shared/suite_conventions.h"

namespace purchasing {

namespace {

void ToMenu(POState& po, std::string_view text) {
  ShowPOMessage(po, text);
  po.rt.InputKeyCode = po.rt.KeyCodeTable[37];
  ProgramSwitchPO(po);
}

}  // namespace

void ReadPOBlock(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  // Emptied before the read, so that no value of an earlier block can remain in it.
  rt.HandOver = runtime::HandOverBlock();
  const runtime::HandOverResult read = runtime::ReadHandOverBlock(rt);
  if (!read.ok()) {
    ShowPOMessage(po, read.message);
    shared::ChainToProgram(rt, "MENU.RTM");
  }
  TakeHandOverValues(po);
}

void POProgramStartUp(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  shared::ModuleStartUp(rt, po.keys);
  ReadPOBlock(po);
  runtime::ScreenInit(rt);
  for (int slot = 1; slot <= 20; ++slot) rt.Files.slots[static_cast<std::size_t>(slot)].SlotOpenMode = 6;
  po.PointOfSale = shared::PointOfSaleInstalled(rt, po.CompanyCode, &po.PointOfSaleDirectory) != 0;
}

void POTaskNotYetHere(POState& po, std::string_view title) {
  ToMenu(po, "The task \"" + std::string(title) + "\" is not yet in this system.");
}

void POTaskUnknown(POState& po) { ToMenu(po, "Program not implemented"); }

}  // namespace purchasing
