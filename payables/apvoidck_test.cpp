#include "payables/apvoidck.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/dates.h"

namespace payables {
namespace {

TEST(CheckNumberFieldTest, RightAlignsWithLeadingZeros) {
  struct Case {
    const char* typed;
    const char* field;
  } cases[] = {{"1234", "00001234"}, {"  1234  ", "00001234"}, {"12345678", "12345678"}, {"", "00000000"}};
  for (const Case& c : cases) EXPECT_EQ(CheckNumberField(c.typed), c.field) << c.typed;
}

// The end column of every rule ("---") of the heading's last line, or of
// every figure of a printed line, in order.
std::vector<std::size_t> Ends(const std::string& line, const std::string& marks) {
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const bool in = marks.find(line[at]) != std::string::npos;
    const bool next_in = at + 1 < line.size() && marks.find(line[at + 1]) != std::string::npos;
    if (in && !next_in) ends.push_back(at);
  }
  return ends;
}

// A check of 1,234.50 that took 20.00 discount settled 1,254.50: the three
// figures agree with the check and stand under their headings.
TEST(VoidReportTest, CheckFiguresAgreeAndStandUnderTheirHeadings) {
  CheckOnFile check;
  check.number = "00001234";
  check.cash_code = "2";
  check.date = *runtime::CivilToDayNumber({2026, 3, 15});
  check.sum_amount = -1234.5;  // paid 1,234.50 (payment lines hold it negative)
  check.sum_discount = 20.0;   // discount taken 20.00
  EXPECT_DOUBLE_EQ(check.CheckAmount(), 1234.5);
  EXPECT_DOUBLE_EQ(check.DiscountTaken(), 20.0);
  EXPECT_DOUBLE_EQ(check.Total(), 1254.5);

  const std::vector<std::size_t> rules = Ends(VoidReportHeadingLines().back(), "-");
  ASSERT_EQ(rules.size(), 8u);  // vendor, name, number, date, gross, discount, net, cash
  const std::string line = VoidReportCheckLine(check);
  // Number, date, cash code; the amounts with their sign place (blank) in
  // the last column of their rules.
  EXPECT_EQ(line.substr(rules[2] - 3, 4), "1234") << line;
  EXPECT_EQ(line.substr(rules[3] - 7, 8), "03/15/26") << line;
  EXPECT_EQ(line.substr(rules[4] - 8, 9), "1,234.50 ") << line;
  EXPECT_EQ(line.substr(rules[5] - 6, 7), " 20.00 ") << line;
  EXPECT_EQ(line.substr(rules[6] - 8, 9), "1,254.50 ") << line;
  EXPECT_EQ(line.substr(rules[7] - 3, 4), " 2  ") << line;

  const std::string total = VoidReportTotalLine(2, 1234.5, 20, 1254.5);
  EXPECT_EQ(total.substr(rules[4] - 8, 9), "1,234.50 ") << total;
  EXPECT_EQ(total.substr(rules[5] - 6, 7), " 20.00 ") << total;
  EXPECT_EQ(total.substr(rules[6] - 8, 9), "1,254.50 ") << total;
  EXPECT_EQ(VoidReportVendorLine("ACME01", "Acme Office Supply"), "ACME01 Acme Office Supply       ");
}

}  // namespace
}  // namespace payables
