// JCJOBTOT: the totals by job number report (totals menu item J). For each
// job of the job totals file, a job header on a new page, one line per
// phase (or per cost code of a phase kept by cost code) with estimated and
// actual units and dollars, their differences and difference percentages,
// phase totals, the job's cost categories and its total; range totals
// after a run over several jobs, report totals over several runs, the
// record count and, over the whole file, the control total.
//
// The pieces the other totals reports share (the estimate report and the
// totals by phase code and cost code) are here too: cost categories,
// the difference percentage, the accumulators by category and level, and
// the job header block.

#ifndef HTA_JOBCOST_JCJOBTOT_H_
#define HTA_JOBCOST_JCJOBTOT_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "jobcost/jccommon.h"
#include "jobcost/jc_records.h"

namespace jobcost {

// Cost category indexes: 0 all categories, 1 LABOR, 2 MATERIAL,
// 3 EQUIPMENT, 4 SUBCONTRACT, 5 OTHER (any letter but L, M, E, S).
inline constexpr int kCategories = 6;
int CategoryIndex(char letter);
// "LABOR" ... "OTHER" of index 1-5.
const char* CategoryTitle(int index);

// The difference percentage of an actual against its estimate: single
// precision, 0 without an estimate, held to -999..999.
float DifferencePercent(double actual, double estimate);

// Four amounts of a line or a total.
struct TotalAmounts {
  std::array<double, 4> v{};  // the report's own order of its four amounts
  void Add(const TotalAmounts& o) {
    for (std::size_t k = 0; k < v.size(); ++k) v[k] += o.v[k];
  }
};

// Amounts by category at one level (report, range, job, phase ...), with
// the count of lines added.
struct LevelTotals {
  std::array<TotalAmounts, kCategories> by_category{};
  std::int32_t records = 0;
  void Add(int category, const TotalAmounts& a) {
    by_category[0].Add(a);
    by_category[static_cast<std::size_t>(category)].Add(a);
    ++records;
  }
};

// The three lines of a job's header block. `with_costs` false leaves out
// the total job cost and invoices (the customer's version of the estimate).
std::vector<std::string> JobHeaderLines(const Job& job, const std::string& customer_name, bool with_costs);

// The amount line of the totals by job report from column 40 on: estimated
// and actual units, difference and percentage, the same for dollars; each
// value only when not 0. `v` holds estimated units, actual units,
// estimated dollars, actual dollars.
void PlaceJobAmounts(std::string& line, const TotalAmounts& a);

// What a report in job order (the totals by job, the estimate) prints of
// its lines and totals; the construction around them is shared.
struct JobOrderLayout {
  bool with_costs;  // the job header's total cost and invoices
  std::vector<std::string> columns;  // the column headings
  // The code, description and what else the report shows of a line before
  // its amounts: the phase line of a phase without breakdown (`code` null)
  // or a cost code's line.
  void (*describe)(std::string& line, const JobTotal& t, const Phase& phase, const CostCode* code);
  // The four amounts of a line, from the unit cost and billing rate of its
  // cost code (a phase kept by cost code) or of its phase.
  TotalAmounts (*amounts)(const JobTotal& t, double unit_cost, double billing_rate);
  // The amounts of a line or of a total.
  void (*place)(std::string& line, const TotalAmounts& a);
  // The rule of '-' or '=' under the totals' columns.
  std::string (*rule)(char c);
};

struct JobOrderReport {
  const char* title;
  const char* none_message;  // no job printed
  // A question after the open/closed one (null: none), its letters, its
  // message and the default answer; the layout by the answer.
  const char* version_prompt;
  const char* version_letters;
  const char* version_help;
  char version_default;
  const JobOrderLayout& (*layout)(char version);
};

// Runs a report in job order (see the file comment).
void RunJobOrderReport(JCState& jc, const JobOrderReport& report);

// The totals by job number report.
void TotalsByJobReport(JCState& jc);

}  // namespace jobcost

#endif  // HTA_JOBCOST_JCJOBTOT_H_
