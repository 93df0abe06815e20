// JCESTREP: the job cost estimate report (task 2). The estimates of each
// job of the job totals file in the construction of the totals by job
// number: the customer's version (estimated units, billing rate, billing
// dollars) or the in-house version (unit cost, estimated units and
// dollars, the cost calculated from the unit cost and its difference from
// the estimate, billing rate and dollars).

#ifndef HTA_JOBCOST_JCESTREP_H_
#define HTA_JOBCOST_JCESTREP_H_

#include "jobcost/jccommon.h"
#include "jobcost/jc_records.h"
#include "jobcost/jcjobtot.h"

namespace jobcost {

// The amounts of an estimate line: estimated units, estimated dollars,
// calculated cost (unit cost x units) and billing dollars (rate x units).
TotalAmounts EstimateAmounts(const JobTotal& t, double unit_cost, double billing_rate);

void JobCostEstimateReport(JCState& jc);

}  // namespace jobcost

#endif  // HTA_JOBCOST_JCESTREP_H_
