// The depreciation engine against amounts worked out here by hand or by the
// closed formulas of each method, and against the published percentage
// tables (MACRS, ACRS) applied to the basis.

#include "assets/fahunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "runtime/dates.h"
#include "runtime/value_codec.h"

namespace assets {
namespace {

std::int16_t Day(int year, int month, int day) { return *runtime::CivilToDayNumber({year, month, day}); }

// ---- The tax file of the tests ------------------------------------------------

void PutByte(DepreciationTaxFile& tax, int record, int position, int value) {
  std::string& r = tax.records[static_cast<std::size_t>(record - 1)];
  r.resize(kTaxRecordLength, '\0');
  r[static_cast<std::size_t>(position - 1)] = static_cast<char>(value);
}
void PutBytes(DepreciationTaxFile& tax, int record, int position, const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    PutByte(tax, record, position + static_cast<int>(i), static_cast<unsigned char>(bytes[i]));
  }
}
std::string Cents(double dollars) { return runtime::MKL(static_cast<std::int32_t>(std::lround(dollars * 100))); }

// Where each month table of the tax file lies: its parts (record, start,
// first year held there).
struct Layout {
  std::vector<std::array<int, 3>> parts;
};
const Layout kR22{{{22, 0, 0}, {23, 0, 16}}};
const Layout kR6{{{6, 0, 0}, {7, 0, 16}}};
const Layout kR7{{{7, 36, 0}, {8, 0, 13}}};

// Writes one month's column of a month table.
void PutColumn(DepreciationTaxFile& tax, const Layout& layout, int month, const std::vector<int>& values) {
  for (int y = 0; y < static_cast<int>(values.size()); ++y) {
    const std::array<int, 3>* part = &layout.parts.front();
    for (const auto& p : layout.parts) {
      if (p[2] <= y) part = &p;
    }
    PutByte(tax, (*part)[0], (*part)[1] + month + 12 * (y - (*part)[2]), values[static_cast<std::size_t>(y)]);
  }
}

// The luxury-auto limits of the law: 19 June 1984 to 2 April 1985 $4,000
// and $6,000; then to the end of 1986 $3,200 and $4,800; 1987-88
// $2,560/$4,100/$2,450/$1,475; 1989-90 $2,660/$4,200/$2,550/$1,475.
void PutAutoLimits(DepreciationTaxFile& tax) {
  const struct {
    double first, later;
    std::int16_t ends;
  } entries[10] = {{4000, 6000, Day(1985, 4, 2)}, {3200, 4800, Day(1986, 12, 31)}, {2560, 0, 0}, {4100, 0, 0},
                   {2450, 0, 0}, {1475, 0, 0}, {2660, 0, 0}, {4200, 0, 0}, {2550, 0, 0}, {1475, 0, 0}};
  for (int k = 0; k < 10; ++k) {
    PutBytes(tax, 4, 14 * k + 3, Cents(entries[k].first));
    PutBytes(tax, 4, 14 * k + 7, Cents(entries[k].later));
    PutBytes(tax, 4, 14 * k + 15, runtime::MKI(entries[k].ends));
  }
}

DepreciationTaxFile TestTaxFile() {
  DepreciationTaxFile tax;
  for (auto& r : tax.records) r.assign(kTaxRecordLength, '\0');
  const int rates[] = {200, 175, 150, 125, 100};  // methods 5-9
  for (int i = 0; i < 5; ++i) PutByte(tax, 1, 1 + i, rates[i]);
  // ACRS personal property (percent): 3, 5, 10 and 15-year classes.
  const std::vector<int> acrs = {25, 38, 37, 15, 22, 21, 21, 21, 8, 14, 12, 10, 10, 10, 9, 9, 9, 9,
                                 5,  10, 9,  8,  7,  7,  6,  6,  6, 6,  6,  6,  6,  6,  6};
  for (std::size_t i = 0; i < acrs.size(); ++i) PutByte(tax, 1, 160 + static_cast<int>(i), acrs[i]);
  PutAutoLimits(tax);
  // Alternate ACRS personal property, half-year: 3-year 17/33/33/17,
  // 5-year 10/20/20/20/20/10.
  const std::vector<int> alt3 = {17, 33, 33, 17}, alt5 = {10, 20, 20, 20, 20, 10};
  for (std::size_t i = 0; i < alt3.size(); ++i) PutByte(tax, 21, 13 + static_cast<int>(i), alt3[i]);
  for (std::size_t i = 0; i < alt5.size(); ++i) PutByte(tax, 21, 17 + static_cast<int>(i), alt5[i]);
  // ACRS 19-year real property, placed in month 1 (per mille).
  PutColumn(tax, kR22, 1, {88, 84, 76, 69, 63, 57, 52, 47, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 2});
  // 18-year real property placed in month 1 before 23 June 1984 (percent),
  // and in month 2 after it (per mille, mid-month).
  PutColumn(tax, kR6, 1, {10, 9, 8, 7, 6, 6, 5, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 2, 0});
  PutColumn(tax, kR7, 2, {84, 84, 76, 69, 62, 56, 51, 47, 43, 43, 43, 43, 43, 43, 43, 43, 43, 43, 15});
  return tax;
}

const DepreciationTaxFile& Tax() {
  static const DepreciationTaxFile tax = TestTaxFile();
  return tax;
}

const ClassTable& Classes() {
  static const ClassTable table = [] {
    std::array<AssetClass, kClassCount> classes{};
    const char types[] = "PFALTNR";
    for (int i = 0; i < 7; ++i) {
      classes[static_cast<std::size_t>(i)] = {std::string("TYPE-") + types[i], "class", types[i], 1, "150000", 2,
                                              "160000", 3, "650000", "0", "0", "0"};
    }
    ClassTable t;
    EXPECT_EQ(LoadClassTable(ClassFileText(classes), t), ClassLoad::kLoaded);
    return t;
  }();
  return table;
}

// ---- One asset and book --------------------------------------------------------

struct Case {
  const char* name;
  char type = 'P';
  int book = kTaxBook;
  int method = 1;
  double life = 5;
  std::int16_t placed = 0;
  std::int16_t disposed = kNotDisposed;
  double cost = 0, salvage = 0, s179 = 0;
  int switch_year = 0;
  char mid_quarter = ' ';
  int fem = 12;
  char convention = '2';
  int recovery = 0;
  std::vector<double> expected;
  double tolerance = 0.005;  // per entry
};

struct Fixture {
  AssetRecord asset;
  FaOptions options;
};

Fixture Make(const Case& c) {
  Fixture s;
  s.asset.AssetCode = "T00001";
  s.asset.ClassCode = std::string("TYPE-") + c.type;
  s.asset.PlacedInService = c.placed;
  s.asset.DisposalDate = c.disposed;
  BookBlock& b = s.asset.Books[static_cast<std::size_t>(c.book)];
  b.Method = static_cast<std::uint8_t>(c.method);
  b.LifeTenths = static_cast<std::int16_t>(std::lround(c.life * 10));
  b.Cost = c.cost;
  b.Salvage = c.salvage;
  b.Section179 = c.s179;
  b.SwitchYear = static_cast<std::int16_t>(c.switch_year);
  b.RecoveryPeriod = static_cast<std::int16_t>(c.recovery);
  s.asset.MidQuarter[static_cast<std::size_t>(c.book)] = c.mid_quarter;
  s.options.FiscalEndMonth = c.fem;
  s.options.Convention = c.convention;
  s.options.ShortTaxYear = "  ";
  return s;
}

DepreciationValues Compute(const Fixture& s, int book, const DepreciationTaxFile& tax = Tax()) {
  return ComputeAssetDepreciation({s.asset, book, s.options, Classes(), tax});
}

void ExpectTable(const DepreciationValues& v, const std::vector<double>& expected, double tolerance,
                 const std::string& name) {
  for (int i = 0; i < kYearTableLength; ++i) {
    const double want = i < static_cast<int>(expected.size()) ? expected[static_cast<std::size_t>(i)] : 0;
    EXPECT_NEAR(v.Years[static_cast<std::size_t>(i)], want, tolerance) << name << ", entry " << i;
  }
  const double sum = std::accumulate(v.Years.begin(), v.Years.end(), 0.0);
  EXPECT_NEAR(sum, v.Accumulated, 0.001) << name;
}

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Fixture s = Make(c);
    ExpectTable(Compute(s, c.book), c.expected, c.tolerance, c.name);
  }
}

// A published table of percentages applied to a basis: each year's share
// within the table's rounding, and the years summing to the basis.
std::vector<double> Percent(double basis, const std::vector<double>& percents) {
  std::vector<double> out;
  for (double p : percents) out.push_back(basis * p / 100);
  return out;
}

double Sum(const DepreciationValues& v) { return std::accumulate(v.Years.begin(), v.Years.end(), 0.0); }

// ---- Rounding and amounts of the tax file ----------------------------------------

TEST(RoundCents, HalfACentAwayFromZero) {
  const struct {
    double in, out;
  } cases[] = {{-1.125, -1.13}, {2.344, 2.34}, {1.125, 1.13}, {0.005, 0.01}, {-0.005, -0.01},
               {-2.344, -2.34}, {0, 0},        {1234567.891, 1234567.89}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundCents(c.in), c.out) << c.in;
}

TEST(TaxAmount, FourBytesOfCentsLastToFirst) {
  const struct {
    std::string bytes;
    double dollars;
  } cases[] = {
      {std::string("\x40\xE2\x01\x00", 4), 1234.56},          // 123456 cents
      {std::string("\x00\x00\x00\x00", 4), 0},
      {std::string("\xFF\xFF\xFF\xFF", 4), -0.01},            // -1 cent
      {std::string("\xFB\xFF\xFF\xFF", 4), -0.05},
      {std::string("\x00\x00\x00\x80", 4), -21474836.48},     // the most negative
      {std::string("\xFF\xFF\xFF\x7F", 4), 21474836.47},
      {runtime::MKL(-256000), -2560},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TaxAmount(c.bytes), c.dollars) << c.dollars;
}

// ---- Set-up -----------------------------------------------------------------------

TEST(Setup, PlacedAndDisposalValuesByTheFiscalYear) {
  Case c{.name = "June year", .method = 1, .life = 5, .placed = Day(1986, 1, 20), .disposed = Day(1988, 7, 4),
         .cost = 1000, .fem = 6};
  DepreciationValues v = Compute(Make(c), kTaxBook);
  EXPECT_EQ(v.PlacedMonth, 7);
  EXPECT_EQ(v.PlacedFiscalYear, 1986);
  EXPECT_EQ(v.PlacedText, "01/20/86");
  EXPECT_EQ(v.DisposalMonth, 1) << "July is the first month of the year ending June 1989";
  EXPECT_EQ(v.DisposalFiscalYear, 1989);
  EXPECT_EQ(v.DisposalText, "07/04/88");
  EXPECT_EQ(v.QuarterStarts, (std::array<int, 4>{7, 10, 1, 4}));

  c.placed = Day(1986, 7, 1);
  c.disposed = kNotDisposed;
  v = Compute(Make(c), kTaxBook);
  EXPECT_EQ(v.PlacedMonth, 1);
  EXPECT_EQ(v.PlacedFiscalYear, 1987);
  EXPECT_EQ(v.DisposalText, std::string(8, ' '));
  EXPECT_EQ(v.DisposalFiscalYear, 0);

  c.fem = 12;
  v = Compute(Make(c), kTaxBook);
  EXPECT_EQ(v.QuarterStarts, (std::array<int, 4>{1, 4, 7, 10}));
  EXPECT_EQ(v.PlacedFiscalYear, 1986);
}

TEST(Setup, BooksThatGiveNoTable) {
  const Case base{.name = "", .method = 1, .life = 5, .placed = Day(1985, 3, 1), .cost = 1000};
  struct Change {
    const char* name;
    std::function<void(Case&)> apply;
  } changes[] = {
      {"land", [](Case& c) { c.type = 'L'; }},
      {"cost 0", [](Case& c) { c.cost = 0; }},
      {"life below 0", [](Case& c) { c.life = -1; }},
      {"life above 50", [](Case& c) { c.life = 50.1; }},
      {"life 0", [](Case& c) { c.life = 0; }},
      {"method 0", [](Case& c) { c.method = 0; }},
      {"method 14", [](Case& c) { c.method = 14; }},
      {"a declining balance without a rate", [](Case& c) { c.method = 11; }},
      {"salvage above cost", [](Case& c) { c.salvage = 1500; }},
      {"AST-L period with no table", [](Case& c) {
         c.method = 4;
         c.recovery = 7;
       }},
      {"AST-L real property period with no table", [](Case& c) {
         c.type = 'R';
         c.method = 4;
         c.recovery = 7;
       }},
  };
  for (const Change& ch : changes) {
    Case c = base;
    ch.apply(c);
    const DepreciationValues v = Compute(Make(c), kTaxBook);
    EXPECT_EQ(Sum(v), 0) << ch.name;
    EXPECT_EQ(v.Accumulated, 0) << ch.name;
  }
  Case fifty = base;
  fifty.life = 50;
  fifty.cost = 5000;
  EXPECT_NEAR(Compute(Make(fifty), kTaxBook).Accumulated, 5000, 0.001) << "life 50 is allowed";
}

TEST(Setup, OptionalBookByTaxRulesComputesAsTheTaxBook) {
  Case c{.name = "optional", .book = kOptionalBook, .method = 1, .life = 5, .placed = Day(1988, 3, 1), .cost = 1000};
  Fixture s = Make(c);
  s.asset.Books[kTaxBook].Method = 2;  // the tax book's own values are not used
  s.options.OptionalByTaxRules = ' ';
  ExpectTable(Compute(s, kOptionalBook), {100, 200, 200, 200, 200, 100}, 0.005, "optional book as itself");
  s.options.OptionalByTaxRules = 'Y';
  ExpectTable(Compute(s, kOptionalBook), {100, 200, 200, 200, 200, 100}, 0.005, "optional book by tax rules");
  // Under the tax rules a straight-line asset placed after July 1986 takes
  // the half-year: the same here, but its disposal in the first year gets
  // nothing.
  s.asset.DisposalDate = Day(1988, 9, 1);
  s.options.OptionalByTaxRules = ' ';
  EXPECT_NEAR(Compute(s, kOptionalBook).Years[0], 100, 0.005) << "convention 2: half of the year";
  s.options.OptionalByTaxRules = 'Y';
  EXPECT_EQ(Compute(s, kOptionalBook).Years[0], 0);
}

// ---- Straight line ------------------------------------------------------------------

TEST(StraightLine, ConventionsYearsDisposalsAndTheRemainder) {
  const std::int16_t march85 = Day(1985, 3, 1);
  RunCases({
      {.name = "convention 2", .book = kFinancialBook, .placed = march85, .cost = 1000, .expected = {100, 200, 200, 200, 200, 100}},
      // Convention 1: the months from April: 9/12 of 300, then 3/12.
      {.name = "convention 1", .book = kFinancialBook, .life = 4, .placed = Day(1985, 4, 10), .cost = 1200,
       .convention = '1', .expected = {225, 300, 300, 300, 75}},
      // Convention 3: whole years, the cent of rounding into the last.
      {.name = "convention 3", .book = kFinancialBook, .life = 3, .placed = march85, .cost = 1000,
       .convention = '3', .expected = {333.33, 333.33, 333.34}},
      // A June year: placed in July, month 1, a whole first year.
      {.name = "June year, July", .book = kFinancialBook, .placed = Day(1985, 7, 2), .cost = 1000, .fem = 6,
       .convention = '1', .expected = {200, 200, 200, 200, 200}},
      {.name = "June year, January", .book = kFinancialBook, .placed = Day(1986, 1, 2), .cost = 1000, .fem = 6,
       .convention = '1', .expected = {100, 200, 200, 200, 200, 100}},
      // Salvage comes off the basis.
      {.name = "salvage", .book = kFinancialBook, .placed = march85, .cost = 5000, .salvage = 500,
       .expected = {450, 900, 900, 900, 900, 450}},
      // Disposals, convention 1 (A = 240): in the first year the months
      // from placement to disposal, later the months before the disposal.
      {.name = "disposed of in the first year", .book = kFinancialBook, .placed = march85,
       .disposed = Day(1985, 9, 15), .cost = 1200, .convention = '1', .expected = {120}},
      {.name = "disposed of in a middle year", .book = kFinancialBook, .placed = march85,
       .disposed = Day(1987, 5, 15), .cost = 1200, .convention = '1', .expected = {200, 240, 80}},
      {.name = "disposed of in the last year", .book = kFinancialBook, .placed = march85,
       .disposed = Day(1990, 2, 15), .cost = 1200, .convention = '1', .expected = {200, 240, 240, 240, 240, 20}},
      // A remainder of cents left by rounding goes into the last year.
      {.name = "remainder", .book = kFinancialBook, .life = 3, .placed = march85, .cost = 1000.03,
       .expected = {166.67, 333.34, 333.34, 166.68}},
      // Tax book after July 1986: the half-year on personal property.
      {.name = "half-year 5-year", .placed = Day(1988, 3, 1), .cost = 100000,
       .expected = Percent(100000, {10, 20, 20, 20, 20, 10})},
      // Financial book, 31.5 years: half the first year, no last year.
      {.name = "financial 31.5", .type = 'R', .book = kFinancialBook, .life = 31.5, .placed = Day(1988, 8, 8),
       .cost = 31500, .expected = [] {
         std::vector<double> e(32, 1000);
         e[0] = 500;
         return e;
       }()},
  });
}

// Residential (27.5 years) and nonresidential (31.5 years) real property by
// the mid-month convention: the published tables, three decimals of a
// percent.
TEST(StraightLine, MidMonthRealPropertyAgainstThePublishedTables) {
  const double basis = 100000;
  const auto table = [&](double first, double middle, int middle_years, double last) {
    std::vector<double> p{first};
    for (int i = 0; i < middle_years; ++i) p.push_back(middle);
    p.push_back(last);
    return Percent(basis, p);
  };
  const double tolerance = basis * 0.00001 + 0.005;  // half of the last decimal, and the alternating 3.637
  std::vector<Case> cases = {
      {.name = "27.5, January", .type = 'T', .life = 27.5, .placed = Day(1992, 1, 15), .cost = basis,
       .expected = table(3.485, 3.636, 26, 1.970)},
      {.name = "27.5, December", .type = 'T', .life = 27.5, .placed = Day(1992, 12, 15), .cost = basis,
       .expected = table(0.152, 3.636, 27, 1.667)},
      {.name = "31.5, January", .type = 'R', .life = 31.5, .placed = Day(1988, 1, 8), .cost = basis,
       .expected = table(3.042, 3.175, 30, 1.720)},
  };
  for (Case& c : cases) {
    c.tolerance = tolerance * 70;  // the table alternates 3.636 and 3.637
    const DepreciationValues v = Compute(Make(c), kTaxBook);
    ExpectTable(v, c.expected, c.tolerance, c.name);
    EXPECT_NEAR(v.Accumulated, basis, 0.001) << c.name << ": the basis to the cent";
    const std::size_t last = c.expected.size() - 1;
    EXPECT_NEAR(v.Years[last], c.expected[last], 1) << c.name << ": the last year";
    EXPECT_NEAR(v.Years[0], c.expected[0], 1) << c.name;
  }
}

// ---- Sum of the years' digits -------------------------------------------------------

// The digits of a life: year j's share is F2 of digit j and F1 of digit
// j + 1 (digit k being (life - k + 1) / sum).
std::vector<double> Digits(double basis, int life, double f1, double f2) {
  const double sum = life * (life + 1) / 2.0;
  const auto digit = [&](int k) { return k >= 1 && k <= life ? (life - k + 1) / sum * basis : 0.0; };
  std::vector<double> out;
  for (int j = 0; j <= life; ++j) out.push_back(f2 * digit(j) + f1 * digit(j + 1));
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

TEST(SumOfYearsDigits, ConventionsSwitchAndDisposals) {
  const std::int16_t march85 = Day(1985, 3, 1);
  const std::int16_t april85 = Day(1985, 4, 1);
  std::vector<double> disposed_last = Digits(1500, 5, 0.75, 0.25);
  disposed_last.back() = 100.0 / 12;  // one month of the last digit
  std::vector<double> disposed_middle = Digits(1500, 5, 0.5, 0.5);
  disposed_middle.resize(3);
  disposed_middle[2] *= 0.5;
  RunCases({
      {.name = "convention 3", .book = kFinancialBook, .method = 2, .placed = march85, .cost = 1500,
       .convention = '3', .expected = {500, 400, 300, 200, 100}},
      {.name = "convention 2", .book = kFinancialBook, .method = 2, .placed = march85, .cost = 1500,
       .expected = {250, 450, 350, 250, 150, 50}},
      {.name = "convention 1", .book = kFinancialBook, .method = 2, .placed = april85, .cost = 1500,
       .convention = '1', .expected = Digits(1500, 5, 0.75, 0.25)},
      {.name = "seven years, salvage", .book = kFinancialBook, .method = 2, .life = 7, .placed = march85,
       .cost = 3000, .salvage = 200, .expected = Digits(2800, 7, 0.5, 0.5)},
      // Straight line from the third year: 600 left over three years.
      {.name = "switch year", .book = kFinancialBook, .method = 2, .placed = march85, .cost = 1500,
       .switch_year = 87, .convention = '3', .expected = {500, 400, 200, 200, 200}},
      {.name = "disposed of in the first year", .book = kFinancialBook, .method = 2, .placed = march85,
       .disposed = Day(1985, 11, 1), .cost = 1500, .expected = {250}},
      {.name = "disposed of in a middle year", .book = kFinancialBook, .method = 2, .placed = march85,
       .disposed = Day(1987, 6, 1), .cost = 1500, .expected = disposed_middle},
      {.name = "disposed of in the last year", .book = kFinancialBook, .method = 2, .placed = april85,
       .disposed = Day(1990, 2, 10), .cost = 1500, .convention = '1', .expected = disposed_last},
  });
}

// ---- Declining balance ------------------------------------------------------------------

// Declining balance on the declining basis at rate/life, starting with
// `first`; from year `switch_at` on, straight line over the years left.
std::vector<double> Declining(double cost, double rate, int life, double first, int switch_at, double years_left) {
  std::vector<double> out{RoundCents(first)};
  double left = cost - out[0];
  for (int i = 1; i < switch_at; ++i) {
    out.push_back(RoundCents(left * rate / life));
    left -= out.back();
  }
  const double straight = RoundCents(left / years_left);
  return out.empty() ? out : [&] {
    std::vector<double> r = out;
    const int whole = static_cast<int>(years_left);
    for (int i = 0; i < whole; ++i) {
      r.push_back(straight);
      left -= straight;
    }
    if (left > 0.005) r.push_back(left);
    return r;
  }();
}

TEST(DecliningBalance, MacrsHalfYearTablesWithTheSwitchYear) {
  const double basis = 100000;
  const double two_decimals = basis * 0.0001 + 0.01;  // the tables round 8.925 to 8.93 and 8.92 in turn
  std::vector<Case> cases = {
      {.name = "5-year", .method = 5, .life = 5, .placed = Day(1988, 3, 1), .cost = basis, .switch_year = 92,
       .expected = Percent(basis, {20, 32, 19.2, 11.52, 11.52, 5.76})},
      {.name = "7-year", .method = 5, .life = 7, .placed = Day(1988, 3, 1), .cost = basis, .switch_year = 92,
       .expected = Percent(basis, {14.29, 24.49, 17.49, 12.49, 8.93, 8.92, 8.93, 4.46})},
      {.name = "15-year at 150%", .method = 7, .life = 15, .placed = Day(1988, 3, 1), .cost = basis,
       .switch_year = 94,
       .expected = Percent(basis, {5, 9.5, 8.55, 7.7, 6.93, 6.23, 5.9, 5.9, 5.91, 5.9, 5.91, 5.9, 5.91, 5.9, 5.91, 2.95})},
      // No switch year: no switch after July 1986, the rest in the last year.
      {.name = "5-year, no switch year", .method = 5, .life = 5, .placed = Day(1988, 3, 1), .cost = basis,
       .expected = {20000, 32000, 19200, 11520, 6912, 10368}},
  };
  for (Case& c : cases) {
    c.tolerance = two_decimals;
    const DepreciationValues v = Compute(Make(c), kTaxBook);
    ExpectTable(v, c.expected, c.tolerance, c.name);
    EXPECT_NEAR(v.Accumulated, basis, 0.001) << c.name;
  }
}

TEST(DecliningBalance, MidQuarterTablesOfEachQuarter) {
  const double basis = 100000;
  const struct {
    int month, switch_year;
    std::vector<double> percents;
  } quarters[] = {
      {2, 91, {35, 26, 15.6, 11.01, 11.01, 1.38}},
      {5, 91, {25, 30, 18, 11.37, 11.37, 4.26}},
      {8, 92, {15, 34, 20.4, 12.24, 11.30, 7.06}},
      {11, 92, {5, 38, 22.8, 13.68, 10.94, 9.58}},
  };
  for (const auto& q : quarters) {
    const Case c{.name = "mid-quarter", .method = 5, .life = 5, .placed = Day(1988, q.month, 10), .cost = basis,
                 .switch_year = q.switch_year, .mid_quarter = 'Y'};
    const DepreciationValues v = Compute(Make(c), kTaxBook);
    ExpectTable(v, Percent(basis, q.percents), basis * 0.00005 + 0.01, "placed in month " + std::to_string(q.month));
    EXPECT_NEAR(v.Accumulated, basis, 0.001);
  }
  // A June year: January is in the third quarter.
  const Case june{.name = "June year", .method = 5, .life = 5, .placed = Day(1989, 1, 10), .cost = basis,
                  .mid_quarter = 'Y', .fem = 6};
  EXPECT_NEAR(Compute(Make(june), kTaxBook).Years[0], 15000, 0.005);
}

TEST(DecliningBalance, BeforeTheNewRulesConventionsSalvageAndDisposals) {
  const std::int16_t march85 = Day(1985, 3, 1);
  // 175% over 5 years, whole first year; the last regular year switches by
  // itself and takes the rest.
  std::vector<double> full = Declining(10000, 1.75, 5, 3500, 4, 1);
  // 100% over 4 years, half years; salvage comes off in the last year only.
  std::vector<double> salvage{1250, 2187.50, 1640.63, 1230.47};
  salvage.push_back(9000 - std::accumulate(salvage.begin(), salvage.end(), 0.0));
  RunCases({
      {.name = "convention 3 switches in the last year", .method = 6, .placed = march85, .cost = 10000,
       .convention = '3', .expected = full},
      {.name = "salvage", .book = kFinancialBook, .method = 9, .life = 4, .placed = march85, .cost = 10000,
       .salvage = 1000, .expected = salvage},
      {.name = "disposed of in the first year", .book = kFinancialBook, .method = 5, .placed = march85,
       .disposed = Day(1985, 10, 1), .cost = 10000, .expected = {2000}},
      {.name = "disposed of in a middle year", .book = kFinancialBook, .method = 5, .placed = march85,
       .disposed = Day(1987, 10, 1), .cost = 10000, .expected = {2000, 3200, 960}},
      {.name = "disposed of in the last year", .book = kFinancialBook, .method = 5, .placed = march85,
       .disposed = Day(1990, 10, 1), .cost = 10000, .convention = '1',
       // Months from March: 10/12 of 4000, then 40% of the balance. The
       // last year's two months would take the rest; sold in October, the
       // months before the sale are more than that, so 9/12 of the rest.
       .expected = [] {
         std::vector<double> e{3333.33};
         double left = 10000 - 3333.33;
         for (int i = 0; i < 4; ++i) {
           e.push_back(RoundCents(left * 0.4));
           left -= e.back();
         }
         e.push_back(RoundCents(left * 9 / 12));
         return e;
       }()},
  });
}

// ---- Post-1986 disposals ---------------------------------------------------------------------

TEST(NewRulesDisposals, NothingInTheYearPlacedAndTheQuarterOrMonthAfter) {
  const double basis = 100000;
  RunCases({
      {.name = "half-year property sold in the year placed", .method = 5, .placed = Day(1988, 3, 1),
       .disposed = Day(1988, 11, 1), .cost = basis, .expected = {}},
      {.name = "straight line sold in the year placed", .method = 1, .placed = Day(1988, 3, 1),
       .disposed = Day(1988, 11, 1), .cost = basis, .expected = {}},
      {.name = "half-year property sold in its third year", .method = 5, .placed = Day(1988, 3, 1),
       .disposed = Day(1990, 2, 1), .cost = basis, .expected = {20000, 32000, 9600}},
      // Mid-quarter, placed in the first quarter, sold in the third quarter
      // of year 3: the year's 15.6% for 7.5 of 12 months.
      {.name = "mid-quarter property sold in the third quarter", .method = 5, .placed = Day(1988, 2, 1),
       .disposed = Day(1990, 8, 1), .cost = basis, .mid_quarter = 'Y', .expected = {35000, 26000, 15600 * 0.625}},
      // Residential property sold in May of year 3: 4.5 months of 3.636%.
      {.name = "mid-month property sold in May", .type = 'T', .life = 27.5, .placed = Day(1992, 1, 15),
       .disposed = Day(1994, 5, 20), .cost = basis,
       .expected = {RoundCents(basis / 27.5 * 11.5 / 12), RoundCents(basis / 27.5), RoundCents(basis / 27.5 * 4.5 / 12)}},
      {.name = "mid-month property sold in the year placed", .type = 'R', .life = 31.5, .placed = Day(1992, 1, 15),
       .disposed = Day(1992, 5, 20), .cost = basis, .expected = {}},
  });
}

// The last year of mid-quarter property is the part of the year its first
// year did not take, whatever is left of the basis.
TEST(NewRulesDisposals, MidQuarterLastYearIsTheRestOfTheFirstYear) {
  // 7.5 years: the first year 0.125 of A, six whole years, the last 0.875.
  const double a = 7500 / 7.5;
  const Case c{.name = "mid-quarter straight line", .method = 1, .life = 7.5, .placed = Day(1988, 11, 1),
               .cost = 7500, .mid_quarter = 'Y', .expected = {0.125 * a, a, a, a, a, a, a, 0.875 * a}};
  RunCases({c});
}

// ---- Short tax year ------------------------------------------------------------------------

TEST(ShortTaxYear, FractionAndQuartersOfTheShortYear) {
  // The year ending June 1987 is a short year from January.
  const auto setup = [](int month, int day, char mid_quarter, int fem, int first, const char* year) {
    Case c{.name = "short year", .type = 'F', .method = 5, .life = 5, .placed = Day(1987, month, day), .cost = 100000,
           .mid_quarter = mid_quarter, .fem = fem};
    Fixture s = Make(c);
    s.options.ShortYearFirstMonth = first;
    s.options.ShortTaxYear = year;
    return s;
  };
  // Half-year on 6 months: 40% × 0.5 × 6/12.
  DepreciationValues v = Compute(setup(3, 9, ' ', 6, 1, "87"), kTaxBook);
  EXPECT_NEAR(v.Years[0], 10000, 0.005);
  EXPECT_NEAR(v.Years[1], 90000 * 0.4, 0.005) << "then declining balance on what is left";
  // Another fiscal year is not short.
  EXPECT_NEAR(Compute(setup(3, 9, ' ', 6, 1, "88"), kTaxBook).Years[0], 20000, 0.005);
  // Quarters of 45 days from 1 January: 16 February, 1 April, 16 May.
  const struct {
    int month, day;
    double factor;
  } placements[] = {{1, 2, 0.875}, {2, 15, 0.875}, {2, 16, 0.625}, {3, 31, 0.625},
                    {4, 1, 0.375}, {5, 15, 0.375}, {5, 16, 0.125}, {6, 30, 0.125}};
  for (const auto& p : placements) {
    v = Compute(setup(p.month, p.day, 'Y', 6, 1, "87"), kTaxBook);
    EXPECT_NEAR(v.Years[0], 40000 * 0.5 * p.factor, 0.005) << p.month << "/" << p.day;
    EXPECT_EQ(v.ShortYearQuarterStarts, (std::array<int, 3>{216, 401, 516}));
  }
  // A short year that runs past December: October to March, placed in
  // December, is in its second quarter.
  const auto wrapping = [&](int cal_year, int month, int day) {
    Case c{.name = "wrapping", .type = 'P', .method = 5, .life = 5, .placed = Day(cal_year, month, day),
           .cost = 100000, .mid_quarter = 'Y', .fem = 3};
    Fixture s = Make(c);
    s.options.ShortYearFirstMonth = 10;
    s.options.ShortTaxYear = "88";
    return Compute(s, kTaxBook);
  };
  v = wrapping(1987, 12, 5);
  EXPECT_EQ(v.ShortYearQuarterStarts, (std::array<int, 3>{1116, 101, 216}));
  EXPECT_NEAR(v.Years[0], 40000 * 0.5 * 0.625, 0.005);
  EXPECT_NEAR(wrapping(1987, 10, 5).Years[0], 40000 * 0.5 * 0.875, 0.005);
  EXPECT_NEAR(wrapping(1988, 1, 5).Years[0], 40000 * 0.5 * 0.375, 0.005);
  EXPECT_NEAR(wrapping(1988, 3, 5).Years[0], 40000 * 0.5 * 0.125, 0.005);
  // A short year of 4 months takes the full year's quarters: placed in
  // May (the first quarter of the July year), 0.875.
  {
    Case c{.name = "four months", .type = 'P', .method = 5, .life = 5, .placed = Day(1987, 5, 10), .cost = 100000,
           .mid_quarter = 'Y', .fem = 6};
    Fixture s = Make(c);
    s.options.ShortYearFirstMonth = 3;
    s.options.ShortTaxYear = "87";
    v = Compute(s, kTaxBook);
    EXPECT_EQ(v.ShortYearQuarterStarts, (std::array<int, 3>{0, 0, 0}));
    EXPECT_NEAR(v.Years[0], 40000 * (4.0 / 12) * 0.125, 0.005) << "May is in the fourth quarter of the July year";
  }
}

// ---- ACRS and alternate straight line --------------------------------------------------------

// Personal property placed in a short tax year: the first year's share for
// the months of the short year, the table's later years, and what is left
// in the year after them.
TEST(Acrs, PersonalPropertyInAShortTaxYear) {
  Case c{.name = "ACRS in a short year", .type = 'F', .method = 3, .life = 5, .placed = Day(1987, 3, 9),
         .cost = 100000, .fem = 6};
  Fixture s = Make(c);
  s.options.ShortYearFirstMonth = 1;
  s.options.ShortTaxYear = "87";
  ExpectTable(Compute(s, kTaxBook), {7500, 22000, 21000, 21000, 21000, 7500}, 0.005, c.name);
}

TEST(Acrs, PersonalPropertyByClassAndDisposals) {
  const std::int16_t feb84 = Day(1984, 2, 1);
  RunCases({
      {.name = "5-year", .method = 3, .life = 5, .placed = feb84, .cost = 100000,
       .expected = {15000, 22000, 21000, 21000, 21000}},
      {.name = "3-year", .method = 3, .life = 3, .placed = feb84, .cost = 10000.01, .expected = {2500, 3800, 3700.01}},
      {.name = "10-year", .method = 3, .life = 10, .placed = feb84, .cost = 1000,
       .expected = {80, 140, 120, 100, 100, 100, 90, 90, 90, 90}},
      {.name = "disposed of in the first year", .method = 3, .life = 5, .placed = feb84, .disposed = Day(1984, 9, 1),
       .cost = 100000, .expected = {}},
      {.name = "disposed of in the third year", .method = 3, .life = 5, .placed = feb84, .disposed = Day(1986, 9, 1),
       .cost = 100000, .expected = {15000, 22000}},
      {.name = "disposed of in the last year", .method = 3, .life = 5, .placed = feb84, .disposed = Day(1988, 9, 1),
       .cost = 100000, .expected = {15000, 22000, 21000, 21000}},
      // Section 179 comes off, salvage does not.
      {.name = "section 179 and salvage", .method = 3, .life = 5, .placed = feb84, .cost = 110000, .salvage = 5000,
       .s179 = 10000, .expected = {15000, 22000, 21000, 21000, 21000}},
  });
}

TEST(Acrs, RealPropertyTablesDisposalMonthAndRemainder) {
  const double basis = 123456.78;
  const auto apply = [&](const std::vector<int>& column, double divisor, std::size_t years) {
    std::vector<double> e;
    for (std::size_t y = 0; y < years; ++y) e.push_back(RoundCents(basis * column[y] / divisor));
    return e;
  };
  const std::vector<int> r22 = {88, 84, 76, 69, 63, 57, 52, 47, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 2};
  const std::vector<int> r6 = {10, 9, 8, 7, 6, 6, 5, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 2, 0};
  const std::vector<int> r7 = {84, 84, 76, 69, 62, 56, 51, 47, 43, 43, 43, 43, 43, 43, 43, 43, 43, 43, 15};
  const auto with_rest = [&](std::vector<double> e, bool into_last) {
    const double rest = RoundCents(basis - std::accumulate(e.begin(), e.end(), 0.0));
    if (into_last) e.back() += rest;
    else e.push_back(rest);
    return e;
  };
  // 19 years: 20 table years, the last the remainder.
  std::vector<double> nineteen = with_rest(apply(r22, 1000, 19), false);
  // 18 years before 23 June 1984: year 18 of the table is 0, so the
  // remainder goes into year 17.
  std::vector<double> before = with_rest(apply(r6, 100, 18), true);
  std::vector<double> after = with_rest(apply(r7, 1000, 18), false);
  // Disposed of in month 4 of the fifth year: 3/12 of the year, and a half
  // month more from 23 June 1984.
  std::vector<double> sold_before = apply(r6, 100, 4);
  sold_before.push_back(RoundCents(basis * 0.06 * 3 / 12));
  std::vector<double> sold_after = apply(r7, 1000, 4);
  sold_after.push_back(RoundCents(basis * 0.062 * (3.0 / 12 + 1.0 / 24)));
  std::vector<double> sold_first = {RoundCents(basis * 0.084 * (4.0 / 12 + 1.0 / 24))};
  // Sold in March of the year after the table's last full year: the rest
  // for two months and a half.
  std::vector<double> sold_last = apply(r22, 1000, 19);
  sold_last.push_back(
      RoundCents((basis - std::accumulate(sold_last.begin(), sold_last.end(), 0.0)) * (2.0 / 12 + 1.0 / 24)));
  RunCases({
      {.name = "19-year", .type = 'R', .method = 3, .life = 19, .placed = Day(1986, 1, 6), .cost = basis,
       .expected = nineteen},
      {.name = "18-year before 23 June 1984", .type = 'R', .method = 3, .life = 18, .placed = Day(1984, 1, 9),
       .cost = basis, .expected = before},
      {.name = "18-year from 23 June 1984", .type = 'R', .method = 3, .life = 18, .placed = Day(1985, 2, 4),
       .cost = basis, .expected = after},
      {.name = "sold in month 4, placed 1984", .type = 'R', .method = 3, .life = 18, .placed = Day(1984, 1, 9),
       .disposed = Day(1988, 4, 15), .cost = basis, .expected = sold_before},
      {.name = "sold in month 4, placed 1985", .type = 'R', .method = 3, .life = 18, .placed = Day(1985, 2, 4),
       .disposed = Day(1989, 4, 15), .cost = basis, .expected = sold_after},
      // Placed in February, sold in June of the same year: 4 months held
      // before the month of sale, and the half month.
      {.name = "19-year, sold in its last year", .type = 'R', .method = 3, .life = 19, .placed = Day(1986, 1, 6),
       .disposed = Day(2005, 3, 10), .cost = basis, .expected = sold_last},
      {.name = "sold in the year placed", .type = 'R', .method = 3, .life = 18, .placed = Day(1985, 2, 4),
       .disposed = Day(1985, 6, 15), .cost = basis, .expected = sold_first},
  });
}

TEST(AlternateStraightLine, PersonalPeriodsAndDisposals) {
  const std::int16_t may85 = Day(1985, 5, 20);
  RunCases({
      {.name = "5-year", .method = 4, .life = 5, .placed = may85, .cost = 8000,
       .expected = {800, 1600, 1600, 1600, 1600, 800}},
      {.name = "3-year by the recovery period", .method = 4, .life = 5, .placed = may85, .cost = 600, .recovery = 3,
       .expected = {102, 198, 198, 102}},
      {.name = "disposed of in a middle year", .method = 4, .life = 5, .placed = may85, .disposed = Day(1987, 1, 5),
       .cost = 8000, .expected = {800, 1600}},
      {.name = "disposed of in the first year", .method = 4, .life = 5, .placed = may85, .disposed = Day(1985, 12, 5),
       .cost = 8000, .expected = {}},
      {.name = "disposed of in the last year", .method = 4, .life = 5, .placed = may85, .disposed = Day(1990, 12, 5),
       .cost = 8000, .expected = {800, 1600, 1600, 1600, 1600}},
  });
}

// Every month table is read from its records, start and divisor: a
// different number in the first year and in the first year of the table's
// last record.
TEST(RecoveryTables, EachTableFromItsRecords) {
  struct Table {
    const char* name;
    char type;
    int method;
    double life;
    int recovery;
    std::int16_t placed;
    std::vector<std::array<int, 3>> parts;  // record, start, first year
    double divisor;
  };
  const std::int16_t early = Day(1984, 3, 5), late = Day(1985, 3, 5);
  const Table tables[] = {
      {"R2", 'R', 3, 15, 0, late, {{2, 0, 0}}, 100},
      {"R3", 'N', 3, 18, 0, late, {{3, 0, 0}}, 100},
      {"R6", 'R', 3, 18, 0, early, {{6, 0, 0}, {7, 0, 16}}, 100},
      {"R7", 'R', 3, 18, 0, late, {{7, 36, 0}, {8, 0, 13}}, 1000},
      {"R22", 'R', 3, 19, 0, late, {{22, 0, 0}, {23, 0, 16}}, 1000},
      {"A5", 'R', 4, 30, 15, late, {{5, 0, 0}}, 100},
      {"A8", 'R', 4, 30, 18, early, {{8, 72, 0}, {9, 0, 10}}, 1000},
      {"A8 low-income", 'N', 4, 30, 18, late, {{8, 72, 0}, {9, 0, 10}}, 1000},
      {"A9", 'R', 4, 30, 18, late, {{9, 108, 0}, {10, 0, 7}}, 1000},
      {"A10", 'T', 4, 30, 35, early, {{10, 144, 0}, {11, 0, 4}, {12, 0, 20}}, 100},
      {"A13", 'T', 4, 30, 35, late, {{13, 12, 0}, {14, 0, 15}, {15, 0, 31}}, 1000},
      {"A15", 'R', 4, 30, 45, early, {{15, 60, 0}, {16, 0, 11}, {17, 0, 27}, {18, 0, 43}}, 1000},
      {"A15 low-income", 'N', 4, 30, 45, late, {{15, 60, 0}, {16, 0, 11}, {17, 0, 27}, {18, 0, 43}}, 1000},
      {"A18", 'R', 4, 30, 45, late, {{18, 36, 0}, {19, 0, 13}, {20, 0, 29}, {21, 0, 45}}, 1000},
      {"A23", 'R', 4, 30, 19, late, {{23, 48, 0}, {24, 0, 12}}, 1000},
  };
  const double basis = 1000000;
  const int month = 3;  // placed in March of a calendar year
  for (const Table& t : tables) {
    DepreciationTaxFile tax;
    for (auto& r : tax.records) r.assign(kTaxRecordLength, '\0');
    const auto& last = t.parts.back();
    PutByte(tax, t.parts[0][0], t.parts[0][1] + month, 7);  // year 0
    if (t.parts.size() > 1) PutByte(tax, last[0], last[1] + month, 9);  // the last record's first year
    Case c{.name = t.name, .type = t.type, .method = t.method, .life = t.life, .placed = t.placed, .cost = basis,
           .recovery = t.recovery};
    const DepreciationValues v = Compute(Make(c), kTaxBook, tax);
    EXPECT_NEAR(v.Years[0], basis * 7 / t.divisor, 0.005) << t.name;
    const std::size_t first_of_last = static_cast<std::size_t>(last[2]);
    if (t.parts.size() > 1) {
      EXPECT_EQ(v.Years[1], 0) << t.name;
      // The year after the last regular one holds the remainder.
      const bool remainder_year = t.name == std::string("A18");
      const double want = remainder_year ? basis * (1 - 7 / t.divisor) : basis * 9 / t.divisor;
      EXPECT_NEAR(v.Years[first_of_last], want, 0.005) << t.name;
    }
    EXPECT_NEAR(v.Accumulated, basis, 0.001) << t.name << ": the remainder in the last year";
  }
}

// ---- Luxury autos ------------------------------------------------------------------------------

TEST(LuxuryAutos, EachEraHoldsTheLesserOfTheLimitAndTheMethod) {
  const auto limited = [](double basis, std::vector<double> years, double each) {
    double left = basis - std::accumulate(years.begin(), years.end(), 0.0);
    while (left > 0.005) {
      years.push_back(std::min(each, left));
      left -= years.back();
    }
    return years;
  };
  RunCases({
      // ACRS 3-year: 25/38/37% of 24,000 is above $4,000/$6,000.
      {.name = "ACRS, placed before April 1985", .type = 'A', .method = 3, .life = 3, .placed = Day(1984, 10, 1),
       .cost = 24000, .expected = {4000, 6000, 6000, 6000, 2000}},
      {.name = "ACRS, 1985", .type = 'A', .method = 3, .life = 3, .placed = Day(1985, 9, 16), .cost = 24000,
       .expected = {3200, 4800, 4800, 4800, 4800, 1600}},
      // A cheap ACRS auto is below the limits: its own percentages.
      {.name = "ACRS, cheap", .type = 'A', .method = 3, .life = 3, .placed = Day(1985, 9, 16), .cost = 6000,
       .expected = {1500, 2280, 2220}},
      // Placed on the last day of 1986 it is still an ACRS auto.
      {.name = "ACRS, 31 December 1986", .type = 'A', .method = 3, .life = 3, .placed = Day(1986, 12, 31),
       .cost = 24000, .expected = {3200, 4800, 4800, 4800, 4800, 1600}},
      // 1987: section 179 of 5,000 is above the first year's 2,560, which
      // leaves nothing for the first year.
      {.name = "1987, section 179 above the first-year limit", .type = 'A', .method = 5, .life = 5,
       .placed = Day(1987, 3, 2), .cost = 30000, .s179 = 5000,
       .expected = limited(25000, {0, 4100, 2450, 1475, 1475, 1475}, 1475)},
      {.name = "1987, section 179 below the limit", .type = 'A', .method = 5, .life = 5, .placed = Day(1987, 3, 2),
       .cost = 30000, .s179 = 1000, .expected = limited(29000, {1560, 4100, 2450, 1475, 1475, 1475}, 1475)},
      {.name = "1990", .type = 'A', .method = 5, .life = 5, .placed = Day(1990, 11, 5), .cost = 28000,
       .expected = limited(28000, {2660, 4200, 2550, 1475, 1475, 1475}, 1475)},
      // Below the limits: the 5-year table itself (no switch year).
      {.name = "1991, cheap", .type = 'A', .method = 5, .life = 5, .placed = Day(1991, 2, 11), .cost = 2400,
       .expected = {480, 768, 460.80, 276.48, 165.89, 248.83}},
      // Mid-quarter, fourth quarter: the method's 5% is below the limit.
      {.name = "1990, mid-quarter", .type = 'A', .method = 5, .life = 5, .placed = Day(1990, 11, 5), .cost = 28000,
       .mid_quarter = 'Y', .expected = limited(28000, {1400, 4200, 2550, 1475, 1475, 1475}, 1475)},
      // Sold in the year placed: nothing, and never more than the basis.
      {.name = "1987, sold in the year placed", .type = 'A', .method = 5, .life = 5, .placed = Day(1987, 2, 2),
       .disposed = Day(1987, 12, 1), .cost = 1000, .expected = {}},
      // Sold in its third year: the years before it.
      {.name = "1990, sold in the third year", .type = 'A', .method = 5, .life = 5, .placed = Day(1990, 11, 5),
       .disposed = Day(1992, 6, 1), .cost = 28000, .expected = {2660, 4200}},
      // Other books and methods are not limited.
      {.name = "financial book", .type = 'A', .book = kFinancialBook, .method = 1, .life = 5,
       .placed = Day(1990, 11, 5), .cost = 28000, .expected = {2800, 5600, 5600, 5600, 5600, 2800}},
  });
}

// With neither of the first two limits ending after the placement, an ACRS
// auto placed from 31 July 1986 is held to 3,200 and 4,800, one placed
// before it gets nothing.
TEST(LuxuryAutos, AcrsFallbackLimits) {
  DepreciationTaxFile tax = TestTaxFile();
  for (int k = 0; k < 2; ++k) PutBytes(tax, 4, 14 * k + 15, runtime::MKI(Day(1984, 1, 1)));
  Case c{.name = "September 1986", .type = 'A', .method = 3, .life = 3, .placed = Day(1986, 9, 2), .cost = 24000,
         .s179 = 1000};
  ExpectTable(Compute(Make(c), kTaxBook, tax), {2200, 4800, 4800, 4800, 4800, 1600}, 0.005, c.name);
  c.placed = Day(1986, 7, 1);
  EXPECT_EQ(Compute(Make(c), kTaxBook, tax).Accumulated, 0);
}

// ---- Recomputation for the disposition schedule ------------------------------------------------

TEST(Recomputation, StraightLineAccumulatedThroughTheDisposalYear) {
  struct Row {
    Case c;
  };
  const std::int16_t march85 = Day(1985, 3, 1);
  const Case rows[] = {
      {.name = "first year", .method = 5, .placed = march85, .disposed = Day(1985, 9, 15), .cost = 1200,
       .convention = '1'},
      {.name = "middle year", .method = 2, .placed = march85, .disposed = Day(1987, 5, 15), .cost = 1200,
       .convention = '1'},
      {.name = "last year", .method = 6, .placed = march85, .disposed = Day(1990, 2, 15), .cost = 1200,
       .convention = '1'},
  };
  const double straight_line[] = {120, 520, 1180};  // the straight-line rows above
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    Fixture s = Make(rows[i]);
    DepreciationValues v;
    v.Accumulated = 999;  // an earlier asset's
    ComputeAssetDepreciation({s.asset, kTaxBook, s.options, Classes(), Tax()}, EngineMode::kDatesOnly, v);
    EXPECT_EQ(v.Accumulated, 999) << "the dates only";
    EXPECT_EQ(v.PlacedFiscalYear, 1985);
    s.asset.Books[kTaxBook].Method = 1;
    v.Accumulated = 0;
    ComputeAssetDepreciation({s.asset, kTaxBook, s.options, Classes(), Tax()}, EngineMode::kGeneralMethod, v);
    EXPECT_NEAR(v.Accumulated, straight_line[i], 0.005) << rows[i].name;
  }
  // By the recovery table: the alternate straight line of the book's
  // period, whatever its method, as an ordinary call on that method gives.
  Case alt{.name = "recovery table", .method = 5, .placed = Day(1985, 5, 20), .disposed = Day(1988, 1, 5),
           .cost = 8000};
  Fixture s = Make(alt);
  DepreciationValues v;
  ComputeAssetDepreciation({s.asset, kTaxBook, s.options, Classes(), Tax()}, EngineMode::kOrdinary, v);
  ComputeAssetDepreciation({s.asset, kTaxBook, s.options, Classes(), Tax()}, EngineMode::kDatesOnly, v);
  v.Accumulated = 0;
  ComputeAssetDepreciation({s.asset, kTaxBook, s.options, Classes(), Tax()}, EngineMode::kRecoveryTableStraightLine,
                           v);
  EXPECT_NEAR(v.Accumulated, 800 + 1600 + 1600, 0.005);
}

// ---- Any asset -----------------------------------------------------------------------------------

TEST(AnyAsset, NoEntryNegativeNeverAboveTheBasisAndTheTableSumsToAccumulated) {
  std::mt19937 random(20261227);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const char types[] = "PFATNRL";
  const int lives[] = {3, 5, 7, 10, 15, 18, 19, 20, 25, 35, 45};
  for (int n = 0; n < 3000; ++n) {
    Case c{.name = "random"};
    c.type = types[pick(0, 6)];
    c.book = pick(0, 2);
    c.method = pick(1, 9);
    c.life = pick(0, 1) ? lives[pick(0, 10)] : pick(1, 500) / 10.0;
    if (pick(0, 9) == 0) c.life = pick(0, 1) ? 27.5 : 31.5;
    const int year = pick(1981, 2010);
    c.placed = Day(year, pick(1, 12), pick(1, 28));
    if (pick(0, 2) == 0) c.disposed = static_cast<std::int16_t>(c.placed + pick(0, 6000));
    c.cost = pick(0, 3000000) / 100.0 + pick(0, 1) * 50000;
    c.salvage = pick(0, 3) == 0 ? c.cost * pick(0, 30) / 100.0 : 0;
    c.s179 = pick(0, 3) == 0 ? pick(0, 1500000) / 100.0 : 0;
    c.switch_year = pick(0, 2) == 0 ? (year + pick(0, 8)) % 100 : 0;
    c.mid_quarter = pick(0, 2) == 0 ? 'Y' : ' ';
    c.fem = pick(1, 12);
    c.convention = "123"[pick(0, 2)];
    c.recovery = pick(0, 2) == 0 ? lives[pick(0, 10)] : 0;
    Fixture s = Make(c);
    s.asset.Books[static_cast<std::size_t>(c.book)].TefraAdjustment = pick(0, 4) == 0 ? c.cost * 0.05 : 0;
    if (pick(0, 3) == 0) {
      s.options.ShortYearFirstMonth = pick(1, 12);
      s.options.ShortTaxYear = std::to_string(100 + (year + pick(0, 1)) % 100).substr(1);
    }
    const BookBlock& b = s.asset.Books[static_cast<std::size_t>(c.book)];
    const DepreciationValues v = Compute(s, c.book);
    const bool tables = c.method == 3 || c.method == 4 || c.type == 'A';
    const double basis = b.Cost - b.TefraAdjustment - b.Section179 - (tables ? 0 : b.Salvage);
    const std::string what = std::string("type ") + c.type + " book " + std::to_string(c.book) + " method " +
                             std::to_string(c.method) + " life " + std::to_string(c.life) + " placed " +
                             runtime::DateToText(c.placed) + " case " + std::to_string(n);
    double sum = 0;
    for (double e : v.Years) {
      EXPECT_GE(e, 0) << what;
      EXPECT_NEAR(e, RoundCents(e), 1e-6) << what;
      sum += e;
    }
    EXPECT_NEAR(sum, v.Accumulated, 0.001) << what;
    EXPECT_LE(v.Accumulated, std::max(0.0, basis) + 0.005) << what;
  }
}

}  // namespace
}  // namespace assets
