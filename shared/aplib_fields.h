// The field table and record-field access of the accounts payable records.
//
// The accounts payable files (options, vendors, alternate addresses, auto
// invoices, invoices, invoice detail) are never cut by hand-written
// positions: at start-up a program loads the field table from the library's
// six layout tables, and every read and write of a field goes through the
// accessors here, which look up the field's start, length and type letter.
//
// Records are byte strings of fixed length. How a field is stored follows its
// type letter (runtime/record_fields.h holds these rules):
//   C, A, I  text, blank-padded              new record: blanks
//   Y        one character "Y" or "N"         "N"
//   D        2-byte day number (dates.h)      day number 0
//   N        decimal digits, zero-padded      all "0"
//   Q        8-byte double                    0.0
//   L        4-byte record position           blanks
//
// A caller may assume: entry (0, s) holds the field count and the record
// length of slot s once its layout is loaded; field positions count from 1.
// Slots and fields outside the table (slot 0-8, field 0-39) are run-time
// error 9; a field that is not in the table, or does not lie inside the
// record it is written to, is run-time error 5 (error_trap.h).

#ifndef HTA_SHARED_APLIB_FIELDS_H_
#define HTA_SHARED_APLIB_FIELDS_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/data_tables.h"
#include "runtime/numbers.h"
#include "runtime/record_fields.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

inline constexpr int kFieldTableSlots = 9;   // file slots 0 to 8
inline constexpr int kLargestFieldNumber = 39;

// One entry of the field table. For field 0: start = the number of fields of
// the file, length = its record length.
struct FieldEntry {
  std::int16_t start = 0;
  std::int16_t length = 0;
  char type = ' ';
};

// The field table of one program, entries indexed 9 * field + slot.
struct FieldTable {
  std::array<FieldEntry, kFieldTableSlots * (kLargestFieldNumber + 1)> entries{};

  // REQUIRES: 0 <= file <= 8 and 0 <= field <= 39, else run-time error 9.
  FieldEntry& at(int file, int field);
  const FieldEntry& at(int file, int field) const;
};

// The six layout tables, as text tables (data_tables.h), labelled
// "FieldsFile2" to "FieldsFile7". Each line is one (length, type letter)
// pair of the file's fields in order; "  0,0" ends the table.
std::span<const runtime::DataTable> FieldLayoutTables();

// Reads (length, type) pairs from the program's current table position until
// a length of 0 or less, and fills fields 1 to n of slot `file` and entry
// (0, file) := (n, record length). Fields past 39 are run-time error 9.
void ReadFieldLayout(runtime::RunTimeShareBlock& rt, FieldTable& table, int file);

// Each loads the layout of its own slot from the library's layout tables.
// The program's own table read position is left as it was.
void DefineFieldsFile2(runtime::RunTimeShareBlock& rt, FieldTable& table);
void DefineFieldsFile3(runtime::RunTimeShareBlock& rt, FieldTable& table);
void DefineFieldsFile4(runtime::RunTimeShareBlock& rt, FieldTable& table);
void DefineFieldsFile5(runtime::RunTimeShareBlock& rt, FieldTable& table);
void DefineFieldsFile6(runtime::RunTimeShareBlock& rt, FieldTable& table);
void DefineFieldsFile7(runtime::RunTimeShareBlock& rt, FieldTable& table);

// The record length of slot `file`: 50 for slot 10 (G/L transfers) and 67
// for slot 8 (job-cost transfers), whatever the table holds; otherwise the
// length member of entry (0, file).
int RecordLength(const FieldTable& table, int file);

int FieldLength(const FieldTable& table, int file, int field);

// The field's characters. A record shorter than the field's end gives only
// the characters it has (none when it ends before the field starts).
std::string GetField(const FieldTable& table, int file, int field, std::string_view record);

// Overwrites the field with `value`; the record keeps its length. At most the
// field's length is written, and a shorter value replaces only as many
// characters as it has, leaving the rest of the field as it was: callers
// pass values of the full field length (padded text, ZeroPad digits, the
// 2-, 4- or 8-byte encodings).
// REQUIRES: the record holds the whole field, else run-time error 5 and the
// record is unchanged.
void SetField(const FieldTable& table, int file, int field, std::string_view value, std::string& record);

// record := a new record of slot `file`: blanks of the record length, each
// field set as the new-record column above says.
void InitRecord(const FieldTable& table, int file, std::string& record);

// Stores every field f of the record into element f of the array its type
// letter names (C, A, I: texts; Y: integers, -1 for "Y" else 0; D: integers
// the day number and texts the date text; N: integers when at most 4
// characters long, else numbers; Q and L: numbers) and returns the field
// count. Elements of the other arrays are left alone.
// REQUIRES: each array has more elements than the field count (error 9).
int UnpackRecordFields(const FieldTable& table, int file, std::string_view record, std::span<std::string> texts,
                       std::span<double> numbers, std::span<std::int16_t> integers);

// The inverse of UnpackRecordFields: every field f of the record written
// from element f of the array its type letter names (the same arrays), by
// the field's byte rule; the bytes outside the fields are left alone.
// REQUIRES: as UnpackRecordFields.
void FieldsToRecord(const FieldTable& table, int file, std::string& record, std::span<const std::string> texts,
                    std::span<const double> numbers, std::span<const std::int16_t> integers);

// The 4 bytes of a single-precision value taken as a 32-bit integer: the
// record position an L field held, carried in a single.
std::int32_t SwapSingleLong(float x);

// Zero-padded digits of a number field (numbers.h has the one rule).
using runtime::ZeroPad;
using runtime::ZeroPadNumber;

// The date text of a D field as the screens and reports show it: "MM/DD/YY",
// except that day 0, the empty date of the accounts payable records, shows
// as 8 blanks (as do the day numbers that have no date text).
using runtime::FieldDateText;

// The sortable form of a 2-byte date field used in keys: year, month and
// day, two digits each, from its "MM/DD/YY" text. A day number that has no
// date text (the empty date) gives 6 blanks.
std::string DateKey(std::string_view d);

}  // namespace shared

#endif  // HTA_SHARED_APLIB_FIELDS_H_
