// PRFUTA: the federal unemployment tax report, report 3 of the 941 reports.
//
// Every employee by state (the state of the first state tax slot, blank for
// an employee without one) with total wages, federal and state unemployment
// wages and their excess over the limits; per state the state unemployment
// tax and the federal unemployment tax at the effective rate, then the
// grand totals. 132 columns.
//
// The federal rate and limit are tax record 4's (pr_records.h), the state
// limit, rate and unemployment ID the state record's. The report builds its
// own work file (pr941.h), so that it needs no report run before it.

#ifndef HTA_PAYROLL_PRFUTA_H_
#define HTA_PAYROLL_PRFUTA_H_

namespace payroll {

struct PRState;

// The prompts and the report. False when the user left with F10 or
// Shift-F10 (InputKeyCode holds the key), true otherwise (back to the
// report menu).
bool RunFUTAReport(PRState& pr);

}  // namespace payroll

#endif  // HTA_PAYROLL_PRFUTA_H_
