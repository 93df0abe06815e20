// Report output helpers of the accounts payable and purchase-order
// invoicing reports, over the run-time's report routines (report_output.h)
// with one line-counter convention: the caller keeps the number of the next
// line of the page, 1 being the top of a fresh page, and a page counter
// that is 0 before the first page.

#ifndef HTA_SHARED_APLIB_REPORT_H_
#define HTA_SHARED_APLIB_REPORT_H_

#include <cstdint>
#include <string_view>

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

// Asks for and opens the output (`assignment` the terminal's printer
// assignment, `option` passed on) and, unless the user declined
// (InputKeyCode 400), starts its view. A user who left the output choice
// with F10 or Shift-F10 gets that key in InputKeyCode in place of 400.
// Callers leave the report when InputKeyCode is then above 1. Returns 1.
std::int16_t StartReport(runtime::RunTimeShareBlock& rt, std::string_view assignment, std::int16_t option);

// Ejects the page when anything is on it (line above 1). Returns 1.
std::int16_t ReportNewPage(runtime::RunTimeShareBlock& rt, std::int16_t& line);

// Starts a page: ejects the current one when it holds lines, page := 1 when
// it is 0, sets the width (80 or 132) and prints the heading with the heading
// state of ReportPageInit. Returns 5, the line on which the body starts.
std::int16_t PrintPageHeading(runtime::RunTimeShareBlock& rt, int width, std::int16_t& line, std::int16_t& page,
                              std::string_view title);

// When anything is on the page: a blank line and "*** End of " + title +
// " ***", width back to 80; then ejects the page, and for a report on the
// screen checks for a user break.
void PrintReportEnd(runtime::RunTimeShareBlock& rt, std::int16_t& line, std::string_view title);

// StatusWord := 0, then the user-break check; flag := 1 when the report
// must stop. Returns StatusWord (non-zero: stop printing).
std::int16_t CloseReport(runtime::RunTimeShareBlock& rt, std::int16_t& flag);

// Pauses a report on the screen and goes on with it while the user did not
// stop it; F10 or Shift-F10 at the pause are put into InputKeyCode. Returns
// the report view flag (0 once the user stopped).
std::int16_t ReportPause(runtime::RunTimeShareBlock& rt);

// flag := 0; a report on the screen is shown to its end and checked for a
// break, with `report_flag` (the program's report flag) as CloseReport's.
void FinishReport(runtime::RunTimeShareBlock& rt, std::int16_t& flag, std::int16_t& report_flag);

}  // namespace shared

#endif  // HTA_SHARED_APLIB_REPORT_H_
