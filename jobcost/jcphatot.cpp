/*
 * Prints the job totals records grouped by phase code or by cost code, comparing estimated with
 * actual units and dollars, and subtotals each group. One engine serves both orders; a constant
 * table supplies what differs, such as titles, key length and files. A loop of steps asks the
 * questions, then reads the totals file in code order, filters on open or closed jobs and hands
 * each record to a printer that detects code changes. The printer adds each record to four levels
 * of totals held in the run, which outlives a single printing, so that several ranges can add up
 * to one report total.
 */
#include "jobcost/jcphatot.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "jobcost/jc_records.h"
#include "jobcost/jcjobtot.h"
#include "jobcost/jcskel.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"

namespace jobcost {

namespace {

// Positions in the files array of a CodeOrder. Both tables must keep their rows in this order,
// since reads and lookups name a file by these numbers.
constexpr int kJobs = 0, kTotals = 1, kPhases = 2, kCostCodes = 3;

// What differs between the report by phase and the report by cost code.
struct CodeOrder {
  bool by_phase;  // outer code the phase (else the cost code)
  const char* title;
  const char* label;
  // Codes are cut to this length before they are compared with the end of the range: 2 for a
  // phase, 6 for a cost code.
  int key_length;
  const char* kind_help;     // the U/D/B question's message
  const char* none_message;  // no code printed
  std::array<ReportFileRow, 4> files;
};

constexpr CodeOrder kByPhase = {
    true, "TOTALS BY PHASE CODE REPORT", "PHASE CODE", 2, "771", "772",
    {{{1, 6, 179, "JCJOBMAS", "JOB MASTER FILE"}, {2, 14, 50, "JCJOBTOT", "JOB TOTALS FILE"},
      {1, 2, 49, "JCPHAMAS", "PHASE CODE FILE"}, {1, 6, 52, "JCCOSMAS", "COST CODE FILE"}}}};
// Beside the texts and key length, only the JCJOBTOT row differs, with 3 for 2 in its first field.
// Records must arrive grouped by the outer code, because a change of code is what closes a group.
constexpr CodeOrder kByCostCode = {
    false, "TOTALS BY COST CODE REPORT", "COST CODE", 6, "781", "782",
    {{{1, 6, 179, "JCJOBMAS", "JOB MASTER FILE"}, {3, 14, 50, "JCJOBTOT", "JOB TOTALS FILE"},
      {1, 2, 49, "JCPHAMAS", "PHASE CODE FILE"}, {1, 6, 52, "JCCOSMAS", "COST CODE FILE"}}}};

// Accumulator order: estimated units, actual units, estimated dollars,
// actual dollars.
enum Level { kReport, kRange, kOuter, kInner, kLevels };

// Zero prints as blank. The picture is 15 characters wide, the same as the step between amount
// columns, so neighbouring amounts just meet without overlapping.
std::string Amount(double v) { return v == 0 ? std::string() : runtime::FormatUsing("###########.##-", {v}); }
std::string Percent(float v) { return v == 0 ? std::string() : runtime::FormatUsing("###-", {v}); }

// Made once, outside the step loop: the last answers and the report level carry over from one
// printing to the next, while the lower levels are cleared.
struct Run {
  const CodeOrder& order;
  char jobs = 'B';   // O, C or B
  char kind = 'B';   // U units, D dollars, B both
  std::array<LevelTotals, kLevels> level{};
  // Set once the report level holds more records than the range just printed; until then a report
  // total would only repeat the range total.
  bool report_due = false;
};

// The amounts of a line or total: with B units then dollars, with U or D
// the chosen kind at 83, 98, 113 and 129.
void PlaceAmounts(std::string& l, char kind, const TotalAmounts& a) {
  // The difference is actual less estimate, so an overrun is positive: estimate 100 and actual 120
  // give 20.00.
  const auto place = [&](int at, double est, double act) {
    PlaceAt(l, at, Amount(est));
    PlaceAt(l, at + 15, Amount(act));
    PlaceAt(l, at + 30, Amount(act - est));
    PlaceAt(l, at + 46, Percent(DifferencePercent(act, est)));
  };
  if (kind == 'B') {
    place(32, a.v[0], a.v[1]);
    place(83, a.v[2], a.v[3]);
  } else if (kind == 'U') {
    place(83, a.v[0], a.v[1]);
  } else {
    place(83, a.v[2], a.v[3]);
  }
}

// Each rule starts one column right of its amount field and is 13 long. An amount at 83 fills 83
// to 97, with 97 kept for the minus sign, so the rule covers 84 to 96. The percent column gets
// none.
void Rule(JcReport& r, char kind, char c) {
  std::string l;
  const std::vector<int> columns = kind == 'B' ? std::vector<int>{33, 48, 63, 84, 99, 114} : std::vector<int>{84, 99, 114};
  for (const int column : columns) PlaceAt(l, column, std::string(13, c));
  r.Print(l);
}

// The report page leaves out the range line, since its totals can span several ranges. The column
// headings must stay in step with the columns used in PlaceAmounts and CodeTotals::Line.
std::vector<std::string> OwnHeading(const JcReport& r, const Run& run, bool report_page = false) {
  std::vector<std::string> own;
  if (!report_page) {
    std::string l = std::string(run.order.by_phase ? "PHASE CODE RANGE " : "COST CODE RANGE ") + r.first_key + " TO " +
                    r.last_key;
    if (run.jobs == 'O') PlaceAt(l, r.width - 10, "  OPEN JOBS");
    if (run.jobs == 'C') PlaceAt(l, r.width - 10, "CLOSED JOBS");
    own.push_back(l);
  }
  own.emplace_back();
  if (run.kind == 'B' && run.order.by_phase) {
    own.push_back(
        "PH -COST- -JOB--  --DUE--- -%-  -------------------UNITS------------------------   "
        "-------------------DOLLARS----------------------");
    own.push_back(
        "CD  CODE  NUMBER    DATE   COM     ESTIMATE        ACTUAL       DIFFERENCE   DIF%     ESTIMATE        ACTUAL  "
        "     DIFFERENCE   DIF%");
    own.push_back(
        "-- ------ ------  -------- ---  -------------  -------------  -------------  ---   -------------  "
        "-------------  -------------  ---");
  } else if (run.kind == 'B') {
    own.push_back(
        "-COST- PH -JOB--  --DUE--- -%-  -------------------UNITS------------------------   "
        "-------------------DOLLARS----------------------");
    own.push_back(
        " CODE  CD NUMBER    DATE   COM     ESTIMATE        ACTUAL       DIFFERENCE   DIF%     ESTIMATE        ACTUAL  "
        "     DIFFERENCE   DIF%");
    own.push_back(
        "------ -- ------  -------- ---  -------------  -------------  -------------  ---   -------------  "
        "-------------  -------------  ---");
  } else {
    own.push_back(std::string("-----------PHASE/COST------------  --------------JOB---------------  --DUE--- -%-  ") +
                  (run.kind == 'U' ? "-------------------UNITS------------------------"
                                   : "-------------------DOLLARS----------------------"));
    own.push_back(
        "  CODE         DESCRIPTION         NUMBER        DESCRIPTION           DATE   COM     ESTIMATE        ACTUAL  "
        "     DIFFERENCE   DIF%");
    own.push_back(
        "------- -------------------------  ------ -------------------------  -------- ---  -------------  "
        "-------------  -------------  ---");
  }
  own.emplace_back();
  return own;
}

// The printer of one run: pending text of an open line, the codes in hand.
class CodeTotals {
 public:
  CodeTotals(JcReport& r, ReportFiles& files, Run& run) : r_(r), files_(files), run_(run) {}

  // False after a printing means that no record passed the range and the job filter.
  bool printed() const { return printed_; }

  // Closes finished groups first, then prints the record and adds it to the totals. Adding before
  // the old group's total is printed would count this record in the wrong group.
  void Line(const JobTotal& t, const Job& job) {
    const bool by_phase = run_.order.by_phase;
    const std::string outer = by_phase ? t.Phase : t.CostCode;
    const std::string inner = by_phase ? t.CostCode : t.Phase;
    const bool b = run_.kind == 'B';
    if (!printed_ || outer != outer_) {
      // Must come before outer_, inner_, phase_ and code_ change, because the totals take their
      // labels, and the choice to print an inner total, from the old codes.
      if (printed_) OuterTotal(false);
      outer_ = outer;
      inner_open_ = false;
      if (by_phase) {
        phase_ = DecodePhase(files_.Lookup(kPhases, LookupKind::kPhase, t.Phase));
      } else {
        code_ = DecodeCostCode(files_.Lookup(kCostCodes, LookupKind::kCostCode, t.CostCode));
      }
      if (!printed_ || r_.Needs(4)) Head();
      printed_ = true;
      if (by_phase) {
        // The code waits in open_ so that the inner code and the first job can share its print
        // line.
        PlaceAt(open_, 1, t.Phase);
        if (b && phase_.ByCostCode != 'Y') PlaceAt(open_, 4, "ALL");
        if (!b) {
          PlaceAt(open_, 9, phase_.Description);
          // With one kind of amount, both descriptions belong at column 9. The phase therefore
          // gets a line of its own when cost codes follow; otherwise the job continues on the same
          // line.
          if (phase_.ByCostCode == 'Y') Flush();
        }
      } else {
        PlaceAt(open_, 1, t.CostCode);
        if (!b) {
          PlaceAt(open_, 9, code_.Description);
          // A phase with its own description at column 9 follows, so the cost code line is printed
          // now.
          Flush();
        }
      }
    }
    // The inner code: the cost code of a phase kept by cost code; the
    // phase of every line of a cost code.
    const bool has_inner = !by_phase || phase_.ByCostCode == 'Y';
    // For a phase not kept by cost code this is skipped, and its jobs are listed straight under
    // the phase whatever their cost codes.
    if (has_inner && (!inner_open_ || inner != inner_)) {
      if (inner_open_) InnerTotal(false, false);
      inner_ = inner;
      inner_open_ = true;
      if (by_phase) {
        // Needed for the category further down as well as for the description, so it is read in
        // both layouts.
        code_ = DecodeCostCode(files_.Lookup(kCostCodes, LookupKind::kCostCode, t.CostCode));
      } else {
        phase_ = DecodePhase(files_.Lookup(kPhases, LookupKind::kPhase, t.Phase));
      }
      if (r_.Needs(3)) Head();
      if (by_phase) {
        PlaceAt(open_, b ? 4 : 2, t.CostCode);
        if (!b) PlaceAt(open_, 9, code_.Description);
      } else {
        PlaceAt(open_, b ? 8 : 6, t.Phase);
        if (!b) PlaceAt(open_, 9, phase_.Description);
      }
    }
    if (r_.Needs(3)) Head();
    std::string& l = open_;
    if (b) {
      PlaceAt(l, 11, t.Job);
      PlaceAt(l, 19, IsNoDate(t.DueDate) ? std::string() : runtime::DateToText(t.DueDate));
      if (t.PercentComplete != 0) PlaceAt(l, 28, runtime::FormatUsing("###", {static_cast<double>(t.PercentComplete)}));
    } else {
      PlaceAt(l, 36, t.Job);
      // Cut to 25 characters, the width of the heading's dashes, to keep clear of the due date at
      // column 70.
      PlaceAt(l, 43, job.Description.substr(0, 25));
      PlaceAt(l, 70, IsNoDate(t.DueDate) ? std::string() : runtime::DateToText(t.DueDate));
      if (t.PercentComplete != 0) PlaceAt(l, 79, runtime::FormatUsing("###", {static_cast<double>(t.PercentComplete)}));
    }
    TotalAmounts a;
    // Must follow the accumulator order given above the Level enum, because PlaceAmounts picks
    // units and dollars by position.
    a.v = {t.EstimatedUnits, t.ActualUnits, t.EstimatedDollars, t.ActualDollars};
    PlaceAmounts(l, run_.kind, a);
    Flush();
    // A phase kept by cost code takes the cost code's category.
    const PhaseCategory category = phase_.ByCostCode == 'Y' ? code_.Category : phase_.Category;
    const int index = CategoryIndex(category);
    // The inner and outer levels are cleared when their codes change and the range level after
    // each printing; the report level is never cleared.
    for (LevelTotals& level : run_.level) level.Add(index, a);
  }

  // The last outer code of the run.
  void End() {
    if (printed_) OuterTotal(true);
  }

 private:
  using PhaseCategory = char;

  void Head() {
    // A line begun on the page before goes on at the top of the new one.
    r_.Heading(OwnHeading(r_, run_));
  }
  void Flush() {
    r_.Print(open_);
    open_.clear();
  }

  // The room check comes before the rule so that the rule and its total stay on one page. With
  // both kinds the label is short, because the units start at column 32.
  void Total(Level level, char rule, const std::string& b_label, int b_column, const std::string& label) {
    if (r_.Needs(4)) Head();
    Rule(r_, run_.kind, rule);
    std::string l;
    if (run_.kind == 'B') {
      PlaceAt(l, b_column, b_label);
    } else {
      PlaceAt(l, 9, label);
    }
    PlaceAmounts(l, run_.kind, run_.level[level].by_category[0]);
    r_.Print(l);
  }

  // A group of one record gets no total, as it would repeat the line above. The level is cleared
  // even then, or that record would be carried into the next group's total.
  void InnerTotal(bool outer_changes, bool ending) {
    const bool by_phase = run_.order.by_phase;
    const bool counts = by_phase ? phase_.ByCostCode == 'Y' : true;
    if (inner_open_ && counts && run_.level[kInner].records > 1) {
      if (by_phase) {
        Total(kInner, '-', inner_ + " TOTAL", 4, "COST CODE " + inner_ + " TOTAL");
      } else {
        Total(kInner, '-', inner_ + " TOTAL", 8, "PHASE CODE " + inner_ + " TOTAL");
      }
      if (outer_changes && !ending) r_.Blank();
    }
    run_.level[kInner] = LevelTotals{};
  }

  // The inner total goes first, so that it stands above the total of the code that contains it.
  void OuterTotal(bool ending) {
    InnerTotal(true, ending);
    inner_open_ = false;
    if (run_.level[kOuter].records > 1) {
      const std::string kind = run_.order.by_phase ? "PHASE CODE " : "COST CODE ";
      Total(kOuter, '=', outer_ + " TOTAL", 1, kind + outer_ + " TOTAL");
    }
    r_.Blank();
    run_.level[kOuter] = LevelTotals{};
  }

  JcReport& r_;
  ReportFiles& files_;
  Run& run_;
  bool printed_ = false;
  std::string outer_, inner_;
  // Tells "no inner code yet" apart from an inner code that happens to be blank.
  bool inner_open_ = false;
  Phase phase_;
  CostCode code_;
  // Survives a page heading, so a line begun before the page break is printed whole after it.
  std::string open_;
};

// The category lines, the range or report total, the record count and,
// over the whole file, the control total.
void TotalsBlock(JcReport& r, Run& run, Level level, bool report_page, bool whole_file, std::int32_t file_count) {
  const std::vector<std::string> heading = OwnHeading(r, run, report_page);
  const int at = run.kind == 'B' ? 11 : 9;
  if (r.Needs(13)) {
    r.Heading(heading);
  } else if (r.line > 11) {
    r.Blank();
  }
  const LevelTotals& t = run.level[level];
  // Starts at 1 because slot 0 holds the total over the categories, printed below the rule. A
  // category without amounts still gets its title.
  for (int c = 1; c < kCategories; ++c) {
    std::string l;
    PlaceAt(l, at, CategoryTitle(c));
    PlaceAmounts(l, run.kind, t.by_category[static_cast<std::size_t>(c)]);
    r.Print(l);
  }
  if (r.Needs(4)) r.Heading(heading);
  Rule(r, run.kind, '=');
  std::string l;
  PlaceAt(l, at, report_page ? "REPORT TOTAL" : "RANGE TOTAL");
  PlaceAmounts(l, run.kind, t.by_category[0]);
  r.Print(l);
  r.Blank();
  if (r.Needs(6)) r.Heading(heading);
  l.clear();
  PlaceAt(l, at, "NUMBER OF RECORDS");
  PlaceAt(l, 29, runtime::FormatUsing("#######", {static_cast<double>(t.records)}));
  r.Print(l);
  // The record count can be set against the file's count only when neither a range nor the job
  // filter left records out.
  if (whole_file) r.ControlTotalAt(t.records, file_count, heading, {at, 29, 33, 37, "-----"});
}

enum class Step { kOpenClosed, kSelection, kRange, kKind, kPrint };

// Going back returns to the previous question. After a printing the loop asks for the next range
// or selection, and the report level keeps adding up.
void CodeTotalsReport(JCState& jc, const CodeOrder& order) {
  RunReport([&] {
    runtime::RunTimeShareBlock& rt = jc.rt;
    ReportFiles files(jc);
    if (!files.Open(order.files)) return;
    JcReport r(jc, order.title, order.label, order.key_length);
    if (!r.SetUpOutput()) {
      rt.StatusWord = 0;
      ProgramSwitchJC(jc);
      return;
    }
    SetKeyBarMenu(jc);
    const int range_file = order.by_phase ? kPhases : kCostCodes;
    Run run{order};
    // Prints the outstanding report total before leaving. No control total is asked for, since the
    // ranges need not cover the file.
    const auto leave = [&](std::int16_t key) {
      if (run.report_due) {
        r.Heading(OwnHeading(r, run, true));
        TotalsBlock(r, run, kReport, true, false, 0);
      }
      r.Leave(key);
    };
    Step step = Step::kOpenClosed;
    for (;;) {
      switch (step) {
        case Step::kOpenClosed: {
          const Answer a = r.OpenClosed(run.jobs);
          if (a == Answer::kLeave) leave(rt.InputKeyCode);
          step = Step::kSelection;
          break;
        }
        case Step::kSelection:
        case Step::kRange: {
          r.prompt_row = 7;
          const Answer a =
              step == Step::kRange ? r.RangePrompts(files, range_file) : r.SelectionOption(files, range_file);
          if (a == Answer::kLeave) leave(rt.InputKeyCode);
          if (a == Answer::kBack) {
            step = step == Step::kRange ? Step::kSelection : Step::kOpenClosed;
          } else {
            step = Step::kKind;
          }
          break;
        }
        case Step::kKind: {
          r.prompt_row = r.ranged ? 12 : 9;
          const Answer a =
              r.OneLetter("PRINT UNITS, DOLLARS OR BOTH (U/D/B): ", false, run.kind, "BDU", order.kind_help);
          if (a == Answer::kBack) {
            step = r.ranged ? Step::kRange : Step::kSelection;
          } else {
            step = Step::kPrint;
          }
          break;
        }
        case Step::kPrint: {
          // A new printer for each printing starts with no code in hand and printed() false.
          CodeTotals codes(r, files, run);
          std::string job_number;
          Job job;
          // Forces the first lookup even if the first record's job number is blank and so equals
          // the empty job_number.
          bool looked_up = false;
          std::int16_t status = r.StartPrinting(files, kTotals);
          // kNotExact is accepted too, so a start key that is not in the file does not end the
          // printing.
          while (status == 0 || status == runtime::kNotExact) {
            const JobTotal t = DecodeJobTotal(files.Read(kTotals));
            const std::string code = (order.by_phase ? t.Phase : t.CostCode).substr(0, static_cast<std::size_t>(order.key_length));
            // Ends the reading instead of skipping, which relies on code order: with a last key of
            // 20, phase 21 stops the loop.
            if (r.ranged && code > r.last_key) break;
            if (!looked_up || t.Job != job_number) {
              job = DecodeJob(files.Lookup(kJobs, LookupKind::kJob, t.Job));
              job_number = t.Job;
              looked_up = true;
            }
            // Choice B skips nothing. A skipped record enters no total and opens no group.
            const bool skip = (run.jobs == 'O' && job.Closed()) || (run.jobs == 'C' && !job.Closed());
            if (!skip) codes.Line(t, job);
            if (r.BreakCheck()) leave(console::key::kF10);
            status = files.Next(kTotals);
          }
          const bool whole_file = run.jobs == 'B' && !r.ranged;
          if (!codes.printed()) {
            ShowNumberedMessage(jc, order.none_message);
          } else {
            // Must precede the range totals, so that the last code's own totals are printed above
            // them.
            codes.End();
            if (whole_file) {
              r.Heading(OwnHeading(r, run));
              TotalsBlock(r, run, kReport, false, true, files.RecordCount(kTotals));
              r.Leave(console::key::kF10);
            }
            TotalsBlock(r, run, kRange, false, false, 0);
            // After a first range of 40 records both counts are 40 and nothing is due. A second
            // range of 25 makes 65 against 25, so a report total is owed on leaving.
            if (run.level[kReport].records != run.level[kRange].records) run.report_due = true;
          }
          // The report level is left out on purpose: it carries the sum of the ranges until the
          // run ends.
          run.level[kRange] = run.level[kOuter] = run.level[kInner] = LevelTotals{};
          step = r.ranged ? Step::kRange : Step::kSelection;
          // With nothing found in the whole file, the questions start over at open or closed jobs.
          if (!codes.printed() && whole_file) step = Step::kOpenClosed;
          break;
        }
      }
    }
  });
}

}  // namespace

void TotalsByPhaseReport(JCState& jc) { CodeTotalsReport(jc, kByPhase); }
void TotalsByCostCodeReport(JCState& jc) { CodeTotalsReport(jc, kByCostCode); }

}  // namespace jobcost
