// The supporting schedules' own arithmetic against amounts worked out here
// by hand: the investment tax credit and its recapture, the timing
// differences' accumulated depreciation, and the individual disposition
// form's gain split with the holding periods at their edges.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "assets/faid.h"
#include "assets/fair.h"
#include "assets/fait.h"
#include "assets/fatd.h"
#include "runtime/dates.h"
#include "runtime/value_codec.h"

namespace assets {
namespace {

std::int16_t Day(int year, int month, int day) { return *runtime::CivilToDayNumber({year, month, day}); }

void Put(DepreciationTaxFile& tax, int record, int position, const std::string& bytes) {
  tax.records[static_cast<std::size_t>(record - 1)].replace(static_cast<std::size_t>(position - 1), bytes.size(), bytes);
}
std::string Word(int v) { return runtime::MKI(static_cast<std::int16_t>(v)); }
std::string Cents(double dollars) { return runtime::MKL(static_cast<std::int32_t>(std::lround(dollars * 100))); }

// Record 1: qualified-investment percentages 33.33 / 66.67 / 100 % by life,
// 60 / 100 % for the recovery tables; recapture percentages; the used-
// property limits. Record 4: the luxury-auto ITC caps $1,000 to 2 April
// 1985 and $675 to the end of 1986.
DepreciationTaxFile TaxFile() {
  DepreciationTaxFile tax;
  for (auto& r : tax.records) r.assign(kTaxRecordLength, '\0');
  const int qualified[] = {3333, 6667, 10000, 6000, 10000};
  for (int i = 0; i < 5; ++i) Put(tax, 1, 70 + 2 * i, Word(qualified[i]));
  const int recapture[5][8] = {{100, 66, 33, 0, 0, 0, 0, 0},
                               {100, 80, 60, 40, 20, 0, 0, 0},
                               {100, 100, 100, 0, 0, 0, 0, 0},
                               {100, 100, 60, 30, 10, 0, 0, 0},
                               {100, 100, 100, 100, 100, 100, 100, 0}};
  for (int t = 0; t < 5; ++t) {
    for (int y = 0; y < 8; ++y) Put(tax, 1, 80 + 16 * t + 2 * y, Word(recapture[t][y] * 100));
  }
  const struct {
    double amount;
    int year;
  } used[] = {{100000, 81}, {125000, 88}, {125000, 88}, {125000, 88}};
  for (int k = 1; k <= 4; ++k) {
    Put(tax, 1, 5 * k + 1, Cents(used[k - 1].amount));
    Put(tax, 1, 5 * k + 5, std::string(1, static_cast<char>(used[k - 1].year)));
  }
  Put(tax, 1, 26, Cents(150000));
  Put(tax, 4, 11, Cents(1000));
  Put(tax, 4, 15, Word(Day(1985, 4, 2)));
  Put(tax, 4, 25, Cents(675));
  Put(tax, 4, 29, Word(Day(1986, 12, 31)));
  return tax;
}

AssetRecord Asset(int method, int life_tenths, double cost, std::int16_t placed) {
  AssetRecord a;
  a.AssetCode = "T00001";
  a.ClassCode = "EQUIP ";
  a.PlacedInService = placed;
  BookBlock& b = a.Books[kTaxBook];
  b.Method = static_cast<std::uint8_t>(method);
  b.LifeTenths = static_cast<std::int16_t>(life_tenths);
  b.Cost = cost;
  return a;
}

// ---- Investment tax credit -------------------------------------------------------

TEST(InvestmentCredit, QualifiedInvestmentAndCreditByTefraCodeRateAndLife) {
  const DepreciationTaxFile tax = TaxFile();
  struct Case {
    const char* name;
    int method, life, tefra, rate;
    double cost, s179;
    double unadjusted, qualified, credit, extra_qualified, extra_credit;
    int shown;
  } cases[] = {
      // Code 2 at 10 %: two points less of the percentage, no second line.
      {"code 2 at 10 %", 1, 70, 2, 10, 10000, 0, 10000, 8000, 800, 0, 0, 10},
      // Code 2 at 11 %: 10 % of the reduced investment, 1 % of the full one.
      {"code 2 at 11 %", 1, 70, 2, 11, 10000, 0, 10000, 8000, 800, 10000, 100, 10},
      {"code 1, ACRS 3-year", 3, 30, 1, 10, 10000, 0, 10000, 6000, 600, 0, 0, 10},
      {"code 3: the whole basis", 3, 30, 3, 10, 10000, 2000, 8000, 8000, 800, 0, 0, 10},
      // 66.67 % of 3,000 = 2,000.10, credit 200.01.
      {"life 5, rounded to cents", 1, 50, 1, 10, 3000, 0, 3000, 2000.10, 200.01, 0, 0, 10},
      {"life below 5", 2, 40, 1, 6, 9000, 0, 9000, 2999.70, 179.98, 0, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssetRecord a = Asset(c.method, c.life, c.cost, Day(1985, 1, 15));
    a.Books[kTaxBook].TefraCode = static_cast<std::uint8_t>(c.tefra);
    a.Books[kTaxBook].ItcRate = static_cast<std::int16_t>(c.rate);
    a.Books[kTaxBook].Section179 = c.s179;
    const ItcValues v = InvestmentCredit(a, kTaxBook, 'P', tax);
    EXPECT_DOUBLE_EQ(v.unadjusted, c.unadjusted);
    EXPECT_DOUBLE_EQ(v.qualified, c.qualified);
    EXPECT_DOUBLE_EQ(v.credit, c.credit);
    EXPECT_DOUBLE_EQ(v.extra_qualified, c.extra_qualified);
    EXPECT_DOUBLE_EQ(v.extra_credit, c.extra_credit);
    EXPECT_EQ(v.split, c.extra_credit != 0);
    EXPECT_EQ(v.rate_shown, c.shown);
  }
}

// A luxury auto on the recovery tables is held to the cap of the first
// record-4 entry ending after its placement, to two thirds of it under
// code 2; other property and other methods are not.
TEST(InvestmentCredit, LuxuryAutoCapAndItsTwoThirds) {
  const DepreciationTaxFile tax = TaxFile();
  struct Case {
    const char* name;
    char type;
    int method, tefra;
    std::int16_t placed;
    double credit;
  } cases[] = {
      {"code 1, $675 era", 'A', 3, 1, Day(1985, 9, 16), 675},
      {"code 2, two thirds of $675", 'A', 3, 2, Day(1985, 9, 16), 450},
      {"code 2, two thirds of $1,000", 'A', 4, 2, Day(1985, 1, 15), 666.67},
      {"code 1, $1,000 era", 'A', 3, 1, Day(1985, 1, 15), 1000},
      {"after the last cap", 'A', 3, 1, Day(1987, 2, 1), 1800},
      {"straight line is not capped", 'A', 1, 1, Day(1985, 9, 16), 3000},
      {"not a luxury auto", 'P', 3, 1, Day(1985, 9, 16), 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssetRecord a = Asset(c.method, 30, 30000, c.placed);
    a.Books[kTaxBook].TefraCode = static_cast<std::uint8_t>(c.tefra);
    a.Books[kTaxBook].ItcRate = 10;
    // 60 % of 30,000 = 18,000 (the recovery tables' 3-year percentage),
    // 10 % of it; straight line over 3 years: 33.33 %, 10 % of 9,999.
    if (c.method == 1) a.Books[kTaxBook].LifeTenths = 70;
    EXPECT_DOUBLE_EQ(InvestmentCredit(a, kTaxBook, c.type, tax).credit, c.credit);
  }
}

TEST(InvestmentCredit, UsedPropertyLimitOfTheFiscalYear) {
  const DepreciationTaxFile tax = TaxFile();
  EXPECT_DOUBLE_EQ(UsedPropertyLimit(tax, 1980), 100000) << "the first entry whose year is after the fiscal year";
  EXPECT_DOUBLE_EQ(UsedPropertyLimit(tax, 1981), 125000);
  EXPECT_DOUBLE_EQ(UsedPropertyLimit(tax, 1987), 125000);
  EXPECT_DOUBLE_EQ(UsedPropertyLimit(tax, 1988), 150000) << "no entry after it: the last amount";
  EXPECT_DOUBLE_EQ(UsedPropertyLimit(tax, 2027), 150000);
}

// Full years held, and the recapture percentage of those years by method
// and life; eight years and more read the seventh.
TEST(InvestmentCredit, YearsHeldAndRecapturePercentage) {
  EXPECT_EQ(YearsHeld(Day(1983, 3, 15), Day(1986, 2, 20)), 2) << "2 years 11 months";
  EXPECT_EQ(YearsHeld(Day(1983, 3, 15), Day(1986, 3, 14)), 2) << "a day short of 3 years";
  EXPECT_EQ(YearsHeld(Day(1983, 3, 15), Day(1986, 3, 15)), 3);
  EXPECT_EQ(YearsHeld(Day(1983, 3, 15), Day(1983, 12, 31)), 0);
  const DepreciationTaxFile tax = TaxFile();
  struct Case {
    int method, life, years;
    double percent;
  } cases[] = {
      {3, 30, 1, 66}, {3, 50, 2, 60}, {4, 50, 4, 20}, {3, 50, 12, 0}, {1, 40, 2, 100},
      {1, 50, 3, 30}, {2, 60, 4, 10}, {1, 70, 6, 100}, {1, 100, 7, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(RecapturePercent(Asset(c.method, c.life, 1000, 0).Books[kTaxBook], c.years, tax), c.percent)
        << c.method << " " << c.life << " " << c.years;
  }
}

// ---- Timing differences ---------------------------------------------------------

TEST(TimingDifferences, StoredAccumulatedAboveZeroReplacesTheComputed) {
  DepreciationValues v;
  v.PlacedFiscalYear = 1985;
  v.Years[0] = 1000;
  v.Years[1] = 2000;
  v.Years[2] = 3000;
  BookBlock b;
  EXPECT_DOUBLE_EQ(TimingAccumulated(b, v, 1986), 3000) << "through the fiscal year";
  EXPECT_DOUBLE_EQ(TimingAccumulated(b, v, 1984), 0) << "before the asset was placed";
  b.Accumulated = 1234.5;
  EXPECT_DOUBLE_EQ(TimingAccumulated(b, v, 1986), 1234.5);
  b.Accumulated = -5;
  EXPECT_DOUBLE_EQ(TimingAccumulated(b, v, 1987), 6000) << "only a stored amount above 0 counts";
}

TEST(TimingDifferences, ComparedBookByTheOptions) {
  struct Case {
    char s30, s31, optional;
    ComparedBook book;
  } cases[] = {
      {'Y', 'Y', 'N', ComparedBook::kNone},     {'Y', 'Y', 'Y', ComparedBook::kOptional},
      {'N', 'Y', 'N', ComparedBook::kTax},      {'Y', 'N', 'Y', ComparedBook::kAsk},
      {'N', 'N', 'Y', ComparedBook::kAsk},      {' ', ' ', ' ', ComparedBook::kTax},
  };
  for (const Case& c : cases) {
    FaOptions o;
    o.TimingSwitch1 = c.s30;
    o.TimingSwitch2 = c.s31;
    o.OptionalBookInUse = c.optional;
    EXPECT_EQ(ComparedBookOf(o), c.book) << c.s30 << c.s31 << c.optional;
  }
}

// ---- Individual disposition -------------------------------------------------------

// Calendar fiscal years, depreciation by whole months: placed on 1 January
// a full first year, in the disposal year the months before the disposal
// month.
FaOptions Options(char corporation = 'Y') {
  FaOptions o;
  o.FiscalEndMonth = 12;
  o.Convention = '1';
  o.RecaptureSwitch = corporation;
  o.FiscalYear = "85";
  return o;
}

ClassTable Classes() {
  ClassTable t;
  const AssetClass classes[] = {{"EQUIP", "Office Equipment", 'P', 0, "", 0, "", 0, "", "", "", ""},
                                {"BLDG", "Commercial Buildings", 'R', 0, "", 0, "", 0, "", "", "", ""},
                                {"RENTAL", "Residential Rental", 'T', 0, "", 0, "", 0, "", "", "", ""},
                                {"LAND", "Land", 'L', 0, "", 0, "", 0, "", "", "", ""}};
  std::array<AssetClass, kClassCount> all{};
  for (std::size_t i = 0; i < std::size(classes); ++i) all[i] = classes[i];
  EXPECT_EQ(LoadClassTable(ClassFileText(all), t), ClassLoad::kLoaded);
  return t;
}

struct Disposal {
  const char* name;
  const char* cls;
  int method, life;
  double cost, tefra;
  std::int16_t placed, disposed;
  double sales;
  char corporation;
  // By hand:
  const char* section;
  double accumulated, net_adjustment, book_value, gain, allowed, straight_line, excess, section291, recapture,
      ordinary, capital;
  bool short_holding;
};

TEST(IndividualDisposition, GainSplitComputedByHand) {
  const DepreciationTaxFile tax = TaxFile();
  const Disposal cases[] = {
      // Personal property, 10,000 less a TEFRA adjustment of 500: 1,900 a
      // year for 1983 and 1984, six months of 1985 (950): A = 4,750. Held
      // 2 full years, 60 % of the adjustment comes back with the credit:
      // N = 200, B = 5,050, sold for 12,000: G = 6,950; all the depreciation
      // allowed (4,950) is ordinary income, the 2,000 above cost capital gain.
      {"personal above cost", "EQUIP", 1, 50, 10000, 500, Day(1983, 1, 1), Day(1985, 7, 15), 12000, 'Y', "1245", 4750,
       200, 5050, 6950, 4950, 0, 0, 0, 4950, 4950, 2000, false},
      // The same sold for 3,000: a loss of 2,050, nothing to split.
      {"personal at a loss", "EQUIP", 1, 50, 10000, 500, Day(1983, 1, 1), Day(1985, 7, 15), 3000, 'Y', "1245", 4750,
       200, 5050, -2050, 4950, 0, 0, 0, 4950, 0, 0, false},
      // Commercial real property on straight line is section 1250: 5,000 a
      // year 1983-85 and half of 1986, A = L = 17,500, no excess; the
      // corporation's section 291 recapture is 20 % of the 17,500 allowed.
      {"1250 corporation 1986", "BLDG", 1, 200, 100000, 0, Day(1983, 1, 1), Day(1986, 7, 1), 120000, 'Y', "1250",
       17500, 0, 82500, 37500, 17500, 17500, 0, 3500, 3500, 3500, 34000, false},
      // Not a corporation: no section 291 recapture, the gain all capital.
      {"1250 not a corporation", "BLDG", 1, 200, 100000, 0, Day(1983, 1, 1), Day(1986, 7, 1), 120000, 'N', "1250",
       17500, 0, 82500, 37500, 17500, 17500, 0, 0, 0, 0, 37500, false},
      // Residential property on sum of the years' digits over 5 years:
      // 5,000, 4,000 and half of 3,000 = 10,500 against straight line 7,500:
      // an excess of 3,000, and 20 % of the 7,500 allowed beyond it.
      {"1250 accelerated", "RENTAL", 2, 50, 15000, 0, Day(1983, 1, 1), Day(1985, 7, 1), 16000, 'Y', "1250", 10500, 0,
       4500, 11500, 10500, 7500, 3000, 1500, 4500, 4500, 7000, false},
      // Before 1983 the excess alone is recaptured.
      {"1250 before 1983", "RENTAL", 2, 50, 15000, 0, Day(1980, 1, 1), Day(1982, 7, 1), 16000, 'Y', "1250", 10500, 0,
       4500, 11500, 10500, 7500, 3000, 0, 3000, 3000, 8500, false},
      // Placed 1 March 1985, sold 1 July 1985: four months of 240 a year;
      // held 4 months, the whole gain is ordinary income.
      {"held 4 months", "EQUIP", 1, 50, 1200, 0, Day(1985, 3, 1), Day(1985, 7, 1), 1500, 'Y', "1245", 80, 0, 1120,
       380, 80, 0, 0, 0, 80, 380, 0, true},
  };
  for (const Disposal& c : cases) {
    SCOPED_TRACE(c.name);
    AssetRecord a = Asset(c.method, c.life, c.cost, c.placed);
    a.ClassCode = c.cls;
    a.ClassCode.resize(6, ' ');
    a.DisposalDate = c.disposed;
    a.SalesPrice = c.sales;
    a.Books[kTaxBook].TefraAdjustment = c.tefra;
    const AssetRecord before = a;
    const DispositionValues v = ComputeDisposition(a, kTaxBook, Options(c.corporation), Classes(), tax);
    EXPECT_EQ(v.section, c.section);
    EXPECT_NEAR(v.accumulated, c.accumulated, 0.005);
    EXPECT_NEAR(v.net_adjustment, c.net_adjustment, 0.005);
    EXPECT_NEAR(v.book_value, c.book_value, 0.005);
    EXPECT_NEAR(v.gain, c.gain, 0.005);
    EXPECT_NEAR(v.allowed, c.allowed, 0.005);
    EXPECT_NEAR(v.straight_line, c.straight_line, 0.005);
    EXPECT_NEAR(v.excess, c.excess, 0.005);
    EXPECT_NEAR(v.section291, c.section291, 0.005);
    EXPECT_NEAR(v.recapture, c.recapture, 0.005);
    EXPECT_NEAR(v.ordinary_income, c.ordinary, 0.005);
    EXPECT_NEAR(v.capital_gain, c.capital, 0.005);
    EXPECT_EQ(v.short_holding, c.short_holding);
    EXPECT_EQ(EncodeAsset(a), EncodeAsset(before)) << "the book values are the asset's own after the recomputation";
  }
}

// Commercial real property on the accelerated recovery tables is section
// 1245: all the depreciation allowed is recaptured, whatever straight line
// would have given.
TEST(IndividualDisposition, CommercialRealPropertyOnAcceleratedTablesIsSection1245) {
  AssetRecord a = Asset(3, 150, 100000, Day(1983, 1, 1));
  a.ClassCode = "BLDG  ";
  a.DisposalDate = Day(1985, 7, 1);
  a.SalesPrice = 150000;
  const DispositionValues v = ComputeDisposition(a, kTaxBook, Options(), Classes(), TaxFile());
  EXPECT_EQ(v.section, "1245");
  EXPECT_EQ(v.type_text, "COMMERCIAL REAL");
  EXPECT_DOUBLE_EQ(v.recapture, v.allowed);
  EXPECT_NEAR(v.ordinary_income, v.allowed, 0.005);
  EXPECT_NEAR(v.capital_gain, 50000, 0.005) << "the gain above cost";
  // Placed before 1981 the same property is section 1250.
  a.PlacedInService = Day(1980, 12, 31);
  EXPECT_EQ(ComputeDisposition(a, kTaxBook, Options(), Classes(), TaxFile()).section, "1250");
}

// Held years and months as the form prints them.
TEST(IndividualDisposition, YearsAndMonthsHeld) {
  struct Case {
    std::int16_t placed, disposed;
    int years, months;
  } cases[] = {
      {Day(1985, 3, 1), Day(1985, 7, 1), 0, 4},    {Day(1985, 3, 15), Day(1985, 7, 14), 0, 3},
      {Day(1983, 3, 15), Day(1986, 2, 20), 2, 11}, {Day(1983, 3, 15), Day(1986, 3, 15), 3, 0},
      {Day(1983, 3, 15), Day(1986, 3, 14), 2, 11}, {Day(1984, 8, 31), Day(1985, 2, 28), 0, 5},
  };
  for (const Case& c : cases) {
    const Holding h = HoldingPeriod(c.placed, c.disposed);
    EXPECT_EQ(h.years, c.years) << c.placed << " " << c.disposed;
    EXPECT_EQ(h.months, c.months) << c.placed << " " << c.disposed;
  }
}

// Property acquired after 22 June 1984 and before 1988 is long-term when
// held more than six months, any other when held more than a year. The
// first four edges are where a rule of "placed from 22 June 1984 on, fewer
// than six months" goes wrong.
TEST(IndividualDisposition, ShortHoldingEdges) {
  struct Case {
    const char* name;
    std::int16_t placed, disposed;
    bool short_holding;
  } cases[] = {
      {"acquired on 22 June 1984: a year", Day(1984, 6, 22), Day(1985, 1, 23), true},
      {"acquired in 1988: a year again", Day(1988, 3, 1), Day(1988, 11, 1), true},
      {"exactly six months is not more than six", Day(1985, 3, 1), Day(1985, 9, 1), true},
      {"exactly a year is not more than a year", Day(1983, 3, 1), Day(1984, 3, 1), true},
      {"acquired on 23 June 1984, seven months", Day(1984, 6, 23), Day(1985, 1, 24), false},
      {"six months and a day", Day(1985, 3, 1), Day(1985, 9, 2), false},
      {"held 4 months", Day(1985, 3, 1), Day(1985, 7, 1), true},
      {"a year and a day", Day(1988, 3, 1), Day(1989, 3, 2), false},
      {"acquired on 31 December 1987", Day(1987, 12, 31), Day(1988, 7, 1), false},
      {"the end of a short month", Day(1985, 8, 31), Day(1986, 2, 28), true},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortHolding(c.placed, c.disposed), c.short_holding) << c.name;
}

}  // namespace
}  // namespace assets
