#include "reportwriter/design/statements.h"

#include <gtest/gtest.h>

#include "platform/console/keys.h"
#include "reportwriter/design/mainmenu.h"
#include "reportwriter/design/parser_test_support.h"
#include "reportwriter/design/sortstmt.h"
#include "reportwriter/foundation/rwconsole.h"

namespace {

constexpr int kF2 = console::rw_key::kF1 + 1;

class StatementsTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    LoadFields();
  }
  void Type(const std::string& text, std::initializer_list<int> then = {}) {
    for (char c : text) display_->keys.push_back(static_cast<unsigned char>(c));
    for (int k : then) display_->keys.push_back(k);
  }
};

// Statements typed on the statement line go to their parsers and into the
// hold file as typed; a new output statement takes the place of the one
// before it, and the break on CITY stays the query's sort statement.
TEST_F(StatementsTest, TypedStatementsAreRecordedAndAnOutputStatementReplacesTheLast) {
  s_.statement_source_mode = 2;
  Type("SELECT QTY GT 5 AND CITY EQ 'X*'.", {kKeyEnter});
  Type("PRINT NAME AMOUNT BREAK CITY AMOUNT.", {kKeyEnter});
  Type("DIVIDE AMOUNT BY QTY GIVING EACH.", {kKeyEnter});
  Type("LAYOUT BODY 1 NAME 30 EACH LINE.", {kKeyEnter});
  Type("", {kKeyEscape});
  EXPECT_EQ(main_menu(t_), kLeave);
  EXPECT_EQ(HoldBytes(),
            "SELECT QTY GT 5 AND CITY EQ 'X*'.\r\n"
            "DIVIDE AMOUNT BY QTY GIVING EACH.\r\n"
            "LAYOUT BODY 1 NAME 30 EACH LINE.\r\n"
            "SORT ASCENDING CITY.\r\n");
  ASSERT_NE(m_.expression_root, nullptr);
  EXPECT_EQ(m_.class1.size(), 1u);
  EXPECT_EQ(m_.output_destination, kOutputPrinter);
}

// A bad statement in a statement file played through is shown with its
// message and the user decides: Escape drops it and stops the file there,
// and the program goes on in the menu with what was recorded before it.
TEST_F(StatementsTest, ABadStatementInAStatementFileIsReportedAndTheProgramGoesOn) {
  OpenStatementFile("SORT CITY.\r\nLAYOUT 500 NAME.\r\nLAYOUT 1 NAME LINE.\r\n");
  s_.statement_source_mode = 2;
  Type("", {kF2});          // the rest of the file without stopping
  Type("", {kKeyEscape});   // the layout's error: the statement is dropped
  display_->choices.push_back({kLeave, 0});  // the menu after the file
  EXPECT_EQ(main_menu(t_), kLeave);
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "screen 36"), trace_.end());
  EXPECT_EQ(HoldBytes(), "SORT CITY.\r\n");
  ASSERT_EQ(m_.sort_key_list.size(), 1u);
  EXPECT_TRUE(m_.band_list.empty()) << "no half-built layout";
  EXPECT_EQ(ReportedError(), "") << "no internal error";
  EXPECT_TRUE(display_->keys.empty() && display_->choices.empty());
}

}  // namespace

namespace {

// The menu's sort item: direction and field, key by key, written and
// parsed; Escape on a field list goes back to the direction.
TEST_F(StatementsTest, TheSortDialogWritesItsKeys) {
  display_->choices = {{kScreenChosen, 1},   // descending, then Escape on the list
                       {kScreenChosen, 1},   // descending again
                       {kScreenChosen, 0},   // another key
                       {kScreenChosen, 0},   // ascending
                       {kScreenChosen, 1}};  // done
  Type("", {kKeyEscape});
  Type("NA", {kKeyEnter});
  Type("CI", {kKeyEnter});
  ASSERT_EQ(run_menu_item(t_, 3), 1);
  EXPECT_EQ(statement_file_text(t_.lines, true), "SORT DESCENDING NAME ASCENDING CITY.\r\n");
  ASSERT_EQ(m_.sort_key_list.size(), 2u);
  EXPECT_STREQ(m_.sort_key_list[0]->field->name, "NAME");
  EXPECT_EQ(m_.sort_key_list[0]->direction, kSortDescending);
  EXPECT_EQ(m_.sort_key_list[1]->direction, kSortAscending);
  EXPECT_TRUE(display_->choices.empty() && display_->keys.empty());

  // Escape on the first direction leaves the dialog.
  free_statement_lines(t_);
  display_->choices = {{kLeave, 0}};
  EXPECT_EQ(run_menu_item(t_, 3), kLeave);
}

// The menu's summary item records each statement as it is made and asks
// for another; Escape on a list goes back to the kind.
TEST_F(StatementsTest, TheSummaryDialogRecordsEachStatement) {
  display_->choices = {{kScreenChosen, 0},   // total
                       {kScreenChosen, 0},   // another
                       {kScreenChosen, 2},   // minimum, then Escape on the list
                       {kScreenChosen, 2},   // minimum
                       {kScreenChosen, 1}};  // done
  Type("A", {kKeyEnter});
  Type("BIG2", {kKeyEnter, console::rw_key::kEnd});
  Type("", {kKeyEscape});
  Type("Q", {kKeyEnter, console::rw_key::kEnd});
  EXPECT_EQ(run_menu_item(t_, 4), kLeave);
  EXPECT_EQ(HoldBytes(), "TOTAL AMOUNT BIG2.\r\nMINIMUM QTY.\r\n");
  ASSERT_EQ(m_.total_list.size(), 3u);
  EXPECT_EQ(m_.total_list[2]->code, kSummaryMinimum);
  EXPECT_TRUE(display_->choices.empty() && display_->keys.empty());
}

}  // namespace

namespace {

// The menu's selection item: a text field that begins with a typed value,
// AND, a number field in a range; the statement written and parsed.
TEST_F(StatementsTest, TheSelectionDialogWritesItsConditions) {
  display_->choices = {{kScreenChosen, 0},   // equal to
                       {kScreenChosen, 0},   // begins with
                       {kScreenChosen, 0},   // a value typed now
                       {kScreenChosen, 0},   // another condition
                       {kScreenChosen, 0},   // joined by AND
                       {kScreenChosen, 6},   // a range
                       {kScreenChosen, 1}};  // complete
  Type("CI", {kKeyEnter});
  Type("QT", {kKeyEnter});
  prompts_.answers = {"ACME", "5", "9"};
  ASSERT_EQ(run_menu_item(t_, 0), 1);
  EXPECT_EQ(statement_file_text(t_.lines, true), "SELECT WHERE CITY EQ 'ACME*' AND QTY EQ 5 THRU 9.\r\n");
  ASSERT_NE(m_.expression_root, nullptr);
  EXPECT_EQ(m_.expression_root->code, 3);
  EXPECT_EQ(m_.expression_root->rest->code, -3);
  EXPECT_TRUE(display_->choices.empty() && display_->keys.empty() && prompts_.answers.empty());
}

// The menu's computed-field item: the operation, two typed values and the
// result's name (a bad name is refused with screen 51 and asked again).
TEST_F(StatementsTest, TheComputedFieldDialogWritesItsStatement) {
  display_->choices = {{kScreenChosen, 2}};  // multiply
  prompts_.answers = {"RATE", "COUNT", "9lives", "product"};
  Type(" ");  // the bad name's message
  ASSERT_EQ(run_menu_item(t_, 1), 1);
  EXPECT_EQ(statement_file_text(t_.lines, true), "MULTIPLY RATE BY COUNT GIVING PRODUCT.\r\n");
  ASSERT_EQ(m_.class1.size(), 1u);
  EXPECT_STREQ(m_.class1[0]->result->name, "PRODUCT");
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "screen 51"), trace_.end());
}

// The print dialog from the menu's output item: columns, a break with a
// subtotal and a title for the printer.
TEST_F(StatementsTest, ThePrintDialogWritesItsStatement) {
  display_->choices = {{kScreenChosen, 1},   // print a report
                       {kScreenChosen, 1}};  // subtotals when a field changes
  Type("NA", {kKeyEnter});
  Type("AM", {kKeyEnter, console::rw_key::kEnd});
  Type("CI", {kKeyEnter});
  Type("AM", {kKeyEnter, console::rw_key::kEnd});
  prompts_.answers = {"Open invoices", ""};
  ASSERT_EQ(run_menu_item(t_, 2), 1);
  EXPECT_EQ(statement_file_text(t_.lines, true),
            "PRINT NAME AMOUNT BREAK CITY WITH SUBTOTAL AMOUNT TITLE \r\n\t'Open invoices'.\r\n")
      << "a piece that would pass column 79 goes on on a further line";
  EXPECT_EQ(m_.output_destination, kOutputPrinter);
  EXPECT_EQ(m_.break_item_list.size(), 2u);
  EXPECT_STREQ(m_.report_title, "Open invoices");
}

}  // namespace

namespace {

// A stored query run unattended: a bad statement is shown and dropped
// without waiting for a key, and the statements after it still run.
TEST_F(StatementsTest, ABatchRunDropsABadStatementAndGoesOn) {
  OpenStatementFile("SORT CITY.\r\nLAYOUT 500 NAME.\r\nSORT NAME QTY.\r\n");
  m_.statement_file_source = 0;
  m_.stored_query_active = true;
  p_.batch_flag = true;
  s_.statement_source_mode = 2;
  EXPECT_EQ(main_menu(t_), kRunQuery);
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "screen 36"), trace_.end());
  EXPECT_EQ(HoldBytes(), "SORT CITY.\r\nSORT NAME QTY.\r\n");
  ASSERT_EQ(m_.sort_key_list.size(), 2u);
  EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "key"), 0) << "nothing waited for a key";
  EXPECT_EQ(ReportedError(), "");
}

}  // namespace
