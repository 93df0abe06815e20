#include "reportwriter/foundation/recordindex.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "reportwriter/foundation/textutil.h"

namespace {

std::uint32_t Get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void Put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void Put16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// The entry count, or -1 when it cannot be read.
int ReadCount(dos_file_layer& dos, int handle) {
  unsigned char count[kIndexCountBytes];
  if (file_seek(dos, handle, 0, 0) != 0) return -1;
  if (file_read(dos, handle, count, kIndexCountBytes) != kIndexCountBytes) return -1;
  return count[0] | count[1] << 8;
}

// How a search sees one entry: its key cut to the compare length and ended
// after its last non-blank character, and its offset.
struct Probe {
  std::string key;  // NUL-terminated within; long enough for any comparison
  std::uint32_t offset = 0;
};

void Prepare(const unsigned char* entry, int compare_length, int key_length, int compared,
             Probe& probe) {
  probe.key.assign(static_cast<size_t>(std::max(key_length, compared) + 1), ' ');
  int cut = std::min(compare_length, key_length);
  std::memcpy(probe.key.data(), entry, static_cast<size_t>(cut));
  int end = cut;
  while (end > 0 && probe.key[static_cast<size_t>(end - 1)] == ' ') --end;
  probe.key[static_cast<size_t>(end)] = '\0';
  probe.offset = Get32(entry + key_length);
}

// Reads the entry at the file's current position. false at the end of the
// file (also for a piece of an entry).
bool ReadEntryHere(dos_file_layer& dos, int handle, int compare_length, int key_length,
                   int compared, Probe& probe, bool* read_error) {
  std::string entry(static_cast<size_t>(key_length + 4), '\0');
  int got = file_read(dos, handle, entry.data(), key_length + 4);
  if (got < 0) *read_error = true;
  if (got != key_length + 4) return false;
  Prepare(reinterpret_cast<const unsigned char*>(entry.data()), compare_length, key_length,
          compared, probe);
  return true;
}

std::int64_t EntryAt(int i, int key_length) {
  return kIndexCountBytes + static_cast<std::int64_t>(i) * (key_length + 4);
}

int BinarySearch(dos_file_layer& dos, int handle, const char* key, int n, int compare_length,
                 int key_length, int mode, std::uint32_t* offset) {
  const int count = ReadCount(dos, handle);
  if (count < 0) return kIndexReadError;
  const int compared = mode == kIndexExact ? n + 1 : n;
  int low = 0;
  int high = count - 1;
  int found = -1;
  Probe probe;
  Probe kept;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    bool read_error = false;
    if (file_seek(dos, handle, EntryAt(mid, key_length), 0) < 0 ||
        !ReadEntryHere(dos, handle, compare_length, key_length, compared, probe, &read_error)) {
      return kIndexReadError;
    }
    const int c = compare_bytes(probe.key.data(), key, compared);
    if (c == 0) {
      found = mid;
      kept = probe;
      if (mode == kIndexExact) break;
      high = mid - 1;  // the first entry of the run lies further left
    } else if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  if (found < 0) return kIndexNotFound;
  if (file_seek(dos, handle, EntryAt(found + 1, key_length), 0) < 0) return kIndexReadError;
  *offset = kept.offset;
  return kIndexFound;
}

int StepToNext(dos_file_layer& dos, int handle, const char* key, int n, int compare_length,
               int key_length, std::uint32_t* offset) {
  std::int64_t position = file_seek(dos, handle, 0, 1);
  if (position < 0) return kIndexReadError;
  if (position < kIndexCountBytes) position = kIndexCountBytes;
  // Entries past the count are left-overs of a longer index: not entries.
  const int count = ReadCount(dos, handle);
  if (count < 0) return kIndexReadError;
  const std::int64_t number = (position - kIndexCountBytes) / (key_length + 4);
  if (number >= count) {
    file_seek(dos, handle, position, 0);
    return kIndexNotFound;
  }
  if (file_seek(dos, handle, position, 0) < 0) return kIndexReadError;
  Probe probe;
  bool read_error = false;
  if (!ReadEntryHere(dos, handle, compare_length, key_length, n, probe, &read_error)) {
    return read_error ? kIndexReadError : kIndexNotFound;
  }
  if (n > 0 && compare_bytes(probe.key.data(), key, n) != 0) return kIndexNotFound;
  *offset = probe.offset;
  return kIndexFound;
}

int CompareKeys(const char* a, const char* b) { return compare_bytes(a, b, kRecordKeyLength); }

}  // namespace

int index_find(dos_file_layer& dos, int handle, const char* key, int compare_length,
               int key_length, int mode, std::uint32_t* offset) {
  const int n = static_cast<int>(std::strlen(key));
  switch (mode) {
    case kIndexExact:
    case kIndexFirst:
      return BinarySearch(dos, handle, key, n, compare_length, key_length, mode, offset);
    case kIndexStart:
      if (file_seek(dos, handle, kIndexCountBytes, 0) < 0) return kIndexReadError;
      return StepToNext(dos, handle, key, n, compare_length, key_length, offset);
    case kIndexNext:
      return StepToNext(dos, handle, key, n, compare_length, key_length, offset);
    default:
      return kIndexNotFound;
  }
}

void typed_record_key(const char* record, char* key) {
  const char letter = record[0];
  switch (letter) {
    case 'F':
    case 'R':
    case 'K':
    case 'L':
    case 'P':
    case 'X':
      key[0] = letter == 'X' ? 'P' : letter;
      key[1] = '0';
      std::memcpy(key + 2, record + 1, 4);
      break;
    case 'D':
      key[0] = 'D';
      key[1] = '0';
      std::memcpy(key + 2, record + 22, 4);
      break;
    case 'V':
      key[0] = 'V';
      key[1] = '0';
      std::memcpy(key + 2, record + 32, 4);
      break;
    case 'U':
      key[0] = 'U';
      std::memcpy(key + 1, record + 21, 5);
      break;
    default:
      key[0] = letter;
      key[1] = '0';
      break;
  }
}

int library_dir_insert(library_dir& list, const char* record, std::uint32_t offset) {
  library_dir_node node;
  std::memset(node.key, ' ', sizeof node.key);
  typed_record_key(record, node.key);
  node.offset = offset;
  auto at = std::upper_bound(list.nodes.begin(), list.nodes.end(), node,
                             [](const library_dir_node& a, const library_dir_node& b) {
                               return CompareKeys(a.key, b.key) < 0;
                             });
  try {
    list.nodes.insert(at, node);
  } catch (const std::bad_alloc&) {
    return -10;
  }
  return 1;
}

int library_dir_free(library_dir& list) {
  list.nodes.clear();
  list.nodes.shrink_to_fit();
  return 1;
}

int index_load(dos_file_layer& dos, int handle, library_dir& list) {
  const int count = ReadCount(dos, handle);
  if (count < 0) return -1;
  std::vector<unsigned char> entries;
  try {
    entries.resize(static_cast<size_t>(count) * kLibraryIndexEntryBytes);
    list.nodes.reserve(list.nodes.size() + static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return -10;
  }
  const int size = static_cast<int>(entries.size());
  const int got = size == 0 ? 0 : file_read(dos, handle, entries.data(), size);
  // A failed read must not pass for an empty index: the caller would
  // rewrite the index from what it got and lose the rest.
  if (got < 0) return -1;
  for (int i = 0; (i + 1) * kLibraryIndexEntryBytes <= got; ++i) {
    const unsigned char* e = entries.data() + static_cast<size_t>(i) * kLibraryIndexEntryBytes;
    library_dir_node node;
    std::memcpy(node.key, e, kRecordKeyLength);
    node.offset = Get32(e + kRecordKeyLength);
    list.nodes.push_back(node);
  }
  return 1;
}

int library_index_save(dos_file_layer& dos, int handle, const library_dir& list) {
  if (list.nodes.size() > 0xFFFF) return -3;
  std::vector<unsigned char> bytes;
  try {
    bytes.resize(list.nodes.size() * kLibraryIndexEntryBytes);
  } catch (const std::bad_alloc&) {
    return -3;
  }
  for (size_t i = 0; i < list.nodes.size(); ++i) {
    unsigned char* e = bytes.data() + i * kLibraryIndexEntryBytes;
    std::memcpy(e, list.nodes[i].key, kRecordKeyLength);
    Put32(e + kRecordKeyLength, list.nodes[i].offset);
  }
  unsigned char count[kIndexCountBytes];
  Put16(count, 0);
  if (file_seek(dos, handle, 0, 0) != 0) return -3;
  if (file_write(dos, handle, count, kIndexCountBytes) != kIndexCountBytes) return -3;
  const int size = static_cast<int>(bytes.size());
  if (size > 0 && file_write(dos, handle, bytes.data(), size) != size) return -3;
  Put16(count, static_cast<unsigned>(list.nodes.size()));
  if (file_seek(dos, handle, 0, 0) != 0) return -3;
  if (file_write(dos, handle, count, kIndexCountBytes) != kIndexCountBytes) return -3;
  return 1;
}
