// The driver of JCSUMS1.RTM, the job cost reports program (group 3 of the
// job-cost menu): task 1 the job inquiry, 2 the estimate report, 3 the
// change order report, 4 the time card edit list, 5 the job cost summary,
// 6 the totals reports (by job, phase code or cost code).
//
// It takes the hand-over block and then loops: open the company file set,
// run the task, and read the task number again when the program selections
// hand control back. The loop ends only when the selections start another
// program.

#ifndef HTA_JOBCOST_JCSUMS1_H_
#define HTA_JOBCOST_JCSUMS1_H_

#include <cstdint>
#include <span>

#include "jobcost/jccommon.h"

namespace jobcost {

using JcReport = void (*)(JCState& jc);

struct JcTaskEntry {
  std::int16_t task;
  const char* title;
  JcReport run;
};

// Tasks 1-5 (task 6 is the totals menu).
std::span<const JcTaskEntry> JcSums1Tasks();
// The three reports of the totals menu.
std::span<const JcTaskEntry> JcTotalsReports();

// Start-up up to ScreenInit. REQUIRES: rt.session and its installation
// loaded.
void JcSums1StartUp(JCState& jc);

// The task loop; never returns.
[[noreturn]] void JcSums1MainLoop(JCState& jc);

// The J/P/C menu of task 6.
void TotalsReportMenu(JCState& jc);

// Runs the task of jc.TaskNumber (the implementation-error message and the
// selections for one outside 1-6).
void RunJcTask(JCState& jc);

}  // namespace jobcost

#endif  // HTA_JOBCOST_JCSUMS1_H_
