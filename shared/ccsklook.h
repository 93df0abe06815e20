// The keyed pick list of the purchase-order and invoicing programs: the
// records of the current file slot (FileSlot) shown as a paged pop-up list,
// from which the user picks one. The caller names the key, where the list
// starts, which parts of the record each item shows and how to step through
// the key; the pop-up spec is MenuLines(0), prepared by the caller.
//
// The pop-up spec begins with a key set of six characters ("{    }") and
// then the menu's window part: characters 15-16 the top row, 19-20 the
// bottom row and 25-26 the item count (both filled in for each page, so
// "@@" may stand there), 23-24 the number of item columns, then the title:
//   "{    }01Y000210225136502@@< Select Purchase Order >"
// The window of a page is as high as its items need: rows = items / columns
// rounded up, bottom row = top row + rows + 1.
//
// The list holds the keys from the first at or after the start key while
// their first characters (as many as the start text has) do not sort above
// the start text. A start text of the single character of code 255 lists
// the whole key from its first entry. Keys that sort below 26 of the
// policy's low character are never listed.
//
// Keys in the list: PgDn the next page (the same page again at the end),
// PgUp the page before (never before the start), Ctrl-PgDn nothing, Escape
// leaves, a function key of the pop-up's key set is handed back.
//
// A caller may assume, on return (`result` is argument 14):
//  - 1 to n: item n of the page was chosen; the slot's SlotKey holds the
//    result part (arguments 12, 13) of its key, SlotRecordPos its record
//    position and SlotKeyNumber the key number; the caller reads the record.
//    InputKeyCode is 0.
//  - 201: the list was left; InputKeyCode 2.
//  - above 316: that function key was pressed (the list is closed).
//  - nothing to list: "No selections available." was shown, InputKeyCode is
//    2 and `result` is as the caller left it.
//  - a keyed operation gave a status above 105: StatusWord holds it,
//    InputKeyCode is 2, `result` is as the caller left it.
//  - FieldText holds the key part (arguments 2, 3) of the first key of the
//    last page shown.
//  - a run-time error inside the list (a malformed spec, a page size outside
//    1 to 36, a record that cannot be read) goes through the module's error
//    trap to `program_switch`, the menu of the program that carries the list
//    (ProgramSwitchPO in the purchase-order programs, the AR/SI menu in the
//    invoicing program); the list returns when that does.

#ifndef HTA_SHARED_CCSKLOOK_H_
#define HTA_SHARED_CCSKLOOK_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/ccmodsm2.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

// The fourteen arguments, in their order. Starts and lengths count from 1 in
// the record (the key part and the descriptions) or in the key (the result
// part); a length of 0 means none.
struct SkLookupArguments {
  std::string start_text;                     // 1
  std::int16_t key_part_start = 1;            // 2  shown first in each item, cut from the record
  std::int16_t key_part_length = 0;           // 3
  std::int16_t first_description_start = 1;   // 4
  std::int16_t first_description_length = 0; // 5
  std::int16_t second_description_start = 1; // 6
  std::int16_t second_description_length = 0;// 7
  std::int16_t page_size = 12;                // 8  most items per page, 1 to 36
  std::int16_t first_operation = 1;           // 9  keyed operation of the first positioning
  std::int16_t next_operation = 2;            // 10 keyed operation for the next record
  std::int16_t key_number = 1;                // 11
  std::int16_t result_start = 1;              // 12 the part of the chosen key that becomes SlotKey
  std::int16_t result_length = 0;             // 13
  std::int16_t result = 0;                    // 14 in/out: the menu result
};

// What sets one member of the keyed pick-list family apart from another.
struct KeyedLookupPolicy {
  // The start key of a code-255 start text is this character, as many times
  // as the key part is long; keys below 26 of it are never listed.
  char low_character = '\0';
  // Trailing characters of code 0 in each shown part become blanks.
  bool blank_trailing_nulls = true;
  // When set and true for the call, the list starts at the key the slot
  // already holds, whatever the start text.
  bool (*starts_at_slot_key)(const runtime::RunTimeShareBlock& rt, const SkLookupArguments& args) = nullptr;
};

// The policy of SkLookupList.
inline constexpr KeyedLookupPolicy kSkLookupPolicy{};

// The list of the file header comment under `policy`.
void KeyedLookupList(runtime::RunTimeShareBlock& rt, const ProgramSwitch& program_switch,
                     const KeyedLookupPolicy& policy, SkLookupArguments& args);

// KeyedLookupList under kSkLookupPolicy.
void SkLookupList(runtime::RunTimeShareBlock& rt, const ProgramSwitch& program_switch, SkLookupArguments& args);

// `text` with each character equal to the first of `find` at its end,
// from the last character backwards up to the first other one, replaced by
// the first character of `replace`. Empty `find` or `replace`: `text`.
std::string SkPadKey(std::string text, std::string_view find, std::string_view replace);

}  // namespace shared

#endif  // HTA_SHARED_CCSKLOOK_H_
