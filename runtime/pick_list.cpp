/*
 * Shows a file's keys page by page in a menu and returns the user's choice. FilePickList loads a
 * page from the source, formats its lines, writes the menu spec for their count and calls
 * MenuShow, then either ends or goes round again, with another page where the key asks for one.
 * Earlier pages are remembered only by where they start and are read anew. SlotPickSource reads
 * through the share block's file slot, so loading a page moves that slot's key, position and
 * record.
 */
#include "runtime/pick_list.h"

#include <optional>
#include <vector>

#include "platform/console/keys.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/key_set.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

// following is read ahead by LoadPage: it tells whether there is a next page and where that page
// starts.
struct Page {
  std::vector<PickEntry> entries;
  std::optional<PickEntry> following;  // the first entry of the next page
};

// The key alone would not do: a run of equal keys can cross a page break, and the position tells
// where in the run to go on.
struct PagePlace {
  std::string key;
  std::int32_t position = 0;
};

// Counts from 1 and pads with blanks to the full length, so the columns line up; a part that
// begins past the end of the text is all blanks.
std::string Part(std::string_view text, int start, int length) {
  if (length <= 0) return {};
  const auto from = static_cast<std::size_t>(std::max(start, 1) - 1);
  std::string part = from < text.size() ? std::string(text.substr(from, static_cast<std::size_t>(length))) : "";
  part.resize(static_cast<std::size_t>(length), ' ');
  return part;
}

bool WithinEnd(const PickListRequest& request, const std::string& key) {
  // Only as much of the key as the end key is long is compared: with end key "AB", "ABZ" is still
  // in and "AC" is out.
  return key.compare(0, request.end_key.size(), request.end_key) <= 0;
}

Page LoadPage(const PickListRequest& request, PickListSource& source, const PagePlace& from) {
  Page page;
  PickEntry e;
  bool ok = source.Seek(from.key, from.position, e);
  while (ok && WithinEnd(request, e.key) && static_cast<int>(page.entries.size()) < request.rows) {
    page.entries.push_back(e);
    ok = source.Next(e);
  }
  // A full page leaves e on the entry after it, so with 12 rows and 13 entries the thirteenth goes
  // into following.
  if (ok && WithinEnd(request, e.key)) page.following = e;
  return page;
}

std::string TwoDigits(int n) {
  n = std::clamp(n, 0, 99);
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// The spec with the bottom row and item count of a page of `count` lines.
std::string PageSpec(const std::string& spec, int count) {
  // When no "}" is found, npos + 1 wraps to 0, which the test below takes as its sign.
  const std::size_t after = !spec.empty() && spec[0] == '{' ? spec.find('}') + 1 : 0;
  int top = 0;
  int columns = 0;
  if (after == 0 && !spec.empty() && spec[0] == '{') {
    RaiseError(error::kIllegalFunctionCall, "pick list spec \"" + spec + "\": the key set has no closing \"}\"");
  }
  if (spec.size() < after + 20 || !ReadSpecNumber(std::string_view(spec).substr(after + 8, 2), top) ||
      !ReadSpecNumber(std::string_view(spec).substr(after + 16, 2), columns) || columns < 1 ||
      spec[after + 7] < '1' || spec[after + 7] > '9') {
    RaiseError(error::kIllegalFunctionCall, "pick list spec \"" + spec + "\" is not a menu spec");
  }
  const int spacing = spec[after + 7] - '0';
  // Rows are rounded up: 7 items in 3 columns take 3. With spacing 2 that makes 3 * 2 + 1 = 7
  // lines inside, and a top row of 5 puts the bottom at 13.
  const int rows = (count + columns - 1) / columns;
  const int inside = std::max(1, rows) * spacing + (spacing > 1 ? 1 : 0);
  std::string out = spec;
  out.replace(after + 12, 2, TwoDigits(top + inside + 1));
  out.replace(after + 18, 2, TwoDigits(count));
  return out;
}

}  // namespace

SlotPickSource::SlotPickSource(RunTimeShareBlock& rt) : rt_(rt), slot_(rt.Files.FileSlot) {
  CheckSubscript(slot_, 1, kFileSlotCount);
}

bool SlotPickSource::Step(std::int16_t op, PickEntry& entry) {
  // Set before each read because other code may have made another slot current since the last one.
  rt_.Files.FileSlot = slot_;
  rt_.Files.IsamOpCode = op;
  IsamOperation(rt_);
  // Copied now because RecordRead below sets StatusWord anew.
  const std::int16_t status = rt_.StatusWord;
  // Found (0), the next key (101), the first greater key (105); the end of
  // the index is 102-104.
  if (status >= 102 && status <= 104) return false;
  if (status != 0 && status != 101 && status != 105) {
    RaiseError(error::kDeviceIoError, "pick list over file slot " + std::to_string(slot_) +
                                          ": keyed operation " + std::to_string(op) + " gave status " +
                                          std::to_string(status) + " (" + LastFileProblem(rt_) + ")");
  }
  FileSlotEntry& slot = rt_.Files.slots[static_cast<std::size_t>(slot_)];
  RecordRead(rt_);
  if (rt_.StatusWord != 0) {
    RaiseError(error::kDeviceIoError, "pick list over file slot " + std::to_string(slot_) +
                                          ": the record at " + std::to_string(slot.SlotRecordPos) +
                                          " cannot be read (" + LastFileProblem(rt_) + ")");
  }
  entry = {slot.SlotKey, slot.SlotRecord, slot.SlotRecordPos};
  return true;
}

bool SlotPickSource::Seek(std::string_view key, std::int32_t position, PickEntry& entry) {
  rt_.Files.slots[static_cast<std::size_t>(slot_)].SlotKey = std::string(key);
  if (!Step(1, entry)) return false;
  // Entries of an equal key come in position order: skip those before it.
  while (entry.key == key && entry.position < position) {
    if (!Step(2, entry)) return false;
  }
  return true;
}

bool SlotPickSource::Next(PickEntry& entry) { return Step(2, entry); }

std::int16_t FilePickList(RunTimeShareBlock& rt, const PickListRequest& request, PickListSource& source,
                          std::string& chosen_line) {
  CheckSubscript(rt.Files.FileSlot, 1, kFileSlotCount);
  if (request.rows < 1 || request.rows > 36) {
    RaiseError(error::kIllegalFunctionCall, "a pick list shows 1 to 36 rows, not " + std::to_string(request.rows));
  }
  PageSpec(request.spec, 1);  // a bad spec fails before anything is read or shown

  const PagePlace first{request.start_key, 0};
  std::vector<PagePlace> before;  // where the pages before this one start
  PagePlace here = first;
  Page page = LoadPage(request, source, here);
  for (;;) {
    if (page.entries.empty()) {
      std::int16_t closed = 0;
      MenuClose(rt, closed);
      rt.MessageCode.clear();
      rt.MessageText = "No selections available.";
      rt.MessagePrompt = std::string(kEnterPrompt.view());
      ShowMessageBox(rt);
      return kMenuLeft;
    }
    const int count = static_cast<int>(page.entries.size());
    std::vector<std::string> lines;
    for (const PickEntry& e : page.entries) {
      std::string line = " " + Part(e.key, request.key_part_start, request.key_part_length);
      if (request.text_length > 0) line += " - " + Part(e.record, request.text_start, request.text_length);
      lines.push_back(line);
    }
    rt.MenuLines[0] = PageSpec(request.spec, count);
    // Lines past the page's count are emptied, or a short last page would still carry those of the
    // page before.
    for (std::size_t i = 1; i < rt.MenuLines.size(); ++i) {
      rt.MenuLines[i] = i <= lines.size() ? lines[i - 1] : std::string();
    }
    const std::int16_t choice = MenuShow(rt);
    std::int16_t closed = 0;
    if (choice >= 1 && choice <= count) {
      const PickEntry& e = page.entries[static_cast<std::size_t>(choice - 1)];
      FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(rt.Files.FileSlot)];
      // The source has read on past the chosen line, so the slot is put back on its key and
      // position; the record itself is not loaded again.
      slot.SlotKey = e.key;
      slot.SlotRecordPos = e.position;
      chosen_line = lines[static_cast<std::size_t>(choice - 1)];
      MenuClose(rt, closed);
      return choice;
    }
    if (choice == kMenuPageDown) {
      // On the last page nothing changes, and the same page is shown again.
      if (page.following) {
        before.push_back(here);
        here = {page.following->key, page.following->position};
        page = LoadPage(request, source, here);
      }
      continue;
    }
    if (choice == kMenuPageUp && !before.empty()) {
      here = before.back();
      before.pop_back();
      page = LoadPage(request, source, here);
      continue;
    }
    if (choice == console::key::kCtrlPgUp) {
      before.clear();
      here = first;
      page = LoadPage(request, source, here);
      continue;
    }
    // A 27 that gets this far is reported as kMenuLeft, a function key as its own code; a code
    // that matches nothing here shows the page again.
    if (choice == kMenuLeft || choice == 27 || IsFunctionKey(choice)) {
      MenuClose(rt, closed);
      return choice == 27 ? kMenuLeft : choice;
    }
  }
}

}  // namespace runtime
