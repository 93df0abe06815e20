#include "reportwriter/design/printstmt.h"

#include <gtest/gtest.h>

#include "reportwriter/design/parser_test_support.h"
#include "tests/support/golden.h"

namespace {

// The fields of the demo's AP vendor invoices view as the dictionary gives
// them: vendor and invoice texts, the invoice date, amounts as doubles with
// two places, and the vendor's name and address lines.
class PrintTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    LoadVendorView({SizedField("INV-VENDOR", 0, 6), SizedField("INV-NUMBER", 0, 10),
                    SizedField("INV-DATE", 16, 2, 0, '8'), SizedField("INV-GROSS", 5, 8, 2),
                    SizedField("INV-DISCOUNT", 5, 8, 2), SizedField("VENDOR-NAME", 0, 25),
                    SizedField("VENDOR-ADDRESS-1", 0, 25), SizedField("VENDOR-ADDRESS-2", 0, 25),
                    SizedField("VENDOR-ADDRESS-3", 0, 25)});
  }

  // The columns of the body band: item column and field, in order.
  std::vector<std::pair<int, std::string>> BodyColumns() const {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& i : m_.band_list) {
      if (i->band == kBandBody && i->item_kind == kItemField) {
        out.emplace_back(i->column, static_cast<field_node*>(i->object)->name);
      }
    }
    return out;
  }
};

// A printed report of the invoices with a break on the vendor and the
// amounts subtotalled: heading, dashes, body, subtotal and grand-total
// lines, the break and the sort key it needs.
TEST_F(PrintTest, TheAutomaticLayoutOfAReportWithABreakAndTotals) {
  ASSERT_EQ(Parse("PRINT INV-VENDOR INV-NUMBER INV-DATE INV-GROSS INV-DISCOUNT BREAK INV-VENDOR "
                  "WITH SUBTOTAL INV-GROSS INV-DISCOUNT TITLE 'Open invoices by vendor'."),
            1);
  suite_test::ExpectMatchesGolden("qryx/print_invoices_layout.txt", LayoutDump());
  EXPECT_STREQ(m_.report_title, "Open invoices by vendor");
  EXPECT_EQ(m_.sorted_file_valid, 0);
}

// Wide fields on the 80-column screen: a column that would cross the
// screen's edge starts the next physical line, and the body counts those
// lines.
TEST_F(PrintTest, WideFieldsWrapOnTheScreenPage) {
  ASSERT_EQ(Parse("DISPLAY VENDOR-NAME VENDOR-ADDRESS-1 VENDOR-ADDRESS-2 VENDOR-ADDRESS-3 INV-GROSS."), 1);
  suite_test::ExpectMatchesGolden("qryx/display_wide_layout.txt", LayoutDump());
  EXPECT_EQ(m_.page_width, 80);
  EXPECT_EQ(m_.output_destination, kPrintToScreen);
  const auto body = BodyColumns();
  ASSERT_EQ(body.size(), 5u);
  for (const auto& [column, name] : body) {
    const int start = column % 80;
    EXPECT_LE(start + 25, 80) << name << " crosses the screen's edge";
  }
  EXPECT_EQ(m_.body_line_count, 2);
}

// The gap never lets a column run into the next, however narrow the page.
TEST_F(PrintTest, ColumnsNeverOverlap) {
  ASSERT_EQ(Parse("PRINT INV-GROSS INV-DISCOUNT INV-GROSS INV-DISCOUNT INV-GROSS INV-DISCOUNT INV-GROSS "
                  "INV-DISCOUNT INV-GROSS INV-DISCOUNT INV-GROSS BREAK INV-VENDOR INV-GROSS INV-DISCOUNT."),
            1);
  int previous_end = -1;
  for (const auto& i : m_.band_list) {
    if (i->band != kBandSubtotal || (i->item_kind != kItemTotal && i->item_kind != kItemLiteral)) continue;
    if (i->item_kind == kItemLiteral && i->literal == "-") continue;
    const int start = i->column;
    const int end = i->item_kind == kItemTotal ? start + static_cast<total_item*>(i->object)->field->display_width
                                               : start + static_cast<int>(i->literal.size());
    EXPECT_GT(start, previous_end) << "an item starts inside the one before it";
    previous_end = end - 1;
  }
}

TEST_F(PrintTest, EdgesOfThePrintStatement) {
  // One column: no gap; its overhang counts in the line.
  ASSERT_EQ(Parse("PRINT INV-GROSS."), 1);
  EXPECT_EQ(BodyColumns(), (std::vector<std::pair<int, std::string>>{{0, "INV-GROSS"}}));
  EXPECT_EQ(m_.page_width, 80);
  EXPECT_EQ(m_.output_line_width, 81) << "at least the narrow width + 1";

  // The word alone after a layout: the layout stays, the destination and
  // the body lines change.
  ASSERT_EQ(Parse("LAYOUT 1 VENDOR-NAME 100 INV-GROSS LINE."), 1);
  const size_t items = m_.band_list.size();
  EXPECT_EQ(m_.output_destination, kOutputPrinter);
  ASSERT_EQ(Parse("DISPLAY."), 1);
  EXPECT_EQ(m_.band_list.size(), items);
  EXPECT_EQ(m_.output_destination, kPrintToScreen);
  EXPECT_EQ(m_.body_line_count, 2) << "a 132-character line over 80-character screen lines";

  // Titles only, no field: nothing to print.
  EXPECT_EQ(Parse("PRINT TITLE 'X' SUBTITLE 'Y'."), kPrintNoFields);
  EXPECT_EQ(ErrorOf("PRINT NOSUCH."), kLayoutSyntaxError);
  EXPECT_EQ(ErrorOf("PRINT INV-GROSS BREAK NOSUCH."), kLayoutSyntaxError);

  // A title statement of its own.
  ASSERT_EQ(Parse("SUBTITLE 'All vendors'."), 1);
  EXPECT_STREQ(m_.report_subtitle, "All vendors");
  EXPECT_EQ(Parse("TITLE."), kLeave);
}

// With a sort statement that lacks the break field the report is still
// made, after screen 313.
TEST_F(PrintTest, ABreakTheSortDoesNotHoldWarnsAndTheReportIsMade) {
  ASSERT_EQ(Parse("SORT INV-NUMBER."), 1);
  display_->keys.push_back(' ');
  trace_.clear();
  ASSERT_EQ(Parse("PRINT INV-NUMBER INV-GROSS BREAK INV-VENDOR INV-GROSS."), 1);
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "screen 313"), trace_.end());
  EXPECT_EQ(m_.break_item_list.size(), 2u);
  ASSERT_EQ(m_.sort_key_list.size(), 1u);
  EXPECT_STREQ(m_.sort_key_list[0]->field->name, "INV-NUMBER");
}

}  // namespace
