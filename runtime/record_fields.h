// Record fields by type letter: how each kind of field is held in a record's
// bytes, and RecordUnpack / RecordPack, which take a whole record apart into
// values and put values back, field by field, through a layout.
//
// The byte rules of the type letters (the same letters the programs' field
// tables use):
//   C, A, I  text, blank-padded                 new record: blanks
//   Y        one character, "Y" or "N"           "N"
//   D        2-byte day number (dates.h)         day number 0
//   N        decimal digits, zero-padded         all "0"
//   Q        8-byte double                       0.0
//   L        4-byte record position              blanks
// Numbers go through the value codecs (value_codec.h) and the digit rule
// (numbers.h); this is the one place that says which kind a letter is.
//
// A caller may assume: packing the values RecordUnpack gave gives back the
// same bytes for every field holding a value of its kind ("Y"/"N", digits,
// any day number, any double or position bits, any text); RecordPack writes
// only the layout's fields and leaves every other byte of the record alone.

#ifndef HTA_RUNTIME_RECORD_FIELDS_H_
#define HTA_RUNTIME_RECORD_FIELDS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// One field of a layout: its first position (from 1), its length and its
// type letter.
struct RecordField {
  std::int16_t start = 0;
  std::int16_t length = 0;
  char type = 'A';
};

// A field's value, held as the programs' unpacked arrays hold it.
struct FieldValue {
  std::string text;           // C, A, I: the characters; D: the date text (FieldDateText)
  double number = 0;          // N longer than 4, Q, L
  std::int16_t integer = 0;   // Y: -1 yes, 0 no; D: the day number; N of at most 4 digits
};

// The date text of a D field: "MM/DD/YY", except that day 0, the empty date
// of the records, shows as 8 blanks (as do the day numbers that have no date
// text).
std::string FieldDateText(std::int16_t day_number);

// The bytes of a new record's field.
std::string NewFieldBytes(const RecordField& field);

// The value of a field's bytes. REQUIRES: bytes.size() == field.length for
// Q, D and L fields (else run-time error 5).
FieldValue DecodeField(const RecordField& field, std::string_view bytes);

// The field.length bytes of a value.
std::string EncodeField(const RecordField& field, const FieldValue& value);

// Every field of `layout`, in order. REQUIRES: the record holds every field
// (else run-time error 5, naming the field).
std::vector<FieldValue> RecordUnpack(std::span<const RecordField> layout, std::string_view record);

// Writes values[i] into field i of `layout`. REQUIRES: as many values as
// fields and a record that holds every field (else run-time error 5 and the
// record unchanged).
void RecordPack(std::span<const RecordField> layout, std::span<const FieldValue> values, std::string& record);

}  // namespace runtime

#endif  // HTA_RUNTIME_RECORD_FIELDS_H_
