// JCSUMS1.RTM end to end: hta starts MENU.RTM on the demo company, the key
// script picks a job-cost report, JCSUMS1.RTM opens the company file set,
// asks where the report goes and what it covers, prints it to the spool
// folder and leaves through the job-cost program selections. Reports are
// compared with golden files (SUITE_UPDATE_GOLDEN=1 rewrites them).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jobcost/jc_records.h"
#include "platform/keyfile/keyfile.h"
#include "tests/jcreports/jc_report_session.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"

namespace {

namespace fs = std::filesystem;
using suite_test::CountOf;
using suite_test::ScreenWords;

using suite_test::ToJobCost;

// The summary on the assigned printer, then the open/closed answer.
std::string Summary(const std::string& open_closed) { return ToJobCost("F") + "{Enter}" + open_closed + "{Enter}"; }
// The last answer of a run: the typist then waits for the printing to end
// (a key typed ahead would stop it).
const std::string kRun = "{Enter}{Wait}";

using JCReportsE2E = suite_test::JCReportSession;

// ---- The summary report ---------------------------------------------------------------

// Every job, open and closed: the range total, the job count agreeing
// with the file (no control block), the END OF line; then the selections
// and, Escape, the main menu.
TEST_F(JCReportsE2E, SummaryOfEveryJobEndsWithItsEndLine) {
  const std::string report = Report(Summary("") + "A" + kRun);
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_NE(report.find("JOB RANGE ALL TO END"), std::string::npos);
  EXPECT_NE(report.find("NUMBER OF JOBS      63"), std::string::npos);
  EXPECT_EQ(report.find("SYSTEM ERROR DETECTED"), std::string::npos);
  EXPECT_EQ(report.find("CONTROL TOTAL"), std::string::npos);
  EXPECT_EQ(CountOf(report, "*** END OF JOB COST SUMMARY REPORT ***"), 1u);
  EXPECT_EQ(CountOf(report, "JOB COST SUMMARY REPORT\r\n"), 2u) << "two pages";
  // Billings of 15,000 on a price of 1,000 and payments of 12,000: 999 %.
  EXPECT_NE(report.find("100004 NORTHSIDE GARAGE REPAIR         1000.00  90 03/31/26      15000.00 999      12000.00 999"),
            std::string::npos);
  EXPECT_NE(Words().find("Job Cost Program Selections"), std::string::npos) << "the options' menu return flag";
  CompareGolden("summary_all.txt", report);
}

// Open jobs only: the closed ones are left out (an open job may carry
// either "no date" mark); no END OF line until the user leaves.
TEST_F(JCReportsE2E, OpenJobsThenLeavingAtTheSelectionEndsTheReport) {
  const std::string report = Report(Summary("O") + "A" + kRun + "{F10}{Wait}");
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_NE(report.find("  OPEN JOBS"), std::string::npos);
  EXPECT_EQ(report.find("100002 RIVERSIDE"), std::string::npos) << "closed 11/20/25";
  EXPECT_EQ(report.find("200107 "), std::string::npos) << "closed 05/29/26";
  EXPECT_NE(report.find("100003 ELM STREET SCHOOL ANNEX"), std::string::npos) << "close date -18263: open";
  EXPECT_NE(report.find("NUMBER OF JOBS      53"), std::string::npos);
  EXPECT_EQ(report.find("CONTROL TOTAL"), std::string::npos) << "only over every job";
  EXPECT_EQ(CountOf(report, "*** END OF JOB COST SUMMARY REPORT ***"), 1u);
  CompareGolden("summary_open.txt", report);
}

TEST_F(JCReportsE2E, NonZeroJobsOnlyLeaveOutAJobWithNothingOnIt) {
  const std::string report = Report(Summary("") + "AN" + kRun + "{F10}{Wait}");
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_NE(report.find("NON-ZERO JOBS ONLY"), std::string::npos);
  EXPECT_EQ(report.find("100005 IN-HOUSE"), std::string::npos);
  EXPECT_NE(report.find("100003 ELM STREET"), std::string::npos) << "no price, but costs";
  EXPECT_NE(report.find("NUMBER OF JOBS      62"), std::string::npos);
  CompareGolden("summary_non_zero.txt", report);
}

// A range, then another range: the prompts start again at the range and
// the output goes on in the same report.
TEST_F(JCReportsE2E, ARangeThenAnotherRangeInOneReport) {
  const std::string report =
      Report(Summary("") + "R100002{Enter}100004{Enter}" + kRun + "200110{Enter}200112{Enter}" + kRun + "{Esc}{F10}{Wait}");
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_NE(report.find("JOB RANGE 100002 TO 100004"), std::string::npos);
  EXPECT_NE(report.find("JOB RANGE 200110 TO 200112"), std::string::npos);
  EXPECT_EQ(CountOf(report, "NUMBER OF JOBS       3"), 2u);
  EXPECT_EQ(report.find("100001 "), std::string::npos);
  EXPECT_EQ(report.find("200113 "), std::string::npos);
  EXPECT_EQ(CountOf(report, "*** END OF JOB COST SUMMARY REPORT ***"), 1u);
  CompareGolden("summary_two_ranges.txt", report);
}

// On the screen the report is shown a page at a time.
TEST_F(JCReportsE2E, OnTheScreenTheSummaryIsPaged) {
  Hta(ToJobCost("F") + "S{Enter}{Enter}A{Enter}");
  const std::string page = FirstWait("JCSUMS1.RTM");
  EXPECT_NE(page.find("JOB COST SUMMARY REPORT"), std::string::npos) << snapshots_;
  EXPECT_NE(page.find("100001 MAIN STREET OFFICE            128500.00  35 09/30/26"), std::string::npos) << page;
  EXPECT_NE(ScreenWords(page).find("Report on screen - page 1"), std::string::npos) << page;
}

TEST_F(JCReportsE2E, LeavingAtTheFirstPromptPrintsNothing) {
  // Escape at the selection goes back to the first question, F10 there
  // leaves: the selections, and Escape the main menu.
  const std::string report = Report(Summary("") + "{Esc}{F10}");
  EXPECT_EQ(report.find("END OF"), std::string::npos) << report;
  EXPECT_EQ(report.find("JOB RANGE"), std::string::npos) << report;
  EXPECT_NE(Words().find("Job Cost Program Selections"), std::string::npos) << snapshots_;
}

// A job record that key 1 does not list: the count of the file differs
// from the jobs printed.
TEST_F(JCReportsE2E, AFileWhoseCountDisagreesPrintsTheSystemError) {
  keyfile::File* file = nullptr;
  ASSERT_EQ(keyfile::Open((JCData() / "JCJOBMAS.D01").string(), {}, &file), keyfile::Status::kDone);
  jobcost::Job lost;
  lost.Number = "999999";
  lost.Description = "NOT IN THE INDEX";
  std::uint32_t pos = 0;
  ASSERT_EQ(keyfile::AppendRecord(file, jobcost::EncodeJob(lost), &pos), keyfile::Status::kDone);
  keyfile::Close(file);
  const std::string report = Report(Summary("") + "A" + kRun);
  EXPECT_NE(report.find("       CONTROL TOTAL       64"), std::string::npos) << report;
  EXPECT_NE(report.find("       DIFFERENCE           1 SYSTEM ERROR DETECTED"), std::string::npos) << report;
  EXPECT_EQ(report.find("999999"), std::string::npos);
  CompareGolden("summary_control_total.txt", report);
}

// ---- Messages ---------------------------------------------------------------------------

TEST_F(JCReportsE2E, AnEndingBelowTheBeginningIsRefused) {
  Hta(Summary("") + "R100004{Enter}100002{Enter}");
  const std::string first = ScreenWords(FirstWait("JCSUMS1.RTM"));
  EXPECT_NE(first.find("The ending value may not come before the beginning value."), std::string::npos) << first;
}

TEST_F(JCReportsE2E, AnUnknownJobNumberIsRefusedWithItsHelpMessage) {
  Hta(Summary("") + "R100001X{Enter}");
  const std::string first = ScreenWords(FirstWait("JCSUMS1.RTM"));
  EXPECT_NE(first.find("No job has that job number."), std::string::npos) << first;
}

TEST_F(JCReportsE2E, ARangeWithoutAJobSaysSoAndPrintsNoTotal) {
  const std::string printed = Printed(Summary("C") + "R100003{Enter}100004{Enter}{Enter}");
  const std::string first = ScreenWords(FirstWait("JCSUMS1.RTM"));
  EXPECT_NE(first.find("No jobs were selected."), std::string::npos) << first;
  EXPECT_EQ(printed.find("RANGE TOTAL"), std::string::npos);
}

TEST_F(JCReportsE2E, ABadLetterIsRefusedWithTheQuestionsMessage) {
  Hta(Summary("X"));
  const std::string first = ScreenWords(FirstWait("JCSUMS1.RTM"));
  EXPECT_NE(first.find("Please enter O (open jobs), C (closed jobs) or B (both)."), std::string::npos) << first;
}

// ---- The frame and the selections -------------------------------------------------

TEST_F(JCReportsE2E, TheTotalsMenuOffersThreeReports) {
  Hta(ToJobCost("Z"));
  const std::string first = ScreenWords(FirstWait("JCSUMS1.RTM"));
  EXPECT_NE(first.find("Select Report"), std::string::npos) << first;
  EXPECT_NE(first.find("J - TOTALS BY JOB NUMBER"), std::string::npos);
  EXPECT_NE(first.find("C - TOTALS BY COST CODE"), std::string::npos);
}

// From the selections: a report of this program returns to the loop (the
// summary asks for its output again, same process); a report of the
// second report program chains to it with group 03, task 07.
TEST_F(JCReportsE2E, ASameProgramChoiceStaysAndAnotherProgramIsStarted) {
  Hta(ToJobCost("I") + "{F10}F");
  EXPECT_NE(ScreenWords(FirstWait("JCSUMS1.RTM")).find("Report Output"), std::string::npos) << "the summary started";
  const std::size_t ended = snapshots_.find("=== JCSUMS1.RTM: end ===");
  EXPECT_TRUE(ended == std::string::npos || ended > snapshots_.find("=== JCSUMS1.RTM: waiting"))
      << "the same run of the program\n" << snapshots_;
  EXPECT_NE(snapshots_.find("Job Cost Summary Report"), std::string::npos) << "its title in the block and window";

  // After a whole report, too.
  Hta(Summary("") + "A" + kRun + "F");
  const std::string again = ScreenWords(FirstWait("JCSUMS1.RTM"));
  EXPECT_NE(again.find("Report Output"), std::string::npos) << snapshots_;
  EXPECT_EQ(snapshots_.find("=== JCSUMS1.RTM: end ==="), snapshots_.rfind("=== JCSUMS1.RTM: end ===")) << "one run";

  Hta(ToJobCost("I") + "{F10}D", {"--keep-session"});
  EXPECT_NE(FirstWait("JCSUMS2.RTM").find("(group 03, task 07)"), std::string::npos) << snapshots_;
  EXPECT_NE(snapshots_.find("JCSUMS2     "), std::string::npos) << "the title line before the chain";
}

TEST_F(JCReportsE2E, WithTheReportWriterTheMenuHasItsThirtyFourthItem) {
  Hta(ToJobCost("I") + "{F10}");
  EXPECT_EQ(Words().find("Run QRYX Stored Procedures"), std::string::npos) << "33 items without it";
  fs::create_symlink(fs::path(SUITE_BIN_DIR) / "STANDIN", dir_ / "bin/QRYX.EXE");
  Hta(ToJobCost("I") + "{F10}");
  EXPECT_NE(Words().find("8 - Run QRYX Stored Procedures"), std::string::npos) << snapshots_;
  Hta(ToJobCost("I") + "{F10}8");
  EXPECT_NE(FirstWait("JCROLL.RTM").find("(group 04, task 08)"), std::string::npos) << snapshots_;
}

// A file set that cannot be opened leaves a non-zero status: a choice of
// this program's own report then starts the program afresh.
TEST_F(JCReportsE2E, AChoiceAfterAFailedOpenStartsTheProgramAgain) {
  suite_test::RemoveKeyedRecord(JCData() / "JCCOMP.D01", "JC");
  Hta(ToJobCost("F"));
  EXPECT_NE(ScreenWords(FirstWait("JCSUMS1.RTM")).find("Job Cost Options File For 01 not found."), std::string::npos)
      << snapshots_;
  Hta(ToJobCost("F") + "{Enter}F");
  EXPECT_EQ(CountOf(snapshots_, "=== JCSUMS1.RTM: end ==="), 2u) << "started again by the chain\n" << snapshots_;
}

// ---- The job inquiry ---------------------------------------------------------------------

// The job shown on the inquiry screen: the number after "JOB NUMBER:" on
// the last screen of JCSUMS1.RTM.
std::string ShownJob(const std::string& snapshots) {
  const std::size_t wait = snapshots.rfind("=== JCSUMS1.RTM: waiting");
  const std::size_t at = snapshots.rfind("JOB NUMBER:", wait);
  if (at == std::string::npos) return "";
  return snapshots.substr(at + 12, 6);
}

// The sum of a column (1-based, 16 wide) over the detail lines of a
// printout (those with a phase at 17) and its JOB TOTAL.
std::pair<double, double> ColumnAndTotal(const std::string& report, std::size_t column) {
  double sum = 0, total = 0;
  std::size_t from = 0;
  while (from < report.size()) {
    std::size_t to = report.find('\n', from);
    if (to == std::string::npos) to = report.size();
    const std::string l = report.substr(from, to - from);
    from = to + 1;
    if (l.size() < column + 15) continue;
    const double v = std::strtod(l.substr(column - 1, 16).c_str(), nullptr);
    if (l.starts_with(std::string(16, ' ')) && l[16] != ' ' && l[16] != '-') sum += v;
    if (l.starts_with("JOB TOTAL")) total = v;
  }
  return {sum, total};
}

// Job 100001 with its detail lines, then with its totals only, in one
// session: the job header on the printer, the category block and JOB
// TOTAL; back to the job number after each.
TEST_F(JCReportsE2E, InquiryPrintsAJobWithDetailThenTotalsOnly) {
  const std::string detail = Printed(ToJobCost("I") + "100001{Enter}N{Enter}{Enter}{Wait}{F10}");
  ASSERT_FALSE(detail.empty()) << snapshots_;
  for (const std::size_t column : {29u, 45u, 81u, 97u}) {
    const auto [sum, total] = ColumnAndTotal(detail, column);
    EXPECT_NEAR(sum, total, 0.001) << "column " << column;
  }
  EXPECT_NE(detail.find("JOB NUMBER 100001  MAIN STREET OFFICE         START 01/15/26  P/O PO-7781"), std::string::npos);
  EXPECT_NE(detail.find("                01  100              120.00           96.00           24.00- 20-"),
            std::string::npos);
  EXPECT_EQ(CountOf(detail, "*** END OF JOB INQUIRY REPORT ***"), 1u);
  CompareGolden("inquiry_detail.txt", detail);
  const std::string totals = Report(ToJobCost("I") + "100001{Enter}Y{Enter}{Enter}{Wait}{F10}{Wait}{Esc}");
  EXPECT_EQ(totals.find("                01  100"), std::string::npos) << "no detail lines";
  EXPECT_NE(totals.find("JOB TOTAL                           1304.00          641.00"), std::string::npos) << totals;
  EXPECT_NE(totals.find("LABOR                               1060.00"), std::string::npos);
  CompareGolden("inquiry_totals.txt", totals);
  // After the printout the job number field again, with the job.
  Hta(ToJobCost("I") + "100001{Enter}Y{Enter}{Enter}{Wait}");
  EXPECT_EQ(ShownJob(snapshots_), "100001") << snapshots_;
}

// "+" shows the last job and B after it the first; "-" the first and P
// before it the last.
TEST_F(JCReportsE2E, InquiryMovesWrapAtBothEnds) {
  Hta(ToJobCost("I") + "+{Enter}");
  const std::string last = ShownJob(snapshots_);
  ASSERT_EQ(last.size(), 6u) << snapshots_;
  EXPECT_NE(last, "100001");
  Hta(ToJobCost("I") + "+{Enter}B{Enter}");
  EXPECT_EQ(ShownJob(snapshots_), "100001") << snapshots_;
  Hta(ToJobCost("I") + "-{Enter}P{Enter}");
  EXPECT_EQ(ShownJob(snapshots_), last) << snapshots_;
  Hta(ToJobCost("I") + "-{Enter}B{Enter}B{Enter}");
  EXPECT_EQ(ShownJob(snapshots_), "100003") << snapshots_;
}

// The share of the billings still due fills its five places on the screen
// as a whole percent (as the printout has it), however many decimals the
// division gives: 12,000.00 due of 42,000.00 billed is 29 %.
TEST_F(JCReportsE2E, InquiryShowsTheShareDueAsAWholePercent) {
  const struct {
    const char* job;
    const char* due_line;
  } cases[] = {
      {"100001", "   29% DUE:       12000.00"},
      {"200156", "   25% DUE:        1260.00"},
  };
  for (const auto& c : cases) {
    Hta(ToJobCost("I") + c.job + "{Enter}");
    ASSERT_EQ(ShownJob(snapshots_), c.job) << snapshots_;
    const std::size_t wait = snapshots_.rfind("=== JCSUMS1.RTM: waiting");
    const std::size_t row = snapshots_.rfind("% DUE:", wait);
    ASSERT_NE(row, std::string::npos) << snapshots_;
    const std::size_t start = snapshots_.rfind('\n', row) + 1;
    EXPECT_EQ(snapshots_.substr(start, std::string(c.due_line).size()), c.due_line) << snapshots_;
  }
}

TEST_F(JCReportsE2E, InquiryRefusesAnUnknownJobAndAJobWithoutTotalsPrintsNothing) {
  Hta(ToJobCost("I") + "999999{Enter}");
  EXPECT_NE(ScreenWords(FirstWait("JCSUMS1.RTM")).find("Job not on file."), std::string::npos) << snapshots_;
  Hta(ToJobCost("I") + "100001{Enter}X{Enter}");
  EXPECT_NE(ScreenWords(FirstWait("JCSUMS1.RTM")).find("Please choose one of the letters shown."), std::string::npos)
      << snapshots_;
  const std::string printed = Printed(ToJobCost("I") + "100005{Enter}Y{Enter}{Enter}");
  EXPECT_NE(ScreenWords(FirstWait("JCSUMS1.RTM")).find("This job has no totals records."), std::string::npos)
      << snapshots_;
  EXPECT_EQ(printed.find("JOB TOTAL"), std::string::npos) << printed;
}

// ---- The change order report -------------------------------------------------------------

std::string ChangeOrdersKeys(const std::string& selection) { return ToJobCost("V") + "{Enter}{Enter}" + selection; }

// Every job: each change order on its header line with its first detail,
// a change-order total only for one of several details, the job totals
// agreeing with the price changes, the report total and the count of
// change orders against the file.
TEST_F(JCReportsE2E, ChangeOrdersOfEveryJobWithTheirTotals) {
  const std::string report = Printed(ChangeOrdersKeys("A{Wait}"));
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_NE(report.find("CO0001 02/20/26 ACME-77         ADDED PARKING LOT LIGHTIN         5000.00 04 ALL    09/15/26  25"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("CHANGE ORDER CO0001 TOTAL"), std::string::npos) << "one detail line: no total";
  EXPECT_EQ(CountOf(report, "CHANGE ORDER CO0002 TOTAL"), 1u);
  EXPECT_NE(report.find("JOB 100001 TOTAL                                  8500.00"), std::string::npos) << report;
  EXPECT_NE(report.find("REPORT TOTAL                                      9200.00"), std::string::npos) << report;
  EXPECT_NE(report.find("NUMBER OF CHANGE ORDERS       4"), std::string::npos);
  EXPECT_EQ(report.find("CONTROL TOTAL"), std::string::npos);
  EXPECT_NE(report.find("CHANGE"), std::string::npos);
  EXPECT_EQ(CountOf(report, "*** END OF CHANGE ORDER REPORT ***"), 1u);
  suite_test::ExpectMatchesGolden(fs::path("jcreports") / "change_orders_all.txt", report);
}

TEST_F(JCReportsE2E, ChangeOrdersOfARangeEndWithTheRangeTotal) {
  const std::string report = Printed(ChangeOrdersKeys("R100001{Enter}100004{Enter}{Wait}{F10}{Wait}"));
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_NE(report.find("JOB RANGE 100001 TO 100004"), std::string::npos);
  EXPECT_NE(report.find("RANGE TOTAL                                       8700.00"), std::string::npos) << report;
  EXPECT_NE(report.find("NUMBER OF CHANGE ORDERS       3"), std::string::npos);
  EXPECT_EQ(report.find("100007"), std::string::npos);
  suite_test::ExpectMatchesGolden(fs::path("jcreports") / "change_orders_range.txt", report);
}

// The job's change amounts against its price change: 0.004 apart passes,
// 0.005 prints the control block.
TEST_F(JCReportsE2E, ChangeOrdersCheckThePriceChangeToHalfACent) {
  for (const double revised : {1200.004, 1200.005}) {
    suite_test::EditKeyedRecord(JCData() / "JCJOBMAS.D01", "100004", [&](std::string& r) {
      jobcost::Job j = jobcost::DecodeJob(r);
      j.OriginalPrice = 1000;
      j.RevisedPrice = revised;
      r = jobcost::EncodeJob(j);
    });
    const std::string report = Printed(ChangeOrdersKeys("R100004{Enter}100004{Enter}{Wait}{F10}{Wait}"));
    ASSERT_FALSE(report.empty()) << snapshots_;
    if (revised < 1200.005) {
      EXPECT_EQ(report.find("CONTROL TOTAL"), std::string::npos) << report;
    } else {
      EXPECT_NE(report.find("                CONTROL TOTAL                                      200.01"), std::string::npos) << report;
      EXPECT_NE(report.find("                DIFFERENCE                                           0.01 SYSTEM ERROR DETECTED"),
                std::string::npos)
          << report;
    }
  }
}

TEST_F(JCReportsE2E, ChangeOrdersOfClosedJobsOnlyWithNoneSaySo) {
  Printed(ToJobCost("V") + "{Enter}C{Enter}R100004{Enter}100007{Enter}{Wait}");
  EXPECT_NE(ScreenWords(FirstWait("JCSUMS1.RTM")).find("No jobs were printed."), std::string::npos) << snapshots_;
}

}  // namespace
