// The paged pick list of the accounts payable library: a window of the keys
// of the current file slot from a start key up to a bound, a page at a
// time, from which the user picks one record.
//
// The menu spec in the request (MenuLines(0) form, "@@" allowed for the
// count) gets the bottom row and item count of each page written into it.
// Keys: PgDn next page (the same page at the end), PgUp the page before,
// Ctrl-PgUp the first page again, Escape leaves.
//
// A caller may assume: after a choice LastKey and InputKeyCode are 0, the
// slot's SlotKey, SlotRecordPos and SlotRecord are the chosen record's, and
// the result is the key part of its key. When the user leaves the list, or
// nothing lies between the start key and the bound ("No selections
// available." is shown first), the result is empty, LastKey is 27 and
// InputKeyCode is 2 (backed out), so that no caller goes on with a blank key.

#ifndef HTA_SHARED_APLIB_PICKLIST_H_
#define HTA_SHARED_APLIB_PICKLIST_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shared/keyed_list_walk.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

struct KeyedPickRequest {
  std::string spec;            // menu spec; characters 9-10 the top row
  std::string start_key;
  std::string bound;           // keys whose first bound.size() characters pass it end the list
  int key_part_start = 1;      // shown part of the key, from 1; length 0: none
  int key_part_length = 0;
  int text_start = 1;          // shown part of the record after " - "; length 0: none
  int text_length = 0;
  int rows = 12;               // lines per page, 1 to 35
  std::int16_t first_operation = 1;
  std::int16_t next_operation = 2;
  std::int16_t key_number = 1;
  // When set, entries for which it is false are passed over (not listed).
  std::function<bool(const std::string& key)> listed;
};

// The list over the current file slot (FileSlot). `result` := the menu's
// last choice (an item number, or 201 / 27 when the list was left).
std::string KeyedPickList(runtime::RunTimeShareBlock& rt, const KeyedPickRequest& request, std::int16_t& result);

}  // namespace shared

#endif  // HTA_SHARED_APLIB_PICKLIST_H_
