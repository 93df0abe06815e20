/*
 * Shows the keys of the current file slot as a menu, one page at a time, and reads the record the
 * user picks. The request is turned into rules for a KeyedListWalk, which finds and fills each
 * page. The loop copies that page into MenuLines, runs the menu and either returns the choice or
 * moves the walk for the next page. Every way out without a choice goes through Leave(), so
 * callers see the same backed-out state.
 */
#include "shared/aplib_picklist.h"

#include <algorithm>
#include <vector>

#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/share_block.h"
#include "shared/aplib.h"
#include "shared/keyed_list_walk.h"

namespace shared {
namespace {

constexpr std::int16_t kEscape = 27;
constexpr std::int16_t kFirstPage = 388;  // Ctrl-PgUp

std::string Leave(runtime::RunTimeShareBlock& rt) {
  rt.LastKey = kEscape;
  rt.InputKeyCode = 2;
  return {};
}

}  // namespace

std::string KeyedPickList(runtime::RunTimeShareBlock& rt, const KeyedPickRequest& request, std::int16_t& result) {
  // Set first, so that the returns before any menu is shown also report a list that was left.
  result = runtime::kMenuLeft;
  // A full page of 35 items still needs MenuLines[36] for the blank line that ends the list.
  const int rows = std::clamp(request.rows, 1, 35);
  KeyedListRules rules;
  rules.start_key = request.start_key;
  rules.bound = request.bound;
  rules.first_operation = request.first_operation;
  rules.next_operation = request.next_operation;
  rules.key_number = request.key_number;
  rules.listed = request.listed;
  // Gives lines such as " V015 - Vendor 15 <000>". The request is captured by reference, which
  // holds because the walk ends with this call.
  rules.item_text = [&request](const std::string& key, const std::string& record) {
    std::string text = " ";
    if (request.key_part_length > 0) text += TextPart(key, request.key_part_start, request.key_part_length);
    if (request.text_length > 0) text += " - " + TextPart(record, request.text_start, request.text_length);
    return text + "<000>";
  };
  KeyedListWalk walk(rt, rules);
  // A failed search leaves without a message; only a search that worked but found nothing reports
  // "No selections".
  if (!walk.Search(request.start_key, request.first_operation)) return Leave(rt);
  if (walk.AtEnd()) {
    ShowNoSelections(rt);
    return Leave(rt);
  }
  std::vector<KeyedListItem> page;
  std::vector<KeyedListItem> shown;
  for (;;) {
    if (!walk.Fill(page, rows)) return Leave(rt);
    // With V003 to V024 at 12 rows, the pages start at V003 and V015. A further PgDn fills
    // nothing, so V015 to V024 are shown again.
    if (page.empty()) {
      page = shown;  // nothing there: the page on show stays
    }
    shown = page;
    const int n = static_cast<int>(page.size());
    rt.MenuLines[0] = ListPageSpec(request.spec, n, n);
    for (int i = 0; i < n; ++i) rt.MenuLines[i + 1] = page[i].text;
    // Ends the item list, as lines from a longer earlier page may still follow.
    rt.MenuLines[n + 1].clear();
    runtime::MenuShow(rt);
    std::int16_t choice = 0;
    runtime::MenuClose(rt, choice);
    result = choice;
    if (choice >= 1 && choice <= n) {
      // Each page item carries its own key and position, so the read does not depend on where the
      // walk stopped. Both must be in the slot before RecordRead.
      runtime::FileSlotEntry& slot = rt.Files.slots[rt.Files.FileSlot];
      slot.SlotKey = page[choice - 1].key;
      slot.SlotRecordPos = page[choice - 1].position;
      runtime::RecordRead(rt);
      ErrorReport(rt);
      rt.LastKey = 0;
      rt.InputKeyCode = 0;
      return TextPart(slot.SlotKey, request.key_part_start, request.key_part_length);
    }
    bool ok = true;
    // These cases only move the walk; the Fill at the top of the loop builds the page. A key with
    // no case of its own finds the same page again.
    switch (choice) {
      case runtime::kMenuLeft:
      case kEscape:
        return Leave(rt);
      case runtime::kMenuPageUp:
        ok = walk.PageBack(page.front(), rows);
        break;
      case runtime::kMenuPageDown:
        ok = walk.PageForward(page.front());
        break;
      case kFirstPage:
        ok = walk.Search(request.start_key, 1);
        break;
      default:
        ok = walk.Refind(page.front());
        break;
    }
    if (!ok) return Leave(rt);
  }
}

}  // namespace shared
