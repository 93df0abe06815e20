// Screen layouts and the record-screen transfer.
//
// A screen that edits one record field by field is described by a screen
// layout: a list of items, each naming a field of the field table
// (aplib_fields.h), its place on the screen and its display width. The task
// that owns a screen fills a layout from its own table; the routines here
// move a whole record into the arrays its field list is edited in and back
// again, converting each field by its type letter, and answer where an item
// lies.
//
// Edit arrays are the caller's: texts, 8-byte numbers and 16-bit integers,
// indexed by a running item index. Item k of a transfer uses index
// start + k - 1, so that items keep fixed elements whether or not they name
// a field. An index outside an array is run-time error 9.

#ifndef HTA_SHARED_APSCNLIB_H_
#define HTA_SHARED_APSCNLIB_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shared/aplib_fields.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

inline constexpr int kScreenLayouts = 4;       // layouts 0 to 3
inline constexpr int kLayoutItemsAtMost = 30;  // items 1 to 30 of a layout

// Entry (item, layout). For item 0, `field` holds the number of items of the
// layout.
struct LayoutItem {
  std::int16_t field = 0;     // field number in the field table; 0 = no field
  std::int16_t position = 0;  // row * 100 + column
  std::int16_t width = 0;     // display width in characters
};

struct ScreenLayoutTable {
  std::array<std::array<LayoutItem, kLayoutItemsAtMost + 1>, kScreenLayouts> layouts{};

  // REQUIRES: 0 <= layout <= 3 and 0 <= item <= 30, else run-time error 9.
  LayoutItem& at(int layout, int item);
  const LayoutItem& at(int layout, int item) const;
  int ItemCount(int layout) const { return at(layout, 0).field; }
};

// The edit arrays of a field list.
struct EditArrays {
  std::span<std::string> texts;
  std::span<double> numbers;
  std::span<std::int16_t> integers;
};

// For every item k with a field, index i = start + k - 1, by the field's
// type letter:
//   C, A, I  texts(i) := the field blank-padded or cut to the item's width
//   Y        integers(i) := -1 for "Y", else 0
//   D        integers(i) := the day number; texts(i) := its date text
//   N        integers(i) (at most 4 characters) or numbers(i): the digits' value
//   Q        numbers(i) := the 8-byte number
//   L        numbers(i) := the 32-bit record position
// FieldCursor := start, then one more per item (items without a field
// included): it ends one past the last item.
void RecordToScreen(runtime::RunTimeShareBlock& rt, const FieldTable& table, const ScreenLayoutTable& layouts,
                    int file, std::string_view record, int start, const EditArrays& arrays, int layout);

// The reverse, writing each field with SetField: C, A, I texts(i); Y "Y" for
// -1, "N" for 0 (any other value leaves the field as it was); D the 2-byte
// day number; N ZeroPad(integers(i)) or ZeroPadNumber(numbers(i)) to the
// field's length; Q the 8-byte number; L numbers(i) as a 32-bit position.
// FieldCursor counts as in RecordToScreen.
void ScreenToRecord(runtime::RunTimeShareBlock& rt, const FieldTable& table, const ScreenLayoutTable& layouts,
                    int file, std::string& record, int start, const EditArrays& arrays, int layout);

// Row and column of an item's position: 1234 is row 12, column 34.
int LayoutRow(const ScreenLayoutTable& layouts, int layout, int item);
int LayoutColumn(const ScreenLayoutTable& layouts, int layout, int item);

// Shows every item of `layout` display-only with its field of `record` (slot
// `file`): dates (D) as their text, day 0 blank; amounts (Q); digit fields
// (N) as numbers; every other type as text.
void ShowLayoutRecord(runtime::RunTimeShareBlock& rt, const FieldTable& table, const ScreenLayoutTable& layouts,
                      int file, int layout, std::string_view record);

// Blanks the item's area on the screen.
void BlankLayoutItem(runtime::RunTimeShareBlock& rt, const ScreenLayoutTable& layouts, int layout, int item);

// Shows the item's field display-only with the value zero: Q and L items,
// and N items wider than 4, as an 8-byte zero; narrower N items as a 16-bit
// zero. Items of other types are not shown.
void ShowLayoutField(runtime::RunTimeShareBlock& rt, const FieldTable& table, const ScreenLayoutTable& layouts,
                     int file, int layout, int item);

// What the key-set templates depend on, settled once at start-up: whether
// the general ledger is interfaced (the company record marks it "Y" and the
// accounts payable options set their G/L interface flag, field 10, to "Y")
// and whether the running program's module prefix is "PO".
struct KeySetConditions {
  bool gl_interfaced = false;
  bool purchase_order_program = false;
};

// The conditions from the company record's general-ledger status character,
// the accounts payable options record (slot 2 of the field table) and the
// program's module prefix.
KeySetConditions ReadKeySetConditions(const FieldTable& table, char company_gl_status, std::string_view ap_options,
                                      std::string_view module_prefix);

// A copy of a key-set template in which every "G" becomes "2" (F2, the G/L
// account lookup) when the general ledger is interfaced, else a blank, and
// every "P" becomes "7" (F7, pop-up) in the purchase-order programs, else a
// blank.
std::string AdjustKeySet(const KeySetConditions& conditions, std::string_view keys);

}  // namespace shared

#endif  // HTA_SHARED_APSCNLIB_H_
