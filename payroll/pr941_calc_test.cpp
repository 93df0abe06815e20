// The rules of the 941 and FUTA reports: rounding, the deposit rules, the
// FICA audit's tolerances, the wage limits over earlier periods, the FUTA
// rate, the quarter ending date and the year table.

#include "payroll/pr941_calc.h"

#include <gtest/gtest.h>

#include "payroll/prlib.h"
#include "runtime/dates.h"

namespace payroll {
namespace {

// Fixed cases call the report calculations directly. The simpler rules run through tables of
// inputs and expected results, with rows that sit on a limit and rows just past it. The later
// tests build an employee and a tax setup in memory with Employee and CompanyTaxes, which fill the
// record fields that the calculations read back. Amounts go into those records in dollars, while
// the resulting wages and taxes are checked in whole cents. D turns MM/DD/YY text into a day
// number and must be given a real date, since it has no fallback value.
std::int16_t D(const char* mmddyy) { return runtime::DateFromText(mmddyy).value(); }

TEST(PrRoundTest, HalfAwayFromZeroOnTheDecimalValue) {
  struct Case {
    double value;
    int decimals;
    double expected;
  };
  // The literal 1.005 is held in binary as slightly less than 1.005, so rounding the raw double
  // could give 1.00; expecting 1.01 holds PrRound to the decimal value as written. 99.995 is also
  // held low, and must carry through to 100.00.
  const Case cases[] = {
      {2.345, 2, 2.35},  {-2.345, 2, -2.35}, {2.5, 0, 3.0},     {-2.5, 0, -3.0},  {2.4999, 0, 2.0},
      {0.005, 2, 0.01},  {1.005, 2, 1.01},   {1.0049, 2, 1.00}, {0.0, 2, 0.0},    {123.4567, 3, 123.457},
      {99.995, 2, 100.0}, {-0.004, 2, 0.0},  {7.0, 2, 7.0},     {53400.0 * 0.062, 2, 3310.80},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(PrRound(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
  }
}

// Amounts are in cents: 1,700.00 and 1,300.00 accumulate to exactly 3,000.00, so the limit itself
// already calls for the early deposit, and that deposit covers both pays.
TEST(DepositRecordTest, ThreeThousandIsDueInThreeBankingDaysAndLessIsNot) {
  // Friday 03/13/26: three banking days on is Wednesday 03/18/26.
  const DepositRecord at = BuildDepositRecord({{D("03/06/26"), 170000}, {D("03/13/26"), 130000}}, 1, 2026);
  // The lines of the quarter close with March's month-end line, so the last pay date is the line
  // before it.
  const DepositLine& pay = at.lines[at.lines.size() - 2];
  EXPECT_EQ(pay.day, D("03/13/26"));
  EXPECT_TRUE(pay.deposit);
  EXPECT_TRUE(pay.three_banking_days);
  EXPECT_EQ(pay.last_day, D("03/18/26"));
  EXPECT_EQ(pay.amount, 300000);
  EXPECT_FALSE(at.lines.back().deposit) << "nothing left for the month's end";

  // One cent less moves the whole 2,999.99 to the month-end line, due on the 15th of the following
  // month.
  const DepositRecord below = BuildDepositRecord({{D("03/06/26"), 170000}, {D("03/13/26"), 129999}}, 1, 2026);
  const DepositLine& short_pay = below.lines[below.lines.size() - 2];
  EXPECT_FALSE(short_pay.deposit) << "2999.99 waits for the month's end";
  const DepositLine& month_end = below.lines.back();
  EXPECT_TRUE(month_end.month_end);
  EXPECT_TRUE(month_end.deposit);
  EXPECT_FALSE(month_end.three_banking_days);
  EXPECT_EQ(month_end.amount, 299999);
  EXPECT_EQ(month_end.last_day, D("04/15/26"));
}

// The 500.00 limit is tested on the carried amount plus the month's own: 450.00 + 50.00 reaches it
// exactly. That deposit clears the carry, so March starts from nothing and its 499.99 falls one
// cent short.
TEST(DepositRecordTest, AMonthUnderFiveHundredCarriesOver) {
  const DepositRecord r = BuildDepositRecord(
      {{D("01/23/26"), 25000}, {D("01/09/26"), 20000}, {D("02/06/26"), 5000}, {D("12/31/25"), 900000},
       {D("03/27/26"), 49999}},
      1, 2026);
  // January 450.00: no deposit; February adds 50.00 and deposits 500.00.
  std::vector<const DepositLine*> ends;
  for (const DepositLine& l : r.lines) {
    // The pointers refer into r.lines, so r must stay alive and unchanged while they are used.
    if (l.month_end) ends.push_back(&l);
  }
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_EQ(ends[0]->liability, 45000);
  EXPECT_FALSE(ends[0]->deposit);
  EXPECT_EQ(ends[1]->liability, 5000);
  EXPECT_TRUE(ends[1]->deposit);
  EXPECT_EQ(ends[1]->amount, 50000) << "the carried 450.00 with February's 50.00";
  EXPECT_FALSE(ends[2]->deposit) << "499.99 stays undeposited";
  EXPECT_EQ(r.undeposited, 49999);
  EXPECT_EQ(r.total, 45000 + 5000 + 49999) << "the pay of the quarter before is left out";
  EXPECT_EQ(r.lines.front().day, D("01/09/26")) << "pay dates in order";
}

// Counting starts on the day after the given one. From Wednesday the 11th the days are Thursday,
// Friday and Monday; from Saturday the 14th they are Monday, Tuesday and Wednesday.
TEST(DepositRecordTest, BankingDaysSkipTheWeekend) {
  EXPECT_EQ(AddBankingDays(D("03/11/26"), 3), D("03/16/26"));  // Wednesday to Monday
  EXPECT_EQ(AddBankingDays(D("03/14/26"), 3), D("03/18/26"));  // Saturday to Wednesday
  EXPECT_EQ(AddBankingDays(D("03/09/26"), 3), D("03/12/26"));  // Monday to Thursday
}

// The quarter and the year have separate tolerances, 7 and 28, both inclusive and applied to
// either sign. Exceeding one is enough for a mark, but 7 and 28 together are not, because the
// differences are not added up.
TEST(FICAAuditTest, DifferencesUpToTheTolerancesAreNotMarked) {
  struct Case {
    std::int64_t quarter, year;
    bool marked;
  };
  const Case cases[] = {{7, 0, false},  {-7, 0, false}, {8, 0, true}, {-8, 0, true},
                        {0, 28, false}, {0, -28, false}, {0, 29, true}, {7, 28, false}};
  for (const Case& c : cases) EXPECT_EQ(AuditMarked(c.quarter, c.year), c.marked) << c.quarter << " " << c.year;
}

TEST(UnemploymentLimitTest, EarlierWagesUseTheLimitFirst) {
  struct Case {
    std::int64_t period, earlier, limit, wages, excess;
  };
  const Case cases[] = {
      {500000, 0, 700000, 500000, 0},        // under the limit
      {500000, 400000, 700000, 300000, 200000},  // the limit reached in this period
      {720000, 800000, 700000, 0, 720000},   // earlier wages above the limit: all excess
      {720000, 700000, 700000, 0, 720000},   // exactly at the limit before
      {900000, 0, 700000, 700000, 200000},   // one period over the limit
      {900000, 0, 0, 900000, 0},             // no limit set
  };
  for (const Case& c : cases) {
    const UnemploymentSplit s = SplitAtLimit(c.period, c.earlier, c.limit);
    EXPECT_EQ(s.wages, c.wages) << c.period << " after " << c.earlier;
    EXPECT_EQ(s.excess, c.excess) << c.period << " after " << c.earlier;
  }
}

TEST(FUTARateTest, ACreditAboveTheFederalRateGivesTheFederalRate) {
  // The difference of two binary fractions need not be exactly 0.008, hence the small tolerance
  // here. The cases below return the rate itself and are compared more strictly.
  EXPECT_NEAR(EffectiveFUTARate(0.062, 0.054), 0.008, 1e-12);
  EXPECT_NEAR(EffectiveFUTARate(0.062, 0.062), 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(EffectiveFUTARate(0.062, 0.07), 0.062);
  EXPECT_DOUBLE_EQ(EffectiveFUTARate(0.062, 0.0), 0.062);
}

TEST(QuarterDateTest, TheDateMustLieInTheCurrentQuarterAndYear) {
  struct Case {
    const char* date;
    QuarterDateCheck expected;
  };
  const Case cases[] = {{"03/31/26", QuarterDateCheck::kInQuarter},   {"01/01/26", QuarterDateCheck::kInQuarter},
                        {"04/01/26", QuarterDateCheck::kNotInQuarter}, {"12/31/26", QuarterDateCheck::kNotInQuarter},
                        {"03/31/25", QuarterDateCheck::kNotInYear},   {"03/31/27", QuarterDateCheck::kNotInYear}};
  for (const Case& c : cases) EXPECT_EQ(CheckQuarterDate(D(c.date), 1, 26), c.expected) << c.date;
  // A missing date needs its own check, since it has no quarter or year to compare; it is reported
  // as a wrong year.
  EXPECT_EQ(CheckQuarterDate(runtime::kNoDate, 1, 26), QuarterDateCheck::kNotInYear);
}

TEST(PayrollYearTest, AReportTakesItsYearsRow) {
  EXPECT_DOUBLE_EQ(PayrollYearValues(1991).medicare_wage_base, 125000.00);
  EXPECT_DOUBLE_EQ(PayrollYearValues(1992).medicare_wage_base, 130200.00);
  EXPECT_EQ(PayrollYearValues(2026).tax_year, 1992) << "a later year takes the latest row";
  EXPECT_EQ(PayrollYearValues(1980).tax_year, 1991) << "an earlier year takes the first";
  // The two Medicare rates are stored separately in each row, so a new year's row with only one of
  // them updated fails here.
  for (const PayrollYear& y : PayrollYearTable()) {
    EXPECT_DOUBLE_EQ(y.medicare_combined_rate, 2 * y.medicare_employee_rate) << y.tax_year;
  }
}

// An employee of the fixture: amounts by index for the quarter and the year.
PayrollEmployee Employee(std::initializer_list<std::pair<int, std::pair<double, double>>> amounts,
                         const char* fica_status = " ") {
  PayrollEmployee e{EmployeeMaster{NewEmployeeRecord("000100", kMasterRecord)},
                    EmployeeDeductionMarks{NewEmployeeRecord("000100", kDeductionMarksRecord)},
                    EmployeeAmounts{NewEmployeeRecord("000100", kAmountsRecord)}};
  // Position 187 is what LiableToFICA reads. The default blank is not among the exempting
  // statuses, so the fixture is liable unless a test passes one such as "!".
  PutField(e.master.record, 187, 1, fica_status);
  // Amounts not listed keep the packed zero that NewEmployeeRecord put there, so a test names only
  // what it needs.
  for (const auto& [j, qy] : amounts) {
    e.amounts.SetQuarterToDate(j, qy.first);
    e.amounts.SetYearToDate(j, qy.second);
  }
  return e;
}

TaxSetup CompanyTaxes() {
  TaxSetup t{FederalTaxRecord{std::string(kTaxRecordLength, ' ')}, DeductionDefinitions{std::string(kTaxRecordLength, ' ')},
             PayrollYearValues(1992)};
  PutField(t.federal.record, 14, 4, "NYYY");  // tips not subject to income tax withholding
  PutField(t.federal.record, 19, 3, "NYY");   // other earning 1 not subject to FICA
  // The rate is stored times 10000: 620 is read back as 0.062.
  PutField(t.federal.record, 95, 4, PrPackAmount(620));
  PutField(t.federal.record, 136, 4, PrPackAmount(55500));
  // Each pair holds the FICA mark first and the income tax mark second. The loop must run before
  // the next line, or it would overwrite deduction 1's "NN".
  for (int i = 0; i < 6; ++i) PutField(t.deductions.record, 104 + 4 * static_cast<std::size_t>(i), 2, "YY");
  PutField(t.deductions.record, 104, 2, "NN");  // deduction 1 comes off both
  return t;
}

TEST(SubjectWagesTest, MarksTakeEarningsAndDeductionsOut) {
  const PayrollEmployee e = Employee({{amount::kRegular, {10000, 30000}},
                                      {amount::kTips, {1000, 2000}},
                                      {amount::kOtherEarnings1, {500, 500}},
                                      {amount::kDeduction1, {200, 600}}});
  const TaxSetup t = CompanyTaxes();
  EXPECT_EQ(WithholdingWagesCents(e, t, Period::kQuarter), (10000 + 500 - 200) * 100) << "no tips, less deduction 1";
  // Tips are returned apart from wages, so the 2,000.00 does not appear in the 29,400.00.
  const FICASubject f = FICASubjectCents(e, t, Period::kYear);
  EXPECT_EQ(f.wages, (30000 - 600) * 100) << "without other earning 1, less deduction 1";
  EXPECT_EQ(f.tips, 2000 * 100);
  EXPECT_EQ(FICASubjectCents(Employee({{amount::kRegular, {100, 100}}}, "!"), t, Period::kYear).wages, 0)
      << "not liable to FICA";
}

TEST(SubjectWagesTest, TheWageBasesCountTheEarlierQuarters) {
  // 50,000.00 paid before this quarter, 10,000.00 wages and 1,000.00 tips in
  // it: 5,500.00 is left under the 55,500.00 base, all of it wages.
  const PayrollEmployee e =
      Employee({{amount::kRegular, {10000, 60000}}, {amount::kTips, {1000, 1000}}});
  // Earlier wages are the year's amount less the quarter's, 60,000.00 - 10,000.00, which is why
  // the fixture must give both.
  const FICATaxable q = FICATaxableCents(e, CompanyTaxes(), Period::kQuarter);
  EXPECT_EQ(q.social_security_wages, 550000);
  EXPECT_EQ(q.social_security_tips, 0);
  EXPECT_EQ(q.medicare, 1100000) << "far under the Medicare base";
  // For the year the 60,000.00 of wages alone passes the base, so wages stop at 55,500.00 and the
  // tips get no room.
  const FICATaxable y = FICATaxableCents(e, CompanyTaxes(), Period::kYear);
  EXPECT_EQ(y.social_security_wages, 5550000);
  EXPECT_EQ(y.social_security_tips, 0);
  const CalculatedFICA tax = CalculateFICA(e, CompanyTaxes(), Period::kQuarter);
  EXPECT_EQ(tax.social_security, 34100) << "5,500.00 x 6.2%";
  EXPECT_EQ(tax.medicare, 15950) << "11,000.00 x 1.45%";
}

}  // namespace
}  // namespace payroll
