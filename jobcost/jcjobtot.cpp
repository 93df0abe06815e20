/*
 * Prints reports in job order from one walk over the job totals file, with a layout of function
 * pointers supplying the headings, amounts and columns. Each listed record goes into the report,
 * range, job and phase accumulators; a change of phase or job prints the inner totals and clears
 * them. A loop of steps asks for open or closed jobs, a version and a range, prints, and comes
 * back to the prompts, while the report level keeps adding up across runs. Groups are found by
 * comparing neighbouring records, so the read order must be job, then phase.
 */
#include "jobcost/jcjobtot.h"

#include <cmath>

#include "jobcost/jcskel.h"
#include "jobcost/jcsumrep.h"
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
    {1, 6, 179, "JCJOBMAS", "JOB MASTER FILE"}, {1, 14, 50, "JCJOBTOT", "JOB TOTALS FILE"},
    {1, 6, 31, "JCCUSMAS", "CUSTOMER FILE"},    {1, 2, 49, "JCPHAMAS", "PHASE CODE FILE"},
    {1, 6, 52, "JCCOSMAS", "COST CODE FILE"},
};
// These are positions in the table above; a row moved there needs its index changed here.
constexpr int kJobs = 0, kTotals = 1, kCustomers = 2, kPhases = 3, kCostCodes = 4;

// The order of the four amounts in the totals by job's accumulators.
constexpr std::size_t kEstUnits = 0, kActUnits = 1, kEstDollars = 2, kActDollars = 3;

std::string Amount(double v) { return v == 0 ? std::string() : runtime::FormatUsing("##########.##-", {v}); }
std::string Money(double v) { return v == 0 ? std::string() : runtime::FormatUsing("############.##-", {v}); }
std::string Percent(float v) { return v == 0 ? std::string() : runtime::FormatUsing("###-", {v}); }
std::string DateOrBlank(std::int16_t day) { return IsNoDate(day) ? std::string() : runtime::DateToText(day); }

// Levels of the accumulators.
enum Level { kReport, kRange, kJob, kPhase, kLevels };

// State kept across the prompt loop. The report level and the chosen letter carry over from run to
// run, while the range, job and phase levels are cleared at the end of each.
struct Run {
  const JobOrderLayout* layout = nullptr;
  char jobs = 'B';  // O, C or B
  std::array<LevelTotals, kLevels> level{};
  bool report_due = false;  // a report total page at the end (several runs)
  // The job being printed.
  bool in_job = false;
  std::vector<std::string> header;
};

std::string RangeLine(const JcReport& r, char jobs) {
  std::string l = "JOB RANGE " + r.first_key + " TO " + r.last_key;
  // Both texts are 11 characters, so starting at width - 10 ends them in the last column: with a
  // width of 132 they take 122 to 132.
  if (jobs == 'O') PlaceAt(l, r.width - 10, "  OPEN JOBS");
  if (jobs == 'C') PlaceAt(l, r.width - 10, "CLOSED JOBS");
  return l;
}

// The report's own heading lines of a page: the range line (not on the
// report total page) and, while a job is printed, its header block.
std::vector<std::string> OwnHeading(const JcReport& r, const Run& run, bool report_page = false) {
  std::vector<std::string> own;
  if (!report_page) {
    own.push_back(RangeLine(r, run.jobs));
    own.emplace_back();
  }
  if (run.in_job) {
    own.insert(own.end(), run.header.begin(), run.header.end());
    own.emplace_back();
    own.insert(own.end(), run.layout->columns.begin(), run.layout->columns.end());
    own.emplace_back();
  }
  return own;
}

void AmountLine(JcReport& r, const Run& run, const std::string& label, const TotalAmounts& a) {
  std::string l;
  PlaceAt(l, 9, label);
  run.layout->place(l, a);
  r.Print(l);
}

void PhaseTotal(JcReport& r, Run& run, const Phase& phase) {
  LevelTotals& p = run.level[kPhase];
  // A lone cost code line already shows the phase's amounts, so a total needs at least two lines.
  // A phase without breakdown gets none.
  if (phase.ByCostCode == 'Y' && p.records > 1) {
    if (r.Needs(4)) r.Heading(OwnHeading(r, run));
    r.Print(run.layout->rule('-'));
    AmountLine(r, run, "PHASE CODE " + phase.Code + " TOTAL", p.by_category[0]);
  }
  r.Blank();
  // Cleared even when no total was printed, because the record loop adds to this level in either
  // case; otherwise the next phase would start with this one's amounts.
  p = LevelTotals{};
}

void CategoryLines(JcReport& r, const Run& run, const LevelTotals& t) {
  for (int c = 1; c < kCategories; ++c) AmountLine(r, run, CategoryTitle(c), t.by_category[static_cast<std::size_t>(c)]);
}

// Closes the open phase first, while its accumulator is still filled. Page breaks in here repeat
// run.header, so the caller must not have put the next job's header there yet.
void PrintJobTotal(JcReport& r, Run& run, const Phase& phase, const std::string& job) {
  PhaseTotal(r, run, phase);
  r.Blank();
  const LevelTotals& j = run.level[kJob];
  if (r.Needs(12)) r.Heading(OwnHeading(r, run));
  CategoryLines(r, run, j);
  if (r.Needs(4)) r.Heading(OwnHeading(r, run));
  r.Print(run.layout->rule('='));
  AmountLine(r, run, "JOB " + job + " TOTAL", j.by_category[0]);
  run.level[kJob] = LevelTotals{};
  run.level[kPhase] = LevelTotals{};
}

// A page of range or report totals.
void TotalsPage(JcReport& r, Run& run, Level level, bool whole_file, std::int32_t file_count) {
  // A whole-file run prints the report level too, but under the range line and with the RANGE
  // TOTAL label; the REPORT TOTAL page sums up several runs.
  const bool report_page = level == kReport && !whole_file;
  run.in_job = false;
  const std::vector<std::string> heading = OwnHeading(r, run, report_page);
  r.Heading(heading);
  const LevelTotals& t = run.level[level];
  if (r.Needs(12)) r.Heading(heading);
  CategoryLines(r, run, t);
  r.Print(run.layout->rule('='));
  AmountLine(r, run, report_page ? "REPORT TOTAL" : "RANGE TOTAL", t.by_category[0]);
  r.Blank();
  if (r.Needs(6)) r.Heading(heading);
  std::string l;
  PlaceAt(l, 9, "NUMBER OF RECORDS");
  PlaceAt(l, 27, runtime::FormatUsing("#######", {static_cast<double>(t.records)}));
  r.Print(l);
  // Just a run over the whole file can be held against the file's record count; a range or an
  // open/closed choice leaves records out.
  if (whole_file) r.ControlTotalAt(t.records, file_count, heading, {9, 27, 27, 35, "-------"});
}

// ---- The totals by job number's layout -----------------------------------------

void DescribeJobLine(std::string& l, const JobTotal&, const Phase& phase, const CostCode* code) {
  if (code == nullptr) {
    PlaceAt(l, 1, phase.Code);
    PlaceAt(l, 9, phase.Description);
    PlaceAt(l, 35, phase.Unit);
  } else {
    PlaceAt(l, 2, code->Code);
    PlaceAt(l, 9, code->Description);
    PlaceAt(l, 35, code->Unit);
  }
}

// The record carries its dollars itself, so the unit cost and billing rate are ignored. The order
// must be that of kEstUnits to kActDollars, which PlaceJobAmounts reads.
TotalAmounts JobLineAmounts(const JobTotal& t, double, double) {
  TotalAmounts a;
  a.v = {t.EstimatedUnits, t.ActualUnits, t.EstimatedDollars, t.ActualDollars};
  return a;
}



// Amounts are 14 wide with the place for the minus sign, so one placed at 40 ends at 53; the 13
// rule characters from 41 end there too. The percentage columns get no rule.
std::string JobRule(char c) {
  std::string l;
  for (const int column : {40, 54, 68, 87, 101, 115}) PlaceAt(l, column + 1, std::string(13, c));
  return l;
}

// The layout is static because the run keeps a pointer to it after this returns. The letter is
// ignored, as this report asks no version question.
const JobOrderLayout& JobLayout(char) {
  static const JobOrderLayout k = {
      true,
      {
          "-----------PHASE/COST------------ -----------------------UNITS----------------------  "
          "-------------------DOLLARS-------------------",
          "  CODE         DESCRIPTION        MEAS    ESTIMATE       ACTUAL      DIFFERENCE  DIF%    ESTIMATE       "
          "ACTUAL      DIFFERENCE  DIF%",
          "------- ------------------------- ---- ------------- ------------- ------------- ---  ------------- "
          "------------- ------------- ---",
      },
      DescribeJobLine,
      JobLineAmounts,
      PlaceJobAmounts,
      JobRule,
  };
  return k;
}

enum class Step { kOpenClosed, kVersion, kSelection, kRange, kPrint };

}  // namespace

// The result is never 0: LevelTotals::Add puts a line in slot 0 as well as in its category, so a 0
// would count it twice there.
int CategoryIndex(char letter) {
  switch (letter) {
    case category::kLabor: return 1;
    case category::kMaterial: return 2;
    case category::kEquipment: return 3;
    case category::kSubcontract: return 4;
    default: return 5;
  }
}

const char* CategoryTitle(int index) {
  static constexpr const char* kTitles[] = {"", "LABOR", "MATERIAL", "EQUIPMENT", "SUBCONTRACT", "OTHER"};
  return kTitles[index];
}

// Actual minus estimate as a share of the estimate: 550 on 500 gives 10, and 0 on 500 gives -100.
// An estimate of 0 returns before a share is taken.
float DifferencePercent(double actual, double estimate) {
  if (estimate == 0) return 0;
  return PriceShare(actual - estimate, estimate);
}

// Differences and percentages are worked out here from the four amounts. A total line therefore
// shows the percentage of its sums, not a sum of percentages: 90 on 100 and 330 on 300 total 420
// on 400, which is 5.
void PlaceJobAmounts(std::string& l, const TotalAmounts& a) {
  const double eu = a.v[kEstUnits], au = a.v[kActUnits], ed = a.v[kEstDollars], ad = a.v[kActDollars];
  PlaceAt(l, 40, Amount(eu));
  PlaceAt(l, 54, Amount(au));
  PlaceAt(l, 68, Amount(au - eu));
  PlaceAt(l, 82, Percent(DifferencePercent(au, eu)));
  PlaceAt(l, 87, Amount(ed));
  PlaceAt(l, 101, Amount(ad));
  PlaceAt(l, 115, Amount(ad - ed));
  PlaceAt(l, 129, Percent(DifferencePercent(ad, ed)));
}

std::vector<std::string> JobHeaderLines(const Job& j, const std::string& customer_name, bool with_costs) {
  std::string l1, l2, l3;
  PlaceAt(l1, 1, "JOB NUMBER");
  PlaceAt(l1, 12, j.Number);
  PlaceAt(l1, 20, j.Description.substr(0, 25));
  PlaceAt(l1, 47, "START");
  PlaceAt(l1, 53, DateOrBlank(j.StartDate));
  if (!runtime::TrimBlanks(j.CustomerPo).empty()) {
    PlaceAt(l1, 63, "P/O");
    PlaceAt(l1, 67, j.CustomerPo);
  }
  PlaceAt(l1, 84, "ORIGINAL");
  PlaceAt(l1, 92, Money(j.OriginalPrice));
  PlaceAt(l1, 109, "BILLINGS");
  PlaceAt(l1, 117, Money(j.Billings));

  PlaceAt(l2, 1, "SUPERVISOR");
  PlaceAt(l2, 20, j.Supervisor.substr(0, 25));
  PlaceAt(l2, 47, "DUE");
  PlaceAt(l2, 53, DateOrBlank(j.DueDate));
  if (j.ChangeOrders != 0) {
    PlaceAt(l2, 69, runtime::FormatUsing("####", {static_cast<double>(j.ChangeOrders)}));
    PlaceAt(l2, 74, "CHG ORDS");
  }
  PlaceAt(l2, 84, "REVISED");
  PlaceAt(l2, 92, Money(j.RevisedPrice));
  PlaceAt(l2, 109, "PAYMENTS");
  PlaceAt(l2, 117, Money(j.Payments));

  PlaceAt(l3, 1, "CUSTOMER #");
  PlaceAt(l3, 12, j.Customer);
  PlaceAt(l3, 20, customer_name.substr(0, 25));
  PlaceAt(l3, 47, "CLOSE");
  PlaceAt(l3, 53, DateOrBlank(j.CloseDate));
  if (j.PercentComplete != 0) {
    PlaceAt(l3, 69, runtime::FormatUsing("###", {static_cast<double>(j.PercentComplete)}));
    PlaceAt(l3, 72, "% COMPLETE");
  }
  if (with_costs) {
    PlaceAt(l3, 84, "TOT COST");
    PlaceAt(l3, 92, Money(j.TotalCost));
    PlaceAt(l3, 109, "INVOICES");
    PlaceAt(l3, 117, Money(j.Invoices));
  }
  return {runtime::TrimRight(l1), runtime::TrimRight(l2), runtime::TrimRight(l3)};
}

void RunJobOrderReport(JCState& jc, const JobOrderReport& report) {
  RunReport([&] {
    runtime::RunTimeShareBlock& rt = jc.rt;
    ReportFiles files(jc);
    if (!files.Open(kFiles)) return;
    JcReport r(jc, report.title, "JOB NUMBER", 6);
    if (!r.SetUpOutput()) {
      rt.StatusWord = 0;
      ProgramSwitchJC(jc);
      return;
    }
    SetKeyBarMenu(jc);
    Run run;
    char version = report.version_default;
    // Set before the first prompt, since a report without a version question does not pass the
    // step that would set it again.
    run.layout = &report.layout(version);
    // Leaving after several runs: the report totals first.
    const auto leave = [&](std::int16_t key) {
      if (run.report_due) TotalsPage(r, run, kReport, false, 0);
      r.Leave(key);
    };
    const int selection_row = report.version_prompt != nullptr ? 9 : 7;
    Step step = Step::kOpenClosed;
    for (;;) {
      switch (step) {
        case Step::kOpenClosed: {
          const Answer a = r.OpenClosed(run.jobs);
          if (a == Answer::kLeave) leave(rt.InputKeyCode);
          step = report.version_prompt != nullptr ? Step::kVersion : Step::kSelection;
          break;
        }
        case Step::kVersion: {
          r.prompt_row = 7;
          const Answer a =
              r.OneLetter(report.version_prompt, false, version, report.version_letters, report.version_help);
          step = a == Answer::kBack ? Step::kOpenClosed : Step::kSelection;
          run.layout = &report.layout(version);
          break;
        }
        case Step::kSelection:
        case Step::kRange: {
          r.prompt_row = selection_row;
          const Answer a = step == Step::kRange ? r.RangePrompts(files, kJobs) : r.SelectionOption(files, kJobs);
          if (a == Answer::kLeave) leave(rt.InputKeyCode);
          if (a == Answer::kBack && step == Step::kRange) {
            step = Step::kSelection;
          } else if (a == Answer::kBack) {
            step = report.version_prompt != nullptr ? Step::kVersion : Step::kOpenClosed;
          } else {
            step = Step::kPrint;
          }
          break;
        }
        case Step::kPrint: {
          std::int32_t job_count = 0;
          bool printed = false;
          std::string last_job;
          Phase phase;
          bool phase_open = false;
          std::int16_t status = r.StartPrinting(files, kTotals);
          // Not exact is accepted because a range may start at a number with no record of its own;
          // the check against last_key then ends the run.
          while (status == 0 || status == runtime::kNotExact) {
            const JobTotal t = DecodeJobTotal(files.Read(kTotals));
            if (r.ranged && t.Job.substr(0, 6) > r.last_key) break;
            bool skip = false;
            if (!printed || t.Job != last_job) {
              // Every record of a job left out counts again: the last
              // printed job stays the same.
              ++job_count;
              const Job job = DecodeJob(files.Lookup(kJobs, LookupKind::kJob, t.Job));
              if ((run.jobs == 'O' && job.Closed()) || (run.jobs == 'C' && !job.Closed())) {
                skip = true;
              } else {
                // The finished job's totals come before run.header changes, so that a page break
                // among them still shows the right job.
                if (printed) PrintJobTotal(r, run, phase, last_job);
                const bool named = !runtime::TrimBlanks(job.Customer).empty();
                const std::string name =
                    named ? DecodeCustomer(files.Lookup(kCustomers, LookupKind::kCustomer, job.Customer)).Name
                          : std::string(25, ' ');
                run.header = JobHeaderLines(job, name, run.layout->with_costs);
                run.in_job = true;
                printed = true;
                last_job = t.Job;
                // Forces a new phase even if this job begins with the same phase code the last one
                // ended with.
                phase_open = false;
                r.Heading(OwnHeading(r, run));
              }
            }
            if (!skip) {
              if (!phase_open || t.Phase != phase.Code) {
                if (phase_open) PhaseTotal(r, run, phase);
                phase = DecodePhase(files.Lookup(kPhases, LookupKind::kPhase, t.Phase));
                // The record's own code is put back, so the change test above compares with what
                // the file holds, whatever the lookup returned.
                phase.Code = t.Phase;
                phase_open = true;
                if (r.Needs(4)) r.Heading(OwnHeading(r, run));
                // A phase kept by cost code has a line of its own.
                if (phase.ByCostCode == 'Y') {
                  std::string head;
                  PlaceAt(head, 1, phase.Code);
                  PlaceAt(head, 9, phase.Description);
                  r.Print(head);
                }
              }
              std::string l;
              char letter = phase.Category;
              TotalAmounts a;
              if (phase.ByCostCode == 'Y') {
                CostCode code = DecodeCostCode(files.Lookup(kCostCodes, LookupKind::kCostCode, t.CostCode));
                code.Code = t.CostCode;
                if (r.Needs(3)) r.Heading(OwnHeading(r, run));
                run.layout->describe(l, t, phase, &code);
                letter = code.Category;
                a = run.layout->amounts(t, code.UnitCost, code.BillingRate);
              } else {
                run.layout->describe(l, t, phase, nullptr);
                a = run.layout->amounts(t, phase.UnitCost, phase.BillingRate);
              }
              run.layout->place(l, a);
              r.Print(l);
              const int category = CategoryIndex(letter);
              // All four levels are added to together and none is summed from another, so an inner
              // level can be cleared without losing anything above it.
              for (LevelTotals& level : run.level) level.Add(category, a);
            }
            if (r.BreakCheck()) leave(console::key::kF10);
            status = files.Next(kTotals);
          }
          const bool whole_file = run.jobs == 'B' && !r.ranged;
          if (!printed) {
            ShowNumberedMessage(jc, report.none_message);
          } else {
            // The loop prints a job's totals when the next job appears, so the last one is still
            // open here.
            PrintJobTotal(r, run, phase, last_job);
            if (whole_file) {
              TotalsPage(r, run, kReport, true, files.RecordCount(kTotals));
              // Calls r.Leave and not `leave`, because the totals page just printed already holds
              // the report level.
              r.Leave(console::key::kF10);
            }
            // job_count also rises for records of jobs left out, so a single printed job can still
            // get a range page.
            if (job_count > 1) TotalsPage(r, run, kRange, false, 0);
            // After a first run both levels hold the same count. With 40 lines and then 25, the
            // report level has 65 against 25, so a report total is due on leaving.
            if (run.level[kReport].records != run.level[kRange].records) run.report_due = true;
          }
          run.in_job = false;
          // The report level is not cleared, so that it runs on into the next range.
          run.level[kRange] = run.level[kJob] = run.level[kPhase] = LevelTotals{};
          step = r.ranged ? Step::kRange : Step::kSelection;
          if (!printed && whole_file) step = Step::kOpenClosed;
          break;
        }
      }
    }
  });
}

void TotalsByJobReport(JCState& jc) {
  RunJobOrderReport(jc, {"TOTALS BY JOB NUMBER REPORT", "761", nullptr, "", "", ' ', JobLayout});
}

}  // namespace jobcost
