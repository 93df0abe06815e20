// Report output: the run-time's report routines, through which the programs
// send a report to a printer, a disk file or the screen.
//
// A report runs:
//
//   ReportStart(rt, option, assignment)  asks the user where the report goes
//                                        (the assigned printer first) and
//                                        opens it; InputKeyCode 400 = declined
//   ReportScreenView(rt)                 starts the view (screen) or shows
//                                        the progress line (printer, disk)
//   per page: SetReportWidth, PrintHeadingLines, ReportPrintLine ...,
//             ReportBreakCheck after each line, PageEject at the page end
//   ReportTrailer(rt, n)                 closes it; StatusWord 57 when the
//                                        printer or disk did not take it all
//
// Destinations (PrintDestination after ReportStart): a printer number "1"
// to "9" (its sink from PRINTERS.CFG, platform/printer; its 92-character
// entry from PrinterTable, printer_table.h), "D" a file named
// disk_dir + code + name + ".$" + company (DiskReportName), "S" the screen,
// paged. Lines end in CR LF and a page ends in a form feed on printers and
// disk files; bytes reach the printer unchanged.
//
// A caller may assume: nothing here throws for a printer or disk failure.
// The first failed write marks the report failed and shows the reason once;
// from then on ReportBreakCheck reports a stop (StatusWord 57) so that the
// report loop ends, and ReportTrailer returns StatusWord 57 with
// report.printed false. report.printed is true only for a report that was
// completely taken by its destination (a spooler command included) and not
// stopped by the user. The interrupt keys (Escape, F10, Shift-F10) are
// honoured between lines by ReportBreakCheck and at each screen page.

#ifndef HTA_RUNTIME_REPORT_OUTPUT_H_
#define HTA_RUNTIME_REPORT_OUTPUT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

struct RunTimeShareBlock;

inline constexpr std::int16_t kReportDeclined = 400;   // InputKeyCode after ReportStart
inline constexpr std::int16_t kReportBreakKey = 5;     // InputKeyCode after a user break
inline constexpr int kScreenPageLength = 22;           // report lines on one screen page
inline constexpr int kHeadingLineCount = 4;            // the body starts on line 5
inline constexpr int kMaxDiskReportName = 6;

// Asks for the destination with `assignment` (the terminal's printer
// assignment for the report: a printer digit, "D" or "S") as the default and
// opens it. Escape or a function key declines: InputKeyCode 400 and no report
// open. A printer that cannot be opened, or a printer table that cannot be
// read, shows the reason and declines with StatusWord 57. On success
// InputKeyCode and StatusWord are 0, PrintDestination is set, ReportViewFlag
// is -1, and a printer has been sent its initialisation string.
// `option` is kept in report.option; it selects nothing.
void ReportStart(RunTimeShareBlock& rt, std::int16_t option, std::string_view assignment);

// Prepares the heading state (run date of the hand-over block and the
// company name) into `heading_state` and keeps it for PrintHeadingLines.
void ReportPageInit(RunTimeShareBlock& rt, std::string_view company_name, std::string& heading_state);

// Puts `date` (8 characters, cut or blank-padded) as the report date at the
// front of the kept heading state, for a report dated other than the run
// date; the company name after it stays.
void SetReportHeadingDate(RunTimeShareBlock& rt, std::string_view date);

// Prints the page heading: the run date, the company name centred and the
// page number; the title centred; the second title centred (or a blank
// line); a blank line. The body starts on line 5. width is 80 or 132 (more
// than 80 is 132); `flag` is accepted as the programs pass it (-1).
void PrintHeadingLines(RunTimeShareBlock& rt, int width, std::string_view title, int page,
                       std::string_view heading_state, std::int16_t flag);
void PrintHeadingLines(RunTimeShareBlock& rt, int width, std::string_view title,
                       std::string_view second_title, int page, std::int16_t flag);

// Ends the page: a form feed on a printer or disk file; on the screen the
// page waits for the user (ReportScreenPause) and a new page starts.
// The second form sets `line` to 1, the top of the next page.
void PageEject(RunTimeShareBlock& rt);
void PageEject(RunTimeShareBlock& rt, std::int16_t& line);

// Width 80, or 132 for any width above 80; a printer is sent the entry's
// normal or wide print code.
void SetReportWidth(RunTimeShareBlock& rt, int width);

// Prints one line (CR LF after it) or text without a line end (print codes,
// parts of a line). REQUIRES: a report is open.
void ReportPrintLine(RunTimeShareBlock& rt, std::string_view text);
void ReportPrintText(RunTimeShareBlock& rt, std::string_view text);

// StatusWord := 0, or non-zero when the report must stop: 1 with
// InputKeyCode 5 when the user pressed an interrupt key (or stopped at a
// screen page), 57 when the output failed. Other keys typed meanwhile are
// kept for the next screen page.
void ReportBreakCheck(RunTimeShareBlock& rt);

// Closes the report. A screen report still on show waits for the user
// first, then the screen under it comes back. StatusWord 57 and
// report.printed false when the output failed (the reason shown once);
// otherwise StatusWord 0. `n` is accepted as the programs pass it.
void ReportTrailer(RunTimeShareBlock& rt, std::int16_t n);

// Screen report: a page still unseen waits for the user first; unless the
// user stopped, a fresh page starts. Printer and disk: shows the progress
// line. No report open: nothing.
void ReportScreenView(RunTimeShareBlock& rt);

// Screen report with lines on show: waits for Enter, PgDn or the space bar
// (next page; ReportViewFlag stays non-zero) or Escape, F10, Shift-F10 (stop:
// ReportViewFlag 0); LastKey is the key. Otherwise nothing.
void ReportScreenPause(RunTimeShareBlock& rt);

// Lines per page of the open report: the printer entry's page length, the
// disk page length of the printer table, or kScreenPageLength.
int ReportPageLength(const RunTimeShareBlock& rt);

// The DOS name of a report `name` sent to disk: disk_dir + code + name +
// ".$" + company code; nullopt when name is not 1-6 letters and digits or
// the code or company is not two letters and digits.
std::optional<std::string> DiskReportName(const RunTimeShareBlock& rt, std::string_view name);

}  // namespace runtime

#endif  // HTA_RUNTIME_REPORT_OUTPUT_H_
