// The W-2 form's lines, the box 17 and 18 amounts and the Notice 55 lines.

#include "payroll/prw2.h"

#include <gtest/gtest.h>

namespace payroll {
namespace {

// The four amounts are chosen so that each sum tested below can come from one set of flags only:
// deductions 1, 2 and 6 are 100.00, 250.00 and 40.00, and miscellaneous income 3 is 7.50. They go
// in as dollars, while the box functions give cents.
EmployeeAmounts Amounts() {
  EmployeeAmounts a{NewEmployeeRecord("100001", kAmountsRecord)};
  a.SetYearToDate(amount::kDeduction1, 100.00);
  a.SetYearToDate(amount::kDeduction1 + 1, 250.00);
  a.SetYearToDate(amount::kDeduction1 + 5, 40.00);
  a.SetYearToDate(amount::kOtherEarnings1 + 2, 7.50);
  return a;
}

TEST(W2Boxes, Box17ByCodeAndBox18FromTheirFlags) {
  // The 132 flags stand for control record positions 123 to 254, so a record position less 123 is
  // the index here. L is the eleventh letter of kIRSCodes, which has no I, and its last flag is at
  // 156 + 90 + 8 = 254, the final character of the string.
  std::string flags(132, 'N');
  const auto set = [&](std::size_t position) { flags[position - 123] = 'Y'; };
  set(w2flag::kCodeTable + 9 * 3 + 0);      // D: deduction 1
  set(w2flag::kCodeTable + 9 * 3 + 1);      // D: deduction 2
  set(w2flag::kCodeTable + 9 * 10 + 8);     // L: miscellaneous income 3
  set(w2flag::kBox18Deductions + 5);        // box 18: deduction 6
  set(w2flag::kBox18Incomes + 2);           // box 18: miscellaneous income 3
  const W2Settings s{flags};
  // D adds its two deductions, 10000 + 25000 cents. A code with no flag set gives no entry, not an
  // entry of zero.
  const std::vector<std::pair<char, std::int64_t>> want = {{'D', 35000}, {'L', 750}};
  EXPECT_EQ(Box17Entries(Amounts(), s), want);
  // Miscellaneous income 3 counts here as well as under L: 4000 + 750 = 4750.
  EXPECT_EQ(Box18Amount(Amounts(), s), 4750);
  EXPECT_TRUE(Box17Entries(Amounts(), W2Settings{std::string(132, 'N')}).empty());
}

W2Form Form() {
  W2Form f;
  f.control = 42;
  f.employer_name = "Halvorick Demo Company";
  f.master.record = NewEmployeeRecord("100001", kMasterRecord);
  PutField(f.master.record, 8, 24, "Baker, Alice M.");
  PutField(f.master.record, 110, 11, "101-22-3333");
  PutField(f.master.record, 168, 2, "NY");
  f.amounts.cents[w2::kWages] = 1025000;
  f.amounts.cents[w2::kIncomeTaxWithheld] = 123000;
  return f;
}

TEST(W2FormLines, SingleAndDoubleWidth) {
  W2Form f = Form();
  const std::vector<std::string> single = W2FormLines(f, false);
  ASSERT_EQ(single.size(), static_cast<std::size_t>(kFormLines));
  EXPECT_EQ(single[1], "  0000042");
  EXPECT_EQ(single[3].substr(2, 22), "Halvorick Demo Company");
  EXPECT_EQ(single[3].substr(47, 1), "X") << "deceased in box 5";
  EXPECT_EQ(single[9].substr(2, 11), "101-22-3333");
  EXPECT_EQ(single[9].substr(44, 12), "    10250.00");
  EXPECT_EQ(single[9].substr(19, 10), "   1230.00");
  EXPECT_EQ(single[21], "") << "not reissued";
  // In double width the second form starts at index 69, so 68 characters is the most that leaves a
  // blank between the two.
  for (const std::string& l : single) EXPECT_LE(l.size(), 68u);

  f.reissued = true;
  const std::vector<std::string> twice = W2FormLines(f, true);
  ASSERT_EQ(twice.size(), static_cast<std::size_t>(kFormLines));
  // The second form begins at column 70 and is the first one again.
  EXPECT_EQ(twice[1], "  0000042" + std::string(69 - 9, ' ') + "  0000042");
  EXPECT_EQ(twice[21].substr(2, 18), "REISSUED STATEMENT");
  // Index 71 is the second form's offset of 69 plus the same indent of 2.
  EXPECT_EQ(twice[21].substr(71, 18), "REISSUED STATEMENT");
}

TEST(W2FormLines, TheMaskFillsEveryField) {
  const std::vector<std::string> mask = W2MaskLines(false);
  EXPECT_EQ(mask[1], "  9999999");
  // Same line, column and width as the wages amount tested above, so the mask shows where the real
  // amount will print.
  EXPECT_EQ(mask[9].substr(44, 12), "#########.##");
  EXPECT_EQ(mask[11].substr(2, 10), "#######.##");
}

TEST(Notice55, OneLinePerEmployeeAndTheTotal) {
  const std::vector<std::string> lines =
      Notice55Lines({{"100050", "Jones, Irene", "505-66-7777", 4125}, {"100060", "Kim, Lee", "606-77-8888", 1000}});
  // Three heading lines, one line per employee and two closing lines. The last one carries the
  // total, 4125 + 1000 = 5125 cents.
  ASSERT_EQ(lines.size(), 3u + 2u + 2u);
  EXPECT_EQ(lines[3], "100050   Jones, Irene               505-66-7777          41.25");
  EXPECT_EQ(lines.back().substr(0, 23), "TOTALS      2 EMPLOYEES");
  EXPECT_EQ(lines.back().substr(lines.back().size() - 5), "51.25");
}

}  // namespace
}  // namespace payroll
