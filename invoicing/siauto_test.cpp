#include "invoicing/siauto.h"

#include <gtest/gtest.h>

#include <array>

#include <set>

#include "runtime/dates.h"

namespace invoicing {
namespace {

std::int16_t Day(const char* mmddyy) { return runtime::DateFromText(mmddyy).value(); }

InvoiceHeader Template(char frequency, std::int16_t periods, std::int16_t last, char status = 'A',
                       std::int16_t begins = kNoDate) {
  InvoiceHeader t = DecodeInvoiceHeader("");
  t.Frequency = frequency;
  t.Periods = periods;
  t.LastInvoiceDate = last;
  t.Status = status;
  t.BeginningDate = begins;
  return t;
}

TEST(TemplateDue, AfterItsFrequencysDaysWithPeriodsLeft) {
  const std::int16_t feb15 = Day("02/15/26");
  struct Case {
    InvoiceHeader t;
    const char* date;
    bool due;
  } cases[] = {
      {Template('M', 3, feb15), "03/14/26", false},  // 27 days
      {Template('M', 3, feb15), "03/15/26", true},   // 28 days
      {Template('W', 3, Day("03/08/26")), "03/15/26", true},
      {Template('W', 3, Day("03/09/26")), "03/15/26", false},
      {Template('A', 3, Day("03/15/25")), "03/15/26", true},
      {Template('M', 0, feb15), "06/15/26", false},  // no periods left
      {Template('M', 3, feb15, 'I'), "06/15/26", false},  // inactive
      {Template('M', 3, kNoDate), "03/15/26", true},  // never invoiced
      {Template('M', 3, kNoDate, 'A', Day("03/16/26")), "03/15/26", false},  // not begun
      {Template('X', 3, kNoDate), "03/15/26", false},  // no such frequency
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TemplateDue(c.t, Day(c.date)), c.due) << c.t.Frequency << " " << c.t.Periods << " " << c.date;
  }
}

TEST(FrequencyWord, EveryLetterOfTheTable) {
  EXPECT_EQ(FrequencyWord('T'), "BI-WEEKLY");
  EXPECT_EQ(FrequencyWord('S'), "SEMI-ANNUALLY");
  EXPECT_EQ(FrequencyWord('Z'), "");
  EXPECT_EQ(FrequencyDays('B'), 59);
  EXPECT_EQ(FrequencyDays('Q'), 90);
}

TaxCode Tax(float rate, bool brackets) {
  TaxCode t = DecodeTaxCode(std::string(kTaxCodeLength, '\0'));
  t.Levels[0].Rate = rate;
  t.Levels[0].Brackets = brackets;
  if (brackets) t.Levels[0].Limits = {10, 25, 42, 58, 75, 91, 0, 0, 0, 0, 0};
  return t;
}

TEST(RepeatingSalesTax, RateBracketsSignAndCaps) {
  // The processing's own formula: cents(rate * base / 100).
  EXPECT_DOUBLE_EQ(RepeatingSalesTax(Tax(6, false), 12.34).total, 0.74);
  // Brackets: 6% of 12 is 0.72, and 34 cents add 2 cents.
  EXPECT_DOUBLE_EQ(RepeatingSalesTax(Tax(6, true), 12.34).total, 0.74);
  // 99 cents: past the last limit given, its 5 cents.
  EXPECT_DOUBLE_EQ(RepeatingSalesTax(Tax(6, true), 0.99).total, 0.05);
  // A credit memo's tax has its sign.
  EXPECT_DOUBLE_EQ(RepeatingSalesTax(Tax(6, true), -12.34).total, -0.74);
}

TEST(RepeatingSalesTax, CountyAndCityMaximumsCapSalesAndCreditMemosAlike) {
  // County 1% up to 1,000 taxable, city 2% up to 500; the state never.
  TaxCode capped = Tax(6, false);
  capped.Levels[1].Rate = 1;
  capped.Levels[1].Maximum = 1000;
  capped.Levels[2].Rate = 2;
  capped.Levels[2].Maximum = 500;
  struct Case {
    double taxable;
    std::array<double, 3> level;
    double total;
  } const cases[] = {
      {5000, {300, 10, 10}, 320},
      // A credit memo gives back what the same sale charged, no more.
      {-5000, {-300, -10, -10}, -320},
      // Under both maximums nothing is capped, either way.
      {-400, {-24, -4, -8}, -36},
      {400, {24, 4, 8}, 36},
  };
  for (const Case& c : cases) {
    const RepeatingTax t = RepeatingSalesTax(capped, c.taxable);
    for (std::size_t l = 0; l < 3; ++l) EXPECT_DOUBLE_EQ(t.level[l], c.level[l]) << c.taxable << " level " << l;
    EXPECT_DOUBLE_EQ(t.total, c.total) << c.taxable;
  }
}

TEST(BracketCents, LimitsOfTheTable) {
  TaxLevel level;
  level.Limits = {10, 25, 42, 58, 75, 91, 0, 0, 0, 0, 0};
  const int want[][2] = {{0, 0}, {10, 0}, {11, 1}, {25, 1}, {34, 2}, {91, 5}, {92, 5}, {99, 5}};
  for (const auto& w : want) EXPECT_EQ(BracketCents(level, w[0]), w[1]) << w[0];
  level.Limits = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55};
  EXPECT_EQ(BracketCents(level, 99), 10) << "beyond all eleven limits";
}

TEST(NextFreeNumber, SkipsNumbersInUseAndTestsTheRestartNumberToo) {
  const std::set<std::int32_t> used = {1040, 1041, 1000, 1001};
  const auto in_use = [&](std::int32_t n) { return used.count(n) != 0; };
  const NumberRange range{1999, 1000};
  EXPECT_EQ(NextFreeNumber(1039, range, in_use), 1039);
  EXPECT_EQ(NextFreeNumber(1040, range, in_use), 1042);
  // Past the range: the restart number, skipped when it is in use.
  EXPECT_EQ(NextFreeNumber(2000, range, in_use), 1002);
  // Every number in use: none, and no endless search.
  EXPECT_EQ(NextFreeNumber(1000, {1001, 1000}, in_use), std::nullopt);
  // No last number: no end to the range.
  EXPECT_EQ(NextFreeNumber(5000, {0, 1000}, in_use), 5000);
}

}  // namespace
}  // namespace invoicing
