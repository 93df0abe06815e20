#include "reportwriter/design/statements.h"

#include <gtest/gtest.h>

#include "platform/console/keys.h"
#include "reportwriter/design/mainmenu.h"
#include "reportwriter/design/parser_test_support.h"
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
// before it.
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
            "LAYOUT BODY 1 NAME 30 EACH LINE.\r\n");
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
