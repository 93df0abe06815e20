// The scrolling list window: the records of a keyed file slot from a start
// key, shown a page at a time in columns taken from the records, from
// which the user picks one. Used wherever a vendor (and in the invoicing
// program a customer) is looked up by F2 or a blank entry.
//
// A caller may assume: after a choice InputKeyCode is 0, the slot's
// SlotRecordPos and SlotRecord are the chosen record's and its SlotKey is the
// record's key (key start, key length). When the user leaves the list, or
// the first page is empty ("No selections available." is shown first), the
// slot's SlotKey and SlotRecord are empty, SlotRecordPos is 0 and
// InputKeyCode is 2 (backed out).

#ifndef HTA_SHARED_CCEXLOOK_H_
#define HTA_SHARED_CCEXLOOK_H_

#include <array>
#include <cstdint>
#include <string>

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

struct ListSpec {
  std::array<std::int16_t, 6> column_start{};   // record position of each column; 0 ends the list
  std::array<std::int16_t, 6> column_length{};  // its length; 0 ends the list
  std::int16_t key_start = 1;
  std::int16_t key_length = 0;
  std::int16_t key_number = 1;
  std::int16_t top = 1;   // 1 to 18
  std::int16_t left = 1;  // 1 to 78
  std::int16_t rows = 1;  // 1 to 15
  std::int16_t file_slot = 1;
};

// Shows the list of slot spec.file_slot from the first key at or after
// `start_key`; PgUp pages back no further than `low`, and keys that, cut to
// the length of `high`, pass it end the list. `result` := 0, or the last
// failed check of the spec: -1 no column, -2 rows not 1-15, -3 top not 1-18,
// -4 left not 1-78, -5 window wider than the screen. The list is shown even
// then (with at least 1 and at most 35 lines a page).
void ListWindow(runtime::RunTimeShareBlock& rt, const ListSpec& spec, const std::string& start_key,
                const std::string& low, const std::string& high, const std::string& title, std::int16_t& result);

}  // namespace shared

#endif  // HTA_SHARED_CCEXLOOK_H_
