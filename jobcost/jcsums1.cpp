/*
 * Dispatches the job cost reports by task number. JcSums1StartUp must run first: it reads the
 * hand-over block and fills the state that JcSums1MainLoop uses on its first pass. Each pass then
 * opens the company files, lets RunJcTask start a report or the totals menu, and takes the next
 * task number from the hand-over block. Errors raised as ErrorTrap are caught in the loop, which
 * sends the user back to the program selections.
 */
#include "jobcost/jcsums1.h"

#include "jobcost/jcestrep.h"
#include "jobcost/jcjobtot.h"
#include "jobcost/jcphatot.h"
#include "jobcost/jcchgrep.h"
#include "jobcost/jcinqrep.h"
#include "jobcost/jcpayrep.h"
#include "jobcost/jcsumrep.h"
#include "platform/console/keys.h"
#include "runtime/chaining.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/menu.h"
#include "runtime/numbers.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"

namespace jobcost {

namespace {

// Searched by the task field, so the order of the rows does not matter here.
constexpr JcTaskEntry kTasks[] = {
    {1, "Job Inquiry Report", JobInquiryReport},
    {2, "Job Cost Estimate Report", JobCostEstimateReport},
    {3, "Change Order Report", ChangeOrderReport},
    {4, "Time Card Edit List", TimeCardEditList},
    {5, "Job Cost Summary Report", JobCostSummaryReport},
};

// Indexed by menu result minus 1, so the rows must stay in the order of the menu lines: result 2,
// the phase code line, runs kTotals[1].
constexpr JcTaskEntry kTotals[] = {
    {1, "Totals By Job Number Report", TotalsByJobReport},
    {2, "Totals By Phase Code Report", TotalsByPhaseReport},
    {3, "Totals By Cost Code Report", TotalsByCostCodeReport},
};

void Run(JCState& jc, const JcTaskEntry& entry) { entry.run(jc); }

void TakeTaskNumber(JCState& jc) {
  jc.TaskNumber = static_cast<std::int16_t>(
      runtime::NumberValue(runtime::HandOverCut(jc.rt.HandOver, runtime::handover::kTaskNumber)));
}

}  // namespace

std::span<const JcTaskEntry> JcSums1Tasks() { return kTasks; }
std::span<const JcTaskEntry> JcTotalsReports() { return kTotals; }

void JcSums1StartUp(JCState& jc) {
  runtime::RunTimeShareBlock& rt = jc.rt;
  shared::ModuleStartUp(rt, jc.keys);
  rt.ScreenOption = 0;
  rt.HandOver = runtime::HandOverBlock();
  const runtime::HandOverResult read = runtime::ReadHandOverBlock(rt);
  runtime::ScreenInit(rt);
  // The result of the read is tested only after ScreenInit, because the message needs a working
  // screen.
  if (!read.ok()) {
    ShowTextMessage(jc, read.message);
    shared::ChainToProgram(rt, "MENU.RTM", shared::LoadingText::kJobCost);
  }
  TakeHandOverValues(jc);
}

void TotalsReportMenu(JCState& jc) {
  runtime::RunTimeShareBlock& rt = jc.rt;
  for (;;) {
    rt.ScreenOption = 0;
    runtime::ShowScript(rt, "[M0101K]<>");
    SetKeyBarMenu(jc);
    rt.MenuLines.fill("");
    rt.MenuLines[0] = "{!  0*0}01Y01021042608550103JPC<< Select Report >";
    rt.MenuLines[1] = " J - TOTALS BY JOB NUMBER  <751>";
    rt.MenuLines[2] = " P - TOTALS BY PHASE CODE  <751>";
    rt.MenuLines[3] = " C - TOTALS BY COST CODE   <751>";
    std::int16_t result = runtime::MenuShow(rt);
    // Results above 3 that are not one of the two exit keys keep the same menu open. A result
    // below 1 falls through, and the outer loop draws the menu again.
    while (result > 3 && result != console::key::kF10 && result != console::key::kShiftF10) {
      result = runtime::MenuSelect(rt);
    }
    std::int16_t closed = 0;
    runtime::MenuClose(rt, closed);
    if (result >= 1 && result <= 3) return Run(jc, kTotals[result - 1]);
    if (result == console::key::kF10 || result == console::key::kShiftF10) {
      rt.LastKey = result;
      // InputKeyCode holds the key going into ProgramSwitchJC, so a zero afterwards shows that the
      // selections changed it.
      rt.InputKeyCode = result;
      ProgramSwitchJC(jc);
      // Back from the selections: a new task of this program goes to the
      // dispatch loop; otherwise the sub-menu again.
      if (rt.InputKeyCode == 0) return;
    }
  }
}

// Task 5 runs the summary report from the table and 6 opens the totals menu; a number such as 9
// gets the message and then the selections.
void RunJcTask(JCState& jc) {
  jc.ReportNumber = jc.TaskNumber;
  for (const JcTaskEntry& entry : kTasks) {
    if (entry.task == jc.TaskNumber) return Run(jc, entry);
  }
  if (jc.TaskNumber == 6) return TotalsReportMenu(jc);
  ShowTextMessage(jc, "Implementation Error Encountered While Loading Program.");
  ProgramSwitchJC(jc);
}

void JcSums1MainLoop(JCState& jc) {
  runtime::RunTimeShareBlock& rt = jc.rt;
  for (;;) {
    try {
      runtime::SetHelpFiles(rt, "JCHELP2", "JCERROR2");
      rt.ScreenOption = 0;
      runtime::ShowScript(rt, "[W06M0109]    <>");
      runtime::CloseFiles(rt);
      OpenCompanyFilesJC(jc);
      // If the company files did not open, the task is skipped, but the task number is still read
      // again below.
      if (rt.StatusWord == 0) RunJcTask(jc);
    } catch (const runtime::ErrorTrap& trap) {
      runtime::EnterErrorTrap(rt, trap);
      runtime::ErrorTrapCleanup(rt, -1);
      runtime::ErrorTrapReset(rt);
      // An error thrown inside a handler is not caught by the same try, so the selections need
      // their own; a second failure chains to the menu program.
      try {
        ProgramSwitchJC(jc);
      } catch (const runtime::ErrorTrap& again) {
        runtime::EnterErrorTrap(rt, again);
        shared::ChainToProgram(rt, "MENU.RTM", shared::LoadingText::kJobCost);
      }
      // The frame starts again from the hand-over block.
      runtime::ReadHandOverBlock(rt);
      TakeHandOverValues(jc);
    }
    TakeTaskNumber(jc);
  }
}

}  // namespace jobcost
