// JCPHATOT and JCCOSTOT: the totals by phase code and by cost code reports
// (totals menu items P and C). One construction read in two orders of the
// job totals file: by phase (phase + cost code + job) or by cost code
// (cost code + phase + job). Under each outer code (the phase, or the cost
// code) and inner code (the cost code within a phase kept by cost code, or
// the phase within a cost code) one line per job with its due date,
// completion and estimated against actual units and/or dollars; inner and
// outer totals, the cost categories, range and report totals, the record
// count and, over the whole file, the control total.

#ifndef HTA_JOBCOST_JCPHATOT_H_
#define HTA_JOBCOST_JCPHATOT_H_

#include "jobcost/jccommon.h"

namespace jobcost {

void TotalsByPhaseReport(JCState& jc);
void TotalsByCostCodeReport(JCState& jc);

}  // namespace jobcost

#endif  // HTA_JOBCOST_JCPHATOT_H_
