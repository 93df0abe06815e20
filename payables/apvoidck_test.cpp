#include "payables/apvoidck.h"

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

// The line masks are used as they stand; their columns do not line up with
// the heading's rules.
TEST(VoidReportTest, CheckAndTotalLinesFillTheirMasks) {
  CheckOnFile check;
  check.number = "00001234";
  check.cash_code = "2";
  check.date = *runtime::CivilToDayNumber({2026, 3, 15});
  check.sum_amount = -1234.5;  // paid 1,234.50
  check.sum_discount = 20.0;   // discount 20.00
  const std::string line = VoidReportCheckLine(check);
  EXPECT_EQ(line,
            "       1234   03/15/26           1,234.50          20.00-                1,214.50             2  ");
  EXPECT_EQ(VoidReportTotalLine(2, 1234.5, -20, 1214.5),
            "                    TOTAL CHECKS VOIDED:     2                    1,234.50          20.00-"
            "                1,214.50 ");
  EXPECT_EQ(VoidReportVendorLine("ACME01", "Acme Office Supply"), "ACME01 Acme Office Supply       ");
}

}  // namespace
}  // namespace payables
