/*
 * Finds the stored bytes of a field's value and turns them into text or into a saved copy for
 * later comparison. locate_field tries its sources in a fixed order: the sort record, the field's
 * own value, a worksheet cell, then the file's buffer, where record part, value position and
 * occurrence move the place on. Places that are found go through bounded, which cuts them to their
 * buffer. field_value_text formats the located bytes; saving and comparing use that text, or the
 * amount itself for numbers and dates. A located pointer lies in a buffer the model or field owns,
 * so it holds only until that buffer changes.
 */
#include "reportwriter/run/fieldlocate.h"

#include <algorithm>
#include <cstring>

#include "reportwriter/foundation/textutil.h"

namespace {

// Indexed by digits - 1. The two tables differ where the sign bit costs a byte: 7 digits reach
// 9,999,999, which fits 24 bits, so 3 bytes serve unsigned but 4 are needed signed.
constexpr int kUnsignedWidths[18] = {1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 6, 7, 7, 8, 8};
constexpr int kSignedWidths[18] = {1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8};

// A stretch of bytes a field may be found in, and the place in it.
struct span {
  const unsigned char* begin = nullptr;
  std::int64_t size = 0;
  // An offset from begin, not yet checked: it may be negative or past size while locate_field adds
  // to it, and bounded judges the final place.
  std::int64_t at = 0;
};

span of(const unsigned char* data, std::size_t size) {
  return {data, static_cast<std::int64_t>(size), 0};
}
span of(const std::string& s) {
  return of(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}
span of(const std::vector<unsigned char>& v) { return of(v.data(), v.size()); }

// The located field, cut to the bytes the span holds.
located_field bounded(const span& s, std::int64_t length, bool from_sort, int kind) {
  located_field out;
  out.from_sort_record = from_sort;
  out.file_kind = kind;
  // A start exactly at the end, or a length of 0 or less inside the buffer, gives a non-null
  // pointer with length 0. Callers must therefore look at length as well as data.
  if (s.begin == nullptr || s.at < 0 || s.at >= s.size || length <= 0) {
    // A value that starts outside its buffer has no bytes.
    out.data = s.begin == nullptr || s.at < 0 || s.at > s.size ? nullptr : s.begin + s.at;
    out.length = 0;
    return out;
  }
  out.data = s.begin + s.at;
  // A value of 5 bytes at offset 6 of an 8-byte record comes back with min(5, 2) = 2 bytes.
  out.length = static_cast<int>(std::min(length, s.size - s.at));
  return out;
}

// A count of 0 means a single element, so it is raised to 1 before the test. Index 0 passes in
// both dimensions.
bool occurrence_in_range(const field_node& f) {
  if (f.occurrence_index < 0 || f.second_occurrence_index < 0) return false;
  const int count = std::max<int>(f.occurrences, 1);
  const int second = std::max<int>(f.second_count, 1);
  return f.occurrence_index <= count && f.second_occurrence_index <= second;
}

// The file-name part of a path (after its last "\", "/" or ":").
std::size_t file_name_start(const std::string& path) {
  const std::size_t last = path.find_last_of("\\/:");
  return last == std::string::npos ? 0 : last + 1;
}

}  // namespace

int unsigned_digit_width(int digits) {
  return digits >= 1 && digits <= 18 ? kUnsignedWidths[digits - 1] : 0;
}
int signed_digit_width(int digits) {
  return digits >= 1 && digits <= 18 ? kSignedWidths[digits - 1] : 0;
}

// For these kinds value_position counts separated fields of the line, not bytes.
bool is_delimited_kind(int file_kind) {
  return file_kind == 1 || file_kind == 22 || file_kind == 39;
}

int field_type_width(const field_node& field) {
  switch (field.data_type) {
    case 2: case 21: case 31: case 44: case 18:
      return 2;
    case 3: case 4: case 6: case 14: case 22: case 27: case 34: case 38:
      return 4;
    case 32:
      return 6;
    case 5: case 7: case 35: case 39: case 11:
      return 8;
    case 36:
      return 10;
    case 13:
      return 1;
    case 8:
      // Two digits share a byte and one half byte is kept beyond them: 5 digits take 5 / 2 + 1 = 3
      // bytes, 6 digits take 4.
      return field.length / 2 + 1;
    case 29:
      return unsigned_digit_width(field.length);
    case 30: case 33:
      return signed_digit_width(field.length);
    default:
      return field.length;
  }
}

const r_node& find_record_descriptor(rw_program& p, const file_node& file, int record_number) {
  for (const r_node& r : file.records) {
    if (r.record_number == record_number) return r;
  }
  internal_error(p, kPlaceNoRecordDescriptor, record_number);
}

const r_node* default_record_descriptor(const file_node& file) {
  for (const r_node& r : file.records) {
    if (r.flag2 != 0) return &r;
  }
  return nullptr;
}

located_field locate_field(rw_program& p, report_model& m, const field_node& field,
                           int selector) {
  const int type = field.data_type;
  std::int64_t width = field_type_width(field);
  // Tested before a source is chosen, so an occurrence out of range has no value even when the
  // sort record would supply one.
  if (!occurrence_in_range(field)) return {};

  // 1. The record values come back from the sort record.
  if (m.complex_view_flag != 0 && m.sorted_file_valid != 0) {
    // sort_offset counts from 0 and already names the value itself, so neither the record part nor
    // the occurrence is added to it.
    span s = of(m.sort_record);
    s.at = field.sort_offset;
    return bounded(s, width, true, 0);
  }

  // 2. A value of the field's own.
  if (!field_is_file_field(field.owning_file, field.value_kind, field.date_storage_code, type)) {
    if (type == 11) {
      return bounded(of(field.value.bytes, sizeof field.value.bytes), 8, false, 0);
    }
    if ((type == 10 || type == 12) && field.text_value) {
      span s = of(*field.text_value);
      // For a value of the field's own the position counts from 0; in a record it counts from 1.
      s.at = field.value_position;
      return bounded(s, field.length, false, 0);
    }
    return {};
  }

  // 3. The owning file; a worksheet's values live in the fields themselves.
  file_node& file = *find_run_file(p, file_chain_head(m), field.owning_file);
  const int kind = file.file_kind;
  if (kind == 4) {
    if (!field.text_value || field.text_buffer_size <= 0) return {};
    std::int64_t length = field.text_buffer_size;
    // Text leaves out the last byte of its buffer unless the display width cuts it sooner: a
    // buffer of 11 gives 10 characters at display width 20, and 8 at display width 8.
    if (type == 0) length = length > field.display_width ? field.display_width : length - 1;
    return bounded(of(*field.text_value), length, false, kind);
  }

  // 4. The buffer, moved on to the field's record part.
  const std::vector<unsigned char>& buffer =
      selector == kCurrentRecord && !file.composed_buffer.empty() ? file.composed_buffer
                                                                  : file.record_buffer;
  span s = of(buffer);
  if (selector == kCurrentRecord) {
    // A part's offset applies to the current record only; with kReadBuffer, positions count from
    // the start of the record as it was read.
    if (field.record_number != 0 && type != 10 && type != 11) {
      s.at += find_record_descriptor(p, file, field.record_number).offset;
    } else if (field.record_number == 0 && file.work_area_size != 0) {
      if (const r_node* r = default_record_descriptor(file)) s.at += r->offset;
    }
  }

  // 5. A delimited line's field, or the value's position in the record.
  const bool delimited = is_delimited_kind(kind);
  if (kind == 49) return {};  // no locator of that record interface in this system
  if (delimited) {
    // The occurrences of a delimited field are neighbouring fields of the line: position 3 with
    // occurrence 2 reads field 4. Step 7 leaves these kinds out for that reason.
    const int n = std::max(field.occurrence_index - 1, 0);
    const char separator[2] = {static_cast<char>(file.kind_parameters[0]), '\0'};
    const char* line = reinterpret_cast<const char*>(s.begin + std::min(s.at, s.size));
    const int line_length = static_cast<int>(
        std::min<std::int64_t>(std::max<int>(file.record_length, 0), s.size - std::min(s.at, s.size)));
    int found = 0;
    delimited_field(&line, separator, line_length, field.value_position + n, &found);
    // The field's start goes back into an offset so that bounded can check it like any other
    // place.
    s.at = reinterpret_cast<const unsigned char*>(line) - s.begin;
    if (type == 24 || type == 25) {
      // These types take a piece of the field, from start_character counted from 1: with 8
      // characters found, start 3 and length 4, the piece is characters 3 to 6.
      const int start = std::max<int>(field.start_character, 1) - 1;
      if (start >= found) return bounded(s, 0, false, kind);
      s.at += start;
      return bounded(s, std::min<int>(field.length, found - start), false, kind);
    }
    width = std::min<int>(found, field.length);
  } else {
    s.at += field.value_position - 1;
  }

  // 6. Values kept outside the record.
  if ((type == 16 && field.date_storage_code == '7') || type == 23 || type == 28) {
    span path = of(file.data_path);
    if (type != 16) {
      // With a start character set, positions count from the file name, not from the start of the
      // path.
      if (field.start_character > 0) path.at = static_cast<std::int64_t>(file_name_start(file.data_path));
      path.at += std::max<int>(field.value_position - 1, 0);
    }
    return bounded(path, type == 16 ? path.size : field.length, false, kind);
  }
  if ((type == 0 && (kind == 46 || kind == 20)) || type == 50) {
    if (s.at < 0 || s.at >= s.size) return bounded(s, 0, false, kind);
    // The first byte holds the text's length. It is cut to the field's length and then stepped
    // over, so 03 followed by "abcdef" gives "abc".
    width = std::min<int>(s.begin[s.at], field.length);
    s.at += 1;
  }

  // 7. Occurrences.
  if (field.occurrence_index > 0 && !delimited) {
    const std::int64_t element = field.element_size != 0 ? field.element_size : width;
    if (field.second_occurrence_index > 0) {
      // The second dimension runs fastest. With second_count 2 and elements of 5 bytes, [2][1]
      // lies 1 * 2 * 5 + 0 = 10 bytes on.
      s.at += (field.occurrence_index - 1) * static_cast<std::int64_t>(field.second_count) * element +
              element * (field.second_occurrence_index - 1);
    } else {
      s.at += element * (field.occurrence_index - 1);
    }
  }
  return bounded(s, width, false, kind);
}

void bytes_to_hex_digits(const unsigned char* source, char* destination, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  // An odd count ends on the high half of the last byte, so source must hold (digits + 1) / 2
  // bytes.
  for (int i = 0; i < digits; ++i) {
    const unsigned char b = source[i / 2];
    destination[i] = kHex[i % 2 == 0 ? b >> 4 : b & 0x0F];
  }
}

int field_value_text(rw_program& p, report_model& m, const field_node& field, std::string& destination) {
  const located_field at = locate_field(p, m, field);
  const int type = field.data_type;
  const int field_length = std::max<int>(field.length, 0);
  destination.assign(static_cast<std::size_t>(std::max(field_length, at.length)), ' ');
  if (at.data == nullptr) return 0;
  const bool delimited = is_delimited_kind(at.file_kind);
  int n = at.length;
  // field.length counts digits here, two to a byte. Bytes from the sort record skip this step and
  // are copied as they are.
  if (!at.from_sort_record && (type == 19 || type == 20)) {
    n = std::min(field_length, 2 * at.length);
    destination.assign(static_cast<std::size_t>(std::max(n, field_length)), ' ');
    bytes_to_hex_digits(at.data, destination.data(), n);
    return n;
  }
  if (delimited && (type == 16 || type == 17) && n < field_length) {
    std::fill(destination.begin(), destination.begin() + (field_length - n), '0');
    std::memcpy(destination.data() + (field_length - n), at.data, static_cast<std::size_t>(n));
    return field_length;
  }
  std::memcpy(destination.data(), at.data, static_cast<std::size_t>(n));
  if (!at.from_sort_record && (type == 0 || type == 12 || type == 28)) {
    // Everything from the first NUL on is blanked, not just the NUL: "AB", NUL, "CD" becomes "AB"
    // and three blanks.
    const std::size_t nul = destination.find('\0');
    if (nul != std::string::npos && nul < static_cast<std::size_t>(n)) {
      std::fill(destination.begin() + static_cast<long>(nul), destination.begin() + n, ' ');
    }
  }
  return n;
}

namespace {

// Saving and comparing must both decide by this test, because it fixes whether the saved string
// holds amount bytes or text.
bool keeps_amount(const field_node& f) {
  return f.value_kind == kValueNumber || f.value_kind == kValueDate || f.value_kind == kValueComputed;
}

std::string trimmed_text(rw_program& p, report_model& m, const field_node& f) {
  std::string text;
  field_value_text(p, m, f, text);
  // A text of blanks alone finds no last character and is erased completely, so it is saved as an
  // empty string.
  const std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

void save_field_value(rw_program& p, report_model& m, const field_node& field,
                      std::string& saved) {
  if (keeps_amount(field)) {
    saved.assign(reinterpret_cast<const char*>(field.value.bytes), sizeof field.value.bytes);
  } else {
    saved = trimmed_text(p, m, field);
  }
}

int compare_with_saved_value(rw_program& p, report_model& m, const field_node& field,
                             const std::string& saved, bool include_terminator) {
  if (keeps_amount(field)) {
    amount before{};
    std::memcpy(before.bytes, saved.data(), std::min<std::size_t>(saved.size(), 8));
    return amount_cmp(field.value, before);
  }
  // The extra place makes a longer current text differ as well: "SMITHSON" against a saved "Smith"
  // is equal over 5 characters, but at the sixth S meets NUL and the result is 1.
  const std::size_t n = saved.size() + (include_terminator ? 1 : 0);
  std::string current = trimmed_text(p, m, field);
  std::string before = saved;
  // The current text is lengthened to n with NULs but never cut, so the comparison has n bytes to
  // read on both sides.
  current.resize(std::max(n, current.size()), '\0');
  before.resize(n, '\0');
  return compare_text_nocase(current.data(), before.data(), static_cast<int>(n));
}
