/*
 * Checks the computed-field parser from statement text to node, result size and error number. Most
 * tests feed whole statements through the fixture's helpers and look at the last node of the
 * model's list or at the error reported. One test calls the parser directly with its own list, to
 * see the mode that returns errors and stops at a foreign word. The field names in the statements
 * come from the set loaded before each test.
 */
#include "reportwriter/design/computestmt.h"

#include <gtest/gtest.h>

#include "reportwriter/design/parser_test_support.h"

namespace {

class ComputedTest : public ParserTest {
 protected:
  // The base set-up runs first, so the fields are loaded into a prepared model.
  void SetUp() override {
    ParserTest::SetUp();
    LoadFields();
  }
  // A null field reads as "-", which lets the table expect the missing second operand of a MOVE.
  std::string Name(const field_node* f) const { return f == nullptr ? "-" : f->name; }
};

// Statement texts to their class-1 nodes and the sizes of their results.
TEST_F(ComputedTest, StatementsToTheirNodesAndResultSizes) {
  // The shift, decimals and rounding columns belong to the node; length, result_decimals, width
  // and value_kind belong to the result field. An empty operand2 means its name is not compared,
  // as for the literals 3 and 30.
  struct Case {
    const char* statement;
    int code;
    const char* operand1;
    const char* operand2;
    const char* result;
    int shift, decimals, rounding;
    int length, result_decimals, width, value_kind;
  } cases[] = {
      // length 7 with 2 decimals times length 5 with 1: 12 characters, 3
      // decimals, one more for the point (neither operand is of type 1).
      {"MULTIPLY RATE BY COUNT GIVING PRODUCT.", 35, "RATE", "COUNT", "PRODUCT", 0, 3, 1, 12, 3, 13, 3},
      {"ADD AMOUNT TO COUNT GIVING SUM1.", 1, "AMOUNT", "COUNT", "SUM1", -1, 2, 1, 7, 2, 7, 3},
      {"SUBTRACT COUNT FROM AMOUNT GIVING NET TRUNCATED.", 60, "COUNT", "AMOUNT", "NET", 1, 2, 0, 7, 2, 7, 3},
      {"SUBTRACT AMOUNT COUNT GIVING NET2 ROUNDED.", 60, "AMOUNT", "COUNT", "NET2", -1, 2, 1, 7, 2, 7, 3},
      {"DIVIDE AMOUNT BY QTY GIVING EACH.", 15, "AMOUNT", "QTY", "EACH", 2, 2, 1, 7, 2, 7, 3},
      {"DIVIDE AMOUNT BY 3 GIVING THIRD SIZE 6 2.", 15, "AMOUNT", "", "THIRD", 2, 2, 1, 8, 2, 9, 3},
      {"DIVIDE AMOUNT BY 3 GIVING THIRD2 SIZE 6.2.", 15, "AMOUNT", "", "THIRD2", 2, 2, 1, 8, 2, 9, 3},
      {"MOVE NAME TO NAME2.", 34, "NAME", "-", "NAME2", 0, 0, 1, 25, 0, 25, 0},
      {"MOVE QTY TO QTY2.", 34, "QTY", "-", "QTY2", 0, 0, 1, 4, 0, 4, 3},
      {"ADD DUE TO 30 GIVING LATER.", 1, "DUE", "", "LATER", 0, 0, 1, 8, 0, 8, 2},
      {"SUBTRACT DUE FROM PAID GIVING DAYS.", 60, "DUE", "PAID", "DAYS", 0, 0, 1, 6, 0, 6, 3},
  };
  // The cases share one model, so each needs a result name of its own: a name used before would be
  // an existing field and would keep its old size.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const size_t before = m_.class1.size();
    ASSERT_EQ(Parse(c.statement), 1);
    ASSERT_EQ(m_.class1.size(), before + 1);
    const class1_node& n = *m_.class1.back();
    EXPECT_EQ(n.code, c.code);
    EXPECT_EQ(Name(n.operand1), c.operand1);
    if (std::string(c.operand2) != "") {
      EXPECT_EQ(Name(n.operand2), c.operand2);
    }
    EXPECT_EQ(Name(n.result), c.result);
    EXPECT_EQ(n.decimal_shift, c.shift);
    EXPECT_EQ(n.result_decimals, c.decimals);
    EXPECT_EQ(n.rounding, c.rounding);
    EXPECT_EQ(n.result->length, c.length);
    EXPECT_EQ(n.result->decimal_places, c.result_decimals);
    EXPECT_EQ(n.result->display_width, c.width);
    EXPECT_EQ(n.result->value_kind, c.value_kind);
  }
}

TEST_F(ComputedTest, ErrorsShowTheirMessage) {
  // The rows also fix the order of the checks: a quoted result gives 54 although quoted text in an
  // ADD otherwise gives 53, and SIZE 5 fails with 55 because its second number is missing.
  struct Case {
    const char* statement;
    int error;
  } cases[] = {
      {"ADD NOSUCH TO QTY GIVING X.", 36},
      {"ADD QTY TO QTY GIVING A*B.", 52},
      {"ADD QTY TO QTY GIVING 9LIVES.", 54},  // begins like a number
      {"ADD QTY TO QTY GIVING A+B.", 36},      // "+B" is a number-like token after the result
      {"ADD QTY TO QTY GIVING TOTAL.", 52},    // a word of the language
      {"ADD 'X' TO QTY GIVING X.", 53},
      {"ADD QTY TO QTY GIVING 'X'.", 54},
      {"ADD QTY TO QTY GIVING 5.", 54},
      {"ADD QTY TO QTY GIVING X SIZE 19 1.", 55},
      {"ADD QTY TO QTY GIVING X SIZE 0 0.", 55},
      {"ADD QTY TO QTY GIVING X SIZE 5.", 55},
      {"ADD QTY.", 56},
      {"MOVE QTY.", 56},
      {"ADD NAME TO QTY GIVING X.", 101},
      {"ADD QTY TO NAME GIVING X.", 101},
      {"ADD DUE TO 3 GIVING QTY.", 316},       // a date and a number give a date
      {"SUBTRACT DUE FROM PAID GIVING DUE.", 317},  // two dates give none
      {"ADD QTY TO QTY GIVING X EXTRA.", 36},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf(c.statement), c.error) << c.statement;
    // This holds for each row only because no statement before it succeeded, so a valid statement
    // cannot be added to this table.
    EXPECT_TRUE(m_.class1.empty()) << "the failed statement's node is released: " << c.statement;
  }
}

// A result that would need 25 characters with 6 decimals gives up decimals
// down to 2 first, then length.
TEST_F(ComputedTest, AnOverlongResultGivesUpDecimalsFirst) {
  ASSERT_EQ(Parse("MULTIPLY BIG BY BIG2 GIVING HUGE."), 1);
  const field_node& r = *m_.class1.back()->result;
  // The limit is 19 and not 20 because decimals remain and the point needs a column, which brings
  // the width to 20.
  EXPECT_EQ(r.length, 19);
  EXPECT_EQ(r.decimal_places, 2);
  EXPECT_EQ(r.display_width, 20);
}

// A named existing computed field serves as the result when the statement
// names only two operands; the return-on-error mode stops at a foreign word.
TEST_F(ComputedTest, TheSecondOperandAsResultAndTheReturnMode) {
  // RUNNING has to be created first: only a computed field can serve as both second operand and
  // result.
  ASSERT_EQ(Parse("ADD QTY TO QTY GIVING RUNNING."), 1);
  ASSERT_EQ(Parse("ADD AMOUNT TO RUNNING."), 1);
  EXPECT_STREQ(m_.class1.back()->result->name, "RUNNING");

  // The direct call needs the steps the dialog also takes: put in the text, rewind it, read the
  // keyword and set its code.
  free_statement_lines(t_);
  append_piece(t_, "ADD QTY TO QTY GIVING R2 ELSE.", false);
  rewind_statement_lines(t_);
  read_token(t_);
  m_.statement_keyword = kComputeAdd;
  m_.statement_class = kClassComputed;
  // A separate list shows that the node goes to the list passed in, not to the model's own.
  class1_list list;
  EXPECT_EQ(parse_class1_statement(t_, list, true), 1);
  EXPECT_EQ(t_.token, "ELSE");
  ASSERT_EQ(list.size(), 1u);

  free_statement_lines(t_);
  // The second statement uses the same list, so a size still at 1 shows that the failure removed
  // its own node and left the earlier one. The keyword code set above still applies.
  append_piece(t_, "ADD QTY TO 'X' GIVING R3.", false);
  rewind_statement_lines(t_);
  read_token(t_);
  EXPECT_EQ(parse_class1_statement(t_, list, true), kComputeTextNotMoved);
  EXPECT_EQ(list.size(), 1u) << "the failed node released, nothing shown";
}

TEST_F(ComputedTest, NewFieldNames) {
  struct Case {
    const char* name;
    bool ok;
    const char* kept;
  } cases[] = {{"NET-PAY", true, "NET-PAY"}, {"A/B\\C_D", true, "A/B\\C_D"}, {"TWO WORDS", true, "TWO-WORDS"},
               {"9TH", false, ""},           {"A.B", false, ""},            {"", false, ""}};
  for (const Case& c : cases) {
    std::string name = c.name;
    EXPECT_EQ(is_new_field_name(name), c.ok) << c.name;
    // The text is compared only for accepted names, since a refused one may have been changed
    // partly.
    if (c.ok) {
      EXPECT_EQ(name, c.kept);
    }
  }
}

}  // namespace
