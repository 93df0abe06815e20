/*
 * Runs sort and summary statements through the parser and checks what they leave in the report
 * model: keys with directions, the sort file, accumulators and their start values. The model stays
 * the same within one test, so later statements meet the results of earlier ones, and several
 * checks depend on that. Warnings are observed through the screen trace, and a key is queued
 * beforehand wherever a warning will wait for one.
 */
#include "reportwriter/design/sortstmt.h"

#include <gtest/gtest.h>

#include "reportwriter/design/parser_test_support.h"

namespace {

class SortTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    LoadFields();
  }
  // Writes the keys in list order with + for ascending and - for descending, such as "NAME+ QTY-",
  // so one comparison covers fields, order and directions.
  std::string Keys() const {
    std::string out;
    for (const auto& k : m_.sort_key_list) {
      out += (out.empty() ? "" : " ") + std::string(k->field->name) + (k->direction == kSortDescending ? "-" : "+");
    }
    return out;
  }
  std::string Totals() const {
    std::string out;
    for (const auto& i : m_.total_list) {
      out += (out.empty() ? "" : " ") + std::to_string(i->code) + ":" + i->field->name;
    }
    return out;
  }
};

TEST_F(SortTest, SortStatementsToTheirKeys) {
  struct Case {
    const char* statement;
    const char* keys;
    const char* file;
  } cases[] = {
      {"SORT NAME.", "NAME+", ""},
      {"SORT NAME DESCENDING QTY AMOUNT ASCENDING CITY.", "NAME+ QTY- AMOUNT- CITY+", ""},
      {"ORDER DESCENDING DUE.", "DUE-", ""},
      {"SORT CITY KEEP bycity.", "CITY+", "BYCITY.SRT"},
      {"SORT CITY KEEP BYCITY.DAT.", "CITY+", "BYCITY.DAT"},
      {"SORT.", "", ""},  // no fields: the sort keys are gone
  };
  // The order of the cases matters: the last one, a bare SORT, proves its point only because the
  // case before it left a key and a file name behind.
  for (const Case& c : cases) {
    ASSERT_EQ(Parse(c.statement), 1) << c.statement;
    EXPECT_EQ(Keys(), c.keys) << c.statement;
    EXPECT_EQ(m_.sorted_file_name, c.file) << c.statement;
    EXPECT_EQ(m_.sort_file_mode, std::string(c.file).empty() ? 0 : kSortFileWrites) << c.statement;
    EXPECT_EQ(m_.auto_sort_flag, 1);
    EXPECT_EQ(m_.sorted_file_valid, 0);
  }
}

TEST_F(SortTest, SortErrors) {
  EXPECT_EQ(ErrorOf("SORT NOSUCH."), 36);
  EXPECT_EQ(ErrorOf("SORT NAME KEEP."), 36);
  EXPECT_EQ(ErrorOf("SORT NAME 'X'."), 36);
}

// A sort file is a plain name in the company's work directory: a drive, a
// directory or a parent reference is refused with screen 213 and the
// statement left.
TEST_F(SortTest, SortFileNamesStayPlainNames) {
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"keep1", "KEEP1.SRT"},     {"ab.c", "AB.C"},        {"..\\DATA", ""},
      {"C:KEEP", ""},             {"/etc/passwd", ""},     {"SUB\\KEEP", ""},
      {"TOOLONGNAME", ""},        {"A.LONG", ""},          {"A B", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sort_file_name(c.typed), c.kept) << c.typed;

  trace_.clear();
  // The blank answers the pause after the warning screen.
  display_->keys.push_back(' ');
  EXPECT_EQ(Parse("SORT NAME KEEP SUB\\COMP.D@@."), kLeave);
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "screen 213"), trace_.end());
  EXPECT_EQ(m_.sorted_file_name, "");
}

TEST_F(SortTest, SummaryStatementsAccumulateWithoutRepeats) {
  ASSERT_EQ(Parse("TOTAL AMOUNT QTY AMOUNT."), 1);
  ASSERT_EQ(Parse("AVERAGE AMOUNT."), 1);
  ASSERT_EQ(Parse("MINIMUM DUE."), 1);
  ASSERT_EQ(Parse("MAXIMUM QTY."), 1);
  ASSERT_EQ(Parse("TOTAL QTY."), 1);  // already totalled
  // The second AMOUNT and the later TOTAL QTY add nothing, but AVERAGE AMOUNT does, because a
  // repeat means the same field under the same code. The indexes below follow this order: 3 is the
  // minimum, 4 the maximum.
  EXPECT_EQ(Totals(), "67:AMOUNT 67:QTY 7:AMOUNT 32:DUE 23:QTY");
  EXPECT_EQ(amount_magnitude(m_.total_list[0]->accumulator), 0u);
  EXPECT_EQ(amount_magnitude(m_.total_list[3]->accumulator), 999999999999999999ull);
  EXPECT_FALSE(amount_is_negative(m_.total_list[3]->accumulator));
  EXPECT_EQ(amount_magnitude(m_.total_list[4]->accumulator), 999999999999999999ull);
  EXPECT_TRUE(amount_is_negative(m_.total_list[4]->accumulator));

  EXPECT_EQ(ErrorOf("TOTAL NAME."), 101);
  EXPECT_EQ(ErrorOf("TOTAL NOSUCH."), 36);
}

// The break fields of a layout must be sorted in order: a sort that lacks
// one warns with screen 313.
TEST_F(SortTest, ASortThatLacksABreakFieldWarns) {
  field_node* city = nullptr;
  ASSERT_EQ(Parse("SORT CITY NAME."), 1);
  // The first parse only supplies the field's pointer, since breaks and keys are matched by
  // pointer and not by name.
  city = m_.sort_key_list[0]->field;
  auto brk = std::make_unique<break_item>();
  brk->field = city;
  m_.break_item_list.push_back(std::move(brk));
  trace_.clear();
  ASSERT_EQ(Parse("SORT CITY NAME."), 1);
  EXPECT_EQ(std::find(trace_.begin(), trace_.end(), "screen 313"), trace_.end());
  display_->keys.push_back(' ');
  ASSERT_EQ(Parse("SORT NAME."), 1);
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "screen 313"), trace_.end());
}

}  // namespace
