/*
 * Wraps the run-time's file table for keyed and positioned record access, and builds the invoice
 * keys. Select sets the current slot, the run-time calls act on it and leave their result in
 * rt.StatusWord, and ErrorReport handles what is unexpected. The current slot is shared state, so
 * a caller in the middle of a scan must select its slot again after using another one.
 */
#include "payables/ap_records.h"

#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"

namespace payables {

runtime::FileSlotEntry& Select(runtime::RunTimeShareBlock& rt, int slot) {
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  return rt.Files.slots[static_cast<std::size_t>(slot)];
}

void Operate(runtime::RunTimeShareBlock& rt, std::int16_t op) {
  rt.Files.IsamOpCode = op;
  runtime::IsamOperation(rt);
}

// "AB" at width 6 gains four blanks, and "ABCDEFGH" becomes "ABCDEF". Keys need this because their
// parts are found by position.
std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

double AmountField(const shared::FieldTable& table, int slot, int field, std::string_view record) {
  return runtime::CVD(shared::GetField(table, slot, field, record));
}

std::int16_t DateField(const shared::FieldTable& table, int slot, int field, std::string_view record) {
  return runtime::CVI(shared::GetField(table, slot, field, record));
}

bool ReadByKey(runtime::RunTimeShareBlock& rt, int slot_number, std::int16_t key_number, const std::string& key) {
  runtime::FileSlotEntry& slot = Select(rt, slot_number);
  slot.SlotKeyNumber = key_number;
  slot.SlotKey = key;
  Operate(rt, 1);
  // The search stops at or after the key. With keys 4 and 7 on file, asking for 5 gives kNotExact:
  // a neighbour was found, so its record is not read. The status is cleared because a missing key
  // is a normal answer.
  if (rt.StatusWord == runtime::kNotExact || rt.StatusWord == runtime::kEndOfIndex) {
    rt.StatusWord = 0;
    return false;
  }
  shared::ErrorReport(rt);
  runtime::RecordRead(rt);
  shared::ErrorReport(rt);
  return true;
}

void EndScan(runtime::RunTimeShareBlock& rt) {
  if (rt.StatusWord >= runtime::kKeyChanged && rt.StatusWord <= runtime::kNotExact) rt.StatusWord = 0;
  shared::ErrorReport(rt);
}

// Overwrites whatever position the slot now holds, so nothing may move the slot between the read
// and this call.
void Rewrite(runtime::RunTimeShareBlock& rt, int slot_number) {
  Select(rt, slot_number);
  runtime::RecordRewrite(rt);
  shared::ErrorReport(rt);
}

std::string RecordAt(runtime::RunTimeShareBlock& rt, int slot_number, std::int32_t position) {
  runtime::FileSlotEntry& slot = Select(rt, slot_number);
  slot.SlotRecordPos = position;
  runtime::RecordRead(rt);
  shared::ErrorReport(rt);
  // Returned as a copy, which stays valid when the slot reads another record.
  return slot.SlotRecord;
}

void RewriteAt(runtime::RunTimeShareBlock& rt, int slot_number, std::int32_t position, const std::string& record) {
  runtime::FileSlotEntry& slot = Select(rt, slot_number);
  slot.SlotRecordPos = position;
  slot.SlotRecord = record;
  Rewrite(rt, slot_number);
}

// Always 30 characters: 6 + 1 + 23. A shorter number is filled with blanks on the right.
std::string InvoiceKey(std::string_view id, char type, std::string_view number) {
  return Padded(id, 6) + type + Padded(number, 23);
}

std::string InvoiceDueKey(const shared::FieldTable& table, std::string_view invoice) {
  return shared::GetField(table, shared::kInvoiceSlot, shared::inv::kType, invoice) +
         shared::DateKey(shared::GetField(table, shared::kInvoiceSlot, shared::inv::kDueDate, invoice)) +
         shared::GetField(table, shared::kInvoiceSlot, shared::inv::kVendor, invoice);
}

std::string InvoiceDateKey(const shared::FieldTable& table, std::string_view invoice) {
  return shared::GetField(table, shared::kInvoiceSlot, shared::inv::kVendor, invoice) +
         shared::DateKey(shared::GetField(table, shared::kInvoiceSlot, shared::inv::kDate, invoice));
}

// The cash code is not padded here, so the caller must pass it at its full width, or the vendor ID
// and number shift within the key.
std::string SelectionKey(std::string_view date_field, std::string_view cash_code, std::string_view id,
                         std::string_view number) {
  return shared::DateKey(date_field) + std::string(cash_code) + Padded(id, 6) + Padded(number, 23);
}

}  // namespace payables
