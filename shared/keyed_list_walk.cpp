/*
 * Walks an index one page at a time for a pick list. Search puts an entry on show, Fill collects a
 * page from there and remembers the entry after it, and PageForward or PageBack then positions for
 * the next Fill. All steps go through Operate and share the slot's key, position and the
 * run-time's status, so calls depend on what the last one left there.
 */
#include "shared/keyed_list_walk.h"

#include <algorithm>

#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "shared/aplib.h"

namespace shared {
namespace {

using runtime::kNotExact;
using runtime::kStartOfIndex;

constexpr std::int16_t kWorstExpected = kNotExact;  // statuses above are failures of the file
constexpr std::int16_t kRefind = 4;
constexpr std::int16_t kFirst = 0;
constexpr std::int16_t kAtOrAfter = 1;

}  // namespace

// The slot entry is bound once, while file operations follow FileSlot, so FileSlot must not change
// during the walk.
KeyedListWalk::KeyedListWalk(runtime::RunTimeShareBlock& rt, const KeyedListRules& rules)
    : rt_(rt), rules_(rules), slot_(rt.Files.slots[static_cast<std::size_t>(rt.Files.FileSlot)]) {}

// True also covers the end-of-index statuses, so callers must still ask AtEnd.
bool KeyedListWalk::Operate(std::int16_t op) {
  rt_.Files.IsamOpCode = op;
  runtime::IsamOperation(rt_);
  return rt_.StatusWord <= kWorstExpected;
}

bool KeyedListWalk::AtEnd() const {
  // 105 (a search positioned on a greater key) is an entry like any other.
  if (rt_.StatusWord >= kStartOfIndex && rt_.StatusWord != kNotExact) return true;
  const std::string& bound = rules_.bound;
  // With bound "ITEM", the key "ITEM05" is cut to "ITEM" and stays in the list, while "JACK01"
  // ends it.
  return slot_.SlotKey.substr(0, bound.size()) > bound;
}

bool KeyedListWalk::SkipUnlisted() {
  while (rules_.listed && !AtEnd() && !rules_.listed(slot_.SlotKey)) {
    if (!Operate(rules_.next_operation)) return false;
  }
  return true;
}

bool KeyedListWalk::Search(const std::string& key, std::int16_t op) {
  slot_.SlotKeyNumber = rules_.key_number;
  slot_.SlotKey = key;
  return Operate(op) && SkipUnlisted();
}

bool KeyedListWalk::Refind(const KeyedListItem& item) {
  slot_.SlotKeyNumber = rules_.key_number;
  slot_.SlotKey = item.key;
  // The position tells apart entries that share the same key.
  slot_.SlotRecordPos = item.position;
  if (!Operate(kRefind)) return false;
  // Another user removed the entry while the page was on show: the list goes
  // on from the first entry at or after its key, so that the pages after it
  // can still be reached.
  if (rt_.StatusWord == runtime::kEndOfIndex) return Search(item.key, kAtOrAfter);
  return true;
}

bool KeyedListWalk::PageBack(const KeyedListItem& page_start, int rows) {
  if (!Refind(page_start)) return false;
  const std::int16_t previous = rules_.next_operation == 2 ? 5 : 7;
  // Counts index entries whether listed or not; unlisted ones are passed over only at the end,
  // going forward.
  for (int i = 0; i < rows; ++i) {
    if (!Operate(previous)) return false;
    if (rt_.StatusWord > runtime::kKeyChanged) return Operate(kFirst) && SkipUnlisted();
    if (slot_.SlotKey < rules_.start_key) return Search(rules_.start_key, kAtOrAfter);
  }
  return SkipUnlisted();
}

bool KeyedListWalk::PageForward(const KeyedListItem& page_start) {
  return has_following_ ? Refind(following_) : Refind(page_start);
}

bool KeyedListWalk::Fill(std::vector<KeyedListItem>& page, int rows) {
  page.clear();
  while (static_cast<int>(page.size()) < rows && !AtEnd()) {
    runtime::RecordRead(rt_);
    ErrorReport(rt_);
    page.push_back({slot_.SlotKey, slot_.SlotRecordPos, rules_.item_text(slot_.SlotKey, slot_.SlotRecord)});
    // Steps after the entry is copied, so when the page is full the entry on show is the one that
    // follows it.
    if (!Operate(rules_.next_operation) || !SkipUnlisted()) return false;
  }
  has_following_ = !AtEnd();
  if (has_following_) following_ = KeyedListItem{slot_.SlotKey, slot_.SlotRecordPos, {}};
  return true;
}

std::string ListPageSpec(const std::string& spec, int items, int rows) {
  std::string s = spec;
  // With no closing brace, find gives npos and adding 1 wraps to 0, so the text is read from its
  // start.
  const std::size_t base = (!s.empty() && s.front() == '{') ? s.find('}') + 1 : 0;
  if (s.size() < base + 20) return s;  // malformed: the menu routine refuses it
  const int top = static_cast<int>(runtime::NumberValue(s.substr(base + 8, 2)));
  // A top row of 02 and 12 rows give 02 + 12 + 1 = "15".
  s.replace(base + 12, 2, runtime::ZeroPad(static_cast<std::int16_t>(top + rows + 1), 2));
  s.replace(base + 18, 2, runtime::ZeroPad(static_cast<std::int16_t>(items), 2));
  return s;
}

// TextPart("ITEM01", 5, 8) gives "01". The checks come first because substr throws on a start past
// the end.
std::string TextPart(const std::string& text, int start, int length) {
  if (length <= 0 || start < 1 || static_cast<std::size_t>(start) > text.size()) return {};
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

void ShowNoSelections(runtime::RunTimeShareBlock& rt) {
  rt.MessageCode.clear();
  rt.MessageText = "No selections available.";
  rt.MessagePrompt = rt.EnterPrompt.empty() ? std::string(runtime::kEnterPrompt) : rt.EnterPrompt;
  runtime::ShowMessageBox(rt);
}

}  // namespace shared
