/*
 * Turns an employee's records and the tax settings into the cents the 941 and FUTA reports need,
 * and schedules a quarter's tax deposits. Amounts pass through PeriodCents into whole cents before
 * they are summed, so the sums are exact. The limit calculations take the wages subject to a tax,
 * derive the earlier periods' wages with EarlierCents, and let UnderLimit cut the period to what
 * the limit leaves. No state is kept between calls, so the functions can be called in any order.
 */
#include "payroll/pr941_calc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "payroll/prlib.h"
#include "runtime/dates.h"

namespace payroll {

namespace {

constexpr int kEarnings = 8;  // amounts 0-7
constexpr std::int64_t kThreeDayDeposit = 300000;
constexpr std::int64_t kMonthDeposit = 50000;
constexpr std::int64_t kQuarterTolerance = 7;
constexpr std::int64_t kYearTolerance = 28;


// Only an exact "N" excludes an amount; a blank or any other mark leaves it subject to the tax.
bool MarkedNo(const std::string& mark) { return mark == "N"; }

std::int64_t DeductionCents(const EmployeeAmounts& a, Period p, int d) {
  return PeriodCents(a, p, amount::kDeduction1 + d - 1);
}

std::int64_t FICASubjectTotal(const PayrollEmployee& e, const TaxSetup& t, Period p) {
  const FICASubject s = FICASubjectCents(e, t, p);
  return s.wages + s.tips;
}

std::int16_t Day(int year, int month, int day) {
  return runtime::CivilToDayNumber({year, month, day}).value_or(runtime::kNoDate);
}

// The day before the first of the next month, so leap years need no rule of their own; December
// steps into January of the next year.
std::int16_t LastDayOfMonth(int year, int month) {
  return static_cast<std::int16_t>(month == 12 ? Day(year + 1, 1, 1) - 1 : Day(year, month + 1, 1) - 1);
}

}  // namespace

std::int64_t PeriodCents(const EmployeeAmounts& a, Period p, int j) {
  return WholeCents(p == Period::kQuarter ? a.QuarterToDate(j) : a.YearToDate(j));
}

std::int64_t GrossCents(const EmployeeAmounts& a, Period p) {
  std::int64_t sum = 0;
  for (int j = 0; j < kEarnings; ++j) sum += PeriodCents(a, p, j);
  return sum;
}

std::int64_t EarlierCents(Period p, std::int64_t quarter_value, std::int64_t year_value) {
  return p == Period::kQuarter ? year_value - quarter_value : 0;
}

// With a limit of 7000.00, 6500.00 earlier and 1200.00 in the period, 500.00 fits. The first test
// also keeps the clamp's upper bound from falling below its lower one. Negative earlier wages
// count as 0, so they can't raise the limit.
std::int64_t UnderLimit(std::int64_t period, std::int64_t earlier, std::int64_t limit) {
  if (period <= 0) return 0;
  if (limit <= 0) return period;
  return std::clamp<std::int64_t>(limit - std::max<std::int64_t>(earlier, 0), 0, period);
}

// Starts from all eight earnings and takes out what is marked. The result can go negative when
// deductions exceed the earnings; it is not cut at 0 here.
std::int64_t WithholdingWagesCents(const PayrollEmployee& e, const TaxSetup& t, Period p) {
  std::int64_t wages = GrossCents(e.amounts, p);
  if (MarkedNo(t.federal.IncomeTaxMark(0))) wages -= PeriodCents(e.amounts, p, amount::kTips);
  for (int i = 1; i <= 3; ++i) {
    if (MarkedNo(t.federal.IncomeTaxMark(i))) wages -= PeriodCents(e.amounts, p, amount::kOtherEarnings1 + i - 1);
  }
  for (int d = 1; d <= kDeductionCount; ++d) {
    if (!t.deductions.SubjectToFederalIncomeTax(d)) wages -= DeductionCents(e.amounts, p, d);
  }
  return wages;
}

FICASubject FICASubjectCents(const PayrollEmployee& e, const TaxSetup& t, Period p) {
  FICASubject s;
  if (!e.master.LiableToFICA()) return s;
  // Tips are left out of this sum because FICATaxableCents must place them under the wage base
  // after the other wages.
  for (int j : {amount::kRegular, amount::kOvertime1, amount::kOvertime2, amount::kCommissions}) {
    s.wages += PeriodCents(e.amounts, p, j);
  }
  for (int i = 1; i <= 3; ++i) {
    if (!MarkedNo(t.federal.FICAMark(i))) s.wages += PeriodCents(e.amounts, p, amount::kOtherEarnings1 + i - 1);
  }
  for (int d = 1; d <= kDeductionCount; ++d) {
    if (!t.deductions.SubjectToFICA(d)) s.wages -= DeductionCents(e.amounts, p, d);
  }
  s.tips = PeriodCents(e.amounts, p, amount::kTips);
  return s;
}

FICATaxable FICATaxableCents(const PayrollEmployee& e, const TaxSetup& t, Period p) {
  const FICASubject s = FICASubjectCents(e, t, p);
  const std::int64_t earlier =
      EarlierCents(p, FICASubjectTotal(e, t, Period::kQuarter), FICASubjectTotal(e, t, Period::kYear));
  FICATaxable x;
  const std::int64_t ss_base = WholeCents(t.federal.SocialSecurityWageBase());
  x.social_security_wages = UnderLimit(s.wages, earlier, ss_base);
  // The period's own wages count as earlier for the tips. With a base of 1000.00, 900.00 earlier,
  // wages of 60.00 and tips of 70.00, the wages fit whole and 40.00 of the tips is taxable.
  x.social_security_tips = UnderLimit(s.tips, earlier + s.wages, ss_base);
  x.medicare = UnderLimit(s.wages + s.tips, earlier, WholeCents(t.year.medicare_wage_base));
  return x;
}

std::int64_t TaxCents(std::int64_t wages_cents, double rate) {
  return WholeCents(PrRound(static_cast<double>(wages_cents) / 100.0 * rate, 2));
}

CalculatedFICA CalculateFICA(const PayrollEmployee& e, const TaxSetup& t, Period p) {
  const FICATaxable x = FICATaxableCents(e, t, p);
  // Wages and tips are added before the rate is applied, so the tax is rounded once.
  return {TaxCents(x.social_security_wages + x.social_security_tips, t.federal.SocialSecurityRate()),
          TaxCents(x.medicare, t.year.medicare_employee_rate)};
}

bool AuditMarked(std::int64_t quarter_difference_cents, std::int64_t year_difference_cents) {
  // The limits themselves pass: a quarter difference of 7 cents is not marked, 8 cents is.
  return std::llabs(quarter_difference_cents) > kQuarterTolerance || std::llabs(year_difference_cents) > kYearTolerance;
}

std::int64_t StateWagesCents(const PayrollEmployee& e, const StateTaxRecord& state, int slot, Period p) {
  std::int64_t wages = 0;
  for (int j = 0; j < kEarnings; ++j) {
    if (state.EarningMark(j) != 'N') wages += PeriodCents(e.amounts, p, j);
  }
  for (int d = 1; d <= kDeductionCount; ++d) {
    if (e.marks.Mark(d, slot) == 'N') wages -= DeductionCents(e.amounts, p, d);
  }
  // Added in full for either period, so it cancels out when StateUnemploymentSplit subtracts the
  // quarter from the year.
  if (state.AddsAmount6()) wages += WholeCents(e.amounts.AmountAt(224));
  return wages;
}

UnemploymentSplit SplitAtLimit(std::int64_t period, std::int64_t earlier, std::int64_t limit) {
  UnemploymentSplit s;
  s.wages = UnderLimit(period, earlier, limit);
  // A negative period gives 0 for both parts, not a negative excess.
  s.excess = std::max<std::int64_t>(period - s.wages, 0);
  return s;
}

UnemploymentSplit FederalUnemploymentSplit(const PayrollEmployee& e, const FederalTaxRecord& federal, Period p) {
  const std::int64_t earlier =
      EarlierCents(p, GrossCents(e.amounts, Period::kQuarter), GrossCents(e.amounts, Period::kYear));
  // The carried-in wages use up the limit in a year report too, where EarlierCents gives 0.
  return SplitAtLimit(GrossCents(e.amounts, p), earlier + WholeCents(e.amounts.AmountAt(240)),
                      WholeCents(federal.FUTAWageLimit()));
}

StateUnemployment StateUnemploymentSplit(const PayrollEmployee& e, const StateTaxRecord& state, int slot, Period p) {
  StateUnemployment u;
  u.state_wages = StateWagesCents(e, state, slot, p);
  const std::int64_t earlier = EarlierCents(p, StateWagesCents(e, state, slot, Period::kQuarter),
                                            StateWagesCents(e, state, slot, Period::kYear));
  u.split = SplitAtLimit(u.state_wages, earlier + WholeCents(e.amounts.AmountAt(244)),
                         WholeCents(state.UnemploymentWageLimit()));
  return u;
}

// Rounding is needed because a double seldom holds cents exactly: 0.29 * 100 comes out just under
// 29, and truncation would give 28.
std::int64_t WholeCents(double amount) { return static_cast<std::int64_t>(std::llround(amount * 100.0)); }

double EffectiveFUTARate(double federal_rate, double maximum_credit) {
  const double rate = federal_rate - maximum_credit;
  return rate < 0 ? federal_rate : rate;
}

// ---- The quarter ending date ---------------------------------------------------------------

int QuarterOf(std::int16_t day) { return (runtime::DayNumberToCivil(day).month - 1) / 3 + 1; }

QuarterDateCheck CheckQuarterDate(std::int16_t day, int current_quarter, int current_year) {
  if (day == runtime::kNoDate) return QuarterDateCheck::kNotInYear;
  const runtime::CivilDate date = runtime::DayNumberToCivil(day);
  // Comparing the last two digits lets the caller pass either form of the year. The year is tested
  // first, so a date wrong in both is reported as not in the year.
  if (date.year % 100 != current_year % 100) return QuarterDateCheck::kNotInYear;
  if (QuarterOf(day) != current_quarter) return QuarterDateCheck::kNotInQuarter;
  return QuarterDateCheck::kInQuarter;
}

// ---- The record of federal tax deposits -----------------------------------------------------

std::int16_t AddBankingDays(std::int16_t day, int n) {
  // From Friday, day 5, three banking days skip days 6 and 7 and end on Wednesday, day 10. An n of
  // 0 returns the day unchanged, even on a weekend.
  int d = day;
  while (n > 0) {
    ++d;
    // Day 0 (1 January 1950) was a Sunday.
    const int weekday = ((d % 7) + 7) % 7;
    if (weekday != 0 && weekday != 6) --n;
  }
  return static_cast<std::int16_t>(d);
}

DepositRecord BuildDepositRecord(std::vector<PayLiability> pays, int quarter, int year) {
  // The map adds up payments of one date and yields the dates in ascending order, which the
  // running amount below depends on.
  std::map<std::int16_t, std::int64_t> by_date;
  for (const PayLiability& p : pays) {
    const runtime::CivilDate d = runtime::DayNumberToCivil(p.pay_date);
    if (d.year != year || (d.month - 1) / 3 + 1 != quarter) continue;
    by_date[p.pay_date] += p.cents;
  }
  DepositRecord r;
  // Carried from month to month, unlike month_liability, and cleared only when a deposit falls
  // due.
  std::int64_t running = 0;
  for (int m = 3 * quarter - 2; m <= 3 * quarter; ++m) {
    std::int64_t month_liability = 0;
    for (const auto& [date, cents] : by_date) {
      if (runtime::DayNumberToCivil(date).month != m) continue;
      DepositLine line;
      line.month = m;
      line.day = date;
      line.liability = cents;
      running += cents;
      month_liability += cents;
      // Tested after each pay date: 1200.00 and then 2000.00 make 3200.00, all due with the second
      // date. Clearing the amount keeps the month's end from asking for it again.
      if (running >= kThreeDayDeposit) {
        line.deposit = true;
        line.three_banking_days = true;
        line.last_day = AddBankingDays(date, 3);
        line.amount = running;
        running = 0;
      }
      r.lines.push_back(line);
    }
    DepositLine end;
    end.month_end = true;
    end.month = m;
    end.day = LastDayOfMonth(year, m);
    end.liability = month_liability;
    if (running >= kMonthDeposit) {
      end.deposit = true;
      // The month's last day plus 15 is the 15th of the next month, whatever the month's length.
      end.last_day = static_cast<std::int16_t>(end.day + 15);
      end.amount = running;
      running = 0;
    }
    // Pushed for each of the three months, even one without pay dates, and after that month's pay
    // lines.
    r.lines.push_back(end);
    r.total += month_liability;
  }
  r.undeposited = running;
  return r;
}

}  // namespace payroll
