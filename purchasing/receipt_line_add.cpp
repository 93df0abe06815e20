// Adding a line at receipt time: the screen, the item's data from the
// master, and the add posted whole with the order's, the vendor's and the
// item's amounts.

#include "purchasing/receipt_line_add.h"

#include <string>
#include <utility>

#include "payables/ap_restart.h"
#include "platform/console/keys.h"
#include "purchasing/lookup.h"
#include "purchasing/po_entry_rules.h"
#include "purchasing/po_posting.h"
#include "purchasing/po_restart.h"
#include "purchasing/poinvrtn.h"
#include "purchasing/receipt_view.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/record_bytes.h"
#include "runtime/screen_script.h"
#include "runtime/text.h"
#include "shared/ccsklook.h"
#include "shared/in_records.h"

namespace purchasing {

namespace {

namespace key = console::key;

constexpr std::size_t kVendorOnOrderAt = 269;  // vendor field 28, a double
constexpr std::size_t kItemOnOrderAt = 272;    // item master, a single (selling units)
// Lock group of the item master record. Run releases it before every new choice of type, so an
// item given up halfway does not stay held.
constexpr int kItemLock = 3;

bool Blank(const std::string& s) { return runtime::TrimBlanks(s).empty(); }

// A question in the window `spec` opens: true on Yes; a special key leaves
// InputKeyCode set and gives false.
bool AskInWindow(runtime::RunTimeShareBlock& rt, const std::string& question, std::string_view help,
                 std::string_view spec, bool yes_first) {
  rt.ScreenScriptVar.fill("");
  // The number after the question is its length plus 2: the 43 characters of the non-stock
  // question give 45. It is expected to take two digits, as the fields of the script are told
  // apart by position.
  rt.ScreenScriptVar[0] = "[W" + std::string(spec.substr(0, 2)) + "M0102KH]" + question + "[H]<Y{  0*0}00" +
                          std::to_string(2 + question.size()) + "01" + std::string(help) + ">";
  rt.ScreenOption = 0;
  rt.YesNoAnswer = yes_first ? -1 : 0;
  runtime::YesNoWindow(rt, spec);
  // A special key also gives false, so a caller has to test InputKeyCode before it takes false for
  // a No.
  return rt.InputKeyCode == 0 && rt.YesNoAnswer != 0;
}

// The item master's record chosen from a keyed list (by key 1 from the
// typed key, or by key 2 the order's vendor); none when the list was left.
std::optional<std::string> PickItem(POState& po, bool all, const std::string& typed, const std::string& vendor) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const int slot = po_slot::kItems;
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  rt.MenuLines.fill("");
  shared::SkLookupArguments args;
  args.key_part_start = 1;
  args.key_part_length = 19;
  args.first_description_start = 29;
  args.first_description_length = 20;
  args.page_size = 12;
  if (all) {
    rt.MenuLines[0] = "{    }01Y000210708206201@@< Select An Inventory Item >";
    args.start_text = runtime::TrimRight(typed).empty() ? std::string(1, '\xff') : runtime::TrimRight(typed);
    args.key_number = 1;
    args.result_length = 19;
  } else {
    rt.MenuLines[0] = "{    }01Y000210708205401@@< Select An Item From Vendor " + vendor + ">";
    // The vendor's list is started from the vendor id padded to its 6 key characters, and what was
    // typed for the item plays no part in it.
    args.start_text = runtime::PaddedText(vendor, 6);
    args.key_number = 2;
    args.result_length = 6;
  }
  LookupList(po, args);
  // A result outside 1 to 36 or a special key counts as leaving the list.
  if (!(args.result >= 1 && args.result <= 36) || rt.InputKeyCode != 0) return std::nullopt;
  std::string record;
  // The list leaves the chosen record's position in the slot. The record is read again from there,
  // and one that can no longer be read counts as no choice.
  if (!Live(rt, slot, rt.Files.slots[static_cast<std::size_t>(slot)].SlotRecordPos, record)) return std::nullopt;
  return record;
}

// One add, from the choice of type to the posted line. Run repeats ChooseItem, Figures and Post,
// which hand on their work through line_, item_ and item_at_. The caller's header is changed in
// Post alone, once the vendor question is settled, so leaving earlier gives it back as it came.
class LineAdd {
 public:
  LineAdd(POState& po, POHeader& header, std::int32_t header_at)
      : po_(po), rt_(po.rt), header_(header), header_at_(header_at) {}

  std::optional<std::int32_t> Run() {
    runtime::ShowScript(rt_, BelowTheOrder() + "[M0618KL]\xcd\xcd\xcd ADD NEW LINE ITEM TO PURCHASE ORDER \xcd\xcd\xcd"
                             "[M0801KL]  TYPE  \xc4\xc4 DEPT/ITEM # \xc4\xc4\xc4[M0834]QUANTITY[M0849L]UNIT COST      TOTAL COST[R]"
                             "[M1101L]DESC:[M1130]REC UNIT:[M1146]SELL UNIT:[M1162]RATIO:[M1201]VND ITEM #:"
                             "[M1231]COMMENT.:<>");
    for (;;) {
      // Every continue below comes back here, which frees the item that the last turn may have
      // locked.
      runtime::ReleaseLockGroup(rt_, kItemLock);
      if (!ChooseItem()) {
        // The caller knows an abandoned add by a key code above 1, so a lower code is replaced by
        // Escape.
        rt_.InputKeyCode = rt_.InputKeyCode > 1 ? rt_.InputKeyCode : std::int16_t{key::kEscape};
        return std::nullopt;
      }
      // ChooseItem returned true without an item: a message was shown, a list was left or the item
      // was in use. The user starts again at the type.
      if (!item_found_) continue;
      if (!Figures()) continue;  // No to ACCEPT: the type again
      const std::optional<std::int32_t> at = Post();
      runtime::ReleaseLockGroup(rt_, kItemLock);
      runtime::ReleaseLockGroup(rt_, kReceiptVendorLock);
      if (!at) continue;  // the vendor stayed in use and the user gave up: nothing written
      rt_.InputKeyCode = 0;
      return at;
    }
  }

 private:
  // The type and the item; false when the user leaves (a special key on
  // the type). item_found_ tells whether a line can be entered for it.
  bool ChooseItem() {
    item_found_ = false;
    // Starting from an empty line keeps the description, units and cost of a refused item out of
    // the next one.
    line_ = POLine{};
    std::string type = " ";
    for (;;) {
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, "[H]<C{ 0}100401041>", {&type});
      if (rt_.InputKeyCode != 0) return false;
      if (type == "P" || type == "S") break;
    }
    std::string item(18, ' ');
    for (;;) {
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, "[H]<C{2*2}100918042>", {&item});
      const std::int16_t left = rt_.InputKeyCode;
      // InputKeyCode is compared with the key constants plus 1. Shift-F1 lists all items; F1, or
      // Enter on a blank item, lists those of the order's vendor.
      const bool list_all = left == key::kShiftF1 + 1;
      const bool list_vendor = left == key::kF1 + 1 || (left == 0 && Blank(item));
      if (left != 0 && !list_all && !list_vendor) return true;  // back to the type
      if (list_all || list_vendor) {
        // Both lists read the item master, so without interfaced inventory the item has to be
        // typed.
        if (!po_.InventoryInterfaced()) {
          ShowPOMessage(po_, "", "054");
          continue;
        }
        const std::optional<std::string> record = PickItem(po_, list_all, type + item, header_.VendorId);
        if (!record) return true;  // back to the type
        const shared::ItemMaster m = shared::DecodeItemMaster(*record);
        // The type comes from the chosen record too, since the list may return an item of another
        // type than the one typed.
        type = std::string(1, m.ItemType);
        item = runtime::PaddedText(m.Key1().substr(1), 18);
      }
      break;
    }
    // One type character and 18 of item make the 19-character key, which the lookup below compares
    // in full, blanks included.
    line_.Item = runtime::PaddedText(type + item, 19);
    std::string shown = line_.Item.substr(1);
    runtime::FieldListInput(rt_, "[H]<C100401C100918!", {&type, &shown});
    // Until the item proves to be stocked, the line is non-stock with ratio 0, which Figures
    // refuses, so the user has to enter one.
    line_.Stocked = 'N';
    line_.Ratio = 0;
    // With no item master to consult, the user's answer alone decides. A line marked 'Y' here gets
    // ratio 1, but Figures and Post still treat it as not stocked because they also ask for
    // interfaced inventory.
    if (!po_.InventoryInterfaced()) {
      const bool non_stock = NonStockQuestion();
      if (rt_.InputKeyCode != 0) return true;
      line_.Stocked = non_stock ? 'N' : 'Y';
      if (!non_stock) line_.Ratio = 1;
      item_found_ = true;
      return true;
    }
    runtime::FileSlotEntry& s = Slot(rt_, po_slot::kItems);
    s.SlotKeyNumber = 1;
    s.SlotKey = line_.Item;
    rt_.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt_);
    // Both tests are needed: a lookup may succeed on a neighbouring key, which would put another
    // item's cost and units on the line.
    if (rt_.StatusWord == 0 && s.SlotKey == line_.Item) {
      // Held in group 3 until the line is written, so its units on order
      // move from what it holds.
      if (!runtime::RecordInUseCheck(rt_, kItemLock)) return true;
      item_at_ = s.SlotRecordPos;
      // Reading after the lock is taken makes item_.UnitsOnOrder the figure Post can start from
      // without reading the item again.
      runtime::RecordRead(rt_);
      if (rt_.StatusWord != 0) {
        ShowPOMessage(po_, "", "018");
        return true;
      }
      item_ = shared::DecodeItemMaster(s.SlotRecord);
      line_.Stocked = 'Y';
      line_.Description = item_.Description;
      line_.VendorItemNumber = item_.VendorItemNumber;
      line_.ReceivingUnit = item_.ReceivingUnit;
      line_.SellingUnit = item_.SellingUnit;
      line_.Ratio = item_.ConversionFactor;
      // The master's cost is per selling unit and the line's is per receiving unit: a factor of 12
      // and a cost of 2.50 give 30.00.
      line_.UnitCost = static_cast<double>(item_.ConversionFactor) * item_.CurrentCost;
      item_found_ = true;
      return true;
    }
    // Above 105 the lookup itself failed. Any other status, or a different key, means that the
    // item is not in the master.
    if (rt_.StatusWord > 105) {
      ShowPOMessage(po_, "", "018");
      return true;
    }
    const bool non_stock = NonStockQuestion();
    if (rt_.InputKeyCode != 0) return true;
    // An item missing from the master can be added as non-stock or not at all; No shows message
    // 055 and goes back to the type.
    if (!non_stock) {
      ShowPOMessage(po_, "", "055");
      return true;
    }
    item_found_ = true;
    return true;
  }

  bool NonStockQuestion() {
    return AskInWindow(rt_, "Treat This Item As A Non-Stock Item? (Y/N):", "046", "030310101470< Non-Stock Item? >",
                       true);
  }

  // The line's figures and ACCEPT; false: not accepted (back to the type).
  bool Figures() {
    const bool stocked = line_.Stocked == 'Y' && po_.InventoryInterfaced();
    // The figures are edited in copies and reach line_ on ACCEPT, while the texts are edited in
    // line_ directly. The quantity starts at 0, so one has to be typed.
    double quantity = 0, cost = line_.UnitCost, ratio = line_.Ratio;
    rt_.FieldCursor = 0;
    for (;;) {
      // The FieldCursor values set below count the eight variables in the order listed here: 2 the
      // vendor's item number, 3 the quantity, 4 the cost, 7 the ratio and 8 the comment.
      runtime::FieldListInput(rt_, std::string(stocked ? "{2}" : "{ }") +
                                       "[H]<A110720047A121410048Q103211043V104612049C114004044C115704044Q116911113"
                                       "A124020114>",
                              {&line_.Description, &line_.VendorItemNumber, &quantity, &cost, &line_.ReceivingUnit,
                               &line_.SellingUnit, &ratio, &line_.Comment});
      const std::int16_t left = rt_.InputKeyCode;
      if (left == key::kF1 + 1) {
        if (stocked) ShowItemDetail(po_, item_);
        continue;  // at the field it was pressed on
      }
      // Any special key other than F1 gives the line up, and Run asks for the type again.
      if (left != 0) return false;
      if (Blank(line_.VendorItemNumber)) {
        ShowPOMessage(po_, "", "062");
        rt_.FieldCursor = 2;
        continue;
      }
      if (!(quantity > 0)) {
        ShowPOMessage(po_, "", "019");
        rt_.FieldCursor = 3;
        continue;
      }
      if (cost < 0) {
        ShowPOMessage(po_, "", "036");
        rt_.FieldCursor = 4;
        continue;
      }
      // Negative costs were refused above, so this is a cost of zero. It is accepted after a
      // confirmation whose preset answer is No.
      if (!(cost > 0)) {
        rt_.YesNoAnswer = 0;
        ShowPOMessage(po_, "", "020", rt_.YesNoPrompt);
        if (rt_.YesNoAnswer == 0) {
          rt_.FieldCursor = 4;
          continue;
        }
      }
      if (!(ratio > 0)) {
        ShowPOMessage(po_, "", "052");
        rt_.FieldCursor = 7;
        continue;
      }
      double total = LineTotal(quantity, cost);
      runtime::FieldListInput(rt_, "[H]<Q106314!", {&total});
      std::string accept = "Y";
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, "[M2002L]ACCEPT? (Y/N): <Y000001>", {&accept});
      runtime::ShowScript(rt_, "[M2001K][M2002K]<>");
      // A special key at ACCEPT returns to the comment and a No to the description. The figures
      // typed so far are kept, because their copies live outside the loop.
      if (rt_.InputKeyCode != 0) {
        rt_.FieldCursor = 8;  // back to the comment
        continue;
      }
      if (accept != "Y") {
        rt_.FieldCursor = 0;  // back to the description
        continue;
      }
      // The first quantity and cost start equal to the current ones.
      line_.QuantityOrdered = line_.FirstQuantity = quantity;
      line_.UnitCost = line_.FirstUnitCost = cost;
      line_.Ratio = static_cast<float>(ratio);
      return true;
    }
  }

  // The add decided under the locks of the item and the vendor and posted;
  // the new line's position, or none when the vendor could not be held
  // (nothing is written then).
  std::optional<std::int32_t> Post() {
    const bool stocked = line_.Stocked == 'Y' && po_.InventoryInterfaced();
    line_.State = line_state::kOpen;
    line_.Number = PONumber(header_.Number);
    line_.PrintMark = 'A';
    line_.VendorId = runtime::PaddedText(header_.VendorId, 6);
    // The add receives nothing: the line starts open with no quantity received or posted, and its
    // receipt is a separate step.
    line_.QuantityReceived = 0;
    line_.ReceiptUnitCost = 0;
    line_.QuantityPosted = 0;

    const LockRetry retry = ReceiptLockRetry(po_);
    // The amounts before the add, from which AfterAdd works out those after it. The item's units
    // were read under its lock in ChooseItem, and the vendor's amount is filled in below.
    RunningAmounts a;
    a.ordered = header_.AmountOrdered;
    a.received = header_.AmountReceived;
    a.back_ordered = header_.AmountBackOrdered;
    a.item_on_order = stocked ? item_.UnitsOnOrder : 0;
    std::int32_t vendor_at = 0;
    bool vendor_found = false;
    const std::string vendor = runtime::PaddedText(header_.VendorId, 6);
    // The loop ends in three ways: the vendor is held and read, it cannot be found or read and the
    // add goes on without a vendor amount, or the user declines to retry and nothing is written.
    for (;;) {
      if (!FindRecord(rt_, po_slot::kVendors, 1, vendor)) break;
      vendor_at = Slot(rt_, po_slot::kVendors).SlotRecordPos;
      if (runtime::RecordInUseCheck(rt_, kReceiptVendorLock)) {
        // Read again under the lock: another terminal may have moved it.
        std::string record;
        if (!Live(rt_, po_slot::kVendors, vendor_at, record)) break;
        a.vendor_on_order = runtime::RecordReader(record).Double(kVendorOnOrderAt);
        vendor_found = true;
        break;
      }
      if (!retry("Vendor " + vendor)) return std::nullopt;
    }
    // Five units at 12.00 with ratio 6 raise the amount ordered and the vendor's amount on order
    // by 60.00, and a stocked item's units on order by 30.
    const RunningAmounts after = AfterAdd(a, line_.QuantityOrdered, line_.UnitCost, line_.Ratio, stocked);

    Posting p;
    p.order_at = header_at_;
    payables::Appender lines(rt_, po_slot::kLines);
    const std::int32_t line_at = lines.Next();
    const std::string record = EncodePOLine(line_);
    p.AddLine(line_at, record);
    if (stocked) {
      // The step carries the value before as well as the value after. The result is narrowed
      // because the item master keeps this quantity as a single.
      p.Quantity(po_slot::kItems, item_at_, kItemOnOrderAt, kItemLock, item_.UnitsOnOrder,
                 static_cast<float>(after.item_on_order));
    }
    if (vendor_found) {
      p.Amount(po_slot::kVendors, vendor_at, kVendorOnOrderAt, kReceiptVendorLock, a.vendor_on_order,
               after.vendor_on_order);
    }
    header_.AmountOrdered = after.ordered;
    header_.AmountBackOrdered = after.back_ordered;
    const char old_status = header_.Status;
    // A closed order keeps its status; any other becomes modified. This is settled before the
    // header is encoded, so that the record and its status key agree.
    if (header_.Status != po_status::kClosed) header_.Status = po_status::kModified;
    p.Put(po_slot::kHeaders, header_at_, EncodePOHeader(header_));
    // Key 3 of the header is its status: the entry under the old one is taken out and one under
    // the new is put in, both pointing at the same record.
    if (header_.Status != old_status) {
      p.Key(po_slot::kHeaders, false, 3, std::string(1, old_status), header_at_);
      p.Key(po_slot::kHeaders, true, 3, std::string(1, header_.Status), header_at_);
    }
    // The namespace is spelled out because the member Post hides the function of that name. The
    // posting is moved away here, which is why the line's position and record are kept in locals.
    purchasing::Post(po_, std::move(p), OrderLinesOf(po_, retry), retry);
    return WhereTheLineWent(line_at, record);
  }

  // The posting names another slot when another program took the one
  // decided first: the line is then the order's last of that record.
  std::int32_t WhereTheLineWent(std::int32_t decided, const std::string& record) {
    std::string there;
    if (Live(rt_, po_slot::kLines, decided, there) && there == record) return decided;
    // Whole records are compared, and an order may hold two identical lines, so the last match is
    // taken as the one just added. With no match the decided position is returned.
    std::int32_t found = decided;
    for (const std::int32_t at : OrderLinePositions(po_, header_.Number)) {
      if (Live(rt_, po_slot::kLines, at, there) && there == record) found = at;
    }
    return found;
  }

  POState& po_;
  runtime::RunTimeShareBlock& rt_;
  POHeader& header_;
  std::int32_t header_at_;
  POLine line_;
  bool item_found_ = false;
  // Filled when the item was found in the master, and read only for a stocked line.
  shared::ItemMaster item_;
  std::int32_t item_at_ = 0;
};

}  // namespace

LockRetry ReceiptLockRetry(POState& po) {
  // The returned function keeps a reference to po, so it must not outlive it. Yes is the preset
  // answer, and each Yes makes the caller try the lock again.
  return [&po](std::string_view what) {
    runtime::RunTimeShareBlock& rt = po.rt;
    rt.YesNoAnswer = -1;
    ShowPOMessage(po, std::string(what) + " is being updated by another program.  RETRY - Y/N", "", rt.YesNoPrompt);
    return rt.YesNoAnswer != 0;
  };
}

std::optional<std::int32_t> AddReceiptLine(POState& po, POHeader& header, std::int32_t header_at) {
  return LineAdd(po, header, header_at).Run();
}

}  // namespace purchasing
