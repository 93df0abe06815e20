// The magnetic-media writers' shared part: the W-2 amounts of an employee,
// the number and address rules of the 128-character records, and the run of
// a writer (drive, output file, W-2 check, the employee loop, a full
// diskette).
//
// Amounts are whole cents. The employee's 17 W-2 amounts follow from the
// year-to-date amounts, the W-2 box settings of the employee file's control
// record, tax records 4 and 2 and the year table's Medicare values of the
// year reported; the FICA split works in dollars on both maxima.
//
// A caller may assume: MediaAmount never writes a wrong number: a negative
// amount or one wider than its field is refused (nothing), so that a file
// is either right or not written at all; ParseAddress reads the state and
// ZIP code from the right, so punctuation in a city stays in the city.

#ifndef HTA_PAYROLL_PRMMWRITER_H_
#define HTA_PAYROLL_PRMMWRITER_H_

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/pr_records.h"
#include "payroll/pr_years.h"

namespace payroll {

struct PRState;

inline constexpr std::size_t kMediaRecordLength = 128;

// ---- W-2 amounts ---------------------------------------------------------------------

// The employee amounts by number.
namespace w2 {
inline constexpr int kAdvanceEIC = 0;
inline constexpr int kIncomeTaxWithheld = 1;
inline constexpr int kWages = 2;
inline constexpr int kSocialSecurityTax = 3;
inline constexpr int kSocialSecurityWages = 4;
inline constexpr int kSocialSecurityTips = 5;
inline constexpr int kAmount224 = 6;
inline constexpr int kUncollectedTipTax = 7;
inline constexpr int kAllocatedTips = 8;
inline constexpr int kFringeBenefits = 10;
inline constexpr int kDeferredCompensation = 11;
inline constexpr int kDependentCare = 12;
inline constexpr int kSection457 = 13;
inline constexpr int kNonqualifiedPlan = 14;
inline constexpr int kMedicareWages = 15;
inline constexpr int kMedicareTax = 16;
inline constexpr int kCount = 17;
}  // namespace w2

// The field names of the amounts, for the messages that refuse one.
std::string_view W2AmountName(int n);

struct W2Amounts {
  std::array<std::int64_t, w2::kCount> cents{};
  void Add(const W2Amounts& o) {
    for (int i = 0; i < w2::kCount; ++i) cents[static_cast<std::size_t>(i)] += o.cents[static_cast<std::size_t>(i)];
  }
  std::int64_t operator[](int n) const { return cents[static_cast<std::size_t>(n)]; }
};

// The W-2 box settings: 132 "Y"/"N" characters from control-record
// position 123.
struct W2Settings {
  std::string text;
  // The flag at control-record position `position` (123 on).
  bool At(std::size_t position) const;
  // Deduction r (1-6) or miscellaneous income r - 6 (7-9) under IRS code c
  // (1 = "A" ... 11 = "L").
  bool Coded(int code, int r) const { return At(156 + 9 * static_cast<std::size_t>(code - 1) + static_cast<std::size_t>(r - 1)); }
};

// What the amounts are computed with: tax records 4 and 2 and the year.
struct W2TaxSetup {
  FederalTaxRecord federal;
  DeductionDefinitions deductions;
  PayrollYear year;

  double SocialSecurityWageBase() const { return federal.SocialSecurityWageBase(); }
  // The maxima in dollars: PrRound(rate x base, 2).
  double MaximumSocialSecurityTax() const;
  double MaximumMedicareTax() const;
};

// Medicare's part of the combined FICA rate.
inline constexpr double kMedicareShare = 0.189542483;

struct FICASplit {
  double social_security = 0;
  double medicare = 0;
};

// Splits FICA withheld `fica` (dollars) into its social security and
// Medicare parts, with the maxima S and M and the wage base B (dollars).
FICASplit SplitFICA(double fica, double max_social_security, double max_medicare, double wage_base,
                    double medicare_rate);

// The 17 amounts of one employee.
W2Amounts ComputeW2Amounts(const EmployeeMaster& master, const EmployeeAmounts& amounts, const W2Settings& settings,
                           const W2TaxSetup& tax);

// ---- Record fields -------------------------------------------------------------------

// `cents` as `width` digits, zero-filled; nothing for a negative amount or
// one that needs more digits.
std::optional<std::string> MediaAmount(std::int64_t cents, std::size_t width);

// The digit characters of `text`, in order.
std::string DigitsOnly(std::string_view text);

struct ParsedAddress {
  std::string city, state, zip, zip_extension;
  bool operator==(const ParsedAddress&) const = default;
};

// City, state, ZIP code and extension of a city-state line followed by the
// ZIP field ("WINSTON-SALEM, NC 27101-2231"). The ZIP code is the last group
// of digits (with its four-digit extension after a hyphen or blank, or the
// last four of nine digits), the state the two-letter word before it, the
// city what comes before that without its trailing comma and blanks. A line
// without a two-letter state keeps all of its text as the city.
ParsedAddress ParseAddress(std::string_view text);

// The next control number: 1 to 9999999, then 1 again.
inline constexpr std::int32_t kLastControlNumber = 9999999;
std::int32_t NextControlNumber(std::int32_t last);

// A 128-character record under construction.
struct MediaRecord {
  std::string text = std::string(kMediaRecordLength, ' ');
  // Places `value` at 1-based `position`, cut or blank-filled to `length`.
  void Put(std::size_t position, std::size_t length, std::string_view value);
};

// An amount or count that a record cannot hold: what and whose, for the
// message that refuses the file.
struct MediaFieldError {
  std::string employee;  // the employee's ID; empty for a total
  std::string field;
  std::int64_t cents = 0;
};

// ---- One employee as the writers read it ------------------------------------------------

struct MediaEmployee {
  EmployeeMaster master;
  EmployeeAmounts amounts;
  EmployeeDeductionMarks marks;
};

// ---- The employee file (slot 2 of the report file set) ------------------------------

// The entries of key 2 in order (ID, department, the W-2 mark at 9 ...).
std::vector<std::string> EmployeeSecondKeys(PRState& pr);

// Record `digit` of employee `id` read by key 1 (the slot's position and
// record are left on it); a failed read goes through PrFileErrorReport.
std::string ReadEmployeeRecord(PRState& pr, const std::string& id, char digit);

// ---- The run of a writer ---------------------------------------------------------------

// What a writer gives the shared run: its file name, the messages that
// differ between the federal and the state writers, its prompts, and the
// records it writes.
struct MediaWriterPlan {
  std::string file_name;          // "W2REPORT"
  bool federal = true;            // the federal texts of the messages
  // Each diskette's file is named file_name + ".D" + its two-digit number
  // (01 the first); a file of the plain name is also offered for erasing.
  bool numbered_diskettes = false;
  // The prompts after the W-2 check; false when the user left.
  std::function<bool(PRState&)> ask;
  // Every record of the file, in order, built before anything is written;
  // an amount that does not fit is refused (nothing written, the message
  // names it). No employee: an empty list.
  std::function<std::vector<std::string>(PRState&, const std::vector<MediaEmployee>&, MediaFieldError*)> build;
};

// The defaults a writer's prompts start from.
struct MediaDefaults {
  std::string employer_name, employer_address;
  ParsedAddress employer_place;
  std::string employer_ein;  // digits only
};

// The values read at the start of a run, for the writer's prompts and
// records.
struct MediaRun {
  std::string drive;  // "A" to "P"
  MediaDefaults defaults;
  W2Settings settings;
  W2TaxSetup tax;
  int tax_year = 0;
  // Diskettes used after the first; each new one is announced to
  // diskette_changed when set (the tests move the full diskette's file
  // aside there, as the user takes the diskette out).
  int diskettes = 0;
  std::function<void(int)> diskette_changed;
};

// The defaults from the company's name and address lines and tax record 4.
MediaDefaults MediaDefaultsOf(const PRState& pr, const FederalTaxRecord& federal);

// Runs a writer from the drive question to the last record; back to the
// report file set at the end. `run` receives the values the prompts and
// records use.
void RunMediaWriter(PRState& pr, MediaWriterPlan& plan, MediaRun& run);

}  // namespace payroll

#endif  // HTA_PAYROLL_PRMMWRITER_H_
