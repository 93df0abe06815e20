#include "shared/aplib_picklist.h"

#include <algorithm>
#include <vector>

#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "shared/aplib.h"

namespace shared {
namespace {

using runtime::kStartOfIndex;
using runtime::kNotExact;

constexpr std::int16_t kWorstExpected = kNotExact;  // statuses above are failures of the file
constexpr std::int16_t kEscape = 27;
constexpr std::int16_t kFirstPage = 388;  // Ctrl-PgUp

struct Item {
  std::string key;
  std::int32_t position = 0;
  std::string text;
};

// The pick list's walk over the current slot.
class PickWalk {
 public:
  PickWalk(runtime::RunTimeShareBlock& rt, const KeyedPickRequest& request)
      : rt_(rt), request_(request), slot_(rt.Files.slots[rt.Files.FileSlot]) {}

  // false when the keyed file failed (a status above 105).
  bool Operate(std::int16_t op) {
    rt_.Files.IsamOpCode = op;
    runtime::IsamOperation(rt_);
    return rt_.StatusWord <= kWorstExpected;
  }
  bool AtEnd() const {
    // 105 (a search positioned on a greater key) is an entry like any other.
    if (rt_.StatusWord >= kStartOfIndex && rt_.StatusWord != kNotExact) return true;
    const std::string& bound = request_.bound;
    return slot_.SlotKey.substr(0, bound.size()) > bound;
  }
  // Moves forward over the entries the request does not list.
  bool SkipUnlisted() {
    while (request_.listed && !AtEnd() && !request_.listed(slot_.SlotKey)) {
      if (!Operate(request_.next_operation)) return false;
    }
    return true;
  }
  bool Search(const std::string& key, std::int16_t op) {
    slot_.SlotKeyNumber = request_.key_number;
    slot_.SlotKey = key;
    return Operate(op) && SkipUnlisted();
  }
  bool Refind(const Item& at) {
    slot_.SlotKeyNumber = request_.key_number;
    slot_.SlotKey = at.key;
    slot_.SlotRecordPos = at.position;
    return Operate(4);
  }
  // Steps back from the entry on show up to `rows` entries, never before the
  // start key.
  bool Back(int rows) {
    const std::int16_t previous = request_.next_operation == 2 ? 5 : 7;
    for (int i = 0; i < rows; ++i) {
      if (!Operate(previous)) return false;
      if (rt_.StatusWord > 101) return Operate(0) && SkipUnlisted();
      if (slot_.SlotKey < request_.start_key) return Search(request_.start_key, 1);
    }
    return SkipUnlisted();
  }
  // Fills a page from the entry on show.
  bool Fill(std::vector<Item>& items, int rows) {
    items.clear();
    while (static_cast<int>(items.size()) < rows && !AtEnd()) {
      runtime::RecordRead(rt_);
      ErrorReport(rt_);
      Item item{slot_.SlotKey, slot_.SlotRecordPos, " "};
      if (request_.key_part_length > 0) item.text += KeyPart(item.key);
      if (request_.text_length > 0) {
        item.text += " - ";
        item.text += Part(slot_.SlotRecord, request_.text_start, request_.text_length);
      }
      item.text += "<000>";
      items.push_back(std::move(item));
      if (!Operate(request_.next_operation) || !SkipUnlisted()) return false;
    }
    has_following_ = !AtEnd();
    if (has_following_) following_ = Item{slot_.SlotKey, slot_.SlotRecordPos, {}};
    return true;
  }
  std::string KeyPart(const std::string& key) const {
    return Part(key, request_.key_part_start, request_.key_part_length);
  }
  static std::string Part(const std::string& text, int start, int length) {
    if (start < 1 || static_cast<std::size_t>(start) > text.size()) return {};
    return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(std::max(length, 0)));
  }

  bool has_following_ = false;
  Item following_;

 private:
  runtime::RunTimeShareBlock& rt_;
  const KeyedPickRequest& request_;
  runtime::FileSlotEntry& slot_;
};

std::string Leave(runtime::RunTimeShareBlock& rt) {
  rt.LastKey = kEscape;
  rt.InputKeyCode = 2;
  return {};
}

// Writes the page's bottom row and item count into the spec.
std::string PageSpec(const std::string& spec, int items) {
  std::string s = spec;
  const std::size_t base = (!s.empty() && s.front() == '{') ? s.find('}') + 1 : 0;
  if (s.size() < base + 20) return s;  // malformed: the menu routine refuses it
  const int top = static_cast<int>(runtime::NumberValue(s.substr(base + 8, 2)));
  s.replace(base + 12, 2, runtime::ZeroPad(static_cast<std::int16_t>(top + items + 1), 2));
  s.replace(base + 18, 2, runtime::ZeroPad(static_cast<std::int16_t>(items), 2));
  return s;
}

}  // namespace

void ShowNoSelections(runtime::RunTimeShareBlock& rt) {
  rt.MessageCode.clear();
  rt.MessageText = "No selections available.";
  rt.MessagePrompt = rt.EnterPrompt.empty() ? std::string(runtime::kEnterPrompt) : rt.EnterPrompt;
  runtime::ShowMessageBox(rt);
}

std::string KeyedPickList(runtime::RunTimeShareBlock& rt, const KeyedPickRequest& request, std::int16_t& result) {
  result = runtime::kMenuLeft;
  const int rows = std::clamp(request.rows, 1, 35);
  PickWalk walk(rt, request);
  if (!walk.Search(request.start_key, request.first_operation)) return Leave(rt);
  if (walk.AtEnd()) {
    ShowNoSelections(rt);
    return Leave(rt);
  }
  std::vector<Item> page;
  std::vector<Item> shown;
  for (;;) {
    if (!walk.Fill(page, rows)) return Leave(rt);
    if (page.empty()) {
      page = shown;  // nothing there: the page on show stays
    }
    shown = page;
    const int n = static_cast<int>(page.size());
    rt.MenuLines[0] = PageSpec(request.spec, n);
    for (int i = 0; i < n; ++i) rt.MenuLines[i + 1] = page[i].text;
    rt.MenuLines[n + 1].clear();
    runtime::MenuShow(rt);
    std::int16_t choice = 0;
    runtime::MenuClose(rt, choice);
    result = choice;
    if (choice >= 1 && choice <= n) {
      runtime::FileSlotEntry& slot = rt.Files.slots[rt.Files.FileSlot];
      slot.SlotKey = page[choice - 1].key;
      slot.SlotRecordPos = page[choice - 1].position;
      runtime::RecordRead(rt);
      ErrorReport(rt);
      rt.LastKey = 0;
      rt.InputKeyCode = 0;
      return walk.KeyPart(slot.SlotKey);
    }
    bool ok = true;
    switch (choice) {
      case runtime::kMenuLeft:
      case kEscape:
        return Leave(rt);
      case runtime::kMenuPageUp:
        ok = walk.Refind(page.front()) && walk.Back(rows);
        break;
      case runtime::kMenuPageDown:
        ok = walk.has_following_ ? walk.Refind(walk.following_) : walk.Refind(page.front());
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
