// The function-key bar on the bottom row (row 25) and the one-line input
// messages that stand there for a moment.
//
// A legend (KeyBarLegend) is a list of items separated by "|", each starting
// with its key token (key_set.h) followed by the text shown:
//   "2 F2 - Lookup|5 F5 - List|*0Shft F10 - Home|0 F10 - Done|@1Alt F1-Hot Keys"
// The bar shows the items' texts, without the blanks around them, in reverse
// video, two blanks apart (one when they would not fit), from column 1; what
// does not fit in 80 columns is left out. While a field or menu with a key
// set waits for input, the bar shows only the items of keys in that set,
// of F1 (help works in every field) and items without a key token, so the
// user sees the keys that work.

#ifndef HTA_RUNTIME_KEY_BAR_H_
#define HTA_RUNTIME_KEY_BAR_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/key_set.h"

namespace runtime {

struct RunTimeShareBlock;

struct KeyBarItem {
  int key = 0;       // 0: no key token
  std::string text;  // as shown
};

// The items of a legend. An item that does not begin with a key token is
// kept with key 0 and its whole text; empty items are dropped.
std::vector<KeyBarItem> ParseKeyBarLegend(std::string_view legend);

// The bar's 80 characters for `items`, keeping only those whose key is in
// `active` (all of them when `active` is null), with the ranges of the items
// shown (for their attribute).
struct KeyBarLine {
  std::string text;  // exactly 80 characters
  std::vector<std::pair<int, int>> items;  // [first, last] column, from 0
};
KeyBarLine LayOutKeyBar(const std::vector<KeyBarItem>& items, const KeySet* active);

// KeyBarLegend := legend, then the bar is drawn. status := 0.
void SetKeyBar(RunTimeShareBlock& rt, std::string_view legend, std::int16_t& status);

// Draws the bar of KeyBarLegend, limited to the keys of `active` when it is
// not null.
void DrawKeyBar(RunTimeShareBlock& rt, const KeySet* active = nullptr);

// Shows `text` on row 25, highlighted, in place of the bar, until
// DrawKeyBar is called again (the input routines do that at the next key).
void ShowInputMessage(RunTimeShareBlock& rt, std::string_view text);

}  // namespace runtime

#endif  // HTA_RUNTIME_KEY_BAR_H_
