/*
 * Keeps a process-wide table of numbered slots and turns each numbered call into calls on the
 * keyed-file engine. isam_init sizes the table and must come first; an open then fills one slot
 * for a data file, or a run of slots for an index, one per key, all sharing one engine file. The
 * finds work on a key slot and answer a record position, which isam_read_record takes with the
 * number of the data slot. Each key slot also remembers its last found entry, so that a search can
 * step on through duplicates.
 */
#include "reportwriter/foundation/ctree.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/names.h"

namespace {

enum class SlotKind { kFree, kData, kKey };

// The slots of an index point to the same engine file, and only the one with owner set may close
// it; otherwise it would be closed once per key.
struct Slot {
  SlotKind kind = SlotKind::kFree;
  keyfile::File* file = nullptr;  // owned by the data slot or the index's first slot
  bool owner = false;
  int first = 0;       // number of the index's first key
  int key_number = 0;  // for key slots
  // True only while last holds the result of the latest find. A find that misses clears it, so the
  // next isam_find_greater searches afresh.
  bool has_last = false;
  keyfile::Entry last;  // what the last find of this key returned
};

struct IsamState {
  bool ready = false;
  std::vector<Slot> slots;
};

IsamState& State() {
  static IsamState state;
  return state;
}

void CloseAll() {
  for (Slot& s : State().slots)
    if (s.owner) keyfile::Close(s.file);
  State().slots.clear();
}

// Null for a number that is out of range, free or a data file, which the finds turn into 0. The
// pointer holds until isam_init rebuilds the table.
Slot* KeySlot(int n) {
  IsamState& st = State();
  if (!st.ready || n < 0 || n >= static_cast<int>(st.slots.size())) return nullptr;
  Slot& s = st.slots[static_cast<size_t>(n)];
  return s.kind == SlotKind::kKey ? &s : nullptr;
}

// Key numbers count from 1, the definition's list from 0.
size_t KeyLength(const Slot& s) {
  return keyfile::Definition(s.file).keys[static_cast<size_t>(s.key_number - 1)].length;
}

int32_t Found(Slot& s, const keyfile::Entry& e, char* found_key) {
  s.last = e;
  s.has_last = true;
  if (found_key) std::memcpy(found_key, e.key.data(), e.key.size());
  return static_cast<int32_t>(e.position);
}

int32_t NotFound(Slot& s, char* found_key) {
  s.has_last = false;
  if (found_key) std::memset(found_key, 0, KeyLength(s));
  return 0;
}

// Tells whether the entry was filled in: a different key from the one asked for or stepped from
// still counts as a find.
bool Found(keyfile::Status st) {
  return st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged || st == keyfile::Status::kNotExact;
}

}  // namespace

int isam_init(int /*index_buffers*/, int files, int /*node_sectors*/) {
  // Runs before the arguments are checked, so even a refused call closes everything and leaves the
  // interface not ready.
  CloseAll();
  IsamState& st = State();
  st.ready = false;
  if (files < 1 || files > 255) return kIsamBadArgument;
  st.slots.assign(static_cast<size_t>(files), Slot{});
  st.ready = true;
  return 0;
}

int isam_open_file(int file_number, const char* file_name, int open_mode) {
  IsamState& st = State();
  if (!st.ready) return kIsamNotReady;
  if (file_name == nullptr) return kIsamBadArgument;
  const int files = static_cast<int>(st.slots.size());
  if (file_number < 0 || file_number >= files) return kIsamBadNumber;
  if (st.slots[static_cast<size_t>(file_number)].kind != SlotKind::kFree) return kIsamNumberTaken;
  if (open_mode != kIsamDataMode && open_mode != kIsamIndexMode) return kIsamBadMode;

  keyfile::File* f = nullptr;
  if (open_mode == kIsamDataMode) {
    const keyfile::Status s = keyfile::Open(file_name, {keyfile::OpenMode::kSharedRead, 0, false}, &f);
    if (s != keyfile::Status::kDone) return keyfile::Code(s);
    Slot& slot = st.slots[static_cast<size_t>(file_number)];
    slot.kind = SlotKind::kData;
    slot.file = f;
    slot.owner = true;
    return 0;
  }
  // An index is reached through its data file, which holds the definitions
  // and the share mode.
  const std::string data_name = keyfile::DataNameFor(file_name);
  // An index name that leads to no data file answers like a missing file.
  if (data_name.empty()) return keyfile::Code(keyfile::Status::kNotFound);
  const keyfile::Status s = keyfile::Open(data_name, {keyfile::OpenMode::kSharedRead, 0, true}, &f);
  if (s != keyfile::Status::kDone) return keyfile::Code(s);
  const int keys = static_cast<int>(keyfile::Definition(f).keys.size());
  // The number of keys is known only once the file is open, hence the late check. With 30 numbers,
  // three keys fit at 27 (27 + 3 = 30) but not at 28. Testing the range first also keeps the loop
  // below inside the table.
  bool room = keys >= 1 && file_number + keys <= files;
  for (int k = 0; room && k < keys; ++k) room = st.slots[static_cast<size_t>(file_number + k)].kind == SlotKind::kFree;
  if (!room) {
    // No slot holds the file yet, so it must be closed here or it would stay open.
    keyfile::Close(f);
    return kIsamNumberTaken;
  }
  for (int k = 0; k < keys; ++k) {
    Slot& slot = st.slots[static_cast<size_t>(file_number + k)];
    slot = Slot{};
    slot.kind = SlotKind::kKey;
    slot.file = f;
    slot.owner = k == 0;
    slot.first = file_number;
    // An index opened at 1 puts key 1 in slot 1, key 2 in slot 2 and so on.
    slot.key_number = k + 1;
  }
  return 0;
}

int isam_close_file(int file_number, int /*close_mode*/) {
  IsamState& st = State();
  if (!st.ready || file_number < 0 || file_number >= static_cast<int>(st.slots.size())) return kIsamBadNumber;
  Slot& slot = st.slots[static_cast<size_t>(file_number)];
  // A later key of an index is refused: closing through it would leave its sibling slots pointing
  // to a closed file.
  if (slot.kind == SlotKind::kFree || !slot.owner) return kIsamBadNumber;
  keyfile::File* f = slot.file;
  const bool index = slot.kind == SlotKind::kKey;
  // Counted before the close, since the definition is read from the open file.
  const size_t keys = index ? keyfile::Definition(f).keys.size() : 1;
  keyfile::Close(f);
  for (size_t k = 0; k < keys; ++k) st.slots[static_cast<size_t>(file_number) + k] = Slot{};
  return 0;
}

int32_t isam_find_equal(int key_file_number, const char* target, char* key_buffer) {
  Slot* s = KeySlot(key_file_number);
  if (s == nullptr || target == nullptr) return 0;
  // Takes exactly the key's length, so zero bytes inside a target count as part of the key.
  keyfile::Entry e{s->key_number, std::string(target, KeyLength(*s))};
  if (keyfile::FindEqual(s->file, &e) != keyfile::Status::kDone) {
    // Unlike the other two finds, a miss leaves key_buffer as it was.
    s->has_last = false;
    return 0;
  }
  return Found(*s, e, key_buffer);
}

int32_t isam_find_at_least(int key_file_number, const char* target, char* found_key) {
  Slot* s = KeySlot(key_file_number);
  if (s == nullptr || target == nullptr) return 0;
  keyfile::Entry e{s->key_number, std::string(target, KeyLength(*s))};
  return Found(keyfile::FindAtOrAfter(s->file, &e)) ? Found(*s, e, found_key) : NotFound(*s, found_key);
}

int32_t isam_find_greater(int key_file_number, const char* target, char* found_key) {
  Slot* s = KeySlot(key_file_number);
  if (s == nullptr || target == nullptr) return 0;
  const size_t len = KeyLength(*s);
  const std::string want(target, len);
  keyfile::Entry e;
  keyfile::Status st;
  // The remembered entry carries a position as well as a key, which the target alone cannot give.
  // If "dup" stands at two positions and the last find gave the first, this steps to the second
  // instead of passing both.
  if (s->has_last && s->last.key == want) {
    // Stepping on from the last entry found: its duplicates come next.
    e = s->last;
    st = keyfile::Next(s->file, &e);
  } else {
    // Without a matching last entry, start at the target and step past its whole run of
    // duplicates. kDone is taken to mean still on the same key; the loop ends at the first entry
    // with another key, or when there is none.
    e = keyfile::Entry{s->key_number, want};
    st = keyfile::FindAtOrAfter(s->file, &e);
    while (st == keyfile::Status::kDone || (Found(st) && e.key == want)) st = keyfile::Next(s->file, &e);
  }
  return Found(st) ? Found(*s, e, found_key) : NotFound(*s, found_key);
}

int isam_read_record(int data_file_number, int32_t position, char* buffer) {
  IsamState& st = State();
  if (!st.ready || data_file_number < 0 || data_file_number >= static_cast<int>(st.slots.size()))
    return kIsamBadNumber;
  const Slot& slot = st.slots[static_cast<size_t>(data_file_number)];
  if (slot.kind != SlotKind::kData) return kIsamBadNumber;
  if (buffer == nullptr) return kIsamBadArgument;
  // Also stops negative positions, which the cast below would turn into large unsigned ones.
  if (position <= 0) return keyfile::Code(keyfile::Status::kBadArgument);
  std::string rec;
  // Read into a string first, so a failed read leaves the caller's buffer untouched.
  const keyfile::Status s = keyfile::ReadRecord(slot.file, static_cast<uint32_t>(position), &rec);
  if (s != keyfile::Status::kDone) return keyfile::Code(s);
  std::memcpy(buffer, rec.data(), rec.size());
  return 0;
}

int isam_key_length(int key_file_number) {
  Slot* s = KeySlot(key_file_number);
  return s ? static_cast<int>(KeyLength(*s)) : 0;
}

int isam_record_length(int data_file_number) {
  IsamState& st = State();
  if (!st.ready || data_file_number < 0 || data_file_number >= static_cast<int>(st.slots.size())) return 0;
  const Slot& slot = st.slots[static_cast<size_t>(data_file_number)];
  return slot.kind == SlotKind::kData ? static_cast<int>(keyfile::RecordLength(slot.file)) : 0;
}
