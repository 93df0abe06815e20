/*
 * Reworks a transaction record inside its file's buffer so that the field list can read it, and
 * adds its amount to the balance fields. transaction_record_view drives this by the type letter in
 * buffer byte 2: some types keep their layout, A to F are rearranged, and P, X, Y and Z only feed
 * balances. The steps share the record buffer and the fields' no_print flags, so their order
 * matters: text is read before bytes are overwritten, and fields are hidden before the filled ones
 * are shown again. Record offsets are two less than buffer offsets.
 */
#include "reportwriter/run/transview.h"

#include <algorithm>
#include <cstring>

#include "reportwriter/foundation/datetime.h"
#include "reportwriter/run/fieldlocate.h"

namespace {

// Buffer offsets a 78-byte record fills.
constexpr int kViewBufferBytes = kTransactionLong + 2;

// Indexed by type letter less 'A'. The longest name has 12 characters, which with its ending zero
// just fills the 13 buffer bytes 3-15 kept for it.
const char* const kTypeNames[6] = {"ADJUSTMENT", "MISC. CHG.", "CREDIT",
                                   "EARLY PMT",  "MISC. CREDIT", "FREIGHT"};

template <typename F>
void each_field_of(report_model& m, const file_node& file, F&& f) {
  for (auto& node : m.field_list) {
    if (node->owning_file == file.file_id) f(*node);
  }
}

field_node* long_text_field(report_model& m, const file_node& file) {
  for (auto& node : m.field_list) {
    if (node->owning_file == file.file_id && node->data_type == 10 && node->record_number == 4) {
      return node.get();
    }
  }
  return nullptr;
}

// Values are extracted before the test is asked, so it can judge the current record; without a
// test the record is taken.
bool takes_record(const transaction_selection& s) {
  if (s.extract_values) s.extract_values();
  return !s.selected || s.selected();
}

// Makes the buffer hold a whole 78-byte record: the bytes past the stored
// record become blanks, so that nothing of an earlier record shows.
void widen_to_long_record(file_node& file) {
  std::vector<unsigned char>& b = file.record_buffer;
  // Byte 0 holds the record's length, so this must run before a caller raises that byte to the
  // long length, or stale bytes would count as stored.
  const std::size_t stored = std::min<std::size_t>(b.size(), static_cast<std::size_t>(b[0]) + 2);
  if (b.size() < static_cast<std::size_t>(kViewBufferBytes)) b.resize(kViewBufferBytes, ' ');
  std::fill(b.begin() + static_cast<long>(stored), b.begin() + kViewBufferBytes, ' ');
}

// Buffer bytes from..to (inclusive) := the bytes from source on, within the
// 78-byte record.
void move_bytes(file_node& file, int from, int to, int source) {
  std::vector<unsigned char>& b = file.record_buffer;
  for (int i = from; i <= to && i < kViewBufferBytes; ++i) b[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(source + i - from)];
}

}  // namespace

// On entry day is a day of the year counted from 0, so 31 is passed on as 32; on return it is the
// day of the month.
void day_of_year_to_date(int& month, int& day, int year) {
  int d = day + 1;
  day_of_year_to_month_day(month, d, year);
  day = d;
}

// Undoes a bias on a little-endian 32-bit number by inverting its top bit: 64 00 00 80 becomes
// 100. An offset whose four bytes do not fit in the buffer gives 0.
amount biased_amount_from_record(const file_node& file, int offset) {
  const std::size_t at = static_cast<std::size_t>(offset) + 2;
  if (offset < 0 || at + 4 > file.record_buffer.size()) return make_amount(false, 0);
  const unsigned char* b = file.record_buffer.data() + at;
  const std::uint32_t v = (static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24) ^
                          0x80000000u;
  amount a{};
  amount_from_long(static_cast<std::int32_t>(v), a);
  return a;
}

void load_long_text_from_record(report_model& m, file_node& file, int offset, int length) {
  field_node* f = long_text_field(m, file);
  if (f == nullptr) return;
  f->no_print = 0;
  if (!f->text_value || f->text_buffer_size <= 0) return;
  std::string& text = *f->text_value;
  // Blanking the whole text first keeps a shorter text from showing the tail of an earlier one.
  text.assign(static_cast<std::size_t>(f->text_buffer_size), ' ');
  const std::vector<unsigned char>& b = file.record_buffer;
  const int record_end = b.empty() ? 0 : std::min<int>(static_cast<int>(b.size()), b[0] + 2);
  const int start = offset + 2;
  // The copy is cut to the shortest of the length asked for, the text buffer and what is left of
  // the stored record.
  const int n = std::clamp(std::min({length, f->text_buffer_size - 0, record_end - start}), 0,
                           static_cast<int>(text.size()));
  if (start >= 0 && n > 0) std::memcpy(text.data(), b.data() + start, static_cast<std::size_t>(n));
}

void set_variant_fields_hidden(report_model& m, const file_node& file, bool hidden) {
  each_field_of(m, file, [&](field_node& f) {
    if (f.record_number > 2) f.no_print = hidden ? 1 : 0;
  });
}

// The position is one less than the buffer offset: 15 shows the field whose value starts at buffer
// byte 16.
void show_field_at_position(report_model& m, const file_node& file, int position) {
  each_field_of(m, file, [&](field_node& f) {
    if (f.value_position == position + 1) f.no_print = 0;
  });
}

void build_transaction_view(report_model& m, file_node& file, char type) {
  widen_to_long_record(file);
  std::vector<unsigned char>& b = file.record_buffer;
  // Must come first: the text starts at buffer byte 16, which the next line overwrites.
  load_long_text_from_record(m, file, 14, 10);
  b[16] = b[3];
  show_field_at_position(m, file, 15);
  // The amount moves from buffer bytes 4-7 to 67-70, where a read at record offset 65 finds it.
  move_bytes(file, 67, 70, 4);
  show_field_at_position(m, file, 66);
  move_bytes(file, 71, 82, 8);  // the record ends at offset 79
  show_field_at_position(m, file, 70);
  show_field_at_position(m, file, 76);
  // Replaces the byte that the move above has just put at offset 79.
  b[79] = b[26];
  show_field_at_position(m, file, 78);
  // Bytes 3-15 can be cleared only now that their contents have been copied to their new places.
  std::fill(b.begin() + 3, b.begin() + 16, ' ');
  const char* name = kTypeNames[type - 'A'];
  std::memcpy(b.data() + 3, name, std::strlen(name) + 1);
  show_field_at_position(m, file, 2);
}

void add_to_balance_field(rw_program& p, report_model& m, const amount& a, field_node& field) {
  amount_add(field.value, a, field.value);
  for (auto& item : m.break_item_list) {
    // Totals keep their own saved copy of the field's value, so each one for this field is saved
    // again after the addition.
    for (auto& total : item->totals) {
      if (total->field == &field) save_field_value(p, m, field, total->value_buffer);
    }
  }
}

void add_amount_to_total_fields(rw_program& p, report_model& m, file_node& file, int offset,
                                const transaction_selection& selection) {
  if (!takes_record(selection)) return;
  const amount a = biased_amount_from_record(file, offset);
  each_field_of(m, file, [&](field_node& f) {
    if (f.data_type == 11 && f.record_number == 3) add_to_balance_field(p, m, a, f);
  });
}

// The type letter picks the balances: X, Y and Z add to fields of record number 1, P to those of
// 2, and all four to those of 3. A record the selection refuses changes none.
void accumulate_balance_record(rw_program& p, report_model& m, file_node& file, char type,
                               const transaction_selection& selection) {
  if (!takes_record(selection)) return;
  const amount a = biased_amount_from_record(file, 2);
  const bool xyz = type == 'X' || type == 'Y' || type == 'Z';
  each_field_of(m, file, [&](field_node& f) {
    if (f.data_type != 11) return;
    if ((f.record_number == 1 && xyz) || (f.record_number == 2 && type == 'P') ||
        f.record_number == 3) {
      add_to_balance_field(p, m, a, f);
    }
  });
}

int transaction_record_view(rw_program& p, report_model& m, file_node& file,
                            const transaction_selection& selection) {
  std::vector<unsigned char>& b = file.record_buffer;
  if (b.size() < 3) return 1;
  const int length = b[0];
  // A record of another length is left untouched and still returns 1.
  if (length != kTransactionLong && length != kTransactionShort) return 1;
  if (b.size() < static_cast<std::size_t>(length) + 2) widen_to_long_record(file);
  const char type = static_cast<char>(b[2]);
  switch (type) {
    case 'N': case 'Q': case 'R': case 'S':
      add_amount_to_total_fields(p, m, file, 65, selection);
      load_long_text_from_record(m, file, 15, 20);
      set_variant_fields_hidden(m, file, false);
      return 1;
    default:
      break;
  }
  // Hiding comes first because the steps below show again just the fields they fill.
  set_variant_fields_hidden(m, file, true);
  switch (type) {
    case 'M':
      // The text is everything after the type letter, read while byte 0 still holds the stored
      // length.
      load_long_text_from_record(m, file, 1, length - 1);
      widen_to_long_record(file);
      b[0] = kTransactionLong;
      return 1;
    case 'A': case 'B': case 'C': case 'D': case 'E': case 'F':
      build_transaction_view(m, file, type);
      // The amount can be added only after the view is built, since that puts it at offset 65.
      add_amount_to_total_fields(p, m, file, 65, selection);
      b[0] = kTransactionLong;
      return 1;
    case 'P': case 'X': case 'Y': case 'Z':
      // These records are not rearranged, so their amount is read at offset 2; -1 sets them apart
      // from the records given a view.
      accumulate_balance_record(p, m, file, type, selection);
      return -1;
    default:
      return -1;
  }
}
