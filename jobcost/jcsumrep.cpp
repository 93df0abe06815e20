/*
 * Prints the job master as a columned report with totals after each run. JobCostSummaryReport is a
 * small state machine that asks for the jobs, then for the amounts, then prints, and goes back to
 * the prompts. The answers in Choices steer both Selected, which filters the jobs, and OwnHeading,
 * which names the filter on the page. Detail and total lines share PlaceMoney, so their columns
 * line up. The prompt loop has no exit of its own; leaving is up to the calls made inside it.
 */
#include "jobcost/jcsumrep.h"

#include <cmath>
#include <vector>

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

constexpr ReportFileRow kFiles[] = {{1, 6, 179, "JCJOBMAS", "JOB MASTER FILE"}};
constexpr int kJobs = 0;

constexpr const char* kAmount = "##########.##-";

// A zero amount becomes 14 blanks, the exact width of the mask, so the columns after it keep their
// places.
std::string Amount(double v) { return v == 0 ? std::string(14, ' ') : runtime::FormatUsing(kAmount, {v}); }
std::string Share(float v) { return v == 0 ? std::string(4, ' ') : runtime::FormatUsing("###-", {v}); }

struct Totals {
  double revised = 0, billings = 0, payments = 0, costs = 0, margin = 0;
  std::int32_t jobs = 0;
};

// The money columns and their percentages from column 34 on.
void PlaceMoney(std::string& l, double revised, double billings, double payments, double costs) {
  const double margin = revised - costs;
  PlaceAt(l, 34, Amount(revised));
  PlaceAt(l, 61, Amount(billings));
  PlaceAt(l, 75, Share(PriceShare(billings, revised)));
  PlaceAt(l, 79, Amount(payments));
  PlaceAt(l, 93, Share(PriceShare(payments, revised)));
  PlaceAt(l, 97, Amount(costs));
  PlaceAt(l, 111, Share(PriceShare(costs, revised)));
  PlaceAt(l, 115, Amount(margin));
  PlaceAt(l, 129, Share(PriceShare(margin, revised)));
}

struct Choices {
  char jobs = 'B';      // O, C or B
  char amounts = 'A';   // A or N
};

std::vector<std::string> OwnHeading(const JcReport& r, const Choices& c) {
  std::string range = "JOB RANGE " + r.first_key + " TO " + r.last_key;
  // 18 is the length of the text, so at a width of 132 it starts at column 58. The job kinds below
  // are both 11 characters long and end flush with the right edge.
  if (c.amounts == 'N') PlaceAt(range, (r.width - 18) / 2 + 1, "NON-ZERO JOBS ONLY");
  if (c.jobs == 'O') PlaceAt(range, r.width - 10, "  OPEN JOBS");
  if (c.jobs == 'C') PlaceAt(range, r.width - 10, "CLOSED JOBS");
  return {
      range,
      "",
      "--------------JOB--------------- ---REVISED--- -%- --DUE--- ----BILLINGS----- ----PAYMENTS----- ----COSTS-------- "
      "----MARGIN-------",
      "NUMBER        DESCRIPTION            PRICE     COM   DATE       TOTAL      %      TOTAL      %      TOTAL      %    "
      "  TOTAL      %",
      "------ ------------------------- ------------- --- -------- ------------- --- ------------- --- ------------- --- "
      "------------- ---",
      "",
  };
}

bool Selected(const Job& j, const Choices& c) {
  if (c.jobs == 'O' && j.Closed()) return false;
  if (c.jobs == 'C' && !j.Closed()) return false;
  // A job is dropped only when all four figures are zero. The margin needs no test, since it is
  // zero whenever price and cost are.
  if (c.amounts == 'N' && j.Billings == 0 && j.Payments == 0 && j.TotalCost == 0 && j.RevisedPrice == 0) return false;
  return true;
}

void RangeTotal(JcReport& r, const Choices& c, const Totals& t) {
  const std::vector<std::string> heading = OwnHeading(r, c);
  // Room is asked for the whole block of rule, totals and two blank lines, so a page break cannot
  // split the rule from its totals.
  if (r.Needs(4)) r.Heading(heading);
  std::string rule;
  for (const int column : {34, 61, 79, 97, 115}) PlaceAt(rule, column + 1, std::string(13, '='));
  r.Print(rule);
  std::string l;
  PlaceAt(l, 8, "RANGE TOTAL");
  PlaceMoney(l, t.revised, t.billings, t.payments, t.costs);
  r.Print(l);
  r.Blank();
  r.Blank();
  if (r.Needs(6)) r.Heading(heading);
  l.clear();
  PlaceAt(l, 8, "NUMBER OF JOBS");
  PlaceAt(l, 23, runtime::FormatUsing("#######", {static_cast<double>(t.jobs)}));
  r.Print(l);
}

enum class Step { kJobsPrompts, kAmounts, kPrint };

}  // namespace

// The zero test prevents a division by zero, and Share then prints blanks. The limit keeps the
// result within the three digits of the "###-" mask: 50 against a price of 2 would be 2500 and
// becomes 999.
float PriceShare(double amount, double revised_price) {
  if (revised_price == 0) return 0;
  float share = static_cast<float>(amount / revised_price * 100);
  if (std::fabs(share) > 999) share = share < 0 ? -999.0f : 999.0f;
  return share;
}

std::string SummaryLine(const Job& j) {
  std::string l;
  PlaceAt(l, 1, j.Number);
  // Cut to 25 characters, the description ends at column 32, clear of the price at 34.
  PlaceAt(l, 8, j.Description.substr(0, 25));
  if (j.PercentComplete != 0) PlaceAt(l, 48, runtime::FormatUsing("###", {static_cast<double>(j.PercentComplete)}));
  if (!IsNoDate(j.DueDate)) PlaceAt(l, 52, runtime::DateToText(j.DueDate));
  PlaceMoney(l, j.RevisedPrice, j.Billings, j.Payments, j.TotalCost);
  return l;
}

void JobCostSummaryReport(JCState& jc) {
  RunReport([&] {
    runtime::RunTimeShareBlock& rt = jc.rt;
    ReportFiles files(jc);
    if (!files.Open(kFiles)) return;
    JcReport r(jc, "JOB COST SUMMARY REPORT", "JOB NUMBER", 6);
    if (!r.SetUpOutput()) {
      rt.StatusWord = 0;
      ProgramSwitchJC(jc);
      return;
    }
    SetKeyBarMenu(jc);
    Choices c;
    Step step = Step::kJobsPrompts;
    // Tells JobsPrompts which question to start with, so that stepping back or running again
    // resumes at the last job question instead of the first.
    JcReport::JobsStep from = JcReport::JobsStep::kOpenClosed;
    for (;;) {
      switch (step) {
        case Step::kJobsPrompts:
          r.JobsPrompts(files, kJobs, c.jobs, from);
          step = Step::kAmounts;
          break;
        case Step::kAmounts: {
          r.prompt_row = r.ranged ? 12 : 9;
          const Answer a = r.OneLetter("PRINT ALL OR NON-ZERO JOBS ONLY (A/N): ", false, c.amounts, "AN", "741");
          if (a == Answer::kBack) {
            from = r.ranged ? JcReport::JobsStep::kRange : JcReport::JobsStep::kSelection;
            step = Step::kJobsPrompts;
          } else {
            step = Step::kPrint;
          }
          break;
        }
        case Step::kPrint: {
          // Built anew for each run, because the range and the choices may have changed at the
          // prompts.
          const std::vector<std::string> heading = OwnHeading(r, c);
          Totals t;
          bool headed = false;
          std::int16_t status = r.StartPrinting(files, kJobs);
          // kNotExact also counts as a good start: the exact key was not found, but there is a
          // record to read.
          while (status == 0 || status == runtime::kNotExact) {
            const Job j = DecodeJob(files.Read(kJobs));
            // Relies on the jobs arriving in number order, as the first one past the range ends
            // the scan. The last key itself is still included.
            if (r.ranged && j.Number.substr(0, 6) > r.last_key) break;
            if (Selected(j, c)) {
              // The first heading waits for a selected job, so a run without any prints no page
              // and shows message 742 instead.
              if (!headed || r.Needs(3)) r.Heading(heading);
              headed = true;
              r.Print(SummaryLine(j));
              t.revised += j.RevisedPrice;
              t.billings += j.Billings;
              t.payments += j.Payments;
              t.costs += j.TotalCost;
              t.margin += j.RevisedPrice - j.TotalCost;
              ++t.jobs;
            }
            // Checked for skipped jobs too, so a long stretch without a match can still be
            // interrupted.
            if (r.BreakCheck()) r.Leave(console::key::kF10);
            status = files.Next(kJobs);
          }
          // Only an unfiltered run can be held against the file's record count; any filter may
          // rightly leave the printed count lower.
          const bool everything = c.jobs == 'B' && !r.ranged && c.amounts == 'A';
          if (t.jobs == 0) {
            ShowNumberedMessage(jc, "742");
          } else {
            RangeTotal(r, c, t);
            if (everything) {
              r.ControlTotal(t.jobs, files.RecordCount(kJobs), heading);
              r.Leave(console::key::kF10);
            }
          }
          from = r.ranged ? JcReport::JobsStep::kRange : JcReport::JobsStep::kSelection;
          if (t.jobs == 0 && everything) from = JcReport::JobsStep::kOpenClosed;
          step = Step::kJobsPrompts;
          break;
        }
      }
    }
  });
}

}  // namespace jobcost
