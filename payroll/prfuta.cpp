/*
 * Asks for the quarter, the period and the credit percent, then prints unemployment wages and
 * taxes by state. Each employee's amounts are first worked out into a work file keyed by state and
 * ID; reading it back in key order lets a change of state code close one group and open the next.
 * FUTARun carries the answers, the rates and the line counter through the printing routines, and a
 * counter of 1 means that no page has been started. The effective rate and title must be set
 * before PrintFUTA runs, and the federal record must be loaded before a heading is built.
 */
#include "payroll/prfuta.h"

#include <string>
#include <vector>

#include "payroll/pr941.h"
#include "payroll/prlib.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"

namespace payroll {

namespace {

namespace key = console::key;
using runtime::FormatUsing;

constexpr std::string_view kQuarterScript = "[M0701KL]FUTA REPORT[M0901K]QUARTER ENDING DATE:[H]<D092208>";
constexpr std::string_view kPeriodScript = "[M0932ZM1101KL]QUARTER TO DATE OR YEAR TO DATE (Q/Y):[H]<C114001>";
constexpr std::string_view kCreditScript = "[M1301KL]MAXIMUM CREDIT PERCENT:[H]<R002507>";
constexpr std::string_view kPaperScript = "[M1501KL]SET PAPER AT TOP OF FORM - PRESS 'ENTER'[H]<I154401>";
constexpr std::string_view kPrintingScript = "[M2020KL]REPORT PRINTING...<>";
constexpr std::string_view kClearPrompts = "[M0701K][M0901K][M1101K][M1301K][M1501K][M2020K]<>";

constexpr std::string_view kFUTAAmount = "#########.##";
constexpr std::string_view kFUTARate = "##.####%";
constexpr int kWidth = 132;
// Tested before an employee's line is printed: at 60 the line still goes on the page, at 61 a new
// page is started first.
constexpr int kLinesPerPage = 60;
constexpr std::size_t kAmounts = 5;

// Amounts stay in whole cents while they are added up and become dollars only for printing or
// packing.
double Dollars(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

// Also cuts text longer than the width, so the columns after it never shift.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string Amount(std::int64_t cents) { return FormatUsing(kFUTAAmount, {Dollars(cents)}); }
// Takes a fraction and shows a percent: 0.006 prints as 0.6000%.
std::string Rate(double fraction) { return FormatUsing(kFUTARate, {fraction * 100.0}); }

// The five amounts of an employee or a total.
struct FUTAAmounts {
  std::int64_t v[kAmounts] = {};  // total, federal wages, federal excess, state wages, state excess
  void Add(const FUTAAmounts& o) {
    for (std::size_t i = 0; i < kAmounts; ++i) v[i] += o.v[i];
  }
  // Each column takes 14 characters, 12 for the amount and 2 blanks.
  std::string Columns() const {
    std::string s;
    for (std::int64_t x : v) s += Amount(x) + "  ";
    return s;
  }
};

// The state whose unemployment tax an employee pays: the first tax slot in
// use on a state record.
int UnemploymentStateRecord(const EmployeeMaster& m, int* slot) {
  // Slots are tried from 1 upwards and the first match wins. The slot goes back along with the
  // record number because StateUnemploymentSplit needs both.
  for (int s = 1; s <= kTaxSlots; ++s) {
    if (!m.TaxSlotInUse(s)) continue;
    if (StateCodeOfRecord(m.TaxSlotRecord(s)) == "  ") continue;
    *slot = s;
    return m.TaxSlotRecord(s);
  }
  *slot = 0;
  // Record 0 tells the caller that there is no state: it uses a blank code and leaves the state
  // amounts at zero.
  return 0;
}

// The heading of the employees who pay no state tax (no tax slot on a
// state record): no name or ID, and a state limit and rate of 0, so that
// their block shows no state unemployment tax.
StateTaxRecord NoStateRecord() {
  std::string r(kTaxRecordLength, ' ');
  // Zero has to be written in packed form. Four blanks would unpack to -16,085,073.60, because
  // packed amounts are stored with 2^31 added.
  PutField(r, 150, 4, PrPackAmount(0));
  PutField(r, 154, 4, PrPackAmount(0));
  return StateTaxRecord{r};
}

struct FUTARun {
  PRState& pr;
  QuarterAnswers q;
  FederalTaxRecord federal;
  double effective_rate = 0;
  std::int16_t line = 1;
  std::string title;
};

std::vector<std::string> Heads(FUTARun& run, const StateTaxRecord& state) {
  return {Padded("DATE QUARTER ENDED: " + runtime::DateToText(run.q.quarter_end), 56) + "FEDERAL LIMIT:" +
              Amount(WholeCents(run.federal.FUTAWageLimit())) + "   ID: " + run.federal.EmployerId(),
          "    STATE NAME: " + state.Name() + "    STATE LIMIT:" + Amount(WholeCents(state.UnemploymentWageLimit())) +
              "   UNEMP. ID: " + state.UnemploymentId(),
          "",
          Padded("   SOCIAL", 56) + "FEDERAL     FED. UNEMP.      STATE     STATE UNEMP.",
          Padded(Padded("SECURITY NO.", 19) + "EMPLOYEE NAME", 40) +
              "TOTAL WAGES  UNEMP. WAGES  WAGES EXCESS  UNEMP. WAGES  WAGES EXCESS",
          ""};
}

// Counts one line per call, so the text must be a single printed line or the page test goes wrong.
void Print(FUTARun& run, std::string_view text) {
  runtime::ReportPrintLine(run.pr.rt, text);
  ++run.line;
}

void StartPage(FUTARun& run, const StateTaxRecord& state) {
  run.line = PrPageHeading(run.pr, kWidth, run.line, "", run.title);
  for (const std::string& h : Heads(run, state)) Print(run, h);
}

void TotalLines(FUTARun& run, int employees, const FUTAAmounts& t) {
  // The label and count fill 25 characters and "WAGE TOTALS:" 12, which puts the amounts at the
  // same offset, 37, as in an employee's line (11 + 2 + 24).
  Print(run, Padded("TOTAL EMPLOYEES:" + std::to_string(employees), 25) + "WAGE TOTALS:" + t.Columns());
}

// The work file's record of an employee: state (2), ID (6), social security
// number (11), name (24), the five packed amounts from 44.
std::string FUTARecord(const std::string& state, const EmployeeMaster& m, const FUTAAmounts& a) {
  std::string r(kWorkRecordLength, ' ');
  PutField(r, 1, 2, state);
  PutField(r, 3, 6, m.Id());
  PutField(r, 9, 11, m.SocialSecurityNumber());
  PutField(r, 20, 24, m.Name());
  // The amounts start at 44, 48, 52, 56 and 60; AmountsOf reads the same places, so the two must
  // change together. An amount too large to pack raises an overflow error.
  for (std::size_t i = 0; i < kAmounts; ++i) PutField(r, 44 + 4 * i, 4, PrPackAmount(Dollars(a.v[i])));
  return r;
}

FUTAAmounts AmountsOf(const std::string& r) {
  FUTAAmounts a;
  for (std::size_t i = 0; i < kAmounts; ++i) a.v[i] = PrUnpackCents(FieldAt(r, 44 + 4 * i, 4));
  return a;
}

void PrintFUTA(FUTARun& run) {
  PRState& pr = run.pr;
  const TaxSetup tax = ReadTaxSetup(pr, YearOf(run.q.quarter_end));
  run.federal = tax.federal;
  std::vector<PayrollEmployee> employees = ReadEmployees(pr);
  WorkFile work(pr);
  // Without a work file nothing is printed, and RunFUTAReport still returns true.
  if (!work.Create()) return;
  for (const PayrollEmployee& e : employees) {
    int slot = 0;
    const int n = UnemploymentStateRecord(e.master, &slot);
    const std::string code = n == 0 ? "  " : StateCodeOfRecord(n);
    FUTAAmounts a;
    a.v[0] = GrossCents(e.amounts, run.q.period);
    // The federal split is made for everyone, with or without a state; the state split below needs
    // a state record.
    const UnemploymentSplit federal = FederalUnemploymentSplit(e, run.federal, run.q.period);
    a.v[1] = federal.wages;
    a.v[2] = federal.excess;
    if (n != 0) {
      const StateUnemployment s = StateUnemploymentSplit(e, StateTaxRecord{PrReadTaxRecord(pr, n)}, slot, run.q.period);
      a.v[3] = s.split.wages;
      a.v[4] = s.split.excess;
    }
    // The state leads the key so that its employees come back next to each other, ordered by ID
    // within the state.
    if (!work.Add(code + e.master.Id(), FUTARecord(code, e.master, a))) return;
  }

  std::string state_code;
  StateTaxRecord state;
  FUTAAmounts state_totals, grand;
  int state_count = 0, grand_count = 0;
  std::int64_t grand_state_tax = 0;
  // Works by reference on the current state and its totals, so it must run before either is
  // replaced.
  const auto close_state = [&] {
    Print(run, "");
    TotalLines(run, state_count, state_totals);
    // The tax is taken once on the state's total wages, not added up from a tax per employee.
    const std::int64_t state_tax = TaxCents(state_totals.v[3], state.UnemploymentRate());
    grand_state_tax += state_tax;
    Print(run, " UNEMP. TAX RATE: " + Rate(state.UnemploymentRate()) + " TIMES " + Amount(state_totals.v[3]) +
                   "   = " + Amount(state_tax) + " STATE UNEMP. TAX");
    Print(run, "EFFECTIVE FUTA TAX RATE   : " + Rate(run.effective_rate) + " TIMES " + Amount(state_totals.v[1]) +
                   "   = " + Amount(TaxCents(state_totals.v[1], run.effective_rate)) + " FEDERAL UNEMP. TAX");
  };
  const std::vector<std::string> records = work.InKeyOrder();
  for (const std::string& r : records) {
    const std::string code = FieldAt(r, 1, 2);
    if (run.line == 1 || code != state_code) {
      // For the first record there is no earlier state to close, and the totals are still zero.
      if (run.line != 1) {
        close_state();
        state_totals = FUTAAmounts{};
        state_count = 0;
      }
      state_code = code;
      // The work record holds only the state code, so the tax record is looked up again from it.
      const int n = StateTaxRecordNumber(code);
      state = n == 0 ? NoStateRecord() : StateTaxRecord{PrReadTaxRecord(pr, n)};
      StartPage(run, state);
    } else if (run.line > kLinesPerPage) {
      // The state goes on over the page: the heading is repeated and its totals keep running.
      StartPage(run, state);
    }
    const FUTAAmounts a = AmountsOf(r);
    Print(run, FieldAt(r, 9, 11) + "  " + FieldAt(r, 20, 24) + a.Columns());
    state_totals.Add(a);
    grand.Add(a);
    ++state_count;
    ++grand_count;
    // A nonzero answer stops the report at once, without state totals, grand totals or the
    // report's end.
    if (PrReportBreak(pr, run.line) != 0) return;
  }
  // The last state has no following record to close it, so it is closed here.
  if (!records.empty()) close_state();
  Print(run, "");
  Print(run, "GRAND TOTALS");
  TotalLines(run, grand_count, grand);
  // The rate is applied to the grand total of wages, so rounding can make this differ by cents
  // from the sum of the states' figures.
  Print(run, "FEDERAL UNEMP. TAX RATE: " + Rate(run.federal.FUTARate()) + " TIMES " + Amount(grand.v[1]) + " = " +
                 Amount(TaxCents(grand.v[1], run.federal.FUTARate())));
  Print(run, "EFFECTIVE FUTA TAX RATE: " + Rate(run.effective_rate) + " TIMES " + Amount(grand.v[1]) + " = " +
                 Amount(TaxCents(grand.v[1], run.effective_rate)));
  PrReportEnd(pr, run.line, run.title);
}

}  // namespace

bool RunFUTAReport(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  // Any key that ends a prompt comes through here. F10 and Shift-F10 give false; every other key
  // gives true and so returns to the report menu.
  const auto left = [&] {
    runtime::ShowScript(rt, kClearPrompts);
    return !(rt.InputKeyCode == key::kF10 || rt.InputKeyCode == key::kShiftF10);
  };
  FUTARun run{pr, {}, {}, 0, 1, {}};
  if (!AskQuarterEndingDate(pr, kQuarterScript, run.q.quarter_end)) return left();
  if (!AskPeriod(pr, kPeriodScript, run.q.period)) return left();
  double credit = 0;
  for (;;) {
    runtime::FieldListInput(rt, kCreditScript, {&credit});
    if (rt.InputKeyCode != 0) return left();
    // A negative percent is asked for again.
    if (credit >= 0) break;
  }
  std::string enter;
  // The text typed is not used; only the key that ended the input matters.
  runtime::FieldListInput(rt, kPaperScript, {&enter});
  if (rt.InputKeyCode != 0) return left();
  runtime::ShowScript(rt, kPrintingScript);
  runtime::SetReportHeadingDate(rt, pr.ReportDate);
  // This copy serves only to work out the effective rate; PrintFUTA fills run.federal itself from
  // the tax setup of the quarter's year.
  const FederalTaxRecord federal{PrReadTaxRecord(pr, kFederalTaxRecord)};
  // The credit is typed as a percent and passed as a fraction: 5.4 becomes 0.054.
  run.effective_rate = EffectiveFUTARate(federal.FUTARate(), credit / 100.0);
  run.title = std::string("Federal Unemployment Tax Report ") + (run.q.period == Period::kQuarter ? "(Q-T-D)" : "(Y-T-D)");
  PrintFUTA(run);
  runtime::ShowScript(rt, kClearPrompts);
  return true;
}

}  // namespace payroll
