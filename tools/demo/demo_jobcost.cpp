/*
 * Writes the job, phase and cost-code master files of a demo company that has job cost installed.
 * The records come from constant tables, and for company 01 also from a run of service contracts
 * worked out from a counter, so two runs give the same data. DemoJobs, DemoPhases and
 * DemoCostCodes return them as plain structures; BuildJobCostDemo encodes these, pairs each with
 * its blank-padded key and hands them to the file writer one file at a time. The first file that
 * fails ends the build with a message.
 */
#include "tools/demo/demo_jobcost.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/dates.h"
#include "runtime/file_services.h"
#include "runtime/share_block.h"
#include "shared/suite_conventions.h"

namespace demo {

namespace {

using jobcost::CostCode;
using jobcost::Job;
using jobcost::Phase;

// Text that cannot be read as a date gives kNoDate instead of an error, so a mistyped date in the
// tables shows up as a missing one.
std::int16_t Day(const char* mmddyy) { return runtime::DateFromText(mmddyy).value_or(jobcost::kNoDate); }

// Module numbers count from 1 and string positions from 0, hence the - 1. The length is tested
// first, so a status string too short to reach job cost counts as not installed and is not read
// past its end.
bool Installed(const DemoCompany& c) {
  const std::size_t at = shared::module::kJC - 1;
  return std::strlen(c.installed) > at && c.installed[at] == shared::module_status::kInstalled;
}

bool Company01(const DemoCompany& c) { return std::string(c.code) == "01"; }

// A row of the tables below in readable form. FromDemo turns it into a Job, with dates parsed and
// counts narrowed to 16 bits.
struct DemoJob {
  const char* number;
  const char* description;
  const char* supervisor;
  const char* customer;
  const char* po;
  const char* start;
  const char* due;  // "" = no due date
  double billings, payments, invoices, cost;
  int change_orders;
  double revised, original;
  int percent;
  const char* closed;  // "" = open
};

// Company 01's named jobs: customers of its A/R file; open and closed jobs,
// one with no revised price, one billed far past its price, one costing
// more than its price, one with nothing on it yet.
constexpr DemoJob kJobs01[] = {
    {"100001", "MAIN STREET OFFICE", "R. HALVORICK", "ACME", "PO-7781", "01/15/26", "09/30/26", 42000.00, 30000.00,
     38500.00, 36210.55, 2, 128500.00, 120000.00, 35, ""},
    {"100002", "RIVERSIDE WAREHOUSE", "D. OKAFOR", "BALFWD", "BH-220", "03/01/25", "10/31/25", 86000.00, 86000.00,
     86000.00, 71250.40, 0, 86000.00, 86000.00, 100, "11/20/25"},
    {"100003", "ELM STREET SCHOOL ANNEX", "M. BRANDT", "NOPRNT", "", "06/01/26", "12/15/26", 0, 0, 0, 1840.00, 0, 0,
     0, 0, ""},
    {"100004", "NORTHSIDE GARAGE REPAIR", "D. OKAFOR", "NEARLM", "NG-5", "02/10/26", "03/31/26", 15000.00, 12000.00,
     15000.00, 900.00, 1, 1000.00, 800.00, 90, ""},
    {"100005", "IN-HOUSE SHOP RENOVATION", "R. HALVORICK", "", "", "", "", 0, 0, 0, 0, 0, 0, 0, 0, ""},
    {"100006", "CASH SALES DISPLAY RACKS", "M. BRANDT", "CASH", "", "12/01/25", "01/15/26", 2400.00, 2400.00, 2400.00,
     1725.30, 0, 2400.00, 2400.00, 100, "01/31/26"},
    {"100007", "COUNTY ROAD CULVERT", "D. OKAFOR", "ACME", "CR-1190", "04/01/26", "07/31/26", 18000.00, 15000.00,
     18000.00, 26500.75, 1, 20000.00, 19500.00, 80, ""},
};

// Company 02 keeps its customers in the job-cost customer file.
constexpr DemoJob kJobs02[] = {
    {"TS0001", "HARBOUR PIER DECKING", "J. MORROW", "HARB01", "HP-14", "03/02/26", "08/28/26", 24000.00, 18000.00,
     24000.00, 20110.10, 1, 61000.00, 58000.00, 40, ""},
    {"TS0002", "FERRY TERMINAL PAINTING", "J. MORROW", "FERRY1", "", "09/01/25", "11/30/25", 9800.00, 9800.00,
     9800.00, 7420.00, 0, 9800.00, 9800.00, 100, "12/05/25"},
    {"TS0003", "BOATHOUSE ROOF", "L. PIKE", "HARB01", "HP-15", "05/04/26", "", 0, 0, 0, 350.00, 0, 7500.00,
     7500.00, 5, ""},
};

// An empty date is tested before Day is called and becomes kNoDate. For the close date that is
// what makes a job open.
Job FromDemo(const DemoJob& d) {
  Job j;
  j.Number = d.number;
  j.Description = d.description;
  j.Supervisor = d.supervisor;
  j.Customer = d.customer;
  j.CustomerPo = d.po;
  j.StartDate = *d.start ? Day(d.start) : jobcost::kNoDate;
  j.DueDate = *d.due ? Day(d.due) : jobcost::kNoDate;
  j.Billings = d.billings;
  j.Payments = d.payments;
  j.Invoices = d.invoices;
  j.TotalCost = d.cost;
  j.ChangeOrders = static_cast<std::int16_t>(d.change_orders);
  j.RevisedPrice = d.revised;
  j.OriginalPrice = d.original;
  j.PercentComplete = static_cast<std::int16_t>(d.percent);
  j.CloseDate = *d.closed ? Day(d.closed) : jobcost::kNoDate;
  return j;
}

// Company 01's service contracts: enough jobs for the one-line-a-job
// reports to run over several pages; every seventh one closed.
std::vector<Job> ServiceContracts() {
  // Indexed by n % 5, so contract 1 is for BALFWD and contract 5 for ACME. The names must be on
  // company 01's customer file; the job-cost test looks each one up there.
  static const char* const kCustomers[] = {"ACME", "BALFWD", "NEARLM", "NOPRNT", "CASH"};
  std::vector<Job> jobs;
  // With the seven named jobs these 56 make 63, above the 60 the test asks for. The loop must stay
  // below 100: the two-digit suffix fills the six-character job number exactly, 200101 to 200156.
  for (int n = 1; n <= 56; ++n) {
    Job j;
    char text[32];
    std::snprintf(text, sizeof text, "2001%02d", n);
    j.Number = text;
    std::snprintf(text, sizeof text, "SERVICE CONTRACT %02d", n);
    j.Description = text;
    j.Supervisor = n % 2 ? "M. BRANDT" : "D. OKAFOR";
    j.Customer = kCustomers[n % 5];
    std::snprintf(text, sizeof text, "SC-%04d", 1000 + n);
    j.CustomerPo = text;
    // Starts fall in months 1 to 6 and due dates in months 7 to 12, so a contract is due after it
    // starts. Days stop at 28, which every month has.
    std::snprintf(text, sizeof text, "%02d/01/26", 1 + n % 6);
    j.StartDate = Day(text);
    std::snprintf(text, sizeof text, "%02d/%02d/26", 7 + n % 6, 1 + n % 28);
    j.DueDate = Day(text);
    // Contract 1 has a revised price of 6000 + 25 = 6025.00 and an original price of 5925.00. When
    // n divides by 3 the two prices are equal, and the next line then counts no change order.
    j.RevisedPrice = 1000.00 * (5 + n % 9) + 25.00 * n;
    j.OriginalPrice = j.RevisedPrice - 100.00 * (n % 3);
    j.ChangeOrders = static_cast<std::int16_t>(n % 3 ? 1 : 0);
    // Runs from 0 to 90, and the billings take the same share of the price. Contract 1 is 10
    // percent complete with 602.50 billed; contract 10 is at 0 with nothing billed and a cost of
    // 3.70.
    j.PercentComplete = static_cast<std::int16_t>(10 * (n % 10));
    j.Billings = j.RevisedPrice * (n % 10) / 10.0;
    j.Invoices = j.Billings;
    j.Payments = j.Billings * 0.75;
    j.TotalCost = j.RevisedPrice * (n % 10) / 12.0 + 0.37 * n;
    // Closes the eight contracts 200107, 200114 and so on up to 200156. The others keep the close
    // date a new Job starts with.
    if (n % 7 == 0) j.CloseDate = Day("05/29/26");
    jobs.push_back(j);
  }
  return jobs;
}

// Gives exactly n characters, cutting longer text as well as filling shorter text, because a key
// has a fixed width.
std::string Padded(const std::string& s, std::size_t n) {
  std::string out = s.substr(0, n);
  out.resize(n, ' ');
  return out;
}

// *error is set only on failure, from the status and file problem still standing in rt, so nothing
// may touch the files between the failed write and the message.
bool Write(runtime::RunTimeShareBlock& rt, const std::string& name, const std::vector<DemoRecord>& records,
           std::string* error) {
  std::string what;
  if (WriteDemoRecords(rt, name, records, &what)) return true;
  *error = what + ": status " + std::to_string(rt.StatusWord) + " " + runtime::LastFileProblem(rt);
  return false;
}

}  // namespace

// Every company other than 01 gets the company 02 list.
std::vector<Job> DemoJobs(const DemoCompany& company) {
  std::vector<Job> jobs;
  if (Company01(company)) {
    // The named jobs go in first and in table order, because the assignment below picks job 100003
    // by its position, index 2. A row added before it would move the special close date to another
    // job.
    for (const DemoJob& d : kJobs01) jobs.push_back(FromDemo(d));
    // An open job whose close date holds the other "no date" value.
    jobs[2].CloseDate = jobcost::kNoDateEarliest;
    for (Job& j : ServiceContracts()) jobs.push_back(j);
  } else {
    for (const DemoJob& d : kJobs02) jobs.push_back(FromDemo(d));
  }
  return jobs;
}

// Phases are the same for every company. Phase 01 is the one with 'Y', and the test counts exactly
// one.
std::vector<Phase> DemoPhases(const DemoCompany&) {
  // Only site preparation is kept by cost code; the other phases take the
  // cost code "ALL".
  return {
      {"01", "SITE PREPARATION", 'Y', jobcost::category::kLabor, "HRS", 0, 0},
      {"02", "FOUNDATIONS", 'N', jobcost::category::kMaterial, "CY", 95.00, 140.00},
      {"03", "FRAMING", 'N', jobcost::category::kLabor, "HRS", 28.50, 45.00},
      {"04", "ELECTRICAL", 'N', jobcost::category::kSubcontract, "LOT", 0, 0},
      {"05", "EQUIPMENT", 'N', jobcost::category::kEquipment, "HRS", 65.00, 90.00},
      {"06", "PERMITS AND FEES", 'N', 'O', "EA", 150.00, 150.00},
  };
}

// Each of the five categories has at least one code here, which the test checks by name. Dropping
// the backhoe, for example, would leave no equipment code.
std::vector<CostCode> DemoCostCodes(const DemoCompany&) {
  return {
      {"100", "GENERAL LABOR", jobcost::category::kLabor, "HRS", 22.50, 38.00},
      {"110", "SUPERVISION", jobcost::category::kLabor, "HRS", 35.00, 55.00},
      {"200", "CONCRETE AND AGGREGATE", jobcost::category::kMaterial, "CY", 95.00, 130.00},
      {"210", "LUMBER", jobcost::category::kMaterial, "BF", 0.85, 1.20},
      {"300", "BACKHOE", jobcost::category::kEquipment, "HRS", 65.00, 90.00},
      {"400", "ELECTRICAL SUBCONTRACT", jobcost::category::kSubcontract, "LOT", 0, 0},
      {"500", "PERMITS AND FEES", 'O', "EA", 150.00, 150.00},
  };
}

// Ends in a backslash, so callers append the file name directly.
std::string JobCostPath(const DemoCompany& c) {
  return std::string("C:\\CO") + c.code + "\\" + std::string(shared::ModuleCodeOf(shared::module::kJC)) + "\\";
}

// A company without job cost is a success with nothing written, and *error is left alone.
bool BuildJobCostDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& company, std::string* error) {
  if (!Installed(company)) return true;
  const std::string jc = JobCostPath(company);
  const std::string co = company.code;
  std::vector<DemoRecord> jobs, phases, codes;
  // The key is built apart from the encoded record and must equal the padded field inside it.
  // Widths are 6 for jobs, 2 for phases and 6 for cost codes, so cost code "100" is filed under
  // "100" and three blanks.
  for (const Job& j : DemoJobs(company)) jobs.push_back({jobcost::EncodeJob(j), {Padded(j.Number, 6)}});
  for (const Phase& p : DemoPhases(company)) phases.push_back({jobcost::EncodePhase(p), {Padded(p.Code, 2)}});
  for (const CostCode& c : DemoCostCodes(company)) codes.push_back({jobcost::EncodeCostCode(c), {Padded(c.Code, 6)}});
  // The chain stops at the first failure; files written before it stay on disk.
  return Write(rt, jc + "JCJOBMAS.D" + co, jobs, error) && Write(rt, jc + "JCPHAMAS.D" + co, phases, error) &&
         Write(rt, jc + "JCCOSMAS.D" + co, codes, error);
}

}  // namespace demo
