/*
 * Runs the report helpers against a real print destination and checks both the bytes written and
 * the counters handed back. The fixture feeds scripted keystrokes to StartReport, prints through
 * the runtime, and reads the disk file only after ReportTrailer and the console shutdown. Line and
 * page numbers belong to the caller and are passed by reference, so each test follows how they
 * change from call to call.
 */
#include "shared/aplib_report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/report_output.h"
#include "runtime/report_test_util.h"

namespace shared {
namespace {

namespace fs = std::filesystem;

class ReportHelperTest : public runtime::testing::ReportTest {
 protected:
  // Opens a report to disk file APTEST.$01; returns its path.
  std::string OpenDiskReport(const std::string& more_keys = "") {
    Settings("", "disk_page_length = 20\n");
    fs::create_directories(dir_ / "data/AP");
    rt.report.disk_dir = "C:\\AP\\";
    Start("D{Enter}TEST{Enter}" + more_keys);
    StartReport(rt, "1", 3);
    // A key code of 0 shows the report was accepted; a declined one leaves kReportDeclined here.
    EXPECT_EQ(rt.InputKeyCode, 0);
    std::string heading;
    runtime::ReportPageInit(rt, "Demo", heading);
    return dir_ / "data/AP/APTEST.$01";
  }
  std::string Close(const std::string& path) {
    runtime::ReportTrailer(rt, 25);
    console::shutdown();
    return runtime::testing::ReadFile(path);
  }
};

TEST_F(ReportHelperTest, FirstHeadingStartsPageOneWithoutAnEject) {
  const std::string path = OpenDiskReport();
  std::int16_t line = 1, page = 0;
  EXPECT_EQ(PrintPageHeading(rt, 80, line, page, "Title"), 5);
  EXPECT_EQ(page, 1);
  runtime::ReportPrintLine(rt, "body");
  // A line past 1 stands for a page already in use, so this heading must eject first. The test
  // sets page to 2 itself, because the helper sets the number only for the first page.
  line = 6;
  page = 2;
  EXPECT_EQ(PrintPageHeading(rt, 80, line, page, "Title"), 5);
  EXPECT_EQ(page, 2) << "the caller counts the pages after the first";
  const std::string bytes = Close(path);
  // The search starts at offset 1 to pass over the first heading's own "Date:" and land on the
  // second one, whose preceding byte must be the form feed.
  EXPECT_EQ(bytes.find('\f'), bytes.find("Date:", 1) - 1) << "one eject, right before the second heading";
  EXPECT_FALSE(bytes.starts_with("\f"));
  EXPECT_NE(bytes.find("Page 2"), std::string::npos);
}

TEST_F(ReportHelperTest, EndLineOnlyWhenThePageHoldsLines) {
  const std::string path = OpenDiskReport();
  std::int16_t line = 1;
  PrintReportEnd(rt, line, "Nothing");
  EXPECT_EQ(line, 1);
  std::int16_t page = 0;
  line = PrintPageHeading(rt, 132, line, page, "Check Register");
  PrintReportEnd(rt, line, "Check Register");
  EXPECT_EQ(line, 1) << "ejected: the top of a fresh page";
  EXPECT_EQ(rt.report.width, 80) << "back to normal width";
  const std::string bytes = Close(path);
  EXPECT_EQ(bytes.find("Nothing"), std::string::npos);
  EXPECT_NE(bytes.find(" \r\n*** End of Check Register ***\r\n\f"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find('\f'), bytes.rfind('\f')) << "a single page end";
}

TEST_F(ReportHelperTest, CloseReportFlagsOnlyAUserBreak) {
  OpenDiskReport();
  // 7 is an arbitrary marker: an ordinary close must leave it as it was.
  std::int16_t flag = 7;
  EXPECT_EQ(CloseReport(rt, flag), 0);
  EXPECT_EQ(flag, 7);
  console::shutdown();
}

TEST_F(ReportHelperTest, DeclinedReportIsNotStarted) {
  Settings("", "");
  Start("{Esc}");
  EXPECT_EQ(StartReport(rt, "1", 3), 1);
  EXPECT_EQ(rt.InputKeyCode, runtime::kReportDeclined);
  EXPECT_EQ(rt.report.kind, runtime::ReportKind::kNone);
  console::shutdown();
}

TEST_F(ReportHelperTest, ScreenPauseStopsOnF10) {
  Settings("", "");
  Start("S{Enter}{F10}");
  StartReport(rt, "1", 3);
  ASSERT_EQ(rt.PrintDestination, "S");
  runtime::ReportPrintLine(rt, "a line");
  EXPECT_EQ(ReportPause(rt), 0);
  EXPECT_EQ(rt.InputKeyCode, 324);
  // The flag starts at 3 so that the 0 expected afterwards can only come from FinishReport seeing
  // the F10 key code left by the pause.
  std::int16_t flag = 3, report_flag = 0;
  FinishReport(rt, flag, report_flag);
  EXPECT_EQ(flag, 0);
  runtime::ReportTrailer(rt, 25);
  console::shutdown();
}

}  // namespace
}  // namespace shared
