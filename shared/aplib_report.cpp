/*
 * Wraps the run-time's report routines for starting, paging, pausing and ending a report. The
 * caller owns the line and page counters and passes them by reference; a line above 1 means there
 * is something to eject. A report normally calls StartReport, then PrintPageHeading for each page,
 * and PrintReportEnd or FinishReport at the end. User stops come back through StatusWord, the
 * caller's flag or InputKeyCode, not through the constant return values.
 */
#include "shared/aplib_report.h"

#include <string>

#include "runtime/report_output.h"
#include "runtime/share_block.h"

namespace shared {
namespace {

constexpr std::int16_t kF10 = 324;
constexpr std::int16_t kShiftF10 = 349;

}  // namespace

std::int16_t StartReport(runtime::RunTimeShareBlock& rt, std::string_view assignment, std::int16_t option) {
  rt.ScreenScriptVar[0].clear();
  runtime::ReportStart(rt, option, assignment);
  // A declined report has no output to view, so the view starts only in the other case. The return
  // value is 1 either way; callers must look at InputKeyCode.
  if (rt.InputKeyCode != runtime::kReportDeclined) {
    runtime::ReportScreenView(rt);
  } else if (rt.LastKey == kF10 || rt.LastKey == kShiftF10) {
    // Leaving at the output choice is leaving, not declining the report:
    // the caller's menu sees the key (Shift-F10 goes back to the main menu).
    rt.InputKeyCode = rt.LastKey;
  }
  return 1;
}

std::int16_t ReportNewPage(runtime::RunTimeShareBlock& rt, std::int16_t& line) {
  if (line > 1) runtime::PageEject(rt, line);
  return 1;
}

std::int16_t PrintPageHeading(runtime::RunTimeShareBlock& rt, int width, std::int16_t& line, std::int16_t& page,
                              std::string_view title) {
  // Must run before line is set to 1, or the old page would look empty and would not be ejected.
  ReportNewPage(rt, line);
  line = 1;
  if (page == 0) page = 1;
  runtime::SetReportWidth(rt, width);
  runtime::PrintHeadingLines(rt, width, title, page, rt.report.heading, -1);
  // `line` itself is still 1 here, so the caller has to store this value to count on from the
  // heading.
  return 5;
}

void PrintReportEnd(runtime::RunTimeShareBlock& rt, std::int16_t& line, std::string_view title) {
  // On a fresh page nothing is printed or ejected. Otherwise line grows by three, two for the
  // printed lines and one after the width change: 40 becomes 43, and ReportNewPage then ejects the
  // page.
  if (line > 1) {
    runtime::ReportPrintLine(rt, " ");
    runtime::ReportPrintLine(rt, "*** End of " + std::string(title) + " ***");
    line = static_cast<std::int16_t>(line + 2);
    runtime::SetReportWidth(rt, 80);
    line = static_cast<std::int16_t>(line + 1);
  }
  ReportNewPage(rt, line);
  // The line counter serves as CloseReport's flag, so a user break sets it to 1.
  if (rt.PrintDestination == "S") CloseReport(rt, line);
}

std::int16_t CloseReport(runtime::RunTimeShareBlock& rt, std::int16_t& flag) {
  // Cleared first, so a non-zero value afterwards comes from this check. The flag is only ever
  // raised here, so an earlier stop stays recorded over repeated calls.
  rt.StatusWord = 0;
  runtime::ReportBreakCheck(rt);
  if (rt.StatusWord != 0) flag = 1;
  return rt.StatusWord;
}

std::int16_t ReportPause(runtime::RunTimeShareBlock& rt) {
  rt.ScreenScriptVar[0].clear();
  runtime::ReportScreenPause(rt);
  // The view can change the flag and LastKey, so both are read again after it.
  if (rt.report.ReportViewFlag != 0) runtime::ReportScreenView(rt);
  if (rt.LastKey == kF10 || rt.LastKey == kShiftF10) rt.InputKeyCode = rt.LastKey;
  return rt.report.ReportViewFlag;
}

void FinishReport(runtime::RunTimeShareBlock& rt, std::int16_t& flag, std::int16_t& report_flag) {
  // `flag` is cleared for every destination, while `report_flag` changes only when a screen report
  // is broken off.
  flag = 0;
  if (rt.PrintDestination == "S") {
    runtime::ReportScreenView(rt);
    CloseReport(rt, report_flag);
  }
}

}  // namespace shared
