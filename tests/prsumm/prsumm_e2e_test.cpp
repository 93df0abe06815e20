// The payroll summary end to end: hta -> MENU.RTM -> PRSUMS1.RTM on the demo
// company, "Y - Payroll Summary" printed to the terminal's printer (a spool
// file) with each totals option and selection. The reports are compared
// with golden files (SUITE_UPDATE_GOLDEN=1 rewrites them; read every
// difference before keeping it), and every totals block is checked against
// the employee blocks it totals, line by line.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "runtime/report_test_util.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"

namespace {

namespace fs = std::filesystem;
using runtime::testing::Visible;
using suite_test::FirstWaitIn;

// Company 01, run date 03/15/26, module PR, "Y - Payroll Summary", the
// assigned printer, the report date as offered; then `keys` (the totals
// option and the selection).
constexpr const char* kToSummary = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Enter}Y{Enter}";
std::string ToSummary(const std::string& keys) { return kToSummary + std::string("{Enter}") + keys; }

// One amount line of a block: its label text (columns 1-26) and its two
// amounts in hundredths.
struct AmountLine {
  std::string label;
  std::int64_t quarter = 0;
  std::int64_t year = 0;
};

// A block of the report: the employee line or the totals heading, and its
// amount lines in order.
struct Block {
  std::string heading;
  std::vector<AmountLine> lines;
  bool totals() const { return heading.starts_with("DEPARTMENT ") || heading.starts_with("GRAND TOTALS"); }
};

std::int64_t Hundredths(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  if (text.empty()) return 0;
  const bool negative = text.back() == '-';
  if (negative) text.pop_back();
  text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
  const std::int64_t v = std::stoll(text);
  return negative ? -v : v;
}

std::vector<Block> Blocks(const std::string& bytes) {
  std::vector<Block> blocks;
  for (const std::string& line : suite_test::ReportLines(bytes)) {
    const bool employee = line.size() > 6 && std::isdigit(static_cast<unsigned char>(line[0])) && line[6] == ' ';
    if (employee || line.starts_with("DEPARTMENT ") || line.starts_with("GRAND TOTALS")) {
      blocks.push_back({line, {}});
    } else if (!blocks.empty() && line.size() >= 79 && line[26] == ':') {
      blocks.back().lines.push_back({line.substr(0, 26), Hundredths(line.substr(31, 13)), Hundredths(line.substr(66, 13))});
    }
  }
  return blocks;
}

// The amount lines of a totals block as an employee block has them (without
// "TIPS DEEMED WAGES").
std::vector<AmountLine> WithoutTipsDeemed(const Block& b) {
  std::vector<AmountLine> out;
  for (const AmountLine& l : b.lines) {
    if (!l.label.starts_with("TIPS DEEMED WAGES")) out.push_back(l);
  }
  return out;
}

std::int64_t CountIn(const std::string& heading) {
  return std::stoll(heading.substr(heading.rfind(':') + 1));
}

// Every totals block equals, line for line, the sum of the employee blocks
// since the previous block of its kind; "TIPS DEEMED WAGES" the sum of the
// employees' tips; the count in its heading the number of those employees.
void ExpectTotalsAreSums(const std::vector<Block>& blocks) {
  std::vector<const Block*> department, all;
  bool grand_seen = false;
  for (const Block& b : blocks) {
    if (!b.totals()) {
      department.push_back(&b);
      all.push_back(&b);
      continue;
    }
    const bool grand = b.heading.starts_with("GRAND");
    const std::vector<const Block*>& members = grand ? all : department;
    EXPECT_EQ(CountIn(b.heading), static_cast<std::int64_t>(members.size())) << b.heading;
    const std::vector<AmountLine> totals = WithoutTipsDeemed(b);
    std::int64_t tips_quarter = 0, tips_year = 0;
    for (std::size_t i = 0; i < totals.size(); ++i) {
      std::int64_t quarter = 0, year = 0;
      for (const Block* m : members) {
        ASSERT_EQ(m->lines.size(), totals.size()) << m->heading;
        quarter += m->lines[i].quarter;
        year += m->lines[i].year;
        if (totals[i].label.find("TIPS") != std::string::npos && i == 4) {
          tips_quarter += m->lines[i].quarter;
          tips_year += m->lines[i].year;
        }
      }
      EXPECT_EQ(totals[i].quarter, quarter) << b.heading << " / " << totals[i].label;
      EXPECT_EQ(totals[i].year, year) << b.heading << " / " << totals[i].label;
    }
    const auto deemed = std::find_if(b.lines.begin(), b.lines.end(),
                                     [](const AmountLine& l) { return l.label.starts_with("TIPS DEEMED WAGES"); });
    ASSERT_NE(deemed, b.lines.end()) << b.heading;
    EXPECT_EQ(deemed->quarter, tips_quarter) << b.heading;
    EXPECT_EQ(deemed->year, tips_year) << b.heading;
    department.clear();
    if (grand) grand_seen = true;
  }
  EXPECT_TRUE(grand_seen);
}

// The employee IDs of a report's employee blocks, in order.
std::vector<std::string> EmployeeIds(const std::vector<Block>& blocks) {
  std::vector<std::string> out;
  for (const Block& b : blocks) {
    if (!b.totals()) out.push_back(b.heading.substr(0, 6));
  }
  return out;
}

// The demo installation with PRSUMS1.RTM as built.
class PRSummaryE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PRSUMS1.RTM"}; }

  // The summary printed by one session with `keys`: the one new spool file.
  std::string Report(const std::string& keys) {
    std::set<fs::path> before = SpoolFiles();
    EXPECT_EQ(Hta(ToSummary(keys)), 0) << stderr_;
    std::vector<fs::path> added;
    for (const fs::path& p : SpoolFiles()) {
      if (!before.contains(p)) added.push_back(p);
    }
    EXPECT_EQ(added.size(), 1u) << snapshots_;
    return added.empty() ? std::string() : suite_test::ReadWholeFile(added.front());
  }

  std::set<fs::path> SpoolFiles() const {
    std::set<fs::path> out;
    if (!fs::exists(dir_ / "sys/SPOOL")) return out;
    for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) out.insert(e.path());
    return out;
  }

  fs::path PRData() const { return dir_ / "CO01/PR"; }

  void CompareGolden(const std::string& name, const std::string& report) {
    suite_test::ExpectMatchesGolden(fs::path("prsumm") / name, Visible(report));
  }
};

TEST_F(PRSummaryE2E, EmployeeDetailOfAllDepartments) {
  const std::string report = Report("EA");
  ASSERT_FALSE(report.empty());
  const std::vector<Block> blocks = Blocks(report);
  // Department order, ID order within a department; the inactive employee
  // of department 02 among them.
  EXPECT_EQ(EmployeeIds(blocks),
            (std::vector<std::string>{"100010", "100020", "100050", "100030", "100040", "100060", "100070",
                                      "100080"}));
  ExpectTotalsAreSums(blocks);
  std::vector<std::string> headings;
  for (const Block& b : blocks) {
    if (b.totals()) headings.push_back(b.heading);
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"DEPARTMENT 01  TOTALS - EMPLOYEES:  3",
                                                "DEPARTMENT 02  TOTALS - EMPLOYEES:  5",
                                                "GRAND TOTALS - EMPLOYEES:  8"}));
  for (const Block& b : blocks) {
    EXPECT_EQ(b.heading.find("(INACTIVE)") != std::string::npos, b.heading.starts_with("100060")) << b.heading;
  }
  EXPECT_GE(std::count(report.begin(), report.end(), '\f'), 6) << "an employee's block does not share a full page";
  EXPECT_NE(report.find("*** End of Payroll Summary ***"), std::string::npos);
  CompareGolden("employee_detail.txt", report);
}

TEST_F(PRSummaryE2E, DepartmentAndGrandTotalsAreThoseOfTheDetail) {
  const std::vector<Block> detail = Blocks(Report("EA"));
  std::vector<Block> detail_totals;
  for (const Block& b : detail) {
    if (b.totals()) detail_totals.push_back(b);
  }
  ASSERT_EQ(detail_totals.size(), 3u);

  const std::string departments = Report("DA");
  const std::vector<Block> d = Blocks(departments);
  ASSERT_EQ(d.size(), 3u) << "two departments and the grand totals, no employees";
  const std::string grand = Report("GA");
  const std::vector<Block> g = Blocks(grand);
  ASSERT_EQ(g.size(), 1u);
  for (std::size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(d[i].heading, detail_totals[i].heading);
    ASSERT_EQ(d[i].lines.size(), detail_totals[i].lines.size());
    for (std::size_t k = 0; k < d[i].lines.size(); ++k) {
      EXPECT_EQ(d[i].lines[k].quarter, detail_totals[i].lines[k].quarter) << d[i].lines[k].label;
      EXPECT_EQ(d[i].lines[k].year, detail_totals[i].lines[k].year) << d[i].lines[k].label;
    }
  }
  EXPECT_EQ(g[0].heading, detail_totals[2].heading);
  ASSERT_EQ(g[0].lines.size(), detail_totals[2].lines.size());
  for (std::size_t k = 0; k < g[0].lines.size(); ++k) {
    EXPECT_EQ(g[0].lines[k].year, detail_totals[2].lines[k].year) << g[0].lines[k].label;
  }
  CompareGolden("department_totals.txt", departments);
  CompareGolden("grand_totals.txt", grand);
}

TEST_F(PRSummaryE2E, RangeOfDepartmentsAndManualSelection) {
  Hta(ToSummary("E"));
  const std::string options = FirstWaitIn(snapshots_, "PRSUMS1.RTM");
  suite_test::ExpectMatchesGolden(fs::path("prsumm") / "department_selection.snap", options);

  // An ending department before the beginning one is refused.
  Hta(ToSummary("ER2{Enter}1{Enter}"));
  EXPECT_NE(suite_test::ScreenWords(FirstWaitIn(snapshots_, "PRSUMS1.RTM"))
                .find("The ending department precedes the beginning department."),
            std::string::npos)
      << snapshots_;

  // Departments 1 to 1.
  std::vector<Block> blocks = Blocks(Report("ER1{Enter}1{Enter}"));
  EXPECT_EQ(EmployeeIds(blocks), (std::vector<std::string>{"100010", "100020", "100050"}));
  ExpectTotalsAreSums(blocks);

  // Manual: an ID not on file is refused, the rest print in department
  // order whatever the order they were typed in; one typed twice prints once.
  const std::string manual = "EM999999{Enter}";
  Hta(ToSummary(manual));
  EXPECT_NE(suite_test::ScreenWords(FirstWaitIn(snapshots_, "PRSUMS1.RTM")).find("NOT ON FILE - PRESS 'ENTER'"),
            std::string::npos)
      << snapshots_;
  blocks = Blocks(Report(manual + "{Enter}{C-End}100040{Enter}100010{Enter}100040{Enter}{F10}"));
  EXPECT_EQ(EmployeeIds(blocks), (std::vector<std::string>{"100010", "100040"}));
  ExpectTotalsAreSums(blocks);
}

TEST_F(PRSummaryE2E, WithoutDepartmentsOnlyEmployeeDetailAndGrandTotalsAndEmployeeRanges) {
  suite_test::EditKeyedRecord(PRData() / "PRCOMP.D01", "PR", [](std::string& r) { r[32] = 'N'; });
  Hta(ToSummary(""));
  const std::string menu = FirstWaitIn(snapshots_, "PRSUMS1.RTM");
  EXPECT_NE(menu.find("E - EMPLOYEE DETAIL"), std::string::npos) << snapshots_;
  EXPECT_NE(menu.find("G - GRAND TOTALS"), std::string::npos);
  EXPECT_EQ(menu.find("DEPARTMENT TOTALS"), std::string::npos);
  suite_test::ExpectMatchesGolden(fs::path("prsumm") / "totals_without_departments.snap", menu);
  Hta(ToSummary("E"));
  suite_test::ExpectMatchesGolden(fs::path("prsumm") / "employee_selection.snap", FirstWaitIn(snapshots_, "PRSUMS1.RTM"));

  // An employee range in ID order, without department totals; an ID that
  // is not on file is asked for again.
  Hta(ToSummary("ER100025{Enter}"));
  EXPECT_NE(suite_test::ScreenWords(FirstWaitIn(snapshots_, "PRSUMS1.RTM")).find("NOT ON FILE"), std::string::npos)
      << snapshots_;
  const std::string report = Report("ER100025{Enter}{Enter}{C-End}100020{Enter}{C-End}100050{Enter}");
  const std::vector<Block> blocks = Blocks(report);
  EXPECT_EQ(EmployeeIds(blocks), (std::vector<std::string>{"100020", "100030", "100040", "100050"})) << snapshots_;
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks.back().heading, "GRAND TOTALS - EMPLOYEES:  4");
  EXPECT_EQ(report.find("DEPARTMENT "), std::string::npos);
  ExpectTotalsAreSums(blocks);
}

TEST_F(PRSummaryE2E, EscapeAtTheReportDateAsksAgainAndF10LeavesWithoutAReport) {
  Hta(ToSummary("{Esc}{Up}"));
  const std::string date = suite_test::ScreenWords(FirstWaitIn(snapshots_, "PRSUMS1.RTM"));
  EXPECT_NE(date.find("REPORT DATE"), std::string::npos) << snapshots_;
  EXPECT_EQ(date.find("SELECT TOTALS OPTION"), std::string::npos);

  const std::set<fs::path> before = SpoolFiles();
  ASSERT_EQ(Hta(ToSummary("{Esc}{F10}")), 0) << stderr_;
  EXPECT_NE(FirstWaitIn(snapshots_, "PRSUMS1.RTM").find("Program Selections"), std::string::npos) << snapshots_;
  for (const fs::path& p : SpoolFiles()) {
    if (before.contains(p)) continue;
    EXPECT_EQ(suite_test::ReadWholeFile(p).find("Payroll Summary"), std::string::npos) << "no report printed";
  }
}

TEST_F(PRSummaryE2E, AnEmptyEmployeeFileSaysSoAndPrintsNothing) {
  {
    keyfile::File* file = nullptr;
    ASSERT_EQ(keyfile::Open((PRData() / "PR01EMP.D01").string(), {}, &file), keyfile::Status::kDone);
    for (int key_number : {1, 2}) {
      keyfile::Entry e{key_number, "", 0};
      while (keyfile::First(file, &e) == keyfile::Status::kDone) {
        ASSERT_EQ(keyfile::RemoveKey(file, e), keyfile::Status::kDone);
        if (key_number == 1) {
          ASSERT_EQ(keyfile::DeleteRecord(file, e.position), keyfile::Status::kDone);
        }
        e = keyfile::Entry{key_number, "", 0};
      }
    }
    keyfile::Close(file);
  }
  Hta(kToSummary);
  const std::string box = suite_test::ScreenWords(FirstWaitIn(snapshots_, "PRSUMS1.RTM"));
  EXPECT_NE(box.find("There are no employees on file."), std::string::npos) << snapshots_;
  EXPECT_EQ(box.find("REPORT DATE"), std::string::npos);
  ASSERT_EQ(Hta(ToSummary("")), 0) << stderr_;
  EXPECT_NE(FirstWaitIn(snapshots_, "PRSUMS1.RTM").find("Program Selections"), std::string::npos) << snapshots_;
}

}  // namespace
