#include "reportwriter/foundation/recordindex.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "platform/dos/dos_error.h"
#include "reportwriter/foundation/textline.h"
#include "reportwriter/foundation/textutil.h"

namespace {

void PauseUnits(dos_file_layer& dos, int units) {
  const int ms = std::max(units, 0) * kSharingDelayUnitMs;
  if (dos.pause) {
    dos.pause(ms);
  } else if (ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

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
  index_read_hold hold(dos, handle);
  if (hold.result() != 1) return kIndexReadError;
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
  index_read_hold hold(dos, handle);
  if (hold.result() != 1) return -1;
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

namespace {

bool SameEntry(const library_dir_node& a, const library_dir_node& b) {
  return CompareKeys(a.key, b.key) == 0 && a.offset == b.offset;
}

// The index on disk as the steps below change it, mirrored in memory so that
// each step knows what it overwrites.
class index_writer {
 public:
  index_writer(dos_file_layer& dos, int handle, std::vector<library_dir_node> entries)
      : dos_(dos), handle_(handle), entries_(std::move(entries)) {}

  const std::vector<library_dir_node>& entries() const { return entries_; }

  // Puts entry in at position i. First the last entry is copied one place
  // on, past the count; then the count grows (the last entry now stands
  // twice); then, from the end towards i, each entry moves one place on
  // (always one entry standing twice); last the new entry goes in at i.
  bool Insert(size_t i, const library_dir_node& entry) {
    const size_t n = entries_.size();
    if (n == i) {
      if (!WriteEntry(n, entry) || !WriteCount(n + 1)) return false;
    } else {
      if (!WriteEntry(n, entries_[n - 1]) || !WriteCount(n + 1)) return false;
      for (size_t k = n - 1; k > i; --k) {
        if (!WriteEntry(k, entries_[k - 1])) return false;
      }
      if (!WriteEntry(i, entry)) return false;
    }
    entries_.insert(entries_.begin() + static_cast<long>(i), entry);
    return true;
  }

  // Takes the entry at i out: the entries after it move one place back, from
  // i on (the one being moved stands twice meanwhile), then the count drops.
  bool Remove(size_t i) {
    const size_t n = entries_.size();
    for (size_t k = i; k + 1 < n; ++k) {
      if (!WriteEntry(k, entries_[k + 1])) return false;
    }
    if (!WriteCount(n - 1)) return false;
    entries_.erase(entries_.begin() + static_cast<long>(i));
    return true;
  }

  // A new index over an empty one: the entries, then their count.
  bool WriteFresh(const std::vector<library_dir_node>& list) {
    if (!WriteCount(0)) return false;
    std::vector<unsigned char> bytes(list.size() * kLibraryIndexEntryBytes);
    for (size_t i = 0; i < list.size(); ++i) Encode(list[i], bytes.data() + i * kLibraryIndexEntryBytes);
    const int size = static_cast<int>(bytes.size());
    if (size > 0 && (file_seek(dos_, handle_, kIndexCountBytes, 0) != kIndexCountBytes ||
                     file_write(dos_, handle_, bytes.data(), size) != size)) {
      return false;
    }
    if (!WriteCount(list.size())) return false;
    entries_ = list;
    return true;
  }

 private:
  static void Encode(const library_dir_node& e, unsigned char* out) {
    std::memcpy(out, e.key, kRecordKeyLength);
    Put32(out + kRecordKeyLength, e.offset);
  }
  bool WriteEntry(size_t i, const library_dir_node& e) {
    unsigned char bytes[kLibraryIndexEntryBytes];
    Encode(e, bytes);
    const std::int64_t at = EntryAt(static_cast<int>(i), kRecordKeyLength);
    return file_seek(dos_, handle_, at, 0) == at &&
           file_write(dos_, handle_, bytes, kLibraryIndexEntryBytes) == kLibraryIndexEntryBytes;
  }
  bool WriteCount(size_t n) {
    unsigned char count[kIndexCountBytes];
    Put16(count, static_cast<unsigned>(n));
    return file_seek(dos_, handle_, 0, 0) == 0 &&
           file_write(dos_, handle_, count, kIndexCountBytes) == kIndexCountBytes;
  }

  dos_file_layer& dos_;
  int handle_;
  std::vector<library_dir_node> entries_;
};

}  // namespace

int library_index_save(dos_file_layer& dos, int handle, const library_dir& list) {
  if (list.nodes.size() > 0xFFFF) return -3;
  library_dir current;
  if (index_load(dos, handle, current) != 1) current.nodes.clear();
  index_writer writer(dos, handle, std::move(current.nodes));
  if (writer.entries().empty()) return writer.WriteFresh(list.nodes) ? 1 : -3;
  const std::vector<library_dir_node>& target = list.nodes;
  // Out first: what the list does not hold (counted, so that an entry that
  // stands twice loses its second place only).
  std::vector<bool> used(target.size(), false);
  for (size_t i = writer.entries().size(); i-- > 0;) {
    const library_dir_node& e = writer.entries()[i];
    bool wanted = false;
    for (size_t j = 0; j < target.size(); ++j) {
      if (!used[j] && SameEntry(target[j], e)) {
        used[j] = wanted = true;
        break;
      }
    }
    if (!wanted && !writer.Remove(i)) return -3;
  }
  // Then in: walking the list, each entry the index lacks at its place.
  for (size_t j = 0; j < target.size(); ++j) {
    const auto& have = writer.entries();
    if (j < have.size() && SameEntry(have[j], target[j])) continue;
    // An entry of an equal key in another order: taken out here and put
    // in where the list has it.
    for (size_t k = j + 1; k < have.size(); ++k) {
      if (SameEntry(have[k], target[j])) {
        if (!writer.Remove(k)) return -3;
        break;
      }
    }
    if (!writer.Insert(j, target[j])) return -3;
  }
  while (writer.entries().size() > target.size()) {
    if (!writer.Remove(writer.entries().size() - 1)) return -3;
  }
  return 1;
}

int library_dir_from_data(dos_file_layer& dos, int data, library_dir& list) {
  list.nodes.clear();
  if (file_seek(dos, data, 0, 0) != 0) return -2;
  std::string bytes;
  char chunk[4096];
  int n;
  while ((n = file_read(dos, data, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(n));
  if (n < 0) return -2;
  size_t at = 0;
  while (at < bytes.size()) {
    const char c = bytes[at];
    if (c == '\r' || c == '\n') {
      ++at;
      continue;
    }
    if (c == kEndOfText) break;
    // A record runs to its CR LF (a deleted query's name is line feeds);
    // one cut short at the end (no CR LF) is no record.
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;
    if (std::strchr("FRKPXVLDU", c) != nullptr) {
      std::string line = bytes.substr(at, end - at);
      line.resize(std::max<size_t>(line.size(), 40), ' ');
      if (library_dir_insert(list, line.c_str(), static_cast<std::uint32_t>(at)) != 1) return -2;
    }
    at = end + 2;
  }
  return 1;
}

int library_index_reconcile(dos_file_layer& dos, int data, int index) {
  library_dir from_data;
  if (library_dir_from_data(dos, data, from_data) != 1) return -2;
  library_dir current;
  if (index_load(dos, index, current) != 1) current.nodes.clear();
  // Agreement: the same entries, whatever the order of equal keys.
  const auto order = [](const library_dir_node& a, const library_dir_node& b) {
    const int c = CompareKeys(a.key, b.key);
    return c != 0 ? c < 0 : a.offset < b.offset;
  };
  std::vector<library_dir_node> a = from_data.nodes;
  std::vector<library_dir_node> b = current.nodes;
  std::sort(a.begin(), a.end(), order);
  std::sort(b.begin(), b.end(), order);
  const bool agree = a.size() == b.size() &&
                     std::equal(a.begin(), a.end(), b.begin(), SameEntry);
  if (agree) return 1;
  return library_index_save(dos, index, from_data) == 1 ? 1 : -3;
}

int wait_for_lock(dos_file_layer& dos, const std::function<int()>& take) {
  int rounds = 0;
  for (;;) {
    for (int attempt = 0;; ++attempt) {
      if (take() == 1) return 1;
      if (dos.last_dos_error != dos::kDosLockViolation) return -1;
      if (attempt >= dos.retry.count) break;
      PauseUnits(dos, dos.retry.delay);
    }
    const int answer = dos.lock_wait_prompt ? dos.lock_wait_prompt() : (dos.batch_run ? 0 : -1);
    if (answer != 0) return -16;
    if (dos.batch_run) {
      if (++rounds >= dos.batch_lock_wait_limit) return -16;
      PauseUnits(dos, std::max(dos.retry.delay, 1));
    }
  }
}

int index_hold_shared(dos_file_layer& dos, int handle) {
  auto it = dos.open_files.find(handle);
  if (it == dos.open_files.end()) return 1;  // the standard handles: nothing to hold
  dos_open_file& file = it->second;
  if (file.index_held_exclusive || file.index_holds > 0) {
    ++file.index_holds;
    return 1;
  }
  if (wait_for_lock(dos, [&] { return lock_file_shared(dos, handle); }) != 1) return -2;
  ++file.index_holds;
  return 1;
}

void index_release_shared(dos_file_layer& dos, int handle) {
  auto it = dos.open_files.find(handle);
  if (it == dos.open_files.end()) return;
  dos_open_file& file = it->second;
  if (file.index_holds > 0 && --file.index_holds == 0 && !file.index_held_exclusive) {
    unlock_file_shared(dos, handle);
  }
}
