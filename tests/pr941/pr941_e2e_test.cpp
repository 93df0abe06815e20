// The 941 reports of PRSUMS1.RTM end to end: hta starts MENU.RTM on the demo
// company, the key script picks "9 - 941 Report", sends the report to a
// disk file and runs one of the four reports. Each report is compared with
// its golden file (SUITE_UPDATE_GOLDEN=1 rewrites them from the run), and
// its totals are checked against its own lines and against the demo's
// employee, tax and transaction files as the test reads them, so that
// employees added to the demo change the goldens, never the checks.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "payroll/pr941_calc.h"
#include "payroll/pr_records.h"
#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/catalogue.h"
#include "runtime/dates.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;
using suite_test::ScreenWords;

// Company 01, run date 03/15/26, the payroll entry "9 - 941 Report", its
// output to the disk file `report_name`, the run date taken.
std::string To941(const std::string& report_name) {
  return "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Enter}9D{Enter}" + report_name + "{Enter}{Enter}";
}

// The quarter's prompts answered: the proposed date (03/31/26), `period`,
// the paper.
std::string QuarterPrompts(const std::string& period) { return "{Enter}" + period + "{Enter}{Enter}"; }

// The amounts of a report line: every number with two decimals, in order.
std::vector<std::int64_t> AmountsOf(const std::string& line) {
  std::vector<std::int64_t> out;
  std::size_t i = 0;
  while (i < line.size()) {
    const bool starts = std::isdigit(static_cast<unsigned char>(line[i])) ||
                        (line[i] == '-' && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])));
    if (!starts) {
      ++i;
      continue;
    }
    std::size_t j = i + (line[i] == '-' ? 1 : 0);
    std::string digits;
    while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == ',' || line[j] == '.')) {
      if (line[j] != ',') digits += line[j];
      ++j;
    }
    const std::size_t point = digits.find('.');
    if (point != std::string::npos && digits.size() - point == 3) {
      const std::int64_t cents = std::stoll(digits.substr(0, point)) * 100 + std::stoll(digits.substr(point + 1));
      out.push_back(line[i] == '-' ? -cents : cents);
    }
    i = j;
  }
  return out;
}


// A line that holds an employee's social security number at its start.
bool IsSSNLine(const std::string& l) {
  return l.size() > 11 && std::isdigit(static_cast<unsigned char>(l[0])) && l[3] == '-' && l[6] == '-';
}

class PR941E2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PRSUMS1.RTM"}; }
  fs::path PRData() const { return dir_ / "CO01/PR"; }

  // Runs one report to disk file `name` and returns the file's text. The
  // keys end with the report: a key waiting while it prints would be taken
  // as the user's stop (the session then ends on the program selections).
  std::string Report(const std::string& name, const std::string& keys) {
    Hta(To941(name) + keys);
    return suite_test::ReadWholeFile(PRData() / ("PR" + name + ".$01"));
  }

  // A second employee in the state of `like`: its three records copied
  // under `id`, so that a state's totals add up more than one line.
  void AddEmployeeLike(const std::string& like, const std::string& id) {
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open((PRData() / "PR01EMP.D01").string(), {}, &f), keyfile::Status::kDone);
    for (char digit : {payroll::kMasterRecord, payroll::kDeductionMarksRecord, payroll::kAmountsRecord}) {
      keyfile::Entry e{1, payroll::EmployeeKey(like, digit), 0};
      ASSERT_EQ(keyfile::FindEqual(f, &e), keyfile::Status::kDone) << like << digit;
      std::string record;
      ASSERT_EQ(keyfile::ReadRecord(f, e.position, &record), keyfile::Status::kDone);
      payroll::PutField(record, 1, 6, id);
      if (digit == payroll::kMasterRecord) payroll::PutField(record, 110, 11, "909-00-" + id.substr(2));
      std::uint32_t pos = 0;
      ASSERT_EQ(keyfile::AddRecord(f, record, 1, payroll::EmployeeKey(id, digit), &pos), keyfile::Status::kDone);
      if (digit == payroll::kMasterRecord) {
        ASSERT_EQ(keyfile::AddKey(f, {2, payroll::EmployeeMaster{record}.SecondKey(), pos}), keyfile::Status::kDone);
      }
    }
    keyfile::Close(f);
  }

  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(PRData())) {
      if (e.path().filename().string().starts_with("SCR")) found.push_back(e.path().filename());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // The demo's employees as the file holds them, and its tax settings.
  std::vector<payroll::PayrollEmployee> Employees() const {
    std::map<std::string, payroll::PayrollEmployee> by_id;
    for (const auto& [key, record] : suite_test::Records(PRData() / "PR01EMP.D01", 1)) {
      payroll::PayrollEmployee& e = by_id[record.substr(0, 6)];
      if (record[6] == payroll::kMasterRecord) e.master.record = record;
      if (record[6] == payroll::kDeductionMarksRecord) e.marks.record = record;
      if (record[6] == payroll::kAmountsRecord) e.amounts.record = record;
    }
    std::vector<payroll::PayrollEmployee> out;
    for (auto& [id, e] : by_id) out.push_back(e);
    return out;
  }
  std::string TaxRecord(int n) const {
    return suite_test::ReadWholeFile(PRData() / "PRTAX.D01").substr(static_cast<std::size_t>(n - 1) * 192, 192);
  }
  payroll::TaxSetup Taxes() const {
    return {payroll::FederalTaxRecord{TaxRecord(4)}, payroll::DeductionDefinitions{TaxRecord(2)},
            payroll::PayrollYearValues(2026)};
  }
};

// The lines from the one starting with `first` up to (not including) the
// next one starting with `next`, or the end.
std::vector<std::string> Block(const std::vector<std::string>& lines, std::size_t from, const std::string& next) {
  std::vector<std::string> out;
  for (std::size_t i = from + 1; i < lines.size() && !lines[i].starts_with(next); ++i) out.push_back(lines[i]);
  return out;
}

TEST_F(PR941E2E, StateWageReportTotalsEachStatesLines) {
  const std::string golden = Report("A941", "1" + QuarterPrompts("Q") + "Y{Enter}");
  ASSERT_NE(golden.find("*** End of 941A STATE WAGE REPORT ***"), std::string::npos) << golden;
  suite_test::ExpectMatchesGolden(fs::path("pr941") / "state_wage_report.txt", golden);
  AddEmployeeLike("100020", "100920");
  if (HasFatalFailure()) return;
  const std::string report = Report("A941", "1" + QuarterPrompts("Q") + "Y{Enter}");
  const std::vector<std::string> lines = suite_test::ReportLines(report);
  int states = 0;
  std::size_t employees = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("STATE NAME: ")) continue;
    ++states;
    std::int64_t sums[3] = {};
    std::vector<std::int64_t> totals;
    for (const std::string& l : Block(lines, i, "Date: ")) {
      if (IsSSNLine(l)) {
        const std::vector<std::int64_t> a = AmountsOf(l.substr(38));
        ASSERT_EQ(a.size(), 3u) << l;
        for (int k = 0; k < 3; ++k) sums[k] += a[static_cast<std::size_t>(k)];
        ++employees;
      }
      if (l.starts_with("STATE TOTALS")) totals = AmountsOf(l.substr(38));
    }
    ASSERT_EQ(totals.size(), 3u) << lines[i];
    for (int k = 0; k < 3; ++k) EXPECT_EQ(totals[static_cast<std::size_t>(k)], sums[k]) << lines[i] << " column " << k;
  }
  // One line per employee and state slot.
  std::size_t slots = 0;
  for (const payroll::PayrollEmployee& e : Employees()) {
    for (int s = 1; s <= payroll::kTaxSlots; ++s) {
      if (e.master.TaxSlotInUse(s) && payroll::StateTaxRecord{TaxRecord(e.master.TaxSlotRecord(s))}.Type() == 'S') {
        ++slots;
      }
    }
  }
  EXPECT_EQ(employees, slots);
  EXPECT_GE(states, 2);
  EXPECT_NE(report.find("XXX-XX-XXXX  XXXXXXXXXXXXXXXX"), std::string::npos) << "the mask was asked for";
  EXPECT_NE(report.find("STATE TOTALS      2  EMPLOYEES"), std::string::npos) << report;
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{}) << "the work file goes after a normal end";
}

TEST_F(PR941E2E, WorksheetLinesFollowFromTheEmployeesAndTheDepositsFromThePays) {
  const std::string report = Report("AWORK", "2" + QuarterPrompts("Q"));
  ASSERT_NE(report.find("*** End of 941 WORKSHEET  ***"), std::string::npos) << report;
  const payroll::TaxSetup taxes = Taxes();
  std::int64_t wages = 0, withheld = 0;
  for (const payroll::PayrollEmployee& e : Employees()) {
    wages += payroll::WithholdingWagesCents(e, taxes, payroll::Period::kQuarter);
    withheld += payroll::PeriodCents(e.amounts, payroll::Period::kQuarter, payroll::amount::kFederalWithholding);
  }
  std::int64_t liabilities = 0;
  for (const auto& [key, record] : suite_test::Records(PRData() / "PRTRN.D01", 1)) {
    const payroll::PayrollTransaction t{record};
    if (payroll::QuarterOf(t.PayDate()) == 1) liabilities += t.LiabilityCents();
  }
  std::map<std::string, std::int64_t> line_amounts;
  std::int64_t deposited = 0;
  bool three_day_mark = false;
  for (const std::string& l : suite_test::ReportLines(report)) {
    const std::vector<std::int64_t> a = AmountsOf(l);
    if (l.size() > 3 && std::isdigit(static_cast<unsigned char>(l[0])) && !a.empty()) line_amounts[l.substr(0, 5)] = a.back();
    if (l.starts_with(" IV. TOTAL FOR QUARTER")) {
      EXPECT_EQ(a.at(0), liabilities) << l;
    }
    if (l.find("/26") != std::string::npos && l.size() > 40 && (l[0] == ' ') && a.size() >= 2) deposited += a.back();
    if (l.find("03/18/26*") != std::string::npos) three_day_mark = true;
  }
  EXPECT_EQ(line_amounts["02. T"], wages) << "line 2: the employees' wages subject to withholding";
  EXPECT_EQ(line_amounts["03. T"], withheld);
  EXPECT_EQ(line_amounts["17. T"], deposited) << "line 17: the deposits of the record";
  EXPECT_EQ(line_amounts["18. B"], line_amounts["16. N"] - line_amounts["17. T"]);
  EXPECT_TRUE(three_day_mark) << "the demo's 3,000.00 on Friday 03/13/26 is due Wednesday 03/18/26";
  suite_test::ExpectMatchesGolden(fs::path("pr941") / "worksheet.txt", report);
}

TEST_F(PR941E2E, FICAAuditTotalsItsLinesAndMarksTheDifferences) {
  const std::string report = Report("AFICA", "4" + QuarterPrompts("Q"));
  ASSERT_NE(report.find("* * * End of FICA AUDIT REPORT * * *"), std::string::npos) << report;
  const payroll::TaxSetup taxes = Taxes();
  std::map<std::string, payroll::PayrollEmployee> by_id;
  for (const payroll::PayrollEmployee& e : Employees()) by_id[e.master.Id()] = e;
  std::int64_t sums[4] = {};
  std::size_t seen = 0;
  for (const std::string& l : suite_test::ReportLines(report)) {
    if (l.starts_with("Total")) {
      const std::vector<std::int64_t> t = AmountsOf(l);
      ASSERT_EQ(t.size(), 4u) << l;
      for (int k = 0; k < 4; ++k) EXPECT_EQ(t[static_cast<std::size_t>(k)], sums[k]) << k;
    }
    const auto it = by_id.find(l.substr(0, 6));
    if (it == by_id.end()) continue;
    ++seen;
    const std::vector<std::int64_t> a = AmountsOf(l.substr(6, 52));
    ASSERT_EQ(a.size(), 4u) << l;
    for (int k = 0; k < 4; ++k) sums[k] += a[static_cast<std::size_t>(k)];
    const payroll::CalculatedFICA q = payroll::CalculateFICA(it->second, taxes, payroll::Period::kQuarter);
    const payroll::CalculatedFICA y = payroll::CalculateFICA(it->second, taxes, payroll::Period::kYear);
    const auto withheld = [&](payroll::Period p) {
      return payroll::PeriodCents(it->second.amounts, p, payroll::amount::kFICA);
    };
    const bool marked = payroll::AuditMarked(q.social_security + q.medicare - withheld(payroll::Period::kQuarter),
                                             y.social_security + y.medicare - withheld(payroll::Period::kYear));
    EXPECT_EQ(l.find(" ****") != std::string::npos, marked) << l;
  }
  EXPECT_EQ(seen, by_id.size());
  suite_test::ExpectMatchesGolden(fs::path("pr941") / "fica_audit.txt", report);
}

// FUTA totals: each state's "WAGE TOTALS" line and the grand one add up the
// employee lines above them; Frost, paid past the limit before the quarter,
// has no federal unemployment wages.
void CheckFUTATotals(const std::string& report) {
  const std::vector<std::string> lines = suite_test::ReportLines(report);
  std::int64_t state[5] = {}, grand[5] = {};
  bool in_grand = false;
  int states = 0;
  for (const std::string& l : lines) {
    if (IsSSNLine(l)) {
      const std::vector<std::int64_t> a = AmountsOf(l.substr(37));
      ASSERT_EQ(a.size(), 5u) << l;
      for (int k = 0; k < 5; ++k) {
        state[k] += a[static_cast<std::size_t>(k)];
        grand[k] += a[static_cast<std::size_t>(k)];
      }
      EXPECT_EQ(a[0], a[1] + a[2]) << "federal wages and excess make the total: " << l;
      if (l.find("Frost") != std::string::npos) {
        EXPECT_EQ(a[1], 0) << l;
        EXPECT_EQ(a[2], a[0]) << l;
      }
    }
    // Every state's limit and rate print as amounts, never below 0 nor
    // overflowing the rate's form ("%" before it).
    if (const std::size_t at = l.find("STATE LIMIT:"); at != std::string::npos) {
      const std::vector<std::int64_t> limit = AmountsOf(l.substr(at + 12, 12));
      ASSERT_EQ(limit.size(), 1u) << l;
      EXPECT_GE(limit[0], 0) << l;
    }
    if (l.starts_with(" UNEMP. TAX RATE: ")) {
      EXPECT_NE(l[18], '%') << l;
      EXPECT_NE(l.substr(18, 8).find_first_of("0123456789"), std::string::npos) << l;
      EXPECT_EQ(l.substr(18, 8).find('-'), std::string::npos) << l;
    }
    if (l.starts_with("GRAND TOTALS")) in_grand = true;
    if (l.starts_with("TOTAL EMPLOYEES:")) {
      const std::vector<std::int64_t> t = AmountsOf(l.substr(37));
      ASSERT_EQ(t.size(), 5u) << l;
      for (int k = 0; k < 5; ++k) EXPECT_EQ(t[static_cast<std::size_t>(k)], in_grand ? grand[k] : state[k]) << l;
      if (!in_grand) ++states;
      for (std::int64_t& v : state) v = 0;
    }
  }
  EXPECT_TRUE(in_grand);
  EXPECT_GE(states, 2);
}

TEST_F(PR941E2E, FUTAReportStraightAfterStartUpBuildsItsOwnWorkFile) {
  // No 941A report before it in the run: the FUTA report has its own work
  // file and lists every employee.
  const std::string quarter = Report("AFUTAQ", "3" + std::string("{Enter}Q{Enter}5.4{Enter}{Enter}"));
  ASSERT_NE(quarter.find("*** End of Federal Unemployment Tax Report (Q-T-D) ***"), std::string::npos) << quarter;
  EXPECT_NE(quarter.find("EFFECTIVE FUTA TAX RATE:  0.8000%"), std::string::npos) << "6.2% less the 5.4% credit";
  CheckFUTATotals(quarter);
  EXPECT_NE(quarter.find("TOTAL EMPLOYEES:" + std::to_string(Employees().size()) + " "), std::string::npos);
  // An employee with no tax slot on a state record (the demo's Yonkers
  // non-resident) is listed under a heading without a state: its limit and
  // rate 0, so no state unemployment tax.
  std::vector<std::string> without_state;
  for (const payroll::PayrollEmployee& e : Employees()) {
    bool state = false;
    for (int s = 1; s <= payroll::kTaxSlots; ++s) {
      state = state || (e.master.TaxSlotInUse(s) &&
                        payroll::StateTaxRecord{TaxRecord(e.master.TaxSlotRecord(s))}.Type() == 'S');
    }
    if (!state) without_state.push_back(e.master.SocialSecurityNumber());
  }
  ASSERT_FALSE(without_state.empty()) << "the demo has no employee without a state tax slot";
  {
    const std::vector<std::string> lines = suite_test::ReportLines(quarter);
    std::string heading;
    std::size_t listed = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].starts_with("    STATE NAME:")) heading = lines[i];
      if (std::find(without_state.begin(), without_state.end(), lines[i].substr(0, 11)) == without_state.end()) {
        continue;
      }
      ++listed;
      EXPECT_TRUE(heading.starts_with("    STATE NAME:           ")) << heading;
      EXPECT_NE(heading.find("STATE LIMIT:        0.00"), std::string::npos) << heading;
      for (std::size_t j = i; j < lines.size() && !lines[j].starts_with("EFFECTIVE"); ++j) {
        if (lines[j].starts_with(" UNEMP. TAX RATE: ")) {
          EXPECT_TRUE(lines[j].starts_with(" UNEMP. TAX RATE:  0.0000%")) << lines[j];
          EXPECT_TRUE(lines[j].ends_with("0.00 STATE UNEMP. TAX")) << lines[j];
        }
      }
    }
    EXPECT_EQ(listed, without_state.size()) << quarter;
  }
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
  suite_test::ExpectMatchesGolden(fs::path("pr941") / "futa_quarter.txt", quarter);

  // The year, with a credit above the federal rate: the federal rate itself.
  const std::string year = Report("AFUTAY", "3" + std::string("{Enter}Y{Enter}7{Enter}{Enter}"));
  ASSERT_NE(year.find("(Y-T-D)"), std::string::npos) << year;
  EXPECT_NE(year.find("EFFECTIVE FUTA TAX RATE:  6.2000%"), std::string::npos) << year;
  CheckFUTATotals(year);
  suite_test::ExpectMatchesGolden(fs::path("pr941") / "futa_year.txt", year);

  // One more employee in California: its state totals add up two lines.
  AddEmployeeLike("100020", "100920");
  if (HasFatalFailure()) return;
  const std::string two = Report("AFUTAQ", "3" + std::string("{Enter}Q{Enter}5.4{Enter}{Enter}"));
  CheckFUTATotals(two);
  EXPECT_NE(two.find("TOTAL EMPLOYEES:2 "), std::string::npos) << two;
}

TEST_F(PR941E2E, ADateOutsideTheQuarterOrYearIsRefusedAndAskedAgain) {
  const std::string start = To941("ADATE") + "1";
  Hta(start + "{C-End}06/30/26{Enter}");
  EXPECT_NE(ScreenWords(FirstWait("PRSUMS1.RTM")).find("Date not in current quarter. Current Quarter: 1"),
            std::string::npos)
      << snapshots_;
  Hta(start + "{C-End}06/30/26{Enter}{Enter}{C-End}03/31/25{Enter}");
  const std::string year = ScreenWords(FirstWait("PRSUMS1.RTM"));
  EXPECT_NE(year.find("That date is not in the current year."), std::string::npos) << snapshots_;
  EXPECT_NE(year.find("Date not in current year. Current Year: 26"), std::string::npos) << snapshots_;
  Hta(start + "{C-End}06/30/26{Enter}{Enter}{C-End}03/31/25{Enter}{Enter}");
  const std::string again = ScreenWords(FirstWait("PRSUMS1.RTM"));
  EXPECT_NE(again.find("QUARTER ENDING DATE: 03/31/25"), std::string::npos) << "asked again: " << snapshots_;
  EXPECT_EQ(again.find("QUARTER TO DATE"), std::string::npos) << snapshots_;
  Hta(start + "{C-End}06/30/26{Enter}{Enter}{C-End}03/31/25{Enter}{Enter}{C-End}03/31/26{Enter}");
  EXPECT_NE(ScreenWords(FirstWait("PRSUMS1.RTM")).find("QUARTER TO DATE OR YEAR TO DATE (Q/Y): Q"), std::string::npos)
      << snapshots_;

  // The FUTA report checks its date the same way, and asks a negative
  // credit again.
  Hta(To941("ADATE") + "3{C-End}04/01/26{Enter}");
  EXPECT_NE(ScreenWords(FirstWait("PRSUMS1.RTM")).find("Date not in current quarter. Current Quarter: 1"),
            std::string::npos)
      << snapshots_;
  Hta(To941("ADATE") + "3{Enter}{Enter}-2{Enter}");
  const std::string credit = ScreenWords(FirstWait("PRSUMS1.RTM"));
  EXPECT_NE(credit.find("MAXIMUM CREDIT PERCENT:"), std::string::npos) << snapshots_;
  EXPECT_EQ(credit.find("SET PAPER"), std::string::npos) << "the negative credit is asked again: " << snapshots_;
}

TEST_F(PR941E2E, AStoppedReportLeavesNoWorkFile) {
  // Escape waiting when the 941A starts printing stops it after its first line.
  const std::string report = Report("ASTOP", "1" + QuarterPrompts("Q") + "N{Enter}{Esc}{Esc}");
  EXPECT_EQ(report.find("STATE TOTALS"), std::string::npos) << report;
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
}

// What a run killed on this terminal left is replaced and then deleted; the
// work file of another terminal's run of the same company is left alone.
TEST_F(PR941E2E, AKilledRunsWorkFileGoesAnotherTerminalsStays) {
  suite_test::WriteWholeFile(PRData() / "SCR07.D$$", "left by a killed run");
  suite_test::WriteWholeFile(PRData() / "SCR08.D$$", "terminal 08 is printing");
  suite_test::WriteWholeFile(PRData() / "SCR08.K$$", "its keys");
  const std::string report = Report("AKILL", "1" + QuarterPrompts("Q") + "N{Enter}");
  EXPECT_NE(report.find("*** End of 941A STATE WAGE REPORT ***"), std::string::npos) << report;
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"SCR08.D$$", "SCR08.K$$"}));
  EXPECT_EQ(suite_test::ReadWholeFile(PRData() / "SCR08.D$$"), "terminal 08 is printing");
}

TEST_F(PR941E2E, AnEmptyEmployeeFileSaysSoAndShowsTheSelections) {
  fs::remove(PRData() / "PR01EMP.D01");
  fs::remove(PRData() / "PR01EMP.K01");
  fs::remove(PRData() / "PR01EMP.K01-lock");
  ASSERT_EQ(keyfile::CreateFromCatalogue((PRData() / "PR01EMP.D01").string()), keyfile::Status::kDone);
  // To941 ends with the Enter that would take the run date: here it closes
  // the message.
  std::string keys = To941("AEMPTY");
  keys.erase(keys.size() - std::string("{Enter}").size());
  Hta(keys);
  EXPECT_NE(ScreenWords(FirstWait("PRSUMS1.RTM")).find("There are no employees on file."), std::string::npos)
      << snapshots_;
  Hta(keys + "{Enter}");
  EXPECT_NE(FirstWait("PRSUMS1.RTM").find("Program Selections"), std::string::npos) << snapshots_;
}

}  // namespace
