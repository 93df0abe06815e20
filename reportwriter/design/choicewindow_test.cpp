/*
 * Checks where the two arrangements put entries and which marks a pick leaves in the list. The
 * layout tests need no screen, while the ChoicePick tests type keys into a headless one and read
 * back both the list and the displayed text. Choices gives each entry its index as value, so the
 * expected selections can be written as plain numbers.
 */
#include "reportwriter/design/choicewindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reportwriter/foundation/screen_test_support.h"

namespace {

choice_list Choices(int n) {
  choice_list list;
  for (int i = 0; i < n; ++i) {
    choice_node templ;
    templ.value = static_cast<std::int16_t>(i);
    char text[16];
    // Zero-padded so that text order and number order agree beyond entry 9.
    std::snprintf(text, sizeof text, "F%02d", i);
    ordered_list_insert(list, text, templ);
  }
  return list;
}

TEST(ChoiceWindows, EntriesFillRowsElevenToFourteenThenTheNextColumn) {
  struct Case {
    bool three;
    int entry;
    int row;
    int column;
  };
  const Case cases[] = {
      {false, 0, 11, 6},  {false, 3, 14, 6},  {false, 4, 11, 44}, {false, 7, 14, 44},
      {false, 8, 11, 82},  // right of the screen: the pick list pages to it
      {true, 0, 11, 4},   {true, 5, 12, 29},  {true, 9, 12, 54},  {true, 12, 11, 79},
  };
  for (const Case& c : cases) {
    // Thirteen entries are just enough to reach entry 12, the first in a fourth column.
    choice_list list = Choices(13);
    pick_window window;
    if (c.three) {
      arrange_choices_three_columns(list, window);
    } else {
      arrange_choices_two_columns(list, window);
    }
    EXPECT_EQ(list[static_cast<std::size_t>(c.entry)]->row, c.row) << c.three << " " << c.entry;
    EXPECT_EQ(list[static_cast<std::size_t>(c.entry)]->column, c.column)
        << c.three << " " << c.entry;
    EXPECT_EQ(list[static_cast<std::size_t>(c.entry)]->text,
              "F" + std::string(c.entry < 10 ? "0" : "") + std::to_string(c.entry));
  }
}

TEST(ChoiceWindows, TheWindowsOfTwoAndThreeColumns) {
  // Even an empty list must get a fully filled window.
  choice_list empty;
  pick_window two;
  pick_window three;
  arrange_choices_two_columns(empty, two);
  arrange_choices_three_columns(empty, three);
  const pick_window want_two{11, 14, 6, 44, 38, 32, 59, 58};
  const pick_window want_three{11, 14, 4, 54, 25, 22, 59, 58};
  for (const auto& [got, want] : {std::pair{two, want_two}, std::pair{three, want_three}}) {
    EXPECT_EQ(got.first_row, want.first_row);
    EXPECT_EQ(got.last_row, want.last_row);
    EXPECT_EQ(got.first_column, want.first_column);
    EXPECT_EQ(got.last_column, want.last_column);
    EXPECT_EQ(got.column_step, want.column_step);
    EXPECT_EQ(got.entry_width, want.entry_width);
    EXPECT_EQ(got.more_screen, want.more_screen);
    EXPECT_EQ(got.end_screen, want.end_screen);
  }
  // Three columns of 22 end inside the screen; two of 32 also.
  EXPECT_LE(three.last_column + three.entry_width, 80);
  EXPECT_LE(two.last_column + two.entry_width, 80);
}

class ChoicePick : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, then the library gets the two indicator screens the windows
    // refer to by number.
    HeadlessScreenTest::SetUp();
    load_library(lib_, {{kChoiceEndScreen, record_with_image(kScreenItemList, 15, 62, {"END "})},
                        {kChoiceMoreScreen, record_with_image(kScreenItemList, 15, 62, {"MORE"})}});
  }
  screen_library lib_;
};

TEST_F(ChoicePick, TheMarksTheUserMakesAreTheSelectedEntries) {
  choice_list list = Choices(14);
  list[2]->selected = 1;  // marked before: shown marked and kept
  pick_window window;
  arrange_choices_three_columns(list, window);
  // Enter marks entry 0, Down moves to entry 1, Right goes four entries on to entry 5, and Enter
  // marks that. With entry 2 marked beforehand, the result is 0, 2 and 5.
  type("{Enter}{Down}{Right}{Enter}{End}");
  EXPECT_EQ(pick_choices(lib_, list, window, 0, kPickMultiple), kPickEnd);
  std::vector<int> selected;
  for (const auto& node : list) {
    if (node->selected != 0) selected.push_back(node->value);
  }
  EXPECT_EQ(selected, (std::vector<int>{0, 2, 5}));
  EXPECT_EQ(attr_at(13, 4), 0x71);  // entry 2 shows its mark
  EXPECT_EQ(row_text(12, 4, 28), "F01");
  EXPECT_EQ(row_text(12, 54), "F09");
  // Fourteen entries need a fourth column, which lies beyond the window, so the indicator reads
  // MORE and not END.
  EXPECT_EQ(row_text(15), std::string(62, ' ') + "MORE");
}

TEST_F(ChoicePick, ASingleChoiceReportsTheChosenEntry) {
  choice_list list = Choices(6);
  pick_window window;
  arrange_choices_two_columns(list, window);
  // Down reaches entry 1 and Right moves four entries on to entry 5, the last of the six.
  type("{Down}{Right}{Enter}");
  EXPECT_EQ(pick_choices(lib_, list, window, 0, 'x'), kPickChosen);
  // Stays -1 if nothing was marked, which no entry has as its value.
  int chosen = -1;
  for (const auto& node : list) {
    if (node->selected != 0) chosen = node->value;
  }
  EXPECT_EQ(chosen, 5);  // row 12 of the second column
}

}  // namespace
