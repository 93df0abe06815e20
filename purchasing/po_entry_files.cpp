/*
 * Carries order entry's changes to the options, header, line, item and vendor files. A new order's
 * number is claimed by a placeholder header, which SaveOrderHeader completes or AbandonNewOrder
 * removes. Line changes share one path: read the line, hold item and vendor under lock, work out
 * the new amounts, gather the steps in a Posting and hand it to Post. Work over several lines
 * travels as text in the Posting's then, which OrderLinesOf turns into one further Posting at a
 * time. The current slot and StatusWord are shared by these calls, so their order matters.
 */
#include "purchasing/po_entry_files.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "payables/ap_restart.h"
#include "purchasing/po_posting.h"
#include "purchasing/pocommon.h"
#include "runtime/file_table.h"
#include "runtime/record_bytes.h"
#include "runtime/share_block.h"
#include "shared/in_records.h"

namespace purchasing {

namespace {

constexpr std::size_t kVendorOnOrderAt = 269;  // vendor field 28, a double

// Also makes the slot current. The runtime calls that take no slot number work on the current one,
// so this must come before them, and again after any call that may have chosen another slot.
runtime::FileSlotEntry& Slot(runtime::RunTimeShareBlock& rt, int slot) {
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  return rt.Files.slots[static_cast<std::size_t>(slot)];
}

// The seek finds the first key at or after the one given, so a near hit also moves the slot. Only
// status 0 means the key itself was found; then SlotRecordPos is its record.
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
  // Each turn seeks again, because the holder may have moved or removed the record while the user
  // was asked.
  for (;;) {
    if (!FindExact(rt, slot, 1, key)) return rt.StatusWord == 0 ? std::int16_t{101} : rt.StatusWord;
    position = Slot(rt, slot).SlotRecordPos;
    // The lock comes before the read. The other way round, another program could change the record
    // between the two, and its change would be lost on the rewrite.
    if (runtime::RecordInUseCheck(rt, group)) {
      runtime::RecordRead(rt);
      return rt.StatusWord;
    }
    // With an empty retry a held record is refused at once, without asking.
    if (!retry || !retry(what)) return 5;
  }
}

// Replaces the whole record, so the caller must hold its lock and start from the bytes read under
// it.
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

// Position 0 means nothing was reserved. Only key 1 is removed because a placeholder has no entry
// under keys 2 and 3 until its first save. The record is deleted only once its key is gone, so no
// key is left pointing at a deleted record.
void RemovePlaceholder(runtime::RunTimeShareBlock& rt, std::string_view number, std::int32_t position) {
  if (position == 0) return;
  runtime::FileSlotEntry& s = Slot(rt, po_slot::kHeaders);
  runtime::KeyEntryRemove(rt, 1, PONumber(number), position);
  if (rt.StatusWord == 0) runtime::RecordDeleteAt(rt, s.SlotHandle, position);
}

}  // namespace

// Reading the numbering, taking a number and writing the next one all happen under the lock on the
// options record, so two terminals cannot take the same number. The number is used up from then
// on, even if the order is given up, unless AbandonNewOrder puts it back.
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
  // The outcome decides whether the number counts: taken is already filled in when this write
  // fails.
  const std::int16_t written = Rewrite(rt, po_slot::kOptions, at, options);
  runtime::ReleaseLockGroup(rt, po_lock::kOrder);
  if (written != 0) return NumberOutcome::kNoOptions;
  // The copy in memory follows only after the file has been written, so it does not run ahead of
  // it.
  po.POOptions = options;
  return NumberOutcome::kTaken;
}

// Claims the number by adding a header without vendor or date under key 1. If the add fails, its
// status is returned and position is left alone. On success the record stays locked in the order
// group until the caller releases it.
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
    // Set after the removal, which changes StatusWord itself.
    rt.StatusWord = 5;
    return 5;
  }
  rt.StatusWord = 0;
  return 0;
}

// A number the user typed needs only its placeholder removed. For an automatic one the options
// record is locked first, so the number can go back; if that lock is refused (5), the order is
// still removed and the number stays used. Any other failure returns false with the placeholder in
// place.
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
  // The number is padded to its key width; stol skips the leading blanks, so "  1003" gives 1003.
  const std::int32_t abandoned = static_cast<std::int32_t>(std::stol(PONumber(number)));
  // The placeholder goes first: the number must be free in the header file before the options
  // record offers it again.
  RemovePlaceholder(rt, number, position);
  // Judged by the numbering just read under the lock, not by po.POOptions, since other terminals
  // may have taken numbers in the meantime.
  if (status == 0 && GivesBack(abandoned, ReadOrderNumbering(options))) {
    WriteNextNumber(options, abandoned);
    if (Rewrite(rt, po_slot::kOptions, at, options) == 0) po.POOptions = options;
  }
  runtime::ReleaseLockGroup(rt, po_lock::kOrder);
  return true;
}

// The first save turns the placeholder into a real order by adding its vendor and status keys.
// Later saves write the record alone, so vendor and status must still match those keys when this
// is called.
std::int16_t SaveOrderHeader(POState& po, POHeader& header, std::int32_t position, bool first_save) {
  if (first_save) header.FirstReceiveBy = header.ReceiveBy;
  if (!first_save) {
    // A header taken as it stood is not written again.
    runtime::FileSlotEntry& s = Slot(po.rt, po_slot::kHeaders);
    std::string stored;
    runtime::RecordReadAt(po.rt, s.SlotHandle, position, 0, stored);
    // The comparison is made on the encoded bytes. If the stored record cannot be read, the header
    // is written.
    if (po.rt.StatusWord == 0 && stored == EncodePOHeader(header)) return 0;
  }
  Posting p;
  p.order_at = position;
  p.Put(po_slot::kHeaders, position, EncodePOHeader(header));
  if (first_save) {
    p.Key(po_slot::kHeaders, true, 2, runtime::PaddedText(header.VendorId, 6), position);
    p.Key(po_slot::kHeaders, true, 3, std::string(1, header.Status), position);
  }
  Post(po, std::move(p), OrderLinesOf(po, {}), {});
  return 0;
}

// Reads without a lock, so the result may be out of date by the time it is used. Position is set
// once the key is found, even if reading the record then fails.
std::optional<POHeader> FindOrder(POState& po, std::string_view number, std::int32_t& position) {
  runtime::RunTimeShareBlock& rt = po.rt;
  if (!FindExact(rt, po_slot::kHeaders, 1, PONumber(number))) return std::nullopt;
  position = Slot(rt, po_slot::kHeaders).SlotRecordPos;
  runtime::RecordRead(rt);
  if (rt.StatusWord != 0) return std::nullopt;
  return DecodePOHeader(Slot(rt, po_slot::kHeaders).SlotRecord);
}

bool VendorHasOrders(POState& po, std::string_view vendor) {
  const bool found = FindExact(po.rt, po_slot::kHeaders, 2, vendor);
  // The slot goes back to key 1 whatever the answer, so code that uses the slot directly does not
  // go on by vendor.
  Slot(po.rt, po_slot::kHeaders).SlotKeyNumber = 1;
  return found;
}

namespace {

constexpr std::size_t kItemOnOrderAt = 272;  // item master, a single (selling units)

// The item of a stocked line and the order's vendor, held under their locks
// and read afresh: what another terminal wrote to them since counts.
struct Parties {
  // When false, item keeps its default values and no step is made for it.
  bool stocked = false;
  std::int32_t item_at = 0;
  shared::ItemMaster item;
  // A vendor that is not on file is no error: the amount on order stays 0 and PartySteps leaves
  // the vendor out.
  bool vendor_found = false;
  std::int32_t vendor_at = 0;
  double vendor_on_order = 0;
};

// Locks the item before the vendor, the same order for every caller here, so two terminals cannot
// each wait for the other's record. An item that cannot be read stops the change, while a vendor
// stops it only when its lock is refused.
std::int16_t HoldParties(POState& po, const POLine& line, bool stocked, const LockRetry& retry, Parties& held) {
  runtime::RunTimeShareBlock& rt = po.rt;
  held.stocked = stocked;
  if (stocked) {
    const std::int16_t s =
        LockAndRead(rt, po_slot::kItems, line.Key3(), po_lock::kItem, retry, "Inventory Item " + line.Item,
                    held.item_at);
    if (s != 0) return s;
    held.item = shared::DecodeItemMaster(Slot(rt, po_slot::kItems).SlotRecord);
  }
  const std::string vendor = runtime::PaddedText(line.VendorId, 6);
  const std::int16_t vs =
      LockAndRead(rt, po_slot::kVendors, vendor, po_lock::kVendor, retry, "Vendor " + vendor, held.vendor_at);
  if (vs == 5) return vs;
  held.vendor_found = vs == 0;
  if (held.vendor_found) held.vendor_on_order = runtime::RecordReader(Slot(rt, po_slot::kVendors).SlotRecord).Double(kVendorOnOrderAt);
  // Clears the status a vendor not on file has left behind, so later code does not take it for a
  // failure.
  rt.StatusWord = 0;
  return 0;
}

RunningAmounts AmountsOf(const POHeader& header, const Parties& held) {
  RunningAmounts a;
  a.ordered = header.AmountOrdered;
  a.received = header.AmountReceived;
  a.back_ordered = header.AmountBackOrdered;
  a.item_on_order = held.item.UnitsOnOrder;
  a.vendor_on_order = held.vendor_on_order;
  return a;
}

// Each step carries the old value as well as the new one, the old being what was read under the
// lock. The item's figure is narrowed to float because its field is a single; the vendor's is a
// double.
void PartySteps(Posting& p, const Parties& held, const RunningAmounts& a) {
  if (held.stocked) {
    p.Quantity(po_slot::kItems, held.item_at, kItemOnOrderAt, po_lock::kItem, held.item.UnitsOnOrder,
               static_cast<float>(a.item_on_order));
  }
  if (held.vendor_found) {
    p.Amount(po_slot::kVendors, held.vendor_at, kVendorOnOrderAt, po_lock::kVendor, held.vendor_on_order,
             a.vendor_on_order);
  }
}

// The header rewritten with `a`; a printed order becomes modified, its
// key-3 entry following the status letter.
void HeaderSteps(Posting& p, POHeader& header, std::int32_t at, const RunningAmounts& a) {
  header.AmountOrdered = a.ordered;
  header.AmountReceived = a.received;
  header.AmountBackOrdered = a.back_ordered;
  // Kept before MarkLinesChanged can alter it: the key entry to remove is filed under the old
  // letter.
  const char old_status = header.Status;
  const bool moved = MarkLinesChanged(header);
  p.Put(po_slot::kHeaders, at, EncodePOHeader(header));
  if (moved) {
    p.Key(po_slot::kHeaders, false, 3, std::string(1, old_status), at);
    p.Key(po_slot::kHeaders, true, 3, std::string(1, header.Status), at);
  }
}

// Changes the caller's header as well. The letter must be set before the record is encoded, or the
// record would disagree with its new key.
void StatusSteps(Posting& p, POHeader& header, std::int32_t at, char status) {
  const char old_status = header.Status;
  header.Status = status;
  p.Key(po_slot::kHeaders, false, 3, std::string(1, old_status), at);
  p.Key(po_slot::kHeaders, true, 3, std::string(1, status), at);
  p.Put(po_slot::kHeaders, at, EncodePOHeader(header));
}

// The keys are rebuilt from the record as stored, since they must match the entries on file
// exactly.
void LineRemovalSteps(Posting& p, const std::string& record, std::int32_t at) {
  const POLine line = DecodePOLine(record);
  p.Key(po_slot::kLines, false, 1, line.Key1(), at);
  p.Key(po_slot::kLines, false, 2, line.Key2(), at);
  p.Key(po_slot::kLines, false, 3, line.Key3(), at);
  p.DeleteLine(at, record);
}

// Gives an empty string when the read fails. A record can also come back with first byte 255,
// which the callers treat as no line.
std::string ReadLine(runtime::RunTimeShareBlock& rt, std::int32_t at) {
  runtime::FileSlotEntry& s = Slot(rt, po_slot::kLines);
  std::string record;
  runtime::RecordReadAt(rt, s.SlotHandle, at, 0, record);
  return rt.StatusWord == 0 ? record : std::string();
}

// The positions of the order's lines of state "I" and "O", in key-1 order.
std::vector<std::int32_t> CurrentLines(runtime::RunTimeShareBlock& rt, const std::string& number) {
  // All positions are gathered before anything is written, because cancelling adds and removes
  // lines and would disturb a walk still under way. Starting at the "I" key skips lines whose
  // letters sort earlier.
  std::vector<std::int32_t> out;
  runtime::FileSlotEntry& s = Slot(rt, po_slot::kLines);
  s.SlotKeyNumber = 1;
  s.SlotKey = number + "I";
  rt.Files.IsamOpCode = 1;  // first key at or after
  runtime::IsamOperation(rt);
  while (rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact || rt.StatusWord == runtime::kKeyChanged) {
    // Characters 0 to 5 are the order number and character 6 the state, so a shorter key must be
    // turned away before it is indexed.
    if (s.SlotKey.size() < 7 || s.SlotKey.substr(0, 6) != number) break;
    if (s.SlotKey[6] != line_state::kReceived && s.SlotKey[6] != line_state::kOpen) break;
    out.push_back(s.SlotRecordPos);
    rt.Files.IsamOpCode = 2;  // next
    runtime::IsamOperation(rt);
  }
  // The walk usually ends on a status that means no more entries; it is not an error for the
  // caller.
  rt.StatusWord = 0;
  return out;
}

// Builds the text that OrderLinesOf takes apart, such as "cancel 120 340" for two lines. An empty
// list gives empty text, so no further step follows.
std::string LinesToTake(const char* what, const std::vector<std::int32_t>& positions) {
  if (positions.empty()) return {};
  std::string then = what;
  for (std::int32_t at : positions) then += " " + std::to_string(at);
  return then;
}

ReorderPoint PointOf(const shared::ItemMaster& m) {
  ReorderPoint p;
  // Stock free to sell: 10 at the beginning, 5 received, 6 sold and 2 pending leave 7. The cast
  // makes the whole sum run in double.
  p.available = static_cast<double>(m.BeginningQuantity) + m.Period.Received + m.Period.Returned + m.Period.Adjusted -
                m.Period.Sold - m.Period.Components - m.UnitsPending;
  p.level = m.ReorderLevel;
  p.quantity = m.ReorderQuantity;
  p.on_order = m.UnitsOnOrder;
  return p;
}

// The steps of an automatic order's line for the item at `item_at`,
// decided from the item as it is now (none when it no longer needs
// ordering).
void AutomaticLine(POState& po, std::int32_t order_at, std::int32_t item_at, const LockRetry& retry, Posting& p) {
  runtime::RunTimeShareBlock& rt = po.rt;
  runtime::FileSlotEntry& items = Slot(rt, po_slot::kItems);
  std::string item_record;
  runtime::RecordReadAt(rt, items.SlotHandle, item_at, 0, item_record);
  if (rt.StatusWord != 0 || item_record.empty() || static_cast<unsigned char>(item_record[0]) == 255) return;
  std::string header_record;
  runtime::RecordReadAt(rt, Slot(rt, po_slot::kHeaders).SlotHandle, order_at, 0, header_record);
  if (rt.StatusWord != 0) return;
  // Read afresh for each item, so that this line's amounts are added to those the lines before it
  // have already posted.
  POHeader header = DecodePOHeader(header_record);
  POLine line;
  line.Item = item_record.substr(0, shared::kItemKeyLength);
  line.VendorId = runtime::PaddedText(header.VendorId, 6);
  Parties held;
  if (HoldParties(po, line, true, retry, held) != 0) return;
  const shared::ItemMaster& m = held.item;
  // Decided again under the lock: another terminal may have ordered the item since the list was
  // made. An early return leaves p with the remaining items, so the rest of the order still goes
  // on.
  const double units = UnitsToReorder(PointOf(m));
  if (units <= 0) return;
  // Without a usable factor one receiving unit counts as one selling unit, which also keeps the
  // division below from meeting zero.
  const double ratio = m.ConversionFactor > 0 ? m.ConversionFactor : 1;
  line.State = line_state::kOpen;
  line.Number = PONumber(header.Number);
  line.PrintMark = 'N';
  line.Description = m.Description;
  line.Stocked = 'Y';
  line.VendorItemNumber = m.VendorItemNumber;
  line.ReceivingUnit = m.ReceivingUnit;
  line.SellingUnit = m.SellingUnit;
  line.Ratio = static_cast<float>(ratio);
  // Converts selling units to receiving units: 24 needed at 12 to a box are 2 ordered, and a
  // current cost of 2.00 becomes 24.00 a box on the next line.
  line.QuantityOrdered = line.FirstQuantity = units / ratio;
  line.UnitCost = line.FirstUnitCost = ratio * m.CurrentCost;
  const RunningAmounts a = AfterAdd(AmountsOf(header, held), line.QuantityOrdered, line.UnitCost, ratio, true);
  payables::Appender lines(rt, po_slot::kLines);
  p.AddLine(lines.Next(), EncodePOLine(line));
  PartySteps(p, held, a);
  HeaderSteps(p, header, order_at, a);
}

}  // namespace

// Lists the positions of the vendor's items that need ordering, by walking key 2 while its first
// six characters are the vendor's. No locks are taken, so these are candidates only; AutomaticLine
// checks each again.
std::vector<std::int32_t> ItemsToReorder(POState& po, std::string_view vendor) {
  runtime::RunTimeShareBlock& rt = po.rt;
  std::vector<std::int32_t> out;
  const std::string id = runtime::PaddedText(vendor, 6);
  runtime::FileSlotEntry& s = Slot(rt, po_slot::kItems);
  s.SlotKeyNumber = 2;
  s.SlotKey = id;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  while ((rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact || rt.StatusWord == runtime::kKeyChanged) &&
         s.SlotKey.substr(0, 6) == id) {
    const std::int32_t at = s.SlotRecordPos;
    runtime::RecordRead(rt);
    if (rt.StatusWord == 0 && UnitsToReorder(PointOf(shared::DecodeItemMaster(s.SlotRecord))) > 0) out.push_back(at);
    // Puts the slot and the position back to the entry just read, so that the next step goes on
    // from there.
    Slot(rt, po_slot::kItems).SlotRecordPos = at;
    rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(rt);
  }
  rt.StatusWord = 0;
  s.SlotKeyNumber = 1;
  return out;
}

// The header is posted first, with the vendor and status keys that make it a full order. The items
// then follow one by one through the text in then, each with its own line, quantities and header
// totals.
void PostAutomaticOrder(POState& po, POHeader& header, std::int32_t header_at, const std::vector<std::int32_t>& items,
                        const LockRetry& retry) {
  header.FirstReceiveBy = header.ReceiveBy;
  header.Status = po_status::kNew;
  Posting p;
  p.order_at = header_at;
  p.Put(po_slot::kHeaders, header_at, EncodePOHeader(header));
  p.Key(po_slot::kHeaders, true, 2, runtime::PaddedText(header.VendorId, 6), header_at);
  p.Key(po_slot::kHeaders, true, 3, std::string(1, header.Status), header_at);
  p.then = LinesToTake("auto", items);
  Post(po, std::move(p), OrderLinesOf(po, retry), retry);
  runtime::ReleaseLockGroup(po.rt, po_lock::kItem);
  std::int32_t at = 0;
  // The lines were posted with header copies of their own, so the caller's header has the old
  // totals until it is read again.
  if (std::optional<POHeader> saved = FindOrder(po, header.Number, at)) header = *saved;
}

// The function returned takes the first position off the text and passes on the rest: "cancel 120
// 340" handles 120 and leaves "cancel 340", and the last one leaves nothing. It holds po by
// reference, so po must outlive it, but has its own copy of retry.
NextLines OrderLinesOf(POState& po, const LockRetry& retry) {
  return [&po, retry](POState&, std::int32_t order_at, const std::string& then) {
    runtime::RunTimeShareBlock& rt = po.rt;
    std::istringstream in(then);
    std::string what;
    std::int32_t at = 0;
    in >> what >> at;
    Posting p;
    std::string rest;
    for (std::int32_t next = 0; in >> next;) rest += " " + std::to_string(next);
    p.then = rest.empty() ? "" : what + rest;
    if (what == "auto") {
      AutomaticLine(po, order_at, at, retry, p);
      return p;
    }
    const std::string record = ReadLine(rt, at);
    if (record.empty() || static_cast<unsigned char>(record[0]) == 255) return p;
    const POLine line = DecodePOLine(record);
    // A line that is gone or no longer current is passed over; p still carries the remaining
    // positions, so the chain does not stop there.
    if (!line.Current()) return p;
    if (what == "cancel") {
      POLine copy = line;
      copy.State = line_state::kCancelled;
      payables::Appender lines(rt, po_slot::kLines);
      p.AddLine(lines.Next(), EncodePOLine(copy));
      // An open line is replaced by its cancelled copy. A received one keeps its original as well,
      // because its goods are still waiting to be posted to inventory.
      if (line.State == line_state::kOpen) LineRemovalSteps(p, record, at);
    }
    if (line.Stocked == 'Y' && po.InventoryInterfaced()) {
      std::int32_t item_at = 0;
      if (LockAndRead(rt, po_slot::kItems, line.Key3(), po_lock::kItem, retry, "Inventory Item " + line.Item,
                      item_at) == 0) {
        const shared::ItemMaster item = shared::DecodeItemMaster(Slot(rt, po_slot::kItems).SlotRecord);
        // What will no longer arrive, in selling units: 10 ordered, 4 received at 12 to a box give
        // 72. An over-received line counts as 0, and the item's figure is kept from going below 0
        // too. The vendor's amount is not touched here, as EndOrder has taken it off for the whole
        // order.
        const double open = std::max(0.0, (line.QuantityOrdered - line.QuantityReceived) * line.Ratio);
        p.Quantity(po_slot::kItems, item_at, kItemOnOrderAt, po_lock::kItem, item.UnitsOnOrder,
                   static_cast<float>(std::max(0.0, item.UnitsOnOrder - open)));
      }
    }
    return p;
  };
}

// Takes its own copy of the line and fills in what the header decides: number, vendor and print
// mark. The locks are held before anything is posted, so a refusal returns with the files and the
// header as they were.
std::int16_t AddOrderLine(POState& po, POHeader& header, std::int32_t header_at, POLine line, const LockRetry& retry) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const bool stocked = line.Stocked == 'Y' && po.InventoryInterfaced();
  line.State = line_state::kOpen;
  line.Number = PONumber(header.Number);
  line.VendorId = runtime::PaddedText(header.VendorId, 6);
  line.PrintMark = header.PrintMark == 'P' ? 'N' : 'O';
  line.FirstQuantity = line.QuantityOrdered;
  line.FirstUnitCost = line.UnitCost;
  // A line that is not stocked has one unit only. A stocked line keeps its ratio even when
  // inventory is not interfaced, though no item is updated then.
  if (!stocked) line.Ratio = line.Stocked == 'Y' ? line.Ratio : 1;

  Parties held;
  if (const std::int16_t s = HoldParties(po, line, stocked, retry, held); s != 0) return s;
  const RunningAmounts a = AfterAdd(AmountsOf(header, held), line.QuantityOrdered, line.UnitCost, line.Ratio, stocked);
  Posting p;
  p.order_at = header_at;
  payables::Appender lines(rt, po_slot::kLines);
  p.AddLine(lines.Next(), EncodePOLine(line));
  PartySteps(p, held, a);
  HeaderSteps(p, header, header_at, a);
  Post(po, std::move(p), OrderLinesOf(po, retry), retry);
  return 0;
}

std::int16_t EditOrderLine(POState& po, POHeader& header, std::int32_t header_at, std::int32_t line_at,
                           const POLine& changed, const LockRetry& retry) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const std::string record = ReadLine(rt, line_at);
  if (record.empty()) return 101;
  const POLine before = DecodePOLine(record);
  // A received line is waiting for inventory posting and its quantities are already counted, so it
  // may not be edited.
  if (before.State != line_state::kOpen) return kLineReceived;
  const bool stocked = before.Stocked == 'Y' && po.InventoryInterfaced();
  Parties held;
  if (const std::int16_t s = HoldParties(po, before, stocked, retry, held); s != 0) return s;
  POLine after = changed;
  // The caller's version decides only the fields not copied back below. Number, state and item
  // come from the stored line, which is why the record can be rewritten without any key steps.
  after.State = before.State;
  after.Number = before.Number;
  after.Item = before.Item;
  after.Stocked = before.Stocked;
  after.VendorId = before.VendorId;
  after.PrintMark = before.PrintMark;
  after.FirstQuantity = before.FirstQuantity;
  after.FirstUnitCost = before.FirstUnitCost;
  after.ReceiptUnitCost = before.ReceiptUnitCost;
  after.QuantityReceived = before.QuantityReceived;
  after.Field125 = before.Field125;
  after.QuantityPosted = before.QuantityPosted;
  const RunningAmounts a = AfterEdit(AmountsOf(header, held), before.QuantityOrdered, before.UnitCost,
                                     after.QuantityOrdered, after.UnitCost, before.QuantityReceived,
                                     before.Ratio, stocked);
  Posting p;
  p.order_at = header_at;
  p.Put(po_slot::kLines, line_at, EncodePOLine(after));
  PartySteps(p, held, a);
  HeaderSteps(p, header, header_at, a);
  Post(po, std::move(p), OrderLinesOf(po, retry), retry);
  return 0;
}

// Accepts open lines only, like EditOrderLine. The quantity already received goes into the
// calculation too, so that AfterDelete can tell it from what was still to come.
std::int16_t DeleteOrderLine(POState& po, POHeader& header, std::int32_t header_at, std::int32_t line_at,
                             const LockRetry& retry) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const std::string record = ReadLine(rt, line_at);
  if (record.empty()) return 101;
  const POLine line = DecodePOLine(record);
  if (line.State != line_state::kOpen) return kLineReceived;
  const bool stocked = line.Stocked == 'Y' && po.InventoryInterfaced();
  Parties held;
  if (const std::int16_t s = HoldParties(po, line, stocked, retry, held); s != 0) return s;
  const RunningAmounts a = AfterDelete(AmountsOf(header, held), line.QuantityOrdered, line.UnitCost,
                                       line.QuantityReceived, line.Ratio, stocked);
  Posting p;
  p.order_at = header_at;
  LineRemovalSteps(p, record, line_at);
  PartySteps(p, held, a);
  HeaderSteps(p, header, header_at, a);
  Post(po, std::move(p), OrderLinesOf(po, retry), retry);
  return 0;
}

std::optional<POLine> ReadOrderLine(POState& po, std::int32_t at) {
  const std::string record = ReadLine(po.rt, at);
  if (record.empty() || static_cast<unsigned char>(record[0]) == 255) return std::nullopt;
  return DecodePOLine(record);
}

// The positions are a snapshot: a line may be gone by the time it is read, so ReadOrderLine can
// give nothing for one of them.
std::vector<std::int32_t> OrderLinePositions(POState& po, std::string_view number) {
  return CurrentLines(po.rt, PONumber(number));
}

std::int16_t EndOrder(POState& po, POHeader& header, std::int32_t header_at, char status, const LockRetry& retry) {
  runtime::RunTimeShareBlock& rt = po.rt;
  // An empty line with just the vendor lets HoldParties lock the vendor alone; the items are
  // locked later, one for each line.
  POLine vendor_only;
  vendor_only.VendorId = header.VendorId;
  Parties held;
  if (const std::int16_t s = HoldParties(po, vendor_only, false, retry, held); s != 0) return s;
  RunningAmounts a;
  // The order's open value comes off the vendor, but not below zero: 500 on order less 620 gives
  // 0. The other amounts in a stay unused, since no item is held and the header keeps its own
  // totals.
  a.vendor_on_order = std::max(0.0, held.vendor_on_order - header.OpenValue());
  Posting p;
  p.order_at = header_at;
  StatusSteps(p, header, header_at, status);
  PartySteps(p, held, a);
  p.then = LinesToTake(status == po_status::kCancelled ? "cancel" : "close", CurrentLines(rt, PONumber(header.Number)));
  Post(po, std::move(p), OrderLinesOf(po, retry), retry);
  // The item locks were taken by the follow-on steps inside Post, so they can be released only
  // after it returns.
  runtime::ReleaseLockGroup(rt, po_lock::kItem);
  return 0;
}

std::int16_t CancelOrder(POState& po, POHeader& header, std::int32_t header_at, const LockRetry& retry) {
  return EndOrder(po, header, header_at, po_status::kCancelled, retry);
}

// Unlike a cancelled order, a closed one keeps its lines as they are; only the items' units on
// order come down.
std::int16_t CloseOrder(POState& po, POHeader& header, std::int32_t header_at, const LockRetry& retry) {
  return EndOrder(po, header, header_at, po_status::kClosed, retry);
}

}  // namespace purchasing
