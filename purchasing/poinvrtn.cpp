// The inventory routines of the PO programs: costing layers, received serial
// units and the item detail window.

#include "purchasing/poinvrtn.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/cp437.h"
#include "platform/console/keys.h"
#include "purchasing/po_records.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"

namespace purchasing {

namespace {

using shared::CostLayer;
using Layers = std::array<CostLayer, shared::kCostLayers>;

// Searches slot `slot` under key `key_number` for exactly `key`; true when
// found (SlotRecordPos then names the record). Leaves the slot current.
bool FindExact(runtime::RunTimeShareBlock& rt, int slot, std::int16_t key_number, std::string_view key) {
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  s.SlotKeyNumber = key_number;
  s.SlotKey = std::string(key);
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  return rt.StatusWord == 0;
}

// Every record position of slot `slot` whose key `key_number` is `key`.
std::vector<std::int32_t> PositionsOf(runtime::RunTimeShareBlock& rt, int slot, std::int16_t key_number,
                                      std::string_view key) {
  std::vector<std::int32_t> out;
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
  if (!FindExact(rt, slot, key_number, key)) return out;
  while (rt.StatusWord == 0) {
    out.push_back(s.SlotRecordPos);
    rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(rt);
  }
  return out;
}

}  // namespace

// ---- Costing layers -------------------------------------------------------------------

Layers LayersAfterReceipt(char method, const Layers& layers, std::int16_t date, double quantity, double unit_cost) {
  std::vector<CostLayer> stored(layers.begin(), layers.end());
  CostLayer& eleventh = stored[shared::kCostLayers - 2];
  const CostLayer& twelfth = stored[shared::kCostLayers - 1];
  if (!twelfth.Empty()) {
    // Room for the receipt: the two layers consumed last become one. Their
    // units are all kept; a combined quantity of 0 has no weighted cost, so
    // the later layer's cost stands for it.
    const double q11 = eleventh.Quantity;
    const double q12 = twelfth.Quantity;
    const double combined = q11 + q12;
    eleventh.UnitCost = combined != 0 ? (q11 * eleventh.UnitCost + q12 * twelfth.UnitCost) / combined
                                      : twelfth.UnitCost;
    eleventh.Quantity = static_cast<float>(combined);
    eleventh.Flag = 'Y';
    if (eleventh.Empty()) eleventh.Date = twelfth.Date;
  }
  stored.pop_back();

  const CostLayer receipt{date, static_cast<float>(quantity), unit_cost, 'N'};
  std::vector<CostLayer> used;
  for (const CostLayer& l : stored) {
    if (!l.Empty()) used.push_back(l);
  }
  // The receipt is the last one in: ahead of its own date's stored layers
  // for LIFO, behind them for FIFO.
  if (method == shared::costing::kLIFO) {
    used.insert(used.begin(), receipt);
    std::stable_sort(used.begin(), used.end(),
                     [](const CostLayer& a, const CostLayer& b) { return a.Date > b.Date; });
  } else {
    used.push_back(receipt);
    std::stable_sort(used.begin(), used.end(),
                     [](const CostLayer& a, const CostLayer& b) { return a.Date < b.Date; });
  }
  Layers out{};
  std::copy(used.begin(), used.end(), out.begin());
  for (std::size_t k = used.size(); k < out.size(); ++k) out[k] = CostLayer{};
  return out;
}

std::optional<CostLayerReceipt> DecideCostLayer(POState& po, std::string_view costing_key, double quantity,
                                                double unit_cost, const InventorySlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  if (!FindExact(rt, slots.costing, 1, costing_key)) {
    ShowPOMessage(po, "", "040");
    return std::nullopt;
  }
  runtime::FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(slots.costing)];
  runtime::RecordRead(rt);
  if (rt.StatusWord != 0) {
    ShowPOMessage(po, "", "040");
    return std::nullopt;
  }
  // A run date that is no date would store the receipt as an empty layer,
  // losing its units: refuse it and leave the record as it was.
  const std::optional<std::int16_t> date = runtime::DateFromText(po.RunDate);
  if (!date) {
    ShowPOMessage(po, "Error encountered while writing costing record.");
    return std::nullopt;
  }
  shared::CostingRecord costing = shared::DecodeCostingRecord(slot.SlotRecord);
  const char method = costing_key.empty() ? costing.Method : costing_key.back();
  costing.Layers = LayersAfterReceipt(method, costing.Layers, *date, quantity, unit_cost);
  return CostLayerReceipt{slot.SlotRecordPos, shared::EncodeCostingRecord(costing), costing.Layers[0].UnitCost};
}

bool AddCostLayer(POState& po, std::string_view costing_key, double quantity, double unit_cost, double& result,
                  const InventorySlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const std::optional<CostLayerReceipt> receipt = DecideCostLayer(po, costing_key, quantity, unit_cost, slots);
  if (!receipt) return false;
  runtime::FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(slots.costing)];
  rt.Files.FileSlot = static_cast<std::int16_t>(slots.costing);
  const std::string before = slot.SlotRecord;
  slot.SlotRecordPos = receipt->position;
  slot.SlotRecord = receipt->record;
  runtime::RecordRewrite(rt);
  if (rt.StatusWord != 0) {
    slot.SlotRecord = before;
    ShowPOMessage(po, "Error encountered while writing costing record.");
    return false;
  }
  result = receipt->cost;
  return true;
}

// ---- Serial numbers --------------------------------------------------------------------

std::int16_t SerialNumberFree(POState& po, std::string_view serial_number, bool show, const InventorySlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const std::string key = shared::SerialNumberKey(serial_number);
  if (show && FindExact(rt, slots.serial, 2, key)) {
    ShowPOMessage(po, "", "041");
    return kSerialOnOrder;
  }
  if (FindExact(rt, slots.available, 2, key)) {
    if (show) ShowPOMessage(po, "", "042");
    return kSerialInStock;
  }
  if (FindExact(rt, slots.sold, 2, key)) {
    if (show) ShowPOMessage(po, "", "043");
    return kSerialSold;
  }
  return kSerialFree;
}

namespace {

// Adds the unit to the units available with both keys; true when done, else
// nothing of it is left.
bool AddAvailableUnit(runtime::RunTimeShareBlock& rt, int slot, const shared::SpecificUnit& unit) {
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  s.SlotRecord = shared::EncodeSpecificUnit(unit);
  s.SlotKeyNumber = 2;
  s.SlotKey = shared::SerialNumberKey(unit.SerialNumber);
  runtime::RecordAdd(rt);
  if (rt.StatusWord != 0) return false;
  const std::int32_t at = s.SlotRecordPos;
  runtime::KeyEntryInsert(rt, 1, s.SlotRecord.substr(0, shared::kItemKeyLength), at);
  if (rt.StatusWord == 0) return true;
  runtime::KeyEntryRemove(rt, 2, shared::SerialNumberKey(unit.SerialNumber), at);
  runtime::RecordDeleteAt(rt, s.SlotHandle, at);
  return false;
}

// Removes the PO serial record at `at` with its two keys; false when its
// key-1 entry could not be removed (the record then stays whole).
bool RemovePOSerial(runtime::RunTimeShareBlock& rt, int slot, const POSerial& serial, std::int32_t at) {
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  runtime::KeyEntryRemove(rt, 1, serial.Key1(), at);
  if (rt.StatusWord != 0) return false;
  runtime::KeyEntryRemove(rt, 2, shared::SerialNumberKey(serial.SerialNumber), at);
  runtime::RecordDeleteAt(rt, s.SlotHandle, at);
  return true;
}

}  // namespace

std::vector<std::int32_t> SerialUnitsToPost(POState& po, std::string_view line_key, std::int16_t wanted,
                                            const InventorySlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  std::vector<std::int32_t> chosen;
  bool conflict = false;
  const std::vector<std::int32_t> positions = PositionsOf(rt, slots.serial, 1, line_key);
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slots.serial)];
  for (const std::int32_t at : positions) {
    if (std::ssize(chosen) >= wanted) break;
    std::string record;
    runtime::RecordReadAt(rt, s.SlotHandle, at, 0, record);
    if (rt.StatusWord != 0) continue;
    if (SerialNumberFree(po, DecodePOSerial(record).SerialNumber, false, slots) > kSerialOnOrder) {
      conflict = true;
      continue;
    }
    chosen.push_back(at);
  }
  if (conflict) ShowPOMessage(po, "", "084");
  return chosen;
}

shared::SpecificUnit AvailableUnit(const POSerial& serial) {
  shared::SpecificUnit unit;
  unit.ItemKey = serial.Item;
  unit.SerialNumber = serial.SerialNumber;
  unit.UnitCost = serial.UnitCost;
  unit.Status = 'A';
  return unit;
}

void PostSerialUnits(POState& po, std::string_view line_key, std::int16_t wanted, double& last_cost,
                     std::int16_t& count, double& total, const InventorySlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  count = 0;
  total = 0;
  bool conflict = false;
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slots.serial)];
  for (const std::int32_t at : SerialUnitsToPost(po, line_key, wanted, slots)) {
    std::string record;
    runtime::RecordReadAt(rt, s.SlotHandle, at, 0, record);
    if (rt.StatusWord != 0) continue;
    const POSerial serial = DecodePOSerial(record);
    const shared::SpecificUnit unit = AvailableUnit(serial);
    if (!AddAvailableUnit(rt, slots.available, unit)) {
      conflict = true;
      continue;
    }
    if (!RemovePOSerial(rt, slots.serial, serial, at)) {
      // The unit must not stand in both files: take it back out of stock.
      rt.Files.FileSlot = static_cast<std::int16_t>(slots.available);
      runtime::FileSlotEntry& a = rt.Files.slots[static_cast<std::size_t>(slots.available)];
      const std::int32_t added = a.SlotRecordPos;
      runtime::KeyEntryRemove(rt, 1, a.SlotRecord.substr(0, shared::kItemKeyLength), added);
      runtime::KeyEntryRemove(rt, 2, shared::SerialNumberKey(unit.SerialNumber), added);
      runtime::RecordDeleteAt(rt, a.SlotHandle, added);
      conflict = true;
      continue;
    }
    last_cost = serial.UnitCost;
    ++count;
    total += serial.UnitCost;
  }
  if (conflict) ShowPOMessage(po, "", "084");
}

// ---- Item detail -----------------------------------------------------------------------

void ShowItemDetail(POState& po, const shared::ItemMaster& item) {
  runtime::RunTimeShareBlock& rt = po.rt;
  std::int16_t placed = 0;
  runtime::PopupWindowOpen(rt, "020312012480< INVENTORY ITEM DETAIL >", placed);
  const std::string single_rule(78, static_cast<char>(0xC4));
  const std::string double_rule(78, static_cast<char>(0xCD));
  runtime::ShowScript(rt, "[W02M0101LK] DESCRIPTION:[M0037]VENDOR:[M0052]VENDOR ITEM #:<>");
  runtime::ShowScript(rt, "[W02M0201L] REC UNIT:[M0019]SELL UNIT:[M0037]RATIO (CONVERSION FACTOR):<>");
  runtime::ShowScript(rt, "[W02M0301L] CURRENT COST...:[M0037]LAST COST / UNIT.........:<>");
  runtime::ShowScript(rt, "[W02M0401L] REORDER LEVEL..:[M0037]REORDER QUANTITY.........:<>");
  runtime::ShowScript(rt, "[W02M0501L]" + single_rule + "<>");
  runtime::ShowScript(rt, "[W02M0601L] CURRENT QUANTITY-ON-HAND:<>");
  runtime::ShowScript(rt, "[W02M0701L] UNITS PENDING:       (-)[M0042](Committed to Invoices)<>");
  runtime::ShowScript(rt, "[W02M0828L] " + std::string(12, static_cast<char>(0xC4)) + "<>");
  runtime::ShowScript(rt, "[W02M0901L] UNITS AVAILABLE FOR SALE:[M0042]UNITS ALREADY ON ORDER:<>");
  runtime::ShowScript(rt, "[W02M1001L]" + double_rule + "<>");
  runtime::ShowScript(rt, std::string("[W02M1101H]  Press ") + std::string(console::cp437("◄──┘").view()) + " to continue...<>");

  std::string description = item.Description, vendor = item.VendorId, vendor_item = item.VendorItemNumber;
  std::string receiving = item.ReceivingUnit, selling = item.SellingUnit;
  double factor = item.ConversionFactor, current = item.CurrentCost, last = item.LastCost;
  double level = item.ReorderLevel, reorder = item.ReorderQuantity;
  double on_hand = item.QuantityOnHand(), pending = item.UnitsPending, available = item.UnitsAvailable();
  double on_order = item.UnitsOnOrder;
  // The quantity fields are plain amount fields here: the screen-script
  // language of this system has no marker after a field's type letter.
  // Every field names its row: a row of 00 would put it on the row the
  // window's last text line left the cursor on, not beside its label.
  runtime::FieldListInput(rt,
                          "[W02L]<A011520A014506A016910A021204A023004Q027008V032014V036414"
                          "Q042608Q047008Q062812Q072812Q092812Q096612!",
                          {&description, &vendor, &vendor_item, &receiving, &selling, &factor, &current, &last,
                           &level, &reorder, &on_hand, &pending, &available, &on_order});
  while (console::read_key() != console::key::kEnter) {
  }
  runtime::PopupWindowClose(rt, 2);
}

}  // namespace purchasing
