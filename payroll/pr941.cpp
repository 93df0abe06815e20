/*
 * Runs the quarterly payroll reports from a menu: state wages, the federal worksheet with its
 * deposit record, and the FICA audit; the FUTA report is handed to RunFUTAReport. Run941Reports
 * settles the run date and loops over the menu, and a chosen report asks its prompts, reads the
 * employees into memory and prints. The state report first sorts its lines through a keyed work
 * file. Keyed file calls share rt.Files and StatusWord, so the slot, key number and operation code
 * must be set before them. Sums are kept in whole cents and turned into dollars for packing and
 * printing.
 */
#include "payroll/pr941.h"

#include <algorithm>
#include <functional>
#include <map>

#include "payroll/prfuta.h"
#include "payroll/prlib.h"
#include "platform/console/keys.h"
#include "platform/keyfile/definition.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/menu.h"
#include "runtime/numbers.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"

namespace payroll {

namespace {

namespace key = console::key;
using runtime::FormatUsing;

constexpr std::string_view kMenuSpec = "01Y010210723125701041234<< SELECT REPORT >";
constexpr std::string_view kMenuItems[] = {"1 - 941A STATE WAGE REPORT", "2 - 941 WORKSHEET", "3 - FUTA REPORT",
                                           "4 - FICA AUDIT REPORT"};
constexpr std::string_view kQuarterScript = "[M0901KL]QUARTER ENDING DATE:[H]<D092208>";
constexpr std::string_view kPeriodScript = "[M1101KL]QUARTER TO DATE OR YEAR TO DATE (Q/Y):[H]<C114001>";
constexpr std::string_view kPaperScript = "[M1301KL]SET PAPER AT TOP OF FORM - PRESS 'ENTER'[H]<I134401>";
constexpr std::string_view kMaskScript = "[M1501LK]PRINT 941A MASK (Y/N):[H]<Y152401>";
constexpr std::string_view kPrintingScript = "[M2020KL]REPORT PRINTING...<>";
constexpr std::string_view kClearPrompts = "[M0901K][M1101K][M1301K][M1501K][M2020K]<>";

constexpr std::string_view k941ATitle = "941A STATE WAGE REPORT";
constexpr std::string_view kWorksheetTitle = "941 WORKSHEET ";
constexpr std::string_view kAuditTitle = "FICA AUDIT REPORT";

// Escape is not counted here, so a prompt left with Escape leads back to the menu, while these two
// keys end the module.
bool Leaving(const runtime::RunTimeShareBlock& rt) {
  return rt.InputKeyCode == key::kF10 || rt.InputKeyCode == key::kShiftF10;
}

// Meant for the last step before packing or printing: adding up in cents keeps the totals exact,
// which sums of fractional dollars would not.
double Dollars(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

// Cuts text that is too long as well as filling short text, so whatever is appended next keeps its
// column.
std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, std::min(text.size(), width)));
  s.resize(width, ' ');
  return s;
}

// Unlike Padded, text wider than the field comes back whole and pushes the following columns to
// the right.
std::string RightIn(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string Amount(std::int64_t cents) { return FormatUsing(kAmountPicture, {Dollars(cents)}); }

// Every record of file slot `slot` in the order of key 1.
void ForEachRecord(PRState& pr, int slot, const std::function<void(const std::string&)>& take) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  s.SlotKeyNumber = 1;
  // Operation 0 starts the walk and operation 2 below moves it on. A status of kKeyChanged counts
  // as success like 0; any other status ends the loop.
  rt.Files.IsamOpCode = 0;
  runtime::IsamOperation(rt);
  while (rt.StatusWord == 0 || rt.StatusWord == runtime::kKeyChanged) {
    runtime::RecordRead(rt);
    PrFileErrorReport(pr);
    take(s.SlotRecord);
    // Set again because `take` may have worked on another file and left its slot selected.
    rt.Files.FileSlot = static_cast<std::int16_t>(slot);
    rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(rt);
  }
  // The status that ended the walk is cleared, so that a later error check does not take it for a
  // failure.
  rt.StatusWord = 0;
}

// ---- The work file's records ---------------------------------------------------------------

// State (2), employee ID (6), social security number (11), name (24), then
// three packed amounts: FICA wages, state wages, state wages excess.
std::string WageRecord(const std::string& state, const EmployeeMaster& m, std::int64_t fica, std::int64_t wages,
                       std::int64_t excess) {
  // State and employee ID fill the first 8 characters, which WorkFile::Create declares as the key,
  // so they must stay in front. The last amount starts at 52 and ends at 55, and the record length
  // must cover that.
  std::string r(kWorkRecordLength, ' ');
  PutField(r, 1, 2, state);
  PutField(r, 3, 6, m.Id());
  PutField(r, 9, 11, m.SocialSecurityNumber());
  PutField(r, 20, 24, m.Name());
  PutField(r, 44, 4, PrPackAmount(Dollars(fica)));
  PutField(r, 48, 4, PrPackAmount(Dollars(wages)));
  PutField(r, 52, 4, PrPackAmount(Dollars(excess)));
  return r;
}

// ---- Prompts ----------------------------------------------------------------------------

// Paper and (for the 941A) mask; false when the user left or went back.
bool AskPaperAndMask(PRState& pr, bool ask_mask, bool& mask) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  std::string enter;
  runtime::FieldListInput(rt, kPaperScript, {&enter});
  // Any key code but 0 gives false. InputKeyCode is left as it is, because the caller uses it to
  // tell Escape from F10.
  if (rt.InputKeyCode != 0) return false;
  mask = false;
  if (!ask_mask) return true;
  std::string answer = "N";
  runtime::FieldListInput(rt, kMaskScript, {&answer});
  if (rt.InputKeyCode != 0) return false;
  mask = answer == "Y";
  return true;
}

// The state records the reports read, by tax record number.
class StateRecords {
 public:
  explicit StateRecords(PRState& pr) : pr_(pr) {}
  // A record is read on first use and kept, so many employees of one state cost one read. The
  // reference stays good while other records are added, since a map does not move its elements.
  const StateTaxRecord& Of(int n) {
    auto it = cache_.find(n);
    if (it == cache_.end()) it = cache_.emplace(n, StateTaxRecord{PrReadTaxRecord(pr_, n)}).first;
    return it->second;
  }

 private:
  PRState& pr_;
  std::map<int, StateTaxRecord> cache_;
};

// Starts a page of `second_title`: the heading, then `heads` (the report's
// own heading lines). Returns the next line.
std::int16_t StartPage(PRState& pr, int width, std::int16_t& line, std::string_view second_title,
                       const std::vector<std::string>& heads) {
  // `line` comes back as the next free line: if PrPageHeading returns 5, the seven state heading
  // lines without the mask make it 12. Each element of `heads` must therefore be one printed line.
  line = PrPageHeading(pr, width, line, second_title, k941Title);
  for (const std::string& h : heads) runtime::ReportPrintLine(pr.rt, h);
  line = static_cast<std::int16_t>(line + static_cast<int>(heads.size()));
  return line;
}

// Report lines below the headings go through here so that `line` stays in step with the paper;
// PrPageFull and PrReportBreak are given that count.
void PrintLine(PRState& pr, std::int16_t& line, std::string_view text) {
  runtime::ReportPrintLine(pr.rt, text);
  ++line;
}

// ---- 941A state wage report ------------------------------------------------------------

constexpr std::string_view k941ALine = "\\         \\  \\                      \\ #,###,###.## #,###,###.## #,###,###.##";

// The 38 blanks and the 12-wide titles follow k941ALine: 11 for the number, 2 blanks, 24 for the
// name and 1 blank come before the first amount. A change to that picture has to be made here too.
std::vector<std::string> StateHeads(const StateTaxRecord& state, bool mask) {
  std::vector<std::string> h = {
      "STATE NAME: " + state.Name(),
      "STATE ID: " + state.Id(),
      "UNEMPLOYMENT ID: " + state.UnemploymentId(),
      "",
      std::string(38, ' ') + RightIn("FICA", 12) + " " + RightIn("STATE", 12) + " " + RightIn("ST WAGES", 12),
      "SOC. SEC. NO.  EMPLOYEE NAME" + std::string(10, ' ') + RightIn("WAGES", 12) + " " + RightIn("WAGES", 12) +
          " " + RightIn("EXCESS", 12),
      ""};
  // The mask adds two lines, nine in all instead of seven, to each page heading of the report;
  // StartPage counts them from the vector.
  if (mask) {
    h.push_back("XXX-XX-XXXX  XXXXXXXXXXXXXXXX" + std::string(9, ' ') + RightIn("XXXX.XX", 13) +
                RightIn("XXXX.XX", 13) + RightIn("XXXX", 13));
    h.push_back("");
  }
  return h;
}

// Sums in cents for one state; Print941A starts a fresh set when the state changes.
struct WageTotals {
  int employees = 0;
  std::int64_t fica = 0, wages = 0, excess = 0;
};

// Prints the work file's records state by state. False when the user
// stopped the report.
bool Print941A(PRState& pr, WorkFile& work, StateRecords& states, bool mask) {
  std::int16_t line = 1;
  std::string state;
  StateTaxRecord record;
  WageTotals totals;
  const auto state_totals = [&] {
    PrintLine(pr, line, std::string(38, ' ') + "------------ ------------ ------------");
    // Position 37 of the picture is the blank before its first amount. The label in front is also
    // 37 characters long, so the totals fall under their columns.
    PrintLine(pr, line, FormatUsing("STATE TOTALS  #####  EMPLOYEES       " + std::string(k941ALine.substr(37)),
                                    {static_cast<std::int32_t>(totals.employees), Dollars(totals.fica),
                                     Dollars(totals.wages), Dollars(totals.excess)}));
  };
  // The key begins with the state code, so the records of one state stand together and comparing
  // with the previous code is enough. Keys NY000010, NY000020 and PA000005 give a page with two
  // lines and the NY totals, then a page for PA.
  for (const std::string& r : work.InKeyOrder()) {
    const std::string code = FieldAt(r, 1, 2);
    if (code != state || line == 1) {
      // An empty `state` means that nothing has been printed yet, so the first record opens a page
      // without totals before it.
      if (!state.empty() && code != state) {
        state_totals();
        totals = WageTotals{};
      }
      state = code;
      record = states.Of(StateTaxRecordNumber(code));
      StartPage(pr, 80, line, k941ATitle, StateHeads(record, mask));
    } else if (PrPageFull(pr, 3, line) != 0) {
      // Same state on a new page: the heading is repeated from `record`, which was read when the
      // state began.
      StartPage(pr, 80, line, k941ATitle, StateHeads(record, mask));
    }
    const std::int64_t fica = PrUnpackCents(FieldAt(r, 44, 4));
    const std::int64_t wages = PrUnpackCents(FieldAt(r, 48, 4));
    const std::int64_t excess = PrUnpackCents(FieldAt(r, 52, 4));
    PrintLine(pr, line, FormatUsing(k941ALine, {FieldAt(r, 9, 11), FieldAt(r, 20, 24), Dollars(fica), Dollars(wages),
                                                Dollars(excess)}));
    ++totals.employees;
    totals.fica += fica;
    totals.wages += wages;
    totals.excess += excess;
    // A stopped report ends at once, without the totals of the state in hand and without
    // PrReportEnd.
    if (PrReportBreak(pr, line) != 0) return false;
  }
  // The loop prints totals when the next state begins, so the last state's are still due here.
  // With no records there are none to print.
  if (!state.empty()) state_totals();
  PrReportEnd(pr, line, k941ATitle);
  return true;
}

// ---- 941 worksheet and the record of deposits -------------------------------------------

constexpr std::string_view kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                        "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

std::string AmountLine(std::string_view label, std::int64_t cents) {
  return Padded(label, 52) + Amount(cents);
}

// The rate comes in as a fraction and is shown as a percentage: 0.124 prints as 12.400%. The tax
// is worked out by the caller and not checked against wages times rate.
std::string TaxLine(std::string_view label, std::int64_t wages, double rate, std::int64_t tax) {
  return Padded(label, 30) + Amount(wages) + " TIMES " + FormatUsing("##.###%", {rate * 100.0}) + " =" +
         Amount(tax);
}

std::vector<PayLiability> ReadPayLiabilities(PRState& pr) {
  std::vector<PayLiability> pays;
  ForEachRecord(pr, slot::kTransactions, [&](const std::string& record) {
    const PayrollTransaction t{record};
    // Other kinds of transaction are passed over. No date is tested here; the quarter and year go
    // to BuildDepositRecord along with this list.
    if (t.Kind() == kPayTransaction) pays.push_back({t.PayDate(), t.LiabilityCents()});
  });
  return pays;
}

bool PrintDeposits(PRState& pr, std::int16_t& line, const DepositRecord& d) {
  const std::vector<std::string> heads = {
      "RECORD OF FEDERAL TAX DEPOSITS  ('*' WITH DATE INDICATES 3 BANKING DAYS)",
      "",
      "                       TAX           LAST DAY           AMOUNT",
      "  MONTH      DAYS    LIABILITY      TO DEPOSIT        TO DEPOSIT",
      ""};
  StartPage(pr, 80, line, kWorksheetTitle, heads);
  int shown_month = 0;
  for (const DepositLine& l : d.lines) {
    if (PrPageFull(pr, 6, line) != 0) StartPage(pr, 80, line, kWorksheetTitle, heads);
    // The month must be 1 to 12, since it picks the name directly: month 3 takes entry 2, MARCH.
    const std::string month(kMonths[l.month - 1]);
    std::string text;
    if (l.month_end) {
      text = Padded("  " + month + " TOTAL", 16);
    } else {
      // The month's name stands only on its first day line. For March 5 and 12 the lines begin "
      // MARCH     05" and then twelve blanks and "12". Name, day and two blanks make 16
      // characters, the width of the total label above, so the liabilities line up.
      text = Padded(shown_month == l.month ? "" : "  " + month, 12) +
             runtime::ZeroPad(static_cast<std::int16_t>(runtime::DayNumberToCivil(l.day).day), 2) + "  ";
      shown_month = l.month;
    }
    text += Amount(l.liability);
    // Lines without a deposit end after the liability. Where there is one, a blank takes the
    // star's place when it does not apply, which keeps the amount in its column.
    if (l.deposit) {
      text += "    " + runtime::DateToText(l.last_day) + (l.three_banking_days ? "*" : " ") + "  " + Amount(l.amount);
    }
    PrintLine(pr, line, text);
    if (l.month_end) PrintLine(pr, line, "");
    if (PrReportBreak(pr, line) != 0) return false;
  }
  PrintLine(pr, line, " IV. TOTAL FOR QUARTER" + Amount(d.total));
  PrintLine(pr, line, "");
  PrintLine(pr, line, "  V. FINAL DEPOSIT MADE FOR QUARTER    .............");
  PrintLine(pr, line, "");
  PrintLine(pr, line, " VI. TOTAL DEPOSITS MADE FOR QUARTER   .............");
  return true;
}

void ReportWorksheet(PRState& pr, const QuarterAnswers& q) {
  const TaxSetup tax = ReadTaxSetup(pr, YearOf(q.quarter_end));
  const std::vector<PayrollEmployee> employees = ReadEmployees(pr);
  std::int64_t count = 0, wages = 0, withheld = 0, ss_wages = 0, ss_tips = 0, medicare = 0, uncollected = 0, eic = 0;
  for (const PayrollEmployee& e : employees) {
    // Employees without gross pay in the period are left out of the count, but their other amounts
    // still go into the sums below.
    if (GrossCents(e.amounts, q.period) != 0) ++count;
    wages += WithholdingWagesCents(e, tax, q.period);
    withheld += PeriodCents(e.amounts, q.period, amount::kFederalWithholding);
    const FICATaxable f = FICATaxableCents(e, tax, q.period);
    ss_wages += f.social_security_wages;
    ss_tips += f.social_security_tips;
    medicare += f.medicare;
    uncollected += WholeCents(e.amounts.UncollectedTipTax());
    eic += PeriodCents(e.amounts, q.period, amount::kEIC);
  }
  // Doubled to cover the employee's and the employer's share together: a stored 0.062 becomes
  // 0.124, so wages of 1,000.00 give a tax of 124.00. The Medicare rate below is used as it
  // stands, without doubling.
  const double ss_rate = tax.federal.SocialSecurityRate() * 2;
  const std::int64_t ss_wage_tax = TaxCents(ss_wages, ss_rate);
  const std::int64_t ss_tip_tax = TaxCents(ss_tips, ss_rate);
  const std::int64_t medicare_tax = TaxCents(medicare, tax.year.medicare_combined_rate);
  const std::int64_t adjusted_withheld = withheld;
  const std::int64_t fica = ss_wage_tax + ss_tip_tax + medicare_tax;
  // With 5,000.00 withheld, 3,000.00 FICA, 20.00 uncollected and 100.00 advance credit, the
  // adjusted FICA is 2,980.00, the total 7,980.00 and the net 7,880.00.
  const std::int64_t adjusted_fica = fica - uncollected;
  const std::int64_t total_taxes = adjusted_withheld + adjusted_fica;
  const std::int64_t net = total_taxes - eic;
  const DepositRecord deposits =
      BuildDepositRecord(ReadPayLiabilities(pr), QuarterOf(q.quarter_end), YearOf(q.quarter_end));
  std::int64_t deposited = 0;
  for (const DepositLine& l : deposits.lines) deposited += l.amount;

  std::int16_t line = 1;
  StartPage(pr, 80, line, kWorksheetTitle,
            {"DATE QUARTER ENDED: " + runtime::DateToText(q.quarter_end),
             "EMPLOYER ID. NO: " + tax.federal.EmployerId(), ""});
  PrintLine(pr, line, Padded("01. NUMBER OF EMPLOYEES (MAR. 12 PAY PERIOD)", 52) +
                          FormatUsing("     ########", {static_cast<std::int32_t>(count)}));
  PrintLine(pr, line, AmountLine("02. TOTAL WAGES & TIPS SUBJECT TO WITHHOLDING", wages));
  PrintLine(pr, line, AmountLine("03. TOTAL INCOME TAX WITHHELD FROM WAGES & TIPS", withheld));
  PrintLine(pr, line, AmountLine("04. ADJ. OF WITHHELD INCOME TAX FROM PREV. QUARTERS", 0));
  PrintLine(pr, line, AmountLine("05. ADJUSTED TOTAL OF INCOME TAX WITHHELD", adjusted_withheld));
  PrintLine(pr, line, TaxLine("06.a. TAXABLE OASD WAGES PAID", ss_wages, ss_rate, ss_wage_tax));
  PrintLine(pr, line, TaxLine("06.b. TAXABLE OASD TIPS      ", ss_tips, ss_rate, ss_tip_tax));
  PrintLine(pr, line, AmountLine("06.c. OASD ON GROUP TERM LIFE", 0));
  PrintLine(pr, line, TaxLine("07.a. TAXABLE HI WAGES & TIPS", medicare, tax.year.medicare_combined_rate, medicare_tax));
  PrintLine(pr, line, AmountLine("07.b. HI ON GROUP TERM LIFE  ", 0));
  PrintLine(pr, line, AmountLine("08. TOTAL FICA TAXES", fica));
  PrintLine(pr, line, "09. ADJUSTMENT OF FICA TAXES");
  PrintLine(pr, line, AmountLine("    (UNCOLLECTED FICA TAX ON TIPS)", -uncollected));
  PrintLine(pr, line, AmountLine("10. ADJUSTED TOTAL OF FICA TAXES", adjusted_fica));
  PrintLine(pr, line, AmountLine("14. TOTAL TAXES", total_taxes));
  PrintLine(pr, line, AmountLine("15. ADVANCE EARNED INCOME CREDIT PAYMENTS", eic));
  PrintLine(pr, line, AmountLine("16. NET TAXES", net));
  PrintLine(pr, line, AmountLine("17. TOTAL DEPOSITS FOR QUARTER FROM YOUR RECORDS", deposited));
  PrintLine(pr, line, AmountLine("18. BALANCE DUE", net - deposited));
  if (PrReportBreak(pr, line) != 0) return;
  // The deposit record starts its own page. Stopping in either part returns before PrReportEnd, so
  // the end of the report is not printed.
  if (!PrintDeposits(pr, line, deposits)) return;
  PrReportEnd(pr, line, kWorksheetTitle);
}

// ---- FICA audit ------------------------------------------------------------------------

constexpr std::string_view kAuditLine = "\\    \\ #,###,###.## #,###,###.## #,###,###.## #,###,###.##";

void ReportFICAAudit(PRState& pr, const QuarterAnswers& q) {
  const TaxSetup tax = ReadTaxSetup(pr, YearOf(q.quarter_end));
  const std::vector<PayrollEmployee> employees = ReadEmployees(pr);
  const std::vector<std::string> heads = {
      "Employee    Calculated    Calculated                 Actual FICA",
      "  Code   Social Security   Medicare        Total       Withheld       Name",
      ""};
  std::int16_t line = 1;
  StartPage(pr, 80, line, kAuditTitle, heads);
  std::int64_t ss_total = 0, medicare_total = 0, actual_total = 0;
  for (const PayrollEmployee& e : employees) {
    if (PrPageFull(pr, 4, line) != 0) StartPage(pr, 80, line, kAuditTitle, heads);
    const CalculatedFICA calc = CalculateFICA(e, tax, q.period);
    const std::int64_t actual = PeriodCents(e.amounts, q.period, amount::kFICA);
    // Quarter and year are both worked out whichever period was chosen, because the mark depends
    // on both; the printed figures and totals use q.period alone.
    const CalculatedFICA quarter = CalculateFICA(e, tax, Period::kQuarter);
    const CalculatedFICA year = CalculateFICA(e, tax, Period::kYear);
    const bool marked =
        AuditMarked(quarter.social_security + quarter.medicare - PeriodCents(e.amounts, Period::kQuarter, amount::kFICA),
                    year.social_security + year.medicare - PeriodCents(e.amounts, Period::kYear, amount::kFICA));
    PrintLine(pr, line, FormatUsing(kAuditLine, {e.master.Id(), Dollars(calc.social_security), Dollars(calc.medicare),
                                                 Dollars(calc.social_security + calc.medicare), Dollars(actual)}) +
                            (marked ? " ****" : "     ") + " " + e.master.Name());
    ss_total += calc.social_security;
    medicare_total += calc.medicare;
    actual_total += actual;
    if (PrReportBreak(pr, line) != 0) return;
  }
  PrintLine(pr, line, "       " + std::string(4, ' ') + " =========" + "    =========" + "    =========" + "    =========");
  PrintLine(pr, line, FormatUsing(kAuditLine, {"Total", Dollars(ss_total), Dollars(medicare_total),
                                               Dollars(ss_total + medicare_total), Dollars(actual_total)}));
  // This report prints its own closing line and page change instead of calling PrReportEnd.
  PrintLine(pr, line, " ");
  PrintLine(pr, line, "* * * End of " + std::string(kAuditTitle) + " * * *");
  runtime::SetReportWidth(pr.rt, 80);
  PrNewPage(pr, line);
  if (pr.rt.PrintDestination == "S") PrReportBreak(pr, line);
}

// ---- The report loop --------------------------------------------------------------------

// The prompts of reports 1, 2 and 4 and the report. False when the user
// left with F10 or Shift-F10.
bool RunQuarterReport(PRState& pr, int choice) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  QuarterAnswers q;
  // False from a prompt means that it was left: with Escape this returns true and the menu comes
  // back, with F10 or Shift-F10 it returns false and the module ends. The two prompts below work
  // the same way.
  if (!AskQuarterEndingDate(pr, kQuarterScript, q.quarter_end)) return !Leaving(rt);
  if (!AskPeriod(pr, kPeriodScript, q.period)) return !Leaving(rt);
  bool mask = false;
  if (!AskPaperAndMask(pr, choice == 1, mask)) return !Leaving(rt);
  runtime::ShowScript(rt, kPrintingScript);
  runtime::SetReportHeadingDate(rt, pr.ReportDate);
  // Choice 3 does not get here, since Run941Reports sends it to RunFUTAReport. A report that the
  // user stopped still ends in true and leads back to the menu.
  if (choice == 1) Report941A(pr, q, mask);
  if (choice == 2) ReportWorksheet(pr, q);
  if (choice == 4) ReportFICAAudit(pr, q);
  runtime::ShowScript(rt, kClearPrompts);
  return true;
}

void Leave(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  // Kept across ReportTrailer, which may change it, so that ProgramSwitchPR finds the key the user
  // left with.
  const std::int16_t left_with = rt.InputKeyCode;
  runtime::ReportTrailer(rt, 0);
  rt.InputKeyCode = left_with;
  ProgramSwitchPR(pr);
}

}  // namespace

void Report941A(PRState& pr, const QuarterAnswers& q, bool mask) {
  const TaxSetup tax = ReadTaxSetup(pr, YearOf(q.quarter_end));
  StateRecords states(pr);
  const std::vector<PayrollEmployee> employees = ReadEmployees(pr);
  WorkFile work(pr);
  // From here on each return goes through the destructor of `work`, which deletes the file, so the
  // early returns need no cleanup of their own.
  if (!work.Create()) return;
  for (const PayrollEmployee& e : employees) {
    // Worked out once per employee and not per state. Someone with two states in use carries the
    // same FICA wages in both, so the state totals of that column cannot be added up to a company
    // total.
    const FICATaxable fica = FICATaxableCents(e, tax, q.period);
    for (int s = 1; s <= kTaxSlots; ++s) {
      if (!e.master.TaxSlotInUse(s)) continue;
      const std::string code = StateCodeOfRecord(e.master.TaxSlotRecord(s));
      // A blank code means that the slot's tax record is not that of a state in the list, so it
      // has no place in this report.
      if (code == "  ") continue;
      const StateUnemployment u = StateUnemploymentSplit(e, states.Of(e.master.TaxSlotRecord(s)), s, q.period);
      // State code and employee ID, 2 + 6 characters, make the key that puts the report in order
      // by state and then by employee. If a record cannot be added, nothing is printed.
      if (!work.Add(code + e.master.Id(), WageRecord(code, e.master, fica.social_security_wages +
                                                                         fica.social_security_tips,
                                                     u.state_wages, u.split.excess))) {
        return;
      }
    }
  }
  Print941A(pr, work, states, mask);
}

// ---- What the 941 and FUTA reports share -------------------------------------------------

int YearOf(std::int16_t day) { return runtime::DayNumberToCivil(day).year; }

std::string StateCodeOfRecord(int n) {
  // Codes take two characters each, so record 5 is read at offset 8. Records below 5 give blanks,
  // as do those past the end of the list; testing n < 5 first also keeps the wrapped offset of n =
  // 0 from being used.
  const std::size_t at = static_cast<std::size_t>(2 * (n - 1));
  if (n < 5 || at + 2 > kStateCodeList.size()) return "  ";
  return std::string(kStateCodeList.substr(at, 2));
}

CurrentQuarter ReadCurrentQuarter(PRState& pr) {
  // The slot has to be selected before the control record is read, because the call is given only
  // `pr`.
  pr.rt.Files.FileSlot = slot::kEmployees;
  const std::string control = PrReadControlRecord(pr);
  PrFileErrorReport(pr);
  // Both values are two-byte integers in the control record, at positions 118 and 120.
  return {runtime::CVI(FieldAt(control, 118, 2)), runtime::CVI(FieldAt(control, 120, 2))};
}

std::string QuarterDateMessage(QuarterDateCheck check, const CurrentQuarter& current, std::string* code) {
  // Cleared first, so that `code` is filled for the wrong year alone. An empty message means that
  // the date is accepted, which is how AskQuarterEndingDate tells.
  code->clear();
  switch (check) {
    case QuarterDateCheck::kInQuarter:
      return {};
    case QuarterDateCheck::kNotInYear:
      *code = "019";
      return "Date not in current year. Current Year: " + runtime::ZeroPad(static_cast<std::int16_t>(current.year % 100), 2);
    case QuarterDateCheck::kNotInQuarter:
      return "Date not in current quarter.  Current Quarter: " + std::to_string(current.quarter);
  }
  return {};
}

bool AskQuarterEndingDate(PRState& pr, std::string_view script, std::int16_t& day) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  const CurrentQuarter current = ReadCurrentQuarter(pr);
  // Works for a year held with two or four digits: 26 and 2026 both give 2026, while 97 and 1997
  // give 2097 less 100, which is 1997.
  const int year = 2000 + current.year % 100 - (current.year % 100 >= 50 ? 100 : 0);
  // The quarter is forced into 1 to 4, so that a damaged value still gives a real month. Quarter 2
  // proposes month 6 and so June 30; March and December take 31 days.
  const int last_month = std::clamp(current.quarter, 1, 4) * 3;
  day = runtime::CivilToDayNumber({year, last_month, last_month == 3 || last_month == 12 ? 31 : 30})
            .value_or(runtime::kNoDate);
  for (;;) {
    // `day` is both the proposed date and the answer, so after a refused date the prompt offers
    // what was typed last.
    runtime::FieldListInput(rt, script, {&day});
    if (rt.InputKeyCode != 0) return false;
    std::string code;
    const std::string message = QuarterDateMessage(CheckQuarterDate(day, current.quarter, current.year), current, &code);
    if (message.empty()) return true;
    ShowPRMessage(pr, message, code);
  }
}

bool AskPeriod(PRState& pr, std::string_view script, Period& period) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  std::string answer = "Q";
  for (;;) {
    runtime::FieldListInput(rt, script, {&answer});
    if (rt.InputKeyCode != 0) return false;
    // Other answers are asked again without a message. When the prompt is left with a key,
    // `period` keeps the value it had.
    if (answer == "Q" || answer == "Y") break;
  }
  period = answer == "Q" ? Period::kQuarter : Period::kYear;
  return true;
}

std::vector<PayrollEmployee> ReadEmployees(PRState& pr) {
  std::vector<PayrollEmployee> out;
  ForEachRecord(pr, slot::kEmployees, [&](const std::string& record) {
    const std::string id = FieldAt(record, 1, 6);
    // Relies on key 1 bringing an employee's records one after another: a new ID opens a new
    // entry. Each part starts as an empty record for that ID, so an employee without, say, an
    // amounts record still has one that can be read.
    if (out.empty() || out.back().master.Id() != id) {
      out.push_back(PayrollEmployee{EmployeeMaster{NewEmployeeRecord(id, kMasterRecord)},
                                    EmployeeDeductionMarks{NewEmployeeRecord(id, kDeductionMarksRecord)},
                                    EmployeeAmounts{NewEmployeeRecord(id, kAmountsRecord)}});
    }
    // The record's digit decides which part of the entry it replaces; records with other digits
    // are not kept.
    switch (RecordDigitOf(record)) {
      case kMasterRecord: out.back().master.record = record; break;
      case kDeductionMarksRecord: out.back().marks.record = record; break;
      case kAmountsRecord: out.back().amounts.record = record; break;
      default: break;
    }
  });
  return out;
}

TaxSetup ReadTaxSetup(PRState& pr, int year) {
  return {FederalTaxRecord{PrReadTaxRecord(pr, kFederalTaxRecord)},
          DeductionDefinitions{PrReadTaxRecord(pr, kDeductionsTaxRecord)}, PayrollYearValues(year)};
}

std::string WorkFileName(const PRState& pr) {
  // The terminal is part of the name, so two terminals with different IDs do not share a work
  // file. The ID "T1 " gives SCRT1.D$$ in the payroll data path.
  std::string terminal = pr.TerminalId;
  terminal.erase(std::remove(terminal.begin(), terminal.end(), ' '), terminal.end());
  return pr.PayrollDataPath + "SCR" + terminal + ".D$$";
}

// ---- The work file ---------------------------------------------------------------------

WorkFile::WorkFile(PRState& pr) : pr_(pr), name_(WorkFileName(pr)) {}

WorkFile::~WorkFile() {
  runtime::RunTimeShareBlock& rt = pr_.rt;
  // Saved because the cleanup below uses both; a caller that is returning after a failure must
  // still find its own status and slot.
  const std::int16_t status = rt.StatusWord;
  const std::int16_t slot = rt.Files.FileSlot;
  // An exception that got out of a destructor would end the program, so nothing may pass this
  // block.
  try {
    if (open_) {
      // Closing the work file alone: the set is opened again without it.
      runtime::CloseFiles(rt);
      // The slot is emptied between closing and opening; otherwise the work file would be opened
      // again and could not be deleted.
      rt.Files.slots[kWorkFileSlot] = runtime::FileSlotEntry{};
      runtime::OpenNamedFile(rt);
    }
    PrDeleteIfExists(pr_, name_);
    std::string key_name = name_;
    // Turns the D of the ending into K, so SCRT1.D$$ becomes SCRT1.K$$. This depends on the ending
    // that WorkFileName gives.
    key_name[key_name.size() - 3] = 'K';
    PrDeleteIfExists(pr_, key_name);
  } catch (...) {
    // Leaving through the error trap already: the file goes with the next run.
  }
  rt.StatusWord = status;
  rt.Files.FileSlot = slot;
}

bool WorkFile::Create() {
  runtime::RunTimeShareBlock& rt = pr_.rt;
  runtime::ShowScript(rt, "[M0301KH]BUILDING WORK FILE...<>");
  // A run that broke off may have left its file behind, and its records must not mix with the new
  // ones.
  PrDeleteIfExists(pr_, name_);
  keyfile::FileDefinition def;
  def.record_length = kWorkRecordLength;
  keyfile::KeyDefinition key;
  key.length = 8;
  // One key over characters 1 to 8, the state code and employee ID as WageRecord places them.
  key.segments = {keyfile::KeySegment{1, 8}};
  def.keys = {key};
  rt.Files.NewFile = runtime::NewFileDefinition{name_, def};
  runtime::CreateDataFile(rt);
  // A full disk has its own message in place of the file error report; the caller sees false and
  // gives up the report.
  if (rt.StatusWord == static_cast<std::int16_t>(keyfile::Status::kDiskFull)) {
    OutOfSpace();
    return false;
  }
  if (rt.StatusWord != 0) {
    // PrFileErrorReport is given only `pr`, so the slot and the file name are put in place for it
    // first.
    rt.Files.FileSlot = kWorkFileSlot;
    rt.Files.slots[kWorkFileSlot].SlotFileName = name_;
    PrFileErrorReport(pr_);
    return false;
  }
  runtime::FileSlotEntry& s = rt.Files.slots[kWorkFileSlot];
  s = runtime::FileSlotEntry{};
  s.SlotFileName = name_;
  s.SlotTitle = "SCRATCH FILE ";
  s.SlotOpenMode = runtime::open_mode::kExclusive;
  // Files are opened as a set, so the open ones are closed and the whole set is opened again with
  // the work file in it.
  runtime::CloseFiles(rt);
  const runtime::OpenResult opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) {
    // When that fails, the slot is emptied and the other files are opened again, so that the
    // program can go on without the work file.
    rt.Files.slots[kWorkFileSlot] = runtime::FileSlotEntry{};
    runtime::OpenNamedFile(rt);
    // The second opening has replaced the status, so the result of the first one is put back
    // before it is reported.
    rt.StatusWord = opened.status;
    rt.Files.FileSlot = opened.failing_slot;
    PrFileErrorReport(pr_);
    return false;
  }
  // Set only after the set was opened with the work file, which tells the destructor whether it
  // has to be taken out again.
  open_ = true;
  return true;
}

bool WorkFile::Add(const std::string& key, const std::string& record) {
  runtime::RunTimeShareBlock& rt = pr_.rt;
  rt.Files.FileSlot = kWorkFileSlot;
  runtime::FileSlotEntry& s = rt.Files.slots[kWorkFileSlot];
  s.SlotKeyNumber = 1;
  // The key must equal the first 8 characters of the record. Report941A sees to that by building
  // both from the same state code and ID.
  s.SlotKey = key;
  s.SlotRecord = record;
  runtime::RecordAdd(rt);
  if (rt.StatusWord == static_cast<std::int16_t>(keyfile::Status::kDiskFull)) {
    OutOfSpace();
    return false;
  }
  if (rt.StatusWord != 0) {
    PrFileErrorReport(pr_);
    return false;
  }
  return true;
}

std::vector<std::string> WorkFile::InKeyOrder() {
  std::vector<std::string> out;
  // All records are copied out before printing begins, so the report does not depend on a position
  // in the work file.
  ForEachRecord(pr_, kWorkFileSlot, [&](const std::string& record) { out.push_back(record); });
  return out;
}

void WorkFile::OutOfSpace() {
  runtime::RunTimeShareBlock& rt = pr_.rt;
  // The message takes the place of the error report, so the status is cleared and the disk error
  // is not reported a second time.
  rt.StatusWord = 0;
  std::string enter;
  runtime::FieldListInput(rt, "[M0501HKB]** OUT OF DISK SPACE WHILE CREATING WORK FILE **[M0604]PRESS 'ENTER'<I062001>",
                          {&enter});
  runtime::ShowScript(rt, "[M0501K][M0601K]<>");
}

// ---- The module ------------------------------------------------------------------------

void Run941Reports(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  rt.Files.FileSlot = slot::kEmployees;
  rt.Files.slots[slot::kEmployees].SlotKeyNumber = 1;
  rt.Files.IsamOpCode = 0;
  runtime::IsamOperation(rt);
  // The first step of a walk tests whether the employee file has a record at all. Without one
  // there is nothing to report, and the module ends as if F10 had been pressed.
  if (rt.StatusWord != 0 && rt.StatusWord != runtime::kKeyChanged) {
    rt.StatusWord = 0;
    ShowPRMessage(pr, "", "041");
    rt.InputKeyCode = key::kF10;
    Leave(pr);
    return;
  }
  std::int16_t status = 0;
  runtime::SetKeyBar(rt, "0 F10 - Menu", status);
  // Proposes the report date already set, or the run date when that text is not a valid date.
  std::int16_t run_date = runtime::DateFromText(pr.ReportDate).value_or(pr.RunDateNumber);
  for (;;) {
    runtime::FieldListInput(rt, "[M0301K]RUN DATE:<D{  0*0}001108>", {&run_date});
    // Enter with no date is not enough: the loop asks again until there is a date or the user
    // leaves.
    if (rt.InputKeyCode == 0 && run_date != runtime::kNoDate) break;
    // Escape at the first prompt leaves as F10 does.
    if (rt.InputKeyCode == key::kEscape) rt.InputKeyCode = key::kF10;
    if (Leaving(rt)) {
      Leave(pr);
      return;
    }
  }
  // Written back as text, so RunQuarterReport takes the date from here and the next start of this
  // module proposes it.
  pr.ReportDate = runtime::DateToText(run_date);

  rt.MenuLines.fill("");
  rt.MenuLines[0] = std::string(kMenuSpec);
  for (std::size_t i = 0; i < std::size(kMenuItems); ++i) rt.MenuLines[i + 1] = std::string(kMenuItems[i]);
  std::int16_t choice = runtime::MenuShow(rt);
  for (;;) {
    // Anything outside 1 to 4 is a way of leaving, not an item. Shift-F10 is passed on as it is;
    // all other values, Escape among them, count as F10.
    if (choice < 1 || choice > 4) {
      std::int16_t closed = 0;
      runtime::MenuClose(rt, closed);
      rt.InputKeyCode = choice == key::kShiftF10 ? choice : static_cast<std::int16_t>(key::kF10);
      Leave(pr);
      return;
    }
    // The prompts take the menu's place on the screen until the report is done.
    std::int16_t closed = 0;
    runtime::MenuClose(rt, closed);
    // False from either report ends the module through Leave; InputKeyCode still holds the key, so
    // it is not set here.
    const bool stay = choice == 3 ? RunFUTAReport(pr) : RunQuarterReport(pr, choice);
    if (!stay) {
      Leave(pr);
      return;
    }
    // The next choice goes through the same range test at the top of the loop as the first one
    // from MenuShow.
    choice = runtime::MenuSelect(rt);
  }
}

}  // namespace payroll
