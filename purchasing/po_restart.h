// What the purchase-order writers that post (the inventory update, the
// receipts) share to be repeatable from their journals after a stop: each
// write here gives the same files when it is done twice.
//
// A caller may assume: a write that fails raises the error trap with its
// status (the task's driver takes the user back to the PO menu).

#ifndef HTA_PURCHASING_PO_RESTART_H_
#define HTA_PURCHASING_PO_RESTART_H_

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/share_block.h"
#include "shared/restart_journal.h"

namespace purchasing {

// Makes `slot` the current file slot and returns it.
runtime::FileSlotEntry& Slot(runtime::RunTimeShareBlock& rt, int slot);

// Record bytes as one journal word ("-" for none), and back.
std::string JournalWord(const std::string& bytes);
std::string JournalBytes(const std::string& word);

// The text of the journal a stopped writer left, or none. A journal shorter
// than its size was being created when the writer stopped, before any of
// its writes: it is removed and counts as none.
std::optional<std::string> StoppedJournal(shared::JournalFile& journal);

// The record of `slot` whose key `key_number` is exactly `key`, read; its
// position in the slot's SlotRecordPos.
std::optional<std::string> FindRecord(runtime::RunTimeShareBlock& rt, int slot, std::int16_t key_number,
                                      const std::string& key);

// Raises the error trap when the last operation failed.
void Check(runtime::RunTimeShareBlock& rt, const char* what);

// Writes `record` over the slot at `position`.
void WriteAt(runtime::RunTimeShareBlock& rt, int slot, std::int32_t position, const std::string& record,
             const char* what);

// Whether the slot at `position` holds a record (not one deleted); the
// slot's bytes in `record`.
bool Live(runtime::RunTimeShareBlock& rt, int slot, std::int32_t position, std::string& record);

// Moves the status keys (1 and 2) of the line at `position` of order
// `number` from letter `from` to `to`; the new entries first, so the line
// is never without its status.
void MoveStatusKeys(runtime::RunTimeShareBlock& rt, int slot, const std::string& number, char from, char to,
                    std::int32_t position);

}  // namespace purchasing

#endif  // HTA_PURCHASING_PO_RESTART_H_
