#include "reportwriter/design/syntaxerror.h"

#include <gtest/gtest.h>

#include "reportwriter/design/dictview.h"
#include "reportwriter/design/statement_test_support.h"
#include "reportwriter/design/tokenizer.h"
#include "reportwriter/foundation/rwconsole.h"

namespace {

std::string Texts(const choice_list& list) {
  std::string out;
  for (const auto& c : list) out += (out.empty() ? "" : " ") + c->text;
  return out;
}

// A view with a text, a number ordered first, a date and a repeating field.
class FieldChoicesTest : public StatementTest {
 protected:
  void SetUp() override {
    StatementTest::SetUp();
    LoadVendorView({Field("VENDOR-NAME", 1, 0), Field("BALANCE", 1, 5, "010", "0003"),
                    Field("PAID-ON", 1, 16)});
  }
  std::string Choices(int mode) {
    choice_list list;
    EXPECT_EQ(build_field_choices(t_, mode, list), 1);
    return Texts(list);
  }
};

TEST_F(FieldChoicesTest, EachModeOffersItsFieldsInTheDictionarysOrder) {
  // A field of the query named with an occurrence is listed once, by name.
  field_node templ;
  ASSERT_EQ(parse_value(t_, "MONTHLY#03", templ), 1);
  EXPECT_EQ(Choices(kFieldsEvery), "BALANCE MONTHLY PAID-ON VENDOR-NAME");
  EXPECT_EQ(Choices(0), "VENDOR-NAME");
  EXPECT_EQ(Choices(1), "BALANCE MONTHLY");
  EXPECT_EQ(Choices(2), "BALANCE MONTHLY PAID-ON");
  EXPECT_EQ(Choices(kFieldsOwnEvery), "MONTHLY") << "the query's own fields only";
  t_.operand_value_class = kOperandDate;
  EXPECT_EQ(Choices(kFieldsSameClass), "PAID-ON");
  t_.operand_value_class = kOperandText;
  EXPECT_EQ(Choices(kFieldsSameClass), "VENDOR-NAME");

  // The caller words: occurrences, the help page, the order key.
  choice_list list;
  build_field_choices(t_, kFieldsEvery, list);
  EXPECT_EQ(list[0]->order_key, 10);
  EXPECT_EQ(list[0]->word2, 403);
  EXPECT_EQ(list[1]->word1, 5);
  EXPECT_EQ(list[1]->order_key, 999);
}

TEST_F(FieldChoicesTest, AnEmptyListSaysSoAndWaitsForAKey) {
  display_->keys.push_back(' ');
  EXPECT_EQ(Choices(kFieldsOwnComputed), "");
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "screen 173"), trace_.end());
  EXPECT_TRUE(display_->keys.empty());
}

TEST_F(FieldChoicesTest, TypeAheadFindsTheFirstEntryWithThePrefix) {
  choice_list list;
  choice_node c;
  for (const char* name : {"ALPHA", "BANK", "BASE"}) ordered_list_insert(list, name, c);
  struct Case {
    const char* prefix;
    const char* found;
  } cases[] = {{"B", "BANK"}, {"BA", "BANK"}, {"BAS", "BASE"}, {"bas", "BASE"}, {"BASX", nullptr}, {"", "ALPHA"}};
  for (const Case& k : cases) {
    const choice_node* found = find_choice_by_prefix(list, k.prefix);
    if (k.found == nullptr) {
      EXPECT_EQ(found, nullptr) << k.prefix;
    } else {
      ASSERT_NE(found, nullptr) << k.prefix;
      EXPECT_EQ(found->text, k.found) << k.prefix;
    }
  }
}

TEST_F(FieldChoicesTest, PickedFieldsAreCollectedInListOrderWhenTheyFit) {
  choice_list list;
  build_field_choices(t_, kFieldsEvery, list);
  for (auto& c : list) c->selected = c->text != "MONTHLY" ? 1 : 0;
  const choice_list numbers = collect_picked_fields(list, 2, -1);
  EXPECT_EQ(Texts(numbers), "BALANCE PAID-ON");
  EXPECT_EQ(numbers[0]->order_key, 0);
  EXPECT_EQ(numbers[1]->order_key, 1);
  EXPECT_EQ(numbers[0]->word2, 403) << "caller words kept";
}

TEST_F(FieldChoicesTest, ASyntaxErrorIsCorrectedOnItsLineWithTheLineLengthOfItsPlace) {
  s_.statement_source_mode = 2;
  struct Case {
    int source_line;
    size_t longest;
  } cases[] = {{1, 70}, {2, 79}};
  for (const Case& c : cases) {
    free_statement_lines(t_);
    append_piece(t_, "PRINT XX", false);
    t_.lines[0].source_line = c.source_line;
    rewind_statement_lines(t_);
    ASSERT_EQ(read_token(t_), 1);
    ASSERT_EQ(read_token(t_), 1);  // XX, the offending token
    // The cursor starts on the token; typing runs to the line's end.
    for (int i = 0; i < 90; ++i) display_->keys.push_back('Z');
    display_->keys.push_back(kKeyEnter);
    ASSERT_EQ(show_syntax_error(t_, 37), 1);
    EXPECT_EQ(t_.lines[0].text, "PRINT " + std::string(c.longest - 6, 'Z')) << c.source_line;
  }
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "screen 37"), trace_.end());
  // Escape leaves the error.
  display_->keys.push_back(kKeyEscape);
  EXPECT_EQ(show_syntax_error(t_, 38), kLeave);
}

}  // namespace
