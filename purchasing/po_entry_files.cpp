#include "purchasing/po_entry_files.h"

#include <algorithm>

#include "purchasing/pocommon.h"
#include "runtime/file_table.h"
#include "runtime/record_bytes.h"
#include "runtime/share_block.h"
#include "shared/in_records.h"

namespace purchasing {

namespace {

constexpr std::size_t kVendorOnOrderAt = 269;  // vendor field 28, a double

runtime::FileSlotEntry& Slot(runtime::RunTimeShareBlock& rt, int slot) {
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  return rt.Files.slots[static_cast<std::size_t>(slot)];
}

bool FindExact(runtime::RunTimeShareBlock& rt, int slot, std::int16_t key_number, std::string_view key) {
  runtime::FileSlotEntry& s = Slot(rt, slot);
  s.SlotKeyNumber = key_number;
  s.SlotKey = std::string(key);
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  return rt.StatusWord == 0;
}

// The record of `key` in `slot`, read under lock group `group` (asking
// `retry` while another program holds it). 0 read and locked; 5 refused;
// the seek's status when the record is missing.
std::int16_t LockAndRead(runtime::RunTimeShareBlock& rt, int slot, std::string_view key, int group,
                         const LockRetry& retry, std::string_view what, std::int32_t& position) {
  for (;;) {
    if (!FindExact(rt, slot, 1, key)) return rt.StatusWord == 0 ? std::int16_t{101} : rt.StatusWord;
    position = Slot(rt, slot).SlotRecordPos;
    if (runtime::RecordInUseCheck(rt, group)) {
      runtime::RecordRead(rt);
      return rt.StatusWord;
    }
    if (!retry || !retry(what)) return 5;
  }
}

std::int16_t Rewrite(runtime::RunTimeShareBlock& rt, int slot, std::int32_t position, const std::string& record) {
  runtime::FileSlotEntry& s = Slot(rt, slot);
  s.SlotRecordPos = position;
  s.SlotRecord = record;
  runtime::RecordRewrite(rt);
  return rt.StatusWord;
}

NewOrderDefaults DefaultsOf(const POState& po) {
  return {po.POOptions, po.CompanyName, {po.CompanyAddress1, po.CompanyAddress2, po.CompanyAddress3}};
}

void RemovePlaceholder(runtime::RunTimeShareBlock& rt, std::string_view number, std::int32_t position) {
  if (position == 0) return;
  runtime::FileSlotEntry& s = Slot(rt, po_slot::kHeaders);
  runtime::KeyEntryRemove(rt, 1, PONumber(number), position);
  if (rt.StatusWord == 0) runtime::RecordDeleteAt(rt, s.SlotHandle, position);
}

}  // namespace

NumberOutcome TakeAutomaticNumber(POState& po, AutomaticNumber& taken) {
  runtime::RunTimeShareBlock& rt = po.rt;
  runtime::ReleaseLockGroup(rt, po_lock::kOrder);
  std::int32_t at = 0;
  const std::int16_t status = LockAndRead(rt, po_slot::kOptions, "PO", po_lock::kOrder, {}, "", at);
  if (status == 5) return NumberOutcome::kInUse;
  if (status != 0) return NumberOutcome::kNoOptions;
  std::string options = Slot(rt, po_slot::kOptions).SlotRecord;
  taken = TakeNumber(ReadOrderNumbering(options));
  WriteNextNumber(options, taken.next);
  const std::int16_t written = Rewrite(rt, po_slot::kOptions, at, options);
  runtime::ReleaseLockGroup(rt, po_lock::kOrder);
  if (written != 0) return NumberOutcome::kNoOptions;
  po.POOptions = options;
  return NumberOutcome::kTaken;
}

std::int16_t ReserveOrderNumber(POState& po, std::string_view number, std::int32_t& position) {
  runtime::RunTimeShareBlock& rt = po.rt;
  runtime::FileSlotEntry& s = Slot(rt, po_slot::kHeaders);
  s.SlotKeyNumber = 1;
  s.SlotKey = PONumber(number);
  s.SlotRecord = EncodePOHeader(NewOrderHeader(number, "", kNoDate, DefaultsOf(po)));
  runtime::RecordAdd(rt);
  if (rt.StatusWord != 0) return rt.StatusWord;
  position = s.SlotRecordPos;
  if (!runtime::RecordInUseCheck(rt, po_lock::kOrder)) {
    // Nobody else can know the new record yet; should its lock be refused
    // all the same, the number is not kept.
    RemovePlaceholder(rt, number, position);
    rt.StatusWord = 5;
    return 5;
  }
  rt.StatusWord = 0;
  return 0;
}

bool AbandonNewOrder(POState& po, std::string_view number, std::int32_t position, bool automatic,
                     const LockRetry& retry) {
  runtime::RunTimeShareBlock& rt = po.rt;
  if (!automatic) {
    RemovePlaceholder(rt, number, position);
    runtime::ReleaseLockGroup(rt, po_lock::kOrder);
    return true;
  }
  runtime::ReleaseLockGroup(rt, po_lock::kVendor);
  std::int32_t at = 0;
  const std::int16_t status =
      LockAndRead(rt, po_slot::kOptions, "PO", po_lock::kOrder, retry, "Company File record: PO", at);
  if (status != 0 && status != 5) {
    runtime::ReleaseLockGroup(rt, po_lock::kOrder);
    return false;
  }
  std::string options = Slot(rt, po_slot::kOptions).SlotRecord;
  const std::int32_t abandoned = static_cast<std::int32_t>(std::stol(PONumber(number)));
  RemovePlaceholder(rt, number, position);
  if (status == 0 && GivesBack(abandoned, ReadOrderNumbering(options))) {
    WriteNextNumber(options, abandoned);
    if (Rewrite(rt, po_slot::kOptions, at, options) == 0) po.POOptions = options;
  }
  runtime::ReleaseLockGroup(rt, po_lock::kOrder);
  return true;
}

std::int16_t SaveOrderHeader(POState& po, POHeader& header, std::int32_t position, bool first_save) {
  runtime::RunTimeShareBlock& rt = po.rt;
  if (first_save) header.FirstReceiveBy = header.ReceiveBy;
  if (Rewrite(rt, po_slot::kHeaders, position, EncodePOHeader(header)) != 0) return rt.StatusWord;
  if (!first_save) return 0;
  runtime::KeyEntryInsert(rt, 2, runtime::PaddedText(header.VendorId, 6), position);
  if (rt.StatusWord != 0) return rt.StatusWord;
  runtime::KeyEntryInsert(rt, 3, std::string(1, header.Status), position);
  return rt.StatusWord;
}

std::optional<POHeader> FindOrder(POState& po, std::string_view number, std::int32_t& position) {
  runtime::RunTimeShareBlock& rt = po.rt;
  if (!FindExact(rt, po_slot::kHeaders, 1, PONumber(number))) return std::nullopt;
  position = Slot(rt, po_slot::kHeaders).SlotRecordPos;
  runtime::RecordRead(rt);
  if (rt.StatusWord != 0) return std::nullopt;
  return DecodePOHeader(Slot(rt, po_slot::kHeaders).SlotRecord);
}

std::int16_t AddOrderLine(POState& po, POHeader& header, std::int32_t header_at, POLine line, const LockRetry& retry) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const bool stocked = line.Stocked == 'Y' && po.InventoryInterfaced();
  line.State = line_state::kOpen;
  line.Number = PONumber(header.Number);
  line.VendorId = runtime::PaddedText(header.VendorId, 6);
  line.PrintMark = header.PrintMark == 'P' ? 'N' : 'O';
  line.FirstQuantity = line.QuantityOrdered;
  line.FirstUnitCost = line.UnitCost;
  if (!stocked) line.Ratio = line.Stocked == 'Y' ? line.Ratio : 1;

  // The item and the vendor are held, and read afresh, before anything is
  // written: what another terminal wrote to them since counts.
  std::int32_t item_at = 0, vendor_at = 0;
  std::string item_record, vendor_record;
  if (stocked) {
    const std::int16_t s = LockAndRead(rt, po_slot::kItems, line.Key3(), po_lock::kItem, retry, line.Item, item_at);
    if (s != 0) return s;
    item_record = Slot(rt, po_slot::kItems).SlotRecord;
  }
  const std::int16_t vs = LockAndRead(rt, po_slot::kVendors, line.VendorId, po_lock::kVendor, retry,
                                      "Vendor " + line.VendorId, vendor_at);
  if (vs == 5) return vs;
  const bool vendor_found = vs == 0;
  if (vendor_found) vendor_record = Slot(rt, po_slot::kVendors).SlotRecord;

  RunningAmounts a;
  a.ordered = header.AmountOrdered;
  a.received = header.AmountReceived;
  a.back_ordered = header.AmountBackOrdered;
  shared::ItemMaster item;
  if (stocked) {
    item = shared::DecodeItemMaster(item_record);
    a.item_on_order = item.UnitsOnOrder;
  }
  if (vendor_found) a.vendor_on_order = runtime::RecordReader(vendor_record).Double(kVendorOnOrderAt);
  a = AfterAdd(a, line.QuantityOrdered, line.UnitCost, line.Ratio, stocked);

  if (const std::int16_t s = AddLineRecord(rt, EncodePOLine(line)); s != 0) return s;
  if (stocked) {
    item.UnitsOnOrder = static_cast<float>(a.item_on_order);
    if (Rewrite(rt, po_slot::kItems, item_at, shared::EncodeItemMaster(item)) != 0) return rt.StatusWord;
  }
  if (vendor_found) {
    runtime::RecordWriter w(vendor_record);
    w.Double(kVendorOnOrderAt, a.vendor_on_order);
    if (Rewrite(rt, po_slot::kVendors, vendor_at, w.Done()) != 0) return rt.StatusWord;
  }
  header.AmountOrdered = a.ordered;
  header.AmountBackOrdered = a.back_ordered;
  const char old_status = header.Status;
  const bool moved = MarkLinesChanged(header);
  if (Rewrite(rt, po_slot::kHeaders, header_at, EncodePOHeader(header)) != 0) return rt.StatusWord;
  if (moved) {
    runtime::KeyEntryRemove(rt, 3, std::string(1, old_status), header_at);
    runtime::KeyEntryInsert(rt, 3, std::string(1, header.Status), header_at);
    if (rt.StatusWord != 0) return rt.StatusWord;
  }
  return 0;
}

}  // namespace purchasing
