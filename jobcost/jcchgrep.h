// JCCHGREP: the change order report (task 3). The change orders of each job
// with their detail lines per phase and cost code, change-order totals,
// job totals checked against the job master's price change (revised -
// original price), and range or report totals with the number of change
// orders and, over every job, a control total against the change order
// file.

#ifndef HTA_JOBCOST_JCCHGREP_H_
#define HTA_JOBCOST_JCCHGREP_H_

#include "jobcost/jccommon.h"

namespace jobcost {

// Whether a job's summed change amounts disagree with its price change
// enough to be reported (by 0.005 or more).
bool PriceChangeDisagrees(double change_amounts, double price_change);

// The report (see the file comment).
void ChangeOrderReport(JCState& jc);

}  // namespace jobcost

#endif  // HTA_JOBCOST_JCCHGREP_H_
