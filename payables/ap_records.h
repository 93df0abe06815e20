// Record access that every AP task module shares: choosing a file slot,
// keyed operations with the run-time's statuses, exact-key reads, rewrites,
// and the keys the payment cycle builds.
//
// A caller may assume: a status that the routine does not expect goes to
// ErrorReport (shared/aplib.h), which does not return.

#ifndef HTA_PAYABLES_AP_RECORDS_H_
#define HTA_PAYABLES_AP_RECORDS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/ap_field_numbers.h"
#include "shared/aplib_fields.h"

namespace runtime {
struct RunTimeShareBlock;
struct FileSlotEntry;
}  // namespace runtime

namespace payables {

inline constexpr int kCheckSlot = 9;       // printed checks waiting for the update
inline constexpr std::int16_t kSelectionKey = 4;  // invoice key 4
inline constexpr double kCent = 0.01;

// Makes `slot` the current file slot and returns it.
runtime::FileSlotEntry& Select(runtime::RunTimeShareBlock& rt, int slot);

// Runs keyed operation `op` on the current slot (1 find at or after,
// 2 next, 4 find equal, 5 previous ...); the status is left in rt.StatusWord.
void Operate(runtime::RunTimeShareBlock& rt, std::int16_t op);

// `text` cut or blank-padded to `width`.
std::string Padded(std::string_view text, std::size_t width);

double AmountField(const shared::FieldTable& table, int slot, int field, std::string_view record);
std::int16_t DateField(const shared::FieldTable& table, int slot, int field, std::string_view record);

// Finds the record whose key `key_number` equals `key` exactly and reads it
// into the slot. False when there is none.
bool ReadByKey(runtime::RunTimeShareBlock& rt, int slot, std::int16_t key_number, const std::string& key);

// After a keyed scan: a scan that ran past its key or off the file's end
// (statuses 101 to 105) ended normally and leaves status 0; any other
// status goes to ErrorReport.
void EndScan(runtime::RunTimeShareBlock& rt);

// Rewrites the slot's record (SlotRecord at SlotRecordPos).
void Rewrite(runtime::RunTimeShareBlock& rt, int slot);

// The record at `position` of `slot` (read into the slot as well).
std::string RecordAt(runtime::RunTimeShareBlock& rt, int slot, std::int32_t position);

// Writes `record` over the record at `position` of `slot`.
void RewriteAt(runtime::RunTimeShareBlock& rt, int slot, std::int32_t position, const std::string& record);

// Invoice key 1: vendor ID (6) + document type + invoice number (23).
std::string InvoiceKey(std::string_view id, char type, std::string_view number);

// Invoice key 2 of the invoice record: document type + YYMMDD of the due
// date + vendor ID; key 3: vendor ID + YYMMDD of the invoice date.
std::string InvoiceDueKey(const shared::FieldTable& table, std::string_view invoice);
std::string InvoiceDateKey(const shared::FieldTable& table, std::string_view invoice);

// Invoice key 4, the selection key: YYMMDD of the 2-byte date field + cash
// code + vendor ID (6) + invoice number (23).
std::string SelectionKey(std::string_view date_field, std::string_view cash_code, std::string_view id,
                         std::string_view number);

}  // namespace payables

#endif  // HTA_PAYABLES_AP_RECORDS_H_
