/*
 * Turns lists of field lengths and type letters into start positions and uses them to read and
 * write fixed-length byte records. The six DefineFieldsFile functions go through one helper that
 * points the run-time's table reader at the constants below and lets ReadFieldLayout fill one
 * slot. After that GetField and SetField do the cutting, and InitRecord, UnpackRecordFields and
 * FieldsToRecord walk fields 1 to n on top of them, leaving byte encodings to the run-time codec.
 * A slot's layout must be loaded before its fields are used, because an entry that was never
 * loaded is refused.
 */
#include "shared/aplib_fields.h"

#include <bit>
#include <utility>

#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/record_fields.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"

namespace shared {
namespace {

// The layout tables of the accounts payable files, one (length, type) pair
// a line in field order, as the library has always kept them.

// Slot 2: 38 fields, 218 characters
constexpr std::string_view kFieldsFile2 =
    "  2,C\n  8,C\n  8,C\n  1,Y\n  1,Y\n  1,Y\n"
    "  1,Y\n  2,N\n  2,N\n  1,Y\n  1,Y\n  1,Y\n"
    "  1,Y\n  6,N\n 12,C\n  2,N\n  6,N\n  6,N\n"
    "  6,N\n  6,N\n  6,N\n  6,N\n  6,N\n  6,N\n"
    "  6,N\n  6,N\n  6,N\n  6,N\n  6,N\n  6,N\n"
    "  6,N\n  6,N\n  6,N\n  6,N\n  1,Y\n  1,Y\n"
    "  1,Y\n 57,C\n  0,0\n"
    ;
// Slot 3: 29 fields, 277 characters
constexpr std::string_view kFieldsFile3 =
    "  6,A\n 25,A\n 25,A\n 25,A\n 25,A\n 10,A\n"
    " 14,A\n  8,Q\n  8,Q\n  8,Q\n  8,N\n  2,D\n"
    "  8,Q\n  2,D\n  8,Q\n  8,Q\n  8,Q\n  8,Q\n"
    "  1,Y\n  1,C\n  1,C\n 11,C\n 25,A\n  6,N\n"
    "  8,Q\n  8,Q\n  1,Y\n  8,Q\n  1,C\n  0,0\n"
    ;
// Slot 4: 5 fields, 91 characters
constexpr std::string_view kFieldsFile4 =
    "  6,A\n 25,A\n 25,A\n 25,A\n 10,A\n  0,0\n"
    ;
// Slot 5: 33 fields, 295 characters
constexpr std::string_view kFieldsFile5 =
    "  6,A\n  2,A\n  1,C\n  8,Q\n  2,N\n  2,N\n"
    "  8,Q\n  3,N\n  3,N\n  2,N\n  3,N\n  4,N\n"
    "  1,N\n  1,N\n  6,N\n  6,N\n  6,N\n  6,N\n"
    "  6,N\n  6,N\n  6,N\n  6,N\n  8,Q\n  8,Q\n"
    "  8,Q\n  8,Q\n  8,Q\n  8,Q\n  8,Q\n  8,Q\n"
    " 25,A\n  2,D\n110,A\n  0,0\n"
    ;
// Slot 6: 39 fields, 237 characters
constexpr std::string_view kFieldsFile6 =
    "  6,A\n 23,A\n  2,D\n  1,C\n  8,Q\n  2,D\n"
    "  8,Q\n  2,D\n  6,N\n  6,N\n  6,N\n  6,N\n"
    "  6,N\n  6,N\n  6,N\n  6,N\n  8,Q\n  8,Q\n"
    "  8,Q\n  8,Q\n  8,Q\n  8,Q\n  8,Q\n  8,Q\n"
    "  1,N\n  1,N\n  2,D\n  8,Q\n  1,Y\n 25,A\n"
    "  8,Q\n  1,Y\n  8,N\n  2,D\n  2,C\n  4,L\n"
    "  8,Q\n  1,C\n  1,C\n  0,0\n"
    ;
// Slot 7: 16 fields, 75 characters
constexpr std::string_view kFieldsFile7 =
    "  6,A\n 23,A\n  4,L\n  1,N\n  1,C\n  8,C\n"
    "  2,D\n  8,Q\n  6,N\n  1,N\n  8,Q\n  2,D\n"
    "  2,C\n  1,C\n  1,C\n  1,C\n  0,0\n"
    ;

// The labels must match the strings the DefineFieldsFile functions pass to RestoreData, as that
// text is the only link between a slot and its layout.
constexpr runtime::DataTable kLayoutTables[] = {
    {"FieldsFile2", kFieldsFile2}, {"FieldsFile3", kFieldsFile3}, {"FieldsFile4", kFieldsFile4},
    {"FieldsFile5", kFieldsFile5}, {"FieldsFile6", kFieldsFile6}, {"FieldsFile7", kFieldsFile7},
};

// Loads slot `file` from the library's own tables. The library's constant
// lines are its own, as a separately compiled module's are: the program's
// read position is put back afterwards, also when the read fails.
void DefineFieldsFile(runtime::RunTimeShareBlock& rt, FieldTable& table, int file, std::string_view label) {
  // The reader is copied here, before UseDataTables changes it. The destructor puts it back on a
  // normal return and also when ReadFieldLayout raises an error.
  struct RestoreReader {
    runtime::RunTimeShareBlock& rt;
    runtime::DataTableReader saved;
    ~RestoreReader() { rt.data = saved; }
  } restore{rt, rt.data};
  runtime::UseDataTables(rt, kLayoutTables);
  runtime::RestoreData(rt, label);
  ReadFieldLayout(rt, table, file);
}

// The entry of a field that must be in the table.
const FieldEntry& DefinedField(const FieldTable& table, int file, int field) {
  // The lookup comes first, so a number outside the table gives the subscript error and only an
  // unloaded or zero field reaches the check below. Field 0 needs its own test because its entry
  // holds the field count and record length, which would otherwise pass for a real start and
  // length.
  const FieldEntry& e = table.at(file, field);
  if (field < 1 || e.start < 1 || e.length < 1) {
    runtime::RaiseError(runtime::error::kIllegalFunctionCall,
                        "field " + std::to_string(field) + " of file " + std::to_string(file) +
                            " is not in the field table");
  }
  return e;
}

// Gives 0 for a slot that was never loaded, so the loops over its fields do nothing.
int FieldCount(const FieldTable& table, int file) { return table.at(file, 0).start; }

// A field table entry as the run-time's record fields take it (record_fields.h
// holds the byte rules of the type letters).
runtime::RecordField AsRecordField(const FieldEntry& e) { return runtime::RecordField{e.start, e.length, e.type}; }

}  // namespace

// Shares the checks and index arithmetic of the const overload. Casting the const away is valid
// because this overload is only called on a table that is not const.
FieldEntry& FieldTable::at(int file, int field) {
  return const_cast<FieldEntry&>(std::as_const(*this).at(file, field));
}

const FieldEntry& FieldTable::at(int file, int field) const {
  // Both numbers are checked separately because a wrong pair can still give an index inside the
  // array: file 9, field 0 would land on file 0, field 1. In range, file 3, field 2 is entry 9 * 2
  // + 3 = 21, and the last entry is 9 * 39 + 8 = 359 of 360.
  runtime::CheckSubscript(file, 0, kFieldTableSlots - 1);
  runtime::CheckSubscript(field, 0, kLargestFieldNumber);
  return entries[static_cast<std::size_t>(kFieldTableSlots * field + file)];
}

std::span<const runtime::DataTable> FieldLayoutTables() { return kLayoutTables; }

// Keeps a running position that starts at 1 and grows by each length. The pairs (4,C), (10,A),
// (0,0) give field 1 at 1, field 2 at 5, and a summary entry of 2 fields and 14 characters.
void ReadFieldLayout(runtime::RunTimeShareBlock& rt, FieldTable& table, int file) {
  table.at(file, 0);  // the slot must exist before anything is read
  int position = 1;
  int n = 0;
  std::int16_t length = runtime::ReadDataInteger(rt);
  // The letter is read together with its length even for the closing pair, so the reader ends up
  // behind the whole "0,0" and not in the middle of it.
  std::string type = runtime::ReadDataString(rt);
  while (length > 0) {
    ++n;
    // A 40th field fails here, before anything is written for it.
    FieldEntry& e = table.at(file, n);
    e.start = static_cast<std::int16_t>(position);
    e.length = length;
    e.type = type.empty() ? ' ' : type[0];
    position += length;
    // Checked before the next round narrows the position to 16 bits. The position is one past the
    // last field, so the longest record accepted is 32766 characters.
    if (position > 32767) runtime::RaiseError(runtime::error::kOverflow, "record of file " + std::to_string(file));
    length = runtime::ReadDataInteger(rt);
    type = runtime::ReadDataString(rt);
  }
  // Written last, once the totals are known. If the read fails part way, the slot keeps its former
  // count and record length, although some of its field entries may already be new.
  table.at(file, 0) = FieldEntry{static_cast<std::int16_t>(n), static_cast<std::int16_t>(position - 1), ' '};
}

void DefineFieldsFile2(runtime::RunTimeShareBlock& rt, FieldTable& table) { DefineFieldsFile(rt, table, 2, "FieldsFile2"); }
void DefineFieldsFile3(runtime::RunTimeShareBlock& rt, FieldTable& table) { DefineFieldsFile(rt, table, 3, "FieldsFile3"); }
void DefineFieldsFile4(runtime::RunTimeShareBlock& rt, FieldTable& table) { DefineFieldsFile(rt, table, 4, "FieldsFile4"); }
void DefineFieldsFile5(runtime::RunTimeShareBlock& rt, FieldTable& table) { DefineFieldsFile(rt, table, 5, "FieldsFile5"); }
void DefineFieldsFile6(runtime::RunTimeShareBlock& rt, FieldTable& table) { DefineFieldsFile(rt, table, 6, "FieldsFile6"); }
void DefineFieldsFile7(runtime::RunTimeShareBlock& rt, FieldTable& table) { DefineFieldsFile(rt, table, 7, "FieldsFile7"); }

int RecordLength(const FieldTable& table, int file) {
  // Slot 10 lies outside the table, so it must be answered before the lookup, which would raise
  // the subscript error.
  if (file == 10) return 50;
  if (file == 8) return 67;
  return table.at(file, 0).length;
}

// Unlike GetField and SetField this does not refuse an unloaded field but returns 0, and for field
// 0 it returns the record length.
int FieldLength(const FieldTable& table, int file, int field) { return table.at(file, field).length; }

std::string GetField(const FieldTable& table, int file, int field, std::string_view record) {
  const FieldEntry& e = DefinedField(table, file, field);
  const std::size_t start = static_cast<std::size_t>(e.start - 1);
  // Starting a substr beyond the end of the text would throw, so a record that stops before the
  // field is handled here. When it stops inside the field, substr shortens the result: field 7-31
  // of a 10-character record gives 4 characters.
  if (start >= record.size()) return {};
  return std::string(record.substr(start, static_cast<std::size_t>(e.length)));
}

void SetField(const FieldTable& table, int file, int field, std::string_view value, std::string& record) {
  const FieldEntry& e = DefinedField(table, file, field);
  const std::size_t start = static_cast<std::size_t>(e.start - 1);
  const std::size_t length = static_cast<std::size_t>(e.length);
  // The whole field must fit even when the value is shorter, and the test comes before the write
  // so that a refused call changes nothing.
  if (start + length > record.size()) {
    // Writing only the part that fits would lose the rest of the value.
    runtime::RaiseError(runtime::error::kIllegalFunctionCall,
                        "field " + std::to_string(field) + " of file " + std::to_string(file) +
                            " lies past the end of a record of " + std::to_string(record.size()) + " characters");
  }
  // The number of characters removed equals the number put in, which keeps the record's length and
  // the positions of all later fields. "XYZ" written over "ABCDEF" leaves "XYZDEF", and an empty
  // value changes nothing.
  record.replace(start, std::min(value.size(), length), value.substr(0, length));
}

void InitRecord(const FieldTable& table, int file, std::string& record) {
  // The record gets its full length first, because SetField refuses fields that lie past the end.
  // The blanks also cover any characters that belong to no field.
  record.assign(static_cast<std::size_t>(RecordLength(table, file)), ' ');
  const int n = FieldCount(table, file);
  for (int f = 1; f <= n; ++f) SetField(table, file, f, runtime::NewFieldBytes(AsRecordField(table.at(file, f))), record);
}

int UnpackRecordFields(const FieldTable& table, int file, std::string_view record, std::span<std::string> texts,
                       std::span<double> numbers, std::span<std::int16_t> integers) {
  const int n = FieldCount(table, file);
  // Field numbers index the arrays directly, so element 0 stays unused and 39 fields need 40
  // elements. The size is made signed before 1 is taken off, so an empty array gives an upper
  // limit of -1 and is refused. Only the array a field really uses is checked, at the moment of
  // use, so elements stored before an error stay stored.
  auto element = [](auto& array, int f) -> auto& {
    runtime::CheckSubscript(f, 0, static_cast<long>(array.size()) - 1);
    return array[static_cast<std::size_t>(f)];
  };
  for (int f = 1; f <= n; ++f) {
    const FieldEntry& e = table.at(file, f);
    const runtime::FieldValue v = runtime::DecodeField(AsRecordField(e), GetField(table, file, f, record));
    switch (e.type) {
      case 'Y': element(integers, f) = v.integer; break;
      case 'D':
        element(integers, f) = v.integer;
        element(texts, f) = v.text;
        break;
      case 'N':
        // Four digits reach 9999 and fit a 16-bit integer, while five could reach 99999 and do
        // not. A caller must look in the array this length selects. FieldsToRecord makes the same
        // split, and the two must change together.
        if (e.length <= 4) {
          element(integers, f) = v.integer;
        } else {
          element(numbers, f) = v.number;
        }
        break;
      case 'Q':
      case 'L': element(numbers, f) = v.number; break;
      // Any letter without a case of its own, including the blank given to an empty type, is
      // handled as text.
      default: element(texts, f) = v.text; break;
    }
  }
  return n;
}

void FieldsToRecord(const FieldTable& table, int file, std::string& record, std::span<const std::string> texts,
                    std::span<const double> numbers, std::span<const std::int16_t> integers) {
  const int n = FieldCount(table, file);
  auto element = [](const auto& array, int f) -> const auto& {
    runtime::CheckSubscript(f, 0, static_cast<long>(array.size()) - 1);
    return array[static_cast<std::size_t>(f)];
  };
  // Fields are written one at a time, so an error at a later field leaves the earlier ones already
  // changed in the record.
  for (int f = 1; f <= n; ++f) {
    const FieldEntry& e = table.at(file, f);
    runtime::FieldValue v;
    switch (e.type) {
      case 'Y':
      // A date is taken from its day number alone. Changing the date text that UnpackRecordFields
      // put in texts has no effect on the record.
      case 'D': v.integer = element(integers, f); break;
      case 'N':
        if (e.length <= 4) {
          v.integer = element(integers, f);
        } else {
          v.number = element(numbers, f);
        }
        break;
      case 'Q':
      case 'L': v.number = element(numbers, f); break;
      default: v.text = element(texts, f); break;
    }
    SetField(table, file, f, runtime::EncodeField(AsRecordField(e), v), record);
  }
}

// The bits are copied, not the value converted. Position 277 carried in a single is a tiny
// fraction, which a numeric conversion would turn into 0.
std::int32_t SwapSingleLong(float x) { return std::bit_cast<std::int32_t>(x); }

std::string DateKey(std::string_view d) {
  const std::string text = runtime::DateToText(runtime::CVI(d));
  // The pieces are taken from fixed places in "MM/DD/YY": year at 6, month at 0, day at 3.
  // "12/31/25" becomes "251231".
  return text.substr(6, 2) + text.substr(0, 2) + text.substr(3, 2);
}

}  // namespace shared
