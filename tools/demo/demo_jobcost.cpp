#include "tools/demo/demo_jobcost.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "runtime/dates.h"
#include "runtime/file_services.h"
#include "runtime/text.h"
#include "runtime/value_codec.h"
#include "shared/aplib_fields.h"
#include "runtime/share_block.h"
#include "shared/suite_conventions.h"

namespace demo {

namespace {

using jobcost::CostCode;
using jobcost::Job;
using jobcost::Phase;

std::int16_t Day(const char* mmddyy) { return runtime::DateFromText(mmddyy).value_or(jobcost::kNoDate); }

bool Installed(const DemoCompany& c) {
  const std::size_t at = shared::module::kJC - 1;
  return std::strlen(c.installed) > at && c.installed[at] == shared::module_status::kInstalled;
}

bool Company01(const DemoCompany& c) { return std::string(c.code) == "01"; }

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
  static const char* const kCustomers[] = {"ACME", "BALFWD", "NEARLM", "NOPRNT", "CASH"};
  std::vector<Job> jobs;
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
    std::snprintf(text, sizeof text, "%02d/01/26", 1 + n % 6);
    j.StartDate = Day(text);
    std::snprintf(text, sizeof text, "%02d/%02d/26", 7 + n % 6, 1 + n % 28);
    j.DueDate = Day(text);
    j.RevisedPrice = 1000.00 * (5 + n % 9) + 25.00 * n;
    j.OriginalPrice = j.RevisedPrice - 100.00 * (n % 3);
    j.ChangeOrders = static_cast<std::int16_t>(n % 3 ? 1 : 0);
    j.PercentComplete = static_cast<std::int16_t>(10 * (n % 10));
    j.Billings = j.RevisedPrice * (n % 10) / 10.0;
    j.Invoices = j.Billings;
    j.Payments = j.Billings * 0.75;
    j.TotalCost = j.RevisedPrice * (n % 10) / 12.0 + 0.37 * n;
    if (n % 7 == 0) j.CloseDate = Day("05/29/26");
    jobs.push_back(j);
  }
  return jobs;
}

std::string Padded(const std::string& s, std::size_t n) {
  std::string out = s.substr(0, n);
  out.resize(n, ' ');
  return out;
}

bool Write(runtime::RunTimeShareBlock& rt, const std::string& name, const std::vector<DemoRecord>& records,
           std::string* error) {
  std::string what;
  if (WriteDemoRecords(rt, name, records, &what)) return true;
  *error = what + ": status " + std::to_string(rt.StatusWord) + " " + runtime::LastFileProblem(rt);
  return false;
}

// The job-cost options: company 01 takes its employees from payroll and
// its customers from receivables, company 02 keeps both in job cost.
std::string Options(const DemoCompany& c) {
  jobcost::JcOptions o;
  o.MenuReturnFlag = 'N';
  o.PayrollInterface = Company01(c) ? 'Y' : 'N';
  o.ReceivablesInterface = Company01(c) ? 'Y' : 'N';
  o.HoursType1Factor = 1.5;
  o.HoursType2Factor = 2.0;
  o.ShiftKind = 'P';
  o.Shift2Differential = 10;
  o.Shift3Differential = 15;
  o.ReportPrinterSetting = std::string(20, '1');
  return jobcost::EncodeOptions(o);
}

// Company 02's customers and employees (company 01's are on its A/R and
// payroll files; these stand beside them for an installation without).
std::vector<jobcost::Customer> Customers(const DemoCompany& c) {
  if (Company01(c)) return {{"ACME", "ACME SUPPLY CO. (J/C)", ""}};
  return {{"FERRY1", "CASCO BAY FERRY LINES", ""}, {"HARB01", "PORTLAND HARBOUR TRUST", ""}};
}

std::vector<jobcost::Employee> Employees(const DemoCompany& c) {
  if (Company01(c)) return {};
  return {{"E00010", "MORROW, JOHN", 'A', 'S', 31.50, 'N', ""}, {"E00020", "PIKE, LINDA", 'A', 'H', 24.75, 'N', ""}};
}

std::vector<jobcost::Equipment> EquipmentList() {
  return {{"BH01", "BACKHOE CAT 416", "05", "300", 65.00, ""}, {"TR02", "DUMP TRUCK 10 YD", "05", "300", 48.00, ""}};
}

// Estimates and actuals of a job by phase and cost code: the site
// preparation by cost code, the other phases as a whole ("ALL").
std::vector<jobcost::JobTotal> JobTotals(const DemoCompany& c) {
  struct Line {
    const char* job;
    const char* phase;
    const char* code;
    double est_units, est_dollars, act_units, act_dollars;
    const char* due;
    int percent;
  };
  static constexpr Line k01[] = {
      {"100001", "01", "100", 120, 2700.00, 96, 2160.00, "03/31/26", 80},
      {"100001", "01", "110", 40, 1400.00, 38, 1330.00, "03/31/26", 95},
      {"100001", "01", "300", 60, 3900.00, 44, 2860.00, "03/31/26", 73},
      {"100001", "02", "ALL", 180, 17100.00, 150, 14250.00, "05/15/26", 83},
      {"100001", "03", "ALL", 900, 25650.00, 310, 8835.00, "07/31/26", 34},
      {"100001", "04", "ALL", 1, 18000.00, 0, 5400.00, "08/31/26", 30},
      {"100001", "06", "ALL", 3, 450.00, 3, 450.00, "", 100},
      {"100002", "02", "ALL", 300, 28500.00, 305, 28975.00, "06/30/25", 100},
      {"100002", "03", "ALL", 1200, 34200.00, 1180, 33630.00, "09/30/25", 100},
      {"100002", "05", "ALL", 140, 9100.00, 133, 8645.40, "08/15/25", 100},
      {"100003", "01", "100", 80, 1800.00, 40, 900.00, "07/15/26", 50},
      {"100003", "06", "ALL", 6, 900.00, 6, 940.00, "", 100},
      {"100004", "03", "ALL", 20, 570.00, 18, 513.00, "03/20/26", 90},
      {"100004", "07", "ALL", 0, 0, 1, 387.00, "", 0},
      {"100006", "02", "ALL", 12, 1140.00, 12, 1140.00, "01/10/26", 100},
      {"100007", "01", "300", 80, 5200.00, 112, 7280.00, "05/31/26", 100},
      {"100007", "02", "ALL", 90, 8550.00, 120, 11400.00, "06/30/26", 90},
      {"100007", "05", "ALL", 100, 6500.00, 120, 7820.75, "07/15/26", 85},
  };
  static constexpr Line k02[] = {
      {"TS0001", "02", "ALL", 40, 3800.00, 30, 2850.00, "06/01/26", 75},
      {"TS0001", "03", "ALL", 600, 17100.00, 420, 11970.00, "08/01/26", 70},
      {"TS0001", "05", "ALL", 80, 5200.00, 81, 5290.10, "07/01/26", 100},
      {"TS0002", "04", "ALL", 1, 7420.00, 1, 7420.00, "11/30/25", 100},
      {"TS0003", "01", "100", 40, 900.00, 15, 350.00, "", 5},
  };
  std::vector<jobcost::JobTotal> out;
  for (const Line& l : Company01(c) ? std::span<const Line>(k01) : std::span<const Line>(k02)) {
    out.push_back({l.job, l.phase, l.code, l.est_units, l.est_dollars, l.act_units, l.act_dollars,
                   *l.due ? Day(l.due) : jobcost::kNoDate, static_cast<std::int16_t>(l.percent)});
  }
  return out;
}

std::vector<jobcost::ChangeOrder> ChangeOrders(const DemoCompany& c) {
  if (!Company01(c)) return {{"TS0001", "CO0001", Day("04/20/26"), 3000.00, "HT-LTR-0420", "EXTRA PILING AT SOUTH END"}};
  return {
      {"100001", "CO0001", Day("02/20/26"), 5000.00, "ACME-77", "ADDED PARKING LOT LIGHTING"},
      {"100001", "CO0002", Day("03/18/26"), 3500.00, "ACME-81", "UPGRADED ENTRY DOORS"},
      {"100004", "CO0001", Day("03/02/26"), 200.00, "NG-5A", "REPLACE DOOR TRACK"},
      {"100007", "CO0001", Day("05/05/26"), 500.00, "CR-1190-2", "HEADWALL REPAIR"},
  };
}

std::vector<jobcost::ChangeDetail> ChangeDetails(const DemoCompany& c) {
  if (!Company01(c)) return {{"TS0001", "CO0001", "02", "ALL", Day("06/15/26"), 60, 10, 3000.00}};
  return {
      {"100001", "CO0001", "04", "ALL", Day("09/15/26"), 25, 0, 5000.00},
      {"100001", "CO0002", "03", "ALL", jobcost::kNoDate, 30, 20, 2000.00},
      {"100001", "CO0002", "06", "ALL", jobcost::kNoDate, 100, 1, 1500.00},
      {"100004", "CO0001", "03", "ALL", Day("03/25/26"), 85, 7, 200.00},
      {"100007", "CO0001", "02", "ALL", Day("07/10/26"), 80, 5, 500.00},
  };
}

// Time cards on three dates; equipment is used on the second.
std::vector<jobcost::TimeDetail> TimeCards(const DemoCompany& c) {
  const char* a = Company01(c) ? "100010" : "E00010";
  const char* b = Company01(c) ? "100020" : "E00020";
  const char* job = Company01(c) ? "100001" : "TS0001";
  const char* other = Company01(c) ? "100007" : "TS0003";
  const double rate_a = Company01(c) ? 25.00 : 31.50, rate_b = Company01(c) ? 30.00 : 24.75;
  const auto card = [&](const char* date, const char* emp, const char* j, const char* equip, const char* phase,
                        const char* code, char shift, double base, char type, double hours) {
    jobcost::TimeDetail d;
    d.Date = Day(date);
    d.Employee = emp;
    d.Job = j;
    d.Equipment = equip;
    d.Phase = phase;
    d.CostCode = code;
    d.Shift = shift;
    d.BaseRate = base;
    d.HoursType = type;
    double r = base;
    if (shift == '2') r *= 1.10;
    if (type == '1') r *= 1.5;
    d.Rate = r;
    d.Hours = hours;
    d.Earnings = r * hours;
    return d;
  };
  return {
      card("04/06/26", a, job, "", "01", "100", '1', rate_a, ' ', 8),
      card("04/06/26", b, job, "", "03", "ALL", '1', rate_b, ' ', 6),
      card("04/06/26", b, other, "", "02", "ALL", '1', rate_b, ' ', 2),
      card("04/07/26", a, job, "BH01", "05", "ALL", '2', rate_a, ' ', 8),
      card("04/07/26", b, other, "TR02", "05", "ALL", '1', rate_b, '1', 3),
      card("04/07/26", jobcost::kEquipmentOnly, other, "BH01", "05", "ALL", ' ', 65.00, ' ', 4),
      card("04/08/26", a, job, "", "03", "ALL", '1', rate_a, ' ', 8),
  };
}

}  // namespace

std::vector<Job> DemoJobs(const DemoCompany& company) {
  std::vector<Job> jobs;
  if (Company01(company)) {
    for (const DemoJob& d : kJobs01) jobs.push_back(FromDemo(d));
    // An open job whose close date holds the other "no date" value.
    jobs[2].CloseDate = jobcost::kNoDateEarliest;
    for (Job& j : ServiceContracts()) jobs.push_back(j);
  } else {
    for (const DemoJob& d : kJobs02) jobs.push_back(FromDemo(d));
  }
  return jobs;
}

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

std::string JobCostPath(const DemoCompany& c) {
  return std::string("C:\\CO") + c.code + "\\" + std::string(shared::ModuleCodeOf(shared::module::kJC)) + "\\";
}

bool BuildJobCostDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& company, std::string* error) {
  if (!Installed(company)) return true;
  const std::string jc = JobCostPath(company);
  const std::string co = company.code;
  std::vector<DemoRecord> jobs, phases, codes;
  for (const Job& j : DemoJobs(company)) jobs.push_back({jobcost::EncodeJob(j), {Padded(j.Number, 6)}});
  for (const Phase& p : DemoPhases(company)) phases.push_back({jobcost::EncodePhase(p), {Padded(p.Code, 2)}});
  for (const CostCode& c : DemoCostCodes(company)) codes.push_back({jobcost::EncodeCostCode(c), {Padded(c.Code, 6)}});
  if (!(Write(rt, jc + "JCJOBMAS.D" + co, jobs, error) && Write(rt, jc + "JCPHAMAS.D" + co, phases, error) &&
        Write(rt, jc + "JCCOSMAS.D" + co, codes, error))) {
    return false;
  }

  std::vector<DemoRecord> totals, customers, employees, equipment, orders, details, cards, card_totals;
  for (const jobcost::JobTotal& t : JobTotals(company)) {
    totals.push_back({jobcost::EncodeJobTotal(t), {jobcost::JobTotalKey1(t), jobcost::JobTotalKey2(t),
                                                   jobcost::JobTotalKey3(t)}});
  }
  for (const jobcost::Customer& c : Customers(company)) {
    customers.push_back({jobcost::EncodeCustomer(c), {Padded(c.Number, 6)}});
  }
  for (const jobcost::Employee& e : Employees(company)) {
    employees.push_back({jobcost::EncodeEmployee(e), {Padded(e.Code, 6)}});
  }
  for (const jobcost::Equipment& e : EquipmentList()) {
    equipment.push_back({jobcost::EncodeEquipment(e), {Padded(e.Code, 4)}});
  }
  for (const jobcost::ChangeOrder& o : ChangeOrders(company)) {
    orders.push_back({jobcost::EncodeChangeOrder(o), {Padded(o.Job, 6) + Padded(o.Number, 6)}});
  }
  for (const jobcost::ChangeDetail& d : ChangeDetails(company)) {
    details.push_back(
        {jobcost::EncodeChangeDetail(d), {Padded(d.Job, 6) + Padded(d.Order, 6) + Padded(d.Phase, 2) + Padded(d.CostCode, 6)}});
  }
  // The cards' keys as the rebuild makes them (date as YYMMDD); the
  // totals of each date and employee, not yet verified.
  std::map<std::string, jobcost::TimeTotal> by_card;
  for (const jobcost::TimeDetail& d : TimeCards(company)) {
    const std::string day = shared::DateKey(runtime::MKI(d.Date));
    const std::string equipment_key = runtime::TrimBlanks(d.Equipment).empty() ? "" : day + Padded(d.Equipment, 4);
    cards.push_back({jobcost::EncodeTimeDetail(d), {day + Padded(d.Employee, 6), equipment_key}});
    jobcost::TimeTotal& t = by_card[day + Padded(d.Employee, 6)];
    t.Date = d.Date;
    t.Employee = d.Employee;
    t.Hours1 += d.Hours;
    t.Hours2 += d.Hours;
  }
  for (const auto& [key, t] : by_card) card_totals.push_back({jobcost::EncodeTimeTotal(t), {key}});
  return Write(rt, jc + "JCJOBTOT.D" + co, totals, error) && Write(rt, jc + "JCCUSMAS.D" + co, customers, error) &&
         Write(rt, jc + "JCEMPMAS.D" + co, employees, error) && Write(rt, jc + "JCEQUMAS.D" + co, equipment, error) &&
         Write(rt, jc + "JCCHGMAS.D" + co, orders, error) && Write(rt, jc + "JCCHGDET.D" + co, details, error) &&
         Write(rt, jc + "JCTIMDET.D" + co, cards, error) && Write(rt, jc + "JCTIMTOT.D" + co, card_totals, error) &&
         Write(rt, jc + "JCCOMP.D" + co, {{Options(company), {"JC"}}}, error);
}

}  // namespace demo
