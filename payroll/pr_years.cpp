/*
 * Holds the rows oldest first and scans them all, keeping the latest not after the asked year, so
 * 1993 gives 1992.
 */
#include "payroll/pr_years.h"

namespace payroll {

namespace {

constexpr PayrollYear kYears[] = {
    {1991, 125000.00, 0.0145, 0.029},
    {1992, 130200.00, 0.0145, 0.029},
};

}  // namespace

std::span<const PayrollYear> PayrollYearTable() { return kYears; }

const PayrollYear& PayrollYearValues(int year) {
  const PayrollYear* found = &kYears[0];
  for (const PayrollYear& row : kYears) {
    if (row.tax_year <= year) found = &row;
  }
  return *found;
}

}  // namespace payroll
