// PRLIB: the payroll library every payroll report and magnetic-media module
// calls: the packed amounts of the payroll files, the control record and
// the tax records read by position, the file-error report, the report page
// routines over the run-time's report output, two small file routines and
// the per-task release of the shared tables.
//
// Packed amounts. A payroll amount is held in 4 bytes: a little-endian
// unsigned 32-bit number equal to the amount in cents plus 2^31, so 0 is
// 00 00 00 80, 1.23 is 7B 00 00 80 and -1.23 is 85 FF FF 7F. The codec works
// in whole cents: an amount becomes cents rounded half up as its shortest
// decimal text reads (1.005 is 101 cents, 0.005 is 1 cent, -0.005 is 0),
// which is what the user typed, not the binary value just below it. Only
// -21,474,836.48 to 21,474,836.47 can be held: a larger amount is refused
// (run-time error 6, Overflow, for the error trap), never wrapped into
// another amount.
//
// A caller may assume: PrUnpackAmount(PrPackAmount(x)) == x for every x
// with at most two decimals inside the range; the page routines keep the
// convention of the line counter (1 = the top of a fresh page).

#ifndef HTA_PAYROLL_PRLIB_H_
#define HTA_PAYROLL_PRLIB_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace payroll {

struct PRState;

// ---- Packed amounts ---------------------------------------------------------------

inline constexpr std::int64_t kLowestPackedCents = -2147483648LL;
inline constexpr std::int64_t kHighestPackedCents = 2147483647LL;

// The whole cents of `amount`, rounded half up (towards the larger value)
// on its shortest decimal text; nothing for a value that is not a number
// or infinite.
std::optional<std::int64_t> CentsOf(double amount);

// The 4 bytes of `cents`; nothing outside the packed range.
std::optional<std::string> PackCents(std::int64_t cents);

// The cents of 4 packed bytes. REQUIRES: at least 4 bytes (else run-time
// error 5).
std::int64_t PrUnpackCents(std::string_view packed);

// The amount of 4 packed bytes (cents / 100).
double PrUnpackAmount(std::string_view packed);

// The 4 bytes of an amount; run-time error 6 outside the range (or for a
// value that is no number).
std::string PrPackAmount(double amount);

// ---- Rounding ------------------------------------------------------------------------

// `value` rounded to `decimals` places (0-9), half away from zero: 2.345 to
// two places is 2.35, -2.345 is -2.35, 2.5 to none is 3. Ties are decided on
// the value's shortest decimal text, the number as it was typed or
// computed to its last significant digit, not on the binary fraction just
// below it: 1.005 is 1.01, as the user reads it. Every payroll report and
// the W-2 and magnetic-media modules round through here.
double PrRound(double value, int decimals);

// ---- Records by position -------------------------------------------------------------

// The control record of the file in the current slot (FileSlot): at
// ((L + 127) \ L) x L, L the file's record length. Its status is left in
// StatusWord for the caller; the record is empty when the read failed.
std::string PrReadControlRecord(PRState& pr);

// Writes `record` over the control record of the current slot; returns
// StatusWord.
std::int16_t PrWriteControlRecord(PRState& pr, const std::string& record);

// Tax record n (192 characters) of the tax file, slot 3 of the report file
// set; a failed read goes through PrFileErrorReport.
std::string PrReadTaxRecord(PRState& pr, std::int32_t n);

// The file-error report: nothing when StatusWord is 0; otherwise the
// message "Error Number " + the status + the status as an error number +
// " occured! file " + the current slot's file, the user to the menu
// program (InputKeyCode := Shift-F10, ProgramSwitchPR).
void PrFileErrorReport(PRState& pr);

// The text of that message for `status` on the file `file_name`.
std::string PrFileErrorText(std::int16_t status, std::string_view file_name);

// ---- Report pages ----------------------------------------------------------------------

// Ejects the page when it holds lines (line above 1). Returns 1.
std::int16_t PrNewPage(PRState& pr, std::int16_t& line);

// A new page: ejects the current one when it holds lines, sets the width
// (80 or 132), adds 1 to the page counter and prints the heading with
// `title` and `second_title`. Returns 5, the first body line; `line` is
// left as it was for the caller to set.
std::int16_t PrPageHeading(PRState& pr, int width, std::int16_t& line, std::string_view second_title,
                           std::string_view title);

// The end of a report: when anything was printed (line above 1) a blank
// line and "*** End of " + title + " ***" (line + 3) and width 80; then the
// page is ejected and a report on the screen checked for a break. Returns 1.
std::int16_t PrReportEnd(PRState& pr, std::int16_t& line, std::string_view title);

// The user-break check: StatusWord := 0, then ReportBreakCheck; a stop sets
// line to 1. Returns the status (non-zero: the user stopped the report).
std::int16_t PrReportBreak(PRState& pr, std::int16_t& line);

// flag := 0; a report on the screen starts its view. Returns 0.
std::int16_t PrReportScreenStart(PRState& pr, std::int16_t& flag);

// Whether `lines_needed` more lines fit on the page: on the screen a break
// when `line` has reached the screen page length; on disk when printer 1's
// page length less the lines needed is at most `line`; on printer p the
// same with printer p's page length. After a break (the page ejected, line
// 1) returns -1, for the caller to print its heading again; else 0.
std::int16_t PrPageFull(PRState& pr, int lines_needed, std::int16_t& line);

// ---- Files ---------------------------------------------------------------------------------

// Creates the named file empty (or empties it) and closes it again;
// status := 0, or the language's error number of the failure.
void PrCreateEmptyFile(PRState& pr, std::string_view name, std::int16_t& status);

// Deletes the named file when it exists.
void PrDeleteIfExists(PRState& pr, std::string_view name);

// Releases the entries of the four shared tables of the program (89, 82,
// 78 and 30 entries), as the main module does before every task.
void PrResetTables(PRState& pr);

}  // namespace payroll

#endif  // HTA_PAYROLL_PRLIB_H_
