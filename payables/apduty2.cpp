#include "payables/apduty2.h"

#include "payables/apchkprn.h"
#include "payables/apchkreg.h"
#include "payables/apchkupd.h"
#include "payables/apcshrpt.h"
#include "payables/apendprd.h"
#include "payables/apjourn.h"
#include "payables/appayinv_task.h"
#include "payables/apvoidck.h"

#include "runtime/chaining.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/numbers.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "shared/aplib_fields.h"
#include "shared/initerr.h"

namespace payables {

namespace {

// The task modules of the program; a task whose module is missing from the
// table answers "Program not implemented".
constexpr APTaskEntry kTasks[] = {
    {5, "APPAYINV", SelectInvoicesForPayment},
    {6, "APCSHRPT", PrintPreCheckRegister},
    {7, "APCHKPRN", PrintCheckRun},
    {8, "APCHKREG", PrintCheckRegister},
    {9, "APCHKUPD", APCHKUPD},
    {10, "APVOIDCK", APVOIDCK},
    {11, "APJOURN", CreateGLJournalEntries},
    {12, "APENDPRD", CloseCurrentPeriod},
};

void RunTask(APState& ap) {
  for (const APTaskEntry& entry : kTasks) {
    if (entry.task == ap.TaskNumber && entry.run != nullptr) {
      entry.run(ap);
      return;
    }
  }
  ShowAPMessage(ap, "Program not implemented");
  ProgramSwitchAP(ap);
}

// Start-up step 6: the hand-over block and the values taken from it.
void ReadBlock(APState& ap) {
  ap.rt.HandOver = runtime::HandOverBlock();
  const runtime::HandOverResult read = runtime::ReadHandOverBlock(ap.rt);
  if (!read.ok()) {
    // Without a block there is no company to work on: say why and go back.
    ShowAPMessage(ap, read.message);
    ap.rt.ProgramToRun = "MENU.RTM";
    ChainToProgram(ap);
  }
  TakeHandOverValues(ap);
}

}  // namespace

std::span<const APTaskEntry> APDuty2Tasks() { return kTasks; }

void APDuty2StartUp(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  shared::ModuleStartUp(rt, ap.keys);  // steps 1-4: keys, key codes, shared strings, key bar, revision
  ReadBlock(ap);
  runtime::ScreenInit(rt);
  shared::DefineFieldsFile2(rt, ap.fields);
  shared::DefineFieldsFile3(rt, ap.fields);
  shared::DefineFieldsFile4(rt, ap.fields);
  shared::DefineFieldsFile5(rt, ap.fields);
  shared::DefineFieldsFile6(rt, ap.fields);
  shared::DefineFieldsFile7(rt, ap.fields);
}

void APDuty2MainLoop(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  for (;;) {
    try {
      runtime::SetHelpFiles(rt, "APHELP", "APERROR");
      runtime::ShowScript(rt, "[W06M0109]<>");
      for (int slot = 1; slot <= 15; ++slot) rt.Files.slots[static_cast<std::size_t>(slot)].SlotOpenMode = 6;
      OpenCompanyFilesAP(ap);
      if (rt.StatusWord == 0) RunTask(ap);
    } catch (const runtime::ErrorTrap& trap) {
      // The trap of every module: the error number in the status word, the
      // error state cleared, and the menu.
      runtime::EnterErrorTrap(rt, trap);
      runtime::ErrorTrapCleanup(rt, -1);
      runtime::ErrorTrapReset(rt);
      try {
        ProgramSwitchAP(ap);
      } catch (const runtime::ErrorTrap& again) {
        // The menu itself failed: nothing is left to show it with.
        runtime::EnterErrorTrap(rt, again);
        rt.ProgramToRun = "MENU.RTM";
        ChainToProgram(ap);
      }
    }
    ap.TaskNumber = static_cast<std::int16_t>(
        runtime::NumberValue(runtime::HandOverCut(rt.HandOver, runtime::handover::kTaskNumber)));
  }
}

}  // namespace payables
