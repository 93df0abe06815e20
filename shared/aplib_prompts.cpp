/*
 * Builds the screen-script text for one-line prompts, shown texts and pop-up menus, and runs it
 * through the field input and menu routines. The prompts share PromptScript for the text and
 * StartInput for the input state, then differ in field type and in whether they ask again.
 * PopUpMenu works out size and place from its items, writes the spec and items into MenuLines and
 * loops until a choice or a leaving key comes back.
 */
#include "shared/aplib_prompts.h"

#include <algorithm>

#include "runtime/error_trap.h"
#include "runtime/field_input.h"
#include "runtime/menu.h"
#include "runtime/share_block.h"

namespace shared {
namespace {

std::string Two(int n) { return ZeroPad(static_cast<std::int16_t>(n), 2); }

// The column where a prompt's answer is typed: at the label's "@", else one
// blank after the label.
int AnswerColumn(std::string_view label, int column) {
  // "Print the register?" has 19 characters, so at column 10 the answer goes to column 30. An "@"
  // at index 31 of a label at column 1 gives column 32.
  const std::size_t at = label.find('@');
  const int p = at == std::string_view::npos ? static_cast<int>(label.size()) + 2 : static_cast<int>(at) + 1;
  return column + p - 1;
}

// The help number is the last group of digits in the field item, so any other length would spoil
// its fixed layout.
std::string HelpPart(std::string_view help) { return help.size() == 3 ? std::string(help) : std::string(); }

// prefix + "[M" + row + column + "ZL]" + label + "<" + type + "00" + answer
// column + length + help + ">": the question and its one field on the row.
std::string PromptScript(std::string_view label, int row, int column, std::string_view prefix, std::string_view help,
                         char type, int length) {
  // Row 3, column 10 and help 305 give "[M0310ZL]Print the register?<C003001305>": type C, row 00,
  // column 30, length 01, help 305.
  return std::string(prefix) + "[M" + Two(row) + Two(column) + "ZL]" + std::string(label) + "<" + type + "00" +
         Two(AnswerColumn(label, column)) + Two(length) + HelpPart(help) + ">";
}

// Clearing InputKeyCode keeps a key left by an earlier prompt from looking like an exit from this
// one.
void StartInput(runtime::RunTimeShareBlock& rt) {
  rt.FieldNumber = 1;
  rt.InputKeyCode = 0;
  rt.FieldCursor = 0;
}

}  // namespace

std::string FieldSpec(const FieldTable& table, int file, int field, int row, int column, int length,
                      std::string_view keys, int help) {
  char type = table.at(file, field).type;
  if (type == 'L') type = 'Q';
  std::string spec(1, type);
  if (!keys.empty()) {
    // Keys made up only of blanks still write an empty pair of braces; only an empty text writes
    // none.
    const std::size_t end = keys.find_last_not_of(' ');
    spec += "{" + std::string(keys.substr(0, end == std::string_view::npos ? 0 : end + 1)) + "}";
  }
  return spec + Two(row) + Two(column) + Two(length) + ZeroPad(static_cast<std::int16_t>(help), 3);
}

std::string PromptChoice(runtime::RunTimeShareBlock& rt, std::string_view label, int row, int column,
                         std::string_view default_answer, std::string_view valid, std::string_view prefix,
                         std::string_view help) {
  const char type = default_answer == "%" ? 'I' : 'C';
  std::string answer(default_answer);
  for (;;) {
    StartInput(rt);
    runtime::FieldListInput(rt, PromptScript(label, row, column, prefix, help, type, 1), {&answer});
    // Tested before the answer is validated, so a user can leave even while the answer is not in
    // `valid`.
    if (rt.InputKeyCode > 1) return answer;
    if (valid.empty() || valid.find(answer) != std::string_view::npos) return answer;
  }
}

std::int16_t PromptDate(runtime::RunTimeShareBlock& rt, std::string_view label, int row, int column,
                        std::int16_t default_day, std::string_view prefix, std::string_view help) {
  // Asked once, with no check of its own: after Escape the day is still the default, and
  // InputKeyCode tells the caller.
  std::int16_t day = default_day;
  StartInput(rt);
  runtime::FieldListInput(rt, PromptScript(label, row, column, prefix, help, 'D', 8), {&day});
  return day;
}

void ShowText(runtime::RunTimeShareBlock& rt, int row, int column, std::string_view text) {
  // There is no field and no StartInput call, which is what leaves the input words alone.
  runtime::FieldListInput(rt, "[M" + Two(row) + Two(column) + "]" + std::string(text) + "<>", {});
}

std::string CenterText(std::string_view text, int width) {
  if (width <= 0) return {};
  // Odd space goes to the right: "ABC" in 6 gets one blank before and two after. The length is
  // made an int first, since an unsigned difference would wrap for a text longer than the width.
  const int lead = std::max(0, (width - static_cast<int>(text.size())) / 2);
  std::string centred = std::string(static_cast<std::size_t>(lead), ' ') + std::string(text);
  centred.resize(static_cast<std::size_t>(width), ' ');
  return centred;
}

std::int16_t PopUpMenu(runtime::RunTimeShareBlock& rt, PopUpMenuPlace& place, std::span<const std::string> items,
                       std::string_view tail, std::string_view prefix) {
  int n = 0;
  int w = 0;
  for (std::size_t i = 1; i < items.size() && !items[i].empty(); ++i) {
    // Checked before the write, so too many items raise the error instead of running past
    // MenuLines.
    runtime::CheckSubscript(static_cast<long>(i), 1, static_cast<long>(rt.MenuLines.size()) - 1);
    rt.MenuLines[i] = items[i];
    w = std::max(w, static_cast<int>(items[i].size()));
    ++n;
  }
  if (place.default_item > n) place.default_item = n;
  // The widest item plus two, rounded up to an even width: 21 characters become 23, then 24.
  w += 2;
  w += w % 2;
  // Must come before the divisions by columns below.
  if (place.columns < 1) {
    runtime::RaiseError(runtime::error::kIllegalFunctionCall, "a pop-up menu needs at least one column");
  }
  const int rows = place.spacing * n / place.columns + (place.spacing > 1 ? 1 : 0) + n % place.columns;
  // Five items at spacing 2 in one column take 11 rows: top (25 - 11) / 2 - 4 = 3, bottom 11 + 3 +
  // 1 = 15. Right needs left, and bottom needs top, so those come first. As the results stay in
  // `place`, using it again for another menu keeps these corners.
  if (place.top == 0) place.top = (25 - rows) / 2 - 4;
  if (place.left == 0) place.left = (80 - place.columns * w) / 2;
  if (place.right == 0) place.right = place.columns * w + place.left;
  if (place.bottom == 0) place.bottom = rows + place.top + 1;
  rt.MenuLines[0] = std::string(prefix) + Two(place.window) + (place.flag ? "Y" : "N") + Two(place.default_item) +
                    Two(place.style) + ZeroPad(static_cast<std::int16_t>(place.spacing), 1) + Two(place.top) +
                    Two(place.left) + Two(place.bottom) + Two(place.right) + Two(place.columns) + Two(n) +
                    std::string(tail);
  const std::int16_t f10 = rt.KeyCodeTable[10];
  const std::int16_t shift_f10 = rt.KeyCodeTable[22];
  for (;;) {
    std::int16_t choice = runtime::MenuShow(rt);
    runtime::MenuClose(rt, choice);
    // InputKeyCode is not set for a chosen item, so callers should go by the returned number.
    if (choice >= 1 && choice <= n) {
      rt.LastKey = 13;
      return choice;
    }
    if (choice == 27 || choice == runtime::kMenuLeft) {
      rt.LastKey = 27;
      rt.InputKeyCode = 27;
      return choice;
    }
    // The zero test keeps an unset key table entry from matching a choice of 0.
    if (choice != 0 && (choice == f10 || choice == shift_f10)) {
      rt.LastKey = choice;
      rt.InputKeyCode = choice;
      return choice;
    }
  }
}

}  // namespace shared
