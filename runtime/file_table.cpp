/*
 * Carries out the file services on the share block. OpenNamedFile resolves and opens the named
 * slots, moves each opened file into the OpenFileSet and gives the slot a handle. Later calls
 * reach that file in one of two ways: keyed operations go through FileSlot and CurrentKeyed,
 * positional ones through a handle and HandleFile. Arguments are checked before the plain-file
 * functions or the keyfile engine see them. Outcomes go to StatusWord, mostly through Done and
 * Fail, which also keep the text that LastFileProblem returns.
 */
#include "runtime/file_table.h"

#include <algorithm>

#include "platform/keyfile/keyfile.h"
#include "platform/keyfile/status.h"
#include "runtime/error_trap.h"
#include "runtime/open_file_set.h"
#include "runtime/plain_file.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

constexpr std::int16_t kBadArgument = 106;

// Splits the two kinds of file at open time. Afterwards a null `keyed` member marks a plain file,
// so the mode is not consulted again.
bool IsPlainMode(std::int16_t mode) { return mode == open_mode::kPositional || mode == open_mode::kPlain; }

// Modes 7 and 15 open exclusively. Any other number that reaches this point, such as 6, 14 or an
// unlisted 9, shares the file, because 0 and 1 were already taken by IsPlainMode.
keyfile::OpenMode EngineMode(std::int16_t mode) {
  return mode == open_mode::kOutput || mode == open_mode::kExclusive ? keyfile::OpenMode::kExclusive
                                                                     : keyfile::OpenMode::kSharedUpdate;
}

// Stores the engine's status in StatusWord and returns it, so a caller can finish with this call.
std::int16_t Done(RunTimeShareBlock& rt, keyfile::Status s) {
  rt.StatusWord = static_cast<std::int16_t>(keyfile::Code(s));
  // Statuses up to 105 and the duplicate key 125 are ordinary answers in a scan or an add, so they
  // leave the last problem text alone. A 103 at the end of a loop, for example, does not overwrite
  // the message of an earlier real failure.
  if (s != keyfile::Status::kDone && keyfile::Code(s) > 105 && keyfile::Code(s) != 125) {
    std::string detail = keyfile::LastErrorDetail();
    FilesOf(rt).last_problem = std::string(keyfile::StatusText(s)) + (detail.empty() ? "" : ": " + detail);
  }
  return rt.StatusWord;
}

std::int16_t Fail(RunTimeShareBlock& rt, std::int16_t status, std::string problem) {
  rt.StatusWord = NoteProblem(rt, status, std::move(problem));
  return rt.StatusWord;
}

// The pointer leads into the set itself, so it must not be used after CloseSlot has erased the
// entry.
OpenSlotFile* ByHandle(RunTimeShareBlock& rt, std::int32_t handle) {
  OpenFileSet& set = FilesOf(rt);
  auto it = set.by_handle.find(handle);
  return it == set.by_handle.end() ? nullptr : &it->second;
}

// The keyed file of the current slot, or null with StatusWord 106.
keyfile::File* CurrentKeyed(RunTimeShareBlock& rt) {
  const int slot = rt.Files.FileSlot;
  // The range is tested before the array is indexed, since the program sets FileSlot freely. Slot
  // 0 exists in the array but is refused here.
  if (slot < 1 || slot > kFileSlotCount) {
    Fail(rt, kBadArgument, "file slot " + std::to_string(slot) + " is not a slot of the file table");
    return nullptr;
  }
  OpenSlotFile* file = ByHandle(rt, rt.Files.slots[slot].SlotHandle);
  // Two cases share this answer: a slot that is not open, and one open as a plain file, which has
  // no keys to work on.
  if (file == nullptr || file->keyed == nullptr) {
    Fail(rt, kBadArgument, "file slot " + std::to_string(slot) + " is not open as a keyed file");
    return nullptr;
  }
  return file->keyed;
}

// Unlike CurrentKeyed this accepts plain files too, so callers must look at `keyed` before they
// call the engine.
OpenSlotFile* HandleFile(RunTimeShareBlock& rt, std::int32_t handle) {
  OpenSlotFile* file = ByHandle(rt, handle);
  if (file == nullptr) Fail(rt, kBadArgument, "file handle " + std::to_string(handle) + " is not open");
  return file;
}

// A record for a file of length L: a shorter one is blank-padded, as the
// language's record buffer is; a longer one is refused rather than cut.
bool FitRecord(RunTimeShareBlock& rt, std::uint32_t length, const std::string& record, std::string* out) {
  // Only the longer record is refused: with a length of 20, 21 bytes fail and 20 pass. On refusal
  // `out` is left as it was.
  if (record.size() > length) {
    Fail(rt, kBadArgument,
         "a record of " + std::to_string(record.size()) + " bytes for a file of " + std::to_string(length));
    return false;
  }
  *out = record;
  // This can only lengthen, because longer records have already returned. "CONTROL" in a file of
  // length 20 gains 13 blanks.
  out->resize(length, ' ');
  return true;
}

// Must run before the position is cast to unsigned for the engine, where -1 would turn into
// 4294967295. Zero is refused as well, since it stands for no record.
bool ValidPosition(RunTimeShareBlock& rt, std::int32_t position) {
  if (position > 0) return true;
  Fail(rt, kBadArgument, "record position " + std::to_string(position) + " names no record");
  return false;
}

// Expects a slot that is already closed. The handle is stored only after a successful open, so a
// failed slot keeps handle 0. The caller puts the returned status in StatusWord.
std::int16_t OpenOneSlot(RunTimeShareBlock& rt, FileSlotEntry& slot) {
  const dos::ResolvedPath where = ResolveName(rt, slot.SlotFileName, dos::PathUse::kExisting);
  if (!where.ok()) return 2;
  OpenSlotFile file;
  file.dos_name = slot.SlotFileName;
  if (IsPlainMode(slot.SlotOpenMode)) {
    const std::int16_t s = OpenPlainFile(where.path, &file.plain);
    if (s != kPlainDone) {
      return NoteProblem(rt, s, "\"" + slot.SlotFileName + "\" (" + where.path + ") could not be opened");
    }
  } else {
    keyfile::OpenOptions options;
    options.mode = EngineMode(slot.SlotOpenMode);
    const keyfile::Status s = keyfile::Open(where.path, options, &file.keyed);
    if (s != keyfile::Status::kDone) {
      const std::string detail = keyfile::LastErrorDetail();
      return NoteProblem(rt, static_cast<std::int16_t>(keyfile::Code(s)),
                         "\"" + slot.SlotFileName + "\": " + std::string(keyfile::StatusText(s)) +
                             (detail.empty() ? "" : " (" + detail + ")"));
    }
  }
  OpenFileSet& set = FilesOf(rt);
  // Numbers count upwards and are not handed out again after a close. A handle kept from before a
  // reopen therefore finds nothing and gives 106 instead of reaching a different file.
  const std::int32_t handle = set.next_handle++;
  set.by_handle.emplace(handle, std::move(file));
  slot.SlotHandle = handle;
  return 0;
}

void CloseSlot(RunTimeShareBlock& rt, FileSlotEntry& slot) {
  if (slot.SlotHandle == 0) return;
  OpenFileSet& set = FilesOf(rt);
  auto it = set.by_handle.find(slot.SlotHandle);
  // The entry can be gone although the slot still has a number, because copies of a table share
  // one set and another copy may have closed it.
  if (it != set.by_handle.end()) {
    // The file is closed while the iterator is still valid; erasing first would leave nothing to
    // close.
    CloseSlotFile(it->second);
    set.by_handle.erase(it);
  }
  // Cleared even when the set had no such entry, so that a second close of this slot returns at
  // once.
  slot.SlotHandle = 0;
}

}  // namespace

// An empty name in slot 1 opens nothing and counts as success. FileSlot changes only on failure.
OpenResult OpenNamedFile(RunTimeShareBlock& rt) {
  OpenResult result;
  for (int i = 1; i <= kFileSlotCount && !rt.Files.slots[i].SlotFileName.empty(); ++i) {
    FileSlotEntry& slot = rt.Files.slots[i];
    // The slot's own earlier open has to end first, or reopening a file exclusively would be
    // refused because of it.
    CloseSlot(rt, slot);
    const std::int16_t status = OpenOneSlot(rt, slot);
    if (status != 0) {
      // Slot i needs no close, as it failed before it got a handle. If slot 3 is not found, slots
      // 1 and 2 are closed and the result is status 2, failing slot 3.
      for (int j = 1; j < i; ++j) CloseSlot(rt, rt.Files.slots[j]);
      result = OpenResult{status, static_cast<std::int16_t>(i)};
      rt.Files.FileSlot = static_cast<std::int16_t>(i);
      rt.StatusWord = status;
      return result;
    }
  }
  rt.StatusWord = 0;
  return result;
}

void CloseFiles(RunTimeShareBlock& rt) {
  // Goes through all the slots rather than stopping at an empty name, because a program may have
  // cleared the name of a slot that is still open.
  for (int i = 1; i <= kFileSlotCount; ++i) CloseSlot(rt, rt.Files.slots[i]);
  rt.StatusWord = 0;
}

const std::string& LastFileProblem(const RunTimeShareBlock& rt) {
  // Static, because the function returns a reference that has to outlive the call when there is no
  // set yet.
  static const std::string kNone;
  return rt.Files.open_files ? rt.Files.open_files->last_problem : kNone;
}

void IsamOperation(RunTimeShareBlock& rt) {
  keyfile::File* file = CurrentKeyed(rt);
  if (file == nullptr) return;
  FileSlotEntry& slot = rt.Files.slots[rt.Files.FileSlot];
  // Zero is allowed here, unlike in ValidPosition, since a search by key can start without a
  // record.
  if (slot.SlotRecordPos < 0) {
    Fail(rt, kBadArgument, "record position " + std::to_string(slot.SlotRecordPos) + " names no record");
    return;
  }
  keyfile::Entry entry{slot.SlotKeyNumber, slot.SlotKey, static_cast<std::uint32_t>(slot.SlotRecordPos)};
  const keyfile::Status s = keyfile::KeyOperation(file, rt.Files.IsamOpCode, &entry);
  // Copied back whatever the status, because 101 and 105 also come with an entry: searching for
  // "AA" can give 105 with "AAAA" found.
  slot.SlotKey = entry.key;
  slot.SlotRecordPos = static_cast<std::int32_t>(entry.position);
  Done(rt, s);
}

void RecordRead(RunTimeShareBlock& rt) {
  keyfile::File* file = CurrentKeyed(rt);
  if (file == nullptr) return;
  FileSlotEntry& slot = rt.Files.slots[rt.Files.FileSlot];
  if (!ValidPosition(rt, slot.SlotRecordPos)) return;
  // Reads straight into the slot's buffer, whereas RecordReadAt goes through a temporary.
  Done(rt, keyfile::ReadRecord(file, static_cast<std::uint32_t>(slot.SlotRecordPos), &slot.SlotRecord));
}

void RecordAdd(RunTimeShareBlock& rt) {
  keyfile::File* file = CurrentKeyed(rt);
  if (file == nullptr) return;
  FileSlotEntry& slot = rt.Files.slots[rt.Files.FileSlot];
  std::string record;
  if (!FitRecord(rt, keyfile::RecordLength(file), slot.SlotRecord, &record)) return;
  std::uint32_t pos = 0;
  const keyfile::Status s = keyfile::AddRecord(file, record, slot.SlotKeyNumber, slot.SlotKey, &pos);
  // The slot takes the padded record and the new position only on success. After a 125 the program
  // still has its own record and old position to correct and retry.
  if (s == keyfile::Status::kDone) {
    slot.SlotRecord = record;
    slot.SlotRecordPos = static_cast<std::int32_t>(pos);
  }
  Done(rt, s);
}

void RecordRewrite(RunTimeShareBlock& rt) {
  keyfile::File* file = CurrentKeyed(rt);
  if (file == nullptr) return;
  FileSlotEntry& slot = rt.Files.slots[rt.Files.FileSlot];
  if (!ValidPosition(rt, slot.SlotRecordPos)) return;
  std::string record;
  if (!FitRecord(rt, keyfile::RecordLength(file), slot.SlotRecord, &record)) return;
  // The padded copy goes to the file only; SlotRecord keeps the length the program gave it.
  Done(rt, keyfile::WriteRecord(file, static_cast<std::uint32_t>(slot.SlotRecordPos), record));
}

void CurrentKeyDelete(RunTimeShareBlock& rt) {
  keyfile::File* file = CurrentKeyed(rt);
  if (file == nullptr) return;
  const FileSlotEntry& slot = rt.Files.slots[rt.Files.FileSlot];
  if (!ValidPosition(rt, slot.SlotRecordPos)) return;
  // The position is part of the entry, which tells apart entries with equal keys where a key
  // allows duplicates.
  Done(rt, keyfile::RemoveKey(file, keyfile::Entry{slot.SlotKeyNumber, slot.SlotKey,
                                                   static_cast<std::uint32_t>(slot.SlotRecordPos)}));
}

void KeyEntryAdd(RunTimeShareBlock& rt) {
  // The slot is read before CurrentKeyed has checked FileSlot, so the index is clamped to stay
  // inside the array. With FileSlot 25 this reads slot 20, and KeyEntryInsert then refuses the
  // call with 106.
  const FileSlotEntry& slot = rt.Files.slots[std::clamp<int>(rt.Files.FileSlot, 0, kFileSlotCount)];
  KeyEntryInsert(rt, slot.SlotKeyNumber, slot.SlotKey, slot.SlotRecordPos);
}

void KeyEntryInsert(RunTimeShareBlock& rt, std::int16_t key_number, std::string_view key,
                    std::int32_t position) {
  keyfile::File* file = CurrentKeyed(rt);
  // Either check has already set StatusWord when it fails, so returning is enough.
  if (file == nullptr || !ValidPosition(rt, position)) return;
  Done(rt, keyfile::AddKey(file, keyfile::Entry{key_number, std::string(key), static_cast<std::uint32_t>(position)}));
}

void KeyEntryRemove(RunTimeShareBlock& rt, std::int16_t key_number, std::string_view key,
                    std::int32_t position) {
  keyfile::File* file = CurrentKeyed(rt);
  if (file == nullptr || !ValidPosition(rt, position)) return;
  Done(rt,
       keyfile::RemoveKey(file, keyfile::Entry{key_number, std::string(key), static_cast<std::uint32_t>(position)}));
}

void RecordReadAt(RunTimeShareBlock& rt, std::int32_t handle, std::int32_t position, std::int32_t length,
                  std::string& record) {
  OpenSlotFile* file = HandleFile(rt, handle);
  if (file == nullptr || !ValidPosition(rt, position)) return;
  if (file->keyed == nullptr) {
    rt.StatusWord = ReadPlainRecord(file->plain, position, length, &record);
    return;
  }
  // A temporary keeps the caller's record unchanged when the keyed read fails.
  std::string bytes;
  const keyfile::Status s = keyfile::ReadRecord(file->keyed, static_cast<std::uint32_t>(position), &bytes);
  if (s == keyfile::Status::kDone) {
    // The length can only shorten the result. For 20-byte records, 10 gives the first 10 bytes,
    // while 0, a negative number or 34 gives all 20.
    if (length > 0 && static_cast<std::size_t>(length) < bytes.size()) bytes.resize(static_cast<std::size_t>(length));
    record = std::move(bytes);
  }
  Done(rt, s);
}

void RecordWriteAt(RunTimeShareBlock& rt, std::int32_t handle, std::int32_t position, const std::string& record) {
  OpenSlotFile* file = HandleFile(rt, handle);
  if (file == nullptr || !ValidPosition(rt, position)) return;
  if (file->keyed == nullptr) {
    // Passed on unfitted, because a plain file has no record length of its own to pad to.
    rt.StatusWord = WritePlainRecord(file->plain, position, record);
    return;
  }
  std::string fitted;
  if (!FitRecord(rt, keyfile::RecordLength(file->keyed), record, &fitted)) return;
  Done(rt, keyfile::WriteRecord(file->keyed, static_cast<std::uint32_t>(position), fitted));
}

void RecordAppend(RunTimeShareBlock& rt, std::int32_t handle, const std::string& record, std::int32_t* position) {
  OpenSlotFile* file = HandleFile(rt, handle);
  if (file == nullptr) return;
  if (file->keyed == nullptr) {
    rt.StatusWord = AppendPlainRecord(file->plain, record, position);
    return;
  }
  std::string fitted;
  if (!FitRecord(rt, keyfile::RecordLength(file->keyed), record, &fitted)) return;
  std::uint32_t pos = 0;
  const keyfile::Status s = keyfile::AppendRecord(file->keyed, fitted, &pos);
  // Set only on success, so a failed keyed append leaves the caller's position alone. The pointer
  // must not be null.
  if (s == keyfile::Status::kDone) *position = static_cast<std::int32_t>(pos);
  Done(rt, s);
}

void RecordDeleteAt(RunTimeShareBlock& rt, std::int32_t handle, std::int32_t position, std::int32_t length) {
  OpenSlotFile* file = HandleFile(rt, handle);
  if (file == nullptr || !ValidPosition(rt, position)) return;
  if (file->keyed == nullptr) {
    rt.StatusWord = DeletePlainRecord(file->plain, position, length);
    return;
  }
  Done(rt, keyfile::DeleteRecord(file->keyed, static_cast<std::uint32_t>(position)));
}

std::int32_t RecordLengthQuery(RunTimeShareBlock& rt, std::int32_t handle) {
  OpenSlotFile* file = HandleFile(rt, handle);
  if (file == nullptr) return 0;
  rt.StatusWord = 0;
  // A plain file and a bad handle both give 0; StatusWord tells them apart, 0 for the first and
  // 106 for the second.
  return file->keyed == nullptr ? 0 : static_cast<std::int32_t>(keyfile::RecordLength(file->keyed));
}

std::int32_t KeyLengthQuery(RunTimeShareBlock& rt, std::int32_t handle, int key_number) {
  OpenSlotFile* file = HandleFile(rt, handle);
  if (file == nullptr) return 0;
  rt.StatusWord = 0;
  if (file->keyed == nullptr) return 0;
  const auto& keys = keyfile::Definition(file->keyed).keys;
  // Checked before the subtraction below, as keys count from 1 and the vector from 0: key 2 is
  // keys[1]. An unknown key still leaves StatusWord 0.
  if (key_number < 1 || static_cast<std::size_t>(key_number) > keys.size()) return 0;
  return static_cast<std::int32_t>(keys[static_cast<std::size_t>(key_number - 1)].length);
}

std::int32_t RecordCountQuery(RunTimeShareBlock& rt, std::int32_t handle) {
  OpenSlotFile* file = HandleFile(rt, handle);
  if (file == nullptr) return 0;
  rt.StatusWord = 0;
  if (file->keyed == nullptr) return 0;
  const std::uint32_t length = keyfile::RecordLength(file->keyed);
  std::int32_t count = 0;
  std::string record;
  // Starts one record after the control record and steps by the record length until a read is not
  // done. With length 20 the control record is at 140, so the scan visits 160, 180 and so on. The
  // status that ends it is not put in StatusWord.
  for (std::uint32_t pos = keyfile::ControlPosition(length) + length;
       keyfile::ReadRecord(file->keyed, pos, &record) == keyfile::Status::kDone; pos += length) {
    // A first byte of 0xFF marks a deleted record. The cast matters where char is signed, since
    // the byte would otherwise compare as -1.
    if (!record.empty() && static_cast<unsigned char>(record[0]) != 0xFF) ++count;
  }
  return count;
}

std::int16_t RecordLockRequest(RunTimeShareBlock& rt, std::int32_t handle, std::int32_t position,
                               std::int16_t /*count*/) {
  OpenSlotFile* file = HandleFile(rt, handle);
  // StatusWord already holds the 106 set by the failed check.
  if (file == nullptr || !ValidPosition(rt, position)) return rt.StatusWord;
  if (file->keyed == nullptr) return Fail(rt, kBadArgument, "records of plain files are not locked");
  return Done(rt, keyfile::LockRecord(file->keyed, static_cast<std::uint32_t>(position), kLockRequestGroup,
                                      /*release_on_rewrite=*/true));
}

bool RecordInUseCheck(RunTimeShareBlock& rt, int group) {
  keyfile::File* file = CurrentKeyed(rt);
  if (file == nullptr) return false;
  const FileSlotEntry& slot = rt.Files.slots[rt.Files.FileSlot];
  if (!ValidPosition(rt, slot.SlotRecordPos)) return false;
  // True means the lock was granted, despite the name. False covers other failures too, so a
  // caller that needs to know whether the record is in use must test StatusWord for 5.
  return Done(rt, keyfile::LockRecord(file, static_cast<std::uint32_t>(slot.SlotRecordPos), group)) == 0;
}

void ReleaseLockGroup(RunTimeShareBlock& rt, int group) {
  // Works by group number alone, without a slot or handle, so FileSlot does not matter here.
  keyfile::ReleaseLockGroup(group);
  rt.StatusWord = 0;
}

std::int16_t StatusCodeConvert(std::int16_t status) {
  // What each engine status means in the language's error numbers, so that
  // "Error Number 103 62 occurred!" reads as "input past end".
  struct Conversion {
    std::int16_t status;
    std::int16_t shown;
  };
  static constexpr Conversion kTable[] = {
      {101, error::kInputPastEnd},          {102, error::kInputPastEnd}, {103, error::kInputPastEnd},
      {105, error::kInputPastEnd},          {106, error::kIllegalFunctionCall},
      {108, error::kPermissionDenied},      {110, 54 /* bad file mode */},
      {114, error::kDeviceIoError},         {121, error::kDiskFull},
      {122, error::kDeviceIoError},         {125, 58 /* file already exists */},
      {126, error::kDiskFull},
  };
  // Numbers up to 100 are already the language's own, such as 2 or 5.
  if (status <= 100) return status;
  // A status without a row falls through unchanged: 103 becomes 62, but 199 stays 199.
  for (const Conversion& c : kTable) {
    if (c.status == status) return c.shown;
  }
  return status;
}

}  // namespace runtime
