// Constant tables: the programs' lists of constants, read in order.
//
// The programs keep lists of constants (the layout tables of their record
// files, among others) as lines of items, and read them one item at a time:
// RestoreData(label) moves the read position to the first item of the table
// with that label, ReadDataInteger and ReadDataString take the next item.
// Reading goes on from one table into the next in the order the program
// registered them, as the language read its constant lines.
//
// A table is kept as text, exactly as written in the program's lines:
//
//   "  6,A\n"
//   " 25,A\n"
//   ...
//   "  0,0\n"
//
// Items are separated by commas or line ends; a line that holds nothing adds
// no item, and nothing between two commas (or after a last comma) is an empty
// item. Blanks around an item are not part of it; an item in double quotes
// keeps its blanks and commas. An empty item read as an integer is 0. Errors
// are run-time errors (error_trap.h): an unknown label 5, a read past the last
// table 4 (out of data), an integer item that is not a number 2, one that
// rounds to a value outside -32768..32767 6.

#ifndef HTA_RUNTIME_DATA_TABLES_H_
#define HTA_RUNTIME_DATA_TABLES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runtime {

struct RunTimeShareBlock;

struct DataTable {
  std::string_view label;
  std::string_view text;
};

// The program's tables and the read position.
// REQUIRES: the tables outlive the reader (they are the program's constants).
struct DataTableReader {
  std::span<const DataTable> tables;
  std::size_t table = 0;     // index of the table being read
  std::size_t offset = 0;    // next character of its text
  bool after_comma = false;  // an item follows even if the line ends here
};

// Registers the program's tables and positions at the first item of the
// first one.
void UseDataTables(RunTimeShareBlock& rt, std::span<const DataTable> tables);

void RestoreData(RunTimeShareBlock& rt, std::string_view label);
std::int16_t ReadDataInteger(RunTimeShareBlock& rt);
std::string ReadDataString(RunTimeShareBlock& rt);

}  // namespace runtime

#endif  // HTA_RUNTIME_DATA_TABLES_H_
