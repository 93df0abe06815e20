// JCINQREP: the job inquiry report (task 1). One job at a time on an
// inquiry screen (its master fields, due and margin with their
// percentages); the user moves through the jobs (first, last, next,
// previous, wrapping at both ends) and on request prints the job's header
// with its phase and cost-code lines (estimated against actual units and
// dollars) or only the category totals, then comes back to the job number.

#ifndef HTA_JOBCOST_JCINQREP_H_
#define HTA_JOBCOST_JCINQREP_H_

#include <string>
#include <string_view>
#include <vector>

#include "jobcost/jccommon.h"
#include "jobcost/jc_records.h"

namespace jobcost {

// The job's percentages as the screen and the header show them: % due of
// the billings (0 without billings, held to 999) and % margin of the
// revised price (0 without a price, held to 9999999.99).
double DuePercent(const Job& job);
double MarginPercent(const Job& job);

// A label and amount on the right of a job header line (the amount only
// when not 0).
struct HeaderAmount {
  const char* label;
  double amount;
};
// The three lines of a printed job header: number, description, start,
// P/O and original price; supervisor, due date, change orders and revised
// price; customer, close date and completion; `third` at column 84 of the
// third line and `right` at 109 of each.
std::vector<std::string> JobHeaderLines(const Job& job, std::string_view customer_name, HeaderAmount third,
                                        const HeaderAmount (&right)[3]);

// The report (see the file comment).
void JobInquiryReport(JCState& jc);

}  // namespace jobcost

#endif  // HTA_JOBCOST_JCINQREP_H_
