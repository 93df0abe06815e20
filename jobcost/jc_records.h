// The records of the job-cost files as the job-cost reports cut them: jobs
// (JCJOBMAS), job totals by phase and cost code (JCJOBTOT), phases
// (JCPHAMAS), cost codes (JCCOSMAS), customers (JCCUSMAS), employees
// (JCEMPMAS, or the payroll employee record converted on reading),
// equipment (JCEQUMAS), change orders (JCCHGMAS) and their details
// (JCCHGDET), time card totals (JCTIMTOT) and details (JCTIMDET), and the
// job-cost options record (JCCOMP).
//
// A caller may assume: decoding never reads outside the record (a short
// record reads as blanks and zero bytes); encoding what decoding gave
// gives a record of the file's length back byte for byte, the positions no
// report reads included. Numbers go through the run-time's codec
// (MKI/CVI, MKD/CVD); dates are day numbers of the run-time's calendar.

#ifndef HTA_JOBCOST_JC_RECORDS_H_
#define HTA_JOBCOST_JC_RECORDS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace jobcost {

// Both day numbers the job-cost files use for "no date set": the run-time's
// empty date, and the day number of its earliest date, which older
// job-cost entries leave in an unset date.
inline constexpr std::int16_t kNoDate = -32768;
inline constexpr std::int16_t kNoDateEarliest = -18263;
inline bool IsNoDate(std::int16_t day) { return day == kNoDate || day == kNoDateEarliest; }

// Cost category letters of phases and cost codes.
namespace category {
inline constexpr char kLabor = 'L';
inline constexpr char kMaterial = 'M';
inline constexpr char kEquipment = 'E';
inline constexpr char kSubcontract = 'S';
}  // namespace category
// "LABOR", "MATERIAL", "EQUIPMENT", "SUBCONTRACT", or "OTHER" for any other letter.
std::string CategoryName(char letter);

// ---- Job master (JCJOBMAS, key 1 = job number) ------------------------------
inline constexpr std::size_t kJobLength = 179;
struct Job {
  std::string Number;          // 1-6
  std::string Description;     // 7-31
  std::string Supervisor;      // 32-56
  std::string Customer;        // 57-62
  std::string CustomerPo;      // 63-77
  std::int16_t StartDate = kNoDate;  // 78-79
  std::int16_t DueDate = kNoDate;    // 80-81
  double Billings = 0;         // 82-89
  std::string Unread90 = std::string(3, ' ');  // 90-92
  double Payments = 0;         // 93-100
  double Invoices = 0;         // 101-108
  double TotalCost = 0;        // 109-116
  std::int16_t ChangeOrders = 0;  // 117-118
  double RevisedPrice = 0;     // 119-126
  double OriginalPrice = 0;    // 127-134
  std::int16_t PercentComplete = 0;  // 135-136
  std::int16_t CloseDate = kNoDate;  // 137-138
  std::string Tail = std::string(41, ' ');  // 139-179
  bool Closed() const { return !IsNoDate(CloseDate); }
};
Job DecodeJob(std::string_view record);
std::string EncodeJob(const Job& job);

// ---- Job totals (JCJOBTOT, key 1 = job + phase + cost code) -----------------
inline constexpr std::size_t kJobTotalLength = 50;
struct JobTotal {
  std::string Job;             // 1-6
  std::string Phase;           // 7-8
  std::string CostCode;        // 9-14
  double EstimatedUnits = 0;   // 15-22
  double EstimatedDollars = 0; // 23-30
  double ActualUnits = 0;      // 31-38
  double ActualDollars = 0;    // 39-46
  std::int16_t DueDate = kNoDate;    // 47-48
  std::int16_t PercentComplete = 0;  // 49-50
};
JobTotal DecodeJobTotal(std::string_view record);
std::string EncodeJobTotal(const JobTotal& total);
// The three key orders of the job totals file: job first, phase first,
// cost code first (14 characters each).
std::string JobTotalKey1(const JobTotal& t);
std::string JobTotalKey2(const JobTotal& t);
std::string JobTotalKey3(const JobTotal& t);

// ---- Phase (JCPHAMAS, key 1 = phase code) -----------------------------------
inline constexpr std::size_t kPhaseLength = 49;
struct Phase {
  std::string Code;            // 1-2
  std::string Description;     // 3-27
  char ByCostCode = 'N';       // 28: "Y" = broken down by cost codes
  char Category = ' ';         // 29
  std::string Unit;            // 30-33
  double UnitCost = 0;         // 34-41
  double BillingRate = 0;      // 42-49
};
Phase DecodePhase(std::string_view record);
std::string EncodePhase(const Phase& phase);

// ---- Cost code (JCCOSMAS, key 1 = cost code) --------------------------------
inline constexpr std::size_t kCostCodeLength = 52;
struct CostCode {
  std::string Code;            // 1-6
  std::string Description;     // 7-31
  char Category = ' ';         // 32
  std::string Unit;            // 33-36
  double UnitCost = 0;         // 37-44
  double BillingRate = 0;      // 45-52
};
CostCode DecodeCostCode(std::string_view record);
std::string EncodeCostCode(const CostCode& code);

// ---- Customer (JCCUSMAS, key 1 = customer number) ---------------------------
// The A/R customer file read in its place holds the name at the same place.
inline constexpr std::size_t kCustomerLength = 41;
struct Customer {
  std::string Number;          // 1-6
  std::string Name;            // 7-31
  std::string Tail = std::string(10, ' ');  // 32-41
};
Customer DecodeCustomer(std::string_view record);
std::string EncodeCustomer(const Customer& customer);

// ---- Employee (JCEMPMAS, key 1 = employee code) -----------------------------
inline constexpr std::size_t kEmployeeLength = 53;
struct Employee {
  std::string Code;            // 1-6
  std::string Name;            // 7-31
  char Field32 = ' ';          // 32
  char Field33 = ' ';          // 33
  double HourlyRate = 0;       // 34-41
  char CheckEarnings = 'N';    // 42: "N" = the edit list checks earnings against the rate
  std::string Tail = std::string(11, ' ');  // 43-53
};
Employee DecodeEmployee(std::string_view record);
std::string EncodeEmployee(const Employee& employee);
// The 53-character job-cost employee record made of a payroll employee
// record: code, name, the two status characters, the rate held at 177-180
// (unsigned 32 bits less 2^31, in thousandths), "N", positions 110-120.
std::string EmployeeFromPayroll(std::string_view payroll_record);

// ---- Equipment (JCEQUMAS, key 1 = equipment code) ---------------------------
inline constexpr std::size_t kEquipmentLength = 57;
struct Equipment {
  std::string Code;            // 1-4
  std::string Description;     // 5-29
  std::string Phase;           // 30-31: where the equipment's time is charged
  std::string CostCode;        // 32-37
  double HourlyRate = 0;       // 38-45
  std::string Tail = std::string(12, ' ');  // 46-57
};
Equipment DecodeEquipment(std::string_view record);
std::string EncodeEquipment(const Equipment& equipment);

// ---- Change order header (JCCHGMAS, key 1 = job + change order) -------------
inline constexpr std::size_t kChangeOrderLength = 62;
struct ChangeOrder {
  std::string Job;             // 1-6
  std::string Number;          // 7-12
  std::int16_t Date = kNoDate; // 13-14
  double Amount = 0;           // 15-22
  std::string Reference;       // 23-37
  std::string Description;     // 38-62
};
ChangeOrder DecodeChangeOrder(std::string_view record);
std::string EncodeChangeOrder(const ChangeOrder& order);

// ---- Change order detail (JCCHGDET, key 1 = job + order + phase + cost) -----
inline constexpr std::size_t kChangeDetailLength = 40;
struct ChangeDetail {
  std::string Job;             // 1-6
  std::string Order;           // 7-12
  std::string Phase;           // 13-14
  std::string CostCode;        // 15-20
  std::int16_t NewDueDate = kNoDate;  // 21-22
  std::int16_t NewPercent = 0;        // 23-24
  double UnitsChange = 0;      // 25-32
  double DollarsChange = 0;    // 33-40
};
ChangeDetail DecodeChangeDetail(std::string_view record);
std::string EncodeChangeDetail(const ChangeDetail& detail);

// ---- Time card totals (JCTIMTOT, key 1 = date YYMMDD + employee) ------------
inline constexpr std::size_t kTimeTotalLength = 25;
inline constexpr const char* kEquipmentOnly = "EQPT  ";  // employee code of an equipment-only entry
struct TimeTotal {
  std::int16_t Date = 0;       // 1-2
  std::string Employee;        // 3-8
  double Hours1 = 0;           // 9-16
  double Hours2 = 0;           // 17-24
  char Mark = ' ';             // 25: "V" verified
};
TimeTotal DecodeTimeTotal(std::string_view record);
std::string EncodeTimeTotal(const TimeTotal& total);

// ---- Time card detail (JCTIMDET, key 1 = date + employee, key 2 = date + equipment)
inline constexpr std::size_t kTimeDetailLength = 69;
struct TimeDetail {
  std::int16_t Date = 0;       // 1-2
  std::string Employee;        // 3-8, "EQPT  " for equipment only
  std::string Job;             // 9-14
  std::string Equipment;       // 15-18
  std::string Phase;           // 19-20
  std::string CostCode;        // 21-26
  char Field27 = ' ';          // 27
  char Shift = ' ';            // 28
  std::string Field29 = std::string(8, ' ');  // 29-36
  double BaseRate = 0;         // 37-44
  char HoursType = ' ';        // 45
  double Rate = 0;             // 46-53
  double Hours = 0;            // 54-61
  double Earnings = 0;         // 62-69
};
TimeDetail DecodeTimeDetail(std::string_view record);
std::string EncodeTimeDetail(const TimeDetail& detail);

// ---- Job-cost options (JCCOMP, key "JC") -------------------------------------
// Stored as 255 characters; the reports read the first 121.
inline constexpr std::size_t kOptionsStoredLength = 255;
inline constexpr std::size_t kOptionsReadLength = 121;
struct JcOptions {
  std::string Field3 = std::string(8, ' ');   // 3-10, kept
  std::string Field11 = std::string(8, ' ');  // 11-18, kept
  char MenuReturnFlag = ' ';   // 19: "N" = the program selections after a report
  char Field20 = ' ';          // 20, kept
  char PayrollInterface = 'N';     // 27: "Y" = employees from the payroll file
  char ReceivablesInterface = 'N'; // 29: "Y" = customers from the A/R customer file
  double HoursType1Factor = 0;     // 33-40
  double HoursType2Factor = 0;     // 41-48
  char ShiftKind = ' ';            // 49: "A" amount added, "P" percent
  double Shift2Differential = 0;   // 50-57
  double Shift3Differential = 0;   // 58-65
  std::string ReportOptionFlag = std::string(20, 'N');      // 82-101
  std::string ReportPrinterSetting = std::string(20, ' ');  // 102-121
};
// The options of a record blank-padded to 121; in a multi-user
// installation the report option flags are all "N".
JcOptions DecodeOptions(std::string_view record, bool multi_user);
// The stored 255-character record (key "JC" at 1-2).
std::string EncodeOptions(const JcOptions& options);

}  // namespace jobcost

#endif  // HTA_JOBCOST_JC_RECORDS_H_
