// The payroll records as the payroll report programs read them: the options
// record (PRCOMP.D), the G/L options record the payroll programs take from
// the general ledger, the employee file's three records per employee and its
// control record, the tax file's records by number, and the shared list of
// two-letter state codes that places each state's record in the tax file.
//
// Records stay the byte strings the files hold; the accessors below read
// (and, where a payroll program writes, set) one field by its 1-based
// position, so that every module names a field once and in words.
//
// A caller may assume: a getter never fails on a short record (missing
// characters read as blanks, missing amounts as 0); a setter changes only
// its own field's characters, padding a short record with blanks first.

#ifndef HTA_PAYROLL_PR_RECORDS_H_
#define HTA_PAYROLL_PR_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace payroll {

// Record lengths, as the catalogue defines the files.
inline constexpr std::size_t kOptionsRecordLength = 400;
inline constexpr std::size_t kEmployeeRecordLength = 368;
inline constexpr std::size_t kTaxRecordLength = 192;
inline constexpr std::size_t kTransactionRecordLength = 128;

// The characters at 1-based `position`, `length` long; blanks past the end.
std::string FieldAt(std::string_view record, std::size_t position, std::size_t length);
// Writes `value` (cut or blank-padded to `length`) at `position`.
void PutField(std::string& record, std::size_t position, std::size_t length, std::string_view value);

// ---- Options record (PRCOMP.D + company, key "PR") ---------------------------

struct PayrollOptions {
  std::string record;

  std::string Kept3() const { return FieldAt(record, 3, 8); }
  std::string Kept11() const { return FieldAt(record, 11, 8); }
  // "N": after a task the payroll program selections are shown (block
  // position 18 of the other programs).
  std::string MenuReturnFlag() const { return FieldAt(record, 19, 1); }
  std::string Kept20() const { return FieldAt(record, 20, 3); }
  // Two digits, zero-filled: the generation of the employee file's name.
  std::string GenerationCode() const { return FieldAt(record, 23, 2); }
  std::int16_t Field25() const;  // a 2-byte integer held as two digits
  bool PostsToGL() const { return FieldAt(record, 27, 1) != "N"; }
  bool UsesDepartments() const { return FieldAt(record, 33, 1) == "Y"; }
  bool MarksTips() const { return FieldAt(record, 61, 1) == "Y"; }
  // Other earnings i = 1-3: name (8 characters) and mark.
  std::string OtherEarningName(int i) const;
  std::string OtherEarningMark(int i) const;
  std::string KeptSettings() const { return FieldAt(record, 344, 20); }
};

// ---- G/L options record (GLCOMP.D + company, key "GL") -----------------------

struct GLOptions {
  std::string record;

  std::string GenerationCode() const { return FieldAt(record, 23, 2); }
  // Number of G/L periods (two digits).
  std::int16_t Periods() const;
};

// ---- Employee file (PR + generation + EMP.D + company) -----------------------

// The record digit at position 7 of each of an employee's three records.
inline constexpr char kMasterRecord = '0';
inline constexpr char kDeductionMarksRecord = '1';
inline constexpr char kAmountsRecord = '2';

// Key 1: the employee ID (6) and the record digit.
std::string EmployeeKey(std::string_view id, char record_digit);

// The employee's tax slots 1-4 on the master record.
inline constexpr int kTaxSlots = 4;
// The statuses of position 187 that make an employee not liable to FICA.
inline constexpr std::string_view kNoFICAStatuses = "!@#&";
// Position 194 after the employee's W-2 was printed.
inline constexpr char kW2Printed = '7';

struct EmployeeMaster {
  std::string record;

  std::string Id() const { return FieldAt(record, 1, 6); }
  std::string Name() const { return FieldAt(record, 8, 24); }
  std::string Address1() const { return FieldAt(record, 32, 24); }
  std::string Address2() const { return FieldAt(record, 56, 24); }
  std::string CityState() const { return FieldAt(record, 80, 20); }
  std::string Zip() const { return FieldAt(record, 100, 10); }
  std::string SocialSecurityNumber() const { return FieldAt(record, 110, 11); }
  std::int16_t HireDate() const;         // day number
  std::int16_t TerminationDate() const;  // day number; -32768 none
  bool Statutory() const { return FieldAt(record, 168, 1) == "Y"; }
  bool Deceased() const { return FieldAt(record, 169, 1) == "Y"; }
  // Marks 170-172 read by the W-2 modules (i = 1-3).
  std::string W2Mark(int i) const;
  // Two characters at 175-176, characters 7-8 of key 2.
  std::string Department() const { return FieldAt(record, 175, 2); }
  // The hourly rate the job-cost programs read: the packed form of 177-180
  // divided by 1000.
  double JobCostRate() const;
  std::string FICAStatus() const { return FieldAt(record, 187, 1); }
  bool LiableToFICA() const;
  bool W2Printed() const { return FieldAt(record, 194, 1)[0] == kW2Printed; }
  // Tax slot s = 1-4: the tax-file record number (the code of its first
  // character) and its marker ("*" = not in use; for Louisiana the
  // withholding status letter).
  int TaxSlotRecord(int s) const;
  char TaxSlotMarker(int s) const;
  bool TaxSlotInUse(int s) const { return TaxSlotMarker(s) != '*'; }
  bool PensionPlan() const { return FieldAt(record, 323, 1) == "Y"; }
  bool DeferredCompensation() const { return FieldAt(record, 324, 1) == "Y"; }

  void SetW2Printed() { PutField(record, 194, 1, std::string(1, kW2Printed)); }
  void SetTaxSlot(int s, int tax_record, char marker);

  // Key 2 as the payroll programs keep it: ID, 175-176, 194-196, 210, 224,
  // 238 and 153. Its ninth character is the W-2 mark, so marking an
  // employee changes the key: the entry is removed and added again.
  std::string SecondKey() const;
};

// Record "1": the mark of deduction d (1-6) for tax slot s (1-4); "N"
// takes the deduction out of that tax's wages.
struct EmployeeDeductionMarks {
  std::string record;

  char Mark(int deduction, int slot) const;
  void SetMark(int deduction, int slot, char mark);
};

// The amounts of record "2" by index j (0-23).
namespace amount {
inline constexpr int kRegular = 0;
inline constexpr int kOvertime1 = 1;
inline constexpr int kOvertime2 = 2;
inline constexpr int kCommissions = 3;
inline constexpr int kTips = 4;
inline constexpr int kOtherEarnings1 = 5;  // 5-7: other earnings 1-3
inline constexpr int kEIC = 8;
inline constexpr int kFICA = 9;
inline constexpr int kFederalWithholding = 10;
inline constexpr int kTaxSlot1 = 11;     // 11-14: the taxes of tax slots 1-4
inline constexpr int kDeduction1 = 15;   // 15-20: deductions 1-6
inline constexpr int kCount = 24;
}  // namespace amount

struct EmployeeAmounts {
  std::string record;

  // Quarter-to-date and year-to-date amount j.
  double QuarterToDate(int j) const;
  double YearToDate(int j) const;
  void SetQuarterToDate(int j, double value);
  void SetYearToDate(int j, double value);
  // Weeks worked, as stored: weeks x 100.
  std::int16_t QuarterWeeks() const;
  std::int16_t YearWeeks() const;
  void SetWeeks(std::int16_t quarter, std::int16_t year);
  // Uncollected FICA tax on tips (212) and allocated tips (248), and the
  // further packed amounts at `position` (224, 240, 244, 257, 261, 270, 274).
  double UncollectedTipTax() const { return AmountAt(212); }
  double AllocatedTips() const { return AmountAt(248); }
  void SetAllocatedTips(double value) { SetAmountAt(248, value); }
  double AmountAt(std::size_t position) const;
  void SetAmountAt(std::size_t position, double value);
};

// The record digit of an employee record read by key 1.
char RecordDigitOf(std::string_view record);

// New records as the payroll programs make them: the ID and record digit,
// every amount 0 (the packed zero), weeks 0, every deduction mark "Y" on
// record "1", the rest blank; 368 characters.
std::string NewEmployeeRecord(std::string_view id, char record_digit);

// The employee file's control record: report status characters at 118-119
// and the W-2 settings, 132 characters from 123.
struct EmployeeControl {
  std::string record;

  std::string ReportStatus() const { return FieldAt(record, 118, 2); }
  std::string W2Settings() const { return FieldAt(record, 123, 132); }
  void SetW2Settings(std::string_view settings) { PutField(record, 123, 132, settings); }
};

// ---- Tax file (PRTAX.D + company, 192-character records by number) ----------

inline constexpr int kDeductionsTaxRecord = 2;
inline constexpr int kFederalTaxRecord = 4;
inline constexpr int kDeductionCount = 6;

// Record 2: the six deduction definitions (i = 1-6).
struct DeductionDefinitions {
  std::string record;

  std::string Name(int i) const;
  bool SubjectToFICA(int i) const;
  bool SubjectToFederalIncomeTax(int i) const;
};

// Record 4: the federal settings.
struct FederalTaxRecord {
  std::string record;

  std::string EmployerId() const { return FieldAt(record, 2, 12); }
  // Federal income tax marks of tips (0) and other earnings 1-3 (1-3).
  std::string IncomeTaxMark(int i) const;
  // FICA marks of other earnings 1-3.
  std::string FICAMark(int i) const;
  // Social security rate, as a fraction (the packed form / 10000).
  double SocialSecurityRate() const;
  double SocialSecurityWageBase() const;
  // The federal unemployment tax: its gross rate as a fraction (140-143,
  // packed / 10000, as the social security rate) and its wage limit
  // (144-147, packed).
  double FUTARate() const;
  double FUTAWageLimit() const;
};

// State and local records (from 5 on).
namespace tax_type {
inline constexpr char kState = 'S';
inline constexpr char kLocal = 'L';
inline constexpr char kOtherWithholding = 'E';
inline constexpr char kNone = 'N';
}  // namespace tax_type

struct StateTaxRecord {
  std::string record;

  std::string Name() const { return FieldAt(record, 2, 10); }
  std::string Id() const { return FieldAt(record, 12, 15); }
  char Type() const { return FieldAt(record, 33, 1)[0]; }
  // The mark of earning e (0 first) from position 36; "N" takes it out of
  // the tax's wages.
  char EarningMark(int e) const { return FieldAt(record, 36 + static_cast<std::size_t>(e), 1)[0]; }
  bool AddsAmount6() const { return FieldAt(record, 192, 1) == "Y"; }
  // The state unemployment tax of a state record: its wage limit (150-153,
  // packed), its rate as a fraction (154-157, packed / 10000) and the
  // employer's unemployment ID (158-172).
  double UnemploymentWageLimit() const;
  double UnemploymentRate() const;
  std::string UnemploymentId() const { return FieldAt(record, 158, 15); }
};

// ---- Transaction file (PRTRN.D + company) -----------------------------------------

// A payroll transaction: key 1 is the employee ID and one character; the
// rest of the record belongs to the 941 reports, which read it.
//
// A pay ("P" at 7) records the federal tax liability of one employee's pay:
// the pay date (8-9, a day number) and, packed, the federal income tax
// withheld (10-13), the FICA withheld from the employee (14-17), the
// employer's FICA (18-21) and the advance earned income credit paid
// (22-25). The liability of a pay date is the three taxes less the credit,
// summed over the employees paid that day.
inline constexpr char kPayTransaction = 'P';

struct PayrollTransaction {
  std::string record;

  std::string EmployeeId() const { return FieldAt(record, 1, 6); }
  std::string Key() const { return FieldAt(record, 1, 7); }
  char Kind() const { return FieldAt(record, 7, 1)[0]; }
  std::int16_t PayDate() const;
  std::int64_t IncomeTaxWithheldCents() const;
  std::int64_t EmployeeFICACents() const;
  std::int64_t EmployerFICACents() const;
  std::int64_t AdvanceEICCents() const;
  // The three taxes less the credit.
  std::int64_t LiabilityCents() const;
};

// A new pay record of 128 characters.
std::string NewPayTransaction(std::string_view id, std::int16_t pay_date, std::int64_t income_tax_cents,
                              std::int64_t employee_fica_cents, std::int64_t employer_fica_cents,
                              std::int64_t advance_eic_cents);

// ---- States -------------------------------------------------------------------

// The shared list of two-letter state codes, two characters per entry:
// entry k is the number of the state's record in the tax file. Entries 1-4
// are the tax file's other records and name no state; the states follow
// from entry 5 in the order of the numeric state-code table, so that each
// state's numeric code is its published one.
inline constexpr std::string_view kStateCodeList =
    "        "
    "ALAKARAZCACOCTDEDCFLGAHIIDILINIAKSKYLAMEMDMAMIMNMSMOMTNENVNHNJNMNYNCNDOHOKORPARISCSDTNTXUTVTVAWAWVWIWYPR";
// The numeric codes of entries 5 on: entry k at 2k - 9.
inline constexpr std::string_view kNumericStateCodes =
    "01020504060809101112131516171819202122232425262728293031323334353637383940414244454647484950515354555672";

// The tax-file record number of a two-letter state code ("CA" -> 9), 0 for
// a code that is not in the list.
int StateTaxRecordNumber(std::string_view state);

// The numeric state code of entry k ("06" for California), empty outside
// the list.
std::string NumericStateCode(int k);

}  // namespace payroll

#endif  // HTA_PAYROLL_PR_RECORDS_H_
