#include "reportwriter/run/compute.h"

#include <gtest/gtest.h>

#include "reportwriter/design/parser_test_support.h"

namespace {

// Statements parsed as the statement line gives them, then worked for a
// record whose operand fields hold the given values.
class ComputeTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    LoadFields();
  }

  // A number of the field's places, written as scaled digits.
  void Set(const std::string& name, std::int64_t scaled) {
    field_node* f = FieldNamed(name);
    ASSERT_NE(f, nullptr) << name;
    f->value = make_amount(scaled < 0, static_cast<std::uint64_t>(scaled < 0 ? -scaled : scaled));
  }

  // The result of the last statement parsed, as signed scaled digits (a
  // negative zero as "-0").
  std::string Result() {
    const field_node& r = *m_.class1.back()->result;
    return (amount_is_negative(r.value) ? "-" : "") + std::to_string(amount_magnitude(r.value));
  }
};

TEST_F(ComputeTest, ArithmeticIsScaledToTheResultWithItsRounding) {
  struct Case {
    const char* statement;
    const char* operand;
    std::int64_t value;  // in the operand's places
    const char* result;  // in the result's places
    const char* other = nullptr;  // a second field operand and its value
    std::int64_t other_value = 0;
  } cases[] = {
      // Quotients keep their further digits from the remainder.
      {"DIVIDE QTY BY 2 GIVING HALF SIZE 4 1 ROUNDED.", "QTY", 7, "35"},
      {"DIVIDE QTY BY 2 GIVING HALF2 SIZE 4 1 TRUNCATED.", "QTY", 7, "35"},
      {"DIVIDE QTY BY 2 GIVING HALF3 SIZE 4 1.", "QTY", -7, "-35"},
      {"DIVIDE COUNT BY 3.0 GIVING THIRD SIZE 4 2 ROUNDED.", "COUNT", 10, "33"},
      {"DIVIDE QTY BY 3 GIVING NEAR SIZE 4 0 ROUNDED.", "QTY", 2, "1"},
      {"DIVIDE QTY BY 3 GIVING CUT SIZE 4 0 TRUNCATED.", "QTY", 2, "0"},
      {"DIVIDE QTY BY 3 GIVING SMALL SIZE 4 2 TRUNCATED.", "QTY", -1, "-33"},
      {"DIVIDE AMOUNT BY QTY GIVING EACH.", "QTY", 0, "0", "AMOUNT", 1000},  // a zero divisor
      // Fewer places than the computation: half away from zero, or cut.
      {"MULTIPLY AMOUNT BY 1 GIVING P1 SIZE 6 1 ROUNDED.", "AMOUNT", 125, "13"},
      {"MULTIPLY AMOUNT BY 1 GIVING P2 SIZE 6 1 TRUNCATED.", "AMOUNT", 125, "12"},
      {"MULTIPLY AMOUNT BY 1 GIVING P3 SIZE 6 1 ROUNDED.", "AMOUNT", -125, "-13"},
      {"MULTIPLY RATE BY COUNT GIVING PRODUCT.", "RATE", 105, "2625", "COUNT", 25},  // 1.05 x 2.5
      // Sums of operands of different places.
      {"ADD AMOUNT TO COUNT GIVING SUM1.", "AMOUNT", 125, "375", "COUNT", 25},  // 1.25 + 2.5
      {"MOVE AMOUNT TO COPY1.", "AMOUNT", -4250, "-4250"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_EQ(Parse(c.statement), 1);
    Set(c.operand, c.value);
    if (c.other != nullptr) Set(c.other, c.other_value);
    evaluate_computed_fields(s_.p, m_, m_.class1);
    EXPECT_EQ(Result(), c.result);
  }
}

// A result computed from another computed field: the statements are worked
// in the order they were written.
TEST_F(ComputeTest, ALaterStatementUsesAnEarlierResult) {
  ASSERT_EQ(Parse("MULTIPLY QTY BY 2 GIVING TWICE SIZE 6 0."), 1);
  ASSERT_EQ(Parse("ADD TWICE TO 1 GIVING ODD SIZE 6 0."), 1);
  Set("QTY", 21);
  evaluate_computed_fields(s_.p, m_, m_.class1);
  EXPECT_EQ(Result(), "43");
}

// A text moved into a computed field fills its buffer, blanks after it.
TEST_F(ComputeTest, AMovedTextFillsTheResultBuffer) {
  ASSERT_EQ(Parse("MOVE 'ACME' TO WHO."), 1);
  field_node& who = *m_.class1.back()->result;
  ASSERT_TRUE(who.text_value);
  *who.text_value = std::string(who.text_value->size(), 'x');
  evaluate_computed_fields(s_.p, m_, m_.class1);
  EXPECT_EQ(who.text_value->substr(0, 4), "ACME");
  EXPECT_EQ(who.text_value->find_first_not_of(' ', 4), std::string::npos) << *who.text_value;
}

}  // namespace
