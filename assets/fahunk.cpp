#include "assets/fahunk.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "assets/facommon.h"
#include "runtime/dates.h"
#include "runtime/value_codec.h"

namespace assets {

namespace {

// Day numbers of the dates the tax rules change on.
constexpr int kMidMonthRealProperty = 12592;  // 23 June 1984: real property from here takes the half month
constexpr int kNewTaxRules = 13360;           // 31 July 1986: placed after it, the post-1986 rules
constexpr int kLastAcrsAutoDay = 13513;       // 31 December 1986: the last ACRS luxury auto
constexpr int kAutoLimits1989 = 14245;        // 1 January 1989: the limits of 1989 on

// The language's CINT: halves to the even integer.
double Cint(double x) { return std::nearbyint(x); }

bool Personal(char type) { return type == 'P' || type == 'F'; }

// A percentage table of the tax file for one recovery year of property
// placed in fiscal month m: the first part at record/start, later years in
// the following parts.
struct TablePart {
  int record, start, first_year;
};
struct MonthTable {
  std::vector<TablePart> parts;
  int last_year;
  double divisor;
};

const MonthTable kR2{{{2, 0, 0}}, 15, 100};
const MonthTable kR3{{{3, 0, 0}}, 15, 100};
const MonthTable kR6{{{6, 0, 0}, {7, 0, 16}}, 18, 100};
const MonthTable kR7{{{7, 36, 0}, {8, 0, 13}}, 18, 1000};
const MonthTable kR22{{{22, 0, 0}, {23, 0, 16}}, 19, 1000};
const MonthTable kA5{{{5, 0, 0}}, 15, 100};
const MonthTable kA8{{{8, 72, 0}, {9, 0, 10}}, 18, 1000};
const MonthTable kA9{{{9, 108, 0}, {10, 0, 7}}, 18, 1000};
const MonthTable kA10{{{10, 144, 0}, {11, 0, 4}, {12, 0, 20}}, 35, 100};
const MonthTable kA13{{{13, 12, 0}, {14, 0, 15}, {15, 0, 31}}, 35, 1000};
const MonthTable kA15{{{15, 60, 0}, {16, 0, 11}, {17, 0, 27}, {18, 0, 43}}, 45, 1000};
const MonthTable kA18{{{18, 36, 0}, {19, 0, 13}, {20, 0, 29}, {21, 0, 45}}, 45, 1000};
const MonthTable kA23{{{23, 48, 0}, {24, 0, 12}}, 19, 1000};

// The alternate straight-line year tables of personal property (record 21).
struct PersonalAltTable {
  int period, first;
  double divisor;
};
constexpr PersonalAltTable kPersonalAlt[] = {{3, 13, 100},  {5, 17, 100},  {10, 23, 100}, {12, 34, 100},
                                             {15, 47, 100}, {25, 63, 100}, {35, 89, 100}, {45, 125, 1000}};

// The ACRS personal-property year tables of record 1: first position and
// years, by class.
struct AcrsPersonalClass {
  int first, years;
};
AcrsPersonalClass AcrsPersonalClassOf(double life) {
  if (life == 3) return {160, 3};
  if (life == 5) return {163, 5};
  if (life == 10) return {168, 10};
  return {178, 15};
}

using Percentages = std::function<double(int)>;

class Engine {
 public:
  Engine(const DepreciationInputs& in, DepreciationValues& v) : in_(in), v_(v) {}

  void Run(EngineMode mode);

  // The asset's own method as personal property, with no short year and no
  // limits: what a luxury auto's limits are set against.
  std::array<double, kYearTableLength> OwnMethodTable() const;

 private:
  // ---- Set-up ----
  void TakeBook();
  void Dates();
  void QuarterStarts();
  void ShortTaxYear();
  double PlacementQuarterFactor() const;

  // ---- Dispatch ----
  void Dispatch(bool limits_apply);

  // ---- General methods ----
  struct Factors {
    int n = 0;
    double M = 1, F1 = 1, F2 = 0, Q = 1;
  };
  Factors GeneralFactors() const;
  void StraightLine();
  void SumOfYearsDigits();
  void DecliningBalance(double rate);
  bool SwitchNow(int year, bool declining, const Factors& f) const;
  struct DisposalFactor {
    double f2 = 1, d = 1;
  };
  DisposalFactor Disposal(bool first_year) const;
  double DisposalAmount(double a, bool first_year) const {
    const DisposalFactor d = Disposal(first_year);
    return d.f2 * a * d.d;
  }
  void FinalYear(double a, double r, const Factors& f);

  // ---- Percentage tables ----
  void Acrs();
  void AlternateStraightLine();
  void Recovery(const Percentages& p, int n, double s);
  double DisposalMonthRule(double amount, int months) const;
  double MonthTablePercent(const MonthTable& t, int year) const;

  // ---- Luxury autos ----
  void AcrsAutoLimits();
  void AutoLimits(bool from_1989);
  bool AutoFirstYear(double limit, double section179, double own, double basis);

  // ---- Storing ----
  bool Tax() const { return book_ == kTaxBook; }
  bool Pf() const { return Personal(v_.PropertyType); }
  bool NewRules() const { return Tax() && in_.asset.PlacedInService > kNewTaxRules; }
  bool NewRulesPersonal() const { return NewRules() && Pf(); }
  bool NewRulesMidMonth() const {
    const char t = v_.PropertyType;
    return NewRules() && (t == 'N' || t == 'T' || t == 'R');
  }
  bool MidQuarterPersonal() const { return Tax() && Pf() && tax_mid_quarter_ == 'Y'; }
  bool InDisposalYear() const { return in_.asset.Disposed() && v_.YearCounter == v_.DisposalFiscalYear; }
  double Life() const { return b_.Life(); }
  double Remaining() const { return b_.Cost - b_.Salvage - b_.TefraAdjustment - b_.Section179 - v_.Accumulated; }
  void Store(double amount);
  // Stores the amount, or the remaining basis when that is less: true when
  // the cap took it, which ends the computation.
  bool StoreCapped(double amount);
  bool StoreWithin(double amount, double basis);
  void AddToPrevious(double amount);

  const DepreciationInputs& in_;
  DepreciationValues& v_;
  BookBlock b_;
  int book_ = kTaxBook;
  char mid_quarter_ = ' ';      // the book's flag
  char tax_mid_quarter_ = ' ';  // the tax book's flag
  int index_ = 0;               // the next entry
  bool short_year_ = false;
  double S_ = 1;
  int short_first_ = 0, short_length_ = 12;
  std::array<int, 3> boundary_days_{};  // day offsets of quarters 2-4 in the short year
  bool boundaries_ = false;
  bool no_short_year_ = false;  // the general-method recomputation and a luxury auto's own method
  bool own_method_ = false;     // computing a luxury auto's own method
};

// ---- Set-up ------------------------------------------------------------------

void Engine::TakeBook() {
  book_ = in_.book;
  const int from = (in_.options.OptionalByTaxRules == 'Y' && in_.book == kOptionalBook) ? kOptionalBook : in_.book;
  b_ = in_.asset.Books[static_cast<std::size_t>(std::clamp(from, 0, 2))];
  mid_quarter_ = in_.asset.MidQuarter[static_cast<std::size_t>(std::clamp(from, 0, 2))];
  tax_mid_quarter_ = in_.asset.MidQuarter[kTaxBook];
  if (from == kOptionalBook && in_.options.OptionalByTaxRules == 'Y') {
    // The optional book computed as the tax book would be.
    book_ = kTaxBook;
    tax_mid_quarter_ = mid_quarter_;
  }
}

void Engine::Dates() {
  const int fem = in_.options.FiscalEndMonth;
  const auto fiscal = [&](std::int16_t day, int& month_in_year, int& fiscal_year, int& month, int& year, int& dd,
                          std::string& text) {
    const runtime::CivilDate c = runtime::DayNumberToCivil(day);
    text = runtime::DateToText(day);
    month = c.month;
    year = c.year;
    dd = c.day;
    month_in_year = c.month - fem;
    if (month_in_year <= 0) month_in_year += 12;
    fiscal_year = (fem == 12 || c.month <= fem) ? c.year : c.year + 1;
  };
  fiscal(in_.asset.PlacedInService, v_.PlacedMonth, v_.PlacedFiscalYear, v_.PlacedCalendarMonth, v_.PlacedYear,
         v_.PlacedDay, v_.PlacedText);
  v_.YearCounter = v_.PlacedFiscalYear;
  if (in_.asset.Disposed()) {
    fiscal(in_.asset.DisposalDate, v_.DisposalMonth, v_.DisposalFiscalYear, v_.DisposalCalendarMonth, v_.DisposalYear,
           v_.DisposalDay, v_.DisposalText);
  } else {
    v_.DisposalMonth = v_.DisposalFiscalYear = v_.DisposalCalendarMonth = v_.DisposalYear = v_.DisposalDay = 0;
    v_.DisposalText = std::string(8, ' ');
  }
}

void Engine::QuarterStarts() {
  const int fem = in_.options.FiscalEndMonth;
  int start = fem == 12 ? 1 : fem + 1;
  for (int q = 0; q < 4; ++q) {
    if (start > 12) start -= 12;
    v_.QuarterStarts[static_cast<std::size_t>(q)] = start;
    start += 3;
  }
  v_.QuarterFactors = {0.875, 0.625, 0.375, 0.125};
}

// The short tax year: its fraction of a year, and the quarters it is cut
// into when they are not those of the full year. The quarters are of equal
// length in 30-day months from the 1st of the short year's first month; a
// quarter begins on the day that holds its start (a start 7.5 days in falls
// on the 8th), and a placement is placed among them by its days from the
// start of the short year (the 31st counts as the 30th), which also holds
// for a short year that runs past December.
void Engine::ShortTaxYear() {
  short_year_ = false;
  S_ = 1;
  boundaries_ = false;
  v_.ShortYearQuarterStarts = {0, 0, 0};
  const FaOptions& o = in_.options;
  const std::string& year = o.ShortTaxYear;
  const bool digits = year.size() == 2 && std::isdigit(static_cast<unsigned char>(year[0])) &&
                      std::isdigit(static_cast<unsigned char>(year[1]));
  if (no_short_year_ || !digits || !Tax() || !Pf()) return;
  if (o.ShortYearFirstMonth < 1 || o.ShortYearFirstMonth > 12) return;
  if (v_.PlacedFiscalYear % 100 != std::stoi(year)) return;
  const int fem = o.FiscalEndMonth;
  const int first = o.ShortYearFirstMonth;
  double k = fem - (first - 1);
  if (k < 0.001) k += 12;
  int length = fem + (12 - first) + 1;
  if (length > 12) length -= 12;
  if (length == 12) return;
  S_ = k / 12;
  short_year_ = true;
  short_first_ = first;
  short_length_ = length;
  if (length == 4 || length == 8) return;
  boundaries_ = true;
  for (int j = 1; j <= 3; ++j) {
    const int day = static_cast<int>(std::floor(j * length * 30 / 4.0));
    boundary_days_[static_cast<std::size_t>(j - 1)] = day;
    const int month = (first - 1 + day / 30) % 12 + 1;
    v_.ShortYearQuarterStarts[static_cast<std::size_t>(j - 1)] = month * 100 + day % 30 + 1;
  }
}

double Engine::PlacementQuarterFactor() const {
  if (!MidQuarterPersonal()) return 1;
  int q = 1;
  if (boundaries_) {
    const int months = (v_.PlacedCalendarMonth - short_first_ + 12) % 12;
    const int offset = months * 30 + std::min(v_.PlacedDay, 30) - 1;
    for (int j = 0; j < 3; ++j) {
      if (offset >= boundary_days_[static_cast<std::size_t>(j)]) q = j + 2;
    }
  } else {
    q = (12 - (in_.options.FiscalEndMonth + 1) + v_.PlacedCalendarMonth) / 3 + 1;
    if (q > 4) q -= 4;
  }
  return v_.QuarterFactors[static_cast<std::size_t>(std::clamp(q, 1, 4) - 1)];
}

void Engine::Run(EngineMode mode) {
  TakeBook();
  const bool recompute = mode == EngineMode::kRecoveryTableStraightLine || mode == EngineMode::kGeneralMethod;
  if (!recompute) {
    Dates();
    if (mode == EngineMode::kDatesOnly) return;
  }
  if (!recompute) {
    v_.Accumulated = 0;
    v_.Years.fill(0);
  }
  const double life = Life();
  if (life < 0 || life > 50) {
    v_.Accumulated = 0;
    v_.Years.fill(0);
    return;
  }
  index_ = 0;
  v_.YearCounter = v_.PlacedFiscalYear;
  if (mode == EngineMode::kRecoveryTableStraightLine) {
    no_short_year_ = true;
    AlternateStraightLine();
    return;
  }
  if (mode == EngineMode::kGeneralMethod) {
    no_short_year_ = true;
    Dispatch(false);
    return;
  }
  QuarterStarts();
  const std::optional<AssetClass> cls = in_.classes.Find(in_.asset.ClassCode);
  if (!own_method_) v_.PropertyType = cls ? cls->Type : ' ';
  if (b_.Cost == 0 || v_.PropertyType == 'L') return;
  Dispatch(!own_method_);
}

void Engine::Dispatch(bool limits_apply) {
  const int method = b_.Method;
  const std::int16_t placed = in_.asset.PlacedInService;
  if (limits_apply && v_.PropertyType == 'A') {
    if (Tax() && placed >= kAutoLimits1989) return AutoLimits(true);
    if (Tax() && (method == 1 || method == 5 || method == 7) && placed > kNewTaxRules) return AutoLimits(false);
    if ((method == method::kACRS || method == method::kAlternateStraightLine) && placed <= kLastAcrsAutoDay) {
      return AcrsAutoLimits();
    }
  }
  ShortTaxYear();
  if (method == method::kACRS) return Acrs();
  if (method == method::kAlternateStraightLine) return AlternateStraightLine();
  if (Life() <= 0) return;
  if (method == method::kStraightLine) return StraightLine();
  if (method == method::kSumOfYearsDigits) return SumOfYearsDigits();
  const std::optional<int> rate = DecliningBalanceRate(in_.tax.Record(1), method);
  if (rate && *rate > 0) DecliningBalance(*rate);
}

// ---- Storing ---------------------------------------------------------------------

// A year past the fiftieth (a 50-year life with a half first year) is taken
// into the fiftieth, the last the table holds, so that nothing is lost.
void Engine::Store(double amount) {
  const double entry = std::max(0.0, RoundCents(amount));
  if (index_ < kYearTableLength) {
    v_.Years[static_cast<std::size_t>(index_)] = entry;
  } else {
    v_.Years[kYearTableLength - 1] += entry;
  }
  v_.Accumulated += entry;
  ++index_;
  ++v_.YearCounter;
}

bool Engine::StoreCapped(double amount) { return StoreWithin(amount, b_.Cost - b_.Salvage - b_.TefraAdjustment - b_.Section179); }

bool Engine::StoreWithin(double amount, double basis) {
  const double remaining = basis - v_.Accumulated;
  if (remaining < amount) {
    Store(RoundCents(remaining));
    return true;
  }
  Store(amount);
  return false;
}

void Engine::AddToPrevious(double amount) {
  if (index_ < 1) return;
  const double add = RoundCents(amount);
  v_.Years[static_cast<std::size_t>(std::min(index_, kYearTableLength) - 1)] += add;
  v_.Accumulated += add;
}

// ---- General methods ---------------------------------------------------------------

Engine::Factors Engine::GeneralFactors() const {
  Factors f;
  const int pm = v_.PlacedMonth;
  f.n = static_cast<int>(Cint(Life() - 1));
  if (NewRulesMidMonth()) {
    f.M = ((12 - pm) + 0.5) / 12;
    f.n = static_cast<int>(Cint(Life()));
  }
  switch (in_.options.Convention) {
    case '1':
      f.F1 = (12 - pm + 1) / 12.0;
      f.F2 = (pm - 1) / 12.0;
      break;
    case '2':
      f.F1 = f.F2 = 0.5;
      break;
    default:
      f.F1 = 1;
      f.F2 = 0;
  }
  if (!Tax() && b_.Method == method::kStraightLine && (b_.LifeTenths == 275 || b_.LifeTenths == 315)) {
    f.F2 = 0;
    f.n = static_cast<int>(Cint(Life() - 0.5));
  }
  if (NewRules() && (b_.Method == 7 || b_.Method == 5 || b_.Method == 1)) {
    f.F1 = 1;
    f.F2 = 0.5;
  }
  f.Q = PlacementQuarterFactor();
  if (mid_quarter_ == 'Y') {
    f.F1 = 1;
    f.F2 = 1 - f.Q;
  }
  f.n = std::clamp(f.n, 0, kYearTableLength);
  return f;
}

// The share of the year's amount in the disposal year. Property under the
// post-1986 rules gets nothing in the year it was placed; in a later year the
// half year, the middle of the disposal quarter (mid-quarter property) or
// the middle of the disposal month (residential and commercial real
// property).
Engine::DisposalFactor Engine::Disposal(bool first_year) const {
  const int dm = v_.DisposalMonth, pm = v_.PlacedMonth;
  if (Tax() && Pf() && short_year_) return {(dm - pm) / 12.0, 0.5};
  if (NewRulesPersonal()) {
    if (first_year) return {0, 1};
    if (tax_mid_quarter_ == 'Y') {
      const int quarter = (dm - 1) / 3;  // within the fiscal year
      return {1 - v_.QuarterFactors[static_cast<std::size_t>(std::clamp(quarter, 0, 3))], 1};
    }
    return {1, 0.5};
  }
  if (NewRulesMidMonth()) {
    if (first_year) return {0, 1};
    return {(dm - 0.5) / 12, 1};
  }
  switch (in_.options.Convention) {
    case '1':
      return {(first_year ? dm - pm : dm - 1) / 12.0, 1};
    case '2':
      return {0.5, 1};
    default:
      return {1, 1};
  }
}

bool Engine::SwitchNow(int year, bool declining, const Factors& f) const {
  if (b_.SwitchYear != 0 && v_.YearCounter % 100 == b_.SwitchYear % 100) return true;
  if (!declining || year != f.n) return false;
  const bool before_new_rules = in_.asset.PlacedInService <= kNewTaxRules;
  const char convention = in_.options.Convention;
  return before_new_rules && (convention == '3' || (v_.PlacedMonth == 1 && convention == '1'));
}

void Engine::FinalYear(double a, double r, const Factors& f) {
  if (InDisposalYear() && in_.options.Convention != '2') {
    const DisposalFactor d = Disposal(false);
    const double amount = d.f2 * a * d.d;
    if (Remaining() < amount) {
      Store(Remaining() * d.f2);
    } else {
      Store(amount);
    }
    return;
  }
  // Mid-quarter property's last year is the part of the year its first year
  // did not take.
  double amount = MidQuarterPersonal() ? (1 - f.Q) * a : f.F2 * a;
  if (Remaining() < amount) {
    Store(Remaining());
    return;
  }
  // A remainder of a few dollars is taken into the last year.
  if (r - v_.Accumulated - amount <= Life() * 0.5) amount = r - v_.Accumulated;
  if (f.F2 == 0) {
    const double rest = RoundCents(r - v_.Accumulated);
    if (rest > 0.001) AddToPrevious(rest);
  } else {
    Store(amount);
  }
}

void Engine::StraightLine() {
  const double basis = b_.Cost - b_.Salvage - b_.TefraAdjustment - b_.Section179;
  if (basis <= 0) return;
  const double a = basis / Life();
  Factors f = GeneralFactors();
  double s = 1;
  if (NewRulesPersonal()) f.F1 = 0.5;
  if (Tax() && Pf() && short_year_) s = S_;
  if (Tax() && tax_mid_quarter_ == 'Y') f.F1 = 1;
  if (short_year_ && tax_mid_quarter_ == 'Y') {
    s = (v_.PlacedMonth - short_first_) / 12.0;
    if (s < 0.001) s = (s + 12) / 12;
  }
  if (InDisposalYear()) {
    StoreCapped(DisposalAmount(a, true));
    return;
  }
  if (StoreCapped(f.F1 * a * f.M * s * f.Q)) return;
  for (int i = 1; i <= f.n; ++i) {
    if (InDisposalYear()) {
      StoreCapped(DisposalAmount(a, false));
      return;
    }
    if (StoreCapped(a)) return;
  }
  FinalYear(a, basis, f);
}

void Engine::SumOfYearsDigits() {
  const double basis = b_.Cost - b_.Salvage - b_.TefraAdjustment - b_.Section179;
  if (basis <= 0) return;
  const double life = Life();
  const double sum = (life + 1) * life / 2;
  double d = life;
  const Factors f = GeneralFactors();
  // A year's amount straddles two digit years by the convention; in the
  // disposal year the disposal share is taken of that year's whole amount.
  const double first = d * basis * S_ / sum;
  if (InDisposalYear()) {
    StoreCapped(DisposalAmount(first, true));
    return;
  }
  if (StoreCapped(first * f.F1)) return;
  bool switched = false;
  double straight = 0;
  const auto switch_test = [&](int year) {
    if (switched || !SwitchNow(year, false, f)) return;
    switched = true;
    double left = f.n - year + 1 + f.F2;
    if (left == 0) left = 1;
    straight = Remaining() / left;
  };
  for (int i = 1; i <= f.n; ++i) {
    switch_test(i);
    double amount = straight;
    if (!switched) {
      amount = d * basis * f.F2 / sum;
      d -= 1;
      amount += d * basis * f.F1 / sum;
    }
    if (InDisposalYear()) {
      StoreCapped(DisposalAmount(amount, false));
      return;
    }
    if (StoreCapped(amount)) return;
  }
  switch_test(f.n + 1);
  if (switched) return FinalYear(straight, basis, f);
  const double a = basis / sum;
  const bool disposal = InDisposalYear();
  const double f2 = disposal ? Disposal(false).f2 : f.F2;
  double amount = f2 * a;
  if (Remaining() < amount) {
    Store(disposal ? Remaining() * f2 : Remaining());
    return;
  }
  if (basis - v_.Accumulated - amount <= life * 0.5) amount = basis - v_.Accumulated;
  if (f.F2 == 0 && !disposal) {
    const double rest = RoundCents(basis - v_.Accumulated);
    if (rest > 0.001) AddToPrevious(rest);
  } else {
    Store(amount);
  }
}

void Engine::DecliningBalance(double rate_percent) {
  const double basis = b_.Cost - b_.TefraAdjustment - b_.Section179;
  if (basis - b_.Salvage <= 0) return;
  const double r = rate_percent / 100;
  const double life = Life();
  const Factors f = GeneralFactors();
  const double h = (NewRulesPersonal() && tax_mid_quarter_ != 'Y') ? 0.5 : 1;
  double s = 1;
  if (Tax() && Pf() && short_year_) {
    // The months of the short year (with the mid-quarter flag counted from
    // its first month to the fiscal year's end, which is the same length).
    s = tax_mid_quarter_ == 'Y' ? short_length_ / 12.0 : S_;
  }
  const double first = (basis / life) * r * h;
  if (InDisposalYear()) {
    StoreCapped(DisposalAmount(first, true) * s);
    return;
  }
  if (StoreCapped(f.F1 * first * s * f.Q)) return;
  bool switched = false;
  double straight = 0;
  for (int i = 1; i <= f.n; ++i) {
    if (!switched && SwitchNow(i, true, f)) {
      switched = true;
      double left = f.n - i + 1 + f.F2;
      if (left == 0) left = 1;
      straight = Remaining() / left;
    }
    const double a = switched ? straight : ((basis - v_.Accumulated) / life) * r;
    if (InDisposalYear()) {
      StoreCapped(DisposalAmount(a, false));
      return;
    }
    if (StoreCapped(a)) return;
  }
  const double a = Remaining() / (f.F2 == 0 ? 1 : f.F2);
  FinalYear(a, basis - b_.Salvage, f);
}

// ---- Percentage tables ----------------------------------------------------------------

double Engine::MonthTablePercent(const MonthTable& t, int year) const {
  if (year < 0 || year > t.last_year) return 0;
  const TablePart* part = &t.parts.front();
  for (const TablePart& p : t.parts) {
    if (p.first_year <= year) part = &p;
  }
  const int position = part->start + v_.PlacedMonth + 12 * (year - part->first_year);
  return in_.tax.Byte(part->record, position) / t.divisor;
}

double Engine::DisposalMonthRule(double amount, int months) const {
  const char t = v_.PropertyType;
  if ((t == 'R' || t == 'T') && in_.asset.PlacedInService >= kMidMonthRealProperty) {
    return amount * (months - 1) / 12 + amount / 24;
  }
  if (months - 1 <= 0) return 0;
  return amount * (months - 1) / 12;
}

void Engine::Recovery(const Percentages& p, int n, double s) {
  const double basis = b_.Cost - b_.Section179 - b_.TefraAdjustment;
  if (basis <= 0 || n < 0) return;
  const bool pf = Pf();
  if (InDisposalYear()) {
    if (pf) return;
    StoreWithin(DisposalMonthRule(p(0) * basis * s, v_.DisposalMonth - v_.PlacedMonth + 1), basis);
    return;
  }
  if (StoreWithin(p(0) * basis * s, basis)) return;
  if (pf && short_year_) ++n;
  n = std::min(n, kYearTableLength - 1);
  for (int i = 1; i <= n; ++i) {
    if (InDisposalYear()) {
      if (!pf) StoreWithin(DisposalMonthRule(p(i) * basis, v_.DisposalMonth), basis);
      return;
    }
    if (StoreWithin(p(i) * basis, basis)) return;
  }
  if (InDisposalYear() && pf) return;
  double rest = basis - v_.Accumulated;
  if (InDisposalYear()) rest = DisposalMonthRule(rest, v_.DisposalMonth);
  if (p(n + 1) < 0.001 && !(pf && short_year_)) {
    AddToPrevious(rest);
  } else {
    Store(rest);
  }
}

void Engine::Acrs() {
  if (Life() <= 0) return;
  const DepreciationTaxFile& tax = in_.tax;
  if (Pf()) {
    const AcrsPersonalClass c = AcrsPersonalClassOf(Life());
    const Percentages p = [&tax, c](int year) {
      return year >= 0 && year < c.years ? tax.Byte(1, c.first + year) / 100.0 : 0.0;
    };
    Recovery(p, static_cast<int>(Cint(Life() - 2)), short_year_ ? S_ : 1);
    return;
  }
  const MonthTable* table = nullptr;
  if (v_.PropertyType == 'N') {
    table = &kR3;
  } else if (b_.LifeTenths == 150) {
    table = &kR2;
  } else {
    table = in_.asset.PlacedInService < kMidMonthRealProperty ? &kR6 : &kR7;
    if (b_.LifeTenths == 190 && b_.RecoveryPeriod == 0) table = &kR22;
  }
  Recovery([this, table](int year) { return MonthTablePercent(*table, year); }, static_cast<int>(Cint(Life() - 1)), 1);
}

void Engine::AlternateStraightLine() {
  const int period = b_.RecoveryPeriod != 0 ? b_.RecoveryPeriod : static_cast<int>(Cint(Life()));
  if (period <= 0) return;
  const DepreciationTaxFile& tax = in_.tax;
  if (Pf()) {
    for (const PersonalAltTable& t : kPersonalAlt) {
      if (t.period != period) continue;
      const Percentages p = [&tax, t](int year) {
        return year >= 0 && year <= t.period ? tax.Byte(21, t.first + year) / t.divisor : 0.0;
      };
      Recovery(p, period - 1, 1);
      return;
    }
    return;  // no table for the period: no depreciation
  }
  const bool before = in_.asset.PlacedInService < kMidMonthRealProperty;
  const MonthTable* table = nullptr;
  if (v_.PropertyType == 'N') {
    table = period == 15 ? &kA5 : period == 18 ? &kA8 : period == 35 ? &kA10 : &kA15;
  } else if (period == 15) {
    table = &kA5;
  } else if (period == 18) {
    table = before ? &kA8 : &kA9;
  } else if (period == 35) {
    table = before ? &kA10 : &kA13;
  } else if (period == 45) {
    table = before ? &kA15 : &kA18;
  } else if (period == 19) {
    table = &kA23;
  }
  if (table == nullptr) return;
  Recovery([this, table](int year) { return MonthTablePercent(*table, year); }, period - 1, 1);
}

// ---- Luxury autos ------------------------------------------------------------------------

std::array<double, kYearTableLength> Engine::OwnMethodTable() const {
  DepreciationValues own = v_;
  own.PropertyType = 'P';
  Engine e(in_, own);
  e.own_method_ = true;
  e.no_short_year_ = true;
  e.Run(EngineMode::kOrdinary);
  return own.Years;
}

int LastEntry(const std::array<double, kYearTableLength>& table) {
  for (int i = kYearTableLength - 1; i >= 0; --i) {
    if (table[static_cast<std::size_t>(i)] > 0) return i;
  }
  return -1;
}

// The first year of a luxury auto: the limit less the section 179 expense
// (never below 0), at most what the asset's own method gives for the year;
// false when that takes the whole basis.
bool Engine::AutoFirstYear(double limit, double section179, double own, double basis) {
  const double entry = std::min(std::max(limit - std::max(section179, 0.0), 0.0), own);
  if (entry > basis) {
    Store(basis);
    return false;
  }
  Store(entry);
  return true;
}

void Engine::AcrsAutoLimits() {
  const double basis = b_.Cost - b_.Section179 - b_.TefraAdjustment;
  if (basis <= 0) return;
  const std::string_view limits = in_.tax.Record(4);
  double first = 0, later = 0;
  bool found = false;
  for (int k = 0; k < 2 && !found; ++k) {
    const int at = 14 * k + 3;
    const std::int16_t ends = runtime::CVI(limits.substr(static_cast<std::size_t>(at + 11), 2));
    if (ends > in_.asset.PlacedInService) {
      first = TaxAmount(limits.substr(static_cast<std::size_t>(at - 1), 4));
      later = TaxAmount(limits.substr(static_cast<std::size_t>(at + 3), 4));
      found = true;
    }
  }
  if (!found && in_.asset.PlacedInService >= kNewTaxRules) {
    first = 3200;
    later = 4800;
  }
  const std::array<double, kYearTableLength> own = OwnMethodTable();
  const int own_last = LastEntry(own);
  if (own_last < 0 || InDisposalYear()) return;
  if (!AutoFirstYear(RoundCents(first), Tax() ? b_.Section179 : 0, own[0], basis)) return;
  for (int i = 1; i < kYearTableLength; ++i) {
    if (InDisposalYear()) return;
    double e = RoundCents(later);
    if (i <= own_last) e = std::min(e, own[static_cast<std::size_t>(i)]);
    if (i == b_.RecoveryPeriod - 1 || e + v_.Accumulated > basis) {
      Store(basis - v_.Accumulated);
      return;
    }
    Store(e);
  }
}

void Engine::AutoLimits(bool from_1989) {
  const double basis = b_.Cost - b_.Section179 - b_.TefraAdjustment;
  if (basis <= 0) return;
  std::array<double, 4> limit{};
  for (int j = 0; j < 4; ++j) {
    const int at = (from_1989 ? 87 : 31) + 14 * j;
    limit[static_cast<std::size_t>(j)] = RoundCents(TaxAmount(in_.tax.Record(4).substr(static_cast<std::size_t>(at - 1), 4)));
  }
  const std::array<double, kYearTableLength> own = OwnMethodTable();
  const int own_last = LastEntry(own);
  const int n = static_cast<int>(Cint(Life() - 1));
  if (InDisposalYear()) {
    // The limit for the months held, never more than the asset's own method
    // gives for the year nor more than the basis.
    const double held = limit[0] * (v_.DisposalMonth - v_.PlacedMonth) / 12;
    Store(std::min({held, own[0], basis}));
    return;
  }
  if (own_last < 0) return;
  if (!AutoFirstYear(limit[0], b_.Section179, own[0], basis)) return;
  for (int i = 1; index_ < kYearTableLength; ++i) {
    if (i > n && v_.Accumulated >= basis - 0.005) return;
    if (InDisposalYear()) return;
    double e = limit[static_cast<std::size_t>(std::min(i, 3))];
    if (i <= own_last) e = std::min(e, own[static_cast<std::size_t>(i)]);
    if (StoreWithin(e, basis) && i > n) return;
  }
}

}  // namespace

// ---- Public ------------------------------------------------------------------------------

double RoundCents(double x) {
  const double sign = x < 0 ? -1 : (x > 0 ? 1 : 0);
  return sign * std::floor(std::fabs(x) * 100 + 0.5) / 100;
}

double TaxAmount(std::string_view four_bytes) {
  std::array<unsigned, 4> b{};
  for (std::size_t i = 0; i < 4 && i < four_bytes.size(); ++i) b[i] = static_cast<unsigned char>(four_bytes[i]);
  const bool negative = b[3] > 127;
  if (negative) {
    // Complement with carry: the magnitude of the two's-complement number.
    unsigned carry = 1;
    for (unsigned& byte : b) {
      const unsigned v = (~byte & 0xFFu) + carry;
      byte = v & 0xFFu;
      carry = v >> 8;
    }
  }
  double value = 0;
  for (int i = 3; i >= 0; --i) value = value * 256 + b[static_cast<std::size_t>(i)];
  return (negative ? -value : value) / 100;
}

std::string_view DepreciationTaxFile::Record(int number) const {
  static const std::string kEmpty(kTaxRecordLength, '\0');
  if (number < 1 || number > kTaxRecordCount) return kEmpty;
  const std::string& r = records[static_cast<std::size_t>(number - 1)];
  return r.size() >= static_cast<std::size_t>(kTaxRecordLength) ? std::string_view(r) : std::string_view(kEmpty);
}

std::string ReadDepreciationTaxTable(FAState& fa, int number) {
  std::string record;
  if (!ReadTaxRecord(fa, number, record)) ShowFaMessage(fa, "unable to read tax file");
  return record;
}

DepreciationTaxFile LoadDepreciationTaxFile(FAState& fa) {
  DepreciationTaxFile tax;
  for (int k = 1; k <= kTaxRecordCount; ++k) {
    std::string record;
    if (ReadTaxRecord(fa, k, record)) {
      tax.records[static_cast<std::size_t>(k - 1)] = record;
    } else {
      // Shown once per record; the blanks the read gives back would read as
      // percentages of 32, so the record counts as empty instead.
      ShowFaMessage(fa, "unable to read tax file");
      tax.records[static_cast<std::size_t>(k - 1)].clear();
    }
  }
  return tax;
}

void ComputeAssetDepreciation(const DepreciationInputs& in, EngineMode mode, DepreciationValues& values) {
  Engine(in, values).Run(mode);
}

DepreciationValues ComputeAssetDepreciation(const DepreciationInputs& in) {
  DepreciationValues v;
  ComputeAssetDepreciation(in, EngineMode::kOrdinary, v);
  return v;
}

}  // namespace assets
