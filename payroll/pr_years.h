// The payroll year table: the values of a tax year that the payroll reports
// and the W-2 files take from the year they report on, so that a report for
// one year never mixes another year's Medicare base or rates.
//
// Each row holds a tax year, the Medicare wage base and the Medicare rates
// (the employee's share and the combined employee and employer rate). The
// rows are 1991 (base 125,000.00, the W-2 files' year) and 1992 (base
// 130,200.00, the 941 reports' year), both at 1.45% each for employee and
// employer. A year between or after the rows takes the latest row at or
// before it; a year before the first row takes the first row. The social
// security rate and wage base are not here: they are the company's, in tax
// record 4 of its tax file.
//
// A caller may assume: PayrollYearValues never fails; the rows are sorted
// by year and their rates are fractions (0.0145, not 1.45).

#ifndef HTA_PAYROLL_PR_YEARS_H_
#define HTA_PAYROLL_PR_YEARS_H_

#include <span>

namespace payroll {

struct PayrollYear {
  int tax_year;                   // four digits
  double medicare_wage_base;      // dollars
  double medicare_employee_rate;  // the employee's share (as withheld)
  double medicare_combined_rate;  // employee and employer together (the 941's)
};

// Every row of the table, oldest first.
std::span<const PayrollYear> PayrollYearTable();

// The row that holds for tax year `year` (four digits), as described above;
// its tax_year is the row's own.
const PayrollYear& PayrollYearValues(int year);

}  // namespace payroll

#endif  // HTA_PAYROLL_PR_YEARS_H_
