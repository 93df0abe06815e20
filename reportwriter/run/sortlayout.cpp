/*
 * Lays out a report's sort record by handing out consecutive byte positions and storing them in
 * the model. A fixed part comes first, then the key lengths are summed, then files and their
 * records get slots, and last, for a complex view, the file fields get offsets. Each step
 * continues from the running totals of the one before, so their order fixes the layout.
 */
#include "reportwriter/run/sortlayout.h"

#include <algorithm>
#include <new>

#include "reportwriter/foundation/textutil.h"

int field_storage_size(int data_type, int length) {
  // Keeps the index into the digit tables within 1 to 18, so lengths 0 and 25 read entries 1 and
  // 18.
  const int digits = std::clamp(length, 1, 18);
  switch (data_type) {
    case 13: return 1;
    case 2: case 18: case 21: case 31: case 44: return 2;
    case 3: case 4: case 6: case 14: case 22: case 27: case 34: case 38: return 4;
    case 32: return 6;
    case 5: case 7: case 35: case 39: return 8;
    case 36: return 10;
    // Integer division: length 7 gives 4 bytes here, but 3 for types 19 and 20.
    case 8: return length / 2 + 1;
    case 19: case 20: return length / 2;
    case 29: return unsigned_digit_widths[digits];
    case 30: case 33: return signed_digit_widths[digits];
    default: return length;
  }
}

int sort_record_layout(report_model& m) {
  int counter = 7;
  for (const auto& file : m.file_chain) {
    // Zero means no slot; real slots start above 7.
    file->sort_slot = 0;
    ++counter;
    for (r_node& r : file->records) {
      r.sort_slot = 0;
      ++counter;
    }
  }
  int total = counter;
  for (const auto& key : m.sort_key_list) {
    const field_node& f = *key->field;
    if (f.value_kind == kValueText) {
      total += f.length;
    } else if (f.value_kind == kValueNumber || f.value_kind == kValueComputed) {
      total += f.display_width + 1;
    } else if (f.value_kind == kValueDate) {
      total += 9;
    }
  }
  // Must precede the field loop, which raises total alone.
  m.sort_key_length = static_cast<std::int16_t>(total - counter);
  const auto take = [&](std::int16_t& slot, int bytes) {
    // Slots count without the key bytes, unlike sort_offset. One file with one record and a
    // 20-byte text key gives counter 9, total 29: a linked file gets slot 9, and the first field
    // offset 33.
    slot = static_cast<std::int16_t>(counter);
    counter += bytes;
    total += bytes;
  };
  for (const auto& file : m.file_chain) {
    if (file->linked) {
      take(file->sort_slot, 4);
    } else if (!file->links.empty() && file->links.front().link_mode == 3) {
      take(file->sort_slot, 1);
    }
    for (r_node& r : file->records) {
      if (r.flag1 != 0) take(r.sort_slot, 4);
    }
  }
  m.sort_slot_counter = static_cast<std::int16_t>(counter);
  if (m.complex_view_flag) {
    for (const auto& f : m.field_list) {
      if (field_is_file_field(f->owning_file, f->value_kind, f->date_storage_code,
                              f->data_type) == 0) {
        f->sort_offset = 0;
        continue;
      }
      f->sort_offset = static_cast<std::int16_t>(total);
      // Data types 19 and 20 are carried as their whole length here.
      const bool whole = f->data_type == 19 || f->data_type == 20;
      total += whole ? f->length : field_storage_size(f->data_type, f->length);
    }
  }
  try {
    m.sort_record.assign(static_cast<size_t>(total + 1), 0);
  } catch (const std::bad_alloc&) {
    m.sort_record.clear();
    return -10;
  }
  m.sort_record_length = static_cast<std::int16_t>(total + 1);
  return 1;
}
