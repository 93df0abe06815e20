// The amounts of the 941 and FUTA reports: which wages are subject to which
// tax, the wage limits over earlier periods, the checks of the quarter
// ending date, the record of federal tax deposits and the FICA audit's
// marks. Pure functions over the employee and tax records, so that each
// rule can be checked without a report.
//
// Amounts are whole cents. The period's wages of an employee are the eight
// earnings of the amounts record (regular, two overtimes, commissions, tips,
// three other earnings) for the quarter or the year to date; the wages of
// earlier periods of the year are the year's less the quarter's (none for a
// report of the year to date).
//
// Settled here:
//   - Wages subject to withholding: the earnings less the tips and other
//     earnings that tax record 4 marks "N" for federal income tax and the
//     deductions that tax record 2 marks "N" for it.
//   - Wages subject to FICA: the earnings less the other earnings marked
//     "N" for FICA and the deductions marked "N" for FICA; none for an
//     employee not liable to FICA. Tips are taxed as wages after the other
//     wages (the wage base is used by the wages first).
//   - State wages of tax slot s: the earnings the state record does not
//     mark "N", less the deductions record "1" marks "N" for slot s, plus
//     amount 6 (224) when the state record says so.
//   - Unemployment wages: the period's wages up to what the limit leaves
//     after the earlier periods' wages and the wages carried in at 240
//     (federal) and 244 (state) of the amounts record (wages of the year
//     paid before this payroll's records, as by an earlier employer, that
//     count towards the limit).

#ifndef HTA_PAYROLL_PR941_CALC_H_
#define HTA_PAYROLL_PR941_CALC_H_

#include <cstdint>
#include <string>
#include <vector>

#include "payroll/pr_records.h"
#include "payroll/pr_years.h"

namespace payroll {

enum class Period { kQuarter, kYear };

// An employee's three records.
struct PayrollEmployee {
  EmployeeMaster master;
  EmployeeDeductionMarks marks;
  EmployeeAmounts amounts;
};

// The company's tax settings a report needs.
struct TaxSetup {
  FederalTaxRecord federal;
  DeductionDefinitions deductions;
  PayrollYear year;
};

// Amount j of the period, in cents.
std::int64_t PeriodCents(const EmployeeAmounts& a, Period p, int j);

// The eight earnings of the period.
std::int64_t GrossCents(const EmployeeAmounts& a, Period p);

// The wages of earlier periods of the year: `year_value` less
// `quarter_value` for the quarter, 0 for the year.
std::int64_t EarlierCents(Period p, std::int64_t quarter_value, std::int64_t year_value);

// What of `period` fits under `limit` after `earlier`: between 0 and
// period. A limit of 0 or less is no limit.
std::int64_t UnderLimit(std::int64_t period, std::int64_t earlier, std::int64_t limit);

std::int64_t WithholdingWagesCents(const PayrollEmployee& e, const TaxSetup& t, Period p);

// Wages subject to FICA, without the limit: the tips apart.
struct FICASubject {
  std::int64_t wages = 0;  // without tips
  std::int64_t tips = 0;
};
FICASubject FICASubjectCents(const PayrollEmployee& e, const TaxSetup& t, Period p);

// The taxable social security wages and tips (under the wage base of tax
// record 4) and Medicare wages and tips (under the year's Medicare base).
struct FICATaxable {
  std::int64_t social_security_wages = 0;
  std::int64_t social_security_tips = 0;
  std::int64_t medicare = 0;
};
FICATaxable FICATaxableCents(const PayrollEmployee& e, const TaxSetup& t, Period p);

// The FICA the audit calculates: social security tax (taxable wages and
// tips x the rate of tax record 4) and Medicare tax (Medicare wages x the
// employee's Medicare rate), each rounded to cents.
struct CalculatedFICA {
  std::int64_t social_security = 0;
  std::int64_t medicare = 0;
};
CalculatedFICA CalculateFICA(const PayrollEmployee& e, const TaxSetup& t, Period p);

// Whether the audit marks an employee: a quarter difference beyond 0.07 or
// a year difference beyond 0.28 (either way).
bool AuditMarked(std::int64_t quarter_difference_cents, std::int64_t year_difference_cents);

// The state wages of tax slot `slot` (1-4).
std::int64_t StateWagesCents(const PayrollEmployee& e, const StateTaxRecord& state, int slot, Period p);

// Unemployment wages and their excess over the limit.
struct UnemploymentSplit {
  std::int64_t wages = 0;
  std::int64_t excess = 0;
};
UnemploymentSplit SplitAtLimit(std::int64_t period, std::int64_t earlier, std::int64_t limit);

// The unemployment wages of the period under the FUTA limit of tax record
// 4, and under the limit of the state record for tax slot `slot`, each after
// the earlier periods' wages and the wages carried in (240, 244).
UnemploymentSplit FederalUnemploymentSplit(const PayrollEmployee& e, const FederalTaxRecord& federal, Period p);
struct StateUnemployment {
  std::int64_t state_wages = 0;  // before the limit
  UnemploymentSplit split;
};
StateUnemployment StateUnemploymentSplit(const PayrollEmployee& e, const StateTaxRecord& state, int slot, Period p);

// An amount of the files (whole cents in a double) in cents.
std::int64_t WholeCents(double amount);

// The effective FUTA rate: the federal rate less the maximum credit, the
// federal rate itself when that is negative.
double EffectiveFUTARate(double federal_rate, double maximum_credit);

// Tax of `wages_cents` at `rate`, rounded to cents.
std::int64_t TaxCents(std::int64_t wages_cents, double rate);

// ---- The quarter ending date ---------------------------------------------------------

enum class QuarterDateCheck { kInQuarter, kNotInYear, kNotInQuarter };

// `day` against the current quarter (1-4) and year (two digits, or four).
QuarterDateCheck CheckQuarterDate(std::int16_t day, int current_quarter, int current_year);

// The quarter (1-4) of a day number.
int QuarterOf(std::int16_t day);

// ---- The record of federal tax deposits -----------------------------------------------

struct PayLiability {
  std::int16_t pay_date = 0;
  std::int64_t cents = 0;
};

struct DepositLine {
  bool month_end = false;     // the month's check (else a pay date)
  int month = 0;              // 1-12
  std::int16_t day = 0;       // the pay date, or the month's last day
  std::int64_t liability = 0; // of the pay date, or of the whole month
  bool deposit = false;       // a deposit is due
  bool three_banking_days = false;  // within three banking days (the "*")
  std::int16_t last_day = 0;  // the last day to deposit
  std::int64_t amount = 0;    // the amount to deposit
};

struct DepositRecord {
  std::vector<DepositLine> lines;
  std::int64_t total = 0;        // the quarter's liability
  std::int64_t undeposited = 0;  // left below 500 at the quarter's end
};

// The deposits of the quarter `quarter` (1-4) of `year` (four digits) from
// the liabilities of its pay dates (any order; dates outside the quarter
// are left out, several of one date added). A running undeposited amount
// that reaches 3000.00 after a pay date is due within three banking days
// (Monday to Friday) of it; at each month's end a running amount of 500.00
// or more is due by the 15th of the next month, a smaller one is carried
// over.
DepositRecord BuildDepositRecord(std::vector<PayLiability> pays, int quarter, int year);

// `day` moved on by `n` banking days (Saturdays and Sundays skipped).
std::int16_t AddBankingDays(std::int16_t day, int n);

}  // namespace payroll

#endif  // HTA_PAYROLL_PR941_CALC_H_
