/*
 * Shows a keyed file as pages of menu lines and leaves the chosen record in the file slot.
 * ListWindow checks the window's measures, has ListWalk search for the start key and collect a
 * page, then loops between the menu and the next page until a line is picked or the list is left.
 * Index movement goes through the slot itself, which holds only one current entry. Each page line
 * therefore keeps its key and record position, so that the walk can return to it.
 */
#include "shared/ccexlook.h"

#include <algorithm>
#include <vector>

#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "shared/aplib_picklist.h"

namespace shared {
namespace {

// Key and position together mark one index entry, even where several records share a key. The text
// stays empty in a line that only marks a place.
struct Line {
  std::string key;
  std::int32_t position = 0;
  std::string text;
};

std::string TwoDigits(int n) { return runtime::ZeroPad(static_cast<std::int16_t>(n), 2); }

// Start counts from 1. A part that runs over the record's end is filled with blanks so that
// columns stay aligned: start 8, length 5 in a 10-character record gives three characters and two
// blanks. A start outside the record gives an empty string.
std::string Part(const std::string& record, int start, int length) {
  if (start < 1 || static_cast<std::size_t>(start) > record.size() || length <= 0) return {};
  std::string s = record.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
  s.resize(static_cast<std::size_t>(length), ' ');
  return s;
}

// Holds references to the specification, the high key and the slot, so it must not outlive them,
// and the slot number must be checked before one is built.
class ListWalk {
 public:
  ListWalk(runtime::RunTimeShareBlock& rt, const ListSpec& spec, int columns, const std::string& high)
      : rt_(rt), spec_(spec), columns_(columns), high_(high), slot_(rt.Files.slots[spec.file_slot]) {}

  void Operate(std::int16_t op) {
    rt_.Files.FileSlot = spec_.file_slot;
    rt_.Files.IsamOpCode = op;
    runtime::IsamOperation(rt_);
  }
  // The key is cut to the length of the high key before comparing: with high "V1", "V199" still
  // belongs to the list and "V2" ends it.
  bool AtEnd() const {
    // 105, a search positioned on a greater key, is an entry like any other.
    return (rt_.StatusWord >= 102 && rt_.StatusWord != 105) || slot_.SlotKeyNumber != spec_.key_number ||
           slot_.SlotKey.substr(0, high_.size()) > high_;
  }
  void Search(const std::string& key) {
    slot_.SlotKeyNumber = spec_.key_number;
    slot_.SlotKey = key;
    Operate(1);
  }
  void Refind(const Line& at) {
    slot_.SlotKeyNumber = spec_.key_number;
    slot_.SlotKey = at.key;
    slot_.SlotRecordPos = at.position;
    Operate(4);
  }
  // Expects the slot to stand on the first entry wanted and leaves it one entry past the last one
  // taken. An entry whose record cannot be read is skipped and takes no row.
  void Fill(std::vector<Line>& lines, int rows) {
    lines.clear();
    while (static_cast<int>(lines.size()) < rows && !AtEnd()) {
      const Line here{slot_.SlotKey, slot_.SlotRecordPos, {}};
      runtime::RecordRead(rt_);
      if (rt_.StatusWord == 0) {
        Line line = here;
        for (int c = 0; c < columns_; ++c) {
          if (c == 1) line.text += " - ";
          if (c > 1) line.text += "  ";
          line.text += Part(slot_.SlotRecord, spec_.column_start[c], spec_.column_length[c]);
        }
        lines.push_back(std::move(line));
      }
      // Step on from the entry itself, whatever the read did to the slot.
      slot_.SlotKey = here.key;
      slot_.SlotRecordPos = here.position;
      Operate(2);
    }
  }

 private:
  runtime::RunTimeShareBlock& rt_;
  const ListSpec& spec_;
  int columns_;
  const std::string& high_;
  runtime::FileSlotEntry& slot_;
};

void Empty(runtime::RunTimeShareBlock& rt, const ListSpec& spec) {
  runtime::FileSlotEntry& slot = rt.Files.slots[spec.file_slot];
  slot.SlotKey.clear();
  slot.SlotRecord.clear();
  slot.SlotRecordPos = 0;
  rt.InputKeyCode = 2;
}

}  // namespace

void ListWindow(runtime::RunTimeShareBlock& rt, const ListSpec& spec, const std::string& start_key,
                const std::string& low, const std::string& high, const std::string& title, std::int16_t& result) {
  result = 0;
  int columns = 0;
  int width = 0;
  // The first zero start or length ends the columns, so later ones are ignored.
  while (columns < 6 && spec.column_start[columns] != 0 && spec.column_length[columns] != 0) {
    width += spec.column_length[columns];
    ++columns;
  }
  // The checks run in order and each overwrites the last, so rows 0 with left 0 reports -4.
  if (columns == 0) result = -1;
  if (spec.rows < 1 || spec.rows > 15) result = -2;
  if (spec.top < 1 || spec.top > 18) result = -3;
  if (spec.left < 1 || spec.left > 78) result = -4;
  // Each gap between columns counts three characters. Left 5 with columns of 6 and 25 gives 5 + 3
  // + 31 + 2 = 41, widened to 42.
  int right = spec.left + (std::max(columns, 1) - 1) * 3 + width + 2;
  if (right > 80) result = -5;
  if (right < 80) ++right;
  // A window that does not fit is still shown, cut to the screen.
  const int shown_left = std::clamp<int>(spec.left, 1, 78);
  const int shown_right = std::clamp(right, shown_left + 2, 80);
  const int shown_top = std::clamp<int>(spec.top, 1, 18);
  if (spec.file_slot < 1 || spec.file_slot > runtime::kFileSlotCount) {
    // No slot to list: nothing can be chosen.
    rt.InputKeyCode = 2;
    return;
  }
  // The menu holds at most 36 items and the empty one after them.
  const int rows = std::clamp<int>(spec.rows, 1, 35);

  ListWalk walk(rt, spec, columns, high);
  walk.Search(start_key);
  std::vector<Line> page;
  walk.Fill(page, rows);
  if (page.empty()) {
    ShowNoSelections(rt);
    Empty(rt, spec);
    return;
  }
  for (;;) {
    const int count = static_cast<int>(page.size());
    rt.MenuLines[0] = "01Y00021" + TwoDigits(shown_top) + TwoDigits(shown_left) +
                      TwoDigits(std::min(shown_top + count + 1, 99)) + TwoDigits(shown_right) + "01" + TwoDigits(count) + "< " + title + " >";
    for (int i = 0; i < count; ++i) rt.MenuLines[i + 1] = page[i].text;
    // Ends the list, since a longer page shown before may have left its texts further down.
    rt.MenuLines[count + 1].clear();
    runtime::MenuShow(rt);
    std::int16_t choice = 0;
    runtime::MenuClose(rt, choice);
    if (choice >= 1 && choice <= count) {
      // Filling the page moved the slot past it, so the chosen record has to be read again by its
      // position.
      runtime::FileSlotEntry& slot = rt.Files.slots[spec.file_slot];
      rt.Files.FileSlot = spec.file_slot;
      slot.SlotKeyNumber = spec.key_number;
      slot.SlotRecordPos = page[choice - 1].position;
      runtime::RecordRead(rt);
      slot.SlotKey = Part(slot.SlotRecord, spec.key_start, spec.key_length);
      rt.InputKeyCode = 0;
      return;
    }
    std::vector<Line> next;
    if (choice == runtime::kMenuPageUp) {
      walk.Refind(page.front());
      Line start = page.front();
      runtime::FileSlotEntry& slot = rt.Files.slots[spec.file_slot];
      // Steps back at most one page and remembers the last entry not below the low key. With rows
      // 10 and only four entries before the page, the new page starts four back and overlaps the
      // old one.
      for (int i = 0; i < rows; ++i) {
        walk.Operate(5);
        if (rt.StatusWord > 101 || slot.SlotKey < low) break;
        start = Line{slot.SlotKey, slot.SlotRecordPos, {}};
      }
      walk.Refind(start);
      walk.Fill(next, rows);
    } else if (choice == runtime::kMenuPageDown) {
      walk.Refind(page.back());
      // Steps over the last line shown, which would otherwise open the next page too.
      walk.Operate(2);
      walk.Fill(next, rows);
    } else {
      Empty(rt, spec);
      return;
    }
    // With nothing further to show, the present page is displayed again.
    if (!next.empty()) page = std::move(next);
  }
}

}  // namespace shared
