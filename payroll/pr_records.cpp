/*
 * Turns the fixed-position byte strings of the payroll files into typed values and back. Accessors
 * work out a 1-based position, check any index through Index, and go through FieldAt or PutField,
 * which absorb short records. What they fetch is in one of several forms: plain characters,
 * numbers as text digits, two-byte binary integers through CVI and MKI, or four-byte packed
 * amounts. The New... functions lay out complete records in those same forms, so their layouts and
 * the accessors' positions must change together. The state functions at the end map a state code
 * to its tax record number and that number to a numeric code.
 */
#include "payroll/pr_records.h"

#include "payroll/prlib.h"
#include "runtime/error_trap.h"
#include "runtime/numbers.h"
#include "runtime/value_codec.h"

namespace payroll {

namespace {

// The packed zero: every amount of a new record.
const std::string kPackedZero = PrPackAmount(0.0);

// The check comes before the conversion because a negative subscript would become a huge unsigned
// offset.
std::size_t Index(int i, int low, int high) {
  runtime::CheckSubscript(i, low, high);
  return static_cast<std::size_t>(i);
}

}  // namespace

// The result has exactly `length` characters, which lets callers take [0] of a one-character field
// without testing for empty. Position must be at least 1. From "AB", position 2 and length 3 give
// "B" and two blanks.
std::string FieldAt(std::string_view record, std::size_t position, std::size_t length) {
  std::string out(length, ' ');
  for (std::size_t i = 0; i < length; ++i) {
    if (position - 1 + i < record.size()) out[i] = record[position - 1 + i];
  }
  return out;
}

// The value is brought to exactly `length` characters before it replaces the same number, so later
// fields never shift. Position must be at least 1, and `value` must not be a view into `record`,
// whose characters may move in the resize.
void PutField(std::string& record, std::size_t position, std::size_t length, std::string_view value) {
  if (record.size() < position - 1 + length) record.resize(position - 1 + length, ' ');
  std::string v(value.substr(0, length));
  v.resize(length, ' ');
  record.replace(position - 1, length, v);
}

// ---- Options ----------------------------------------------------------------------

std::int16_t PayrollOptions::Field25() const {
  return static_cast<std::int16_t>(runtime::NumberValue(FieldAt(record, 25, 2)));
}

std::string PayrollOptions::OtherEarningName(int i) const {
  // The three names fill 270-293, directly before their marks at 294-296.
  return FieldAt(record, 270 + 8 * (Index(i, 1, 3) - 1), 8);
}

std::string PayrollOptions::OtherEarningMark(int i) const { return FieldAt(record, 293 + Index(i, 1, 3), 1); }

std::int16_t GLOptions::Periods() const {
  return static_cast<std::int16_t>(runtime::NumberValue(FieldAt(record, 27, 2)));
}

// ---- Employees ----------------------------------------------------------------------

std::string EmployeeKey(std::string_view id, char record_digit) {
  // A short ID is padded so that the record digit still lands at position 7, where RecordDigitOf
  // looks for it.
  std::string key(id.substr(0, 6));
  key.resize(6, ' ');
  return key + record_digit;
}

std::int16_t EmployeeMaster::HireDate() const { return runtime::CVI(FieldAt(record, 154, 2)); }
std::int16_t EmployeeMaster::TerminationDate() const { return runtime::CVI(FieldAt(record, 156, 2)); }

std::string EmployeeMaster::W2Mark(int i) const { return FieldAt(record, 169 + Index(i, 1, 3), 1); }

double EmployeeMaster::JobCostRate() const {
  // The cents are divided by 1000, not 100: a field that would be 125.00 as an amount is a rate of
  // 12.50.
  return static_cast<double>(PrUnpackCents(FieldAt(record, 177, 4))) / 1000.0;
}

bool EmployeeMaster::LiableToFICA() const {
  // Only the listed statuses exempt an employee; a blank, an unknown character or a record too
  // short to reach 187 means liable.
  return kNoFICAStatuses.find(FICAStatus()[0]) == std::string_view::npos;
}

int EmployeeMaster::TaxSlotRecord(int s) const {
  // Slots are 14 characters apart, at 196, 210, 224 and 238. The cast to unsigned char keeps
  // record numbers above 127 from turning negative.
  return static_cast<unsigned char>(FieldAt(record, 196 + 14 * (Index(s, 1, kTaxSlots) - 1), 1)[0]);
}

char EmployeeMaster::TaxSlotMarker(int s) const {
  return FieldAt(record, 197 + 14 * (Index(s, 1, kTaxSlots) - 1), 1)[0];
}

// The record number must fit one byte, hence the 0-255 check. Its positions are also part of
// SecondKey, so setting a slot can change that key; take the old key first if its index entry has
// to be replaced.
void EmployeeMaster::SetTaxSlot(int s, int tax_record, char marker) {
  runtime::CheckSubscript(tax_record, 0, 255);
  const std::size_t at = 196 + 14 * (Index(s, 1, kTaxSlots) - 1);
  PutField(record, at, 1, std::string(1, static_cast<char>(tax_record)));
  PutField(record, at + 1, 1, std::string(1, marker));
}

std::string EmployeeMaster::SecondKey() const {
  // These 15 characters must keep this order and these widths to match the keys already in the
  // file.
  return FieldAt(record, 1, 6) + FieldAt(record, 175, 2) + FieldAt(record, 194, 3) + FieldAt(record, 210, 1) +
         FieldAt(record, 224, 1) + FieldAt(record, 238, 1) + FieldAt(record, 153, 1);
}

char EmployeeDeductionMarks::Mark(int deduction, int slot) const {
  // Deductions are eight characters apart, of which four are slot marks: deduction 2, slot 3 is at
  // 174 + 8 + 2 = 184.
  const std::size_t at = 174 + 8 * (Index(deduction, 1, kDeductionCount) - 1) + (Index(slot, 1, kTaxSlots) - 1);
  return FieldAt(record, at, 1)[0];
}

void EmployeeDeductionMarks::SetMark(int deduction, int slot, char mark) {
  const std::size_t at = 174 + 8 * (Index(deduction, 1, kDeductionCount) - 1) + (Index(slot, 1, kTaxSlots) - 1);
  PutField(record, at, 1, std::string(1, mark));
}

// The 24 quarter amounts fill 8-103 and the year's fill 106-201, each block followed by its
// two-byte weeks. Amount 5, for example, is at 28 and at 126.
double EmployeeAmounts::QuarterToDate(int j) const { return AmountAt(8 + 4 * Index(j, 0, amount::kCount - 1)); }
double EmployeeAmounts::YearToDate(int j) const { return AmountAt(106 + 4 * Index(j, 0, amount::kCount - 1)); }
void EmployeeAmounts::SetQuarterToDate(int j, double value) {
  SetAmountAt(8 + 4 * Index(j, 0, amount::kCount - 1), value);
}
void EmployeeAmounts::SetYearToDate(int j, double value) {
  SetAmountAt(106 + 4 * Index(j, 0, amount::kCount - 1), value);
}

std::int16_t EmployeeAmounts::QuarterWeeks() const { return runtime::CVI(FieldAt(record, 104, 2)); }
std::int16_t EmployeeAmounts::YearWeeks() const { return runtime::CVI(FieldAt(record, 202, 2)); }
void EmployeeAmounts::SetWeeks(std::int16_t quarter, std::int16_t year) {
  PutField(record, 104, 2, runtime::MKI(quarter));
  PutField(record, 202, 2, runtime::MKI(year));
}

// The position is not checked against the layout; it must be the first character of a packed
// amount, or parts of two fields are read as one.
double EmployeeAmounts::AmountAt(std::size_t position) const { return PrUnpackAmount(FieldAt(record, position, 4)); }
void EmployeeAmounts::SetAmountAt(std::size_t position, double value) {
  PutField(record, position, 4, PrPackAmount(value));
}

char RecordDigitOf(std::string_view record) { return FieldAt(record, 7, 1)[0]; }

std::string NewEmployeeRecord(std::string_view id, char record_digit) {
  // The layouts of the continuation records as the recovery of the
  // utilities makes them, so that every program finds its zeros where it
  // reads amounts.
  const auto zeros = [](int n) { return std::string(static_cast<std::size_t>(n), '\0'); };
  // Packed zeros and NUL bytes are kept apart on purpose: amounts need the packed form, the
  // two-byte weeks a binary 0.
  const auto packed = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kPackedZero;
    return s;
  };
  std::string r = EmployeeKey(id, record_digit);
  switch (record_digit) {
    case kDeductionMarksRecord:
      // After the 7-character key, 96 + 6 + 60 characters put the "Y" run at 170-217, which covers
      // each position that Mark can reach.
      r += packed(24) + zeros(6) + packed(15) + std::string(48, 'Y') + packed(3) + zeros(2);
      break;
    case kAmountsRecord:
      // The pieces add up to the accessors' positions: weeks at 104 and 202, six amounts from 204
      // (the third is 212), and after 12 NULs three more from 240, the last being 248.
      r += packed(24) + zeros(2) + packed(24) + zeros(2) + packed(6) + zeros(12) + packed(3) + "N" + packed(3) + "N" +
           packed(3) + zeros(2) + packed(2);
      break;
    // Any digit other than the two above gets the master layout.
    default: {
      // The master: no dates (-32768), every tax slot unused, liable to
      // everything, not marked.
      r.resize(kEmployeeRecordLength, ' ');
      // The dates need an explicit value, because two blanks read as a binary integer would give
      // 8224, an apparently real day number.
      const std::string no_date = runtime::MKI(-32768);
      PutField(r, 154, 2, no_date);
      PutField(r, 156, 2, no_date);
      // The length 2 is needed because the literal starts with a NUL and would otherwise make an
      // empty string. It sets record number 0 and the "*" marker.
      for (int s = 1; s <= kTaxSlots; ++s) PutField(r, 196 + 14 * static_cast<std::size_t>(s - 1), 2, std::string("\0*", 2));
      PutField(r, 177, 4, kPackedZero);
      break;
    }
  }
  r.resize(kEmployeeRecordLength, ' ');
  return r;
}

// ---- Tax file -------------------------------------------------------------------------

std::string DeductionDefinitions::Name(int i) const {
  return FieldAt(record, 17 * (Index(i, 1, kDeductionCount) - 1) + 1, 8);
}
bool DeductionDefinitions::SubjectToFICA(int i) const {
  // Only "N" takes the deduction out, so a blank or missing mark leaves it subject.
  return FieldAt(record, 104 + 4 * (Index(i, 1, kDeductionCount) - 1), 1) != "N";
}
bool DeductionDefinitions::SubjectToFederalIncomeTax(int i) const {
  return FieldAt(record, 105 + 4 * (Index(i, 1, kDeductionCount) - 1), 1) != "N";
}

std::string FederalTaxRecord::IncomeTaxMark(int i) const { return FieldAt(record, 14 + Index(i, 0, 3), 1); }
std::string FederalTaxRecord::FICAMark(int i) const { return FieldAt(record, 18 + Index(i, 1, 3), 1); }
double FederalTaxRecord::SocialSecurityRate() const {
  return PrUnpackAmount(FieldAt(record, 95, 4)) / 10000.0;
}
double FederalTaxRecord::SocialSecurityWageBase() const { return PrUnpackAmount(FieldAt(record, 136, 4)); }
double FederalTaxRecord::FUTARate() const { return PrUnpackAmount(FieldAt(record, 140, 4)) / 10000.0; }
double FederalTaxRecord::FUTAWageLimit() const { return PrUnpackAmount(FieldAt(record, 144, 4)); }

double StateTaxRecord::UnemploymentWageLimit() const { return PrUnpackAmount(FieldAt(record, 150, 4)); }
double StateTaxRecord::UnemploymentRate() const { return PrUnpackAmount(FieldAt(record, 154, 4)) / 10000.0; }

// ---- Transactions ---------------------------------------------------------------------

std::int16_t PayrollTransaction::PayDate() const { return runtime::CVI(FieldAt(record, 8, 2)); }
std::int64_t PayrollTransaction::IncomeTaxWithheldCents() const { return PrUnpackCents(FieldAt(record, 10, 4)); }
std::int64_t PayrollTransaction::EmployeeFICACents() const { return PrUnpackCents(FieldAt(record, 14, 4)); }
std::int64_t PayrollTransaction::EmployerFICACents() const { return PrUnpackCents(FieldAt(record, 18, 4)); }
std::int64_t PayrollTransaction::AdvanceEICCents() const { return PrUnpackCents(FieldAt(record, 22, 4)); }
std::int64_t PayrollTransaction::LiabilityCents() const {
  // Summed in whole cents, so nothing is rounded; the result is negative when the credit exceeds
  // the three taxes.
  return IncomeTaxWithheldCents() + EmployeeFICACents() + EmployerFICACents() - AdvanceEICCents();
}

std::string NewPayTransaction(std::string_view id, std::int16_t pay_date, std::int64_t income_tax_cents,
                              std::int64_t employee_fica_cents, std::int64_t employer_fica_cents,
                              std::int64_t advance_eic_cents) {
  std::string r(kTransactionRecordLength, ' ');
  PutField(r, 1, 6, id);
  PutField(r, 7, 1, std::string(1, kPayTransaction));
  PutField(r, 8, 2, runtime::MKI(pay_date));
  const std::int64_t amounts[] = {income_tax_cents, employee_fica_cents, employer_fica_cents, advance_eic_cents};
  // The array order is the field order: 10, 14, 18 and 22, the positions the cents getters read.
  for (std::size_t i = 0; i < 4; ++i) PutField(r, 10 + 4 * i, 4, PrPackAmount(static_cast<double>(amounts[i]) / 100.0));
  return r;
}

// ---- States ---------------------------------------------------------------------------

int StateTaxRecordNumber(std::string_view state) {
  if (state.size() != 2 || state == "  ") return 0;
  // Starting at 4 skips the entries that name no state. Stepping by whole entries matters, since a
  // plain search for "LA" would already match inside "ALAK". The match is case-sensitive.
  for (std::size_t k = 4; 2 * k + 2 <= kStateCodeList.size(); ++k) {
    if (kStateCodeList.substr(2 * k, 2) == state) return static_cast<int>(k + 1);
  }
  return 0;
}

std::string NumericStateCode(int k) {
  const long at = 2L * k - 9;  // 1-based
  // Entry 9 gives position 9 and so "06"; the test on at + 1 makes sure the second digit is inside
  // the table too.
  if (k < 5 || at + 1 > static_cast<long>(kNumericStateCodes.size())) return {};
  return std::string(kNumericStateCodes.substr(static_cast<std::size_t>(at - 1), 2));
}

}  // namespace payroll
