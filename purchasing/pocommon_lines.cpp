// The line-key routines of POCOMMON and the inventory-options lock.

#include "purchasing/pocommon.h"

#include "runtime/error_trap.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/share_block.h"

namespace purchasing {

namespace {

// KeyPrefixExists and AddLineRecord select this slot themselves; ChangeLineStatus works on
// whatever slot FileSlot names.
constexpr int kLineSlot = 4;
constexpr std::size_t kLineKey1Length = 7;  // order number + state
constexpr std::size_t kLineKey2Length = 7;  // state + order number

// Only lengthens: a key already longer than `length` comes back uncut.
std::string Padded(std::string key, std::size_t length) {
  if (key.size() < length) key.resize(length, ' ');
  return key;
}

}  // namespace

// Tries the prefix in SlotKey with each character of FieldChoices: "  1001" with "IO" probes "
// 1001I", then "  1001O". Returns -1 at the first hit, 0 when none is found or FieldChoices is
// empty. SlotKey is left on the last probe, so the prefix must be set again before another call.
std::int16_t KeyPrefixExists(runtime::RunTimeShareBlock& rt) {
  runtime::FileSlotEntry& slot = rt.Files.slots[kLineSlot];
  // Copied because the loop overwrites SlotKey.
  const std::string stem = slot.SlotKey;
  const std::string endings = rt.FieldChoices;
  rt.Files.FileSlot = kLineSlot;
  for (const char c : endings) {
    slot.SlotKeyNumber = 1;
    slot.SlotKey = stem + c;
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    if (rt.StatusWord < runtime::kStartOfIndex) return -1;
  }
  return 0;
}

// SlotKey must hold the order number and the old state. With "  1001O" and "I", key 1 becomes "
// 1001I" and key 2 goes from "O  1001" to "I  1001". Returns 1 for bad input or a key 1 failure, 2
// for a key 2 failure. Only index entries move; the record text is not written here.
std::int16_t ChangeLineStatus(runtime::RunTimeShareBlock& rt, std::int32_t position, std::string_view letter) {
  runtime::FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(rt.Files.FileSlot)];
  const std::string value = slot.SlotKey;
  if (value.empty() || letter.size() != 1) return 1;
  const std::string old(1, value.back());
  const std::string po = value.substr(0, 6);
  const std::string old_key1 = Padded(value, kLineKey1Length);
  const std::string new_key1 = Padded(po + std::string(letter), kLineKey1Length);

  // Key 1: the entry must be there for this very record.
  runtime::KeyEntryRemove(rt, 1, old_key1, position);
  if (rt.StatusWord != 0) return 1;
  runtime::KeyEntryInsert(rt, 1, new_key1, position);
  if (rt.StatusWord != 0) {
    runtime::KeyEntryInsert(rt, 1, old_key1, position);
    return 1;
  }
  // Key 2; a failure puts key 1 back, so the two keys never disagree.
  const std::string old_key2 = Padded(old + po, kLineKey2Length);
  const std::string new_key2 = Padded(std::string(letter) + po, kLineKey2Length);
  runtime::KeyEntryRemove(rt, 2, old_key2, position);
  bool failed = rt.StatusWord != 0;
  if (!failed) {
    runtime::KeyEntryInsert(rt, 2, new_key2, position);
    failed = rt.StatusWord != 0;
    if (failed) runtime::KeyEntryInsert(rt, 2, old_key2, position);
  }
  if (failed) {
    runtime::KeyEntryRemove(rt, 1, new_key1, position);
    runtime::KeyEntryInsert(rt, 1, old_key1, position);
    return 2;
  }
  slot.SlotKeyNumber = 1;
  slot.SlotKey = new_key1;
  slot.SlotRecordPos = position;
  rt.StatusWord = 0;
  return 0;
}

std::int16_t AddLineRecord(runtime::RunTimeShareBlock& rt, std::string_view line) {
  runtime::FileSlotEntry& slot = rt.Files.slots[kLineSlot];
  rt.Files.FileSlot = kLineSlot;
  std::string record(line.substr(0, kPOLineLength));
  record.resize(kPOLineLength, ' ');
  // Byte 0 is the state, bytes 1 to 6 the order number, bytes 8 to 26 the item key.
  const std::string key1 = record.substr(1, 6) + record.substr(0, 1);
  const std::string key2 = record.substr(0, 1) + record.substr(1, 6);
  const std::string key3 = record.substr(8, 19);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = key1;
  slot.SlotRecord = record;
  // Files key 1 from the slot along with the record, so only keys 2 and 3 follow.
  runtime::RecordAdd(rt);
  if (rt.StatusWord != 0) return rt.StatusWord;
  const std::int32_t position = slot.SlotRecordPos;
  // A line is found through all three keys or not at all: a failing key
  // takes the ones before it and the record back out.
  runtime::KeyEntryInsert(rt, 2, key2, position);
  std::int16_t status = rt.StatusWord;
  if (status == 0) {
    runtime::KeyEntryInsert(rt, 3, key3, position);
    status = rt.StatusWord;
    if (status != 0) runtime::KeyEntryRemove(rt, 2, key2, position);
  }
  if (status != 0) {
    runtime::KeyEntryRemove(rt, 1, key1, position);
    runtime::RecordDeleteAt(rt, slot.SlotHandle, position);
    slot.SlotRecordPos = 0;
    // The undo calls above set StatusWord too, so the first failure is put back for the caller.
    rt.StatusWord = status;
    return status;
  }
  slot.SlotKeyNumber = 1;
  slot.SlotKey = key1;
  rt.StatusWord = 0;
  return 0;
}

// Returns -1 to go on (inventory not interfaced, or the file opened and held as number 1) and 0
// when the open failed. Mode 1 denies writing to others; other modes deny nothing.
std::int16_t OpenInventoryOptionsLock(POState& po, std::int16_t mode) {
  runtime::RunTimeShareBlock& rt = po.rt;
  if (!po.InventoryInterfaced()) return -1;
  // Releases a form held from an earlier call, so number 1 is free to open.
  runtime::CloseFileList(rt, {});
  const std::string name = shared::DataFileName(po.PathOf(shared::module::kIN), "", "", "INCOMP.D", po.CompanyCode);
  runtime::OpenNumberedFileShared(rt, 1, name,
                                  mode == 1 ? runtime::ShareForm::kDenyWrite : runtime::ShareForm::kDenyNone);
  if (rt.StatusWord == 0) return -1;
  if (rt.StatusWord == runtime::error::kPermissionDenied) {
    ShowPOMessage(po, "", "092");
    rt.StatusWord = runtime::error::kPermissionDenied;
    return 0;
  }
  ProgramSwitchPO(po);
  return 0;
}

}  // namespace purchasing
