/*
 * Checks the calculations behind the depreciation schedules with records built in place, so no
 * asset file, terminal or report is opened. The tests start with the date and text helpers that
 * the schedules share, go on to the depreciable basis, and end with the line values of the
 * interim, expanded and pro forma schedules. Most are tables of cases run through one loop, with
 * expected results written as literals so that a change in rounding, padding or a boundary shows
 * up. The tests share no state and can run in any order.
 */
#include "assets/fasched.h"

#include <gtest/gtest.h>

#include "assets/fads.h"
#include "assets/faex.h"
#include "assets/fapf.h"
#include "runtime/dates.h"

namespace assets {
namespace {

// DayCount must number days exactly as the records do, since schedules compare the two directly.
// For 1 January 1981 that is 31 * 365 + 8 leap days = 11323.
TEST(ScheduleDates, DayCountsAreTheRecordsDayNumbersAndGoOnPast2039) {
  EXPECT_EQ(DayCount(1950, 1, 1), 0);
  EXPECT_EQ(DayCount(1981, 1, 1), kRecoveryPeriodStart);
  // The dates cover the turn of the century, the leap day of 2000 and, last, day 32767, the
  // highest a signed 16-bit day number can hold.
  for (const char* text : {"12/31/99", "01/01/00", "02/29/00", "06/30/26", "09/18/39"}) {
    const runtime::CivilDate d = runtime::DayNumberToCivil(runtime::DateFromText(text).value());
    EXPECT_EQ(DayCount(d.year, d.month, d.day), runtime::DateFromText(text).value()) << text;
  }
  // Both days lie beyond that 16-bit limit, so DayCount has to compute them itself; 2040 is a leap
  // year, hence 366.
  EXPECT_EQ(DayCount(2041, 1, 1) - DayCount(2040, 1, 1), 366);
  EXPECT_EQ(FourDigitYear(49), 2049);
  EXPECT_EQ(FourDigitYear(50), 1950);
  EXPECT_EQ(FourDigitYear(0), 2000);
}

// A fiscal year is named after the calendar year it ends in. With June as the last month, 2000
// starts in July 1999, and 8 months on is the end of February 2000, the 29th. With December as the
// last month, start and end fall in the same calendar year.
TEST(ScheduleDates, FiscalYearsAndPeriodEnds) {
  struct Case {
    int year, fiscal_end, months;
    const char* start;
    const char* end;
  } cases[] = {
      {2000, 6, 6, "07/01/99", "12/31/99"},  {2000, 6, 8, "07/01/99", "02/29/00"},
      {2000, 6, 12, "07/01/99", "06/30/00"}, {1990, 6, 4, "07/01/89", "10/31/89"},
      {2001, 12, 2, "01/01/01", "02/28/01"}, {1999, 12, 12, "01/01/99", "12/31/99"},
      {2027, 9, 1, "10/01/26", "10/31/26"},  {2027, 11, 3, "12/01/26", "02/28/27"},
  };
  for (const Case& c : cases) {
    const FiscalYear fy = FiscalYearOf(c.year, c.fiscal_end);
    EXPECT_EQ(DateText(fy.start_year, fy.start_month, 1), c.start) << c.year << " " << c.fiscal_end;
    EXPECT_EQ(fy.EndTextAfter(c.months), c.end) << c.year << " " << c.months;
    EXPECT_EQ(fy.EndAfter(c.months), runtime::DateFromText(c.end).value());
  }
}

// The switch year is printed as its last two digits, so 105 gives "05", and 0 leaves blanks.
// Straight line ignores it even when set. Methods without a text still give five blanks, which
// keeps the columns aligned.
TEST(ScheduleTexts, MethodTexts) {
  struct Case {
    int method, switch_year;
    const char* text;
  } cases[] = {
      {1, 93, "ST-L "}, {2, 0, "SYD  "}, {2, 93, "SYD93"}, {3, 0, "ACRS "},  {4, 0, "AST-L"},
      {5, 0, "DBA  "},  {5, 93, "DBA93"}, {6, 105, "DBB05"}, {13, 0, "DBI  "}, {0, 0, "     "},
      {14, 0, "     "},
  };
  for (const Case& c : cases) {
    BookBlock b;
    b.Method = static_cast<std::uint8_t>(c.method);
    b.SwitchYear = static_cast<std::int16_t>(c.switch_year);
    EXPECT_EQ(MethodText(b), c.text) << c.method;
  }
}

// Property type and life select the code together: a life of 27.5 years is M for type T but falls
// to O for type R. The heading comes from the code alone, so type N with a life of 40 years still
// reads 15 YEAR.
TEST(ScheduleTexts, RecoveryPeriodsByPropertyTypeAndLife) {
  struct Case {
    char type;
    int life_tenths;
    char code;
    const char* heading;
  } cases[] = {
      {'P', 30, 'A', "RECOVERY PERIOD: 3 YEAR PERSONAL"},    {'A', 50, 'B', "RECOVERY PERIOD: 5 YEAR PERSONAL"},
      {'F', 70, 'C', "RECOVERY PERIOD: 7 YEAR PERSONAL"},    {'P', 100, 'D', "RECOVERY PERIOD: 10 YEAR PERSONAL"},
      {'P', 200, 'E', "RECOVERY PERIOD: 20 YEAR PERSONAL"},  {'R', 150, 'F', "RECOVERY PERIOD: 15 YEAR COMMERCIAL REAL"},
      {'T', 150, 'G', "RECOVERY PERIOD: 15 YEAR RESIDENTIAL REAL"},
      {'N', 400, 'H', "RECOVERY PERIOD: 15 YEAR LOW INCOME HOUSING"},
      {'R', 180, 'I', "RECOVERY PERIOD: 18 YEAR COMMERCIAL REAL"},
      {'T', 190, 'L', "RECOVERY PERIOD: 19 YEAR RESIDENTIAL REAL"},
      {'T', 275, 'M', "RECOVERY PERIOD: 27.5 YEAR RESIDENTIAL REAL"},
      {'R', 315, 'N', "RECOVERY PERIOD: 31.5 YEAR COMMERCIAL REAL"},
      {'P', 60, 'O', "RECOVERY PERIOD: 15 YEAR OTHER"},      {'L', 0, 'O', "RECOVERY PERIOD: 15 YEAR OTHER"},
      {'R', 275, 'O', "RECOVERY PERIOD: 15 YEAR OTHER"},
  };
  for (const Case& c : cases) {
    AssetClass cls;
    cls.Type = c.type;
    BookBlock b;
    b.LifeTenths = static_cast<std::int16_t>(c.life_tenths);
    EXPECT_EQ(RecoveryPeriodCode(cls, b), c.code) << c.type << c.life_tenths;
    EXPECT_EQ(RecoveryPeriodHeading(c.code), c.heading);
  }
  EXPECT_EQ(RecoveryPeriodCode(std::nullopt, BookBlock{}), 'S');
  EXPECT_EQ(RecoveryPeriodHeading('S'), "RECOVERY PERIOD: INVALID CLASS          ");
}

// One book is changed step by step, so earlier settings carry over. With salvage the basis is
// 10000 - 1000 - 250 - 500 = 8250; without it, 9250.
TEST(ScheduleBasis, DecliningBalanceTakesOffTheSalvageFromItsSwitchYear) {
  BookBlock b;
  b.Cost = 10000;
  b.Salvage = 1000;
  b.Section179 = 500;
  b.TefraAdjustment = 250;
  b.Method = 1;
  EXPECT_EQ(DepreciableBasis(b, 1990), 8250);
  b.Method = 3;
  EXPECT_EQ(DepreciableBasis(b, 1990), 9250);
  b.Method = 4;
  EXPECT_EQ(DepreciableBasis(b, 1990), 9250);
  b.Method = 6;
  b.SwitchYear = 93;
  EXPECT_EQ(DepreciableBasis(b, 1992), 9250);
  EXPECT_EQ(DepreciableBasis(b, 1993), 8250);
  // Taken as 1902, this switch year would already have passed in 1999 and the salvage would come
  // off too early.
  b.SwitchYear = 2;  // 2002
  EXPECT_EQ(DepreciableBasis(b, 1999), 9250);
  EXPECT_EQ(DepreciableBasis(b, 2003), 8250);
}

// The interim line values of one asset, the fiscal year ending in June.
TEST(InterimValues, ExpenseByMonthsByDaysOrTheWholeYear) {
  // Entry 0 belongs to the placement fiscal year, 1990, so 1991 reads entry 1: six months of 2520
  // are 1260, and adding the 1000 of 1990 accumulates 2260.
  DepreciationValues v;
  v.PlacedFiscalYear = 1990;
  v.Years[0] = 1000;
  v.Years[1] = 2520;
  v.Years[2] = 0;
  const auto day = [](const char* t) { return runtime::DateFromText(t).value(); };
  struct Case {
    const char* placed;
    const char* disposed;  // "" not disposed
    int year, months;
    bool current_only;
    bool listed;
    double expense, accumulated;
    int mo;
  } cases[] = {
      // Placed in an earlier year: months of the year.
      {"10/22/89", "", 1991, 6, false, true, 1260, 2260, 6},
      {"10/22/89", "", 1991, 12, false, true, 2520, 3520, 12},
      // Placed in month 4 of the year: days from placement to the period
      // end over days to the year end (71 of 252).
      {"10/22/89", "", 1990, 6, false, true, 281.75, 281.75, 3},
      // Placed in the period's last month.
      {"12/01/89", "", 1990, 6, false, true, 1000.0 * 31 / 212, 1000.0 * 31 / 212, 1},
      // Placed after the period end: not listed.
      {"01/02/90", "", 1990, 6, false, false, 0, 0, 0},
      // Disposed of within the period: the whole year, months to disposal.
      {"10/22/89", "11/15/90", 1991, 6, false, true, 2520, 3520, 4},
      // Disposed of after the period end: prorated as if kept.
      {"10/22/89", "03/15/91", 1991, 6, false, true, 1260, 2260, 6},
      // Disposed of before the year: not listed.
      {"10/22/89", "06/15/90", 1991, 6, false, false, 0, 0, 0},
      // No depreciation in the year: listed in mode A only.
      {"10/22/89", "", 1992, 6, false, true, 0, 3520, 6},
      {"10/22/89", "", 1992, 6, true, false, 0, 0, 0},
      // More than 49 years on: not listed.
      {"10/22/89", "", 2040, 6, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.placed) + " " + c.disposed + " " + std::to_string(c.year));
    AssetRecord a;
    a.PlacedInService = day(c.placed);
    if (*c.disposed) a.DisposalDate = day(c.disposed);
    a.Books[kTaxBook].Method = 1;
    a.Books[kTaxBook].Cost = 5000;
    InterimChoice choice;
    choice.months = c.months;
    choice.year = c.year;
    choice.current_expense_only = c.current_only;
    const std::optional<InterimValues> got = InterimLineValues(a, v, choice, 6);
    // Stops the test on a mismatch, because the checks below dereference the result.
    ASSERT_EQ(got.has_value(), c.listed);
    if (!got) continue;
    EXPECT_NEAR(got->expense, RoundCents(c.expense), 0.001);
    EXPECT_NEAR(got->accumulated, RoundCents(c.accumulated), 0.001);
    EXPECT_EQ(got->months, c.mo);
    // The basis is reduced by the years before the reported one, not by its own expense: for 1992
    // it is 5000 - 1000 - 2520 = 1480. The bound of 3 matches the entries filled above.
    double before = 0;
    for (int i = 0; i < c.year - 1990 && i < 3; ++i) before += v.Years[static_cast<std::size_t>(i)];
    EXPECT_NEAR(got->basis, 5000 - before, 0.001);
  }
}

TEST(Expanded, TheYearTableSevenCellsToALineUpToItsFirstZero) {
  DepreciationValues v;
  v.PlacedFiscalYear = 1996;
  for (int i = 0; i < 9; ++i) v.Years[static_cast<std::size_t>(i)] = 100.5 * (i + 1);
  v.Years[10] = 5;  // after the 0 of year 9: not printed
  const std::vector<std::string> lines = YearTableLines(v);
  ASSERT_EQ(lines.size(), 2u);
  // Each cell takes 18 characters, so the first two end at 6 + 36. Seven cells would reach 132,
  // and the cut to 130 removes only trailing blanks of the last one.
  EXPECT_EQ(lines[0].substr(0, 6 + 36), "      96      100.50    97      201.00    ");
  EXPECT_EQ(lines[0].size(), 130u) << "seven cells after six blanks, cut to 130";
  EXPECT_EQ(lines[1], "      03      804.00    04      904.50    ") << "years after 1999 as two digits";
  EXPECT_TRUE(YearTableLines(DepreciationValues{}).empty());
}

// Each period's amount is the year's amount divided and rounded to cents by itself, so the parts
// need not add up again: 12 * 83.33 is 999.96.
TEST(ProForma, AYearsAmountByPeriod) {
  const ProFormaSplit s = SplitYearAmount(1000);
  EXPECT_DOUBLE_EQ(s.weekly, 19.23);
  EXPECT_DOUBLE_EQ(s.monthly, 83.33);
  EXPECT_DOUBLE_EQ(s.quarterly, 250);
  EXPECT_DOUBLE_EQ(s.semi_annual, 500);
  EXPECT_DOUBLE_EQ(s.annual, 1000);
  EXPECT_DOUBLE_EQ(SplitYearAmount(0.05).semi_annual, 0.03) << "half a cent away from zero";
}

}  // namespace
}  // namespace assets
