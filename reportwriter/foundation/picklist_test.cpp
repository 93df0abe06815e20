#include "reportwriter/foundation/picklist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reportwriter/foundation/screen_test_support.h"

namespace {

constexpr int kEndIndicator = 58;
constexpr int kMoreIndicator = 59;

// The two-column window of the view pick: rows 11-14, columns 6 and 44.
const pick_window kTwoColumns{11, 14, 6, 44, 38, 32, kMoreIndicator, kEndIndicator};

std::vector<pick_entry> entries(const std::vector<std::string>& texts) {
  std::vector<pick_entry> list;
  for (const std::string& t : texts) list.push_back(pick_entry{0, 0, t, false});
  return list;
}

std::vector<pick_entry> numbered(int n) {
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) texts.push_back("Entry " + std::to_string(i));
  return entries(texts);
}

std::vector<int> marked(const std::vector<pick_entry>& list) {
  std::vector<int> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].marked) out.push_back(static_cast<int>(i));
  }
  return out;
}

class PickList : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    load_library(lib_, {{kEndIndicator, record_with_image(kScreenItemList, 15, 62, {"END "})},
                        {kMoreIndicator, record_with_image(kScreenItemList, 15, 62, {"MORE"})}});
  }

  // Runs the list on these keys; the result, with the list kept in list_.
  int run(const std::string& keys, std::vector<pick_entry> list, char mode = 'x') {
    type(keys);
    list_ = std::move(list);
    return pick_list(lib_, list_, kTwoColumns, 0, mode);
  }

  screen_library lib_;
  std::vector<pick_entry> list_;
};

TEST_F(PickList, EntriesRunDownTheRowsThenOnToTheNextColumn) {
  EXPECT_EQ(run("{Enter}", numbered(10)), kPickChosen);
  EXPECT_EQ(list_[3].row, 14);
  EXPECT_EQ(list_[3].column, 6);
  EXPECT_EQ(list_[5].row, 12);
  EXPECT_EQ(list_[5].column, 44);
  EXPECT_EQ(list_[9].column, 82);  // right of the window
  EXPECT_EQ(row_text(12, 6, 43), "Entry 1");
  EXPECT_EQ(row_text(12, 44), "Entry 5");
  EXPECT_EQ(row_text(15), std::string(62, ' ') + "MORE");
  EXPECT_EQ(attr_at(11, 40), 0x17);  // the window's cells are cleared in 0x17
}

TEST_F(PickList, TypingSearchesFromTheStartOfTheList) {
  struct Case {
    const char* keys;
    std::vector<std::string> texts;
    int chosen;
  };
  const Case cases[] = {
      {"a{Enter}", {"Accounts", "Abc", "ABD"}, 0},
      {"ab{Enter}", {"Accounts", "Abc", "ABD"}, 1},   // letter case ignored
      {"abd{Enter}", {"Accounts", "Abc", "ABD"}, 2},
      {"B{Enter}", {"ALPHA", "BANK", "BASE"}, 1},
      {"BA{Enter}", {"ALPHA", "BANK", "BASE"}, 1},
      {"BAS{Enter}", {"ALPHA", "BANK", "BASE"}, 2},
      {"BASX{Enter}", {"ALPHA", "BANK", "BASE"}, 2},  // no match: X is dropped
      {"BASX{BS}{BS}A{Enter}", {"ALPHA", "BANK", "BASE"}, 1},  // back to "B", then "BA"
      {"{Down}{Down}z{Enter}", {"ALPHA", "BANK", "BASE"}, 2},  // nothing matches: stays
      {"aaaaaaaaaab{Enter}", {"aaaaaaaaaa", "aaaaaaaaaab"}, 0},  // an eleventh is ignored
      {"a b{Enter}", {"a a", "a b"}, 1},  // a blank is searched for too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.keys, entries(c.texts)), kPickChosen) << c.keys;
    EXPECT_EQ(marked(list_), std::vector<int>{c.chosen}) << c.keys;
  }
}

TEST_F(PickList, ArrowsMoveWithinTheListAndNeverPastItsEnds) {
  struct Case {
    const char* keys;
    int chosen;
  };
  const Case cases[] = {
      {"{Down}{Down}{Down}{Down}{Enter}", 4},  // from the bottom of a column to the next
      {"{Up}{Enter}", 0},
      {"{Right}{Enter}", 4},
      {"{Right}{Right}{Right}{Enter}", 8},     // the third column: 8, no twelfth entry
      {"{Right}{Right}{Left}{Enter}", 4},
      {"{Down}{Right}{Right}{Right}{Enter}", 9},
      {"{Right}{Right}{Down}{Down}{Enter}", 9},  // Down on the last entry keeps it
      {"{PgUp}{Enter}", 0},                      // the first window does not move
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.keys, numbered(10)), kPickChosen) << c.keys;
    EXPECT_EQ(marked(list_), std::vector<int>{c.chosen}) << c.keys;
  }
}

TEST_F(PickList, TheWindowFollowsTheCurrentEntryOneColumnAtATime) {
  EXPECT_EQ(run("{Right}{Right}{Enter}", numbered(12)), kPickChosen);
  // Entry 8 is in the third column: the window moved one column right.
  EXPECT_EQ(row_text(11, 6, 43), "Entry 4");
  EXPECT_EQ(row_text(11, 44), "Entry 8");
  EXPECT_EQ(attr_at(11, 44), 0x71);
  EXPECT_EQ(row_text(15), std::string(62, ' ') + "END");
}

TEST_F(PickList, PagesMoveTheWholeWindow) {
  struct Case {
    const char* keys;
    int chosen;
    const char* first_row;  // what row 11 shows afterwards
  };
  const Case cases[] = {
      {"{PgDn}{Enter}", 8, "Entry 8"},
      {"{C-Right}{Down}{PgDn}{Enter}", 16, "Entry 16"},
      {"{PgDn}{PgDn}{PgDn}{Enter}", 16, "Entry 16"},  // nothing right of the last page
      {"{PgDn}{PgDn}{PgUp}{Enter}", 8, "Entry 8"},
      {"{PgDn}{Down}{C-Left}{Enter}", 0, "Entry 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.keys, numbered(20)), kPickChosen) << c.keys;
    EXPECT_EQ(marked(list_), std::vector<int>{c.chosen}) << c.keys;
    EXPECT_EQ(row_text(11, 6, 43), c.first_row) << c.keys;
  }
}

TEST_F(PickList, MultipleChoiceMarksUntilTheEndKey) {
  EXPECT_EQ(run("{Enter}{Down}{Enter}{Down}{Down}{Enter}{Enter}{End}", numbered(10), kPickMultiple),
            kPickEnd);
  EXPECT_EQ(marked(list_), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(attr_at(11, 6), 0x71);  // marked entries stay reversed
  EXPECT_EQ(attr_at(13, 6), 0x17);
}

TEST_F(PickList, TheEndKeyIsIgnoredWhileBrowsing) {
  EXPECT_EQ(run("{End}{Down}{Esc}", numbered(3), kPickBrowse), kPickEscape);
  EXPECT_EQ(run("{Down}{End}", numbered(3), 'x'), kPickEnd);
  EXPECT_TRUE(marked(list_).empty());
}

TEST_F(PickList, LongTextsAreCutAtTheEntryWidth) {
  EXPECT_EQ(run("{Esc}", entries({std::string(40, 'w'), "b"})), kPickEscape);
  EXPECT_EQ(row_text(11, 6, 43), std::string(32, 'w'));
}

TEST_F(PickList, AnEmptyListCanOnlyBeLeft) {
  EXPECT_EQ(run("{Enter}{Down}x{Esc}", {}), kPickEscape);
  EXPECT_EQ(row_text(15), std::string(62, ' ') + "END");
}

}  // namespace
