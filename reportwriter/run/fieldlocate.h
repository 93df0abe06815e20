// Where a field's stored value lies during a run, and how many bytes it
// takes: in the current record of its file or the record just read, in the
// run's sort record, in a delimited text line, in the field's own value or
// in the file's path. Also the text of a field's value, and the previous
// values that control breaks and graphs keep and compare.
//
// What a caller may rely on:
// - A located value never reaches past the buffer it lies in: a position,
//   record part or occurrence beyond the record gives fewer bytes (none at
//   all when it starts past the end), and such a field reads as blanks, or
//   0 as a number. An occurrence index below 1 or above the field's count
//   (or a second index above its second-dimension count) names no element:
//   it reads as blank too. Index 0 is a field named without an occurrence
//   and reads the first element.
// - A field of a worksheet file whose row had no cell for it has no value:
//   it reads as blank.

#ifndef REPORTWRITER_RUN_FIELDLOCATE_H_
#define REPORTWRITER_RUN_FIELDLOCATE_H_

#include <cstdint>
#include <string>

#include "reportwriter/design/reportmodel.h"
#include "reportwriter/foundation/mainloop.h"

// The digits of a binary integer declared by its number of decimal digits
// (1-18) to its bytes: unsigned (data type 29) and two's-complement (30, 33).
// 0 outside 1-18.
int unsigned_digit_width(int digits);
int signed_digit_width(int digits);

// The bytes a value of the field's data type takes (the width table); the
// field's length for the types stored by their length.
int field_type_width(const field_node& field);

// Which buffer of the field's file a value is taken from.
inline constexpr int kCurrentRecord = 0;
inline constexpr int kReadBuffer = 1;

// Internal-error place of a record number without a record descriptor.
inline constexpr int kPlaceNoRecordDescriptor = 30;

struct located_field {
  const unsigned char* data = nullptr;  // null: the field has no stored value
  int length = 0;
  bool from_sort_record = false;
  int file_kind = 0;                    // of the owning file, 0 for none
};

// Finds the field's stored bytes.
located_field locate_field(rw_program& p, report_model& m, const field_node& field,
                           int selector = kCurrentRecord);

// The field's value as text (field_text; the name is the report model's
// buffer type) into destination (the field's length, or the
// located length when longer): NUL bytes of text types become blanks, the
// bytes of types 19 and 20 become hexadecimal digits, delimited numbers of
// types 16 and 17 are right-aligned with leading zeros. The characters
// written; 0 when the field has no stored value.
int field_value_text(rw_program& p, report_model& m, const field_node& field, std::string& destination);

// Two hexadecimal digits per byte, high nibble first, `digits` of them.
void bytes_to_hex_digits(const unsigned char* source, char* destination, int digits);

// Keeps the value for a later comparison: the amount of numbers and dates,
// the text of the others.
void save_field_value(rw_program& p, report_model& m, const field_node& field,
                      std::string& saved);

// -1, 0 or 1 as the field's current value is below, equal to or above the
// saved one. Texts compare without case over the saved text's length (one
// more with include_terminator, so that a shorter current text differs).
int compare_with_saved_value(rw_program& p, report_model& m, const field_node& field,
                             const std::string& saved, bool include_terminator);

// The file's record descriptor of that record number; internal error
// (30, record number) when the file has none.
const r_node& find_record_descriptor(rw_program& p, const file_node& file, int record_number);

// The file's first record descriptor marked as the default one (flag 2), or
// null.
const r_node* default_record_descriptor(const file_node& file);

// True for the delimited text kinds 1, 22 and 39.
bool is_delimited_kind(int file_kind);

#endif  // REPORTWRITER_RUN_FIELDLOCATE_H_
