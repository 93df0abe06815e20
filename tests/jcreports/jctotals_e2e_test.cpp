// The job-cost totals reports and the estimate report end to end: hta starts
// MENU.RTM on the demo company, the key script picks the totals by job
// number, by phase code or by cost code from the totals menu, or the
// estimate report, and JCSUMS1.RTM prints it to the spool folder. Reports
// are compared with golden files (SUITE_UPDATE_GOLDEN=1 rewrites them), and
// their totals with sums read back from the demo's job-cost files.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jobcost/jc_records.h"
#include "platform/keyfile/keyfile.h"
#include "tests/jcreports/jc_report_session.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;
using suite_test::CountOf;
using suite_test::ScreenWords;

using suite_test::ToJobCost;

// A totals report (J, P or C) on the assigned printer, then the
// open/closed answer.
std::string Totals(const std::string& item, const std::string& open_closed, bool company02 = false) {
  return ToJobCost("Z", company02) + item + "{Enter}" + open_closed + "{Enter}";
}
std::string Estimate(const std::string& version) { return ToJobCost("G") + "{Enter}{Enter}" + version + "{Enter}"; }

// ---- The demo's job-cost files read back ---------------------------------------------

std::vector<std::string> Records(const fs::path& file) {
  std::vector<std::string> out;
  keyfile::File* f = nullptr;
  EXPECT_EQ(keyfile::Open(file.string(), {}, &f), keyfile::Status::kDone) << file;
  if (f == nullptr) return out;
  keyfile::Entry e{1, "", 0};
  for (keyfile::Status s = keyfile::First(f, &e); s == keyfile::Status::kDone || s == keyfile::Status::kKeyChanged;
       s = keyfile::Next(f, &e)) {
    std::string record;
    EXPECT_EQ(keyfile::ReadRecord(f, e.position, &record), keyfile::Status::kDone);
    out.push_back(record);
  }
  keyfile::Close(f);
  return out;
}

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// The four sums (estimated units, actual units, estimated dollars, actual
// dollars) and, for the estimate, calculated cost and billing dollars.
struct Sums {
  double v[6] = {};
  int records = 0;
  void Add(const jobcost::JobTotal& t, double unit_cost, double rate) {
    v[0] += t.EstimatedUnits;
    v[1] += t.ActualUnits;
    v[2] += t.EstimatedDollars;
    v[3] += t.ActualDollars;
    v[4] += unit_cost * t.EstimatedUnits;
    v[5] += rate * t.EstimatedUnits;
    ++records;
  }
};

// The totals file of a company with each line's category ("LABOR" ...),
// unit cost and billing rate from its phase or cost code.
struct DemoTotals {
  struct Line {
    jobcost::JobTotal t;
    std::string category;
    double unit_cost = 0, rate = 0;
  };
  std::vector<Line> lines;
  std::map<std::string, jobcost::Job> jobs;

  explicit DemoTotals(const fs::path& jc, const std::string& co) {
    std::map<std::string, jobcost::Phase> phases;
    std::map<std::string, jobcost::CostCode> codes;
    for (const std::string& r : Records(jc / ("JCPHAMAS.D" + co))) {
      const jobcost::Phase p = jobcost::DecodePhase(r);
      phases[p.Code] = p;
    }
    for (const std::string& r : Records(jc / ("JCCOSMAS.D" + co))) {
      const jobcost::CostCode c = jobcost::DecodeCostCode(r);
      codes[Trim(c.Code)] = c;
    }
    for (const std::string& r : Records(jc / ("JCJOBMAS.D" + co))) {
      const jobcost::Job j = jobcost::DecodeJob(r);
      jobs[j.Number] = j;
    }
    for (const std::string& r : Records(jc / ("JCJOBTOT.D" + co))) {
      Line l;
      l.t = jobcost::DecodeJobTotal(r);
      char letter = 'O';
      const auto p = phases.find(l.t.Phase);
      if (p != phases.end() && p->second.ByCostCode == 'Y') {
        const auto c = codes.find(Trim(l.t.CostCode));
        if (c != codes.end()) {
          letter = c->second.Category;
          l.unit_cost = c->second.UnitCost;
          l.rate = c->second.BillingRate;
        }
      } else if (p != phases.end()) {
        letter = p->second.Category;
        l.unit_cost = p->second.UnitCost;
        l.rate = p->second.BillingRate;
      }
      l.category = jobcost::CategoryName(letter);
      lines.push_back(l);
    }
  }
};

// The number printed in `width` columns from `column` of a report line
// ("1234.50-" is negative; blank is 0).
double NumberAt(const std::string& line, int column, int width) {
  if (line.size() < static_cast<std::size_t>(column - 1)) return 0;
  std::string s = Trim(line.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width)));
  if (s.empty()) return 0;
  double sign = 1;
  if (s.back() == '-') {
    sign = -1;
    s.pop_back();
  }
  return sign * std::stod(s);
}

std::vector<std::string> Lines(const std::string& report) {
  std::vector<std::string> out;
  std::istringstream in(report);
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!l.empty() && l.front() == '\f') l.erase(l.begin());
    out.push_back(l);
  }
  return out;
}

// The lines of `report` that begin with `label` at `column`.
std::vector<std::string> LabelLines(const std::string& report, int column, const std::string& label) {
  std::vector<std::string> out;
  for (const std::string& l : Lines(report)) {
    if (l.size() >= static_cast<std::size_t>(column - 1) + label.size() &&
        l.compare(static_cast<std::size_t>(column - 1), label.size(), label) == 0 &&
        Trim(l.substr(0, static_cast<std::size_t>(column - 1))).empty()) {
      out.push_back(l);
    }
  }
  return out;
}

// A totals line of the totals by job: est/act units at 40 and 54, est/act
// dollars at 87 and 101, each 14 wide; the differences at 68 and 115.
void ExpectJobAmounts(const std::string& line, const Sums& s, const std::string& what) {
  EXPECT_NEAR(NumberAt(line, 40, 14), s.v[0], 0.005) << what << "\n" << line;
  EXPECT_NEAR(NumberAt(line, 54, 14), s.v[1], 0.005) << what << "\n" << line;
  EXPECT_NEAR(NumberAt(line, 68, 14), s.v[1] - s.v[0], 0.005) << what << "\n" << line;
  EXPECT_NEAR(NumberAt(line, 87, 14), s.v[2], 0.005) << what << "\n" << line;
  EXPECT_NEAR(NumberAt(line, 101, 14), s.v[3], 0.005) << what << "\n" << line;
  EXPECT_NEAR(NumberAt(line, 115, 14), s.v[3] - s.v[2], 0.005) << what << "\n" << line;
}

const char* const kCategoryNames[] = {"LABOR", "MATERIAL", "EQUIPMENT", "SUBCONTRACT", "OTHER"};

// Each job's total and category lines, and the final total with its
// categories and record count, against the sums of the data's lines of
// the jobs `wanted` selects.
void ExpectJobReportSums(const std::string& report, const DemoTotals& data,
                         const std::function<bool(const jobcost::Job&)>& wanted, const std::string& final_label,
                         bool counted = true) {
  std::map<std::string, Sums> by_job;
  std::map<std::string, std::map<std::string, Sums>> by_job_category;
  Sums all;
  std::map<std::string, Sums> all_category;
  for (const DemoTotals::Line& l : data.lines) {
    const auto j = data.jobs.find(l.t.Job);
    if (j == data.jobs.end() || !wanted(j->second)) continue;
    by_job[l.t.Job].Add(l.t, 0, 0);
    by_job_category[l.t.Job][l.category].Add(l.t, 0, 0);
    all.Add(l.t, 0, 0);
    all_category[l.category].Add(l.t, 0, 0);
  }
  ASSERT_FALSE(by_job.empty());
  const std::vector<std::string> lines = Lines(report);
  for (const auto& [job, sums] : by_job) {
    const std::vector<std::string> total = LabelLines(report, 9, "JOB " + job + " TOTAL");
    ASSERT_EQ(total.size(), 1u) << job;
    ExpectJobAmounts(total[0], sums, "job " + job);
    // The five category lines just above the rule above the job total.
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (lines[k] != total[0]) continue;
      ASSERT_GE(k, 6u);
      for (int c = 0; c < 5; ++c) {
        const std::string& cat = lines[k - 6 + static_cast<std::size_t>(c)];
        ASSERT_EQ(Trim(cat.substr(0, 20)).rfind(kCategoryNames[c], 0), 0u) << cat;
        ExpectJobAmounts(cat, by_job_category[job][kCategoryNames[c]], "job " + job + " " + kCategoryNames[c]);
      }
    }
  }
  const std::vector<std::string> final_total = LabelLines(report, 9, final_label);
  ASSERT_FALSE(final_total.empty()) << final_label;
  ExpectJobAmounts(final_total.back(), all, final_label);
  for (int c = 0; c < 5; ++c) {
    const std::vector<std::string> cat = LabelLines(report, 9, kCategoryNames[c]);
    ASSERT_FALSE(cat.empty());
    ExpectJobAmounts(cat.back(), all_category[kCategoryNames[c]], std::string(final_label) + " " + kCategoryNames[c]);
  }
  if (!counted) return;
  const std::vector<std::string> count = LabelLines(report, 9, "NUMBER OF RECORDS");
  ASSERT_FALSE(count.empty());
  EXPECT_EQ(NumberAt(count.back(), 27, 7), all.records);
}

class JCTotalsE2E : public suite_test::JCReportSession {
 protected:
  // A job totals record added to the scratch copy with its three keys.
  void AddJobTotal(const jobcost::JobTotal& t) {
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open((JCData() / "JCJOBTOT.D01").string(), {}, &f), keyfile::Status::kDone);
    std::uint32_t pos = 0;
    ASSERT_EQ(keyfile::AddRecord(f, jobcost::EncodeJobTotal(t), 1, jobcost::JobTotalKey1(t), &pos),
              keyfile::Status::kDone);
    ASSERT_EQ(keyfile::AddKey(f, {2, jobcost::JobTotalKey2(t), pos}), keyfile::Status::kDone);
    ASSERT_EQ(keyfile::AddKey(f, {3, jobcost::JobTotalKey3(t), pos}), keyfile::Status::kDone);
    keyfile::Close(f);
  }
  // Every job-cost data file and index of a company, byte for byte (not
  // the lock files beside them).
  std::map<std::string, std::string> JobCostFiles(const std::string& co) const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(JCData(co))) {
      if (e.path().filename().string().ends_with("-lock")) continue;
      out[e.path().filename().string()] = suite_test::ReadWholeFile(e.path());
    }
    return out;
  }
};

const std::string kWait = "{Wait}";

// ---- Totals by job number ----------------------------------------------------------

// Every job: a page a job, the range total page over the whole file with
// its categories and record count, no control block (the count agrees),
// the END OF line. Every total against the data.
TEST_F(JCTotalsE2E, TotalsByJobOverEveryJobAgreeWithTheData) {
  const std::string report = Report(Totals("J", "") + "A" + kWait);
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_EQ(CountOf(report, "*** END OF TOTALS BY JOB NUMBER REPORT ***"), 1u);
  EXPECT_EQ(report.find("SYSTEM ERROR DETECTED"), std::string::npos);
  EXPECT_EQ(report.find("REPORT TOTAL"), std::string::npos) << "one run";
  // A phase kept by cost code with a single line: no phase total.
  EXPECT_NE(report.find("PHASE CODE 01 TOTAL"), std::string::npos);
  EXPECT_EQ(CountOf(report, "PHASE CODE 01 TOTAL"), 1u) << "only 100001's phase 01 has several cost codes";
  // A phase without its record: the substitute text, counted under OTHER.
  EXPECT_NE(report.find("07      PHASE RECORD MISSING"), std::string::npos);
  DemoTotals data(JCData(), "01");
  ExpectJobReportSums(report, data, [](const jobcost::Job&) { return true; }, "RANGE TOTAL");
  // Unit of measure, and the header: dates blank when not set, money
  // only when not 0, the customer's name from A/R.
  EXPECT_NE(report.find("CUSTOMER # ACME    ACME SUPPLY CO.            CLOSE                  35% COMPLETE"),
            std::string::npos);
  EXPECT_EQ(report.find("JOB NUMBER 100005"), std::string::npos) << "a job without totals lines";
  CompareGolden("jobtot_all.txt", report);
}

TEST_F(JCTotalsE2E, TotalsByJobOfOpenJobsLeaveOutTheClosedOnes) {
  const std::string report = Report(Totals("J", "O") + "A" + kWait + "{F10}{Wait}");
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_NE(report.find("  OPEN JOBS"), std::string::npos);
  EXPECT_EQ(report.find("JOB NUMBER 100002"), std::string::npos) << "closed: not even its header";
  EXPECT_EQ(report.find("JOB NUMBER 100006"), std::string::npos);
  EXPECT_EQ(report.find("CONTROL TOTAL"), std::string::npos);
  DemoTotals data(JCData(), "01");
  ExpectJobReportSums(report, data, [](const jobcost::Job& j) { return !j.Closed(); }, "RANGE TOTAL");
  CompareGolden("jobtot_open.txt", report);
}

// A range, then a second range, then leaving: each range's total, and the
// report total over both on leaving.
TEST_F(JCTotalsE2E, TwoRangesThenTheReportTotalOnLeaving) {
  const std::string report = Report(Totals("J", "") + "R100001{Enter}100002{Enter}" + kWait +
                                    "100004{Enter}100007{Enter}" + kWait + "{Esc}{Esc}{F10}{Wait}");
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_NE(report.find("JOB RANGE 100001 TO 100002"), std::string::npos);
  EXPECT_NE(report.find("JOB RANGE 100004 TO 100007"), std::string::npos);
  EXPECT_EQ(CountOf(report, "RANGE TOTAL"), 2u);
  EXPECT_EQ(CountOf(report, "REPORT TOTAL"), 1u);
  EXPECT_EQ(report.find("JOB NUMBER 100003"), std::string::npos);
  EXPECT_EQ(report.find("CONTROL TOTAL"), std::string::npos) << "only over the whole file";
  DemoTotals data(JCData(), "01");
  const auto in = [](const std::string& n, const char* a, const char* b) { return n >= a && n <= b; };
  ExpectJobReportSums(report, data,
                      [&](const jobcost::Job& j) { return in(j.Number, "100001", "100002") || in(j.Number, "100004", "100007"); },
                      "REPORT TOTAL");
  EXPECT_EQ(CountOf(report, "*** END OF TOTALS BY JOB NUMBER REPORT ***"), 1u);
  CompareGolden("jobtot_two_ranges.txt", report);
}

// Fixture lines: actual 0 against an estimate of 500 (-500, -100 %), and
// enough cost codes on one job for its lines to run over a page, the job's
// header again on the next.
TEST_F(JCTotalsE2E, AJobRunningOverAPageAndAnEstimateWithoutActuals) {
  jobcost::JobTotal nothing_yet{"200101", "02", "ALL", 10, 500, 0, 0, jobcost::kNoDate, 0};
  AddJobTotal(nothing_yet);
  for (int n = 0; n < 70; ++n) {
    char code[8];
    std::snprintf(code, sizeof code, "9%02d", n);
    AddJobTotal({"200101", "01", code, 1.0 * n, 10.0 * n, 1.0 * n + 1, 10.0 * n + 5, jobcost::kNoDate, 0});
  }
  const std::string report = Report(Totals("J", "") + "R200101{Enter}200101{Enter}" + kWait + "{Esc}{Esc}{F10}{Wait}");
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_GE(CountOf(report, "JOB NUMBER 200101  SERVICE CONTRACT 01"), 2u) << "the header on each page of the job";
  const std::vector<std::string> line = LabelLines(report, 1, "02      FOUNDATIONS");
  ASSERT_EQ(line.size(), 1u) << report;
  EXPECT_NEAR(NumberAt(line[0], 87, 14), 500, 0.005);
  EXPECT_NEAR(NumberAt(line[0], 101, 14), 0, 0.005);
  EXPECT_NEAR(NumberAt(line[0], 115, 14), -500, 0.005);
  EXPECT_NEAR(NumberAt(line[0], 129, 4), -100, 0.005);
  EXPECT_EQ(report.find("RANGE TOTAL"), std::string::npos) << "a range of one job has no range total";
  DemoTotals data(JCData(), "01");
  ExpectJobReportSums(report, data, [](const jobcost::Job& j) { return j.Number == "200101"; }, "JOB 200101 TOTAL",
                      false);
  CompareGolden("jobtot_page_break.txt", report);
}

// A totals record that no index lists: the count of the file is one more
// than the lines printed.
TEST_F(JCTotalsE2E, ATotalsFileWhoseCountDisagreesPrintsTheControlBlock) {
  keyfile::File* f = nullptr;
  ASSERT_EQ(keyfile::Open((JCData() / "JCJOBTOT.D01").string(), {}, &f), keyfile::Status::kDone);
  std::uint32_t pos = 0;
  ASSERT_EQ(keyfile::AppendRecord(f, jobcost::EncodeJobTotal({"999999", "02", "ALL", 1, 1, 1, 1, 0, 0}), &pos),
            keyfile::Status::kDone);
  keyfile::Close(f);
  const std::string report = Report(Totals("J", "") + "A" + kWait);
  EXPECT_NE(report.find("        CONTROL TOTAL          19"), std::string::npos) << report;
  EXPECT_NE(report.find("                          -------"), std::string::npos);
  EXPECT_NE(report.find("        DIFFERENCE              1 SYSTEM ERROR DETECTED"), std::string::npos) << report;
  const std::string phases = Report(Totals("P", "") + "A{Enter}" + kWait);
  EXPECT_NE(phases.find("          CONTROL TOTAL          19"), std::string::npos) << phases;
  EXPECT_NE(phases.find("                                -----"), std::string::npos);
  EXPECT_NE(phases.find("          DIFFERENCE              1 SYSTEM ERROR DETECTED"), std::string::npos) << phases;
}

TEST_F(JCTotalsE2E, ARangeOfClosedJobsWithoutOneSaysNoJobsWerePrinted) {
  const std::string printed = Printed(Totals("J", "C") + "R100003{Enter}100004{Enter}");
  EXPECT_NE(ScreenWords(snapshots_).find("No jobs were printed."), std::string::npos) << snapshots_;
  EXPECT_EQ(printed.find("JOB NUMBER"), std::string::npos);
}

// ---- Totals by phase code and by cost code -------------------------------------------

// The totals of each outer code and the whole file against the data.
void ExpectCodeSums(const std::string& report, const DemoTotals& data, bool by_phase, bool both) {
  std::map<std::string, Sums> by_code;
  Sums all;
  for (const DemoTotals::Line& l : data.lines) {
    by_code[by_phase ? l.t.Phase : l.t.CostCode].Add(l.t, 0, 0);
    all.Add(l.t, 0, 0);
  }
  const auto check = [&](const std::string& line, const Sums& s, const std::string& what) {
    if (both) {
      EXPECT_NEAR(NumberAt(line, 32, 15), s.v[0], 0.005) << what << "\n" << line;
      EXPECT_NEAR(NumberAt(line, 47, 15), s.v[1], 0.005) << what << "\n" << line;
    }
    EXPECT_NEAR(NumberAt(line, 83, 15), s.v[both ? 2 : 0], 0.005) << what << "\n" << line;
    EXPECT_NEAR(NumberAt(line, 98, 15), s.v[both ? 3 : 1], 0.005) << what << "\n" << line;
  };
  for (const auto& [code, sums] : by_code) {
    const std::string label = both ? code + " TOTAL" : std::string(by_phase ? "PHASE CODE " : "COST CODE ") + code + " TOTAL";
    const std::vector<std::string> total = LabelLines(report, both ? 1 : 9, label);
    if (sums.records == 1) {
      EXPECT_TRUE(total.empty()) << "a single line has no total: " << code;
      continue;
    }
    ASSERT_EQ(total.size(), 1u) << label << "\n" << report;
    check(total[0], sums, code);
  }
  const std::vector<std::string> final_total = LabelLines(report, both ? 11 : 9, "RANGE TOTAL");
  ASSERT_EQ(final_total.size(), 1u);
  check(final_total[0], all, "RANGE TOTAL");
  const std::vector<std::string> count = LabelLines(report, both ? 11 : 9, "NUMBER OF RECORDS");
  ASSERT_EQ(count.size(), 1u);
  EXPECT_EQ(NumberAt(count[0], 29, 7), all.records);
}

TEST_F(JCTotalsE2E, TotalsByPhaseCodeInItsThreeLayouts) {
  DemoTotals data(JCData(), "01");
  const std::string both = Report(Totals("P", "") + "A{Enter}" + kWait);
  ASSERT_FALSE(both.empty()) << snapshots_;
  EXPECT_NE(both.find("PH -COST- -JOB--"), std::string::npos);
  EXPECT_NE(both.find("\n02 ALL    100001"), std::string::npos) << "a phase without breakdown: ALL";
  EXPECT_NE(both.find("\n   110    100001"), std::string::npos) << "a cost code of phase 01";
  EXPECT_NE(both.find("\n   100    TOTAL"), std::string::npos) << "cost code 100 on two jobs";
  EXPECT_EQ(CountOf(both, "*** END OF TOTALS BY PHASE CODE REPORT ***"), 1u);
  ExpectCodeSums(both, data, true, true);
  CompareGolden("phatot_both.txt", both);

  const std::string units = Report(Totals("P", "") + "AU{Enter}" + kWait);
  EXPECT_NE(units.find("-------------------UNITS------------------------"), std::string::npos);
  EXPECT_EQ(units.find("DOLLARS"), std::string::npos) << "units only";
  EXPECT_NE(units.find("PHASE CODE 02 TOTAL"), std::string::npos);
  ExpectCodeSums(units, data, true, false);
  CompareGolden("phatot_units.txt", units);

  const std::string dollars = Report(Totals("P", "") + "AD{Enter}" + kWait);
  EXPECT_NE(dollars.find("-------------------DOLLARS----------------------"), std::string::npos);
  EXPECT_EQ(dollars.find("UNITS"), std::string::npos);
  CompareGolden("phatot_dollars.txt", dollars);
}

TEST_F(JCTotalsE2E, TotalsByCostCodeInBoth) {
  DemoTotals data(JCData(), "01");
  const std::string both = Report(Totals("C", "") + "A{Enter}" + kWait);
  ASSERT_FALSE(both.empty()) << snapshots_;
  EXPECT_NE(both.find("-COST- PH -JOB--"), std::string::npos);
  EXPECT_NE(both.find("\nALL    TOTAL"), std::string::npos) << "the phases without breakdown";
  EXPECT_EQ(CountOf(both, "*** END OF TOTALS BY COST CODE REPORT ***"), 1u);
  ExpectCodeSums(both, data, false, true);
  CompareGolden("costot_both.txt", both);
}

TEST_F(JCTotalsE2E, ABadLetterAtTheirQuestionsIsRefusedWithItsMessage) {
  Hta(Totals("P", "") + "AX{Enter}");
  EXPECT_NE(ScreenWords(snapshots_).find("Please enter U (units), D (dollars) or B (both)."), std::string::npos)
      << snapshots_;
  Hta(Estimate("X"));
  EXPECT_NE(ScreenWords(snapshots_).find("Please enter C (customer) or I (in-house)."), std::string::npos)
      << snapshots_;
}

// ---- The estimate report -------------------------------------------------------------

TEST_F(JCTotalsE2E, TheEstimateInBothVersions) {
  DemoTotals data(JCData(), "01");
  Sums all;
  for (const DemoTotals::Line& l : data.lines) all.Add(l.t, l.unit_cost, l.rate);

  const std::string in_house = Report(Estimate("") + "A" + kWait);
  ASSERT_FALSE(in_house.empty()) << snapshots_;
  EXPECT_NE(in_house.find("CALCULATED  DIFFERENCE"), std::string::npos);
  EXPECT_NE(in_house.find("TOT COST"), std::string::npos);
  const std::vector<std::string> total = LabelLines(in_house, 9, "RANGE TOTAL");
  ASSERT_EQ(total.size(), 1u) << in_house;
  EXPECT_NEAR(NumberAt(total[0], 59, 12), all.v[0], 0.005) << total[0];
  EXPECT_NEAR(NumberAt(total[0], 71, 13), all.v[2], 0.005) << total[0];
  EXPECT_NEAR(NumberAt(total[0], 84, 12), all.v[4], 0.005) << total[0];
  EXPECT_NEAR(NumberAt(total[0], 96, 12), all.v[4] - all.v[2], 0.005) << total[0];
  EXPECT_NEAR(NumberAt(total[0], 120, 13), all.v[5], 0.005) << total[0];
  // Electrical has no unit cost: its difference is minus its estimate.
  const std::vector<std::string> electrical = LabelLines(in_house, 1, "04      ELECTRICAL");
  ASSERT_FALSE(electrical.empty());
  EXPECT_NEAR(NumberAt(electrical[0], 84, 12), 0, 0.005);
  EXPECT_NEAR(NumberAt(electrical[0], 96, 12), -NumberAt(electrical[0], 71, 13), 0.005);
  EXPECT_NE(NumberAt(electrical[0], 71, 13), 0);
  // A cost code line takes the cost code's rates: general labor at 22.50.
  EXPECT_NE(in_house.find(" 100    GENERAL LABOR"), std::string::npos);
  CompareGolden("estimate_in_house.txt", in_house);

  const std::string customer = Report(Estimate("C") + "A" + kWait);
  ASSERT_FALSE(customer.empty()) << snapshots_;
  EXPECT_EQ(customer.find("TOT COST"), std::string::npos);
  EXPECT_EQ(customer.find("INVOICES"), std::string::npos);
  EXPECT_EQ(customer.find("CALCULATED"), std::string::npos);
  const std::vector<std::string> ctotal = LabelLines(customer, 9, "RANGE TOTAL");
  ASSERT_EQ(ctotal.size(), 1u);
  EXPECT_NEAR(NumberAt(ctotal[0], 48, 14), all.v[0], 0.005);
  EXPECT_NEAR(NumberAt(ctotal[0], 76, 14), all.v[5], 0.005);
  CompareGolden("estimate_customer.txt", customer);
}

// ---- Company 02 ---------------------------------------------------------------------

// Not interfaced: the customer names come from the job-cost customer
// file; a run of every report leaves the job-cost files as they were.
TEST_F(JCTotalsE2E, CompanyTwoNamesFromItsOwnCustomersAndFilesUntouched) {
  const std::map<std::string, std::string> before = JobCostFiles("02");
  const std::string report = Report(Totals("J", "", true) + "A" + kWait);
  ASSERT_FALSE(report.empty()) << snapshots_;
  EXPECT_NE(report.find("PORTLAND HARBOUR TRUST"), std::string::npos) << report;
  EXPECT_NE(report.find("CASCO BAY FERRY LINES"), std::string::npos);
  DemoTotals data(JCData("02"), "02");
  ExpectJobReportSums(report, data, [](const jobcost::Job&) { return true; }, "RANGE TOTAL");
  Report(Totals("P", "", true) + "A{Enter}" + kWait);
  Report(Totals("C", "", true) + "A{Enter}" + kWait);
  const std::string estimate =
      Report(ToJobCost("G", true) + "{Enter}{Enter}C{Enter}A" + kWait);
  EXPECT_NE(estimate.find("PORTLAND HARBOUR TRUST"), std::string::npos) << estimate;
  const std::map<std::string, std::string> after = JobCostFiles("02");
  ASSERT_FALSE(before.empty());
  for (const auto& [name, bytes] : before) {
    EXPECT_TRUE(after.contains(name) && after.at(name) == bytes) << name << " changed";
  }
  EXPECT_EQ(after.size(), before.size()) << "no file added";
}

}  // namespace
