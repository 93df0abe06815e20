/*
 * Drives the report tasks of the fixed-assets program. Start-up reads the hand-over block, and the
 * main loop then opens the company files, checks that an asset exists and runs the task whose
 * number is in fa.TaskNumber. Each task ends by calling ProgramSwitchFA, after which the loop
 * takes the next task number from rt.HandOver. Runtime errors arrive as ErrorTrap exceptions and
 * are handled in the loop.
 */
#include "assets/fasums1.h"

#include "assets/faid.h"
#include "assets/fapa.h"
#include "assets/farptcm1.h"
#include "platform/console/keys.h"
#include "runtime/chaining.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/numbers.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"

namespace assets {

namespace {

void DepreciationSchedules(FAState& fa) {
  DepreciationScheduleMenu(fa);
  ProgramSwitchFA(fa);
}

void SupportingSchedules(FAState& fa) {
  SupportingScheduleMenu(fa);
  ProgramSwitchFA(fa);
}

void DispositionForms(FAState& fa) {
  IndividualDispositionSchedule(fa);
  ProgramSwitchFA(fa);
}

void ListAssetFile(FAState& fa) {
  AssetList(fa);
  ProgramSwitchFA(fa);
}

// Entries are found by their task number, not by their position.
constexpr FaTaskEntry kTasks[] = {
    {1, "Depreciation Schedules", DepreciationSchedules},
    {2, "Supporting Schedules", SupportingSchedules},
    {3, "Individual Disposition Schedule", DispositionForms},
    {4, "Asset List", ListAssetFile},
};

void RunTask(FAState& fa) {
  for (const FaTaskEntry& entry : kTasks) {
    if (entry.task != fa.TaskNumber) continue;
    if (entry.run != nullptr) return entry.run(fa);
    // A task whose module comes later: said, then as if the user had left it.
    ShowFaMessage(fa, "The " + std::string(entry.title) + " is not yet in this system.");
    fa.rt.InputKeyCode = console::key::kF10;
    return ProgramSwitchFA(fa);
  }
  // Reached when no entry matches, for example task 0 or 5; control still goes to the program
  // switch.
  ShowFaMessage(fa, "Program Implementation Error!");
  ProgramSwitchFA(fa);
}

// The asset file must hold an asset before any report runs.
bool AssetFileHasRecords(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  rt.Files.FileSlot = slot::kAssets;
  rt.Files.slots[slot::kAssets].SlotKeyNumber = 1;
  rt.Files.IsamOpCode = 0;
  runtime::IsamOperation(rt);
  // Only a status above 0 counts as an empty file; zero and negative values pass.
  return rt.StatusWord <= 0;
}

}  // namespace

std::span<const FaTaskEntry> FaSums1Tasks() { return kTasks; }

void FaSums1StartUp(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  shared::ModuleStartUp(rt, fa.keys);
  rt.ScreenOption = 0;
  // The block is cleared before the read so that no earlier values remain in it.
  rt.HandOver = runtime::HandOverBlock();
  const runtime::HandOverResult read = runtime::ReadHandOverBlock(rt);
  runtime::ScreenInit(rt);
  // The read result is examined only after ScreenInit, because reporting a failure needs the
  // screen.
  if (!read.ok()) {
    ShowFaMessage(fa, read.message);
    shared::ChainToProgram(rt, "MENU.RTM");
  }
  TakeHandOverValues(fa);
  runtime::SetHelpFiles(rt, "FAHELP", "FAERROR");
}

void FaSums1MainLoop(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  for (;;) {
    try {
      runtime::SetHelpFiles(rt, "FAHELP", "FAERROR");
      rt.ScreenOption = 0;
      runtime::ShowScript(rt, "[W06M0109]    <>");
      // Files are closed and opened again in every pass, so each task starts from a freshly opened
      // set.
      runtime::CloseFiles(rt);
      OpenCompanyFilesFA(fa);
      if (rt.StatusWord == 0) {
        if (!AssetFileHasRecords(fa)) {
          ShowFaMessage(fa, "Asset File is empty, reports cannot be run");
          ProgramSwitchFA(fa);
        } else {
          runtime::ShowScript(rt, "[M0201KH]Please wait while the report program is loading...[L]<>");
          RunTask(fa);
        }
      }
    } catch (const runtime::ErrorTrap& trap) {
      runtime::EnterErrorTrap(rt, trap);
      runtime::ErrorTrapCleanup(rt, -1);
      runtime::ErrorTrapReset(rt);
      // An exception thrown inside a handler is not caught by that handler's own try, so the
      // switch needs this inner one. A second error goes to MENU.RTM instead of trying the switch
      // again.
      try {
        ProgramSwitchFA(fa);
      } catch (const runtime::ErrorTrap& again) {
        runtime::EnterErrorTrap(rt, again);
        shared::ChainToProgram(rt, "MENU.RTM");
      }
    }
    // This also runs after a trapped error, so the next pass uses the number now in the hand-over
    // block.
    fa.TaskNumber = static_cast<std::int16_t>(
        runtime::NumberValue(runtime::HandOverCut(rt.HandOver, runtime::handover::kTaskNumber)));
  }
}

}  // namespace assets
