#include "reportwriter/run/recordread.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/path_map.h"
#include "reportwriter/foundation/ctree.h"
#include "reportwriter/foundation/dosfile.h"
#include "reportwriter/foundation/recordindex.h"
#include "reportwriter/foundation/textutil.h"
#include "reportwriter/run/extract.h"
#include "reportwriter/run/fieldlocate.h"
#include "reportwriter/run/storedforms.h"
#include "reportwriter/run/transview.h"

namespace {

constexpr unsigned char kCtrlZ = 26;

dos_file_layer& Dos(run_reading& r) { return *r.p.dos; }

std::int64_t Tell(run_reading& r, const file_node& f) {
  return file_seek(Dos(r), f.data_handle, 0, 1);
}

void Seek(run_reading& r, const file_node& f, std::int64_t at) {
  file_seek(Dos(r), f.data_handle, at, 0);
}

// Reads exactly n bytes; false on a short read.
bool ReadExactly(run_reading& r, const file_node& f, void* to, int n) {
  if (n <= 0) return true;
  return file_read(Dos(r), f.data_handle, to, n) == n;
}

int RecordLength(const file_node& f) { return std::max<int>(f.record_length, 0); }

void EnsureBuffer(file_node& f) {
  if (f.record_buffer.size() < static_cast<size_t>(RecordLength(f)) + 2)
    f.record_buffer.resize(static_cast<size_t>(RecordLength(f)) + 2, 0);
}

void BlankRecord(file_node& f) {
  EnsureBuffer(f);
  std::fill(f.record_buffer.begin(), f.record_buffer.begin() + RecordLength(f), ' ');
}

// A stored record of `stored` bytes at the current place: the first
// record-length bytes of it into the buffer, the reader moved past all of it.
bool TakeStored(run_reading& r, file_node& f, int stored, int offset_in_buffer = 0) {
  if (stored < 0) return false;
  const int room = std::max(RecordLength(f) - offset_in_buffer, 0);
  const int take = std::min(stored, room);
  const std::int64_t start = Tell(r, f);
  if (!ReadExactly(r, f, f.record_buffer.data() + offset_in_buffer, take)) return false;
  if (take < stored) Seek(r, f, start + stored);
  return true;
}

int ReadU16(run_reading& r, const file_node& f, int* value) {
  unsigned char b[2];
  if (!ReadExactly(r, f, b, 2)) return 0;
  *value = b[0] | (b[1] << 8);
  return 1;
}

// One CR LF text line into the buffer: its length, or -1 at the end.
int ReadTextLine(run_reading& r, file_node& f, std::string& line) {
  line.clear();
  unsigned char c;
  bool any = false;
  while (file_read(Dos(r), f.data_handle, &c, 1) == 1) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!any) return -1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!line.empty() && static_cast<unsigned char>(line[0]) == kCtrlZ) return -1;
  return static_cast<int>(line.size());
}

// The format table: 1 with a record in the buffer, -1 at the end.
int ReadByFormat(run_reading& r, file_node& f) {
  const int length = RecordLength(f);
  unsigned char* buffer = f.record_buffer.data();
  switch (f.file_kind) {
    case 0: case 5: case 6: case 7: case 10: case 17: case 18: case 19: case 27: case 29:
    case 30: case 31: case 32: case 39: case 42: case 44: case 45: case 46: case 49: case 50:
      return ReadExactly(r, f, buffer, length) ? 1 : -1;
    case 47: {
      // Records never cross a 512-byte block.
      if (f.access_method == 0) {
        const std::int64_t at = Tell(r, f);
        const std::int64_t left = 512 - at % 512;
        if (length > 0 && length <= 512 && left < length) Seek(r, f, at + left);
      }
      return ReadExactly(r, f, buffer, length) ? 1 : -1;
    }
    case 22: {
      const int n = file_read(Dos(r), f.data_handle, buffer, length);
      if (n <= 0 || buffer[0] == kCtrlZ) return -1;
      std::fill(buffer + n, buffer + length, ' ');
      return 1;
    }
    case 1: case 3: {
      std::string line;
      const int n = ReadTextLine(r, f, line);
      if (n < 0) return -1;
      BlankRecord(f);
      std::memcpy(buffer, line.data(), static_cast<size_t>(std::min(n, length)));
      if (line.find('\t') != std::string::npos) {
        // Tabs are expanded from the line as read, not from its cut copy.
        f.record_buffer.resize(std::max(f.record_buffer.size(), line.size() + 2), ' ');
        std::memcpy(f.record_buffer.data(), line.data(), line.size());
        expand_tabs(f, n);
      }
      return 1;
    }
    case 9: {
      for (;;) {
        int prefix = 0;
        if (!ReadU16(r, f, &prefix)) return -1;
        if (prefix == 2) {
          unsigned char two[2];
          if (!ReadExactly(r, f, two, 2) || two[0] == 0xFF) return -1;
          BlankRecord(f);
          std::memcpy(buffer, two, static_cast<size_t>(std::min(2, length)));
          return 1;
        }
        if (prefix < 3) continue;  // a damaged prefix names no record: read on after it
        unsigned char flag = 0;
        if (!ReadExactly(r, f, &flag, 1)) return -1;
        BlankRecord(f);
        if (!TakeStored(r, f, prefix - 3)) return -1;
        if (flag != 0) return 1;
      }
    }
    case 14: {
      // A length byte, then the transaction; the view decides which it shows.
      for (;;) {
        unsigned char stored = 0;
        if (file_read(Dos(r), f.data_handle, &stored, 1) != 1 || stored == 0) return -1;
        if (f.record_buffer.size() < static_cast<size_t>(stored) + 2)
          f.record_buffer.resize(static_cast<size_t>(stored) + 2, ' ');
        buffer = f.record_buffer.data();
        buffer[0] = stored;
        buffer[1] = 0;
        if (!ReadExactly(r, f, buffer + 2, stored)) return -1;
        if (transaction_record_view(r.p, r.m, f, r.transactions) == 1) return 1;
      }
    }
    case 11: case 16: {
      for (;;) {
        int prefix = 0;
        if (!ReadU16(r, f, &prefix) || prefix == 0) return -1;
        const int stored = f.file_kind == 11 ? prefix - 2 : prefix;
        if (stored < 0) continue;  // a damaged prefix names no record: read on after it
        BlankRecord(f);
        return TakeStored(r, f, stored) ? 1 : -1;
      }
    }
    case 13: {
      // 128-byte blocks; a record is a block whose first byte is 8x and second 0.
      unsigned char block[128];
      for (;;) {
        const std::int64_t at = Tell(r, f);
        const std::int64_t start = (at + 127) / 128 * 128;
        Seek(r, f, start);
        if (file_read(Dos(r), f.data_handle, block, 2) != 2) return -1;
        if ((block[0] & 0xF0) == 0x80 && block[1] == 0) {
          Seek(r, f, start);
          BlankRecord(f);
          const int n = file_read(Dos(r), f.data_handle, buffer, std::min(length, 128));
          if (n <= 0) return -1;
          return 1;
        }
        Seek(r, f, start + 128);
      }
    }
    case 15: {
      for (;;) {
        const std::int64_t start = Tell(r, f);
        int total = 0, data = 0;
        if (!ReadU16(r, f, &total) || total == 0 || !ReadU16(r, f, &data)) return -1;
        if (total & 0x8000) {
          Seek(r, f, start + 4 + (total - 0x8000));
          continue;
        }
        if (data == 0) {
          Seek(r, f, start + 2 + total);
          continue;
        }
        BlankRecord(f);
        const int take = std::min(length, data);
        if (!ReadExactly(r, f, buffer, take)) return -1;
        Seek(r, f, start + 2 + total);
        return 1;
      }
    }
    case 24: {
      // Records of the length of the part the group expects next.
      const r_node* part = nullptr;
      for (const r_node& d : f.records)
        if (d.record_number == f.group_part_code) part = &d;
      if (part == nullptr && !f.records.empty()) part = &f.records.front();
      const int n = part == nullptr ? length : std::clamp<int>(part->part_length, 0, length);
      BlankRecord(f);
      return n > 0 && ReadExactly(r, f, buffer, n) ? 1 : -1;
    }
    default:
      return -1;  // keyed and outside-interface kinds are not read in sequence here
  }
}

bool CompanyMatches(const run_reading& r, const file_node& f) {
  if (!f.company_filter) return true;
  if (f.record_buffer.size() < 21 || RecordLength(f) < 21) return false;
  const char* at = reinterpret_cast<const char*>(f.record_buffer.data()) + 19;
  return text_to_int(at, 2) == r.company_number;
}

// The number of the key within the key file: key handle + key number - 1.
int KeyFileNumber(const file_node& f, int key_number) {
  return f.key_handle + std::max(key_number, 1) - 1;
}

// Reads the ISAM record at a found position (kind 25; kind 26 holds only
// keys) and applies the company filter. 1, 0 filtered out, -1 failure.
int TakeIsamPosition(run_reading& r, file_node& f, std::int32_t position) {
  if (position == 0) return -1;
  r.current_record_position = position;
  if (f.file_kind == 25) {
    EnsureBuffer(f);
    if (isam_read_record(f.data_handle, position, reinterpret_cast<char*>(f.record_buffer.data())) != 0)
      return -1;
  }
  ++f.records_read;
  ++r.records_read_total;
  return CompanyMatches(r, f) ? 1 : 0;
}

int Fail(run_reading& r) {
  r.current_record_position = -1;
  return -1;
}

bool IsCompanyFile(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return name.size() >= 8 && compare_text_nocase(name.c_str(), "COMP.D@@", 8) == 0;
}

// The key file's key length of the file's found key number.
int FoundKeyLength(const file_node& f) {
  return isam_key_length(KeyFileNumber(f, f.found_key_number));
}

// The data type the file's first link gives its key (0: a text link).
int LinkDataType(const file_node& f) { return f.links.empty() ? 0 : f.links.front().child_type; }
int LinkKind(const file_node& f) { return f.links.empty() ? 0 : f.links.front().link_kind; }

// The partial-key test of the last search: the found key begins with the
// wanted key over its length. Text keys compare without letter case; a key
// in a number's stored form byte for byte (a position 0x41 is not 0x61).
bool PartialStillMatches(const file_node& f, const std::vector<unsigned char>& found) {
  const int k = static_cast<int>(f.link_value.size());
  if (k == 0) return true;
  if (static_cast<int>(found.size()) < k) return false;
  if (LinkDataType(f) != 0) return std::memcmp(found.data(), f.link_value.data(), static_cast<size_t>(k)) == 0;
  return compare_text_nocase(reinterpret_cast<const char*>(found.data()),
                             reinterpret_cast<const char*>(f.link_value.data()), k) == 0;
}

// The key form a value of a link's data type is stored in: the suite's
// binary numbers in their own little-endian bytes, a date key as a date,
// every other number as digits over the key's width.
int StoredKeyForm(int data_type, int key_part_data_type) {
  if (key_part_data_type == 16) return kKeyDate;
  switch (data_type) {
    case 2: case 18: case 21: return kKeyInt16;
    case 3: return kKeyInt32;
    default: return kKeyDigits;
  }
}

// A typed link's key: the parent's stored value of the link's data type
// turned into the form the child's key holds it in. Type 20 keeps its
// bytes as hexadecimal digits (at most 20). The key's new length.
int ConvertLinkKey(file_node& f, int k) {
  const l_node& link = f.links.front();
  const int n = std::clamp(k, 0, static_cast<int>(f.found_key.size()));
  std::vector<unsigned char> raw(f.found_key.begin(), f.found_key.begin() + n);
  std::vector<unsigned char> key;
  if (link.child_type == 20) {
    const int digits = std::min(2 * n, 20);
    std::string hex(static_cast<size_t>(digits) + 1, '\0');
    bytes_to_hex_digits(raw.data(), hex.data(), digits);
    key.assign(hex.begin(), hex.begin() + digits);
  } else {
    field_node value;
    value.data_type = link.child_type;
    value.length = static_cast<std::int16_t>(n);
    value.decimal_places = 0;
    extract_field_value(value, raw.data(), n, f.file_kind);
    const int part_type = f.keys.empty() ? 0 : f.keys.front().part_flag;
    const int width = std::max(link.child_length > 0 ? static_cast<int>(link.child_length) : n, 1);
    key.assign(static_cast<size_t>(std::max(width, 8)), 0);
    key_date_form date;
    date.code = 'B';
    const int written = encode_key_value(value.value, key.data(), width, StoredKeyForm(link.child_type, part_type), date);
    if (written <= 0) {
      key = raw;  // a form without a conversion: the bytes as they stand
    } else {
      key.resize(static_cast<size_t>(written));
    }
  }
  f.found_key = key;
  return static_cast<int>(key.size());
}

// The binary search of a sorted file lands on any record of the key; the
// records of the same key before it belong to the parent as well, so the
// reader steps back to the first of them.
void StepBackToFirstEqual(run_reading& r, file_node& f, int n) {
  const int length = RecordLength(f);
  std::int32_t key_at = 1;
  if (!f.keys.empty() && f.keys.front().part_position > 0) key_at = f.keys.front().part_position;
  std::int64_t at = Tell(r, f);
  std::vector<unsigned char> probe(static_cast<size_t>(n));
  while (length > 0 && at - length >= f.data_offset) {
    Seek(r, f, at - length + key_at - 1);
    if (!ReadExactly(r, f, probe.data(), n) ||
        std::memcmp(probe.data(), f.found_key.data(), static_cast<size_t>(n)) != 0)
      break;
    at -= length;
  }
  Seek(r, f, at);
}

// The index-file link (link type 7): the data record at the offset of the
// first or next index entry that begins with the key. The key is searched
// trimmed of its trailing blanks; an empty key finds nothing.
int IndexLinkRead(run_reading& r, file_node& f, bool next) {
  if (f.key_handle < 0) return Fail(r);
  const int entry_length = std::max<int>(f.key_buffer_length, 1);
  std::uint32_t offset = 0;
  if (!next) {
    std::string key(f.found_key.begin(), f.found_key.end());
    const size_t nul = key.find('\0');
    if (nul != std::string::npos) key.resize(nul);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (key.empty()) return Fail(r);
    f.link_value.assign(key.begin(), key.end());
  }
  if (f.link_value.empty()) return Fail(r);
  std::string key(f.link_value.begin(), f.link_value.end());
  if (static_cast<int>(key.size()) > entry_length) key.resize(static_cast<size_t>(entry_length));
  if (index_find(Dos(r), f.key_handle, key.c_str(), entry_length, entry_length,
                 next ? kIndexNext : kIndexFirst, &offset) != kIndexFound)
    return Fail(r);
  Seek(r, f, offset);
  return read_next_record(r, f);
}

}  // namespace

bool is_isam_kind(int kind) { return kind == 25 || kind == 26; }

int open_data_file_by_kind(run_reading& r, file_node& file, const std::string& path, int mode) {
  if (is_isam_kind(file.file_kind)) {
    const dos::ResolvedPath resolved = dos::ResolveDosPath(Dos(r).paths, path, dos::PathUse::kExisting);
    if (!resolved.ok()) {
      Dos(r).last_dos_error = resolved.dos_error;
      return -16;
    }
    for (int n = 0; n < kIsamFileNumbers; ++n) {
      const int answer = isam_open_file(n, resolved.path.c_str(), kIsamDataMode);
      if (answer == 0) return n;
      if (answer != kIsamNumberTaken) {  // the file itself cannot be opened
        Dos(r).last_dos_error = 2;
        return -16;
      }
    }
    return -16;
  }
  switch (file.file_kind) {
    case 8: case 28: case 40:
      return -16;  // outside record interfaces this system does not have
    default: {
      const int handle = file_open(Dos(r), path, mode);
      return handle < 0 ? -16 : handle;
    }
  }
}

int record_is_skipped(run_reading& /*r*/, const file_node& file) {
  const int length = RecordLength(file);
  const unsigned char* b = file.record_buffer.data();
  if (length <= 0 || file.record_buffer.empty()) return 0;
  switch (file.file_kind) {
    case 6: case 7: case 50:
      if (b[0] != ' ') return 1;
      break;
    case 10:
      if (std::all_of(b, b + length, [](unsigned char c) { return c == 0; })) return 1;
      break;
    case 45:
      if (length >= 2 && b[0] == 0 && b[1] == 0) return 1;
      break;
    case 13:
      if (b[0] == 0x80) return 1;
      break;
    case 31:
      if (b[0] == kCtrlZ) return 1;
      break;
    case 18: case 27: case 49:
      if (b[length - 1] == 0) return 1;
      break;
    default:
      break;
  }
  if (file.marker_position >= 1 && !file.deletion_marker.empty()) {
    const size_t at = static_cast<size_t>(file.marker_position - 1);
    const size_t n = file.deletion_marker.size();
    if (at + n <= static_cast<size_t>(length) &&
        std::memcmp(b + at, file.deletion_marker.data(), n) == 0)
      return 1;
  }
  return 0;
}

void expand_tabs(file_node& file, int n) {
  const int length = RecordLength(file);
  std::vector<unsigned char> out(static_cast<size_t>(length), ' ');
  int column = 0;
  for (int i = 0; i < n && column < length; ++i) {
    const unsigned char c = file.record_buffer[static_cast<size_t>(i)];
    if (c == '\t') {
      column = (column / 8 + 1) * 8;
    } else {
      out[static_cast<size_t>(column++)] = c;
    }
  }
  file.record_buffer.resize(std::max<size_t>(static_cast<size_t>(length) + 2, 2), 0);
  std::copy(out.begin(), out.end(), file.record_buffer.begin());
}

int read_next_record(run_reading& r, file_node& file) {
  if (is_isam_kind(file.file_kind)) return next_by_key(r, file);
  if (file.data_handle < 0) return Fail(r);
  EnsureBuffer(file);
  const bool driving = file.file_id == r.driving_file_id;
  for (;;) {
    if (!r.m.sorted_file_valid && driving && file.record_count > 0 &&
        file.records_read >= file.record_count)
      return Fail(r);
    r.current_record_position = static_cast<std::int32_t>(Tell(r, file));
    if (ReadByFormat(r, file) != 1) return Fail(r);
    ++r.records_read_total;
    // A header's count is of stored records, deleted ones included: so every
    // record read counts, and nothing past the count is taken for a record.
    if (driving && file.record_count > 0) ++file.records_read;
    if (record_is_skipped(r, file)) {
      if (driving && file.access_method == 0) continue;
      BlankRecord(file);
      file.record_present = 0;
      return Fail(r);
    }
    if (file.file_kind == 13 || file.file_kind == 45) {
      const int cut = file.file_kind == 13 ? 4 : 2;
      const int length = RecordLength(file);
      if (length > cut) {
        std::memmove(file.record_buffer.data(), file.record_buffer.data() + cut, static_cast<size_t>(length - cut));
        std::fill(file.record_buffer.begin() + (length - cut), file.record_buffer.begin() + length, ' ');
      }
    }
    return 1;
  }
}

void rewind_data_file(run_reading& r, file_node& file, bool /*from_start*/) {
  file.records_read = 0;
  if (is_isam_kind(file.file_kind) || file.data_handle < 0) return;
  std::int64_t at = 0;
  switch (file.file_kind) {
    // Kind 45's header tells where its records begin, as kinds 6/7/50's do.
    case 6: case 7: case 45: case 50: at = file.data_offset; break;
    case 47: at = file.data_offset + RecordLength(file); break;
    case 9: at = 61; break;
    case 10: at = 6; break;
    default: at = 0; break;
  }
  Seek(r, file, at);
  EnsureBuffer(file);
  for (int i = 0; i < file.leading_skip; ++i) {
    if (file.file_kind == 1 || file.file_kind == 3) {
      std::string line;
      if (ReadTextLine(r, file, line) < 0) break;
    } else if (ReadByFormat(r, file) != 1) {
      break;
    }
  }
}

int read_first_record(run_reading& r, file_node& file) {
  report_model& m = r.m;
  if (m.key_range_file != file.file_id) m.key_range_flag = 0;
  if (!is_isam_kind(file.file_kind) || file.key_handle < 0) {
    m.key_range_flag = 0;
    rewind_data_file(r, file, true);
    return read_next_record(r, file);
  }
  int key_number = file.keys.empty() ? 1 : file.keys.front().key_number;
  if (m.key_range_flag == 1) key_number = m.key_range_key;
  file.found_key_number = static_cast<std::int16_t>(key_number);
  const int key_length = FoundKeyLength(file);
  if (key_length <= 0) return Fail(r);
  std::vector<unsigned char> target(static_cast<size_t>(key_length), 0);
  if (m.key_range_flag == 1 && !m.key_range_low.empty()) {
    const size_t n = std::min(m.key_range_low.size() - 1, target.size());
    std::memcpy(target.data(), m.key_range_low.data(), n);
  }
  file.found_key.assign(static_cast<size_t>(key_length), 0);
  file.link_value.clear();
  const std::int32_t position = isam_find_at_least(KeyFileNumber(file, key_number),
                                                   reinterpret_cast<const char*>(target.data()),
                                                   reinterpret_cast<char*>(file.found_key.data()));
  const int taken = TakeIsamPosition(r, file, position);
  if (taken < 0) return Fail(r);
  if (taken == 0) return next_by_key(r, file);
  return 1;
}

int find_by_key(run_reading& r, file_node& file, int k) {
  if (LinkDataType(file) != 0 && k > 0) k = ConvertLinkKey(file, k);
  switch (LinkKind(file)) {
    case 5: {
      // A file of records sorted on their key: a binary search, then the
      // record there.
      const int n = std::clamp(k, 0, static_cast<int>(file.found_key.size()));
      if (n <= 0 || file.data_handle < 0) return Fail(r);
      if (search_sorted_records(Dos(r), file, file.found_key.data(), n) != 1) return Fail(r);
      StepBackToFirstEqual(r, file, n);
      return read_next_record(r, file);
    }
    case 7:
      return IndexLinkRead(r, file, false);
    default:
      break;
  }
  if (!is_isam_kind(file.file_kind)) return Fail(r);  // outside interfaces: not found
  if (file.key_handle < 0) return Fail(r);
  const int key_length = FoundKeyLength(file);
  if (key_length <= 0) return Fail(r);
  std::vector<unsigned char> target(static_cast<size_t>(key_length), 0);
  const int n = std::clamp(k, 0, static_cast<int>(std::min<size_t>(file.found_key.size(), target.size())));
  std::memcpy(target.data(), file.found_key.data(), static_cast<size_t>(n));
  if (IsCompanyFile(file.data_path) && key_length >= 2 && r.company_code.size() >= 2) {
    target[0] = static_cast<unsigned char>(r.company_code[0]);
    target[1] = static_cast<unsigned char>(r.company_code[1]);
  }
  file.found_key.assign(static_cast<size_t>(key_length), 0);
  std::int32_t position = 0;
  const int number = KeyFileNumber(file, file.found_key_number);
  if (file.partial_keys || n < key_length) {
    file.link_value.assign(target.begin(), target.begin() + n);
    position = isam_find_at_least(number, reinterpret_cast<const char*>(target.data()),
                                  reinterpret_cast<char*>(file.found_key.data()));
    if (position == 0 || !PartialStillMatches(file, file.found_key)) return Fail(r);
  } else {
    file.link_value = target;
    position = isam_find_equal(number, reinterpret_cast<const char*>(target.data()),
                               reinterpret_cast<char*>(file.found_key.data()));
  }
  const int taken = TakeIsamPosition(r, file, position);
  if (taken < 0) return Fail(r);
  if (taken == 0) return next_by_key(r, file);
  return 1;
}

int next_by_key(run_reading& r, file_node& file) {
  if (LinkKind(file) == 7 && file.file_id != r.driving_file_id) return IndexLinkRead(r, file, true);
  if (!is_isam_kind(file.file_kind)) return read_next_record(r, file);
  if (file.key_handle < 0 || file.found_key.empty()) return Fail(r);
  const int number = KeyFileNumber(file, file.found_key_number);
  for (;;) {
    std::vector<unsigned char> last = file.found_key;
    const std::int32_t position = isam_find_greater(number, reinterpret_cast<const char*>(last.data()),
                                                    reinterpret_cast<char*>(file.found_key.data()));
    if (position == 0 || !PartialStillMatches(file, file.found_key)) return Fail(r);
    const int taken = TakeIsamPosition(r, file, position);
    if (taken < 0) return Fail(r);
    if (taken == 1) return 1;
  }
}

int link_key_number(const file_node& file, const l_node& link) {
  for (const k_node& k : file.keys)
    if (k.part_type == 1 && k.part_value == link.child_position) return k.key_number;
  return file.keys.empty() ? 1 : file.keys.front().key_number;
}

namespace {

// The parent's value of a link, from the parent's current record.
std::vector<unsigned char> ParentValue(const file_node& parent, const l_node& link) {
  const std::vector<unsigned char>& b =
      parent.composed_buffer.empty() ? parent.record_buffer : parent.composed_buffer;
  std::vector<unsigned char> v;
  const std::int64_t at = static_cast<std::int64_t>(link.parent_position) - 1;
  if (at < 0 || link.parent_length <= 0) return v;
  for (std::int64_t i = at; i < at + link.parent_length && i < static_cast<std::int64_t>(b.size()); ++i)
    v.push_back(b[static_cast<size_t>(i)]);
  return v;
}

// A link read's end: the record kept with its position, or a blank record
// and no current record.
int LinkResult(run_reading& r, file_node& file, int result) {
  if (result != 1) {
    BlankRecord(file);
    file.record_present = 0;
    return Fail(r);
  }
  file.saved_position = r.current_record_position;
  return 1;
}

const l_node* LinkingDescriptor(const file_node& f) {
  for (const l_node& l : f.links)
    if (l.link_mode != 0 && l.link_mode != 3) return &l;
  return f.links.empty() ? nullptr : &f.links.front();
}

}  // namespace

int record_number_fetch(run_reading& r, file_node& file, const l_node& link, bool next) {
  if (file.data_handle < 0 || is_isam_kind(file.file_kind)) return Fail(r);
  std::int64_t at = 0;
  if (next) {
    at = Tell(r, file);
  } else {
    std::int32_t number = 0;
    if (file.parent != nullptr && link.parent_length > 0) {
      const std::vector<unsigned char> v = ParentValue(*file.parent, link);
      number = text_to_long(reinterpret_cast<const char*>(v.data()), static_cast<int>(v.size()));
    } else {
      number = text_to_long(link.constant_text, static_cast<int>(std::strlen(link.constant_text)));
    }
    if (number < 1) return Fail(r);
    at = static_cast<std::int64_t>(number - 1) * RecordLength(file) + file.data_offset;
  }
  Seek(r, file, at);
  return read_next_record(r, file);
}

int link_fetch(run_reading& r, file_node& file) {
  BlankRecord(file);
  file.record_present = 1;
  int result = -1;
  if (file.file_id == r.driving_file_id || file.parent == nullptr) {
    if (file.access_method == 0) result = read_next_record(r, file);
    else if (file.access_method == 1) result = next_by_key(r, file);
  } else if (file.parent->record_present) {
    const l_node* link = LinkingDescriptor(file);
    if (link != nullptr) {
      switch (link->link_kind) {
        case 6:
          rewind_data_file(r, file, true);
          result = read_next_record(r, file);
          break;
        case 2: case 3: case 4:
          result = record_number_fetch(r, file, *link, false);
          break;
        case 10:
          result = read_next_record(r, file);
          break;
        default: {
          std::vector<unsigned char> key;
          const size_t constant = std::strlen(link->constant_text);
          if (link->constant_flag == 1) key.insert(key.end(), link->constant_text, link->constant_text + constant);
          std::vector<unsigned char> value = ParentValue(*file.parent, *link);
          if (is_isam_kind(file.file_kind) && link->child_type == 0) {
            // A text link ends at its first NUL, as the key file stores text.
            auto nul = std::find(value.begin(), value.end(), 0);
            value.erase(nul, value.end());
          }
          if (value.empty()) break;  // a zero-length value never matches
          key.insert(key.end(), value.begin(), value.end());
          if (link->constant_flag == 2) key.insert(key.end(), link->constant_text, link->constant_text + constant);
          file.found_key_number = static_cast<std::int16_t>(link_key_number(file, *link));
          file.found_key = key;
          result = find_by_key(r, file, static_cast<int>(key.size()));
          break;
        }
      }
    }
  }
  return LinkResult(r, file, result);
}

int link_fetch_next(run_reading& r, file_node& file) {
  const l_node* link = LinkingDescriptor(file);
  int result = -1;
  if (link != nullptr && file.parent != nullptr && file.parent->record_present) {
    switch (link->link_kind) {
      case 2: case 3: case 4:
        result = record_number_fetch(r, file, *link, true);
        break;
      case 10:
        result = read_next_record(r, file);
        break;
      default:
        result = next_by_key(r, file);
        break;
    }
    if (result == 1 && !is_isam_kind(file.file_kind) && link->third_length > 0) {
      // A sequential child still belongs to the parent while its link field
      // holds the parent's value.
      const std::vector<unsigned char> want = ParentValue(*file.parent, *link);
      const size_t at = static_cast<size_t>(std::max<std::int32_t>(link->third_position - 1, 0));
      const size_t n = std::min<size_t>(want.size(), static_cast<size_t>(link->third_length));
      if (want.empty() || at + n > file.record_buffer.size() ||
          std::memcmp(file.record_buffer.data() + at, want.data(), n) != 0)
        result = -1;
    }
  }
  return LinkResult(r, file, result);
}

int read_record_at_position(run_reading& r, file_node& file) {
  if (file.saved_position < 0) return Fail(r);
  if (is_isam_kind(file.file_kind)) {
    return TakeIsamPosition(r, file, file.saved_position) >= 0 ? 1 : Fail(r);
  }
  if (file.data_handle < 0) return Fail(r);
  Seek(r, file, file.saved_position);
  return read_next_record(r, file);
}
