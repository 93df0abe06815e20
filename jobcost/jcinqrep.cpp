/*
 * Shows one job at a time on the screen, steps through the job file, and prints the chosen job's
 * phase and cost code lines with totals by category. Run moves between two prompts, the job number
 * and the option letter. The position in the job file links the steps: AskJobNumber and Move set
 * it, Show reads the record there into job_, and Print and its heading work from job_. Leaving the
 * report goes through LeaveReport, whose exception ends Run from any depth.
 */
#include "jobcost/jcinqrep.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "jobcost/jcjobtot.h"
#include "jobcost/jcskel.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace jobcost {

namespace {

namespace key = console::key;
constexpr int kF2 = key::kF1 + 1;

constexpr ReportFileRow kFiles[] = {
    {1, 6, 179, "JCJOBMAS", "JOB MASTER FILE"}, {1, 14, 50, "JCJOBTOT", "JOB TOTALS FILE"},
    {1, 6, 41, "JCCUSMAS", "CUSTOMER MASTER FILE"}, {1, 2, 49, "JCPHAMAS", "PHASE CODE FILE"},
    {1, 6, 52, "JCCOSMAS", "COST CODE FILE"},
};
// These values index kFiles, so both must keep the same order.
enum Row { kJobs, kTotals, kCustomers, kPhases, kCostCodes };

// Sixteen characters, exactly the step from one amount column to the next (29, 45, 61), so the
// sign falls in the gap between the dashes of the heading.
constexpr const char* kAmount = "############.##-";
constexpr const char* kCategories[] = {"LABOR", "MATERIAL", "EQUIPMENT", "SUBCONTRACT", "OTHER"};

// Gives exactly n characters, cut or padded with blanks. Job numbers pass through it before a
// search, since keys are compared at their full width: "12" becomes "12" and four blanks.
std::string Fit(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, std::min(s.size(), n)));
  out.resize(n, ' ');
  return out;
}
std::string NonZero(const char* mask, double v) { return v == 0 ? std::string() : runtime::FormatUsing(mask, {v}); }
std::string Date(std::int16_t d) { return IsNoDate(d) ? std::string() : runtime::DateToText(d); }
// Limits the size and keeps the sign, so the value fits its picture: -1500 with limit 999 gives
// -999.
double Held(double v, double limit) { return std::fabs(v) > limit ? std::copysign(limit, v) : v; }

// Category 1 is every record, 2-6 LABOR to OTHER.
int CategoryIndex(char letter) {
  switch (letter) {
    case category::kLabor: return 2;
    case category::kMaterial: return 3;
    case category::kEquipment: return 4;
    case category::kSubcontract: return 5;
    // Any other letter counts as OTHER. Each record thus falls in one of the categories 2 to 6,
    // and together they equal the job total.
    default: return 6;
  }
}

struct Amounts {
  double est_units = 0, act_units = 0, est_dollars = 0, act_dollars = 0;
};

// The amounts of a detail or category line from column 29 on.
void PlaceAmounts(std::string& l, const Amounts& a) {
  PlaceAt(l, 29, NonZero(kAmount, a.est_units));
  PlaceAt(l, 45, NonZero(kAmount, a.act_units));
  // Actual less estimated, so units over the estimate are positive. Differences and percents are
  // worked out here from the amounts given, which on a total line are sums; percents are not added
  // up.
  PlaceAt(l, 61, NonZero(kAmount, a.act_units - a.est_units));
  PlaceAt(l, 77, NonZero("###-", DifferencePercent(a.act_units, a.est_units)));
  PlaceAt(l, 81, NonZero(kAmount, a.est_dollars));
  PlaceAt(l, 97, NonZero(kAmount, a.act_dollars));
  PlaceAt(l, 113, NonZero(kAmount, a.act_dollars - a.est_dollars));
  PlaceAt(l, 129, NonZero("###-", DifferencePercent(a.act_dollars, a.est_dollars)));
}

// The values are placed by the field list in Show, so a label and its value have to be moved
// together.
const char* const kLabels =
    "[M0101KL]JOB NUMBER:[M0123ZH][M0201KL]SUPERVISOR:[M0301]CUSTOMER #:[M0501]  BILLINGS:[M0601]  PAYMENTS:"
    "[M0701]     % DUE:[M0531]START:[M0631]DUE..:[M0731]CLOSE:[M0251]COMPLETION %..:[M0351]CHANGE ORDERS.:"
    "[M0451]ORIGINAL PRICE:[M0551]REVISED PRICE.:[M0651]TOTAL JOB COST:[M0751]      % MARGIN:<>";

class Inquiry {
 public:
  Inquiry(JCState& jc, ReportFiles& files, JcReport& r) : jc_(jc), rt_(jc.rt), files_(files), r_(r) {}
  void Run();

 private:
  enum class Field { kJobNumber, kOption };
  // The job number field: false when the user left the report.
  bool AskJobNumber();
  // Reads the job at the row's last key and shows it.
  void Show();
  // F, L, B or P from the option prompt.
  void Move(char letter);
  void Print(bool totals_only);
  std::vector<std::string> OwnHeading() const;
  // Does not return to its caller. ProgramSwitchJC can come back, and the exception then keeps the
  // inquiry from going on with its prompts.
  void LeaveReport(std::int16_t key_code) {
    rt_.InputKeyCode = key_code;
    rt_.StatusWord = 0;
    ProgramSwitchJC(jc_);
    throw ReportLeft{};
  }

  JCState& jc_;
  runtime::RunTimeShareBlock& rt_;
  ReportFiles& files_;
  JcReport& r_;
  // The job last shown. An empty number means that none has been shown yet, and both Run and
  // AskJobNumber test for it.
  Job job_;
  std::string customer_name_;
};

bool Inquiry::AskJobNumber() {
  // The job last shown is offered again, so accepting it unchanged brings back the same job.
  std::string value = job_.Number.empty() ? std::string(6, ' ') : Fit(job_.Number, 6);
  for (;;) {
    SetKeyBarMenu(jc_);
    runtime::FieldListInput(rt_, CursorScript(1, 13) + "[K][H]<A{!2 0*0}011306701>", {&value});
    if (rt_.InputKeyCode >= 3 && rt_.InputKeyCode <= 9) r_.InputFailure();
    if (rt_.InputKeyCode == key::kF10 || rt_.InputKeyCode == key::kShiftF10) LeaveReport(rt_.InputKeyCode);
    // Only Enter, Tab and Down accept the field; after any other key that is not handled here the
    // prompt is asked again.
    const bool accepted =
        rt_.InputKeyCode == 0 && (rt_.LastKey == key::kEnter || rt_.LastKey == key::kTab || rt_.LastKey == key::kDown);
    const std::string typed = runtime::TrimBlanks(value);
    // F2 opens the list even when a number has been typed, and so does accepting an empty field.
    // Leaving the list without a choice returns to the prompt.
    if (rt_.InputKeyCode == kF2 || (accepted && typed.empty())) {
      std::string picked;
      if (r_.PickKey(files_, kJobs, "SELECT JOB NUMBER", "", picked)) {
        files_.Find(kJobs, picked);
        return true;
      }
      continue;
    }
    if (!accepted) continue;
    // "+" stands for the last job and "-" for the first. Both are handled before the search, which
    // would take them for job numbers. When the file gives no record, the prompt comes back.
    if (typed == "+") {
      if (files_.Last(kJobs) == 0) return true;
      continue;
    }
    if (typed == "-") {
      if (files_.First(kJobs) == 0) return true;
      continue;
    }
    const std::int16_t status = files_.Find(kJobs, Fit(value, 6));
    // An inexact match is refused like the end of the index, because the position may then be on a
    // different job.
    if (status == runtime::kNotExact || status == runtime::kEndOfIndex) {
      ShowNumberedMessage(jc_, "701");
      continue;
    }
    return true;
  }
}

void Inquiry::Show() {
  // Reads at the present position, so a successful search or move has to come first.
  job_ = DecodeJob(files_.Read(kJobs));
  customer_name_ = std::string(25, ' ');
  // A job without a customer keeps a blank name; a look-up would bring the text for a missing
  // record.
  if (!runtime::TrimBlanks(job_.Customer).empty()) {
    customer_name_ = Fit(DecodeCustomer(files_.Lookup(kCustomers, LookupKind::kCustomer, job_.Customer)).Name, 25);
  }
  double due = job_.Billings - job_.Payments;
  double margin = job_.RevisedPrice - job_.TotalCost;
  // The share due has five places on the screen: a whole percent, as the
  // printout's header shows it (a fraction would not fit and show stars).
  double due_percent = std::round(DuePercent(job_));
  double margin_percent = MarginPercent(job_);
  std::string description = job_.Description, supervisor = job_.Supervisor, customer = job_.Customer;
  std::int16_t start = job_.StartDate, due_date = job_.DueDate, close = job_.CloseDate;
  // Whatever IsNoDate takes as no date becomes the single value kNoDate for the date fields. These
  // are copies, so job_ keeps its own values.
  for (std::int16_t* d : {&start, &due_date, &close}) {
    if (IsNoDate(*d)) *d = kNoDate;
  }
  std::int16_t complete = job_.PercentComplete, orders = job_.ChangeOrders;
  runtime::ShowScript(rt_, CursorScript(1, 13) + "[H]" + Fit(job_.Number, 6) + "<>");
  // The field list and the pointers are matched by position, 18 of each. A field added or moved in
  // one must be changed in the other, with a variable of the fitting type.
  runtime::FieldListInput(rt_,
                          "[H]<A012125A022125A031306A032125Q051314Q061314O070105Q071314D053808D063808D073808"
                          "N027503N037404Q046714Q056714Q066714Q074611Q076714!",
                          {&description, &supervisor, &customer, &customer_name_, &job_.Billings, &job_.Payments,
                           &due_percent, &due, &start, &due_date, &close, &complete, &orders, &job_.OriginalPrice,
                           &job_.RevisedPrice, &job_.TotalCost, &margin_percent, &margin});
}

void Inquiry::Move(char letter) {
  const std::string shown = files_.LastKey(kJobs);
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::int16_t status = 0;
    if (letter == 'F') status = files_.First(kJobs);
    if (letter == 'L') status = files_.Last(kJobs);
    if (letter == 'B') {
      status = files_.Next(kJobs);
      // Stepping past the last job goes on with the first, and P wraps the other way. If that
      // fails too, the move is given up below.
      if (status != 0) status = files_.First(kJobs);
    }
    if (letter == 'P') {
      status = files_.Previous(kJobs);
      if (status != 0) status = files_.Last(kJobs);
    }
    if (status != 0) return;
    // Arrived at the job already shown: once more, when there are others.
    const bool same = (letter == 'B' || letter == 'P') && files_.LastKey(kJobs) == shown;
    // With several jobs a step that lands on the job already shown is repeated once. With a single
    // job the wrap comes back to it, and the record count ends the move. F and L may rightly land
    // on the shown job.
    if (!same || files_.RecordCount(kJobs) <= 1) return;
  }
}

std::vector<std::string> Inquiry::OwnHeading() const {
  std::vector<std::string> h;
  // Destination "S" gets a single line for the job and the others get four; with the five lines
  // common to both, the heading is 6 or 9 lines long.
  if (rt_.PrintDestination == "S") {
    std::string first;
    PlaceAt(first, 1, "JOB NUMBER");
    PlaceAt(first, 12, Fit(job_.Number, 6));
    PlaceAt(first, 20, Fit(job_.Description, 25));
    h.push_back(first);
  } else {
    const Job& j = job_;
    h = JobHeaderLines(j, customer_name_, {"TOT COST", j.TotalCost},
                       {{"INVOICES", j.Invoices}, {"BILLINGS", j.Billings}, {"PAYMENTS", j.Payments}});
    std::string l;
    PlaceAt(l, 71, NonZero("########.##", MarginPercent(j)));
    PlaceAt(l, 82, "% MARGIN");
    PlaceAt(l, 92, NonZero(kAmount, j.RevisedPrice - j.TotalCost));
    PlaceAt(l, 108, NonZero("####", DuePercent(j)));
    PlaceAt(l, 112, "% DUE");
    PlaceAt(l, 118, NonZero("###########.##-", j.Billings - j.Payments));
    h.push_back(l);
  }
  h.push_back(std::string(static_cast<std::size_t>(r_.width), '-'));
  // These column heads must agree with the columns in PlaceAmounts and with the phase at 17 and
  // the cost code at 21 in Print.
  h.push_back("               PHASE COST      ESTIMATED        ACTUAL                             ESTIMATED        ACTUAL");
  h.push_back(
      "               CODE  CODE        UNITS          UNITS         DIFFERENCE     %      DOLLARS         DOLLARS    "
      "   DIFFERENCE     %");
  h.push_back(
      "                --  ------  --------------- --------------- --------------- --- --------------- --------------- "
      "--------------- ---");
  h.push_back("");
  return h;
}

void Inquiry::Print(bool totals_only) {
  // The heading depends on the print destination, so the output must be set up before Print is
  // called.
  const std::vector<std::string> heading = OwnHeading();
  // Index 0 is not used: 1 holds the whole job and 2 to 6 the categories.
  std::array<Amounts, 7> by_category{};
  int records = 0;
  bool headed = false;
  bool details = false;
  std::string phase_code;
  Phase phase;
  const std::string number = Fit(job_.Number, 6);
  std::int16_t status = files_.Find(kTotals, number);
  // The search uses the job number alone, which is only the start of a totals key, so an inexact
  // match is normal and stands at the next higher key. The loop ends when the first six characters
  // pass the job number, for example at 000121 after job 000120.
  while ((status == 0 || status == runtime::kNotExact) && files_.LastKey(kTotals).substr(0, 6) <= number) {
    const JobTotal t = DecodeJobTotal(files_.Read(kTotals));
    if (t.Phase != phase_code) {
      phase_code = t.Phase;
      phase = DecodePhase(files_.Lookup(kPhases, LookupKind::kPhase, t.Phase));
    }
    char letter = phase.Category;
    // A phase kept by cost code takes its category from the cost code of the record, so one phase
    // can add to several categories.
    if (phase.ByCostCode == 'Y') {
      letter = DecodeCostCode(files_.Lookup(kCostCodes, LookupKind::kCostCode, t.CostCode)).Category;
    }
    const Amounts a{t.EstimatedUnits, t.ActualUnits, t.EstimatedDollars, t.ActualDollars};
    if (!totals_only) {
      // The first detail line brings the heading, and so does a page with too little room. With
      // totals only, the heading waits for the totals below.
      if (!headed || r_.Needs(3)) r_.Heading(heading);
      headed = true;
      details = true;
      std::string l;
      PlaceAt(l, 17, Fit(t.Phase, 2));
      PlaceAt(l, 21, Fit(t.CostCode, 6));
      PlaceAmounts(l, a);
      r_.Print(l);
    }
    ++records;
    // Each record is added twice, to the job total and to its category.
    for (const int c : {1, CategoryIndex(letter)}) {
      Amounts& sum = by_category[static_cast<std::size_t>(c)];
      sum.est_units += a.est_units;
      sum.act_units += a.act_units;
      sum.est_dollars += a.est_dollars;
      sum.act_dollars += a.act_dollars;
    }
    // A break ends the reading but not the printout: the totals still follow and cover the records
    // read so far.
    if (r_.BreakCheck()) break;
    status = files_.Next(kTotals);
  }
  if (records == 0) {
    ShowNumberedMessage(jc_, "704");
  } else {
    // Asks for 11 lines so that the totals, at most eight lines with the blank one, stay together
    // on a page.
    if (!headed || r_.Needs(11)) r_.Heading(heading);
    if (details) r_.Blank();
    for (int c = 2; c <= 6; ++c) {
      std::string l;
      PlaceAt(l, 1, kCategories[c - 2]);
      PlaceAmounts(l, by_category[static_cast<std::size_t>(c)]);
      r_.Print(l);
    }
    std::string rule;
    // The percent columns at 77 and 129 get no rule.
    for (const int column : {29, 45, 61, 81, 97, 113}) PlaceAt(rule, column, std::string(15, '='));
    r_.Print(rule);
    std::string l;
    PlaceAt(l, 1, "JOB TOTAL");
    PlaceAmounts(l, by_category[1]);
    r_.Print(l);
  }
  r_.EndPrintout();
}

void Inquiry::Run() {
  Field field = Field::kJobNumber;
  for (;;) {
    if (field == Field::kJobNumber) {
      rt_.ScreenOption = 0;
      runtime::ShowScript(rt_, "[C]<>");
      runtime::ShowScript(rt_, kLabels);
      // After a printout the job is read again from the job file. This works because Print moves
      // only in the totals, phase and cost code files.
      if (!job_.Number.empty()) Show();
      if (!AskJobNumber()) return;
      Show();
      field = Field::kOption;
      continue;
    }
    // Set anew for each prompt, so a Y or N from an earlier pass is not carried over.
    char option = 'B';
    r_.prompt_row = 9;
    const Answer a = r_.OneLetter("PRINT TOTALS ONLY (Y/N): ", false, option, "YNFLBP", "702");
    if (a == Answer::kBack) {
      field = Field::kJobNumber;
      continue;
    }
    if (option == 'Y' || option == 'N') {
      if (!r_.SetUpOutput()) {
        // This code redraws the job and asks for the option again; any other ends the report.
        if (rt_.InputKeyCode == 400) {
          rt_.ScreenOption = 0;
          runtime::ShowScript(rt_, "[C]<>");
          runtime::ShowScript(rt_, kLabels);
          Show();
          continue;
        }
        LeaveReport(rt_.InputKeyCode);
      }
      r_.ShowPrinting();
      runtime::ReportScreenView(rt_);
      Print(option == 'Y');
      field = Field::kJobNumber;
      continue;
    }
    Move(option);
    rt_.ScreenOption = 0;
    runtime::ShowScript(rt_, "[C]<>");
    runtime::ShowScript(rt_, kLabels);
    Show();
  }
}

}  // namespace

std::vector<std::string> JobHeaderLines(const Job& j, std::string_view customer_name, HeaderAmount third,
                                        const HeaderAmount (&right)[3]) {
  // Labels at 84 and 109 have eight columns before their amounts at 92 and 117, so a caller's
  // label may have eight characters at most. An empty purchase order, no change orders or zero
  // percent complete leave out the label as well as the value.
  std::vector<std::string> h(3);
  PlaceAt(h[0], 1, "JOB NUMBER");
  PlaceAt(h[0], 12, Fit(j.Number, 6));
  PlaceAt(h[0], 20, Fit(j.Description, 25));
  PlaceAt(h[0], 47, "START");
  PlaceAt(h[0], 53, Date(j.StartDate));
  if (!runtime::TrimBlanks(j.CustomerPo).empty()) {
    PlaceAt(h[0], 63, "P/O");
    PlaceAt(h[0], 67, runtime::TrimRight(j.CustomerPo));
  }
  PlaceAt(h[0], 84, "ORIGINAL");
  PlaceAt(h[0], 92, NonZero(kAmount, j.OriginalPrice));
  PlaceAt(h[1], 1, "SUPERVISOR");
  PlaceAt(h[1], 20, Fit(j.Supervisor, 25));
  PlaceAt(h[1], 47, "DUE");
  PlaceAt(h[1], 53, Date(j.DueDate));
  if (j.ChangeOrders != 0) {
    PlaceAt(h[1], 69, runtime::FormatUsing("####", {static_cast<double>(j.ChangeOrders)}));
    PlaceAt(h[1], 74, "CHG ORDS");
  }
  PlaceAt(h[1], 84, "REVISED");
  PlaceAt(h[1], 92, NonZero(kAmount, j.RevisedPrice));
  PlaceAt(h[2], 1, "CUSTOMER #");
  PlaceAt(h[2], 12, Fit(j.Customer, 6));
  PlaceAt(h[2], 20, Fit(customer_name, 25));
  PlaceAt(h[2], 47, "CLOSE");
  PlaceAt(h[2], 53, Date(j.CloseDate));
  if (j.PercentComplete != 0) {
    PlaceAt(h[2], 69, runtime::FormatUsing("###", {static_cast<double>(j.PercentComplete)}));
    PlaceAt(h[2], 72, "% COMPLETE");
  }
  PlaceAt(h[2], 84, third.label);
  PlaceAt(h[2], 92, NonZero(kAmount, third.amount));
  for (std::size_t k = 0; k < 3; ++k) {
    PlaceAt(h[k], 109, right[k].label);
    PlaceAt(h[k], 117, NonZero(kAmount, right[k].amount));
  }
  return h;
}

double DuePercent(const Job& job) {
  if (job.Billings == 0) return 0;
  // Billings of 2000 with payments of 500 give 75; payments above the billings give a negative
  // percent. Zero billings return early to avoid the division, and the limit of 999 suits the four
  // places on the printout.
  return Held((job.Billings - job.Payments) / job.Billings * 100, 999);
}

double MarginPercent(const Job& job) {
  if (job.RevisedPrice == 0) return 0;
  // A price of 1000 and a cost of 800 give 20. A very small price can give a huge percent: 0.01
  // against a cost of 5000 is held at -9999999.99.
  return Held((job.RevisedPrice - job.TotalCost) / job.RevisedPrice * 100, 9999999.99);
}

void JobInquiryReport(JCState& jc) {
  RunReport([&] {
    ReportFiles files(jc);
    if (!files.Open(kFiles)) return;
    JcReport r(jc, "JOB INQUIRY REPORT", "JOB NUMBER", 6);
    // The inquiry keeps references to files and r, so both are declared before it and outlive it.
    Inquiry inquiry(jc, files, r);
    inquiry.Run();
  });
}

}  // namespace jobcost
