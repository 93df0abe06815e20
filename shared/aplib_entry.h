// Vendor and invoice entry: the vendor ID field with its list window, a
// vendor range, and the invoice number field with its pick list.
//
// F2 (or a blank entry) in an ID field opens a list from the typed key
// onward; the chosen record's key is put back into the field.
//
// A caller may assume: whenever the user backed out (Escape, Up arrow or
// Shift-Tab in the field, or leaving a list) InputKeyCode is above 1, so a
// caller that goes on only while InputKeyCode is at most 1 never goes on with
// a blank or half-typed ID.

#ifndef HTA_SHARED_APLIB_ENTRY_H_
#define HTA_SHARED_APLIB_ENTRY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/aplib_fields.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

inline constexpr std::int16_t kListLeft = 201;

// The vendor ID field at row, column after `label`, `prefix` put in front of
// its script. Returns:
//   0      Escape, Shift-Tab, Up arrow, F10 or Shift-F10 ended the field
//          (InputKeyCode holds the key), or the vendor was found
//   201    the vendor list was left: vendor blank, LastKey 27, InputKeyCode 2
//   other  the status of the search in the vendor file (105: not on file;
//          the slot holds the key where it stopped)
// `options` is the accounts payable options record: with its field 36 "Y"
// the list shows address line 1 and telephone too.
std::int16_t EnterVendorId(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::string_view options,
                           std::string& vendor, int row, int column, std::string_view label, std::string_view prefix);

// Asks for an invoice number of `vendor` until one that suits is given.
// kinds: the invoice kinds searched, in order (e.g. "123"). must_be_new:
// an existing invoice is refused (message "023"); otherwise an unknown one is
// (message "020") and the found invoice is read into `record`. With a
// `title`, F2 or a blank number opens the vendor's invoices from the first
// to the last kind. InputKeyCode: 0 done; 2 backed out; F10 or Shift-F10
// passed on.
void EnterInvoiceId(runtime::RunTimeShareBlock& rt, const FieldTable& table, int row, int column,
                    std::string_view label, std::string_view vendor, std::string& invoice, std::string& record,
                    bool must_be_new, std::string_view kinds, std::string_view title);

// All vendors or a range, chosen from a menu on `row` (key set `keys` for the
// menu). All: start := the first vendor's key, end := that many characters
// of code 255. InputKeyCode 0 when a choice was made; otherwise LastKey
// holds the key that left (27 for Escape).
void SelectVendorRange(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::string_view options,
                       std::string& start, std::string& end, int row, std::string_view keys);

// The starting and ending vendor prompts on row and row + 2. -1 with start
// and end set when a range was accepted, 0 when the user backed out.
std::int16_t EnterVendorRange(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::string_view options,
                              std::string& vendor, std::string& start, std::string& end, int row,
                              std::string_view keys);

}  // namespace shared

#endif  // HTA_SHARED_APLIB_ENTRY_H_
