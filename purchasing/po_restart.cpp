/*
 * Gives the posting writers file steps that can be run again from a journal. The helpers work
 * through the runtime's current slot and status word: writes turn a bad status into an error trap,
 * while lookups report it in their result.
 */
#include "purchasing/po_restart.h"

#include "purchasing/po_records.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "shared/restart_journal.h"

namespace purchasing {

// The slot number must be a valid index of the table. Changing the current slot is a side effect
// that callers of the runtime operations rely on.
runtime::FileSlotEntry& Slot(runtime::RunTimeShareBlock& rt, int slot) {
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  return rt.Files.slots[static_cast<std::size_t>(slot)];
}

// The dash keeps an empty value visible as a word of its own.
std::string JournalWord(const std::string& bytes) { return bytes.empty() ? "-" : shared::BytesHex(bytes); }
std::string JournalBytes(const std::string& word) {
  return word == "-" ? std::string() : shared::BytesFromHex(word);
}

std::optional<std::string> StoppedJournal(shared::JournalFile& journal) {
  if (!journal.Exists()) return std::nullopt;
  std::optional<std::string> text = journal.Load();
  if (!text) journal.Drop();
  return text;
}

std::optional<std::string> FindRecord(runtime::RunTimeShareBlock& rt, int slot, std::int16_t key_number,
                                      const std::string& key) {
  runtime::FileSlotEntry& s = Slot(rt, slot);
  s.SlotKeyNumber = key_number;
  s.SlotKey = key;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  // An entry found under a different key counts as no record; StatusWord is then 0, so callers
  // must test the result.
  if (rt.StatusWord != 0 || s.SlotKey != key) return std::nullopt;
  runtime::RecordRead(rt);
  if (rt.StatusWord != 0) return std::nullopt;
  return s.SlotRecord;
}

void Check(runtime::RunTimeShareBlock& rt, const char* what) {
  if (rt.StatusWord != 0) throw runtime::ErrorTrap(rt.StatusWord, what);
}

void WriteAt(runtime::RunTimeShareBlock& rt, int slot, std::int32_t position, const std::string& record,
             const char* what) {
  runtime::FileSlotEntry& s = Slot(rt, slot);
  runtime::RecordWriteAt(rt, s.SlotHandle, position, record);
  Check(rt, what);
}

bool Live(runtime::RunTimeShareBlock& rt, int slot, std::int32_t position, std::string& record) {
  runtime::FileSlotEntry& s = Slot(rt, slot);
  runtime::RecordReadAt(rt, s.SlotHandle, position, 0, record);
  // A first byte of 255 marks a deleted slot. The cast matters where char is signed, as the byte
  // would otherwise compare as -1.
  const bool live = rt.StatusWord == 0 && !record.empty() && static_cast<unsigned char>(record[0]) != 255;
  // Cleared so that a failed read here does not trip a later Check.
  rt.StatusWord = 0;
  return live;
}

void MoveStatusKeys(runtime::RunTimeShareBlock& rt, int slot, const std::string& number, char from, char to,
                    std::int32_t position) {
  POLine keyed;
  keyed.Number = number;
  keyed.State = to;
  const std::string added[] = {keyed.Key1(), keyed.Key2()};
  shared::AddKeys(rt, slot, added, position);
  // The two letters must differ, or the removal would take away the entries just added.
  keyed.State = from;
  shared::RemoveKeyIfPresent(rt, slot, 1, keyed.Key1(), position);
  shared::RemoveKeyIfPresent(rt, slot, 2, keyed.Key2(), position);
}

}  // namespace purchasing
