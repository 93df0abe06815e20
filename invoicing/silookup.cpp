// The paged record lookup window.
#include "invoicing/silookup.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "invoicing/si_dialogs.h"
#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/share_block.h"

namespace invoicing {

namespace {

constexpr std::int16_t kMenuFirstPage = 388;  // Ctrl-PgUp
constexpr std::int16_t kMenuLastPage = 374;   // Ctrl-PgDn
constexpr std::int16_t kLastMenuKey = 316;
constexpr std::int16_t kNothingToList = 2;

// A copy of where a record stands in the key order. Paging works from these copies, because
// showing a page moves the slot.
struct Entry {
  std::string key;
  std::int32_t position = 0;
};

// One run of the lookup window. It keeps just the entries of the page on screen and finds any
// other page by stepping through the key from one of them. The slot in the share block is used by
// every search and read, so no method relies on where an earlier one left it, except directly
// after a Seek or Step.
class Lookup {
 public:
  // The menu spec is copied now because ShowItems clears MenuLines for every page.
  Lookup(SIState& si, const LookupRequest& request)
      : si_(si), rt_(si.rt), request_(request), slot_(si.rt.Files.FileSlot), spec_(si.rt.MenuLines[0]) {
    prefix_ = request.prefix;
  }

  std::int16_t Run() {
    runtime::FileSlotEntry& s = Slot();
    // The whole slot entry is saved, so that leaving without a choice can put back key, position
    // and record together.
    const runtime::FileSlotEntry before = s;
    if (request_.prefix == std::string(1, kBlankKeyPrefix)) {
      Seek(0, "");
      // The blanks take the length of a key actually read: a key of 8 characters makes a prefix of
      // 8 blanks. If none is found the prefix is empty.
      prefix_ = std::string(Found() ? s.SlotKey.size() : 0, ' ');
    }
    Seek(request_.operation, prefix_);
    if (!OnPrefix()) {
      Restore(before);
      Tell(si_, "", "No selections available.");
      rt_.InputKeyCode = kNothingToList;
      return kNothingToList;
    }
    std::vector<Entry> page = PageFrom(Current());
    for (;;) {
      // The menu is closed after every choice (its size follows the
      // page), so each page is shown anew.
      ShowItems(page);
      const std::int16_t result = runtime::MenuShow(rt_);
      std::int16_t closed = 0;
      runtime::MenuClose(rt_, closed);
      if (result >= 1 && result <= static_cast<std::int16_t>(page.size())) {
        Choose(page[static_cast<std::size_t>(result - 1)]);
        return result;
      }
      if (result == runtime::kMenuLeft) {
        Restore(before);
        return result;
      }
      if (result == runtime::kMenuPageUp) {
        // A full page back: with 12 lines, a page starting at entry 25 is followed by one starting
        // at 13. Near the start, Back stops at the first entry.
        page = PageFrom(Back(page.front(), request_.lines_per_page));
      } else if (result == runtime::kMenuPageDown) {
        const std::vector<Entry> next = PageAfter(page.back());
        // Past the last record the next page is empty and the old one is kept; page.front() and
        // page.back() need at least one entry.
        if (!next.empty()) page = next;
      } else if (result == kMenuLastPage) {
        // One step less than a page, since the last entry takes a line itself: of 30 entries, 12
        // lines show 19 to 30.
        page = PageFrom(Back(LastOfPrefix(), request_.lines_per_page - 1));
      } else if (result == kMenuFirstPage) {
        Seek(1, prefix_);
        page = PageFrom(Current());
      } else if (result > kLastMenuKey) {
        // The paging keys must be tested before this branch: 374 and 388 also lie above 316 and
        // would end the list.
        Restore(before);
        return result;
      } else {
        rt_.InputKeyCode = kNothingToList;
      }
    }
  }

 private:
  // Selects the slot again on every use, because the runtime calls work on whichever slot FileSlot
  // names.
  runtime::FileSlotEntry& Slot() {
    rt_.Files.FileSlot = static_cast<std::int16_t>(slot_);
    return rt_.Files.slots[static_cast<std::size_t>(slot_)];
  }

  void Restore(const runtime::FileSlotEntry& before) {
    Slot() = before;
    rt_.Files.FileSlot = static_cast<std::int16_t>(slot_);
  }

  void Seek(std::int16_t operation, const std::string& key) {
    runtime::FileSlotEntry& s = Slot();
    s.SlotKeyNumber = request_.key_number;
    s.SlotKey = key;
    // A search goes by key alone, so the position left from an earlier record is cleared.
    s.SlotRecordPos = 0;
    rt_.Files.IsamOpCode = operation;
    runtime::IsamOperation(rt_);
  }

  // From the entry `at`, one step with `operation`.
  void Step(const Entry& at, std::int16_t operation) {
    runtime::FileSlotEntry& s = Slot();
    s.SlotKeyNumber = request_.key_number;
    s.SlotKey = at.key;
    s.SlotRecordPos = at.position;
    rt_.Files.IsamOpCode = operation;
    runtime::IsamOperation(rt_);
  }

  bool Found() const {
    // A search for a prefix normally stops on a longer key, so the two inexact statuses count as
    // found; OnPrefix then decides whether that key still belongs to the list.
    return rt_.StatusWord == 0 || rt_.StatusWord == runtime::kKeyChanged || rt_.StatusWord == runtime::kNotExact;
  }
  bool OnPrefix() {
    const runtime::FileSlotEntry& s = Slot();
    // A key shorter than the prefix compares unequal, so it ends the list like any other foreign
    // key. An empty prefix accepts every key.
    return Found() && s.SlotKey.compare(0, prefix_.size(), prefix_) == 0;
  }
  Entry Current() {
    const runtime::FileSlotEntry& s = Slot();
    return {s.SlotKey, s.SlotRecordPos};
  }
  // Stepping back needs a different operation for key 2, so both backward walks take it from here.
  std::int16_t Previous() const { return request_.key_number == 2 ? 5 : 7; }

  // The page of the records from `first` on.
  std::vector<Entry> PageFrom(const Entry& first) {
    std::vector<Entry> page;
    Step(first, 4);
    while (OnPrefix() && page.size() < static_cast<std::size_t>(request_.lines_per_page)) {
      const Entry e = Current();
      if (e.key.find_first_not_of(' ') != std::string::npos || prefix_.find_first_not_of(' ') == std::string::npos) {
        page.push_back(e);
      }
      // This also runs after the last line of the page, so the slot ends up one entry beyond it.
      // Callers must go by the page returned, not by the slot.
      Step(e, 2);
    }
    return page;
  }

  std::vector<Entry> PageAfter(const Entry& last) {
    Step(last, 2);
    if (!OnPrefix()) return {};
    return PageFrom(Current());
  }

  // `count` entries back from `from`, not before the prefix's first.
  Entry Back(Entry from, int count) {
    for (int k = 0; k < count; ++k) {
      Step(from, Previous());
      if (!OnPrefix()) break;
      // The entry moves only after a successful step, so running off the prefix returns the last
      // good one.
      from = Current();
    }
    return from;
  }

  // The last entry whose key begins with the prefix: the one before the
  // first key past the prefix, or the last of the file.
  Entry LastOfPrefix() {
    // Raises the last byte to get the smallest key past the prefix: "AB" becomes "AC". A byte of
    // 255 cannot be raised and is dropped first, so "A" followed by 255 becomes "B".
    std::string past = prefix_;
    while (!past.empty() && static_cast<unsigned char>(past.back()) == 255) past.pop_back();
    if (!past.empty()) {
      past.back() = static_cast<char>(static_cast<unsigned char>(past.back()) + 1);
      Seek(1, past);
    }
    // Nothing lies past the prefix when all its bytes were dropped or no later key exists, so the
    // last key of the file is taken.
    if (past.empty() || !Found()) {
      Seek(6, "");
      return Current();
    }
    Step(Current(), Previous());
    return Current();
  }

  std::string Column(const std::string& record, std::size_t k) const {
    const std::size_t start = static_cast<std::size_t>(request_.column_start[k]);
    const std::size_t length = static_cast<std::size_t>(request_.column_length[k]);
    // Positions count from 1. A column that runs past the end of the record is filled up with
    // blanks: start 10, length 4 in a record of 11 characters gives two characters and two blanks.
    std::string text = start >= 1 && start <= record.size() ? record.substr(start - 1, length) : "";
    text.resize(length, ' ');
    return text;
  }

  void ShowItems(const std::vector<Entry>& page) {
    rt_.MenuLines.fill("");
    std::string spec = spec_;
    // The offsets below count from the character after a closing brace, or from the start if there
    // is none. The spec must be long enough for them, as substr and replace throw past the end.
    const std::size_t at = spec.find('}') == std::string::npos ? 0 : spec.find('}') + 1;
    // At least one column, because the row count divides by it.
    const int columns = std::max(1, std::atoi(spec.substr(at + 16, 2).c_str()));
    const int count = static_cast<int>(page.size());
    // Rounded up: 10 items in 3 columns need (10 + 2) / 3 = 4 rows.
    const int rows = (count + columns - 1) / columns;
    const int top = std::atoi(spec.substr(at + 8, 2).c_str());
    auto two = [](int n) { return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10); };
    spec.replace(at + 18, 2, two(count));
    // The bottom row follows the page: top 5 with 12 rows gives 5 + 1 + 12 = 18. Both fields are
    // two digits, so the spec keeps its length.
    spec.replace(at + 12, 2, two(top + 1 + rows));
    rt_.MenuLines[0] = spec;
    for (std::size_t i = 0; i < page.size(); ++i) {
      Slot().SlotRecordPos = page[i].position;
      runtime::RecordRead(rt_);
      const std::string record = Slot().SlotRecord;
      // The columns shown, " - " between two of them (a column left out
      // leaves no separator, so that the window's width holds the rest).
      std::string text = " ";
      bool any = false;
      for (std::size_t k = 0; k < 3; ++k) {
        if (request_.column_length[k] <= 0) continue;
        if (any) text += " - ";
        text += Column(record, k);
        any = true;
      }
      rt_.MenuLines[i + 1] = text + "<000>";
    }
  }

  // Reads the record again, because ShowItems left the slot on the last item of the page, not on
  // the one chosen.
  void Choose(const Entry& e) {
    runtime::FileSlotEntry& s = Slot();
    s.SlotKeyNumber = request_.key_number;
    s.SlotKey = e.key;
    s.SlotRecordPos = e.position;
    runtime::RecordRead(rt_);
    const std::size_t start = static_cast<std::size_t>(std::max<std::int16_t>(1, request_.key_part_start)) - 1;
    // A part that starts past the end of the key, or has length 0, gives an empty text.
    rt_.FieldText = start < e.key.size() ? e.key.substr(start, static_cast<std::size_t>(request_.key_part_length)) : "";
  }

  SIState& si_;
  runtime::RunTimeShareBlock& rt_;
  // Held by reference, so the request must outlive the object; RecordLookup runs it within a
  // single expression.
  const LookupRequest& request_;
  int slot_;
  std::string spec_;
  std::string prefix_;
};

}  // namespace

std::int16_t RecordLookup(SIState& si, const LookupRequest& request) { return Lookup(si, request).Run(); }

}  // namespace invoicing
