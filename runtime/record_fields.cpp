/*
 * Converts the fields of a fixed-length record between bytes and values, with the rule chosen by
 * the field's type letter. RecordUnpack and RecordPack walk a layout and hand each field to
 * DecodeField or EncodeField, after PlaceIn has confirmed that it lies inside the record. The
 * switches have to agree on each letter: the FieldValue member that decoding fills is the one that
 * encoding reads.
 */
#include "runtime/record_fields.h"

#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/numbers.h"
#include "runtime/value_codec.h"

namespace runtime {

namespace {

// A negative length counts as 0; cast directly it would become a huge size.
std::size_t Length(const RecordField& field) { return field.length > 0 ? static_cast<std::size_t>(field.length) : 0; }

std::string Fitted(std::string_view text, std::size_t length) {
  std::string v(text.substr(0, length));
  v.resize(length, ' ');
  return v;
}

// The field's place in a record that must hold it.
std::size_t PlaceIn(const RecordField& field, std::size_t record_size) {
  // The start is tested first, since start 0 would wrap around in the unsigned sum. A field at 46
  // of length 4 needs 45 + 4 = 49 bytes, so a record of 40 is refused.
  if (field.start < 1 || static_cast<std::size_t>(field.start - 1) + Length(field) > record_size) {
    RaiseError(error::kIllegalFunctionCall, "the field at " + std::to_string(field.start) + " (" +
                                                std::to_string(field.length) + " characters) lies outside a record of " +
                                                std::to_string(record_size));
  }
  return static_cast<std::size_t>(field.start - 1);
}

}  // namespace

std::string FieldDateText(std::int16_t day_number) {
  return day_number == 0 ? std::string(8, ' ') : DateToText(day_number);
}

std::string NewFieldBytes(const RecordField& field) {
  const std::size_t length = Length(field);
  switch (field.type) {
    case 'Y': return Fitted("N", length);
    case 'D': return Fitted(MKI(0), length);
    case 'N': return std::string(length, '0');
    case 'Q': return Fitted(MKD(0.0), length);
    default: return std::string(length, ' ');  // C, A, I and L
  }
}

FieldValue DecodeField(const RecordField& field, std::string_view bytes) {
  FieldValue v;
  switch (field.type) {
    // Only the exact byte "Y" is yes; "y", a blank or anything else reads as no.
    case 'Y': v.integer = bytes == "Y" ? -1 : 0; break;
    case 'D':
      v.integer = CVI(bytes);
      v.text = FieldDateText(v.integer);
      break;
    case 'N':
      // Four digits reach 9999 and fit the 16-bit integer; longer fields go to the double.
      // EncodeField must split at the same length.
      if (field.length <= 4) {
        v.integer = Cint(NumberValue(bytes));
      } else {
        v.number = NumberValue(bytes);
      }
      break;
    case 'Q': v.number = CVD(bytes); break;
    case 'L': v.number = CVL(bytes); break;
    default: v.text = std::string(bytes); break;
  }
  return v;
}

std::string EncodeField(const RecordField& field, const FieldValue& value) {
  const std::size_t length = Length(field);
  switch (field.type) {
    case 'Y': return Fitted(value.integer != 0 ? "Y" : "N", length);
    case 'D': return Fitted(MKI(value.integer), length);
    case 'N':
      return field.length <= 4 ? ZeroPad(value.integer, field.length) : ZeroPadNumber(value.number, field.length);
    case 'Q': return Fitted(MKD(value.number), length);
    // A double holds every 32-bit integer exactly, so a position survives the detour through
    // `number`.
    case 'L': return Fitted(MKL(Clng(value.number)), length);
    default: return Fitted(value.text, length);
  }
}

std::vector<FieldValue> RecordUnpack(std::span<const RecordField> layout, std::string_view record) {
  std::vector<FieldValue> values;
  values.reserve(layout.size());
  for (const RecordField& field : layout) {
    values.push_back(DecodeField(field, record.substr(PlaceIn(field, record.size()), Length(field))));
  }
  return values;
}

void RecordPack(std::span<const RecordField> layout, std::span<const FieldValue> values, std::string& record) {
  if (values.size() != layout.size()) {
    RaiseError(error::kIllegalFunctionCall, std::to_string(values.size()) + " values for a layout of " +
                                                std::to_string(layout.size()) + " fields");
  }
  for (const RecordField& field : layout) PlaceIn(field, record.size());  // all fit, or nothing is written
  for (std::size_t i = 0; i < layout.size(); ++i) {
    // The start needs no check after the loop above. The encoded bytes must be as long as the
    // field, or replace would shift everything behind it.
    record.replace(static_cast<std::size_t>(layout[i].start - 1), Length(layout[i]), EncodeField(layout[i], values[i]));
  }
}

}  // namespace runtime
