// The schedule skeleton: what every depreciation and supporting schedule of
// the report program does around its own columns.
//
// A schedule gives its title, its heading lines, the lines of one asset
// (or nothing when the asset is not on the schedule) and its totals lines;
// the skeleton clears this terminal's second-pass entries, reads the asset
// file by class, prints class groups and, on the tax book for assets placed
// from 1981 on, the recovery-period groups through the second pass over key
// 4, lists the assets of unknown classes under "INVALID CLASS CODES", and
// prints the group and report totals and the end line.
//
// A caller may assume: the asset file is only written through key 4, and
// only under this terminal's prefix (SelectionKeyPrefix); a schedule killed
// at any point leaves at most such entries, which the next schedule of the
// same terminal clears before it reads anything. Group and report totals are
// the sums of the amounts of the lines printed under them.

#ifndef HTA_ASSETS_FASCHED_H_
#define HTA_ASSETS_FASCHED_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/facommon.h"
#include "assets/fahunk.h"

namespace assets {

// The first day with recovery periods on the tax book: 1 January 1981.
inline constexpr int kRecoveryPeriodStart = 11323;

// ---- Dates beyond the day numbers of the records ----------------------------

// Days from 1 January 1950 (day 0, as the records count) for any date of
// the years 1950-2049 the schedules compute, also those after 2039.
int DayCount(int year, int month, int day);
int DaysInMonth(int year, int month);
// "MM/DD/YY".
std::string DateText(int year, int month, int day);
// A two-digit year as the suite reads it: 50-99 are 19xx, 00-49 20xx.
int FourDigitYear(int two_digits);

// The fiscal year ending in `year` (four digits) under the options' last
// fiscal month: its first day and calendar start month and year.
struct FiscalYear {
  int start_year = 0, start_month = 1;
  int start = 0;  // DayCount of its first day
  // The last day of month `start month + months - 1` (1 <= months <= 12).
  int EndAfter(int months) const;
  std::string EndTextAfter(int months) const;
  int Months(int months_from_start) const;  // the calendar month of that end
};
FiscalYear FiscalYearOf(int year, int fiscal_end_month);

// ---- Texts of the schedule lines ----------------------------------------------

// "ST-L ", "SYD93", "ACRS ", "AST-L", "DBA93" ...: five characters.
std::string MethodText(const BookBlock& book);

// The recovery-period code of an asset's book under its class ('S' when the
// class is unknown).
char RecoveryPeriodCode(const std::optional<AssetClass>& cls, const BookBlock& book);
// "RECOVERY PERIOD: 5 YEAR PERSONAL" ...
std::string RecoveryPeriodHeading(char code);

// The depreciable basis of a book by its method: cost - salvage - TEFRA -
// section 179; ACRS and AST-L take no salvage, declining balance only from
// its switch year (four digits) on, once reached by `year`.
double DepreciableBasis(const BookBlock& book, int year);

// The sum of year-table entries 0 .. count - 1.
double SumBefore(const DepreciationValues& v, int count);

// ---- The skeleton ---------------------------------------------------------------

struct ScheduleLines {
  std::vector<std::string> lines;
  std::vector<double> amounts;  // the amounts the totals add up
};

enum class GroupKind { kClass, kRecovery };

struct ScheduleSpec {
  std::string title;  // the title with its book suffix, of the end line
  std::string heading_title;  // of the page headings, when not the title
  int book = kTaxBook;
  // Assets placed from 1981 on go to the recovery-period groups (tax book).
  bool recovery_groups = false;
  // The lines of one asset, or nothing when it is not on the schedule.
  std::function<std::optional<ScheduleLines>(const AssetRecord&, const AssetClass&, GroupKind)> detail;
  // The schedule's own heading lines under PrintHeadingLines.
  std::function<std::vector<std::string>(std::string_view group_heading, GroupKind)> heading;
  // The totals lines (the first one carries the underlined columns).
  std::function<std::vector<std::string>(const std::vector<double>& totals, int count)> totals;
  // The picture of the first totals line: each number field is underlined.
  std::string totals_picture;
  // The key the first pass reads: 2 (class + asset) with class groups, or 1
  // (asset code) with one group and only the report totals.
  int order_key = 2;
  // The key-4 code of an asset whose class is not in the class table.
  char invalid_code = 'S';
  // The lines a page must still hold before an asset's lines, when more
  // than the lines themselves.
  int detail_lines_needed = 0;
  // Lines printed after the report totals, before the end line.
  std::function<std::vector<std::string>()> closing;
  // Schedules that go over the asset file more than once in one report
  // (new property, then used): each pass has its own groups and report
  // totals; `start_pass` is told which pass begins.
  int passes = 1;
  std::function<void(int pass)> start_pass;
  // The end line, when not "*** END OF - " + title + " ***"; the line of a
  // report without any asset, when not "NO ASSETS IN RANGE SPECIFIED".
  std::string end_line;
  std::string nothing_printed;
  // The report totals lines, when they differ from the group totals.
  std::function<std::vector<std::string>(const std::vector<double>& totals, int count)> report_totals;
};

// A group line of the supporting schedules: the group heading on the left,
// the report date centred, `right` ending at the last column of 132.
std::string GroupDateLine(std::string_view group, const std::string& report_date, const std::string& right);

// The tax records every engine call needs; false (the message shown) when
// record 1 cannot be read.
bool LoadScheduleTaxFile(FAState& fa, DepreciationTaxFile& tax);

// Prints the schedule over the current selection into the open report and
// closes it. The page counter restarts when the selection is every class.
void PrintSchedule(FAState& fa, const ScheduleSpec& spec, int& page);

// A schedule's report destination (ReportStart in `mode`): false when the
// user declined.
bool StartScheduleReport(FAState& fa, int mode = 4);

// The print step a schedule's questions end in: the wait message, the
// report opened again when the last print closed it, the schedule made by
// `spec` and printed (which closes the report), the message cleared.
enum class PrintStepEnd { kDeclined, kEveryClass, kAgain };
PrintStepEnd PrintScheduleStep(FAState& fa, std::string_view wait_script, bool& report_open, int& page,
                               const std::function<ScheduleSpec()>& spec);

// ---- The prompts the depreciation schedules share ----------------------------

// The current fiscal year of the options + 1, two digits.
std::int16_t NextFiscalYear(const FAState& fa);
// The current fiscal year of the options, four digits.
int CurrentFiscalYear(const FAState& fa);

// The CURRENT DEPRECIATION YEAR display.
void ShowCurrentDepreciationYear(FAState& fa);

// The book prompt (T/F or, with the optional book in use, T/F/O): false
// when the user left it; `book` its number, `suffix` " - TAX", " - FIN" or
// " - OPT".
bool AskScheduleBook(FAState& fa, int& book, std::string& suffix);

// The dialog of the schedules for one depreciation year (pro forma,
// expanded): the report destination, the current year, the book, the year
// (with `after_current_only` one after the current fiscal year), the
// selection; then the schedule `make` gives, for another range until the
// selection was every class.
using YearScheduleMaker =
    std::function<ScheduleSpec(int book, const std::string& suffix, int year, const DepreciationTaxFile& tax)>;
void RunYearSchedule(FAState& fa, bool after_current_only, const YearScheduleMaker& make);

}  // namespace assets

#endif  // HTA_ASSETS_FASCHED_H_
