/*
 * Drives the report routines from the destination prompt to the trailer with scripted keystrokes,
 * and checks the state words, the screen rows and the bytes that reach a spool or disk file. A
 * typical run writes the printer settings with Settings, queues keys with Start, calls
 * ReportStart, prints lines and closes with ReportTrailer. Screen rows have to be read before
 * console::shutdown, while output files are read after ReportTrailer. The steps of a test share
 * the fixture's rt, so what one call leaves there is what the next one starts from.
 */
#include "runtime/report_output.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/report_test_util.h"

namespace runtime {
namespace {

namespace fs = std::filesystem;
using testing::ReportTest;

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(ReportTest, DiskReportNamesFollowTheModuleCodeAndCompany) {
  rt.report.disk_dir = "C:\\AP\\";
  EXPECT_EQ(DiskReportName(rt, "VENLST"), "C:\\AP\\APVENLST.$01");
  // A lower-case name comes out in capitals, so chk1 and CHK1 name the same disk file.
  EXPECT_EQ(DiskReportName(rt, "chk1"), "C:\\AP\\APCHK1.$01");
  rt.report.disk_dir.clear();
  rt.report.module_code = "UT";  // the utilities' reports: current directory, code UT
  EXPECT_EQ(DiskReportName(rt, "A"), "UTA.$01");
  // TOOLONG has seven characters against a limit of six. The others are empty or hold a wildcard,
  // a dot, a path separator or a blank, any of which could make the name mean another file or
  // several.
  for (const char* bad : {"", "TOOLONG", "A*", "A?", "A.B", "..", "A\\B", "A/B", "A B"}) {
    EXPECT_EQ(DiskReportName(rt, bad), std::nullopt) << bad;
  }
  rt.report.module_code.clear();
  HandOverPut(rt.HandOver, handover::kCompanyCode, "*?");
  EXPECT_EQ(DiskReportName(rt, "X"), std::nullopt) << "a company code that would be a wildcard";
  HandOverPut(rt.HandOver, handover::kCompanyCode, "01");
  // The company code is back to 01 by now, so the wildcard in the directory is what this case
  // adds.
  rt.report.disk_dir = "C:\\A*\\";
  EXPECT_EQ(DiskReportName(rt, "X"), std::nullopt);
}

TEST_F(ReportTest, DecliningLeavesNoReportOpen) {
  Settings("", "");
  // The third sequence chooses disk and escapes at the file name, so declining has to work at the
  // second question as well as the first.
  for (const char* keys : {"{Esc}", "{F10}", "D{Enter}{Esc}"}) {
    SCOPED_TRACE(keys);
    Start(keys);
    // Both fields are preset so that the checks below mean something: 400 must have been written
    // by ReportStart, and the destination must have been left alone.
    rt.PrintDestination = "3";
    rt.InputKeyCode = 0;
    ReportStart(rt, 2, "3");
    console::shutdown();
    EXPECT_EQ(rt.InputKeyCode, kReportDeclined);
    EXPECT_EQ(rt.StatusWord, 0);
    EXPECT_EQ(rt.report.kind, ReportKind::kNone);
    EXPECT_EQ(rt.PrintDestination, "3");
  }
  EXPECT_FALSE(fs::exists(sys() + "/SPOOL"));
}

TEST_F(ReportTest, TheUserChoosesAnotherPrinterOrRetypesABadAnswer) {
  Settings("", "printer.7.page_length = 40\n");
  // X is no destination, so the question is asked again; 7 then overrides the assigned printer 1.
  Start("X{Enter}7{Enter}");
  ReportStart(rt, 3, "1");
  EXPECT_EQ(rt.InputKeyCode, 0);
  EXPECT_EQ(rt.PrintDestination, "7");
  EXPECT_EQ(ReportPageLength(rt), 40);
  for (int i = 0; i < 3; ++i) {
    ReportPrintLine(rt, "a line");
    ReportBreakCheck(rt);
  }
  // The progress line on the status row, gone again when the report ends.
  EXPECT_EQ(Row(24), " Printing to printer 7  -  line 3      Esc - Stop");
  ReportTrailer(rt, 25);
  EXPECT_EQ(Row(24), "");
  console::shutdown();
  EXPECT_TRUE(rt.report.printed);
  EXPECT_NE(SpoolFile().find("LPT7-"), std::string::npos) << SpoolFile();
}

// A report that found nothing to print leaves no spool file, even when the
// printer's set-up codes went out; one line is enough to keep it.
TEST_F(ReportTest, AReportWithNothingPrintedLeavesNoSpoolFile) {
  Settings("", testing::kTwentyLinePrinterTable);
  Start("1{Enter}");
  ReportStart(rt, 3, "1");
  ASSERT_EQ(rt.InputKeyCode, 0);
  SetReportWidth(rt, 132);
  ReportTrailer(rt, 25);
  console::shutdown();
  EXPECT_EQ(SpoolFile(), "");
  EXPECT_TRUE(fs::is_empty(sys() + "/SPOOL"));

  Start("1{Enter}");
  ReportStart(rt, 3, "1");
  ReportPrintLine(rt, "one line");
  ReportTrailer(rt, 25);
  console::shutdown();
  EXPECT_NE(SpoolFile(), "");
}

TEST_F(ReportTest, ABadDiskNameIsAskedAgain) {
  Settings("", "");
  rt.report.disk_dir = "C:\\";
  // D replaces the default S. A* is refused and the name is asked again; {C-End} goes before LIST,
  // and the resulting APLIST shows that nothing of the refused answer is kept.
  Start("D{Enter}A*{Enter}{C-End}LIST{Enter}");
  ReportStart(rt, 3, "S");
  ASSERT_EQ(rt.PrintDestination, "D");
  ReportPrintLine(rt, "one line");
  ReportTrailer(rt, 25);
  console::shutdown();
  EXPECT_EQ(rt.StatusWord, 0);
  EXPECT_EQ(testing::ReadFile(dir_ / "data/APLIST.$01"), "one line\r\n");
}

TEST_F(ReportTest, APrinterThatCannotOpenDeclinesAndSaysWhy) {
  const struct {
    const char* printers;
    const char* table;
    const char* keys;  // the message box waits with none left, for the snapshot
    const char* says;
  } cases[] = {
      {"printer.2 = device /nonexistent/lp0\n", "", "{Enter}", "Printer 2 cannot print"},
      {"printer.2 = plotter\n", "", "{Enter}", "Printer 2 cannot print: "},
      // The table is read before the user is asked anything.
      {"", "printer.2.page_length = 5\n", "", "The printer table cannot be used: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // A fresh state for each case keeps the outcome of the previous one from satisfying the
    // checks.
    rt.report = ReportState{};
    Settings(c.printers, c.table);
    Start(c.keys);
    ReportStart(rt, 3, "2");
    console::shutdown();
    EXPECT_EQ(rt.InputKeyCode, kReportDeclined);
    EXPECT_EQ(rt.StatusWord, error::kDeviceIoError);
    EXPECT_EQ(rt.report.kind, ReportKind::kNone);
    const std::string snap = Snapshots();
    EXPECT_NE(snap.find(c.says), std::string::npos) << snap;
  }
}

TEST_F(ReportTest, FailedOutputStopsTheReportAndIsNeverReportedAsPrinted) {
  const std::string captured = dir_ / "captured";
  const struct {
    std::string sink;
    bool printed;
  } cases[] = {
      {"command false", false},              // the spooler takes nothing and fails
      {"command sh -c \"cat >/dev/null; exit 3\"", false},  // takes it all, then fails
      {"device /dev/full", false},           // every write fails
      {"command tee " + captured, true},     // a spooler that works
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sink);
    rt.report = ReportState{};
    // The init codes are decimal byte values: 27 is hex 1b and 64 is the at sign, which is why the
    // captured output must begin with "\x1b@", ahead of the heading.
    Settings("printer.3 = " + c.sink + "\n", "printer.3.init = 27 64\n");
    Start("{Enter}");
    ReportStart(rt, 3, "3");
    ASSERT_EQ(rt.InputKeyCode, 0);
    testing::PrintSampleReport(rt, 80, "Check Register", 100);
    console::shutdown();
    EXPECT_EQ(rt.report.printed, c.printed);
    if (c.printed) {
      EXPECT_EQ(rt.StatusWord, 0);
      const std::string bytes = testing::ReadFile(captured);
      EXPECT_TRUE(bytes.starts_with("\x1b@Date: 12/21/26")) << testing::Visible(bytes.substr(0, 40));
      EXPECT_EQ(Count(bytes, "Line "), 100);
    } else {
      EXPECT_EQ(rt.StatusWord, error::kDeviceIoError);
      EXPECT_NE(Snapshots().find("The report was not printed"), std::string::npos) << Snapshots();
    }
  }
}

TEST_F(ReportTest, TheInterruptKeyStopsAPrintedReportBetweenLines) {
  Settings("", "");
  // Enter takes the assigned printer. Escape stays queued until the first break check, which
  // follows the first line, so exactly one line reaches the spool file.
  Start("{Enter}{Esc}");
  ReportStart(rt, 3, "1");
  testing::PrintSampleReport(rt, 80, "Vendor List", 50);
  console::shutdown();
  EXPECT_EQ(rt.InputKeyCode, kReportBreakKey);
  EXPECT_EQ(rt.LastKey, console::key::kEscape);
  EXPECT_FALSE(rt.report.printed);
  EXPECT_EQ(rt.StatusWord, 0) << "closing a stopped report is no failure";
  const std::string bytes = testing::ReadFile(SpoolFile());
  EXPECT_EQ(Count(bytes, "Line "), 1);
  EXPECT_EQ(Count(bytes, "*** End of"), 0);
}

TEST_F(ReportTest, KeysTypedAheadWhilePrintingWaitForTheNextPrompt) {
  Settings("", "");
  Start("{Enter}xy");
  ReportStart(rt, 3, "1");
  testing::PrintSampleReport(rt, 80, "Vendor List", 50);
  EXPECT_TRUE(rt.report.printed);
  // The break checks met these keys during the 50 lines and must hand them back in typing order.
  // They are read before the shutdown, while the console is still running.
  EXPECT_EQ(console::read_key(), 'x');
  EXPECT_EQ(console::read_key(), 'y');
  console::shutdown();
  const std::string bytes = testing::ReadFile(SpoolFile());
  EXPECT_EQ(Count(bytes, "Line "), 50);
}

TEST_F(ReportTest, StoppingTheScreenViewEndsTheReportAndPutsTheScreenBack) {
  Settings("", "");
  const struct {
    const char* keys;
    long lines;  // lines printed when the report stopped
    int last_key;
    // Tells the two stops apart: a key caught between lines gives 5, a stop at the full page
    // leaves 0. StatusWord is 1 in both, so the loop below tests that.
    std::int16_t input_key;
  } cases[] = {
      // F10 typed during output: the break check after the first line stops.
      {"S{Enter}{F10}", 1, console::key::kF10, kReportBreakKey},
      // Nothing typed: the full first page waits, and the console's Escape
      // (the keys have run out) stops it there; line 23 is never shown.
      {"S{Enter}", kScreenPageLength + 1, console::key::kEscape, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    rt.report = ReportState{};
    Start(c.keys);
    // Drawn before ReportStart so that the trailer has something to bring back. put_text counts
    // rows from 0 and Row from 1, so row 9 here is Row(10) below.
    console::put_text(9, 0, "PROGRAM SCREEN", console::kAttrNormal);
    ReportStart(rt, 3, "1");
    ReportScreenView(rt);
    for (int i = 1; i <= 30 && rt.StatusWord == 0; ++i) {
      ReportPrintLine(rt, "Line " + std::to_string(i));
      ReportBreakCheck(rt);
    }
    EXPECT_EQ(rt.StatusWord, 1);
    EXPECT_EQ(rt.report.ReportViewFlag, 0);
    EXPECT_EQ(rt.LastKey, c.last_key);
    EXPECT_EQ(rt.InputKeyCode, c.input_key);
    EXPECT_EQ(rt.report.lines, c.lines);
    ReportTrailer(rt, 25);
    EXPECT_EQ(Row(10), "PROGRAM SCREEN");
    console::shutdown();
    EXPECT_FALSE(rt.report.printed);
  }
}

// What the program asked on the screen between the start of the view and
// its first line (a report date, a choice) is not left showing under a
// page shorter than the screen; the page after it starts clean too.
TEST_F(ReportTest, AShortScreenPageShowsOnlyTheReportsLines) {
  Settings("", "");
  // The first Enter confirms S, the second releases the page at PageEject and the third releases
  // the last page in ReportTrailer.
  Start("S{Enter}{Enter}{Enter}");
  ReportStart(rt, 3, "1");
  ReportScreenView(rt);
  // These land on Row(7) and Row(16), below the two report lines, where only clearing the page can
  // remove them.
  console::put_text(6, 0, "REPORT DATE: 03/15/26", console::kAttrNormal);
  console::put_text(15, 0, "SET PAPER AT TOP OF FORM - PRESS 'ENTER'", console::kAttrNormal);
  ReportPrintLine(rt, "Line 1");
  ReportPrintLine(rt, "Line 2");
  EXPECT_EQ(Row(1), "Line 1");
  EXPECT_EQ(Row(2), "Line 2");
  for (int row = 3; row <= kScreenPageLength; ++row) EXPECT_EQ(Row(row), "") << "row " << row;
  PageEject(rt);
  ReportPrintLine(rt, "Page 2");
  EXPECT_EQ(Row(1), "Page 2");
  EXPECT_EQ(Row(2), "");
  ReportTrailer(rt, 25);
  console::shutdown();
}

TEST_F(ReportTest, HeadingWithASecondTitleOnAWideDiskReport) {
  Settings("", "");
  rt.report.module_code = "PR";
  Start("D{Enter}W2{Enter}");
  std::string state;
  ReportPageInit(rt, "  Demo Co  ", state);
  // The state is the eight-character date followed directly by the company name with its outer
  // blanks trimmed.
  EXPECT_EQ(state, "12/21/26Demo Co");
  ReportStart(rt, 1, "1");
  SetReportWidth(rt, 132);
  // This form takes no heading state and uses the one kept by ReportPageInit, which therefore has
  // to run first.
  PrintHeadingLines(rt, 132, "W-2 Summary", "Quarter 4", 12, -1);
  ReportTrailer(rt, 35);
  console::shutdown();
  const std::string bytes = testing::ReadFile(dir_ / "sys/PRW2.$01");
  const std::string first = bytes.substr(0, bytes.find("\r\n"));
  EXPECT_EQ(first.size(), 132u);
  EXPECT_TRUE(first.starts_with("Date: 12/21/26"));
  EXPECT_TRUE(first.ends_with("Page 12"));
  // Centring rounds down: "Demo Co" has 7 characters, so it starts at column (132 - 7) / 2 = 62,
  // counted from 0.
  EXPECT_EQ(first.find("Demo Co"), (132u - 7) / 2);
  // "Quarter 4" has 9 characters and gets 61 blanks before it and none after. The second CR LF is
  // the blank fourth heading line.
  EXPECT_NE(bytes.find("\r\n" + std::string((132 - 9) / 2, ' ') + "Quarter 4\r\n\r\n"), std::string::npos)
      << testing::Visible(bytes);
}

}  // namespace
}  // namespace runtime
