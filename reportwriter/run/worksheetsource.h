// Worksheet files (Lotus 1-2-3 .wks/.wk1, file kind 4) as a data source: each
// worksheet row is one record, and each cell whose column matches a field's
// position gives that field its value and data type (INTEGER 2, NUMBER and
// FORMULA 5, LABEL 0).
//
// What a caller may rely on:
// - A row is one record whatever order its cells were written in: the cells
//   of a file written column by column are gathered by row, rows in
//   ascending order.
// - The end of the file is where its bytes end (or its EOF record): no cell
//   contents, whatever bytes they hold, end the reading early.
// - Every row starts the fields of the file empty: a field without a cell
//   in the row has no value (data type 0, no buffer) and reads as blank or
//   0, never as the previous row's value.
// - A cell record shorter than its kind needs gives only the bytes it has.

#ifndef REPORTWRITER_RUN_WORKSHEETSOURCE_H_
#define REPORTWRITER_RUN_WORKSHEETSOURCE_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "reportwriter/design/reportmodel.h"
#include "reportwriter/foundation/dosfile.h"

inline constexpr int kWorksheetEof = 1;
inline constexpr int kWorksheetInteger = 13;
inline constexpr int kWorksheetNumber = 14;
inline constexpr int kWorksheetLabel = 15;
inline constexpr int kWorksheetFormula = 16;
inline constexpr int kWorksheetBufferBytes = 1024;

struct worksheet_cell {
  std::uint16_t row = 0;
  std::int64_t position = 0;  // of the record's header
};

// The reading state of one worksheet file.
struct worksheet_reader {
  // Reads up to count bytes at a file position: the bytes read, 0 at the
  // end, negative on failure.
  std::function<int(std::int64_t position, void* buffer, int count)> read_at;
  std::int64_t position = 0;  // where the next read starts

  // The buffered read's 1024 bytes: bytes not filled from the file hold 0xFE.
  unsigned char buffer[kWorksheetBufferBytes];
  int offset = 0;
  int filled = 0;               // bytes of the buffer that came from the file
  std::int64_t buffer_start = -1;  // file position of buffer[0]; -1 empty

  // The cells of the rows not yet read, in row order.
  bool indexed = false;
  std::vector<worksheet_cell> cells;
  std::size_t next_cell = 0;
};

// A reader of a file opened through the DOS layer.
worksheet_reader dos_worksheet_reader(dos_file_layer& dos, int handle);

// Up to n bytes from the reader's position into destination; the bytes
// delivered (fewer at the end of the file), 0 at the end.
int worksheet_buffered_read(worksheet_reader& r, unsigned char* destination, int n);

// The next record's opcode with its data; 1 (EOF) at the end or on a short
// read.
int read_worksheet_record(worksheet_reader& r, std::vector<unsigned char>& data);

// Moves back over a record of that data length just read.
void unread_worksheet_record(worksheet_reader& r, int length);

// Size, field data type and data offset of a cell's value by its opcode.
void worksheet_cell_size(int opcode, int length, int* size, int* data_type, int* data_offset);

// Moves to the first cell record: 1, or -1 when the file holds none.
int find_first_cell(worksheet_reader& r);

// Passes over the next row (the leading rows a view skips): 1, or -1 at the
// end.
int skip_worksheet_row(worksheet_reader& r);

// Reads the next row into the fields of the file (and the key buffers of
// the files linked below it whose first link takes a column of it): 1, or
// -1 at the end.
int read_worksheet_row(report_model& m, file_node& file, worksheet_reader& r);

#endif  // REPORTWRITER_RUN_WORKSHEETSOURCE_H_
