#include "reportwriter/design/typedrecord.h"

#include <cstring>

namespace {

constexpr char kCtrlZ = 26;

// How a record type is read and written. Text parts are lines; fixed parts
// are exact byte counts followed by a tail whose count stands in the part.
struct record_type {
  char letter;
  bool text;           // a text line of part_length characters
  int part_length;     // characters after the letter
  int written_through; // text parts: positions 2..written_through always written
  int name_length;     // text parts: the name text after them, trailing blanks dropped
  int count_at;        // fixed parts: 0-based offset of the tail count, 0 none
  int count_width;
  int count_unit;      // tail bytes per counted unit
  bool writable;
};

constexpr record_type kTypes[] = {
    {'F', true, 132, 57, 75, 0, 0, 0, true},  {'R', true, 30, 31, 0, 0, 0, 0, true},
    {'K', true, 122, 47, 75, 0, 0, 0, true},  {'P', true, 111, 36, 75, 0, 0, 0, true},
    {'X', true, 111, 36, 75, 0, 0, 0, true},  {'V', false, 43, 0, 0, 40, 4, 4, true},
    {'L', false, 68, 0, 0, 67, 2, 1, true},   {'D', false, 54, 0, 0, 51, 2, 1, true},
    {'U', false, 30, 0, 0, 27, 4, 4, false},
};

const record_type* TypeOf(char letter) {
  for (const record_type& t : kTypes) {
    if (t.letter == letter) return &t;
  }
  return nullptr;
}

// A decimal count with leading blanks; -1 when it is not one.
int Count(const char* text, int width) {
  int value = 0;
  bool digits = false;
  for (int i = 0; i < width; ++i) {
    const char c = text[i];
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') return -1;
    digits = true;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Reads ahead in pieces and, when done, puts the file position back just
// after the bytes taken, so that the next record starts there.
class record_reader {
 public:
  record_reader(dos_file_layer& dos, int handle) : dos_(dos), handle_(handle) {}
  ~record_reader() {
    if (fill_ > taken_) file_seek(dos_, handle_, taken_ - fill_, 1);
  }
  // The next byte, or -1 at the end of the file; -2 on a read error.
  int get() {
    if (taken_ == fill_) {
      const int n = file_read(dos_, handle_, buffer_, sizeof buffer_);
      if (n < 0) return -2;
      if (n == 0) return -1;
      fill_ = n;
      taken_ = 0;
    }
    return static_cast<unsigned char>(buffer_[taken_++]);
  }
  int peek() {
    const int c = get();
    if (c >= 0) --taken_;
    return c;
  }
  // Exactly n bytes of one line into out; false when the file or the line
  // ends first.
  bool exact(char* out, int n) {
    for (int i = 0; i < n; ++i) {
      const int c = get();
      if (c < 0 || c == '\r' || c == kCtrlZ) {
        if (c >= 0) --taken_;
        return false;
      }
      out[i] = static_cast<char>(c);
    }
    return true;
  }
  // Up to the CR and the LF after it; a Ctrl-Z or the end of the file also
  // ends the line and is left to be read. A lone LF is part of the line (a
  // deleted query's name is line feeds).
  void skip_line() {
    for (;;) {
      const int c = get();
      if (c < 0) return;
      if (c == kCtrlZ) {
        --taken_;
        return;
      }
      if (c == '\r') {
        if (peek() == '\n') get();
        return;
      }
    }
  }

 private:
  dos_file_layer& dos_;
  int handle_;
  char buffer_[512];
  int fill_ = 0;
  int taken_ = 0;
};

template <typename Tails>
auto TailOf(Tails& tails, char letter, int which) -> decltype(&tails.v_list) {
  switch (letter) {
    case 'V': return &tails.v_list;
    case 'L': return &tails.l_block;
    case 'D': return which == 0 ? &tails.d_block1 : &tails.d_block2;
    case 'U': return &tails.u_list;
    default: return nullptr;
  }
}

}  // namespace

int typed_record_read(dos_file_layer& dos, int handle, typed_record_tails& tails, char* record,
                      int* letter) {
  record_reader in(dos, handle);
  int c;
  do {
    c = in.get();
  } while (c == '\r' || c == '\n');
  if (c == -2) return kTypedRecordDamaged;
  if (c < 0 || c == kCtrlZ) return kTypedRecordEnd;
  const record_type* type = TypeOf(static_cast<char>(c));
  if (type == nullptr) {
    if (letter != nullptr) *letter = c;
    return kTypedRecordUnknown;
  }
  std::memset(record, ' ', kTypedRecordBytes);
  record[0] = type->letter;
  if (type->text) {
    // The rest of the line, blank-padded; a longer line is cut.
    for (int i = 1;; ++i) {
      const int b = in.peek();
      if (b < 0 || b == '\r' || b == kCtrlZ) break;
      in.get();
      if (i <= type->part_length) record[i] = static_cast<char>(b);
    }
    in.skip_line();
    return kTypedRecordRead;
  }
  if (!in.exact(record + 1, type->part_length)) return kTypedRecordDamaged;
  // The tails: V, L and U one each, D two blocks and the extras. Read into
  // new texts first, so that a refused record leaves the old tails.
  std::string first;
  std::string second;
  const int count = Count(record + type->count_at, type->count_width);
  if (count < 0) return kTypedRecordDamaged;
  first.resize(static_cast<size_t>(count) * static_cast<size_t>(type->count_unit));
  if (!in.exact(first.data(), static_cast<int>(first.size()))) return kTypedRecordDamaged;
  d_record_extras extras;
  if (type->letter == 'D') {
    const int count2 = Count(record + 53, 2);
    if (count2 < 0) return kTypedRecordDamaged;
    second.resize(static_cast<size_t>(count2));
    if (!in.exact(second.data(), count2)) return kTypedRecordDamaged;
    std::string* fields[4] = {&extras.order_key, &extras.second_count, &extras.element_size,
                              &extras.help_page};
    for (std::string* field : fields) {
      const int next = in.peek();
      if (next < 0 || next == '\r' || next == '\n' || next == kCtrlZ) break;
      std::string value(field->size(), ' ');
      if (!in.exact(value.data(), static_cast<int>(value.size()))) return kTypedRecordDamaged;
      *field = value;
    }
  }
  in.skip_line();
  *TailOf(tails, type->letter, 0) = std::move(first);
  if (type->letter == 'D') {
    tails.d_block2 = std::move(second);
    tails.d_extras = extras;
  }
  return kTypedRecordRead;
}

std::string typed_record_written_form(const typed_record_tails& tails, const char* record,
                                      int* result) {
  const record_type* type = TypeOf(record[0]);
  if (type == nullptr || !type->writable) {
    *result = kTypedRecordUnknown;
    return {};
  }
  std::string out(1, type->letter);
  if (type->text) {
    // The fixed positions, then the name text without its trailing blanks
    // (a NUL ends it too).
    int end = type->written_through;
    for (int i = type->written_through; i < type->written_through + type->name_length; ++i) {
      if (record[i] == '\0') break;
      if (record[i] != ' ') end = i + 1;
    }
    out.append(record + 1, static_cast<size_t>(end - 1));
  } else {
    out.append(record + 1, static_cast<size_t>(type->part_length));
    const int count = Count(record + type->count_at, type->count_width);
    const std::string* first = TailOf(tails, type->letter, 0);
    const size_t need = count < 0 ? 0 : static_cast<size_t>(count * type->count_unit);
    if (count < 0 || first->size() < need) {
      *result = kTypedRecordDamaged;
      return {};
    }
    out.append(*first, 0, need);
    if (type->letter == 'D') {
      const int count2 = Count(record + 53, 2);
      if (count2 < 0 || tails.d_block2.size() < static_cast<size_t>(count2)) {
        *result = kTypedRecordDamaged;
        return {};
      }
      out.append(tails.d_block2, 0, static_cast<size_t>(count2));
      const d_record_extras& x = tails.d_extras;
      const std::string* fields[4] = {&x.order_key, &x.second_count, &x.element_size,
                                      &x.help_page};
      const size_t widths[4] = {3, 2, 4, 4};
      for (int i = 0; i < 4; ++i) {
        std::string value = fields[i]->substr(0, widths[i]);
        value.resize(widths[i], ' ');
        out += value;
      }
    }
  }
  out += "\r\n";
  *result = kTypedRecordWritten;
  return out;
}

int typed_record_write(dos_file_layer& dos, int handle, typed_record_tails& tails,
                       const char* record) {
  int result = 0;
  const std::string out = typed_record_written_form(tails, record, &result);
  if (result != kTypedRecordWritten) return result;
  const int n = file_write(dos, handle, out.data(), static_cast<int>(out.size()));
  // The written tails are released, as the reader would replace them.
  if (std::string* tail = TailOf(tails, record[0], 0)) tail->clear();
  if (record[0] == 'D') {
    tails.d_block2.clear();
    tails.d_extras = d_record_extras{};
  }
  return n == static_cast<int>(out.size()) ? kTypedRecordWritten : kTypedRecordShortWrite;
}

int typed_record_read_or_stop(rw_program& p, int handle, typed_record_tails& tails,
                              char* record) {
  int letter = 0;
  const int result = typed_record_read(*p.dos, handle, tails, record, &letter);
  if (result == kTypedRecordUnknown) internal_error(p, kPlaceTypedRecordType, letter);
  if (result == kTypedRecordDamaged) internal_error(p, kPlaceTypedRecordFile, -2);
  return result;
}

void typed_record_write_or_stop(rw_program& p, int handle, typed_record_tails& tails,
                                const char* record) {
  const int result = typed_record_write(*p.dos, handle, tails, record);
  if (result == kTypedRecordUnknown) internal_error(p, kPlaceTypedRecordType, record[0]);
  if (result == kTypedRecordDamaged) internal_error(p, kPlaceTypedRecordFile, -2);
  if (result == kTypedRecordShortWrite) internal_error(p, kPlaceTypedRecordFile, -3);
}
