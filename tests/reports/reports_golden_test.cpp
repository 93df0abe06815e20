// A two-page report through each destination, compared with golden files:
// the bytes of the spool file and of the disk file (control bytes shown as
// <n>, so CR LF reads "<13>" at each line end and a form feed "<12>"), and
// the screen view's pages as the headless console shows them while they
// wait for the user. SUITE_UPDATE_GOLDEN=1 writes the golden files from the
// run instead of comparing; look at the difference before keeping it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/report_output.h"
#include "runtime/report_test_util.h"
#include "tests/support/golden.h"

namespace runtime {
namespace {

namespace fs = std::filesystem;

void CompareGolden(const std::string& name, const std::string& actual) {
  suite_test::ExpectMatchesGolden(fs::path("reports") / name, actual);
}

class ReportGolden : public testing::ReportTest {
 protected:
  // The first snapshot of the run (the screen as it waited for a key with
  // nothing left to type).
  std::string FirstSnapshot() {
    std::string snap = Snapshots();
    const std::size_t second = snap.find("\n===", 1);
    if (second != std::string::npos) snap.resize(second + 1);
    return snap;
  }
};

TEST_F(ReportGolden, WideReportToTheSpoolFileOfTheAssignedPrinter) {
  Settings("printer.1 = spool\n", testing::kTwentyLinePrinterTable);
  Start("{Enter}");
  ReportStart(rt, 3, "1");
  ASSERT_EQ(rt.InputKeyCode, 0);
  ASSERT_EQ(rt.PrintDestination, "1");
  ReportScreenView(rt);
  // 16 body lines fill page 1 (lines 5-20); the rest and the end line go on page 2.
  testing::PrintSampleReport(rt, 132, "Vendor Balances", 22);
  console::shutdown();
  EXPECT_EQ(rt.StatusWord, 0);
  EXPECT_TRUE(rt.report.printed);
  const std::string spool = SpoolFile();
  ASSERT_FALSE(spool.empty());
  const std::string bytes = testing::ReadFile(spool);
  EXPECT_TRUE(bytes.starts_with("\x1b@\x0f")) << "initialisation string, then the wide code";
  CompareGolden("spool_wide.txt", testing::Visible(bytes));
}

TEST_F(ReportGolden, ReportSentToDiskUnderItsModuleName) {
  Settings("", testing::kTwentyLinePrinterTable);
  fs::create_directories(dir_ / "data/AP");
  rt.report.disk_dir = "C:\\AP\\";
  Start("D{Enter}VENLST{Enter}");
  ReportStart(rt, 3, "1");
  ASSERT_EQ(rt.InputKeyCode, 0);
  ASSERT_EQ(rt.PrintDestination, "D");
  testing::PrintSampleReport(rt, 80, "Vendor List", 20);
  console::shutdown();
  EXPECT_EQ(rt.StatusWord, 0);
  EXPECT_TRUE(rt.report.printed);
  const std::string path = dir_ / "data/AP/APVENLST.$01";
  ASSERT_TRUE(fs::exists(path));
  const std::string bytes = testing::ReadFile(path);
  EXPECT_EQ(bytes.find('\x12'), std::string::npos) << "no print codes in a disk file";
  CompareGolden("disk_80.txt", testing::Visible(bytes));
}

TEST_F(ReportGolden, ReportOnTheScreenPagedByTheUser) {
  Settings("", testing::kTwentyLinePrinterTable);
  // Run 1 stops at the first page (the typed keys end there); run 2 pages on
  // to the last one. 18 body lines fill screen page 1 below the heading.
  const struct {
    const char* keys;
    const char* golden;
  } runs[] = {{"S{Enter}", "screen_page1.snap"}, {"S{Enter}{PgDn}", "screen_page2.snap"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.golden);
    rt.report = ReportState{};
    Start(run.keys);
    ReportStart(rt, 3, "1");
    ASSERT_EQ(rt.PrintDestination, "S");
    ReportScreenView(rt);
    testing::PrintSampleReport(rt, 80, "Vendor List", 26);
    console::shutdown();
    CompareGolden(run.golden, FirstSnapshot());
  }
}

TEST_F(ReportGolden, DestinationDialogOffersTheAssignedPrinter) {
  Settings("", "");
  Start("");
  rt.PrintDestination = "2";
  ReportStart(rt, 3, "2");
  console::shutdown();
  // The typed keys ran out: the console answers Escape, which declines.
  EXPECT_EQ(rt.InputKeyCode, kReportDeclined);
  EXPECT_EQ(rt.report.kind, ReportKind::kNone);
  EXPECT_EQ(rt.PrintDestination, "2");
  CompareGolden("destination_dialog.snap", FirstSnapshot());
}

}  // namespace
}  // namespace runtime
