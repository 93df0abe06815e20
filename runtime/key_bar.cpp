/*
 * Turns a legend string into the bottom screen row in three steps: ParseKeyBarLegend splits it,
 * LayOutKeyBar places the items, and DrawKeyBar paints the result. The legend itself is kept in
 * the share block and parsed again at each draw, so a bar narrowed to one field's keys can be
 * widened again later. The flag key_bar_message is shared with the input loops: ShowInputMessage
 * raises it, and DrawKeyBar lowers it.
 */
#include "runtime/key_bar.h"

#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<KeyBarItem> ParseKeyBarLegend(std::string_view legend) {
  std::vector<KeyBarItem> items;
  while (!legend.empty()) {
    const std::size_t bar = legend.find('|');
    std::string_view item = legend.substr(0, bar);
    legend = bar == std::string_view::npos ? std::string_view{} : legend.substr(bar + 1);
    // The token must be the item's first character: "2 F2" gives key F2, but " 2 F2" gives key 0
    // and the text "2 F2".
    const KeyToken token = ReadKeyToken(item);
    const std::string_view text = Trim(item.substr(static_cast<std::size_t>(token.length)));
    // An item with a token but no text is kept here; LayOutKeyBar leaves it out.
    if (text.empty() && token.length == 0) continue;
    items.push_back({token.code, std::string(text)});
  }
  return items;
}

KeyBarLine LayOutKeyBar(const std::vector<KeyBarItem>& items, const KeySet* active) {
  std::vector<const KeyBarItem*> shown;
  for (const KeyBarItem& item : items) {
    if (item.text.empty()) continue;
    // F1 gives help in every field, listed or not.
    if (active && item.key != 0 && item.key != console::key::kF1 && !active->contains(item.key)) continue;
    shown.push_back(&item);
  }
  std::size_t total = 0;
  for (const KeyBarItem* item : shown) total += item->text.size();
  // Texts of 11, 15 and 10 characters need 36 + 4 = 40 columns, so the gap stays 2.
  const std::size_t gap = shown.size() > 1 && total + 2 * (shown.size() - 1) > kScreenCols ? 1 : 2;

  KeyBarLine line;
  line.text.assign(kScreenCols, ' ');
  std::size_t col = 0;
  for (const KeyBarItem* item : shown) {
    // Stops at the first item that does not fit; a shorter one after it is not tried.
    if (col + item->text.size() > static_cast<std::size_t>(kScreenCols)) break;
    line.text.replace(col, item->text.size(), item->text);
    line.items.emplace_back(static_cast<int>(col), static_cast<int>(col + item->text.size() - 1));
    col += item->text.size() + gap;
  }
  return line;
}

void SetKeyBar(RunTimeShareBlock& rt, std::string_view legend, std::int16_t& status) {
  rt.KeyBarLegend = std::string(legend);
  DrawKeyBar(rt);
  status = 0;
}

void DrawKeyBar(RunTimeShareBlock& rt, const KeySet* active) {
  // Lowered before the console check, so the flag is cleared even when nothing can be drawn.
  rt.screen.key_bar_message = false;
  if (!console::started()) return;
  const KeyBarLine line = LayOutKeyBar(ParseKeyBarLegend(rt.KeyBarLegend), active);
  console::put_text(kKeyBarRow - 1, 0, line.text, console::kAttrNormal);
  for (const auto& [first, last] : line.items) {
    for (int col = first; col <= last; ++col) {
      console::put_cell(kKeyBarRow - 1, col, static_cast<std::uint8_t>(line.text[static_cast<std::size_t>(col)]),
                        console::kAttrReverse);
    }
  }
}

void ShowInputMessage(RunTimeShareBlock& rt, std::string_view text) {
  if (!console::started()) return;
  std::string line(text.substr(0, kScreenCols));
  line.resize(kScreenCols, ' ');
  // Blanks the whole row first, so no reverse-video cells of the bar remain beside a short
  // message.
  console::put_text(kKeyBarRow - 1, 0, line, console::kAttrNormal);
  console::put_text(kKeyBarRow - 1, 0, text.substr(0, kScreenCols), console::kAttrHighlighted);
  rt.screen.key_bar_message = true;
}

}  // namespace runtime
