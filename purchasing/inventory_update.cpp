#include "purchasing/inventory_update.h"

#include <cmath>
#include <optional>
#include <string>

#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/share_block.h"

namespace purchasing {

namespace {

constexpr char kParked = 't';

runtime::FileSlotEntry& Slot(runtime::RunTimeShareBlock& rt, int slot) {
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  return rt.Files.slots[static_cast<std::size_t>(slot)];
}

// The record whose key `key_number` is exactly `key`, read; its position in
// SlotRecordPos.
std::optional<std::string> FindRecord(runtime::RunTimeShareBlock& rt, int slot, std::int16_t key_number,
                                      const std::string& key) {
  runtime::FileSlotEntry& s = Slot(rt, slot);
  s.SlotKeyNumber = key_number;
  s.SlotKey = key;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  if (rt.StatusWord != 0 || s.SlotKey != key) return std::nullopt;
  runtime::RecordRead(rt);
  if (rt.StatusWord != 0) return std::nullopt;
  return s.SlotRecord;
}

// The item key of a line and the costing key of an item, as the files
// store them.
std::string PaddedItemKey(const std::string& item) {
  std::string key = item.substr(0, shared::kItemKeyLength);
  key.resize(shared::kItemKeyLength, ' ');
  return key;
}
std::string PaddedCostingKey(const shared::ItemMaster& item) {
  shared::CostingRecord costing;
  costing.Department = item.Department;
  costing.ItemNumber = item.ItemNumber;
  costing.Method = item.CostingMethod;
  return costing.Key1();
}

// An at-or-after search that stopped on an entry: the key itself (0) or a
// greater one (105).
bool Positioned(const runtime::RunTimeShareBlock& rt) { return rt.StatusWord == 0 || rt.StatusWord == 105; }

bool KeyExists(runtime::RunTimeShareBlock& rt, int slot, std::int16_t key_number, const std::string& key) {
  runtime::FileSlotEntry& s = Slot(rt, slot);
  s.SlotKeyNumber = key_number;
  s.SlotKey = key;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  return rt.StatusWord == 0 && s.SlotKey == key;
}

// A write of the posting that failed: the run stops through the task's
// error trap, which takes the user back to the PO menu.
void Check(runtime::RunTimeShareBlock& rt, const char* what) {
  if (rt.StatusWord != 0) throw runtime::ErrorTrap(rt.StatusWord, what);
}

// Moves the line at `position` from the state `from` to `to` in keys 1 and
// 2 (the record is not rewritten).
void MoveLineKeys(runtime::RunTimeShareBlock& rt, int slot, const POLine& line, char from, char to,
                  std::int32_t position) {
  runtime::FileSlotEntry& s = Slot(rt, slot);
  POLine keyed = line;
  keyed.State = from;
  s.SlotKeyNumber = 1;
  s.SlotKey = keyed.Key1();
  if (ChangeLineStatus(rt, position, std::string(1, to)) != 0) {
    throw runtime::ErrorTrap(rt.StatusWord != 0 ? rt.StatusWord : std::int16_t{15}, "line keys");
  }
}

void RewriteLine(runtime::RunTimeShareBlock& rt, int slot, const POLine& line, std::int32_t position) {
  runtime::FileSlotEntry& s = Slot(rt, slot);
  s.SlotRecordPos = position;
  s.SlotRecord = EncodePOLine(line);
  runtime::RecordRewrite(rt);
  Check(rt, "line");
}

// The line's receipt in the item master and the costing files; q and c as
// posted (method "U": the units moved and the last one's cost).
struct ItemPosting {
  double quantity = 0;
  double unit_cost = 0;
  bool short_of_units = false;
};

ItemPosting PostToItem(POState& po, POLine& line, shared::ItemMaster& item, const LineReceiptFigures& figures,
                       const UpdateSlots& slots) {
  const double h = item.QuantityOnHand();
  double q = figures.quantity;
  double c = figures.unit_cost;
  double cost = item.CurrentCost;
  double value = c * q;
  bool short_of_units = false;
  switch (item.CostingMethod) {
    case shared::costing::kAverage:
      cost = AverageCostAfter(item.CurrentCost, h, q, c);
      break;
    case shared::costing::kLIFO:
    case shared::costing::kFIFO: {
      const double layer = LayerQuantity(h, q);
      if (layer > 0) {
        const std::string key = PaddedCostingKey(item);
        double layer_cost = cost;
        if (AddCostLayer(po, key, layer, c, layer_cost, slots.inventory)) cost = layer_cost;
      }
      break;
    }
    case shared::costing::kSpecificUnit: {
      const auto wanted = static_cast<std::int16_t>(std::floor(q));
      double last = 0, total = 0;
      std::int16_t moved = 0;
      POSerial key;
      key.Number = line.Number;
      key.Item = line.Item;
      PostSerialUnits(po, key.Key1(), wanted, last, moved, total, slots.inventory);
      short_of_units = moved != q;
      q = moved;
      if (moved > 0) {
        c = last;
        line.ReceiptUnitCost = last;
        cost = last;
        value = total;
      } else {
        c = item.LastCost;
        value = 0;
      }
      break;
    }
    default:
      break;
  }
  ApplyReceiptToItem(item, q, c, cost, value);
  return {q, c, short_of_units};
}

}  // namespace

PostedLine PostWaitingLine(POState& po, std::int32_t position, bool entered_cost,
                           const std::function<void(const PostedLineReport&)>& report, const UpdateSlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  runtime::FileSlotEntry& lines = Slot(rt, slots.lines);
  lines.SlotRecordPos = position;
  runtime::RecordRead(rt);
  Check(rt, "line");
  POLine line = DecodePOLine(lines.SlotRecord);
  const LineReceiptFigures figures = ReceiptFigures(line, entered_cost);

  bool short_of_units = false;
  if (figures.post) {
    // Only the item of exactly this key: a near key is another item.
    const std::optional<std::string> found = FindRecord(rt, slots.inventory.master, 1, PaddedItemKey(line.Item));
    if (!found) {
      ShowPOMessage(po, "", "018");
      MoveLineKeys(rt, slots.lines, line, line_state::kReceived, kParked, position);
      return PostedLine::kItemMissing;
    }
    const std::int32_t item_at = rt.Files.slots[static_cast<std::size_t>(slots.inventory.master)].SlotRecordPos;
    shared::ItemMaster item = shared::DecodeItemMaster(*found);
    const ItemPosting posted = PostToItem(po, line, item, figures, slots);
    short_of_units = posted.short_of_units;

    runtime::FileSlotEntry& master = Slot(rt, slots.inventory.master);
    master.SlotRecordPos = item_at;
    master.SlotRecord = shared::EncodeItemMaster(item);
    runtime::RecordRewrite(rt);
    Check(rt, "item master");
    if (report) report({line, item.Description, posted.quantity, posted.unit_cost});

    const std::int16_t date = runtime::DateFromText(po.RunDate).value_or(runtime::kNoDate);
    const shared::InventoryTransaction t = ReceiptTransaction(item, po.INGeneration, date, posted.quantity,
                                                              posted.unit_cost);
    runtime::FileSlotEntry& register_slot = Slot(rt, slots.transactions);
    register_slot.SlotKeyNumber = 1;
    register_slot.SlotKey = t.Key1();
    register_slot.SlotRecord = shared::EncodeTransaction(t);
    runtime::RecordAdd(rt);
    if (rt.StatusWord != 0) {
      ShowPOMessage(po, "", "048");
    } else {
      const std::int32_t at = register_slot.SlotRecordPos;
      runtime::KeyEntryInsert(rt, 2, t.Key2(), at);
      if (rt.StatusWord != 0) ShowPOMessage(po, "", "048");
      if (!KeyExists(rt, slots.transactions, 3, t.Key3())) {
        Slot(rt, slots.transactions);
        runtime::KeyEntryInsert(rt, 3, t.Key3(), at);
        if (rt.StatusWord != 0) ShowPOMessage(po, "", "048");
      }
    }
    AddPostedQuantity(line, posted.quantity);
  }

  POLine copy = line;
  copy.State = line_state::kPosted;
  Slot(rt, slots.lines);
  AddLineRecord(rt, EncodePOLine(copy));
  Check(rt, "line history");

  const std::optional<std::string> header = FindRecord(rt, slots.headers, 1, PONumber(line.Number));
  const bool cancelled = header && DecodePOHeader(*header).Status == po_status::kCancelled;
  if (cancelled) {
    // Nothing is left to receive on a cancelled order: the line goes, its
    // history copy stays.
    runtime::FileSlotEntry& s = Slot(rt, slots.lines);
    runtime::KeyEntryRemove(rt, 1, line.Key1(), position);
    runtime::KeyEntryRemove(rt, 2, line.Key2(), position);
    runtime::KeyEntryRemove(rt, 3, line.Key3(), position);
    runtime::RecordDeleteAt(rt, s.SlotHandle, position);
    Check(rt, "line");
    return PostedLine::kPosted;
  }
  if (short_of_units) {
    RewriteLine(rt, slots.lines, line, position);
    MoveLineKeys(rt, slots.lines, line, line_state::kReceived, kParked, position);
    return PostedLine::kParked;
  }
  line.State = line_state::kOpen;
  line.ReceiptUnitCost = 0;
  RewriteLine(rt, slots.lines, line, position);
  MoveLineKeys(rt, slots.lines, line, line_state::kReceived, line_state::kOpen, position);
  return PostedLine::kPosted;
}

int PostWaitingLines(POState& po, std::string_view order, bool entered_cost,
                     const std::function<void(const PostedLineReport&)>& report, const UpdateSlots& slots) {
  runtime::RunTimeShareBlock& rt = po.rt;
  int visited = 0;
  bool parked = false;
  for (;;) {
    // The first waiting line: each one visited leaves "I", so the search
    // starts again from the top.
    runtime::FileSlotEntry& s = Slot(rt, slots.lines);
    if (order.empty()) {
      s.SlotKeyNumber = 2;
      s.SlotKey = std::string(1, line_state::kReceived);
    } else {
      s.SlotKeyNumber = 1;
      s.SlotKey = PONumber(order) + line_state::kReceived;
    }
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    if (!Positioned(rt)) break;
    const std::string key = s.SlotKey;
    const bool waiting = order.empty() ? key.size() == 7 && key[0] == line_state::kReceived
                                       : key == PONumber(order) + line_state::kReceived;
    if (!waiting) break;
    const PostedLine result = PostWaitingLine(po, s.SlotRecordPos, entered_cost, report, slots);
    parked = parked || result != PostedLine::kPosted;
    ++visited;
  }
  if (parked) {
    for (;;) {
      runtime::FileSlotEntry& s = Slot(rt, slots.lines);
      s.SlotKeyNumber = 2;
      s.SlotKey = std::string(1, kParked);
      rt.Files.IsamOpCode = 1;
      runtime::IsamOperation(rt);
      if (!Positioned(rt) || s.SlotKey.size() != 7 || s.SlotKey[0] != kParked) break;
      const std::int32_t at = s.SlotRecordPos;
      runtime::RecordRead(rt);
      Check(rt, "line");
      const POLine line = DecodePOLine(s.SlotRecord);
      MoveLineKeys(rt, slots.lines, line, kParked, line_state::kReceived, at);
    }
  }
  return visited;
}

}  // namespace purchasing
