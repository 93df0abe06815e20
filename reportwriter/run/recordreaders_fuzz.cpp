// Fuzz target for the run side's record readers: any bytes, taken as a
// worksheet file, a transaction record or a field's stored bytes of every
// data type and date code, must be read (or refused) without reading or
// writing outside a buffer. The first byte picks what the rest is taken for.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "reportwriter/design/reportmodel.h"
#include "reportwriter/run/extract.h"
#include "reportwriter/run/fieldlocate.h"
#include "reportwriter/run/transview.h"
#include "reportwriter/run/worksheetsource.h"

namespace {

// The field belongs to file 1, the id AddFile gives, so the two must be used on the same model.
// The list owns the node through a unique_ptr, so the returned pointer stays good as more fields
// are added.
field_node* AddField(report_model& m, int type, int record_number, int position, int length,
                     int kind) {
  auto f = std::make_unique<field_node>();
  f->owning_file = 1;
  f->data_type = static_cast<std::int16_t>(type);
  f->record_number = static_cast<std::int16_t>(record_number);
  f->value_position = position;
  f->length = static_cast<std::int16_t>(length);
  f->display_width = static_cast<std::int16_t>(length);
  f->value_kind = static_cast<std::int16_t>(kind);
  m.field_list.push_back(std::move(f));
  return m.field_list.back().get();
}

// The view's file 1 of that kind, its record present.
file_node* AddFile(report_model& m, int kind) {
  file_node* file = append_file_node(m);
  file->file_id = 1;
  file->file_kind = static_cast<std::int16_t>(kind);
  file->record_present = 1;
  return file;
}

void Worksheet(const std::string& bytes) {
  rw_program p;
  report_model m;
  file_node* file = AddFile(m, 4);
  for (int column = 1; column <= 4; ++column) {
    AddField(m, 0, 0, column, 8, column == 1 ? kValueText : kValueNumber);
  }
  file_node* child = append_file_node(m);
  child->file_id = 2;
  child->parent = file;
  child->links.emplace_back();
  child->links.front().parent_position = 2;
  child->key_buffer.assign(6, 0);
  worksheet_reader r;
  // Keeps the reader inside the input: a position outside it gives 0, and a request past the end
  // is cut short. With 10 bytes, position 6 and count 8, it copies 4 bytes and returns 4.
  r.read_at = [&bytes](std::int64_t position, void* buffer, int count) {
    if (position < 0 || position >= static_cast<std::int64_t>(bytes.size())) return 0;
    const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count),
                                                         bytes.size() - static_cast<std::size_t>(position)));
    std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(n));
    return n;
  };
  std::string text;
  // The cap of 64 rows bounds the time one input can take; any result but 1 ends the loop sooner.
  for (int rows = 0; rows < 64 && read_worksheet_row(m, *file, r) == 1; ++rows) {
    extract_record_values(p, m);
    for (auto& f : m.field_list) field_value_text(p, m, *f, text);
  }
}

void Transaction(const std::string& bytes) {
  rw_program p;
  report_model m;
  file_node& f = *AddFile(m, 14);
  field_node* text = AddField(m, 10, 4, 1, 20, kValueText);
  // The first byte modulo 90 gives a buffer size of 0 to 89, so 200 gives 20, and the text is made
  // just as long to agree with it. That byte is left out of the record below.
  text->text_buffer_size = static_cast<std::int16_t>(bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 90);
  text->text_value = std::make_shared<std::string>(static_cast<std::size_t>(text->text_buffer_size), ' ');
  for (int r = 1; r <= 3; ++r) AddField(m, 11, r, 0, 8, kValueNumber);
  AddField(m, 0, 3, 40, 10, kValueText);
  f.record_buffer.assign(bytes.begin() + (bytes.empty() ? 0 : 1), bytes.end());
  transaction_record_view(p, m, f);
}

void Values(const std::string& bytes) {
  // Four header bytes are read below, so shorter input is dropped here. Byte 0 picks the file
  // kind, byte 1 a position of 1 to 24 and byte 2 a length of 0 to 23.
  if (bytes.size() < 4) return;
  rw_program p;
  report_model m;
  const int kinds[] = {1, 4, 14, 15, 17, 20, 22, 25, 37, 46, 47, 49};
  file_node* file = AddFile(m, kinds[static_cast<unsigned char>(bytes[0]) % std::size(kinds)]);
  file->kind_parameters[0] = ',';
  file->record_buffer.assign(bytes.begin() + 4, bytes.end());
  file->record_length = static_cast<std::int16_t>(file->record_buffer.size());
  const char codes[] = "123456789BCDY7";
  for (int type = 0; type <= 50; ++type) {
    field_node* f = AddField(m, type, 0, static_cast<unsigned char>(bytes[1]) % 24 + 1,
                             static_cast<unsigned char>(bytes[2]) % 24, kValueNumber);
    // Byte 3 is split by bits: 0x2D gives 5 decimals, occurrence 1 and element size 1.
    f->decimal_places = static_cast<std::int16_t>(bytes[3] & 7);
    f->occurrences = 3;
    f->occurrence_index = static_cast<std::int16_t>((bytes[3] >> 3) & 3);
    f->element_size = static_cast<std::int16_t>(bytes[3] >> 5);
    field_node* d = AddField(m, type % 20, 0, f->value_position, f->length, kValueDate);
    // sizeof counts the closing NUL, so one less keeps the index within the 14 codes; type 15
    // wraps round to the second one, '2'.
    d->date_storage_code = codes[type % (sizeof codes - 1)];
    std::memcpy(d->date_picture, "Y2M2D2", 6);
  }
  extract_record_values(p, m);
  std::string text;
  for (auto& f : m.field_list) field_value_text(p, m, *f, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The byte that picks the target is not passed on, so a one-byte input reaches the chosen
  // function as an empty string.
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      Worksheet(rest);
      break;
    case 1:
      Transaction(rest);
      break;
    default:
      Values(rest);
      break;
  }
  return 0;
}
