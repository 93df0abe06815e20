#include "payroll/prsums1.h"

#include <string>

#include "payroll/pr941.h"
#include "payroll/prlib.h"
#include "payroll/prmagmnu.h"
#include "payroll/prsumm.h"
#include "payroll/prw2.h"
#include "runtime/chaining.h"
#include "runtime/error_trap.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/numbers.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"

namespace payroll {

namespace {

// The task modules come with their own reports; until then a task's entry
// has no module and says so.
constexpr PRTaskEntry kTasks[] = {
    {1, "Payroll Summary", "PRSUMM", 3, 10, PayrollSummary},
    {2, "Print W-2s", "PRW2", 1, 11, PrintW2Forms},
    {3, "Magnetic Media", "PRMAGMNU", 0, 0, MagneticMediaMenu},
    {4, "941 Report", "PR941", 3, 12, Run941Reports},
};

// Start-up step 4: the hand-over block and the values taken from it.
void ReadBlock(PRState& pr) {
  pr.rt.HandOver = runtime::HandOverBlock();
  const runtime::HandOverResult read = runtime::ReadHandOverBlock(pr.rt);
  if (!read.ok()) {
    // Without a block there is no company to work on: say why and go back.
    ShowPRMessage(pr, read.message);
    shared::ChainToProgram(pr.rt, "MENU.RTM");
  }
  TakeHandOverValues(pr);
}

}  // namespace

std::span<const PRTaskEntry> PRSums1Tasks() { return kTasks; }

bool ReportSetUp(PRState& pr, std::int16_t mode, int printer_entry) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  rt.ScreenScriptVar[0].clear();
  const std::string assignment = pr.PrinterAssignments.substr(static_cast<std::size_t>(printer_entry - 1), 1);
  runtime::ReportStart(rt, mode, assignment);
  if (rt.InputKeyCode == runtime::kReportDeclined) {
    rt.InputKeyCode = rt.LastKey;
    ProgramSwitchPR(pr);
    return false;
  }
  runtime::ReportScreenView(rt);
  return true;
}

void DispatchTask(PRState& pr, std::int16_t task) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  for (const PRTaskEntry& entry : kTasks) {
    if (entry.task != task) continue;
    pr.PageCounter = 0;
    if (entry.report_mode != 0 && !ReportSetUp(pr, entry.report_mode, entry.printer_entry)) return;
    if (entry.run != nullptr) {
      entry.run(pr);
      return;
    }
    runtime::ReportTrailer(rt, 0);
    ShowPRMessage(pr, std::string(entry.title) + " is not yet in this system.");
    rt.InputKeyCode = rt.KeyCodeTable[10];  // as the task's F10 - Done
    ProgramSwitchPR(pr);
    return;
  }
  ShowPRMessage(pr, "Program not implemented");
  ProgramSwitchPR(pr);
}

void PRSums1StartUp(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  shared::ModuleStartUp(rt, pr.keys);  // steps 1-3: key codes, shared strings, key bar, start-up routine
  ReadBlock(pr);
  runtime::ModuleFilesCheck(rt);
  pr.ReportDate = pr.RunDate;
  runtime::ScreenInit(rt);
}

void PRSums1MainLoop(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  for (;;) {
    try {
      pr.TaskFlag = 0;
      pr.TaskFlag2 = 0;
      runtime::SetHelpFiles(rt, "PRHELP2", "PRERROR");
      rt.ScreenOption = 0;
      runtime::ShowScript(rt, "[W06M0109]<>");
      OpenCompanyFilesPR(pr);
      PrResetTables(pr);
      if (rt.StatusWord == 0) DispatchTask(pr, pr.TaskNumber);
    } catch (const runtime::ErrorTrap& trap) {
      // The trap of every payroll module: the error number in the status
      // word, the error state cleared, and the program selections.
      runtime::EnterErrorTrap(rt, trap);
      runtime::ErrorTrapCleanup(rt, -1);
      runtime::ErrorTrapReset(rt);
      try {
        ProgramSwitchPR(pr);
      } catch (const runtime::ErrorTrap& again) {
        // The selections themselves failed: nothing is left to show them with.
        runtime::EnterErrorTrap(rt, again);
        ChainToProgramPR(pr, "MENU.RTM");
      }
    }
    pr.TaskNumber = static_cast<std::int16_t>(
        runtime::NumberValue(runtime::HandOverCut(rt.HandOver, runtime::handover::kTaskNumber)));
  }
}

}  // namespace payroll
