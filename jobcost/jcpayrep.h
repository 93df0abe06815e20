// JCPAYREP: the time card edit list (task 4). For each time card date a
// LABOR section (each employee's cards with their jobs, the rate check and
// the estimate check) and, when equipment was used that day, an EQUIPMENT
// section (equipment time by equipment code), with employee, equipment,
// section, date, range and report totals of hours and dollars and counts of
// errors and warnings.
//
// It is the one job-cost report that writes: each run rebuilds the
// equipment index (key 2) of the time card detail file whole and marks each
// time card totals record "V" when its hours agree with the cards, adding a
// totals record with no hours where one is missing. A run holds a lock on
// the detail file's control record while it writes, so that a second edit
// list at another terminal is told and returns, while the other job-cost
// reports go on; a totals record is rewritten under its record lock. A run
// stopped anywhere is harmless: the next run clears key 2 and builds it
// again, finds the totals records already added and sets every mark anew.

#ifndef HTA_JOBCOST_JCPAYREP_H_
#define HTA_JOBCOST_JCPAYREP_H_

#include "jobcost/jccommon.h"
#include "jobcost/jc_records.h"

namespace jobcost {

// The rate a card's earnings are checked against: the base rate with the
// shift differential of shift "2" or "3" (added for kind "A", as a percent
// for "P") and the factor of hours type "1" or "2".
double SupportingRate(const TimeDetail& card, const JcOptions& options);

// The report (see the file comment).
void TimeCardEditList(JCState& jc);

}  // namespace jobcost

#endif  // HTA_JOBCOST_JCPAYREP_H_
