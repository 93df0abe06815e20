/*
 * Moves an invoice record between its packed form and the edit arrays, and checks the position
 * arithmetic, the key-set templates and the display routines beside it. The transfer tests share a
 * fixture that builds one filled record and arrays of marker values, so an element left alone can
 * be told from one that was written. A test names its items first, runs a transfer from a chosen
 * start index, then looks at the arrays, the record and FieldCursor. The display test reads its
 * results back from the screen cells.
 */
#include "shared/apscnlib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/screen_test_util.h"
#include "runtime/value_codec.h"
#include "shared/aplib_prompts.h"

namespace shared {
namespace {

// Invoice records (slot 6) and an auto-invoice field (slot 5) through a
// layout of the test's own.
class TransferTest : public ::testing::Test {
 protected:
  // The definitions come first, since InitRecord and SetField work from the table they fill. The
  // fields set here cover text, date, amount, digits, yes/no and record position, so that one
  // record exercises each kind of conversion.
  void SetUp() override {
    DefineFieldsFile5(rt, table);
    DefineFieldsFile6(rt, table);
    InitRecord(table, 6, record);
    SetField(table, 6, 1, "V100  ", record);
    SetField(table, 6, 2, "INV-0001               ", record);
    SetField(table, 6, 3, runtime::MKI(day), record);
    SetField(table, 6, 5, runtime::MKD(1234.56), record);
    SetField(table, 6, 9, "020100", record);
    SetField(table, 6, 25, "3", record);
    SetField(table, 6, 29, "Y", record);
    SetField(table, 6, 36, runtime::MKL(4662), record);
  }

  void Item(int layout, int k, int field, int position, int width) {
    layouts.at(layout, k) = LayoutItem{static_cast<std::int16_t>(field), static_cast<std::int16_t>(position),
                                       static_cast<std::int16_t>(width)};
    // Item 0 holds the item count, raised here to the highest k named so far. Items may be set in
    // any order, and one that is skipped stays at field 0, which a transfer passes over.
    if (k > layouts.at(layout, 0).field) layouts.at(layout, 0).field = static_cast<std::int16_t>(k);
  }

  runtime::RunTimeShareBlock rt;
  FieldTable table;
  ScreenLayoutTable layouts;
  std::string record;
  std::int16_t day = *runtime::DateFromText("03/15/26");
  // The arrays have elements 0 to 19. The markers "untouched", -1 and -9 differ from what the
  // tests expect a transfer to put in the same element.
  std::vector<std::string> texts = std::vector<std::string>(20, "untouched");
  std::vector<double> numbers = std::vector<double>(20, -1);
  std::vector<std::int16_t> integers = std::vector<std::int16_t>(20, -9);
  // The spans point into the three vectors above, so this member must be declared after them and
  // the vectors must not be resized.
  EditArrays arrays{texts, numbers, integers};
};

TEST_F(TransferTest, RecordToScreenConvertsByTypeLetterFromTheStartIndex) {
  Item(1, 1, 2, 516, 10);   // text cut to the item's width
  Item(1, 2, 0, 0, 0);      // no field: its element stays, the index moves on
  Item(1, 3, 1, 616, 8);    // text padded to the item's width
  Item(1, 4, 3, 716, 8);    // date
  Item(1, 5, 5, 816, 11);   // amount
  Item(1, 6, 9, 916, 6);    // six digits: a number
  Item(1, 7, 25, 1016, 1);  // one digit: an integer
  Item(1, 8, 29, 1116, 1);  // yes/no
  Item(1, 9, 36, 1216, 11); // record position
  // With start 5, item k uses element 4 + k: item 1 goes to 5, item 9 to 13, and the cursor ends
  // at 14.
  RecordToScreen(rt, table, layouts, 6, record, 5, arrays, 1);
  EXPECT_EQ(texts[5], "INV-0001  ");
  EXPECT_EQ(texts[6], "untouched");
  EXPECT_EQ(numbers[6], -1);
  EXPECT_EQ(integers[6], -9);
  EXPECT_EQ(texts[7], "V100    ");
  EXPECT_EQ(integers[8], day);
  EXPECT_EQ(texts[8], "03/15/26");
  EXPECT_EQ(numbers[9], 1234.56);
  // "020100" loses its leading zero as a value. Six digits may not fit 16 bits, so the field goes
  // to the numbers array, while the one-digit field 25 goes to the integers.
  EXPECT_EQ(numbers[10], 20100);
  EXPECT_EQ(integers[11], 3);
  EXPECT_EQ(integers[12], -1);
  EXPECT_EQ(numbers[13], 4662);
  EXPECT_EQ(rt.FieldCursor, 14) << "one past the last item";
  EXPECT_EQ(texts[4], "untouched") << "nothing before the start index";
}

TEST_F(TransferTest, ScreenToRecordWritesBackOnlyWhatTheItemsName) {
  Item(2, 1, 1, 0, 6);
  Item(2, 2, 0, 0, 0);
  Item(2, 3, 3, 0, 8);
  Item(2, 4, 5, 0, 11);
  Item(2, 5, 9, 0, 6);
  Item(2, 6, 25, 0, 1);
  Item(2, 7, 29, 0, 1);
  Item(2, 8, 36, 0, 11);
  Item(2, 9, 30, 0, 22);  // 22 of the field's 25 characters on the screen
  SetField(table, 6, 30, std::string(22, 'n') + "XYZ", record);
  const std::string before = record;
  // This first read fills the arrays from the record, so the write that follows must give back the
  // same bytes, the three unshown characters of field 30 included.
  RecordToScreen(rt, table, layouts, 6, record, 1, arrays, 2);
  ScreenToRecord(rt, table, layouts, 6, record, 1, arrays, 2);
  EXPECT_EQ(record, before) << "a record read and written back unedited is unchanged";

  // Every item with a field gets a new value here. Element 2 belongs to the item without a field
  // and is left out.
  texts[1] = "V200  ";
  integers[3] = static_cast<std::int16_t>(day + 1);
  numbers[4] = -12.5;
  numbers[5] = 12345;
  integers[6] = 7;
  integers[7] = 0;
  numbers[8] = 9000;
  texts[9] = std::string(22, '-');
  ScreenToRecord(rt, table, layouts, 6, record, 1, arrays, 2);
  EXPECT_EQ(rt.FieldCursor, 10);
  EXPECT_EQ(GetField(table, 6, 1, record), "V200  ");
  EXPECT_EQ(runtime::CVI(GetField(table, 6, 3, record)), day + 1);
  EXPECT_EQ(runtime::CVD(GetField(table, 6, 5, record)), -12.5);
  // 12345 is padded to the field's six digits.
  EXPECT_EQ(GetField(table, 6, 9, record), "012345");
  EXPECT_EQ(GetField(table, 6, 25, record), "7");
  EXPECT_EQ(GetField(table, 6, 29, record), "N");
  EXPECT_EQ(runtime::CVL(GetField(table, 6, 36, record)), 9000);
  EXPECT_EQ(GetField(table, 6, 30, record), std::string(22, '-') + "XYZ") << "the unshown end of the field stays";
  // Field 2 follows the six characters of field 1 and is 23 long, hence offset 6 and length 23.
  EXPECT_EQ(GetField(table, 6, 2, record), before.substr(6, 23)) << "a field of no item stays";
}

TEST_F(TransferTest, NumberFieldsKeepTheirWidth) {
  Item(0, 1, 5, 0, 2);  // auto invoice field 5: two digits
  std::string autoinv;
  InitRecord(table, 5, autoinv);
  integers[1] = 123;
  ScreenToRecord(rt, table, layouts, 5, autoinv, 1, arrays, 0);
  EXPECT_EQ(GetField(table, 5, 5, autoinv), "23") << "only the last digits fit";
  integers[1] = 4;
  ScreenToRecord(rt, table, layouts, 5, autoinv, 1, arrays, 0);
  EXPECT_EQ(GetField(table, 5, 5, autoinv), "04");
}

TEST_F(TransferTest, ItemsPastTheArraysAreErrors) {
  Item(1, 1, 1, 0, 6);
  Item(1, 2, 5, 0, 11);
  try {
    // Item 1 lands on element 19, the last one. Item 2 needs element 20, so the error must come
    // from the second item.
    RecordToScreen(rt, table, layouts, 6, record, 19, arrays, 1);
    FAIL() << "index 20 lies past the arrays";
  } catch (const runtime::ErrorTrap& trap) {
    EXPECT_EQ(trap.number(), runtime::error::kSubscriptOutOfRange);
  }
}

TEST(LayoutPlaces, RowAndColumnOfAPosition) {
  ScreenLayoutTable layouts;
  struct Case {
    int position, row, column;
  };
  for (const Case c : {Case{1234, 12, 34}, Case{516, 5, 16}, Case{2001, 20, 1}, Case{99, 0, 99}}) {
    // Layout 3, item 30 is the last entry of the table, so the cases also prove that its upper
    // bounds can be reached. Position 99 has no hundreds and gives row 0.
    layouts.at(3, 30).position = static_cast<std::int16_t>(c.position);
    EXPECT_EQ(LayoutRow(layouts, 3, 30), c.row) << c.position;
    EXPECT_EQ(LayoutColumn(layouts, 3, 30), c.column) << c.position;
  }
}

TEST(KeySets, TemplatesFollowTheLedgerAndTheProgram) {
  struct Case {
    bool gl, po;
    const char* adjusted;
  };
  for (const Case c : {Case{false, false, "!  80 "}, Case{true, false, "! 280 "}, Case{false, true, "!7 80 "},
                       Case{true, true, "!7280 "}}) {
    // The template keeps its length and order: P is the second character, G the third, and "!",
    // "8" and "0" pass through unchanged.
    EXPECT_EQ(AdjustKeySet(KeySetConditions{c.gl, c.po}, "!PG80 "), c.adjusted) << c.gl << c.po;
  }
}

TEST(KeySets, LedgerNeedsBothTheCompanyAndTheOptions) {
  runtime::RunTimeShareBlock rt;
  FieldTable table;
  DefineFieldsFile2(rt, table);
  std::string options;
  InitRecord(table, 2, options);
  SetField(table, 2, 10, "Y", options);
  EXPECT_TRUE(ReadKeySetConditions(table, 'Y', options, "AP").gl_interfaced);
  EXPECT_FALSE(ReadKeySetConditions(table, 'N', options, "AP").gl_interfaced);
  EXPECT_TRUE(ReadKeySetConditions(table, 'Y', options, "PO").purchase_order_program);
  EXPECT_FALSE(ReadKeySetConditions(table, 'Y', options, "AP").purchase_order_program);
  // Only the options flag changes here; the company still says "Y", so the flag alone must switch
  // the ledger off.
  SetField(table, 2, 10, "N", options);
  EXPECT_FALSE(ReadKeySetConditions(table, 'Y', options, "PO").gl_interfaced);
}

class LayoutScreenTest : public runtime::testing::ScreenTest {};

TEST_F(LayoutScreenTest, ShownFieldsAndBlankedItems) {
  FieldTable table;
  DefineFieldsFile6(rt, table);
  ScreenLayoutTable layouts;
  // The count is set by hand because the Item helper belongs to the other fixture.
  layouts.at(1, 0).field = 4;
  layouts.at(1, 1) = LayoutItem{5, 316, 11};  // amount
  layouts.at(1, 2) = LayoutItem{9, 416, 6};   // six digits
  layouts.at(1, 3) = LayoutItem{1, 516, 6};   // text: not shown
  layouts.at(1, 4) = LayoutItem{36, 616, 11}; // record position, shown as an amount
  Start("");
  ShowText(rt, 2, 16, std::string(30, '#'));
  for (int k = 1; k <= 4; ++k) ShowLayoutField(rt, table, layouts, 6, 1, k);
  // An item placed on row 3 is read back from screen row 7, four further down, and the other items
  // shift alike. The 11 cells from column 16 to 26 are the item's whole width.
  EXPECT_EQ(Cells(7, 16, 26), "       0.00");
  EXPECT_EQ(Cells(8, 16, 21), "     0");
  EXPECT_EQ(Cells(9, 16, 21), "      ");
  EXPECT_EQ(Cells(10, 16, 26), "       0.00");
  layouts.at(1, 0).field = 5;
  layouts.at(1, 5) = LayoutItem{0, 220, 5};
  BlankLayoutItem(rt, layouts, 1, 5);
  // The # signs fill columns 16 to 45. Blanking five columns from 20 leaves four signs before the
  // gap and 21 after it.
  EXPECT_EQ(Row(6), std::string(15, ' ') + "####     " + std::string(21, '#'));
}

}  // namespace
}  // namespace shared
