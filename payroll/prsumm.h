// PRSUMM: the payroll summary (task 1, "Y - Payroll Summary").
//
// For the employees chosen it prints their quarter-to-date and year-to-date
// earnings, deductions, net pay, hours and leave, then department totals
// (when the company keeps departments) and grand totals. 80 columns.
//
// How the figures are formed (the employee's amounts record "2"):
//   earnings    amounts 0-7: regular, overtime 1 and 2, commissions, tips,
//               the three other earnings of the options. Tips and the other
//               earnings are marked "*" when the options do not mark them
//               "Y" (position 61, 294-296): such an earning is shown but is
//               not paid through the payroll, so it is not part of gross pay.
//   GROSS PAY   the earnings not marked "*".
//   TIPS DEEMED WAGES  the tips (amount 4), marked or not: the tips that
//               count as wages for the taxes.
//   deductions  federal withholding (10), FICA (9), EIC (8), the taxes of
//               the four tax slots (11-14), the six deductions (15-20) and
//               other deductions (packed amounts 280 quarter, 284 year).
//   TOTAL DED.  everything withheld less the EIC, which is an advance paid
//               to the employee with the pay.
//   NET PAY     GROSS PAY less TOTAL DED.
//   hours       regular, overtime 1 and 2 hours in amounts 21-23 (hours
//               held as amounts, two decimals); TOTAL HOURS their sum.
//   WEEKS WORKED  the weeks x 100 at 104 and 202.
//   leave       year to date: sick hours accrued 257, used 261, vacation
//               hours accrued 270, used 274.
// An employee is "(INACTIVE)" when the master holds a termination date on
// or before the report date.
//
// Order: the second key runs by employee ID. Without departments the
// report follows it; with departments the chosen employees are first
// gathered from it (ID, department) and put in department order, ID order
// within a department, so that each department's employees and totals
// stand together.
//
// All figures are kept in whole hundredths, so a total is exactly the sum
// of the lines it totals.

#ifndef HTA_PAYROLL_PRSUMM_H_
#define HTA_PAYROLL_PRSUMM_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/pr_records.h"

namespace payroll {

struct PRState;

// The task: report date, totals option, selection, report. Leaves through
// ProgramSwitchPR (or back to the task loop, as that routine decides).
void PayrollSummary(PRState& pr);

// ---- The figures -------------------------------------------------------------------

// One amount of the summary, quarter to date and year to date, in
// hundredths.
struct SummaryPair {
  std::int64_t quarter = 0;
  std::int64_t year = 0;
};

inline constexpr int kSummaryEarnings = 8;     // amounts 0-7
inline constexpr int kSummaryDeductions = 14;  // federal, FICA, EIC, 4 taxes, 6 deductions, other
inline constexpr int kSummaryHours = 3;        // regular, overtime 1, overtime 2
inline constexpr int kSummaryLeave = 4;        // sick accrued, used, vacation accrued, used
inline constexpr int kEICLine = 2;             // the deduction line of the EIC

struct SummaryFigures {
  std::array<SummaryPair, kSummaryEarnings> earnings{};
  std::array<SummaryPair, kSummaryDeductions> deductions{};
  std::array<SummaryPair, kSummaryHours> hours{};
  SummaryPair weeks;
  std::array<std::int64_t, kSummaryLeave> leave{};  // year to date only

  void Add(const SummaryFigures& other);
};

// The figures of one employee's amounts record.
SummaryFigures FiguresOf(const EmployeeAmounts& amounts);

// Which earnings count in gross pay: false for tips and other earnings the
// options do not mark "Y".
using GrossMarks = std::array<bool, kSummaryEarnings>;
GrossMarks GrossMarksOf(const PayrollOptions& options);

// The section totals of a block of figures.
SummaryPair GrossPay(const SummaryFigures& f, const GrossMarks& marks);
SummaryPair TotalDeductions(const SummaryFigures& f);
SummaryPair NetPay(const SummaryFigures& f, const GrossMarks& marks);
SummaryPair TotalHours(const SummaryFigures& f);

// ---- The labels --------------------------------------------------------------------

// The item labels of a block, as printed from column 12 (15 characters).
struct SummaryLabels {
  std::array<std::string, kSummaryEarnings> earnings;
  std::array<std::string, kSummaryDeductions> deductions;
};

// The labels that do not depend on the employee: earnings (with the " " or
// "*" of tips and the other earnings), the deduction names of tax record 2,
// and "TAX #1" to "TAX #4" for the tax slots.
SummaryLabels BaseLabels(const PayrollOptions& options, const DeductionDefinitions& deductions);

// The label of a tax slot s (1-4) holding tax record `tax_name` (positions
// 2-11 of the tax record; empty when the slot is not in use).
std::string TaxLabel(int s, std::string_view tax_name);

// ---- The report ------------------------------------------------------------------------

// One employee as printed.
struct SummaryEmployee {
  std::string id;          // 6
  std::string department;  // 2
  std::string name;
  std::string ssn;
  bool inactive = false;
  SummaryFigures figures;
  std::array<std::string, 4> tax_names;  // per slot, empty when not in use
};

// True when the termination date (a day number, -32768 for none) is on or
// before the report date.
bool InactiveOn(std::int16_t termination_date, std::int16_t report_date);

// The lines of an employee's detail block: the employee line, an empty
// line, the column heads and the three sections with weeks and leave. The
// department stands at column 8 when the company keeps departments.
std::vector<std::string> EmployeeBlockLines(const SummaryEmployee& e, const SummaryLabels& base,
                                            const GrossMarks& marks, bool show_department);

// The lines of a totals block headed `heading`, with "TIPS DEEMED WAGES".
// `tax_labels` are the four tax-slot labels of the block.
std::vector<std::string> TotalsBlockLines(std::string_view heading, const SummaryFigures& f,
                                          const SummaryLabels& base, const std::array<std::string, 4>& tax_labels,
                                          const GrossMarks& marks);

// The heading lines of the totals blocks.
std::string DepartmentTotalsHeading(std::string_view department, int count);
std::string GrandTotalsHeading(int count);

// The tax-slot labels of a totals block: a slot's tax name when every
// employee of the block that uses the slot holds the same tax there, else
// "TAX #s".
class TaxLabelsOfBlock {
 public:
  void Add(const SummaryEmployee& e);
  std::array<std::string, 4> Labels() const;

 private:
  std::array<std::string, 4> names_;
  std::array<bool, 4> mixed_{};
};

// ---- The selection -------------------------------------------------------------------------

// An employee's entry of the second key: ID (6) and department (2).
struct SummaryEntry {
  std::string id;
  std::string department;
};

// The order of the report: ID order as given, or with departments
// department order, ID order within a department.
void PutInReportOrder(std::vector<SummaryEntry>& entries, bool by_department);

// Whether the department (2 characters, blank read as 0) lies in the range
// of department numbers.
bool DepartmentInRange(std::string_view department, int low, int high);

}  // namespace payroll

#endif  // HTA_PAYROLL_PRSUMM_H_
