/*
 * Checks the payroll library by calling it with fixed inputs: the packed amounts byte for byte,
 * the file-error text, the page routines, the table reset and the two small file routines. The
 * amount and text tests are plain calls, while the page and file tests run in fixtures derived
 * from ReportTest, whose share block the PRState is built on. A page test opens a report sent to
 * disk, prints through the page routines and closes the report before it reads the bytes back. The
 * caller's line counter travels through each page test, because the routines decide by it whether
 * to eject.
 */
#include "payroll/prlib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "payroll/prcommon.h"
#include "runtime/error_trap.h"
#include "runtime/printer_table.h"
#include "runtime/report_output.h"
#include "runtime/report_test_util.h"

namespace payroll {
namespace {

namespace fs = std::filesystem;

// Built byte by byte because packed amounts contain zero bytes, at which a string made from a
// plain literal would end.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

TEST(PackedAmountTest, BytesOfTheFilesAmounts) {
  // The last two cases are the ends of the range: 2147483647 cents plus 2^31 sets all 32 bits, and
  // -2147483648 cents plus 2^31 is 0.
  const struct {
    double amount;
    std::string bytes;
  } kCases[] = {
      {0.0, Bytes({0x00, 0x00, 0x00, 0x80})},
      {1.23, Bytes({0x7B, 0x00, 0x00, 0x80})},
      {-1.23, Bytes({0x85, 0xFF, 0xFF, 0x7F})},
      {21474836.47, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
      {-21474836.48, Bytes({0x00, 0x00, 0x00, 0x00})},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PrPackAmount(c.amount), c.bytes) << c.amount;
    EXPECT_EQ(PrUnpackAmount(c.bytes), c.amount) << c.amount;
  }
}

// The negative cases show which way a tie goes: -1.235 is -123.5 cents and rises to -123, while
// -1.2351 lies beyond the tie and gives -124.
TEST(PackedAmountTest, CentsRoundHalfUpAsTheAmountReads) {
  const struct {
    double amount;
    std::int64_t cents;
  } kCases[] = {
      {0.005, 1},     {0.004, 0},       {1.005, 101},     {2.345, 235},     {2.675, 268},
      {-0.005, 0},    {-1.235, -123},   {-1.2351, -124},  {-1.236, -124},   {12.3, 1230},
      {1e-9, 0},      {100.0, 10000},   {-0.0, 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CentsOf(c.amount), c.cents) << c.amount;
    // Packing must round exactly as CentsOf does, so 2.675 has to come back from its 4 bytes as
    // 268.
    EXPECT_EQ(PrUnpackCents(PrPackAmount(c.amount)), c.cents) << c.amount;
  }
  EXPECT_FALSE(CentsOf(std::nan("")).has_value());
  EXPECT_FALSE(CentsOf(INFINITY).has_value());
}

TEST(PackedAmountTest, EveryCentAmountComesBackUnchanged) {
  // 997 shares no factor with 100, so the roughly 4000 samples pass through every two-digit ending
  // on both sides of zero.
  for (std::int64_t cents = -2000000; cents <= 2000000; cents += 997) {
    const double amount = static_cast<double>(cents) / 100.0;
    EXPECT_EQ(PrUnpackAmount(PrPackAmount(amount)), amount) << cents;
  }
}

TEST(PackedAmountTest, AmountsOutsideTheRangeAreRefusedNotWrapped) {
  // The first two amounts lie one cent beyond either end of the range.
  for (double amount : {21474836.48, -21474836.49, 1e12, -1e300, std::nan("")}) {
    try {
      PrPackAmount(amount);
      ADD_FAILURE() << amount << " was packed";
    } catch (const runtime::ErrorTrap& trap) {
      EXPECT_EQ(trap.number(), runtime::error::kOverflow) << amount;
    }
  }
  // PackCents answers with an empty result where PrPackAmount raises the run-time error.
  EXPECT_FALSE(PackCents(kHighestPackedCents + 1).has_value());
  EXPECT_FALSE(PackCents(kLowestPackedCents - 1).has_value());
  EXPECT_TRUE(PackCents(kLowestPackedCents).has_value());
}

TEST(FileErrorTextTest, NamesTheStatusTheErrorNumberAndTheFile) {
  // Status 103 is translated to error number 62 while 53 stays 53, so both kinds are covered.
  EXPECT_EQ(PrFileErrorText(103, "C:\\CO01\\PR\\PRTAX.D01"),
            "Error Number  103 62 occured! file C:\\CO01\\PR\\PRTAX.D01");
  EXPECT_EQ(PrFileErrorText(53, "COMP.D@@"), "Error Number  53 53 occured! file COMP.D@@");
}

// The page routines, on a report sent to disk.
class PayrollPageTest : public runtime::testing::ReportTest {
 protected:
  // The prefix PR handed over and the typed name SUMM together give the PRSUMM.$01 returned here;
  // both must be in place before ReportStart runs.
  std::string OpenDiskReport() {
    Settings("", "disk_page_length = 20\n");
    fs::create_directories(dir_ / "data/PR");
    rt.report.disk_dir = "C:\\PR\\";
    HandOverPutPrefix();
    Start("D{Enter}SUMM{Enter}");
    runtime::ReportStart(rt, 3, "1");
    EXPECT_EQ(rt.InputKeyCode, 0);
    std::string heading;
    runtime::ReportPageInit(rt, "Halvorick Demo Company", heading);
    return dir_ / "data/PR/PRSUMM.$01";
  }
  void HandOverPutPrefix() {
    runtime::HandOverPut(rt.HandOver, runtime::handover::kModulePrefix, "PR");
  }
  // The trailer and the console shutdown come before the read, so the bytes compared are those of
  // a finished report.
  std::string Close(const std::string& path) {
    runtime::ReportTrailer(rt, 0);
    console::shutdown();
    return runtime::testing::ReadFile(path);
  }
  PRState pr{rt};
};

TEST_F(PayrollPageTest, HeadingsCountPagesAndEjectOnlyAfterLines) {
  const std::string path = OpenDiskReport();
  std::int16_t line = 1;
  line = PrPageHeading(pr, 80, line, "All Employees", "Payroll Summary");
  EXPECT_EQ(line, 5);
  runtime::ReportPrintLine(rt, "body");
  line = 6;
  EXPECT_EQ(PrPageHeading(pr, 80, line, "All Employees", "Payroll Summary"), 5);
  EXPECT_EQ(pr.PageCounter, 2);
  const std::string bytes = Close(path);
  EXPECT_FALSE(bytes.starts_with("\f")) << "no eject before the first page";
  EXPECT_EQ(bytes.find('\f'), bytes.rfind('\f')) << "one eject, before the second heading";
  EXPECT_NE(bytes.find("Page 2"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("All Employees"), std::string::npos);
}

TEST_F(PayrollPageTest, ReportEndAtTheTopOfAPagePrintsNoEndLine) {
  const std::string path = OpenDiskReport();
  std::int16_t line = 1;
  EXPECT_EQ(PrReportEnd(pr, line, "Payroll Summary"), 1);
  EXPECT_EQ(line, 1);
  const std::string empty = Close(path);
  EXPECT_EQ(empty.find("End of"), std::string::npos) << empty;

  const std::string again = OpenDiskReport();
  // The heading sets width 132, so the 80 expected after PrReportEnd shows that the width was put
  // back.
  line = PrPageHeading(pr, 132, line, "", "941 Report");
  EXPECT_EQ(PrReportEnd(pr, line, "941 Report"), 1);
  EXPECT_EQ(line, 1) << "the page was ejected";
  EXPECT_EQ(rt.report.width, 80);
  EXPECT_NE(Close(again).find(" \r\n*** End of 941 Report ***\r\n\f"), std::string::npos);
}

// PrPageFull decides on the destination's page length: the screen's, the
// first printer's for a report on disk, or the printer's own.
TEST(PageFullTest, ThePageLengthOfTheDestination) {
  runtime::RunTimeShareBlock rt;
  runtime::PrinterEntryFields one;
  one.page_length = 20;
  runtime::PrinterEntryFields three;
  three.page_length = 30;
  rt.report.table.entries[1] = runtime::MakePrinterEntry(one);
  rt.report.table.entries[3] = runtime::MakePrinterEntry(three);
  rt.report.table.disk_page_length = 66;  // not the one that counts
  PRState pr(rt);
  const struct {
    const char* destination;
    int needed;
    std::int16_t line;
    std::int16_t result;
  } kCases[] = {
      {"S", 1, 21, 0},  {"S", 5, 22, -1}, {"D", 3, 16, 0},  {"D", 3, 17, -1},
      {"3", 3, 26, 0},  {"3", 3, 27, -1}, {"1", 0, 19, 0},  {"1", 0, 20, -1},
  };
  for (const auto& c : kCases) {
    rt.PrintDestination = c.destination;
    std::int16_t line = c.line;
    EXPECT_EQ(PrPageFull(pr, c.needed, line), c.result) << c.destination << " at line " << c.line;
    EXPECT_EQ(line, c.result == -1 ? 1 : c.line) << c.destination << " at line " << c.line;
  }
}

TEST(ResetTablesTest, TheFourTablesStartEveryTaskAtZero) {
  runtime::RunTimeShareBlock rt;
  PRState pr(rt);
  // The first reset gives the tables their sizes, so that entry 5 exists to be dirtied; the second
  // must clear it.
  PrResetTables(pr);
  pr.SharedTables[2][5] = 7;
  PrResetTables(pr);
  ASSERT_EQ(pr.SharedTables[0].size(), 89u);
  EXPECT_EQ(pr.SharedTables[1].size(), 82u);
  EXPECT_EQ(pr.SharedTables[2].size(), 78u);
  EXPECT_EQ(pr.SharedTables[3].size(), 30u);
  EXPECT_EQ(pr.SharedTables[2][5], 0);
}

}  // namespace
}  // namespace payroll

namespace payroll {
namespace {

class PayrollFileRoutineTest : public runtime::testing::ReportTest {
 protected:
  PRState pr{rt};
};

TEST_F(PayrollFileRoutineTest, EmptyFilesAreMadeOrEmptiedAndDeletedWhenThere) {
  const std::string path = dir_ / "data/W2REPORT";
  runtime::testing::WriteFile(path, "an old wage file");
  // Starts at 7 so that the 0 expected below can only come from the routine.
  std::int16_t status = 7;
  PrCreateEmptyFile(pr, "C:\\W2REPORT", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(runtime::testing::ReadFile(path), "") << "emptied";
  PrCreateEmptyFile(pr, "C:\\NOWHERE\\W2REPORT", status);
  EXPECT_NE(status, 0) << "a directory that is not there";

  PrDeleteIfExists(pr, "C:\\W2REPORT");
  EXPECT_FALSE(fs::exists(path));
  PrDeleteIfExists(pr, "C:\\W2REPORT");  // not there: nothing happens
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace payroll
