/*
 * Opens and closes the data and key files of a run's chain, and finds fields inside kind-49
 * records. open_data_file leads: it opens a plain file or asks open_file_set_member for the next
 * member, then resets the reading state, reads the header and opens the key file. The state lives
 * in the file nodes, where a handle of -1 means closed and decides what is opened or skipped. A
 * failure inside open_data_file goes through Failed, which closes the whole chain.
 */
#include "reportwriter/run/datafiles.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/path_map.h"
#include "reportwriter/foundation/ctree.h"
#include "reportwriter/foundation/dosfile.h"
#include "reportwriter/foundation/prompts.h"

namespace {

constexpr int kOpenDataMode = kOpenRead | kOpenBinary;

dos_file_layer& Dos(run_reading& r) { return *r.p.dos; }

// Leaves the file at its start, so a caller that needs another position must seek again.
std::int64_t Size(run_reading& r, int handle) {
  const std::int64_t end = file_seek(Dos(r), handle, 0, 2);
  file_seek(Dos(r), handle, 0, 0);
  return end;
}

bool ReadAt(run_reading& r, int handle, std::int64_t at, unsigned char* to, int n) {
  file_seek(Dos(r), handle, at, 0);
  // A short read counts as failure, though some bytes may already have been stored.
  const bool ok = file_read(Dos(r), handle, to, n) == n;
  return ok;
}

// Counts the records by size when the file's first link asks for a count.
bool CountAsked(const file_node& f) { return !f.links.empty() && f.links.front().link_kind == 5; }

// A header value is stored only when its read succeeds; otherwise the node keeps what it had.
// Kinds 25 and 26 return without touching the file position, while the others end at offset 0.
void ReadHeader(run_reading& r, file_node& f) {
  const int h = f.data_handle;
  // At least 1, because the counts below divide by it.
  const int length = std::max<int>(f.record_length, 1);
  unsigned char b[10] = {};
  switch (f.file_kind) {
    case 6:
      // Low byte first: bytes 0x10 and 0x02 give 528.
      if (ReadAt(r, h, 0, b, 3)) f.record_count = b[1] | (b[2] << 8);
      f.data_offset = 521;
      break;
    case 7: case 50:
      if (ReadAt(r, h, 0, b, 10)) {
        // The top byte is widened to unsigned before the shift, since it may reach the sign bit of
        // an int.
        f.record_count = static_cast<std::int32_t>(b[4] | (b[5] << 8) | (b[6] << 16) |
                                                   (static_cast<std::uint32_t>(b[7]) << 24));
        f.data_offset = static_cast<std::int16_t>(b[8] | (b[9] << 8));
      }
      break;
    case 45:
      // This kind stores the offset high byte first, unlike the ones above: 0x01 and 0x02 give
      // 258.
      if (ReadAt(r, h, 94, b, 2)) f.data_offset = static_cast<std::int16_t>((b[0] << 8) | b[1]);
      if (CountAsked(f)) f.record_count = static_cast<std::int32_t>(Size(r, h) / length);
      break;
    case 24:
      // A group begins with the first part, none of its count taken yet.
      if (!f.records.empty()) f.group_part_code = f.records.front().record_number;
      f.group_repeat_count = 0;
      break;
    case 44:
      // The part in front of the records is taken off first: 1034 bytes with 34 in front and
      // records of 100 make 10. A file shorter than that part counts 0.
      if (CountAsked(f))
        f.record_count = static_cast<std::int32_t>(std::max<std::int64_t>(Size(r, h) - f.non_record_length, 0) / length);
      break;
    case 1: case 3:
      // Counting to the logical end keeps Ctrl-Z filling from being taken for records.
      if (CountAsked(f)) f.record_count = static_cast<std::int32_t>(text_file_logical_end(r, h) / length);
      break;
    case 25: case 26:
      return;
    default:
      if (CountAsked(f)) f.record_count = static_cast<std::int32_t>(Size(r, h) / length);
      break;
  }
  file_seek(Dos(r), h, 0, 0);
}

// Opens a key file under the first free keyed-file number: the number, or -16.
int OpenIsamKey(run_reading& r, const std::string& path) {
  // The keyed-file interface is given the resolved path itself, so the DOS name has to be
  // translated here.
  const dos::ResolvedPath resolved = dos::ResolveDosPath(Dos(r).paths, path, dos::PathUse::kExisting);
  if (!resolved.ok()) return -16;
  for (int n = 0; n < kIsamFileNumbers; ++n) {
    const int answer = isam_open_file(n, resolved.path.c_str(), kIsamIndexMode);
    if (answer == 0) return n;
    // Only a taken number is worth another try; any other answer concerns the file and ends the
    // search.
    if (answer != kIsamNumberTaken) return -16;
  }
  return -16;
}

void CloseKey(run_reading& r, file_node& f) {
  if (f.key_handle < 0) return;
  // The kind tells which interface the handle belongs to. The two number their files separately,
  // so the wrong call could close an unrelated file.
  if (is_isam_kind(f.file_kind)) {
    isam_close_file(f.key_handle, 1);
  } else {
    file_close(Dos(r), f.key_handle);
  }
  f.key_handle = -1;
}

int Failed(run_reading& r) {
  close_data_files(r);
  return -15;
}

// A member is due when it is selected and its word1 is still 0; opening sets word1 to 1, so
// repeated calls walk the list in order.
choice_node* NextMember(file_node& f) {
  for (auto& m : f.members)
    if (m->selected && m->word1 == 0) return m.get();
  return nullptr;
}

// Opens the file's key file; false when it cannot be opened (shown).
bool OpenKeyFile(run_reading& r, file_node& f) {
  // True here also means that there is nothing to open: no keys, a key file already open, or
  // access mode 2 or 3.
  if (f.keys.empty() || f.key_handle >= 0 || r.p.file_access_mode == 2 || r.p.file_access_mode == 3)
    return true;
  std::string path;
  if (is_file_set(f)) {
    // Built from the current member's path, so data_path must be set before this call.
    path = member_key_file(f.data_path);
  } else {
    if (f.keys.front().key_file.empty()) return true;
    path = f.keys.front().key_file;
    // A key range on this file replaces the first key's file with that of the chosen key, if that
    // one names a file.
    if (r.m.key_range_flag == 1 && r.m.key_range_file == f.file_id) {
      const std::string chosen = key_file_of(f, r.m.key_range_key);
      if (!chosen.empty()) path = chosen;
    }
  }
  if (is_isam_kind(f.file_kind)) {
    const int n = OpenIsamKey(r, path);
    if (n < 0) {
      show_file_error(r.p, f.data_path, Dos(r).last_dos_error);
      return false;
    }
    f.key_handle = static_cast<std::int16_t>(n);
    return true;
  }
  switch (f.file_kind) {
    case 30: case 34: case 39: case 40:
      show_file_error(r.p, path, 2);  // outside record interfaces this system does not have
      return false;
    default: {
      const int h = file_open(Dos(r), path, kOpenDataMode);
      if (h < 0) {
        show_file_error(r.p, path, Dos(r).last_dos_error);
        return false;
      }
      f.key_handle = static_cast<std::int16_t>(h);
      return true;
    }
  }
}

}  // namespace

// A set may have a search block and no members yet; open_data_file then answers -1.
bool is_file_set(const file_node& file) { return !file.members.empty() || !file.search_block.empty(); }

std::string key_file_of(const file_node& file, int key_number) {
  for (const k_node& k : file.keys)
    if (k.key_number == key_number) return k.key_file;
  return {};
}

std::string member_key_file(const std::string& data_path) {
  const size_t slash = data_path.find_last_of("\\/:");
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  // Searching from the file part leaves directories alone: "AP.X\VEND.D01" becomes
  // "AP.X\VEND.k01". A name with no dot, or with nothing after it, comes back unchanged.
  const size_t dot = data_path.find('.', name);
  std::string key = data_path;
  if (dot != std::string::npos && dot + 1 < key.size()) key[dot + 1] = 'k';
  return key;
}

void reset_file_reading(file_node& file, bool with_group) {
  // Moving on to a set's next member passes false, so a group can run on across the members.
  if (with_group) {
    file.group_start = 1;
    file.new_group = 1;
  }
  file.advance_flag = 1;
  file.match_count = 0;
  file.lookahead_pending = 0;
  file.reading_position = 0;
  file.records_read = 0;
}

void close_file_by_kind(run_reading& r, file_node& file) {
  if (file.data_handle < 0) return;
  const int mode = r.p.file_access_mode;
  const int kind = file.file_kind;
  // This condition must match the one in open_data_file, which refuses the same modes and kinds.
  if ((mode == 2 && (kind == 0 || kind == 2)) || (mode == 3 && (kind == 12 || kind == 2)) || kind == 34 ||
      kind == 8 || kind == 28 || kind == 40) {
    // nothing of this system's is open for them
  } else if (is_isam_kind(kind)) {
    isam_close_file(file.data_handle, 1);
  } else {
    file_close(Dos(r), file.data_handle);
  }
  file.data_handle = -1;
}

void close_data_files(run_reading& r) {
  for (auto& f : r.m.file_chain) {
    close_file_by_kind(r, *f);
    CloseKey(r, *f);
    // Cached positions belong to the file that was open and would mislead after another is opened.
    f->position_cache.clear();
  }
}

int open_file_set_member(run_reading& r, file_node& file, bool fresh) {
  if (fresh)
    for (auto& m : file.members) m->word1 = 0;
  // Looked up before the other sets are touched, so that running out of members leaves them where
  // they are.
  choice_node* member = NextMember(file);
  if (member == nullptr) return -1;
  if (!fresh) {
    // The other file sets of the chain move on with this one: one company's
    // files are read together.
    for (auto& other : r.m.file_chain) {
      if (other.get() == &file || other->members.empty() || other->data_handle < 0) continue;
      close_file_by_kind(r, *other);
      CloseKey(r, *other);
      other->position_cache.clear();
      choice_node* next = NextMember(*other);
      // A set that has run out stays closed while the others go on.
      if (next == nullptr) continue;
      next->word1 = 1;
      other->data_path = next->text;
      const int h = open_data_file_by_kind(r, *other, other->data_path, kOpenDataMode);
      if (h < 0) return -16;
      other->data_handle = static_cast<std::int16_t>(h);
      if (!OpenKeyFile(r, *other)) return -16;
      reset_file_reading(*other, true);
      // Set here because open_data_file later resets this file without its group flags when it is
      // not fresh.
      file.group_start = 1;
      file.new_group = 1;
    }
  }
  // Marked before the open, so a member that fails is not offered again in this pass.
  member->word1 = 1;
  file.data_path = member->text;
  const int h = open_data_file_by_kind(r, file, file.data_path, kOpenDataMode);
  if (h < 0) return -16;
  file.data_handle = static_cast<std::int16_t>(h);
  // The key is opened along with the member; the later OpenKeyFile call sees the handle and does
  // nothing.
  if (is_isam_kind(file.file_kind)) {
    const int k = OpenIsamKey(r, member_key_file(file.data_path));
    if (k < 0) return -16;
    file.key_handle = static_cast<std::int16_t>(k);
  }
  return h;
}

int open_data_file(run_reading& r, file_node& file, bool fresh) {
  // Not fresh asks for the set's next member. Closing the current one sets its handle to -1, which
  // is what lets the opening branch below run.
  if (!fresh) {
    if (!is_file_set(file)) return -1;
    close_file_by_kind(r, file);
    if (is_isam_kind(file.file_kind)) CloseKey(r, file);
  }
  if (file.data_handle < 0) {
    const int mode = r.p.file_access_mode;
    const int kind = file.file_kind;
    if ((mode == 2 && (kind == 0 || kind == 2)) || (mode == 3 && (kind == 12 || kind == 2)) || kind == 34 ||
        kind == 8 || kind == 28 || kind == 40) {
      // The outside record interfaces: this system has none of them.
      show_file_error(r.p, file.data_path, 2);
      return Failed(r);
    }
    if (!is_file_set(file)) {
      const int h = open_data_file_by_kind(r, file, file.data_path, kOpenDataMode);
      if (h < 0) {
        show_file_error(r.p, file.data_path, Dos(r).last_dos_error);
        return Failed(r);
      }
      file.data_handle = static_cast<std::int16_t>(h);
    } else {
      if (file.members.empty()) return -1;
      const int h = open_file_set_member(r, file, fresh);
      // The end of a set is no error: nothing is shown and the chain is not closed.
      if (h == -1) return -1;
      if (h < 0) {
        show_file_error(r.p, file.data_path, Dos(r).last_dos_error);
        return Failed(r);
      }
    }
    reset_file_reading(file, fresh);
    // Cleared before the header is read, so the previous member's count cannot survive.
    file.record_count = 0;
    ReadHeader(r, file);
  }
  if (!OpenKeyFile(r, file)) return Failed(r);
  return 1;
}

std::int64_t text_file_logical_end(run_reading& r, int handle) {
  const std::int64_t end = file_seek(Dos(r), handle, 0, 2);
  if (end < 0) return 0;
  const std::int64_t n = std::min<std::int64_t>(end, 512);
  unsigned char buffer[512] = {};
  // Only the last 512 bytes are searched. They are placed at the end of the buffer, so index 511
  // is the file's last byte even when the file is shorter.
  file_seek(Dos(r), handle, end - n, 0);
  file_read(Dos(r), handle, buffer + (512 - n), static_cast<int>(n));
  std::int64_t logical = end;
  // The first loop finds the last Ctrl-Z, the second steps back over the run it ends; bytes behind
  // it are cut too. For "AB" and two Ctrl-Z, i stops at 509 and the end is 4 - 2 = 2.
  int i = 511;
  while (i >= 512 - n && buffer[i] != 26) --i;
  if (i >= 512 - n) {
    while (i >= 512 - n && buffer[i] == 26) --i;
    logical = end - (511 - i);
  }
  file_seek(Dos(r), handle, logical, 0);
  return logical;
}

// Positions up to non_record_length are byte positions counted from 1; higher ones number the
// variable items behind that part. The returned pointer goes into record_buffer and holds only
// while that buffer is unchanged.
int kind49_locate_field(const file_node& file, const field_node& field, const unsigned char** at,
                        int* size) {
  *size = 0;
  const int length = std::max<int>(file.record_length, 0);
  const int fixed = std::max<int>(file.non_record_length, 0);
  const unsigned char* record = file.record_buffer.data();
  const int available = std::min<int>(length, static_cast<int>(file.record_buffer.size()));
  if (field.value_position <= fixed) {
    if (field.value_position < 1) return -1;
    int n = field.length;
    // These types have a fixed size, whatever length the field states.
    switch (field.data_type) {
      case 2: n = 2; break;
      case 3: case 4: case 6: n = 4; break;
      case 5: case 7: n = 8; break;
      case 13: n = 1; break;
      default: break;
    }
    if (field.value_position - 1 + n > available) return -1;
    *at = record + field.value_position - 1;
    *size = n;
    return 1;
  }
  // Items begin three bytes behind the fixed part: with 10 fixed bytes the first is at offset 13,
  // and position 12 asks for item 2.
  int item = fixed + 3;
  const std::int32_t wanted = field.value_position - fixed;
  for (std::int32_t index = 1;; ++index) {
    if (item + 2 > available) return -1;
    const unsigned char b0 = record[item];
    const unsigned char b1 = record[item + 1];
    int take = 0, value = 0;
    if (b0 == 255) {
      // A second byte of 250 means 5 value bytes and a step of 8: two lead bytes, the value and
      // one byte more.
      value = std::max(255 - b1, 1);
      take = value + 3;
    } else if (b0 == 0) {
      static constexpr int kTake[9] = {0, 4, 10, 6, 4, 3, 6, 6, 10};
      static constexpr int kValue[9] = {0, 2, 8, 4, 2, 1, 4, 4, 8};
      // Without a known size the next item cannot be found, so the search ends.
      if (b1 < 1 || b1 > 8) return -1;
      take = kTake[b1];
      value = kValue[b1];
    } else {
      return -1;
    }
    if (index == wanted) {
      if (item + 2 + value > available) return -1;
      *at = record + item + 2;
      *size = value;
      return 1;
    }
    // The step is at least 3, so the walk reaches either the wanted item or the end of the record.
    item += take;
  }
}
