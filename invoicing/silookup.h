// SILOOKUP: a pop-up list of the records of a keyed file whose key begins
// with a prefix, one page at a time, from which the user picks one. Invoice
// entry picks the serial number of a specific-unit item with it.
//
// A caller may assume: the list never holds more than one page of records
// (a file of any size costs one page per key pressed); only a choice
// changes the slot's current key, position and record, and leaving the
// list (result 201) or a function key leaves them as they were.

#ifndef HTA_INVOICING_SILOOKUP_H_
#define HTA_INVOICING_SILOOKUP_H_

#include <array>
#include <cstdint>
#include <string>

#include "invoicing/si_state.h"

namespace invoicing {

// The character that, as the whole prefix, stands for blanks of the key's
// length.
inline constexpr char kBlankKeyPrefix = '\xFF';

struct LookupRequest {
  std::string prefix;                       // the keys listed begin with it
  std::array<std::int16_t, 3> column_start{};   // record positions (from 1) shown per record
  std::array<std::int16_t, 3> column_length{};  // 0 leaves the column out
  std::int16_t lines_per_page = 12;
  std::int16_t operation = 1;   // the first search: at or after the prefix
  std::int16_t key_number = 1;
  std::int16_t key_part_start = 1;   // the part of the chosen key copied into FieldText
  std::int16_t key_part_length = 0;
};

// Shows the records of the current slot (FileSlot) whose key begins with
// the prefix as the pop-up menu whose spec is MenuLines(0) ("@@" is
// filled with the page's item count, the bottom row with its rows).
// Result: 1..n a record chosen (now the slot's current key, position and
// record; its key part in FieldText); 201 left without a choice; a key code
// above 316 the function key that ended the list; 2 when no key begins
// with the prefix ("No selections available." shown). PgUp and PgDn page,
// Ctrl-PgUp goes to the first page and Ctrl-PgDn to the last; at the end
// of the records the page stays.
std::int16_t RecordLookup(SIState& si, const LookupRequest& request);

}  // namespace invoicing

#endif  // HTA_INVOICING_SILOOKUP_H_
