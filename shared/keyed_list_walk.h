// The walk of a paged keyed list: the pages of the keys of the current file
// slot from a start key up to a bound, as the pick lists of the library (the
// accounts payable library's KeyedPickList and the keyed pick lists of the
// purchasing and invoicing programs) show them in a pop-up menu.
//
// The walk reads through the run-time's keyed operations on FileSlot, with
// the rules' key number, first operation (the first positioning) and next
// operation (the step to the following entry). Paging back steps with
// operation 5 when the next operation is 2 and with 7 otherwise.
//
// A caller may assume:
//  - Every call that returns bool returns false when a keyed operation gave
//    a status above 105 (StatusWord holds it) and true otherwise; the walk
//    never raises on a status. A record that cannot be read goes to the
//    shared error report (aplib.h), which raises the error trap.
//  - An entry is "on show" after each call: the slot's SlotKey and
//    SlotRecordPos hold it (or the end status holds when there is none).
//  - A page holds the listed entries from the one on show while their key,
//    cut to the bound's length, does not sort above the bound; the end of
//    the index (statuses 102 to 104) ends it too. Entries the rules do not
//    list are passed over wherever the walk steps forward.
//  - The slot's SlotRecord holds whatever record was read last, not the
//    chosen one: a caller that needs the chosen record reads it.

#ifndef HTA_SHARED_KEYED_LIST_WALK_H_
#define HTA_SHARED_KEYED_LIST_WALK_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace runtime {
struct RunTimeShareBlock;
struct FileSlotEntry;
}  // namespace runtime

namespace shared {

struct KeyedListItem {
  std::string key;
  std::int32_t position = 0;
  std::string text;  // the menu item
};

struct KeyedListRules {
  std::string start_key;  // the list starts at the first key at or after it; paging back stops there
  std::string bound;      // keys whose first bound.size() characters sort above it end the list
  std::int16_t first_operation = 1;
  std::int16_t next_operation = 2;
  std::int16_t key_number = 1;
  // Entries for which it is false are passed over; unset: every entry is listed.
  std::function<bool(const std::string& key)> listed;
  // The menu item of an entry, from its key and its record. REQUIRED.
  std::function<std::string(const std::string& key, const std::string& record)> item_text;
};

// REQUIRES: FileSlot names an open keyed slot (1 to kFileSlotCount) for the
// life of the walk; `rules` outlives it.
class KeyedListWalk {
 public:
  KeyedListWalk(runtime::RunTimeShareBlock& rt, const KeyedListRules& rules);

  // Positions on the first listed entry at or after `key`, searching with
  // operation `op` (the rules' first operation for the first page).
  bool Search(const std::string& key, std::int16_t op);

  // Whether nothing is on show: the end of the index, or a key past the bound.
  bool AtEnd() const;

  // Reads up to `rows` listed entries from the one on show into `page`
  // (cleared first) and keeps the entry after them for PageForward.
  bool Fill(std::vector<KeyedListItem>& page, int rows);

  // Puts the first entry of the page before the one that starts at
  // `page_start` on show: `rows` entries back, never before the start key
  // (the start key is searched again, with operation 1) nor before the
  // first entry of the key (operation 0).
  bool PageBack(const KeyedListItem& page_start, int rows);

  // Puts the entry after the last page filled on show, or `page_start`
  // again when that page reached the end of the list.
  bool PageForward(const KeyedListItem& page_start);

  // Puts `item` on show again (operation 4 on its key and position); when
  // the entry is gone, the first listed entry at or after its key.
  bool Refind(const KeyedListItem& item);

 private:
  bool Operate(std::int16_t op);
  bool SkipUnlisted();

  runtime::RunTimeShareBlock& rt_;
  const KeyedListRules& rules_;
  runtime::FileSlotEntry& slot_;
  bool has_following_ = false;
  KeyedListItem following_;
};

// `spec` (a menu spec, "@@" allowed where the page fills in) with the bottom
// row (characters 13-14 after the key set) := top row (characters 9-10) +
// `rows` + 1 and the item count (characters 19-20) := `items`, each as two
// digits. A spec too short to hold them comes back unchanged, for the menu
// routine to refuse.
std::string ListPageSpec(const std::string& spec, int items, int rows);

// `text` from position `start` (from 1) for `length` characters, cut at its
// end; empty for a length of 0 or a start past the end.
std::string TextPart(const std::string& text, int start, int length);

// The message box with "No selections available." and the Enter prompt.
void ShowNoSelections(runtime::RunTimeShareBlock& rt);

}  // namespace shared

#endif  // HTA_SHARED_KEYED_LIST_WALK_H_
