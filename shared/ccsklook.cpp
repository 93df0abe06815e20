#include "shared/ccsklook.h"

#include <algorithm>
#include <vector>

#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "shared/initerr.h"
#include "shared/keyed_list_walk.h"

namespace shared {
namespace {

constexpr std::int16_t kCtrlPgDn = 374;       // ignored: the user selects again
constexpr std::int16_t kLastListKey = 316;    // above: a function key handed back
constexpr int kMostItems = 36;                // what a pop-up menu holds
constexpr std::size_t kListedFrom = 26;       // keys below 26 low characters are never listed

// The number of item columns of the spec (characters 23-24), at least 1.
int SpecColumns(const std::string& spec) {
  // With no closing brace, find gives npos and adding 1 wraps to 0, so the spec is read as having
  // no key set. With "{    }" the base is 6 and the column count is read at index 22.
  const std::size_t base = (!spec.empty() && spec.front() == '{') ? spec.find('}') + 1 : 0;
  if (spec.size() < base + 18) return 1;
  return std::max(1, static_cast<int>(runtime::NumberValue(spec.substr(base + 16, 2))));
}

std::string ItemText(const KeyedLookupPolicy& policy, const SkLookupArguments& a, const std::string& record) {
  const auto part = [&](int start, int length) {
    const std::string text = TextPart(record, start, length);
    // The one-character string is needed: a plain "\0" literal would arrive as an empty view, and
    // SkPadKey would then change nothing.
    return policy.blank_trailing_nulls ? SkPadKey(text, std::string(1, '\0'), " ") : text;
  };
  const bool first = a.first_description_length > 0;
  const bool second = a.second_description_length > 0;
  std::string text;
  if (a.key_part_length > 0) {
    text = " " + part(a.key_part_start, a.key_part_length);
    if (first || second) text += " - ";
  }
  if (first) {
    text += part(a.first_description_start, a.first_description_length);
    if (second) text += " - ";
  }
  if (second) text += part(a.second_description_start, a.second_description_length);
  return text + "<000>";
}

// Nothing more comes of the call: the keyed file failed, or nothing qualifies.
void BackedOut(runtime::RunTimeShareBlock& rt) { rt.InputKeyCode = 2; }

void RunList(runtime::RunTimeShareBlock& rt, const KeyedLookupPolicy& policy, SkLookupArguments& a) {
  if (a.page_size < 1 || a.page_size > kMostItems) {
    runtime::RaiseError(runtime::error::kIllegalFunctionCall,
                        "a keyed pick list shows 1 to 36 items a page, not " + std::to_string(a.page_size));
  }
  runtime::CheckSubscript(rt.Files.FileSlot, 1, runtime::kFileSlotCount);
  runtime::FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(rt.Files.FileSlot)];

  KeyedListRules rules;
  // The max keeps a negative key part length from becoming a huge string size. A length of 6 gives
  // six low characters; the bound below stays at code 255.
  rules.start_key = a.start_text == kHighKey
                        ? std::string(static_cast<std::size_t>(std::max<std::int16_t>(a.key_part_length, 0)),
                                      policy.low_character)
                        : a.start_text;
  if (policy.starts_at_slot_key != nullptr && policy.starts_at_slot_key(rt, a)) rules.start_key = slot.SlotKey;
  rules.bound = a.start_text;
  rules.first_operation = a.first_operation;
  rules.next_operation = a.next_operation;
  rules.key_number = a.key_number;
  const std::string lowest(kListedFrom, policy.low_character);
  // A shorter key made up only of low characters is a prefix of this limit, sorts below it and is
  // left out too.
  rules.listed = [lowest](const std::string& key) { return key >= lowest; };
  rules.item_text = [&](const std::string&, const std::string& record) { return ItemText(policy, a, record); };

  KeyedListWalk walk(rt, rules);
  if (!walk.Search(rules.start_key, rules.first_operation)) return BackedOut(rt);
  if (walk.AtEnd()) {
    ShowNoSelections(rt);
    return BackedOut(rt);
  }
  const std::string spec = rt.MenuLines[0];
  const int columns = SpecColumns(spec);
  std::vector<KeyedListItem> page;
  std::vector<KeyedListItem> shown;
  for (;;) {
    if (!walk.Fill(page, a.page_size)) return BackedOut(rt);
    if (page.empty()) page = shown;  // the entries went while the list was on show: the page stays
    shown = page;
    const int n = static_cast<int>(page.size());
    rt.FieldText = TextPart(page.front().key, a.key_part_start, a.key_part_length);
    // Rounds the rows up: 7 items in 2 columns give (7 + 1) / 2 = 4 rows.
    rt.MenuLines[0] = ListPageSpec(spec, n, (n + columns - 1) / columns);
    for (int i = 0; i < n; ++i) rt.MenuLines[static_cast<std::size_t>(i + 1)] = page[static_cast<std::size_t>(i)].text;
    // Blanks the line after the last item, where a longer page shown before may have left one of
    // its own.
    rt.MenuLines[static_cast<std::size_t>(n + 1)].clear();

    std::int16_t choice = runtime::MenuShow(rt);
    while (choice == kCtrlPgDn) choice = runtime::MenuSelect(rt);
    std::int16_t closed = 0;
    runtime::MenuClose(rt, closed);

    // Tested first, because these codes would also pass the kMenuLeft comparison further down.
    if (choice > kLastListKey) {
      a.result = choice;
      return;
    }
    if (choice >= 1 && choice <= n) {
      const KeyedListItem& item = page[static_cast<std::size_t>(choice - 1)];
      slot.SlotKeyNumber = a.key_number;
      slot.SlotKey = TextPart(item.key, a.result_start, a.result_length);
      slot.SlotRecordPos = item.position;
      // Clears the 2 that an earlier page turn may have set.
      rt.InputKeyCode = 0;
      a.result = choice;
      return;
    }
    bool ok = true;
    if (choice >= runtime::kMenuLeft) {
      rt.InputKeyCode = 2;
      if (choice == runtime::kMenuLeft) {
        a.result = choice;
        return;
      }
      if (choice == runtime::kMenuPageUp) {
        ok = walk.PageBack(page.front(), a.page_size);
      } else if (choice == runtime::kMenuPageDown) {
        ok = walk.PageForward(page.front());
      } else {
        ok = walk.Refind(page.front());
      }
    } else {
      // Repositions at the first item on show, so that the next fill builds this page again.
      ok = walk.Refind(page.front());  // no item of this page: select again
    }
    if (!ok) return BackedOut(rt);
  }
}

}  // namespace

void KeyedLookupList(runtime::RunTimeShareBlock& rt, const ProgramSwitch& program_switch,
                     const KeyedLookupPolicy& policy, SkLookupArguments& args) {
  WithModuleErrorTrap(rt, program_switch, [&] { RunList(rt, policy, args); });
}

void SkLookupList(runtime::RunTimeShareBlock& rt, const ProgramSwitch& program_switch, SkLookupArguments& args) {
  KeyedLookupList(rt, program_switch, kSkLookupPolicy, args);
}

std::string SkPadKey(std::string text, std::string_view find, std::string_view replace) {
  if (find.empty() || replace.empty()) return text;
  // Only the run at the end changes: A, null, B, null, null becomes A, null, B and two blanks,
  // with the length kept.
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == find.front(); --i) text[i - 1] = replace.front();
  return text;
}

}  // namespace shared
