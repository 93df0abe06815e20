#include "reportwriter/foundation/querylibrary.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/dos/dos_error.h"
#include "reportwriter/foundation/recordindex.h"
#include "reportwriter/foundation/textline.h"
#include "reportwriter/foundation/textutil.h"

namespace {

// How far back the end of the text is looked for.
constexpr int kCtrlZSearchBytes = 512;
// Enough of a record to find the CR LF of any record a slot may hold.
constexpr int kSlotReadBytes = kRecordLockBytes + 2;

[[noreturn]] void Fail(library_access& lib, int code1, int code2) {
  if (lib.internal_error) lib.internal_error(code1, code2);
  throw query_library_failure(code1, code2);
}

// The whole index file plus room for one more entry, held for the whole of a
// store: every store locks from byte 0, so two stores always exclude each
// other, and readers of the index wait for the rewrite to finish.
class IndexLock {
 public:
  IndexLock(library_access& lib, int index) : lib_(lib), index_(index) {}
  IndexLock(const IndexLock&) = delete;
  IndexLock& operator=(const IndexLock&) = delete;
  ~IndexLock() {
    if (!held_) return;
    dos_file_layer& dos = *lib_.dos;
    SetExclusive(false);
    std::int64_t size = file_seek(dos, index_, 0, 2);
    if (file_seek(dos, index_, 0, 0) == 0) {
      std::int64_t length = std::max<std::int64_t>(size, locked_);
      if (length > 0) unlock_file_range(dos, index_, static_cast<std::uint32_t>(length));
    }
  }

  // 1, or kLibraryGaveUp. A lock that cannot be had for another reason is an
  // internal error.
  int Take() {
    dos_file_layer& dos = *lib_.dos;
    const int got = wait_for_lock(dos, [&] {
      return lock_file_range(dos, index_, 0, kLibraryIndexEntryBytes);
    });
    if (got == -1) Fail(lib_, kLibraryRecordPlace, -16);
    if (got != 1) return kLibraryGaveUp;
    held_ = true;
    SetExclusive(true);
    std::int64_t size = file_seek(dos, index_, 0, 2);
    locked_ = std::max<std::int64_t>(size, 0) + kLibraryIndexEntryBytes;
    file_seek(dos, index_, 0, 0);
    return 1;
  }

 private:
  // The index's searches under this store take no hold of their own.
  void SetExclusive(bool on) {
    auto it = lib_.dos->open_files.find(index_);
    if (it != lib_.dos->open_files.end()) it->second.index_held_exclusive = on;
  }

  library_access& lib_;
  int index_;
  bool held_ = false;
  std::int64_t locked_ = 0;
};

// Writes bytes at offset while the record region there is locked. 1,
// kLibraryGaveUp, or an internal error when the write fails.
int WriteLockedRecord(library_access& lib, int data, std::int64_t offset,
                      const std::string& bytes) {
  dos_file_layer& dos = *lib.dos;
  if (file_seek(dos, data, offset, 0) != offset) Fail(lib, kLibraryRecordPlace, -3);
  const int got = wait_for_lock(dos, [&] {
    file_seek(dos, data, offset, 0);
    return lock_file_range(dos, data, kRecordLockBytes, 0);
  });
  if (got == -1) Fail(lib, kLibraryRecordPlace, -16);
  if (got != 1) return kLibraryGaveUp;
  const int size = static_cast<int>(bytes.size());
  const bool written = file_write(dos, data, bytes.data(), size) == size;
  file_seek(dos, data, offset, 0);
  unlock_file_range(dos, data, kRecordLockBytes);
  if (!written) Fail(lib, kLibraryRecordPlace, -3);
  return 1;
}

// A record the index points to: its type letter and the bytes it takes up
// through its CR LF (0 when no CR LF follows within a record's reach).
struct Slot {
  char letter = 0;
  int length = 0;
};

Slot ReadSlot(library_access& lib, int data, std::uint32_t offset) {
  dos_file_layer& dos = *lib.dos;
  char bytes[kSlotReadBytes];
  if (file_seek(dos, data, offset, 0) != offset) Fail(lib, kLibraryRecordPlace, -2);
  const int got = file_read(dos, data, bytes, kSlotReadBytes);
  if (got <= 0) Fail(lib, kLibraryRecordPlace, -2);
  Slot slot;
  slot.letter = bytes[0];
  const int end = find_bytes(bytes, got, "\r\n");
  if (end < got) slot.length = end + 2;
  return slot;
}

// The record's text blank-filled to take up exactly `length` bytes with its
// CR LF. REQUIRES: written.size() <= length.
std::string FillSlot(const std::string& written, int length) {
  std::string bytes = written.substr(0, written.size() - 2);
  bytes.append(static_cast<size_t>(length) - written.size(), ' ');
  bytes += "\r\n";
  return bytes;
}

// Where an append goes: the end of the text, or, when a write cut short left
// a piece of a record there (no line end before the end of the text), the
// start of that piece, which the new record then replaces.
std::int64_t AppendOffset(dos_file_layer& dos, int data) {
  const std::int64_t end = position_before_ctrl_z(dos, data);
  if (end <= 0) return end;
  const int back = static_cast<int>(std::min<std::int64_t>(end, kSlotReadBytes));
  char bytes[kSlotReadBytes];
  if (file_seek(dos, data, end - back, 0) < 0 || file_read(dos, data, bytes, back) != back) return -1;
  if (bytes[back - 1] == '\n') return end;
  int at = back;
  while (at > 0 && bytes[at - 1] != '\n') --at;
  return at == 0 ? end : end - back + at;
}

int AppendLocked(library_access& lib, int data, int index, const char* record,
                 std::string_view written) {
  dos_file_layer& dos = *lib.dos;
  // An index that a stopped store left behind the data is mended first.
  const int agreed = library_index_reconcile(dos, data, index);
  if (agreed == -2) Fail(lib, kLibraryRecordPlace, -2);
  if (agreed != 1) Fail(lib, kLibraryRecordPlace, -3);
  const std::int64_t offset = AppendOffset(dos, data);
  if (offset < 0) Fail(lib, kLibraryRecordPlace, -2);
  if (offset > 0xFFFFFFFFll - kRecordLockBytes) Fail(lib, kLibraryRecordPlace, -3);

  library_dir list;
  if (index_load(dos, index, list) != 1) Fail(lib, kLibraryRecordPlace, -10);
  if (library_dir_insert(list, record, static_cast<std::uint32_t>(offset)) != 1) {
    Fail(lib, kLibraryRecordPlace, -10);
  }

  std::string bytes(written);
  bytes += kEndOfText;
  const int put = WriteLockedRecord(lib, data, offset, bytes);
  if (put != 1) return put;
  if (library_index_save(dos, index, list) != 1) Fail(lib, kLibraryRecordPlace, -3);
  if (library_dir_free(list) != 1) Fail(lib, kLibraryRecordPlace, -11);
  return kLibraryStored;
}

}  // namespace

query_library_failure::query_library_failure(int c1, int c2)
    : std::runtime_error("query library failure " + std::to_string(c1) + ", " +
                         std::to_string(c2)),
      code1(c1),
      code2(c2) {}

void build_p_record(int number, std::string_view text1, std::string_view text2, char* record) {
  std::memset(record, ' ', kPRecordBytes);
  record[0] = 'P';
  unsigned_to_padded_text(static_cast<std::uint16_t>(number), record + kPNumberAt, 4, '0');
  auto put = [record](std::string_view text, int at, int most) {
    int n = 0;
    while (n < static_cast<int>(text.size()) && n < most &&
           static_cast<unsigned char>(text[static_cast<size_t>(n)]) >= 32) {
      ++n;
    }
    std::memcpy(record + at, text.data(), static_cast<size_t>(n));
  };
  put(text1, kPNameAt, kPNameLength);
  put(text2, kPFileNameAt, kPFileNameLength);
  int last = kPRecordBytes - 2;  // the NUL stays within the first 256 bytes
  while (last > 0 && record[last] == ' ') --last;
  record[last + 1] = '\0';
}

std::string p_record_written_form(const char* record) {
  constexpr int kLastWritten = kPFileNameAt + kPFileNameLength - 1;  // byte 110
  int end = 1;
  while (end <= kLastWritten && record[end] != '\0') ++end;
  while (end > 1 && record[end - 1] == ' ') --end;
  std::string written(1, record[0]);
  written.append(record + 1, static_cast<size_t>(end - 1));
  written += "\r\n";
  return written;
}

std::int64_t position_before_ctrl_z(dos_file_layer& dos, int handle) {
  const std::int64_t size = file_seek(dos, handle, 0, 2);
  if (size < 0) return -1;
  const int tail = static_cast<int>(std::min<std::int64_t>(size, kCtrlZSearchBytes));
  char bytes[kCtrlZSearchBytes];
  if (tail > 0) {
    if (file_seek(dos, handle, size - tail, 0) < 0) return -1;
    if (file_read(dos, handle, bytes, tail) != tail) return -1;
  }
  int at = tail - 1;
  while (at >= 0 && bytes[at] != kEndOfText) --at;
  if (at < 0) return file_seek(dos, handle, size, 0);
  while (at > 0 && bytes[at - 1] == kEndOfText) --at;
  return file_seek(dos, handle, size - tail + at, 0);
}

int library_store_p_record(library_access& lib, int data, int index, int number,
                           std::string_view text1, std::string_view text2) {
  dos_file_layer& dos = *lib.dos;
  char record[kPRecordBytes];
  build_p_record(number, text1, text2, record);
  const std::string written = p_record_written_form(record);
  char key[kRecordKeyLength + 1] = {};
  typed_record_key(record, key);

  IndexLock lock(lib, index);
  if (int got = lock.Take(); got != 1) return got;

  // Under the lock nobody else can take or fill a slot: look for the first
  // free one of this key that the record fits in.
  std::uint32_t offset = 0;
  int found = index_find(dos, index, key, kRecordKeyLength, kRecordKeyLength, kIndexFirst, &offset);
  while (found == kIndexFound) {
    const Slot slot = ReadSlot(lib, data, offset);
    if (slot.letter == 'X' && slot.length >= static_cast<int>(written.size())) {
      return WriteLockedRecord(lib, data, offset, FillSlot(written, slot.length));
    }
    found = index_find(dos, index, key, kRecordKeyLength, kRecordKeyLength, kIndexNext, &offset);
  }
  if (found != kIndexNotFound) Fail(lib, kLibrarySearchPlace, found);
  return AppendLocked(lib, data, index, record, written);
}

int library_append(library_access& lib, int data, int index, const char* record,
                   std::string_view written) {
  IndexLock lock(lib, index);
  if (int got = lock.Take(); got != 1) return got;
  return AppendLocked(lib, data, index, record, written);
}
