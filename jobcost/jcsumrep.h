// JCSUMREP: the job cost summary report (task 5): one line per job of the
// job master with its revised price, completion, due date, billings,
// payments, costs and margin, each money column with its percentage of the
// revised price, for open jobs, closed jobs or both, all jobs or a range,
// all jobs or the non-zero ones only; range totals after each run.

#ifndef HTA_JOBCOST_JCSUMREP_H_
#define HTA_JOBCOST_JCSUMREP_H_

#include <string>

#include "jobcost/jccommon.h"
#include "jobcost/jc_records.h"

namespace jobcost {

// A percentage of the revised price as the report shows it: single
// precision, 0 without a price, held to -999..999.
float PriceShare(double amount, double revised_price);

// The detail line of a job (132 columns).
std::string SummaryLine(const Job& job);

// The report (see the file comment).
void JobCostSummaryReport(JCState& jc);

}  // namespace jobcost

#endif  // HTA_JOBCOST_JCSUMREP_H_
