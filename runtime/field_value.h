// Field values: what each field type letter holds, how it is shown and how
// typed text becomes its value.
//
// A field list's values are passed by reference, one FieldRef per field in
// list order. The kind of each must suit the field's type letter:
//
//   letter  use                          value (FieldRef)             shown
//   A       free text                    text                         as typed
//   C       code                         text                         upper case as typed
//   I       "press Enter"; what is typed any (text: what was typed)   nothing (typing is hidden,
//           is kept hidden (a password)                                   as a password entry)
//   Y       yes/no                       text "Y"/"N", or 16-bit -1/0 "Y" or "N"
//   N       whole number                 16- or 32-bit, or 8-byte     right-aligned digits
//   D, B    date                         16-bit day number            MM/DD/YY (blank: no date)
//   Q, S    amount                       8-byte number                right-aligned, 2 decimals
//                                                                     (S: trailing "-" when negative)
//   V       unit cost                    8-byte number                right-aligned, 4 decimals
//   R       rate or percentage           8-byte number                right-aligned, 3 decimals
//   O       short number                 any number                   right-aligned, as its text
//
// A value of the wrong kind is run-time error 13 (type mismatch). A number
// too wide for its field shows as asterisks. Text values come back blank-
// padded or cut to the field's length. Dates are typed as MM/DD/YY and must
// be real dates (dates.h); an all-blank date is the empty date (kNoDate).
// Amounts are typed with at most their number of decimals.

#ifndef HTA_RUNTIME_FIELD_VALUE_H_
#define HTA_RUNTIME_FIELD_VALUE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/script_parser.h"

namespace runtime {

// One value of a field list, by reference. The pointee must stay live for
// the call it is passed to.
using FieldRef = std::variant<std::string*, std::int16_t*, std::int32_t*, double*>;

enum class FieldKind {
  kText,        // A, C
  kPressEnter,  // I
  kYesNo,       // Y
  kWhole,       // N
  kDate,        // D, B
  kNumber,      // Q, S, V, R, O
};

struct FieldRule {
  char letter;
  FieldKind kind;
  int decimals;        // kNumber: decimals shown and typed at most; -1: as many as the value has (O)
  bool upper_case;     // C: letters typed become capitals
  bool trailing_sign;  // S: "-" after the number
};

// REQUIRES: `letter` is one of kFieldTypeLetters.
const FieldRule& RuleOf(char letter);

// Throws ErrorTrap 13 naming the field when `value`'s kind does not suit the
// field (`index` counts fields from 1, for the message).
void CheckFieldValue(const FieldItem& item, const FieldRef& value, int index);

// The length a field takes: its item's length, or for length 00 the length
// of the value's text as handed in (at least 1).
int FieldLength(const FieldItem& item, const FieldRef& value);

// The field's value as shown: exactly `length` characters.
std::string DisplayText(const FieldItem& item, const FieldRef& value, int length);

// The text the user starts editing from: the value as typed, left-aligned,
// without the padding of the display (dates keep their MM/DD/YY places).
std::string EditText(const FieldItem& item, const FieldRef& value, int length);

// Stores the edited `text` into `value` when it is a valid value of the
// field; otherwise leaves `value` as it was and returns the message that
// tells the user what is wrong.
std::optional<std::string> StoreEditText(const FieldItem& item, std::string_view text, int length,
                                         const FieldRef& value);

// Whether `c` (a typed character, CP437) may be typed into a field of this
// kind at all; the placing rules (one point, sign first) are the editor's.
bool TypableInField(const FieldRule& rule, unsigned char c);

}  // namespace runtime

#endif  // HTA_RUNTIME_FIELD_VALUE_H_
