/*
 * Checks the payroll summary's figures, labels, employee order and print layout on records built
 * in memory, without a data file or a printer. Two helpers make an amounts record and an options
 * record; the tests pass them through the same steps as a report: figures and gross marks first,
 * then totals, labels and finished lines. Money is entered in dollars and expected back in whole
 * hundredths, so 1000.00 is compared as 100000. The tests share no state, and each builds its own
 * records.
 */
#include "payroll/prsumm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payroll/prlib.h"
#include "runtime/dates.h"
#include "runtime/value_codec.h"

namespace payroll {
namespace {

// An amounts record with quarter amount j = q[j] and year amount = 10 x it.
EmployeeAmounts AmountsOf(const std::vector<std::pair<int, double>>& quarter) {
  // Amounts not listed stay as the new record holds them. The year is ten times the quarter, so a
  // total that read the wrong period would miss its expected value by a factor of ten.
  EmployeeAmounts a{NewEmployeeRecord("100010", kAmountsRecord)};
  for (const auto& [j, v] : quarter) {
    a.SetQuarterToDate(j, v);
    a.SetYearToDate(j, v * 10);
  }
  return a;
}

// `others` holds one mark for each of the three other earnings, in the order of their names. Each
// name takes 8 characters, blank-filled, which is why VACATION and HOLIDAY run together in the
// 24-character field.
PayrollOptions OptionsMarking(char tips, const std::string& others) {
  PayrollOptions o{std::string(kOptionsRecordLength, ' ')};
  PutField(o.record, 61, 1, std::string(1, tips));
  PutField(o.record, 270, 24, "BONUS   VACATIONHOLIDAY ");
  PutField(o.record, 294, 3, others);
  return o;
}

TEST(PayrollSummaryFigures, GrossLeavesOutStarredEarningsAndTheEICIsPaidBack) {
  EmployeeAmounts a = AmountsOf({{amount::kRegular, 1000.00},
                                 {amount::kOvertime1, 150.25},
                                 {amount::kCommissions, 49.75},
                                 {amount::kTips, 300.00},            // not marked: "*", not in gross
                                 {amount::kOtherEarnings1, 200.00},  // marked
                                 {amount::kOtherEarnings1 + 2, 80.00},  // not marked
                                 {amount::kEIC, 25.00},
                                 {amount::kFICA, 107.10},
                                 {amount::kFederalWithholding, 140.00},
                                 {amount::kTaxSlot1 + 1, 33.30},
                                 {amount::kDeduction1 + 5, 10.00},
                                 {21, 160.00},
                                 {22, 4.50},
                                 {23, 1.25}});
  // Other deductions have separate positions for quarter and year, so both are set here by
  // position rather than through AmountsOf.
  a.SetAmountAt(280, 7.00);
  a.SetAmountAt(284, 70.00);
  a.SetAmountAt(257, 16.00);
  a.SetAmountAt(274, 8.25);
  // Weeks are held x 100: 4.50 for the quarter and 12.50 for the year. FiguresOf must pass them on
  // without scaling them again.
  a.SetWeeks(450, 1250);
  const SummaryFigures f = FiguresOf(a);
  const GrossMarks marks = GrossMarksOf(OptionsMarking('N', "YNN"));

  const SummaryPair gross = GrossPay(f, marks);
  EXPECT_EQ(gross.quarter, 140000);  // 1000 + 150.25 + 49.75 + 200
  EXPECT_EQ(gross.year, 1400000);
  // 140 + 107.10 - 25 + 33.30 + 10 + 7 (other deductions at 280).
  const SummaryPair deductions = TotalDeductions(f);
  EXPECT_EQ(deductions.quarter, 27240);
  EXPECT_EQ(deductions.year, 272400);  // the year's other deductions are 70, at 284
  // 1400.00 less 272.40 leaves 1127.60. The EIC of 25.00 lowers the deductions and so raises net
  // pay.
  EXPECT_EQ(NetPay(f, marks).quarter, 140000 - 27240);
  // 160.00 + 4.50 + 1.25 = 165.75 hours, in hundredths like the money.
  EXPECT_EQ(TotalHours(f).quarter, 16575);
  EXPECT_EQ(f.weeks.quarter, 450);
  EXPECT_EQ(f.weeks.year, 1250);
  EXPECT_EQ(f.leave[0], 1600);  // sick accrued
  EXPECT_EQ(f.leave[3], 825);   // vacation used

  // With every earning marked, tips and the other earnings are pay.
  EXPECT_EQ(GrossPay(f, GrossMarksOf(OptionsMarking('Y', "YYY"))).quarter, 140000 + 30000 + 8000);
}

TEST(PayrollSummaryFigures, TotalsAddInWholeCents) {
  // Ten employees with 0.10 each: an exact 1.00, where adding doubles drifts.
  SummaryFigures total;
  // Each amount becomes whole hundredths here, before any adding: 10 for the quarter and 100 for
  // the year.
  const SummaryFigures one = FiguresOf(AmountsOf({{amount::kRegular, 0.10}}));
  for (int i = 0; i < 10; ++i) total.Add(one);
  EXPECT_EQ(total.earnings[amount::kRegular].quarter, 100);
  EXPECT_EQ(total.earnings[amount::kRegular].year, 1000);
}

TEST(PayrollSummaryLabels, StarsFollowTheOptionsMarks) {
  DeductionDefinitions d{std::string(kTaxRecordLength, ' ')};
  PutField(d.record, 1, 8, "HEALTH");
  PutField(d.record, 18, 8, "401K");
  struct Case {
    char tips;
    std::string others;
    std::vector<std::string> earnings_4_to_7;
  };
  const Case cases[] = {
      {'Y', "YYY", {" TIPS", " BONUS", " VACATION", " HOLIDAY"}},
      {'N', "YNY", {"*TIPS", " BONUS", "*VACATION", " HOLIDAY"}},
      {' ', "   ", {"*TIPS", "*BONUS", "*VACATION", "*HOLIDAY"}},
  };
  for (const Case& c : cases) {
    const SummaryLabels l = BaseLabels(OptionsMarking(c.tips, c.others), d);
    EXPECT_EQ(std::vector<std::string>(l.earnings.begin() + 4, l.earnings.end()), c.earnings_4_to_7) << c.others;
    EXPECT_EQ(l.deductions[3], "TAX #1");
    // Three fixed lines and four tax slots come first, so the six named deductions start at index
    // 7 and other deductions stand last, at 13.
    EXPECT_EQ(l.deductions[7], "HEALTH DED.");
    EXPECT_EQ(l.deductions[8], "401K DED.");
    EXPECT_EQ(l.deductions[13], "OTHER DED.");
  }
  // The name's trailing blanks are dropped before " WH." is added; a name that is all blanks
  // counts as a slot not in use.
  EXPECT_EQ(TaxLabel(2, "NY STATE  "), "NY STATE WH.");
  EXPECT_EQ(TaxLabel(4, "          "), "TAX #4");
}

TEST(PayrollSummaryLabels, ATotalNamesASlotsTaxOnlyWhenItsEmployeesShareIt) {
  SummaryEmployee ny, mi, none;
  ny.tax_names = {"NY STATE", "YONKERS R", "", ""};
  mi.tax_names = {"MI STATE", "", "", ""};
  TaxLabelsOfBlock block;
  block.Add(ny);
  // An employee with no taxes must not make a slot mixed, since only employees who use the slot
  // are compared.
  block.Add(none);
  EXPECT_EQ(block.Labels(), (std::array<std::string, 4>{"NY STATE WH.", "YONKERS R WH.", "TAX #3", "TAX #4"}));
  block.Add(mi);
  // Slot 1 now holds two different names and falls back to its number. Slot 2 keeps its name
  // because the added employee leaves it empty.
  EXPECT_EQ(block.Labels(), (std::array<std::string, 4>{"TAX #1", "YONKERS R WH.", "TAX #3", "TAX #4"}));
}

TEST(PayrollSummaryEmployees, InactiveFromTheTerminationDateOn) {
  const std::int16_t report = *runtime::DateFromText("03/15/26");
  // The no-date value is the lowest day number, so a bare "on or before" comparison would make
  // every employee without a termination date inactive. It has to be ruled out first.
  EXPECT_FALSE(InactiveOn(runtime::kNoDate, report));
  EXPECT_FALSE(InactiveOn(static_cast<std::int16_t>(report + 1), report));
  EXPECT_TRUE(InactiveOn(report, report));
  EXPECT_TRUE(InactiveOn(*runtime::DateFromText("02/27/26"), report));
}

TEST(PayrollSummaryEmployees, DepartmentOrderKeepsIdOrderWithinADepartment) {
  std::vector<SummaryEntry> entries = {{"100010", "02"}, {"100020", "01"}, {"100030", "02"}, {"100040", "01"}};
  // PutInReportOrder works in place, so the ID-order check uses a copy and leaves `entries`
  // untouched for the department sort.
  std::vector<SummaryEntry> by_id = entries;
  PutInReportOrder(by_id, false);
  EXPECT_EQ(by_id[0].id, "100010");
  PutInReportOrder(entries, true);
  std::vector<std::string> ids;
  for (const SummaryEntry& e : entries) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"100020", "100040", "100010", "100030"}));
  // A manual selection, in the order typed.
  std::vector<SummaryEntry> typed = {{"100050", "01"}, {"100030", "02"}, {"100010", "01"}};
  // 100050 was typed before 100010 in department 01. Keeping the incoming order within a
  // department is therefore not enough; the IDs must be compared too.
  PutInReportOrder(typed, true);
  ids.clear();
  for (const SummaryEntry& e : typed) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"100010", "100050", "100030"}));
  EXPECT_TRUE(DepartmentInRange("02", 2, 2));
  EXPECT_FALSE(DepartmentInRange("03", 1, 2));
  EXPECT_TRUE(DepartmentInRange("  ", 0, 5)) << "a blank department is department 0";
}

TEST(PayrollSummaryLayout, ColumnsOfTheEmployeeLineAndTheItems) {
  SummaryEmployee e;
  e.id = "100060";
  e.department = "02";
  e.name = "Lopez, Maria C.         ";
  e.ssn = "606-77-8888";
  e.inactive = true;
  e.figures = FiguresOf(AmountsOf({{amount::kRegular, 1234.5}, {amount::kFICA, -3.25}}));
  DeductionDefinitions d{std::string(kTaxRecordLength, ' ')};
  const std::vector<std::string> lines =
      EmployeeBlockLines(e, BaseLabels(OptionsMarking('Y', "YYY"), d), GrossMarks{true, true, true, true, true, true, true, true}, true);
  ASSERT_GT(lines.size(), 10u);
  // The name starts at offset 11 and the social security number at 41, whatever the name's length;
  // the name's trailing blanks merge into the gap.
  EXPECT_EQ(lines[0], "100060 02  Lopez, Maria C." + std::string(15, ' ') + "606-77-8888" + std::string(4, ' ') + "(INACTIVE)");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].find("QUARTER-TO-DATE"), 28u);
  EXPECT_EQ(lines[2].find("YEAR-TO-DATE"), 66u);
  // Each amount fills 13 characters, at offsets 31 and 66. The last is kept for the sign, hence
  // the blank after a positive amount.
  EXPECT_EQ(lines[3], "EARNINGS  -REGULAR" + std::string(8, ' ') + ":" + std::string(4, ' ') + "     1234.50 " +
                          std::string(22, ' ') + "    12345.00 ");
  EXPECT_EQ(lines[11], std::string(27, ' ') + std::string(17, '-') + std::string(18, ' ') + std::string(17, '-'));
  bool fica_seen = false;
  for (const std::string& l : lines) {
    // The length test comes first because substr throws when its start lies past the end of the
    // line, as it would on the empty line.
    if (l.size() < 79 || l.substr(11, 4) != "FICA") continue;
    fica_seen = true;
    EXPECT_EQ(l.substr(31, 13), "        3.25-");
    EXPECT_EQ(l.substr(66, 13), "       32.50-");
  }
  // Without this flag the test would pass even if no FICA line were printed, since the checks in
  // the loop would never run.
  EXPECT_TRUE(fica_seen);
  // Without departments no department stands on the employee line.
  EXPECT_EQ(EmployeeBlockLines(e, BaseLabels(OptionsMarking('Y', "YYY"), d), GrossMarks{}, false)[0].substr(0, 12),
            "100060     L");
}

}  // namespace
}  // namespace payroll
