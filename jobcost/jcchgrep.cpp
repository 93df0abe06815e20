/*
 * Walks the change order file in key order and prints each order with its detail lines, then the
 * totals. When the job or the order changes, JobTotal or OrderTotal closes the old one before its
 * successor is stored in job_ and order_number_. Amounts are added to several entries of levels_
 * at once, so each total is printed from its own level without summing the levels below.
 * ChangeOrderReport asks for the selection, builds a new ChangeOrders for each run and, unless
 * every job was printed, goes back to a prompt.
 */
#include "jobcost/jcchgrep.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "jobcost/jc_records.h"
#include "jobcost/jcinqrep.h"
#include "jobcost/jcskel.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace jobcost {

namespace {

constexpr ReportFileRow kFiles[] = {
    {1, 12, 62, "JCCHGMAS", "CHANGE ORDER HEADER FILE"}, {1, 20, 40, "JCCHGDET", "CHANGE ORDER DETAIL FILE"},
    {1, 6, 179, "JCJOBMAS", "JOB MASTER FILE"},          {1, 6, 31, "JCCUSMAS", "CUSTOMER MASTER FILE"},
};
// Row numbers into kFiles, so the two lists must stay in the same order.
enum Row { kOrders, kDetails, kJobs, kCustomers };

constexpr const char* kAmount = "############.##-";

// Cut or blank-filled to exactly n characters, which lets job and order numbers be joined and
// compared as keys.
std::string Fit(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, std::min(s.size(), n)));
  out.resize(n, ' ');
  return out;
}
// Zero gives an empty string, so that the column stays blank.
std::string NonZero(const char* mask, double v) { return v == 0 ? std::string() : runtime::FormatUsing(mask, {v}); }

// Levels 1 report, 2 range, 3 job, 4 change order.
struct Level {
  double amount = 0, units = 0, dollars = 0;
  std::int32_t orders = 0;   // levels 1-3
  std::int32_t details = 0;  // level 4
};

class ChangeOrders {
 public:
  ChangeOrders(JCState& jc, ReportFiles& files, JcReport& r, char jobs) : jc_(jc), files_(files), r_(r), jobs_(jobs) {}
  // One run over the range; false when no job was printed.
  bool Run(bool everything);

 private:
  std::vector<std::string> OwnHeading(bool with_job) const;
  void NewPage() { r_.Heading(OwnHeading(in_job_)); }
  // Asked before a block is printed, to keep its lines on one page; inside a job the new heading
  // repeats the job's lines.
  void NeedLines(int lines) {
    if (r_.Needs(lines)) NewPage();
  }
  // Fifteen characters cover the digits and the point of kAmount; the mask's sixteenth place, for
  // the minus, gets no rule.
  void Rule(char c, std::initializer_list<int> columns) {
    std::string l;
    for (const int column : columns) PlaceAt(l, column, std::string(15, c));
    r_.Print(l);
  }
  void OrderTotal();
  void JobTotal();
  void Totals(int level, const char* label, bool control);
  Level& At(int level) { return levels_[static_cast<std::size_t>(level)]; }

  JCState& jc_;
  ReportFiles& files_;
  JcReport& r_;
  char jobs_;
  // Indexed directly by level number, so element 0 stays unused.
  std::array<Level, 5> levels_{};
  bool in_job_ = false;
  Job job_;
  std::string customer_name_;
  std::string order_number_;
};

std::vector<std::string> ChangeOrders::OwnHeading(bool with_job) const {
  std::string range = "JOB RANGE " + r_.first_key + " TO " + r_.last_key;
  if (jobs_ == 'O') PlaceAt(range, r_.width - 10, "  OPEN JOBS");
  if (jobs_ == 'C') PlaceAt(range, r_.width - 10, "CLOSED JOBS");
  std::vector<std::string> h = {range, ""};
  if (with_job) {
    const Job& j = job_;
    const double change = j.RevisedPrice - j.OriginalPrice;
    const double balance = j.Billings - j.Payments;
    for (const std::string& l :
         JobHeaderLines(j, customer_name_, {change != 0 ? "CHANGE" : "", change},
                        {{"BILLINGS", j.Billings}, {"PAYMENTS", j.Payments}, {balance != 0 ? "BALANCE" : "", balance}})) {
      h.push_back(l);
    }
    h.push_back("");
  }
  h.push_back(
      "CHANGE -CHANGE- ---REFERENCE--- ---------CHANGE---------- ----CHANGE----- PH -COST- NEW DUE- NEW ---CHANGE IN--- "
      "---CHANGE IN---");
  h.push_back(
      "NUMBER   DATE       NUMBER             DESCRIPTION            AMOUNT      CD  CODE    DATE   PCT    EST UNITS      "
      "EST DOLLARS");
  h.push_back(
      "------ -------- --------------- ------------------------- --------------- -- ------ -------- --- --------------- "
      "---------------");
  h.push_back("");
  return h;
}

// The change order just listed: its total when it had more than one detail
// line, and always a blank line.
void ChangeOrders::OrderTotal() {
  // Empty means that no order is waiting for its total. A listed order has six characters here
  // even if its number is blank, and the clear at the end makes a second call do nothing.
  if (order_number_.empty()) return;
  // With a single detail line the total would only repeat it.
  if (At(4).details > 1) {
    NeedLines(4);
    Rule('-', {98, 114});
    std::string l;
    PlaceAt(l, 17, "CHANGE ORDER " + order_number_ + " TOTAL");
    PlaceAt(l, 98, NonZero(kAmount, At(4).units));
    PlaceAt(l, 114, NonZero(kAmount, At(4).dollars));
    r_.Print(l);
  }
  r_.Blank();
  At(4) = Level{};
  order_number_.clear();
}

void ChangeOrders::JobTotal() {
  if (!in_job_) return;
  // The last order's total belongs above the job's. in_job_ is still true, so a page break here
  // repeats the heading of the job being closed.
  OrderTotal();
  NeedLines(7);
  Rule('=', {59, 98, 114});
  std::string l;
  PlaceAt(l, 17, "JOB " + Fit(job_.Number, 6) + " TOTAL");
  PlaceAt(l, 59, NonZero(kAmount, At(3).amount));
  PlaceAt(l, 98, NonZero(kAmount, At(3).units));
  PlaceAt(l, 114, NonZero(kAmount, At(3).dollars));
  r_.Print(l);
  const double price_change = job_.RevisedPrice - job_.OriginalPrice;
  if (PriceChangeDisagrees(At(3).amount, price_change)) {
    l.clear();
    PlaceAt(l, 17, "CONTROL TOTAL");
    PlaceAt(l, 59, NonZero(kAmount, price_change));
    r_.Print(l);
    Rule('-', {59});
    l.clear();
    PlaceAt(l, 17, "DIFFERENCE");
    PlaceAt(l, 59, NonZero(kAmount, std::fabs(At(3).amount - price_change)));
    PlaceAt(l, 75, "SYSTEM ERROR DETECTED");
    r_.Print(l);
  }
  At(3) = Level{};
  in_job_ = false;
}

void ChangeOrders::Totals(int level, const char* label, bool control) {
  r_.Heading(OwnHeading(false));
  Rule('=', {59, 98, 114});
  std::string l;
  PlaceAt(l, 17, label);
  PlaceAt(l, 59, NonZero(kAmount, At(level).amount));
  PlaceAt(l, 98, NonZero(kAmount, At(level).units));
  PlaceAt(l, 114, NonZero(kAmount, At(level).dollars));
  r_.Print(l);
  r_.Blank();
  if (r_.Needs(6)) r_.Heading(OwnHeading(false));
  l.clear();
  PlaceAt(l, 17, "NUMBER OF CHANGE ORDERS");
  PlaceAt(l, 41, runtime::FormatUsing("#######", {static_cast<double>(At(level).orders)}));
  r_.Print(l);
  // Only a run over every job can be held against the file's record count, so Run asks for this
  // with the report total alone.
  if (control) r_.ControlTotal(At(level).orders, files_.RecordCount(kOrders), OwnHeading(false), 17, 41);
}

bool ChangeOrders::Run(bool everything) {
  At(2) = Level{};
  int jobs_in_run = 0;
  bool printed = false;
  std::string last_job;
  // kNotExact counts as found below: the range starts from a job number, while an order's key goes
  // on with the order number.
  std::int16_t status = r_.ranged ? files_.Find(kOrders, r_.first_key) : files_.First(kOrders);
  while (status == 0 || status == runtime::kNotExact) {
    const ChangeOrder o = DecodeChangeOrder(files_.Read(kOrders));
    const std::string job = Fit(o.Job, 6);
    // The file is in key order, so the first job past the range ends the run. Keys compare as
    // text: "10" comes before "9".
    if (r_.ranged && job > r_.last_key) break;
    if (job != last_job) {
      ++jobs_in_run;
      const Job j = DecodeJob(files_.Lookup(kJobs, LookupKind::kJob, job));
      const bool skipped = (jobs_ == 'O' && j.Closed()) || (jobs_ == 'C' && !j.Closed());
      if (skipped) {
        if (r_.BreakCheck()) r_.Leave(console::key::kF10);
        status = files_.Next(kOrders);
        continue;
      }
      // Must come before job_ is replaced, as it prints the old job's number and price change.
      // NewPage in turn needs the new job_, customer_name_ and in_job_.
      JobTotal();
      job_ = j;
      customer_name_ = std::string(25, ' ');
      if (!runtime::TrimBlanks(j.Customer).empty()) {
        customer_name_ = Fit(DecodeCustomer(files_.Lookup(kCustomers, LookupKind::kCustomer, j.Customer)).Name, 25);
      }
      last_job = job;
      in_job_ = true;
      printed = true;
      NewPage();
    } else {
      OrderTotal();
    }
    NeedLines(4);
    std::string line;
    PlaceAt(line, 1, Fit(o.Number, 6));
    if (!IsNoDate(o.Date)) PlaceAt(line, 8, runtime::DateToText(o.Date));
    PlaceAt(line, 17, Fit(o.Reference, 15));
    PlaceAt(line, 33, Fit(o.Description, 25));
    PlaceAt(line, 59, NonZero(kAmount, o.Amount));
    order_number_ = Fit(o.Number, 6);
    // Level 4 is left out: the order's amount already stands on its own line, and OrderTotal
    // prints only units and dollars.
    for (int l = 1; l <= 3; ++l) {
      ++At(l).orders;
      At(l).amount += o.Amount;
    }
    const std::string order_key = job + Fit(o.Number, 6);
    std::int16_t d_status = files_.Find(kDetails, order_key);
    // The first detail shares the print line with the order's own fields; later ones start from an
    // empty line. If it is still true after the loop, the order had no details and its line is
    // printed alone.
    bool first = true;
    // The search is by job and order number, the first 12 characters of a detail key; a different
    // start means the next order has been reached.
    while ((d_status == 0 || d_status == runtime::kNotExact) &&
           files_.LastKey(kDetails).substr(0, 12) == order_key) {
      const ChangeDetail d = DecodeChangeDetail(files_.Read(kDetails));
      if (!first) {
        NeedLines(3);
        line.clear();
      }
      first = false;
      PlaceAt(line, 75, Fit(d.Phase, 2));
      PlaceAt(line, 78, Fit(d.CostCode, 6));
      if (!IsNoDate(d.NewDueDate)) PlaceAt(line, 85, runtime::DateToText(d.NewDueDate));
      PlaceAt(line, 94, NonZero("###", d.NewPercent));
      PlaceAt(line, 98, NonZero(kAmount, d.UnitsChange));
      PlaceAt(line, 114, NonZero(kAmount, d.DollarsChange));
      r_.Print(line);
      for (int l = 1; l <= 4; ++l) {
        At(l).units += d.UnitsChange;
        At(l).dollars += d.DollarsChange;
      }
      ++At(4).details;
      d_status = files_.Next(kDetails);
    }
    if (first) r_.Print(line);
    if (r_.BreakCheck()) r_.Leave(console::key::kF10);
    status = files_.Next(kOrders);
  }
  if (!printed) {
    ShowNumberedMessage(jc_, "721");
    return false;
  }
  // No further job comes along to close the last one.
  JobTotal();
  if (everything) {
    Totals(1, "REPORT TOTAL", true);
  } else if (jobs_in_run > 1) {
    Totals(2, "RANGE TOTAL", false);
  }
  return true;
}

}  // namespace

// The sign of the difference does not matter. 200.00 against 200.005 gives 5 and is reported;
// 200.00 against 200.004 gives 4 and is not.
bool PriceChangeDisagrees(double change_amounts, double price_change) {
  // Compared in thousandths, so that 0.005 itself counts whatever the
  // binary fractions of the two amounts.
  return std::round(std::fabs(change_amounts - price_change) * 1000) >= 5;
}

void ChangeOrderReport(JCState& jc) {
  RunReport([&] {
    runtime::RunTimeShareBlock& rt = jc.rt;
    ReportFiles files(jc);
    if (!files.Open(kFiles)) return;
    JcReport r(jc, "CHANGE ORDER REPORT", "JOB NUMBER", 6);
    if (!r.SetUpOutput()) {
      // ProgramSwitchJC reads this on entry: with zero, a task of the same program part can be
      // chosen without chaining.
      rt.StatusWord = 0;
      ProgramSwitchJC(jc);
      return;
    }
    SetKeyBarMenu(jc);
    char jobs = 'B';
    JcReport::JobsStep from = JcReport::JobsStep::kOpenClosed;
    for (;;) {
      r.JobsPrompts(files, kJobs, jobs, from);
      r.ShowPrinting();
      runtime::ReportScreenView(rt);
      // Open and closed jobs together and no range: the one selection that gets a report total and
      // then leaves for the menu.
      const bool everything = jobs == 'B' && !r.ranged;
      ChangeOrders report(jc, files, r, jobs);
      const bool printed = report.Run(everything);
      if (printed && everything) r.Leave(console::key::kF10);
      // The next round of prompts resumes at the step that chose this run, or at the first one
      // when the whole file had nothing to print.
      from = r.ranged ? JcReport::JobsStep::kRange : JcReport::JobsStep::kSelection;
      if (!printed && everything) from = JcReport::JobsStep::kOpenClosed;
    }
  });
}

}  // namespace jobcost
