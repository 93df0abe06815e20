#include "reportwriter/design/layoutstmt.h"

#include <gtest/gtest.h>

#include "reportwriter/design/parser_test_support.h"
#include "tests/support/golden.h"

namespace {

class LayoutTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    LoadFields();
  }
};

// A layout with every band: its items, breaks and totals, the sort keys its
// breaks need and the page it is printed on.
TEST_F(LayoutTest, ALayoutStatementToItsLists) {
  ASSERT_EQ(Parse("LAYOUT HEADING 30 'VENDOR LIST' 70 PAGENO LINE 1 60 '-' LINE "
                  "SUBHEADING BREAK CITY 'CITY: ' CITY LINE "
                  "BODY 5 NAME 35 AMOUNT SPAN 12 MASK 'ZZZ,ZZ9.99-' 50 QTY SUPPRESS LINE "
                  "SUBTOTAL BREAK NAME 35 AMOUNT CODE LINE SKIP 2 "
                  "TOTAL 35 AMOUNT AVERAGE QTY LINE "
                  "FOOTING 1 TODAY DUE LINE PAGE."),
            1);
  suite_test::ExpectMatchesGolden("qryx/layout_lists.txt", LayoutDump());
}

TEST_F(LayoutTest, EdgesOfTheLayout) {
  // One character repeated: kept as the character, printed 40 times.
  ASSERT_EQ(Parse("LAYOUT 1 40 '-' LINE."), 1);
  EXPECT_EQ(LayoutDump().substr(0, LayoutDump().find('\n')), "b0 k0 @0 n40 w1 '-'");
  EXPECT_EQ(m_.page_width, 80) << "the narrow width when the report fits in it";
  EXPECT_EQ(m_.output_line_width, 81);
  EXPECT_EQ(m_.output_line, std::string(81, ' '));
  EXPECT_EQ(m_.output_destination, kOutputPrinter);

  // Wider than the narrow width, no WIDTH keyword: the wide width.
  ASSERT_EQ(Parse("LAYOUT 70 NAME LINE."), 1);
  EXPECT_EQ(m_.page_width, 132);

  // TOTAL inside the grand-total band only sets the total kind; a total
  // in the subtotal band without a kind is a subtotal for numbers and of no
  // kind for a text.
  ASSERT_EQ(Parse("LAYOUT BODY NAME SUBTOTAL BREAK CITY AMOUNT NAME TOTAL AMOUNT TOTAL QTY."), 1);
  const break_item& city = *m_.break_item_list.front();
  ASSERT_EQ(city.totals.size(), 2u);
  EXPECT_EQ(city.totals[0]->total_kind, kTotalSubtotal);
  EXPECT_EQ(city.totals[1]->total_kind, 0);
  EXPECT_EQ(city.totals[1]->value_buffer.size(), 26u) << "a text total keeps the value: length + 1";
  const break_item& grand = *m_.break_item_list.back();
  EXPECT_EQ(grand.field, nullptr);
  ASSERT_EQ(grand.totals.size(), 2u);
  EXPECT_EQ(grand.totals[0]->total_kind, kTotalTotal);
  EXPECT_EQ(grand.totals[1]->total_kind, kTotalTotal);
}

// Parsing the same layout twice gives the same sort keys and leaves the
// sort key list as it was.
TEST_F(LayoutTest, TheSameLayoutTwiceKeepsTheSortKeys) {
  const std::string layout = "LAYOUT SUBTOTAL BREAK CITY AMOUNT SUBTOTAL BREAK NAME AMOUNT.";
  ASSERT_EQ(Parse(layout), 1);
  ASSERT_EQ(m_.sort_key_list.size(), 2u);
  EXPECT_STREQ(m_.sort_key_list[0]->field->name, "NAME") << "the inner break sorts first";
  EXPECT_STREQ(m_.sort_key_list[1]->field->name, "CITY");
  const sort_key* first = m_.sort_key_list[0].get();
  m_.sorted_file_valid = 1;
  ASSERT_EQ(Parse(layout), 1);
  EXPECT_EQ(m_.sort_key_list[0].get(), first) << "the same list, untouched";
  EXPECT_EQ(m_.sorted_file_valid, 1);
}

// With a sort statement the breaks are checked against it, not sorted.
TEST_F(LayoutTest, ASortStatementThatLacksTheBreakWarns) {
  ASSERT_EQ(Parse("SORT NAME."), 1);
  display_->keys.push_back(' ');
  trace_.clear();
  ASSERT_EQ(Parse("LAYOUT SUBTOTAL BREAK CITY AMOUNT."), 1);
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "screen 313"), trace_.end());
  ASSERT_EQ(m_.sort_key_list.size(), 1u);
  EXPECT_STREQ(m_.sort_key_list[0]->field->name, "NAME");
}

// Columns, widths, repeat and skip counts and page widths beyond the line
// are syntax errors; so are words out of their band.
TEST_F(LayoutTest, OutOfRangeIsASyntaxError) {
  const char* bad[] = {
      "LAYOUT 500 NAME.",
      "LAYOUT NAME SPAN 999.",
      "LAYOUT 1 60000 '-'.",
      "LAYOUT 1 200 'AB'.",          // 400 characters
      "LAYOUT SKIP 60000.",
      "LAYOUT WIDTH 1000.",
      "LAYOUT WIDTH 0.",
      "LAYOUT 0 NAME.",              // columns begin at 1
      "LAYOUT WIDTH 40 50 NAME.",    // past the page's right edge
      "LAYOUT 250 NAME.",            // past the widest line
      "LAYOUT NAME WRAP 10 99999.",
      "LAYOUT SPAN 5.",             // a span of no item
      "LAYOUT HEADING BREAK CITY.",  // a break only in a sub-heading or subtotal band
      "LAYOUT BODY BREAK CITY.",
      "LAYOUT SUBTOTAL AMOUNT.",     // a total needs a break
      "LAYOUT NOSUCH.",
      "LAYOUT 1 2 3 'X'.",
  };
  for (const char* statement : bad) {
    EXPECT_EQ(ErrorOf(statement), kLayoutSyntaxError) << statement;
    EXPECT_TRUE(m_.band_list.empty() && m_.break_item_list.empty()) << statement;
  }
}

// From the layout editor (not interactive) a syntax error is returned, not
// shown, and the program goes on with an empty layout.
TEST_F(LayoutTest, TheEditorsTextReturnsItsError) {
  free_statement_lines(t_);
  append_piece(t_, "LAYOUT 500 NAME.", false);
  rewind_statement_lines(t_);
  read_token(t_);
  m_.statement_class = kClassOutput;
  trace_.clear();
  EXPECT_EQ(parse_layout_statement(t_, 0), kLayoutSyntaxError);
  EXPECT_EQ(std::find(trace_.begin(), trace_.end(), "screen 36"), trace_.end()) << "nothing shown";
  EXPECT_TRUE(m_.band_list.empty());
  EXPECT_EQ(ReportedError(), "");
}

}  // namespace
