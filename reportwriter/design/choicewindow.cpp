/*
 * Places a choice list on a grid of screen cells and runs the pick list over it. One of the
 * arrange functions has to run first, since pick_choices hands each entry's stored row and column
 * to pick_list. Positions and marks are copied back by index whatever the result.
 */
#include "reportwriter/design/choicewindow.h"

#include <vector>

namespace {

void arrange(choice_list& list, pick_window& window, const pick_window& layout) {
  window = layout;
  const int rows = layout.rows();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int k = static_cast<int>(i);
    // With 4 rows, entry 9 gets row 11 + 1 = 12 and, in three columns, column 4 + 2 x 25 = 54.
    list[i]->row = static_cast<std::int16_t>(layout.first_row + k % rows);
    list[i]->column = static_cast<std::int16_t>(layout.first_column + (k / rows) * layout.column_step);
  }
}

}  // namespace

void arrange_choices_two_columns(choice_list& list, pick_window& window) {
  arrange(list, window, {11, 14, 6, 44, 38, 32, kChoiceMoreScreen, kChoiceEndScreen});
}

void arrange_choices_three_columns(choice_list& list, pick_window& window) {
  arrange(list, window, {11, 14, 4, 54, 25, 22, kChoiceMoreScreen, kChoiceEndScreen});
}

int pick_choices(screen_library& lib, choice_list& list, const pick_window& window, int help_page,
                 char mode) {
  std::vector<pick_entry> entries;
  entries.reserve(list.size());
  for (const auto& node : list) {
    entries.push_back({node->row, node->column, node->text, node->selected != 0});
  }
  const int result = pick_list(lib, entries, window, help_page, mode);
  for (std::size_t i = 0; i < list.size(); ++i) {
    list[i]->row = static_cast<std::int16_t>(entries[i].row);
    list[i]->column = static_cast<std::int16_t>(entries[i].column);
    list[i]->selected = entries[i].marked ? 1 : 0;
  }
  return result;
}
