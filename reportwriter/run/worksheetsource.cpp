/*
 * Turns the cell records of a worksheet, in whatever order they were written, into one record per
 * row for the report model. The first call for a row passes once over the file from the reader's
 * current position and indexes the cells by row; after that, each cell is read again at its
 * indexed position. Skipping and reading rows advance the same index, so they can be mixed. All
 * reading goes through the reader's one buffer, which is refilled when it no longer matches the
 * position.
 */
#include "reportwriter/run/worksheetsource.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Relies on the four cell opcodes being consecutive, 13 to 16.
bool is_cell(int opcode) { return opcode >= kWorksheetInteger && opcode <= kWorksheetFormula; }

// Loads the buffer afresh from the reader's position. A failed read, or a reader without a read
// function, leaves filled at 0 and so looks like the end of the file.
void refill(worksheet_reader& r) {
  std::memset(r.buffer, 0xFE, sizeof r.buffer);
  r.buffer_start = r.position;
  r.offset = 0;
  const int got = r.read_at ? r.read_at(r.position, r.buffer, kWorksheetBufferBytes) : -1;
  r.filled = got > 0 ? got : 0;
}

std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Indexes the cell records from the reader's position to the end, by row;
// cells of one row keep the order they were written in.
void index_cells(worksheet_reader& r) {
  // Set before the pass, so a file without cells is not searched again at each call.
  r.indexed = true;
  r.cells.clear();
  r.next_cell = 0;
  std::vector<unsigned char> data;
  for (;;) {
    // Taken before the read, because the index needs the position of the header.
    const std::int64_t at = r.position;
    const int opcode = read_worksheet_record(r, data);
    if (opcode == kWorksheetEof) break;
    // The row number is in data bytes 3 and 4, so a shorter record cannot be placed in a row and
    // is left out.
    if (is_cell(opcode) && data.size() >= 5) r.cells.push_back({u16(data.data() + 3), at});
  }
  std::stable_sort(r.cells.begin(), r.cells.end(),
                   [](const worksheet_cell& a, const worksheet_cell& b) { return a.row < b.row; });
}

}  // namespace

worksheet_reader dos_worksheet_reader(dos_file_layer& dos, int handle) {
  worksheet_reader r;
  // The DOS layer is captured by reference and must outlive the reader. Each read seeks first, so
  // it does not depend on where the handle was left.
  r.read_at = [&dos, handle](std::int64_t position, void* buffer, int count) {
    if (file_seek(dos, handle, position, 0) < 0) return -1;
    return file_read(dos, handle, buffer, count);
  };
  return r;
}

int worksheet_buffered_read(worksheet_reader& r, unsigned char* destination, int n) {
  if (n <= 0) return 0;
  // Callers may jump by setting the position alone; the mismatch with the buffer is noticed here.
  if (r.buffer_start < 0 || r.buffer_start + r.offset != r.position) refill(r);
  // Only a completely filled buffer can have more of the file after it. With offset 1000 and 37
  // bytes wanted, the 24 unread bytes move to the front and up to 1000 new ones follow.
  if (r.offset + n >= kWorksheetBufferBytes && r.filled == kWorksheetBufferBytes) {
    // Moves the unread rest to the start and reads on after it.
    const int rest = r.filled - r.offset;
    std::memmove(r.buffer, r.buffer + r.offset, static_cast<std::size_t>(rest));
    std::memset(r.buffer + rest, 0xFE, sizeof r.buffer - static_cast<std::size_t>(rest));
    r.buffer_start = r.position;
    r.offset = 0;
    const int got = r.read_at(r.position + rest, r.buffer + rest, kWorksheetBufferBytes - rest);
    r.filled = rest + (got > 0 ? got : 0);
  }
  const int available = r.filled - r.offset;
  const int count = std::min(n, available);
  if (count <= 0) return 0;
  std::memcpy(destination, r.buffer + r.offset, static_cast<std::size_t>(count));
  r.offset += count;
  r.position += count;
  if (count < n && r.filled == kWorksheetBufferBytes) {
    // A request longer than the buffer: the rest straight from the file.
    const int got = r.read_at(r.position, destination + count, n - count);
    if (got > 0) {
      r.position += got;
      // The position is now past what the buffer holds, so the next call must refill it.
      r.buffer_start = -1;
      return count + got;
    }
  }
  return count;
}

int read_worksheet_record(worksheet_reader& r, std::vector<unsigned char>& data) {
  unsigned char header[4];
  if (worksheet_buffered_read(r, header, 4) != 4) return kWorksheetEof;
  const int opcode = u16(header);
  const int length = u16(header + 2);
  // The length comes from the file and may be less than a cell needs; callers have to check the
  // size before they use the bytes.
  data.resize(static_cast<std::size_t>(length));
  if (length > 0 && worksheet_buffered_read(r, data.data(), length) != length) {
    return kWorksheetEof;
  }
  return opcode;
}

void unread_worksheet_record(worksheet_reader& r, int length) {
  // The 4 is the record header: a record with 9 data bytes moves back 13.
  r.position -= length + 4;
  if (r.position < 0) r.position = 0;
  r.offset -= length + 4;
  // The record began before the present buffer, so the buffer is given up and the next read fills
  // it again.
  if (r.offset < 0) {
    r.offset = 0;
    r.buffer_start = -1;
  }
}

// A value starts at data byte 5, after the column and row numbers, and a label's text one byte
// later. The size is then cut to what the record has: a NUMBER of 9 bytes gives 4 instead of 8,
// and a label of 5 bytes gives 0 and not -1.
void worksheet_cell_size(int opcode, int length, int* size, int* data_type, int* data_offset) {
  *size = 0;
  *data_type = 0;
  *data_offset = 5;
  switch (opcode) {
    case kWorksheetInteger:
      *size = 2;
      *data_type = 2;
      break;
    case kWorksheetNumber:
    case kWorksheetFormula:
      *size = 8;
      *data_type = 5;
      break;
    case kWorksheetLabel:
      *data_offset = 6;
      *size = length - 6;
      break;
    default:
      break;
  }
  // Never past the record's data.
  *size = std::clamp(*size, 0, std::max(length - *data_offset, 0));
}

int find_first_cell(worksheet_reader& r) {
  std::vector<unsigned char> data;
  for (;;) {
    const int opcode = read_worksheet_record(r, data);
    if (opcode == kWorksheetEof) return -1;
    if (is_cell(opcode)) {
      // Steps back so that the next read delivers this cell and not the one after it.
      unread_worksheet_record(r, static_cast<int>(data.size()));
      return 1;
    }
  }
}

int skip_worksheet_row(worksheet_reader& r) {
  if (!r.indexed) index_cells(r);
  if (r.next_cell >= r.cells.size()) return -1;
  // A row is a run of index entries with one row number. Worksheet rows without cells have no
  // entries and do not count as skipped.
  const std::uint16_t row = r.cells[r.next_cell].row;
  while (r.next_cell < r.cells.size() && r.cells[r.next_cell].row == row) ++r.next_cell;
  return 1;
}

int read_worksheet_row(report_model& m, file_node& file, worksheet_reader& r) {
  if (!r.indexed) index_cells(r);
  if (r.next_cell >= r.cells.size()) return -1;

  // Every field of the file starts the row without a value.
  for (auto& f : m.field_list) {
    if (f->owning_file != file.file_id) continue;
    f->text_value.reset();
    f->text_buffer_size = 0;
    f->data_type = 0;
  }

  const std::uint16_t row = r.cells[r.next_cell].row;
  std::vector<unsigned char> data;
  // If two cells name the same row and column, the one written later wins, since the index keeps
  // their order.
  for (; r.next_cell < r.cells.size() && r.cells[r.next_cell].row == row; ++r.next_cell) {
    r.position = r.cells[r.next_cell].position;
    const int opcode = read_worksheet_record(r, data);
    // A record that can no longer be read comes back as EOF; its field then stays without a value.
    if (!is_cell(opcode)) continue;
    const int length = static_cast<int>(data.size());
    int size = 0, type = 0, offset = 0;
    worksheet_cell_size(opcode, length, &size, &type, &offset);
    // The file counts columns from 0 and field positions count from 1.
    const int column = u16(data.data() + 1) + 1;
    const char* value = reinterpret_cast<const char*>(data.data()) + offset;
    for (auto& f : m.field_list) {
      if (f->owning_file != file.file_id || f->value_position != column) continue;
      f->data_type = static_cast<std::int16_t>(type);
      f->text_buffer_size = static_cast<std::int16_t>(size);
      f->text_value = std::make_shared<std::string>(value, static_cast<std::size_t>(size));
    }
    // A child whose link takes this column gets the value as its key.
    for (auto& child : m.file_chain) {
      if (child->parent != &file || child->links.empty()) continue;
      if (child->links.front().parent_position != column) continue;
      // The last byte, a label's NUL, is not part of the key. "Bolts" has size 6, gives 5, and is
      // cut to 4 by a 4-byte key buffer.
      const int key = std::min<int>(std::max(size - 1, 0), static_cast<int>(child->key_buffer.size()));
      std::memcpy(child->key_buffer.data(), value, static_cast<std::size_t>(key));
      // The rest of the key buffer is not cleared, so this length tells which bytes belong to the
      // key.
      child->key_buffer_length = static_cast<std::int16_t>(key);
    }
  }
  return 1;
}
