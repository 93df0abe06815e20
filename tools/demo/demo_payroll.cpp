#include "tools/demo/demo_payroll.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/pr941_calc.h"
#include "payroll/pr_records.h"
#include "payroll/prlib.h"
#include "runtime/dates.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"

namespace demo {

namespace {

constexpr const char* kGeneration = "01";
// The Yonkers local taxes follow the last state of the tax file.
constexpr int kYonkersResident = 57;
constexpr int kYonkersNonResident = 58;
// California's state disability insurance, an other-withholding record
// after them; the California employee pays it from tax slot 3.
constexpr int kCaliforniaSDI = 59;
constexpr int kTaxRecords = 59;

struct Employee {
  const char* id;
  const char* name;
  const char* street;
  const char* city_state;
  const char* zip;
  const char* ssn;
  const char* department;
  const char* hired;
  const char* fica_status;  // "!" not liable to FICA, blank liable
  bool statutory;
  bool deceased;
  const char* state;  // the state of tax slot 1, "" for an employee who pays no state tax
  char state_marker;  // its marker: blank, or Louisiana's withholding status
  int local;          // the local tax record after the state's slot (slot 1 without a state), 0 for none
  double quarter_regular;
  double year_regular;
  double year_tips;
  double uncollected_tip_tax;
  double year_other1;
};

constexpr Employee kEmployees[] = {
    {"100010", "Baker, Alice M.", "14 Palisade Avenue", "Yonkers, NY", "10701-2231", "101-22-3333", "01", "02/01/21",
     " ", false, false, "NY", ' ', kYonkersResident, 9750.00, 9750.00, 0, 0, 500.00},
    {"100020", "Dunn, Carl R.", "800 Wilshire Blvd", "Los Angeles, CA", "90017-1102", "202-33-4444", "01",
     "06/15/18", " ", false, false, "CA", ' ', 0, 60000.00, 60000.00, 0, 0, 2500.00},
    {"100030", "Frost, Edna", "22 Woodward Ave", "Detroit, MI", "48226-0012", "303-44-5555", "02", "09/01/22", "!",
     false, false, "MI", ' ', 0, 7200.00, 7200.00, 0, 0, 0},
    {"100040", "Hill, George T.", "5 Burnside St", "Portland, OR", "97204-3300", "404-55-6666", "02", "03/10/15",
     " ", true, true, "OR", ' ', 0, 4100.00, 4100.00, 0, 0, 0},
    {"100050", "Jones, Irene", "310 Bourbon Street", "New Orleans, LA", "70130-2200", "505-66-7777", "01",
     "11/20/23", " ", false, false, "LA", 'A', 0, 5200.00, 5200.00, 3100.00, 41.25, 0},
    // New York's wage file: one who works in Yonkers and lives out of the
    // state, paying the Yonkers non-resident tax and no state tax, and one
    // whose name was entered first name first, ending in JR.
    {"100070", "Ortiz, Paul", "9 Mason Street", "Greenwich, CT", "06830-5511", "707-88-9999", "02", "05/04/20",
     " ", false, false, "", ' ', kYonkersNonResident, 6300.00, 6300.00, 0, 0, 0},
    {"100080", "Thomas A. Reed JR", "120 State Street", "Albany, NY", "12207-1410", "808-99-1111", "02",
     "08/17/19", " ", false, false, "NY", ' ', 0, 8450.00, 8450.00, 0, 0, 300.00},
};

// Employees who also worked in other states during the year: each such
// state's tax is withheld in a tax slot of its own, so that every state with
// a W-2 wage file has an employee with state wages and tax. Each state
// withholds at its own rate, so no two of an employee's state taxes agree.
struct OtherStateSlot {
  const char* id;
  int slot;
  const char* state;
  double rate;  // of the employee's wages
};
constexpr OtherStateSlot kOtherStateSlots[] = {
    {"100030", 2, "WI", 0.0354}, {"100030", 3, "MN", 0.0535}, {"100040", 2, "ID", 0.0310},
    {"100040", 3, "CO", 0.0440}, {"100050", 2, "MS", 0.0300}, {"100050", 3, "OK", 0.0250},
    {"100080", 2, "ME", 0.0580}, {"100080", 3, "MD", 0.0480},
};

void AddOtherStateSlots(std::string_view id, double wages, payroll::EmployeeMaster& m, payroll::EmployeeAmounts& a) {
  for (const OtherStateSlot& o : kOtherStateSlots) {
    if (id != o.id) continue;
    m.SetTaxSlot(o.slot, payroll::StateTaxRecordNumber(o.state), ' ');
    a.SetQuarterToDate(payroll::amount::kTaxSlot1 + o.slot - 1, wages * o.rate);
    a.SetYearToDate(payroll::amount::kTaxSlot1 + o.slot - 1, wages * o.rate);
  }
}

// The states whose tax records the demo fills: every state with a W-2
// wage-file writer.
constexpr const char* kWriterStates[] = {"MI", "MN", "OK", "ME", "MS", "CO", "WI",
                                         "OR", "MD", "ID", "CA", "LA", "NY"};

struct Writer {
  runtime::RunTimeShareBlock& rt;
  std::string error;

  bool Fail(const std::string& what) {
    error = what + ": status " + std::to_string(rt.StatusWord) +
            (runtime::LastFileProblem(rt).empty() ? "" : " (" + runtime::LastFileProblem(rt) + ")");
    return false;
  }

  // Creates the keyed file `name` afresh from the catalogue and opens it
  // alone in slot 1.
  bool Create(const std::string& name) {
    runtime::CloseFiles(rt);
    rt.Files.NewFile = runtime::NewFileDefinition{name, {}};
    runtime::CreateDataFile(rt);
    if (rt.StatusWord != 0) return Fail("creating " + name);
    for (auto& slot : rt.Files.slots) slot = runtime::FileSlotEntry{};
    rt.Files.slots[1].SlotFileName = name;
    rt.Files.slots[1].SlotOpenMode = runtime::open_mode::kExclusive;
    if (runtime::OpenNamedFile(rt).status != 0) return Fail("opening " + name);
    rt.Files.FileSlot = 1;
    return true;
  }

  bool Add(const std::string& record, const std::string& key1, const std::string& key2 = {}) {
    runtime::FileSlotEntry& slot = rt.Files.slots[1];
    slot.SlotKeyNumber = 1;
    slot.SlotKey = key1;
    slot.SlotRecord = record;
    runtime::RecordAdd(rt);
    if (rt.StatusWord != 0) return Fail("adding " + key1 + " to " + slot.SlotFileName);
    if (!key2.empty()) {
      runtime::KeyEntryInsert(rt, 2, key2, slot.SlotRecordPos);
      if (rt.StatusWord != 0) return Fail("adding key 2 of " + key1);
    }
    return true;
  }
};

std::string Path(const DemoCompany& c) { return std::string("C:\\CO") + c.code + "\\PR\\"; }

std::int16_t Day(const char* mmddyy) { return runtime::DateFromText(mmddyy).value_or(-32768); }

// ---- The quarter's reports: deposits, unemployment limits ------------------

// Wages of the year before this payroll's records that count towards the
// unemployment limits (packed at 240 federal and 244 state): Frost was paid
// past both limits before the quarter.
struct EarlierUnemploymentWages {
  const char* id;
  double federal;
  double state;
};
constexpr EarlierUnemploymentWages kEarlierUnemploymentWages[] = {{"100030", 8000.00, 8000.00}};

void AddEarlierUnemploymentWages(payroll::EmployeeAmounts& a, const char* id) {
  for (const EarlierUnemploymentWages& x : kEarlierUnemploymentWages) {
    if (std::string(x.id) != id) continue;
    a.SetAmountAt(240, x.federal);
    a.SetAmountAt(244, x.state);
  }
}

// The unemployment settings of the tax file: the FUTA rate (6.2%) and limit
// (7,000.00) on the federal record, a limit of 9,000.00, a rate of 2.7% and
// an unemployment ID on each state record.
void AddUnemploymentSettings(std::string& r, int n) {
  if (n == payroll::kFederalTaxRecord) {
    payroll::PutField(r, 140, 4, payroll::PrPackAmount(0.062 * 10000));
    payroll::PutField(r, 144, 4, payroll::PrPackAmount(7000.00));
    return;
  }
  if (payroll::FieldAt(r, 33, 1) == "S") {
    payroll::PutField(r, 150, 4, payroll::PrPackAmount(9000.00));
    payroll::PutField(r, 154, 4, payroll::PrPackAmount(0.027 * 10000));
    payroll::PutField(r, 158, 15, payroll::FieldAt(r, 2, 2) + "-UI-" + std::to_string(4400 + n));
  }
}

// The pays of the quarter in the transaction file: federal income tax and
// FICA withheld (the employer's FICA the same) and advance EIC. The pay
// dates' liabilities: January 200.00 and 250.00 (under 500.00, carried
// over), February 600.00 and 400.00 (deposited at the month's end), March
// 1,700.00 and 1,300.00 (exactly 3,000.00 undeposited: due within three
// banking days) and 350.00 (under 500.00 at the quarter's end).
struct DemoPay {
  const char* id;
  const char* date;
  double income_tax;
  double fica;
  double eic;
};
constexpr DemoPay kDemoPays[] = {
    {"100010", "01/09/26", 60.00, 40.00, 0},   {"100020", "01/09/26", 30.00, 15.00, 0},
    {"100010", "01/23/26", 70.00, 45.00, 0},   {"100020", "01/23/26", 40.00, 25.00, 0},
    {"100010", "02/06/26", 200.00, 100.00, 0}, {"100020", "02/06/26", 100.00, 50.00, 0},
    {"100010", "02/20/26", 100.00, 50.00, 0},  {"100050", "02/20/26", 100.00, 50.00, 0},
    {"100010", "03/06/26", 500.00, 250.00, 0}, {"100020", "03/06/26", 300.00, 200.00, 0},
    {"100020", "03/13/26", 700.00, 300.00, 0}, {"100040", "03/27/26", 170.00, 100.00, 20.00},
};

bool TransactionFile(Writer& w, const DemoCompany& c) {
  if (!w.Create(Path(c) + "PRTRN.D" + c.code)) return false;
  for (const DemoPay& p : kDemoPays) {
    const std::string r = payroll::NewPayTransaction(p.id, Day(p.date), payroll::WholeCents(p.income_tax), payroll::WholeCents(p.fica),
                                                     payroll::WholeCents(p.fica), payroll::WholeCents(p.eic));
    if (!w.Add(r, payroll::FieldAt(r, 1, 7))) return false;
  }
  return true;
}

bool OptionsFile(Writer& w, const DemoCompany& c) {
  payroll::PayrollOptions o{std::string(payroll::kOptionsRecordLength, ' ')};
  payroll::PutField(o.record, 1, 2, "PR");
  payroll::PutField(o.record, 19, 1, "N");
  payroll::PutField(o.record, 23, 2, kGeneration);
  payroll::PutField(o.record, 25, 2, "00");
  payroll::PutField(o.record, 27, 1, "Y");
  payroll::PutField(o.record, 33, 1, "Y");
  payroll::PutField(o.record, 61, 1, "Y");
  payroll::PutField(o.record, 270, 24, "BONUS   VACATIONHOLIDAY ");
  payroll::PutField(o.record, 294, 3, "YYN");
  return w.Create(Path(c) + "PRCOMP.D" + c.code) && w.Add(o.record, "PR");
}

// ---- The payroll summary's cases ------------------------------------------------------
// Hours and leave on the employees above, so that every section of the
// summary carries figures, and one more employee: overtime, commissions, an
// EIC advance and deductions, who left in February (inactive on the report
// date).

struct SummaryFigures {
  const char* id;
  double regular_hours;  // quarter = year, as for the wages
  double overtime1_hours;
  double other_deductions;
  double sick_accrued, sick_used, vacation_accrued, vacation_used;
};

constexpr SummaryFigures kSummaryFigures[] = {
    {"100010", 480.00, 12.50, 35.00, 24.00, 8.00, 40.00, 16.00},
    {"100020", 520.00, 0, 0, 24.00, 0, 40.00, 24.00},
    {"100030", 360.00, 6.00, 12.75, 16.00, 4.00, 24.00, 0},
    {"100040", 240.00, 0, 0, 8.00, 8.00, 16.00, 8.00},
    {"100050", 416.00, 20.25, 0, 16.00, 0, 24.00, 0},
    {"100070", 420.00, 0, 0, 16.00, 0, 24.00, 8.00},
    {"100080", 480.00, 4.00, 0, 24.00, 4.00, 40.00, 0},
};

void AddSummaryFigures(std::string_view id, payroll::EmployeeAmounts& a) {
  for (const SummaryFigures& f : kSummaryFigures) {
    if (id != f.id) continue;
    for (const bool quarter : {true, false}) {
      const auto set = [&](int j, double v) { quarter ? a.SetQuarterToDate(j, v) : a.SetYearToDate(j, v); };
      set(21, f.regular_hours);
      set(22, f.overtime1_hours);
    }
    a.SetAmountAt(280, f.other_deductions);
    a.SetAmountAt(284, f.other_deductions);
    a.SetAmountAt(257, f.sick_accrued);
    a.SetAmountAt(261, f.sick_used);
    a.SetAmountAt(270, f.vacation_accrued);
    a.SetAmountAt(274, f.vacation_used);
  }
}

bool InactiveEmployee(Writer& w) {
  const char* id = "100060";
  payroll::EmployeeMaster m{payroll::NewEmployeeRecord(id, payroll::kMasterRecord)};
  payroll::PutField(m.record, 8, 24, "Lopez, Maria C.");
  payroll::PutField(m.record, 32, 24, "41 Grand River Ave");
  payroll::PutField(m.record, 80, 20, "Detroit, MI");
  payroll::PutField(m.record, 100, 10, "48226-0440");
  payroll::PutField(m.record, 110, 11, "606-77-8888");
  payroll::PutField(m.record, 154, 2, runtime::MKI(Day("04/01/24")));
  payroll::PutField(m.record, 156, 2, runtime::MKI(Day("02/27/26")));
  payroll::PutField(m.record, 168, 5, "NNNNN");
  payroll::PutField(m.record, 175, 2, "02");
  payroll::PutField(m.record, 323, 2, "NN");
  m.SetTaxSlot(1, payroll::StateTaxRecordNumber("MI"), ' ');

  payroll::EmployeeAmounts a{payroll::NewEmployeeRecord(id, payroll::kAmountsRecord)};
  const double regular = 3120.00, overtime = 234.00, commissions = 410.00;
  for (const bool quarter : {true, false}) {
    const auto set = [&](int j, double v) { quarter ? a.SetQuarterToDate(j, v) : a.SetYearToDate(j, v); };
    set(payroll::amount::kRegular, regular);
    set(payroll::amount::kOvertime1, overtime);
    set(payroll::amount::kCommissions, commissions);
    set(payroll::amount::kEIC, 52.00);
    set(payroll::amount::kFICA, 287.95);
    set(payroll::amount::kFederalWithholding, 301.20);
    set(payroll::amount::kTaxSlot1, 150.56);
    set(payroll::amount::kDeduction1, 90.00);
    set(payroll::amount::kDeduction1 + 1, 188.20);
    set(21, 312.00);
    set(22, 15.00);
  }
  a.SetWeeks(800, 800);
  a.SetAmountAt(257, 12.00);
  a.SetAmountAt(261, 12.00);
  a.SetAmountAt(270, 20.00);
  a.SetAmountAt(274, 20.00);
  return w.Add(m.record, payroll::EmployeeKey(id, payroll::kMasterRecord), m.SecondKey()) &&
         w.Add(payroll::NewEmployeeRecord(id, payroll::kDeductionMarksRecord),
               payroll::EmployeeKey(id, payroll::kDeductionMarksRecord)) &&
         w.Add(a.record, payroll::EmployeeKey(id, payroll::kAmountsRecord));
}

bool EmployeeFile(Writer& w, const DemoCompany& c) {
  if (!w.Create(Path(c) + "PR" + kGeneration + "EMP.D" + c.code)) return false;
  // The control record: 26 packed zeros from 12, then month, quarter and
  // year of the first payroll's month (March 2026: the first quarter).
  std::string control(payroll::kEmployeeRecordLength, ' ');
  for (int i = 0; i < 26; ++i) payroll::PutField(control, 12 + 4 * static_cast<std::size_t>(i), 4, payroll::PrPackAmount(0));
  payroll::PutField(control, 116, 2, runtime::MKI(3));
  payroll::PutField(control, 118, 2, runtime::MKI(1));
  payroll::PutField(control, 120, 2, runtime::MKI(26));
  std::int32_t at = 0;
  runtime::RecordAppend(w.rt, w.rt.Files.slots[1].SlotHandle, control, &at);
  if (w.rt.StatusWord != 0) return w.Fail("writing the employee control record");

  for (const Employee& e : kEmployees) {
    payroll::EmployeeMaster m{payroll::NewEmployeeRecord(e.id, payroll::kMasterRecord)};
    payroll::PutField(m.record, 8, 24, e.name);
    payroll::PutField(m.record, 32, 24, e.street);
    payroll::PutField(m.record, 80, 20, e.city_state);
    payroll::PutField(m.record, 100, 10, e.zip);
    payroll::PutField(m.record, 110, 11, e.ssn);
    payroll::PutField(m.record, 154, 2, runtime::MKI(Day(e.hired)));
    payroll::PutField(m.record, 168, 5, std::string(e.statutory ? "Y" : "N") + (e.deceased ? "Y" : "N") + "NNN");
    payroll::PutField(m.record, 175, 2, e.department);
    payroll::PutField(m.record, 187, 1, e.fica_status);
    payroll::PutField(m.record, 323, 2, "NN");
    const bool pays_state = e.state[0] != '\0';
    const int local_slot = pays_state ? 2 : 1;
    if (pays_state) m.SetTaxSlot(1, payroll::StateTaxRecordNumber(e.state), e.state_marker);
    if (e.local != 0) m.SetTaxSlot(local_slot, e.local, ' ');
    const bool pays_sdi = std::string_view(e.state) == "CA";
    if (pays_sdi) m.SetTaxSlot(3, kCaliforniaSDI, ' ');

    payroll::EmployeeAmounts a{payroll::NewEmployeeRecord(e.id, payroll::kAmountsRecord)};
    const double wages = e.year_regular + e.year_tips + e.year_other1;
    const double fica_wages = e.fica_status[0] == ' ' ? (wages > 53400.00 ? 53400.00 : wages) : 0.0;
    a.SetQuarterToDate(payroll::amount::kRegular, e.quarter_regular);
    a.SetYearToDate(payroll::amount::kRegular, e.year_regular);
    a.SetQuarterToDate(payroll::amount::kTips, e.year_tips);
    a.SetYearToDate(payroll::amount::kTips, e.year_tips);
    a.SetQuarterToDate(payroll::amount::kOtherEarnings1, e.year_other1);
    a.SetYearToDate(payroll::amount::kOtherEarnings1, e.year_other1);
    for (const bool quarter : {true, false}) {
      const auto set = [&](int j, double v) { quarter ? a.SetQuarterToDate(j, v) : a.SetYearToDate(j, v); };
      set(payroll::amount::kFICA, fica_wages * 0.062 + wages * 0.0145 - e.uncollected_tip_tax);
      set(payroll::amount::kFederalWithholding, wages * 0.12);
      if (pays_state) set(payroll::amount::kTaxSlot1, wages * 0.04);
      // The Yonkers non-resident tax is 0.5% of the wages; the demo's other
      // local taxes take 1.61%.
      const double local_rate = e.local == kYonkersNonResident ? 0.005 : 0.0161;
      if (e.local != 0) set(payroll::amount::kTaxSlot1 + local_slot - 1, wages * local_rate);
      if (pays_sdi) set(payroll::amount::kTaxSlot1 + 2, wages * 0.009);
    }
    a.SetWeeks(1000, 1000);
    a.SetAmountAt(212, e.uncollected_tip_tax);
    AddEarlierUnemploymentWages(a, e.id);
    AddSummaryFigures(e.id, a);
    AddOtherStateSlots(e.id, wages, m, a);

    if (!w.Add(m.record, payroll::EmployeeKey(e.id, payroll::kMasterRecord), m.SecondKey()) ||
        !w.Add(payroll::NewEmployeeRecord(e.id, payroll::kDeductionMarksRecord),
               payroll::EmployeeKey(e.id, payroll::kDeductionMarksRecord)) ||
        !w.Add(a.record, payroll::EmployeeKey(e.id, payroll::kAmountsRecord))) {
      return false;
    }
  }
  return InactiveEmployee(w);
}

// Tax record n of the demo's tax file.
std::string TaxRecord(int n) {
  std::string r(payroll::kTaxRecordLength, ' ');
  if (n == payroll::kDeductionsTaxRecord) {
    const char* names[] = {"HEALTH", "401K", "UNION", "LOAN", "PARKING", "CHARITY"};
    for (std::size_t i = 0; i < 6; ++i) {
      payroll::PutField(r, 17 * i + 1, 8, names[i]);
      // 401(k) is not subject to federal income tax, health to neither.
      payroll::PutField(r, 104 + 4 * i, 2, i == 0 ? "NN" : i == 1 ? "YN" : "YY");
    }
  } else if (n == payroll::kFederalTaxRecord) {
    payroll::PutField(r, 2, 12, "37-1234567");
    payroll::PutField(r, 14, 4, "YYYY");
    payroll::PutField(r, 19, 3, "YYY");
    payroll::PutField(r, 95, 4, payroll::PrPackAmount(0.062 * 10000));
    payroll::PutField(r, 136, 4, payroll::PrPackAmount(53400.00));
  } else if (n == kCaliforniaSDI) {
    payroll::PutField(r, 2, 10, "CA SDI");
    payroll::PutField(r, 12, 15, "CA-SDI-880059");
    payroll::PutField(r, 33, 1, "E");
    payroll::PutField(r, 36, 8, "YYYYYYYY");
  } else if (n == kYonkersResident || n == kYonkersNonResident) {
    payroll::PutField(r, 2, 10, n == kYonkersResident ? "YONKERS R" : "YONKERS NR");
    payroll::PutField(r, 12, 15, "YK-449213");
    payroll::PutField(r, 33, 1, "L");
    payroll::PutField(r, 36, 8, "YYYYYYYY");
  } else {
    for (const char* state : kWriterStates) {
      if (payroll::StateTaxRecordNumber(state) != n) continue;
      payroll::PutField(r, 2, 10, std::string(state) + " STATE");
      payroll::PutField(r, 12, 15, std::string(state) + "-" + std::to_string(880000 + n));
      payroll::PutField(r, 33, 1, "S");
      // Mississippi does not count tips (earning 4) as state wages.
      payroll::PutField(r, 36, 8, std::string_view(state) == "MS" ? "YYYYNYYY" : "YYYYYYYY");
      payroll::PutField(r, 192, 1, "N");
    }
  }
  AddUnemploymentSettings(r, n);
  return r;
}

// The tax file: a relative file of 192-character records, record n at
// byte (n - 1) x 192.
bool TaxFile(Writer& w, const DemoCompany& c) {
  const std::string name = Path(c) + "PRTAX.D" + c.code;
  constexpr int kNumber = 2;
  runtime::OpenNumberedFile(w.rt, kNumber, name, 'O');
  if (w.rt.StatusWord != 0) return w.Fail("creating " + name);
  std::FILE* out = runtime::NumberedFile(w.rt, kNumber);
  for (int n = 1; n <= kTaxRecords; ++n) {
    const std::string r = TaxRecord(n);
    std::fwrite(r.data(), 1, r.size(), out);
  }
  const int numbers[] = {kNumber};
  runtime::CloseFileList(w.rt, numbers);
  if (w.rt.StatusWord != 0) return w.Fail("writing " + name);
  return true;
}

}  // namespace

bool BuildPayrollDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& company, std::string* error) {
  if (company.installed[5] != 'Y') return true;
  Writer w{rt, {}};
  const bool ok = OptionsFile(w, company) && EmployeeFile(w, company) && TaxFile(w, company) &&
                  TransactionFile(w, company);
  runtime::CloseFiles(rt);
  if (!ok) *error = w.error;
  return ok;
}

}  // namespace demo
