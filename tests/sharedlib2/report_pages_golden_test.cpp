// Report pages printed through the shared library's report helpers (page
// heading, line counter, end line), compared with golden files: a 132-column
// report to the assigned printer's spool file and an 80-column report sent
// to disk, each over two pages, control bytes shown as <n> (CR LF is "<13>"
// at each line end, a form feed "<12>"). SUITE_UPDATE_GOLDEN=1 writes the
// golden files from the run instead of comparing; look at the difference
// before keeping it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "runtime/report_output.h"
#include "runtime/report_test_util.h"
#include "shared/aplib_report.h"
#include "tests/support/golden.h"

namespace shared {
namespace {

namespace fs = std::filesystem;

void CompareGolden(const std::string& name, const std::string& actual) {
  suite_test::ExpectMatchesGolden(fs::path("sharedlib2") / name, actual);
}

class ReportPages : public runtime::testing::ReportTest {
 protected:
  // A vendor list as the report tasks print one: a heading on each page,
  // a new page before the line that would pass the page length, the break
  // check after each line, the end line and the finish.
  void PrintVendorList(int width, const std::string& title, int vendors) {
    std::string heading;
    runtime::ReportPageInit(rt, "Halvorick Demo Company", heading);
    std::int16_t line = 1;
    std::int16_t page = 0;
    std::int16_t stop = 0;
    line = PrintPageHeading(rt, width, line, page, title);
    for (int i = 1; i <= vendors && stop == 0; ++i) {
      if (line > runtime::ReportPageLength(rt)) {
        ++page;
        line = PrintPageHeading(rt, width, line, page, title);
      }
      std::string text = "V" + std::to_string(100 + i) + "   Vendor number " + std::to_string(i);
      if (width > 80) {
        text.resize(120, ' ');
        text += "    1,234.56";
      }
      runtime::ReportPrintLine(rt, text);
      ++line;
      CloseReport(rt, stop);
    }
    if (line + 2 > runtime::ReportPageLength(rt)) {
      ++page;
      line = PrintPageHeading(rt, width, line, page, title);
    }
    PrintReportEnd(rt, line, title);
    std::int16_t flag = 5;
    FinishReport(rt, flag, stop);
    runtime::ReportTrailer(rt, 25);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(flag, 0);
  }
};

TEST_F(ReportPages, WidePagesToTheAssignedPrinter) {
  Settings("printer.1 = spool\n", runtime::testing::kTwentyLinePrinterTable);
  Start("{Enter}");
  EXPECT_EQ(StartReport(rt, "1", 3), 1);
  ASSERT_EQ(rt.InputKeyCode, 0);
  PrintVendorList(132, "Vendor Balances", 20);
  console::shutdown();
  EXPECT_EQ(rt.StatusWord, 0);
  EXPECT_TRUE(rt.report.printed);
  const std::string spool = SpoolFile();
  ASSERT_FALSE(spool.empty());
  CompareGolden("vendor_balances_132.txt", runtime::testing::Visible(runtime::testing::ReadFile(spool)));
}

TEST_F(ReportPages, NormalPagesSentToDisk) {
  Settings("", runtime::testing::kTwentyLinePrinterTable);
  fs::create_directories(dir_ / "data/AP");
  rt.report.disk_dir = "C:\\AP\\";
  Start("D{Enter}VENLST{Enter}");
  StartReport(rt, "1", 3);
  ASSERT_EQ(rt.InputKeyCode, 0);
  ASSERT_EQ(rt.PrintDestination, "D");
  PrintVendorList(80, "Vendor List", 17);
  console::shutdown();
  EXPECT_TRUE(rt.report.printed);
  const std::string path = dir_ / "data/AP/APVENLST.$01";
  ASSERT_TRUE(fs::exists(path));
  CompareGolden("vendor_list_80.txt", runtime::testing::Visible(runtime::testing::ReadFile(path)));
}

}  // namespace
}  // namespace shared
