#include "reportwriter/design/selectstmt.h"

#include <gtest/gtest.h>

#include "reportwriter/design/parser_test_support.h"
#include "reportwriter/foundation/datetime.h"
#include "reportwriter/foundation/rwconsole.h"

namespace {

std::string Operand(const field_node* f) {
  if (f == nullptr) return "?";
  if (f->value_kind == kValueTextLiteral) return "'" + (f->text_value ? *f->text_value : "") + "'";
  if (f->value_kind == kValueNumberLiteral) {
    std::string digits = std::to_string(amount_magnitude(f->value));
    if (f->decimal_places > 0) {
      digits.insert(0, static_cast<size_t>(std::max(0, f->decimal_places + 1 - static_cast<int>(digits.size()))), '0');
      digits.insert(digits.size() - static_cast<size_t>(f->decimal_places), ".");
    }
    return (amount_is_negative(f->value) ? "-" : "") + digits;
  }
  return f->name;
}

// The tree as text: a group in brackets with its connector between first
// and rest, a condition as "left code right", a range "left right..end", a
// list "left in {a b c}".
std::string Dump(const expression_node* n) {
  if (n == nullptr) return "-";
  if (n->kind == 0) {
    std::string out = Operand(n->left);
    if (n->code == kCompareRange) return out + " " + Operand(n->right) + ".." + Operand(n->more_operands.at(0));
    if (n->code == kCompareList) {
      out += " in {" + Operand(n->right);
      for (const field_node* f : n->more_operands) out += " " + Operand(f);
      return out + "}";
    }
    return out + " " + std::to_string(n->code) + " " + Operand(n->right);
  }
  std::string out = "(" + Dump(n->first_group.get());
  if (n->rest != nullptr) out += (n->code == kConnectorOr ? " OR " : " AND ") + Dump(n->rest.get());
  return out + ")";
}

class SelectionTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    LoadFields();
  }
};

TEST_F(SelectionTest, StatementsToTheirTrees) {
  struct Case {
    const char* statement;
    const char* tree;
    int conditions;
  } cases[] = {
      {"SELECT NAME EQ 'ACME'.", "(NAME 17 'ACME')", 1},
      {"SELECT WHERE AMOUNT GT 100.", "(AMOUNT 21 100.00)", 1},  // scaled to the field's decimals
      {"SELECT AMOUNT LT -1.5 AND QTY GE 3.", "(AMOUNT 33 -1.50 AND QTY 20 3)", 2},
      {"SELECT NAME NE CITY OR NAME BEGINS 'A*'.", "(NAME 36 CITY OR NAME 92 'A*')", 2},
      {"SELECT QTY EQ 1 AND QTY EQ 2 AND QTY EQ 3.", "(QTY 17 1 AND (QTY 17 2 AND QTY 17 3))", 3},
      {"SELECT QTY EQ 5 THRU 9.", "(QTY 5..9)", 1},
      {"SELECT QTY LT 5 THRU 9.", "(QTY 5..9)", 1},  // the range whatever the comparison word
      {"SELECT QTY EQ 1 2 3.", "(QTY in {1 2 3})", 1},
      {"SELECT QTY GT 1 2 3.", "(QTY in {1 2 3})", 1},
      {"SELECT (QTY EQ 1 OR QTY EQ 2) AND NAME EQ 'X'.", "((QTY 17 1 OR QTY 17 2) AND NAME 17 'X')", 3},
      {"SELECT [QTY EQ 1 AND AMOUNT EQ 2] OR [CITY EQ 'Y'].",
       "((QTY 17 1 AND AMOUNT 17 2.00) OR (CITY 17 'Y'))", 3},
      {"SELECT DUE LT PAID.", "(DUE 33 PAID)", 1},
      {"SELECT NAME EQ 'it''s'.", "(NAME 17 'it's')", 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Parse(c.statement), 1) << c.statement;
    EXPECT_EQ(Dump(m_.expression_root.get()), c.tree) << c.statement;
    EXPECT_EQ(m_.expression_root->count_first + m_.expression_root->count_rest, c.conditions)
        << c.statement;
  }
}

TEST_F(SelectionTest, ErrorsShowTheirMessage) {
  struct Case {
    const char* statement;
    int error;
  } cases[] = {
      {"SELECT NOSUCH EQ 1.", 36},
      {"SELECT QTY EQ 1 AND QTY EQ 2 OR QTY EQ 3.", 62},
      {"SELECT (QTY EQ 1 OR QTY EQ 2.", 63},
      {"SELECT QTY 5.", 64},
      {"SELECT QTY.", 64},
      {"SELECT QTY EQ.", 65},
      {"SELECT QTY EQ 1 THRU.", 66},
      {"SELECT AMOUNT EQ 'TEN'.", 102},  // a quoted literal against a number
      {"SELECT DUE EQ AMOUNT.", 102},    // a date against a number
      {"SELECT NAME EQ QTY.", 102},
      {"SELECT QTY EQ 1 AND.", 36},
      {"SELECT QTY EQ 1 AND AND QTY EQ 2.", 36},
      {"SELECT AND QTY EQ 1.", 36},
      {"SELECT (QTY EQ 1) (QTY EQ 2).", 36},
      {"SELECT QTY EQ 123456789012345678901.", 53},  // beyond an amount
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf(c.statement), c.error) << c.statement;
  }
}

// The run side's key-range choice sees each condition as it is complete,
// again after a range's end and after each further value of a list.
TEST_F(SelectionTest, TheKeyRangeChoiceSeesEveryConditionAsItGrows) {
  std::vector<std::string> seen;
  m_.key_range_deriver = [&](report_model&, const expression_node& condition) {
    seen.push_back(Dump(&condition));
    return 1;
  };
  ASSERT_EQ(Parse("SELECT NAME EQ 'A' AND QTY EQ 5 THRU 9 AND QTY EQ 1 2."), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"NAME 17 'A'", "QTY 17 5", "QTY 5..9", "QTY 17 1",
                                            "QTY in {1 2}"}));
}

// Inside brackets each level has its own connector.
TEST_F(SelectionTest, EachBracketLevelHasItsOwnConnector) {
  ASSERT_EQ(Parse("SELECT QTY EQ 1 OR (QTY EQ 2 AND AMOUNT GT 0) OR CITY EQ 'Z'."), 1);
  EXPECT_EQ(Dump(m_.expression_root.get()),
            "(QTY 17 1 OR ((QTY 17 2 AND AMOUNT 21 0.00) OR CITY 17 'Z'))");
  EXPECT_EQ(m_.key_range_flag, 0) << "OR and brackets rule key ranges out";
}

// A two-digit year in a date literal is read through the century window:
// 05 is 2005, never 1905; a four-digit year is taken as typed.
TEST_F(SelectionTest, DateLiteralsKeepTheirCentury) {
  struct Case {
    const char* statement;
    int month, day, year;
  } cases[] = {
      {"SELECT DUE GT 01/15/05.", 1, 15, 2005},
      {"SELECT DUE GT 12/31/99.", 12, 31, 1999},
      {"SELECT DUE GT 02/29/2000.", 2, 29, 2000},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Parse(c.statement), 1) << c.statement;
    amount expected{};
    date_to_day_number(c.month, c.day, c.year, expected);
    const field_node* literal = m_.expression_root->first_group->right;
    EXPECT_EQ(amount_magnitude(literal->value), amount_magnitude(expected)) << c.statement;
  }
}

TEST_F(SelectionTest, AnEmptySelectionRemovesTheOldOneAndTheFlagsAreSet) {
  ASSERT_EQ(Parse("SELECT QTY EQ 1."), 1);
  EXPECT_NE(m_.expression_root, nullptr);
  EXPECT_EQ(m_.key_range_flag, 0) << "2 left at the end becomes 0";
  m_.sorted_file_valid = 1;
  m_.graph_data_stale = 0;
  ASSERT_EQ(Parse("SELECT."), 1);
  EXPECT_EQ(m_.expression_root, nullptr);
  EXPECT_EQ(m_.sorted_file_valid, 0);
  EXPECT_EQ(m_.graph_data_stale, 1);
  EXPECT_TRUE(p_.leave_confirmation_flag);
}

// A corrected statement is parsed again from its start: the tree is the
// corrected one's.
TEST_F(SelectionTest, ACorrectedStatementIsParsedAgain) {
  free_statement_lines(t_);
  append_piece(t_, "SELECT QTY 5.", false);
  rewind_statement_lines(t_);
  read_token(t_);
  m_.statement_keyword = kKeywordSelect;
  // The error marks "5" and the cursor starts on it: "EQ 5." typed over
  // the rest of the line.
  for (char c : std::string("EQ 5.")) display_->keys.push_back(static_cast<unsigned char>(c));
  display_->keys.push_back(kKeyEnter);
  ASSERT_EQ(parse_statement(t_, kKeywordSelect), 1);
  EXPECT_EQ(Dump(m_.expression_root.get()), "(QTY 17 5)");
}

}  // namespace
