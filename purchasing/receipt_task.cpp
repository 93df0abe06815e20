// The receipt task of PODUTY1: the order, the function menu, the partial
// receipt line by line, the receipt of all outstanding lines, the
// miscellaneous costs applied after them and the Enter Receipts Control
// Report. Every receipt is decided whole and written by the receipt posting.

#include "purchasing/receipt_task.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/console/keys.h"
#include "purchasing/lookup.h"
#include "purchasing/po_posting.h"
#include "purchasing/po_records.h"
#include "purchasing/po_restart.h"
#include "purchasing/poinvrtn.h"
#include "purchasing/receipt_line_add.h"
#include "purchasing/receipt_posting.h"
#include "purchasing/receipt_serial_edit.h"
#include "purchasing/receipt_view.h"
#include "purchasing/receiving.h"
#include "purchasing/report_columns.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/pick_list.h"
#include "runtime/print_using.h"
#include "runtime/record_bytes.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/ccsklook.h"
#include "shared/in_records.h"

namespace purchasing {

namespace {

namespace key = console::key;

constexpr std::string_view kTitle = "Enter Receipts Control Report";
constexpr int kVendorSlot = 5;
constexpr int kItemSlot = 7;
constexpr std::size_t kListPage = 12;

bool ReceiptCostEntered(const POState& po) { return po.POOptions[29] == 'Y'; }
// Lines the order did not list may be received (and added for it).
bool UnlistedLinesReceived(const POState& po) { return po.POOptions[30] == 'Y'; }

// The Enter Receipts Control Report: one line per receipt, each order on a
// page of its own, and the miscellaneous costs applied.
class ReceiptReport {
 public:
  ReceiptReport(POState& po, bool on) : po_(po), on_(on) {}

  void Line(const POLine& line, double receipt) {
    if (!on_) return;
    runtime::RunTimeShareBlock& rt = po_.rt;
    const std::string order = line.Number;
    if (!started_) {
      started_ = true;
      runtime::ReportPageInit(rt, po_.CompanyName, heading_);
      order_ = order;
      Heading();
    } else if (order != order_) {
      order_ = order;
      runtime::PageEject(rt, line_);
      Heading();
    }
    std::string text = ReportColumns({{1, line.Item},
                                {24, Quantity(line.QuantityOrdered)},
                                {38, Quantity(line.QuantityReceived)},
                                {52, Quantity(receipt)}});
    if (ReceiptCostEntered(po_)) text = ReportColumns({{1, text}, {66, runtime::FormatUsing("#####.#######-", {line.ReceiptUnitCost})}});
    Print(text);
    if (line.PrintMark == 'A') {
      Print(" *** Above line item was not on the original P/O. ***");
      Print("");
    }
    PageCheck();
  }

  // " *** Applied <amount> TO <cost>" under the order's receipts.
  void Applied(double amount, const std::string& description) {
    if (!on_ || !started_) return;
    Print("");
    Print(" *** Applied " + runtime::FormatUsing("$$######.##", {amount}) + " TO " + description);
    PageCheck();
  }

  void End() {
    if (!on_) return;
    runtime::RunTimeShareBlock& rt = po_.rt;
    if (started_) {
      Print("");
      Print("");
      Print(ReportColumns({{25, "*** End of Enter Receipts Control Report ***"}}));
      runtime::PageEject(rt, line_);
    }
    runtime::ReportTrailer(rt, 25);
    on_ = false;
  }

 private:
  static std::string Quantity(double x) { return runtime::FormatUsing("########.##-", {x}); }

  void Print(const std::string& text) {
    runtime::ReportPrintLine(po_.rt, text);
    ++line_;
  }
  void PageCheck() {
    if (runtime::ReportPageLength(po_.rt) - line_ <= 5) {
      runtime::PageEject(po_.rt, line_);
      Heading();
    }
  }
  void Heading() {
    runtime::RunTimeShareBlock& rt = po_.rt;
    runtime::SetReportWidth(rt, 80);
    runtime::PrintHeadingLines(rt, 80, kTitle, ++page_, heading_, -1);
    runtime::ReportPrintLine(rt, ReportColumns({{26, "UNITS"}, {40, "TOTAL"}, {53, "CURRENT"}, {67, "UNIT  COST"}}));
    runtime::ReportPrintLine(
        rt, ReportColumns({{7, "ITEM ID"}, {25, "ORDERED"}, {39, "RECEIVED"}, {53, "RECEIPT"}, {67, "AT RECEIPT"}}));
    runtime::ReportPrintLine(rt, ReportColumns({{1, std::string(19, '-')},
                                           {23, std::string(12, '-')},
                                           {37, std::string(12, '-')},
                                           {51, std::string(12, '-')},
                                           {65, std::string(14, '-')}}));
    runtime::ReportPrintLine(rt, "");
    runtime::ReportPrintLine(rt, "Purchase Order Number: " + order_);
    runtime::ReportPrintLine(rt, "");
    line_ = 11;
  }

  POState& po_;
  bool on_;
  bool started_ = false;
  std::int16_t line_ = 0;
  int page_ = 0;
  std::string heading_;
  std::string order_;
};

// An order line of the list: where it lies and what it holds.
struct ListedLine {
  std::int32_t at = 0;
  POLine line;
};

// The order's lines waiting ("I") or open ("O"), in key-1 order.
std::vector<ListedLine> OutstandingLines(runtime::RunTimeShareBlock& rt, const std::string& order) {
  const ReceiptSlots slots;
  std::vector<ListedLine> out;
  runtime::FileSlotEntry& s = Slot(rt, slots.lines);
  s.SlotKeyNumber = 1;
  s.SlotKey = order + line_state::kReceived;
  rt.Files.IsamOpCode = 1;
  for (runtime::IsamOperation(rt); rt.StatusWord == 0 || rt.StatusWord == 101 || rt.StatusWord == 105;
       runtime::IsamOperation(rt)) {
    if (s.SlotKey != order + line_state::kReceived && s.SlotKey != order + line_state::kOpen) break;
    const std::int32_t at = s.SlotRecordPos;
    const std::string key_now = s.SlotKey;
    runtime::RecordRead(rt);
    Check(rt, "line");
    out.push_back({at, DecodePOLine(s.SlotRecord)});
    Slot(rt, slots.lines);
    s.SlotKey = key_now;
    s.SlotRecordPos = at;
    rt.Files.IsamOpCode = 2;
  }
  rt.StatusWord = 0;
  return out;
}

// The entries of a slot's key with each key value once (its first entry):
// the vendors of the order headers rather than their orders.
class EachKeyOnce : public runtime::PickListSource {
 public:
  explicit EachKeyOnce(runtime::RunTimeShareBlock& rt) : slot_(rt) {}
  bool Seek(std::string_view key, std::int32_t position, runtime::PickEntry& entry) override {
    if (!slot_.Seek(key, position, entry)) return false;
    last_ = entry.key;
    return true;
  }
  bool Next(runtime::PickEntry& entry) override {
    while (slot_.Next(entry)) {
      if (entry.key != last_) {
        last_ = entry.key;
        return true;
      }
    }
    return false;
  }

 private:
  runtime::SlotPickSource slot_;
  std::string last_;
};

// What the task holds of the order being received.
struct Receiving {
  POHeader header;
  std::int32_t header_at = 0;
  bool received_in_partial = false;
};

class ReceiptTask {
 public:
  ReceiptTask(POState& po, ReceiptReport& report) : po_(po), rt_(po.rt), report_(report) {}

  bool written = false;

  // The order choice and its functions until the user leaves the task.
  void Run() {
    int function = 1;
    for (;;) {
      if (!ChooseOrder()) return;
      for (;;) {
        rt_.MenuLines.fill("");
        rt_.MenuLines[0] = "{2}01Y" + std::string(function == 1 ? "01" : function == 2 ? "02" : "03") +
                           "032072015600103PRF<< SELECT FUNCTION >";
        rt_.MenuLines[1] = " P - Partial Receipt Of This Order   <074>";
        rt_.MenuLines[2] = " R - Receive Remainder Of This Order <074>";
        rt_.MenuLines[3] = " F - Full Receipt Of This Order      <074>";
        std::int16_t choice = runtime::MenuShow(rt_);
        runtime::MenuClose(rt_, choice);
        if (choice == key::kF1 + 1) {
          ViewPurchaseOrder(po_, current_.header.Number);
          continue;
        }
        if (choice < 1 || choice > 3) break;
        function = choice;
        if (choice == 1) {
          PartialReceipt();
        } else {
          ReceiveAll();
        }
        if (rt_.InputKeyCode <= 1) break;
      }
    }
  }

 private:
  // A question in a window of its own, written inside that window: true on
  // Yes; No or a special key (InputKeyCode) false.
  bool Ask(const std::string& question, std::string_view window, bool yes_first = true) {
    rt_.ScreenScriptVar.fill("");
    rt_.ScreenScriptVar[0] = "[W" + std::string(window.substr(0, 2)) + "M0102KH]" + question;
    rt_.ScreenOption = 0;
    rt_.YesNoAnswer = yes_first ? -1 : 0;
    runtime::YesNoWindow(rt_, window);
    return rt_.InputKeyCode == 0 && rt_.YesNoAnswer != 0;
  }
  // A message asking yes or no, default No: true on Yes.
  bool Confirmed(std::string_view code) {
    rt_.YesNoAnswer = 0;
    ShowPOMessage(po_, "", code, rt_.YesNoPrompt);
    return rt_.YesNoAnswer != 0;
  }

  // Asks for the order until one that can be received is taken; false when
  // the user leaves the task.
  bool ChooseOrder() {
    const ReceiptSlots slots;
    bool by_vendor = false;
    for (;;) {
      runtime::ReleaseLockGroup(rt_, 1);
      runtime::ShowScript(rt_, "[C][M0201KL]PURCHASE ORDER #.....: [M0301]VENDOR ID............: "
                               "[M0401]PURCHASE ORDER DATE..: <>");
      std::optional<std::int32_t> at;
      if (by_vendor) {
        // A blank number: the vendor, then one of its orders.
        const std::optional<std::string> vendor = ChooseVendor();
        if (!vendor) {
          by_vendor = false;
          continue;
        }
        at = PickOrder(*vendor, true);
        if (!at) continue;  // the vendor again
      } else {
        std::string number;
        rt_.FieldCursor = 0;
        runtime::FieldListInput(rt_, "[H]<C{2 0*0}022406025>", {&number});
        if (rt_.InputKeyCode == key::kF1 + 1) {
          // The orders from the typed number on; leaving the list clears it.
          const std::string typed = runtime::TrimBlanks(number);
          at = PickOrder(typed.empty() ? std::string() : PONumber(typed), false);
          if (!at) continue;
        } else {
          if (rt_.InputKeyCode != 0) return false;
          const std::string typed = runtime::TrimBlanks(number);
          if (typed.empty()) {
            by_vendor = true;
            continue;
          }
          const std::string order = PONumber(typed);
          if (InvalidCharacters(order, kPONumberAlphabet, 6) != 0) continue;
          runtime::FileSlotEntry& headers = Slot(rt_, slots.headers);
          headers.SlotKeyNumber = 1;
          headers.SlotKey = order;
          rt_.Files.IsamOpCode = 1;
          runtime::IsamOperation(rt_);
          if (rt_.StatusWord != 0 || headers.SlotKey != order) {
            ShowPOMessage(po_, "", "007");
            continue;
          }
          at = headers.SlotRecordPos;
        }
      }
      runtime::FileSlotEntry& headers = Slot(rt_, slots.headers);
      headers.SlotRecordPos = *at;
      std::string record;
      if (!Live(rt_, slots.headers, *at, record)) {
        ShowPOMessage(po_, "", "008");
        return false;
      }
      headers.SlotRecordPos = *at;
      if (!runtime::RecordInUseCheck(rt_, 1)) continue;
      POHeader header = DecodePOHeader(record);
      if (!FindRecord(rt_, kVendorSlot, 1, runtime::PaddedText(header.VendorId, 6))) {
        ShowPOMessage(po_, "", "023");
        by_vendor = true;
        continue;
      }
      StartReceiving(header);
      current_ = {header, *at};
      ShowHeader();
      if (header.Status == po_status::kClosed || header.Status == po_status::kCancelled) {
        ShowPOMessage(po_, "", "034");
        continue;
      }
      return true;
    }
  }

  // The vendor whose orders are to be offered: typed, or picked from the
  // vendors that have orders (F2 or a blank id). None when the user leaves
  // with a special key (back to the order number).
  std::optional<std::string> ChooseVendor() {
    const ReceiptSlots slots;
    for (;;) {
      runtime::ReleaseLockGroup(rt_, 2);
      std::string vendor;
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, "[H]<A{2}032406026>", {&vendor});
      const bool list = rt_.InputKeyCode == key::kF1 + 1 || (rt_.InputKeyCode == 0 && runtime::TrimBlanks(vendor).empty());
      if (!list && rt_.InputKeyCode != 0) return std::nullopt;
      if (list) {
        const std::optional<std::string> picked = PickVendorWithOrders();
        if (!picked) continue;
        vendor = *picked;
      }
      vendor = runtime::PaddedText(runtime::TrimBlanks(vendor), 6);
      if (!FindRecord(rt_, slots.headers, 2, vendor)) {
        ShowPOMessage(po_, "", "024");
        continue;
      }
      return vendor;
    }
  }

  // The vendors of the order headers (key 2), each once.
  std::optional<std::string> PickVendorWithOrders() {
    EachKeyOnce source(HeadersBy(2));
    // A blank vendor (a number reserved, not yet saved) is not listed.
    if (!PickHeader(source, "< Select Vendor >", std::string(5, ' ') + '!', 0)) return std::nullopt;
    return Slot(rt_, ReceiptSlots{}.headers).SlotKey.substr(0, 6);
  }

  // An order header picked from a list: the orders of `from` (a vendor,
  // `of_vendor`) or from the number `from` on. Its position, or none when
  // the list was left.
  std::optional<std::int32_t> PickOrder(const std::string& from, bool of_vendor) {
    const ReceiptSlots slots;
    if (of_vendor) {
      HeadersBy(2);
      rt_.MenuLines.fill("");
      rt_.MenuLines[0] = "{    }01Y000210225136502@@< Select Purchase Order >";
      shared::SkLookupArguments args;
      args.start_text = from;
      args.key_part_start = 1;
      args.key_part_length = 6;
      args.page_size = 12;
      args.key_number = 2;
      args.result_length = 6;
      LookupList(po_, args);
      if (!(args.result >= 1 && args.result <= 36) || rt_.InputKeyCode != 0) return std::nullopt;
      return Slot(rt_, slots.headers).SlotRecordPos;
    }
    runtime::SlotPickSource source(HeadersBy(1));
    if (!PickHeader(source, "< Select Purchase Order >", from, 12)) return std::nullopt;  // with its vendor
    return Slot(rt_, slots.headers).SlotRecordPos;
  }

  // The header slot, current, read by key `key_number`.
  runtime::RunTimeShareBlock& HeadersBy(std::int16_t key_number) {
    Slot(rt_, ReceiptSlots{}.headers).SlotKeyNumber = key_number;
    return rt_;
  }

  // A pick list of 6-character keys of the headers from `start` on, each
  // with the 6 characters of the header at `text_start` (0: none); true
  // when one was chosen (the slot holds it).
  bool PickHeader(runtime::PickListSource& source, const std::string& title, const std::string& start, int text_start) {
    runtime::PickListRequest request;
    request.spec = "01Y000210225136502@@" + title;
    request.start_key = start;
    request.end_key = std::string(6, '\xff');
    request.key_part_start = 1;
    request.key_part_length = 6;
    request.text_start = text_start == 0 ? 1 : text_start;
    request.text_length = text_start == 0 ? 0 : 6;
    request.rows = 12;
    std::string chosen;
    const std::int16_t result = runtime::FilePickList(rt_, request, source, chosen);
    rt_.StatusWord = 0;
    return result >= 1 && result <= request.rows;
  }

  void ShowHeader() {
    const POHeader& h = current_.header;
    std::string vendor = h.VendorId;
    std::int16_t date = h.OrderDate;
    double ordered = h.AmountOrdered, received = h.AmountReceived, back = h.AmountBackOrdered;
    runtime::ShowScript(rt_, "[M0243L]AMOUNT ORDERED.......: [M0343L]AMOUNT RECEIVED......: "
                             "[M0443L]AMOUNT BACK-ORDERED..: [M0501L]" + std::string(80, '=') + "<>");
    std::string number = h.Number;
    runtime::FieldListInput(rt_, "[H]<A022406A032406D042408Q026614Q036614Q046614!",
                            {&number, &vendor, &date, &ordered, &received, &back});
  }

  // Whether the line's units carry serial numbers: a stocked item of the
  // inventory costed by specific units.
  bool SerialLine(const POLine& line) {
    if (!po_.InventoryInterfaced() || line.Stocked != 'Y') return false;
    std::string item = line.Item.substr(0, shared::kItemKeyLength);
    item.resize(shared::kItemKeyLength, ' ');
    const std::optional<std::string> master = FindRecord(rt_, kItemSlot, 1, item);
    return master && shared::DecodeItemMaster(*master).CostingMethod == shared::costing::kSpecificUnit;
  }

  // The serial numbers of the units a receipt of `receipt` brings in, each
  // with its cost (proposed: `cost` per selling unit, then the unit
  // before). Nothing is written here: the units go in with the receipt, so
  // an entry abandoned part way leaves no serial record. None when the user
  // abandons it.
  std::optional<std::vector<ReceivedUnit>> SerialEntry(const POLine& line, double receipt, double cost) {
    const std::int16_t n = SerialUnitsToEnter(line, receipt);
    const std::string count = std::to_string(n);
    if (!Ask("Preparing to process the receipt of an item [RM0002]set up for specific unit "
             "costing. [RM0002]" + count + " serial number(s) must be entered.[RRM0002]Do you wish to "
             "continue? (Y/N):[H]<Y{  0*0}003401077>",
             "030311161763<>")) {
      return std::nullopt;
    }
    std::vector<ReceivedUnit> units;
    double unit_cost = line.Ratio > 0 ? cost / static_cast<double>(line.Ratio) : cost;
    std::int16_t placed = 0;
    runtime::PopupWindowOpen(rt_, "030314171963<>", placed);
    bool abandoned = false;
    for (std::int16_t i = 1; i <= n && !abandoned; ++i) {
      runtime::ShowScript(rt_, "[W03C][M0102L]INFORMATION FOR UNIT #" + std::to_string(i) + " OF " + count +
                                   ":[M0302L]SERIAL NUMBER...: [M0402L]COST OF UNIT....: <>");
      std::string number;
      for (;;) {
        rt_.FieldCursor = 0;
        runtime::FieldListInput(rt_, "[W03]<C032025078>", {&number});
        if (rt_.InputKeyCode != 0) {
          abandoned = true;
          break;
        }
        const std::string typed = runtime::TrimBlanks(number);
        if (typed.empty()) {
          ShowPOMessage(po_, "", "044");
          continue;
        }
        const bool twice = std::any_of(units.begin(), units.end(), [&](const ReceivedUnit& u) {
          return runtime::TrimBlanks(u.serial_number) == typed;
        });
        if (twice) {
          ShowPOMessage(po_, "", "041");
          continue;
        }
        if (SerialNumberFree(po_, typed, true) > 0) continue;
        rt_.FieldCursor = 0;
        runtime::FieldListInput(rt_, "[W03]<Q042014079>", {&unit_cost});
        if (rt_.InputKeyCode != 0) continue;  // back to the serial number
        if (!(unit_cost > 0)) {
          ShowPOMessage(po_, "", "045");
          continue;
        }
        units.push_back({typed, unit_cost});
        break;
      }
    }
    runtime::PopupWindowClose(rt_, 3);
    if (abandoned) return std::nullopt;
    return units;
  }

  // The partial receipt: the list of outstanding lines, each chosen one
  // received, until the list is left or empty.
  void PartialReceipt() {
    current_.received_in_partial = false;
    std::size_t page = 0;
    std::int32_t last_at = 0;
    for (;;) {
      runtime::ReleaseLockGroup(rt_, 3);
      runtime::ShowScript(rt_, BelowTheOrder() + "<>");
      const std::vector<ListedLine> lines = OutstandingLines(rt_, current_.header.Number);
      if (lines.empty()) break;
      // Positioned at the line after the one received last, when there is one.
      std::size_t start = 0;
      for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].at == last_at) start = i + 1;
      }
      if (last_at != 0) page = start / kListPage;
      page = std::min(page, (lines.size() - 1) / kListPage);
      const std::size_t first = page * kListPage;
      const std::size_t count = std::min(kListPage, lines.size() - first);
      char counts[8];
      std::snprintf(counts, sizeof counts, "%02zu", count);
      char chosen[8];
      std::snprintf(chosen, sizeof chosen, "%02zu", start >= first && start < first + count ? start - first + 1 : 1);
      rt_.MenuLines.fill("");
      rt_.MenuLines[0] = std::string("{   0") + (UnlistedLinesReceived(po_) ? "6" : " ") + "}01Y" + chosen + "0310612197201" + counts +
                         "<=== YOUR ITEM ID ========= DESCRIPTION ====== VEND ITEM =>";
      for (std::size_t i = 0; i < count; ++i) {
        const POLine& l = lines[first + i].line;
        rt_.MenuLines[i + 1] = " " + runtime::PaddedText(l.Item, 19) + " " + runtime::PaddedText(l.Description, 20) +
                               " " + runtime::PaddedText(l.VendorItemNumber, 10);
      }
      std::int16_t choice = runtime::MenuShow(rt_);
      runtime::MenuClose(rt_, choice);
      if (choice == key::kF1 + 5 && UnlistedLinesReceived(po_)) {
        if (const std::optional<std::int32_t> added = AddLine()) {
          last_at = *added;
          ReceiveOneLine(*added);
        }
        continue;
      }
      if (choice == runtime::kMenuPageDown) {
        if ((page + 1) * kListPage < lines.size()) ++page;
        last_at = 0;
        continue;
      }
      if (choice == runtime::kMenuPageUp) {
        if (page > 0) --page;
        last_at = 0;
        continue;
      }
      if (choice < 1 || choice > static_cast<std::int16_t>(count)) break;
      const ListedLine& picked = lines[first + static_cast<std::size_t>(choice) - 1];
      last_at = picked.at;
      ReceiveOneLine(picked.at);
    }
    rt_.InputKeyCode = 0;
    if (ReceiptCostEntered(po_) && current_.received_in_partial) ApplyCostsByHand(true);
  }

  // One line received through the screen: quantity, the item's cost, the
  // comment and the acceptance, then written.
  void ReceiveOneLine(std::int32_t at) {
    const ReceiptSlots slots;
    std::string record;
    if (!Live(rt_, slots.lines, at, record)) {
      ShowPOMessage(po_, "", "015");
      return;
    }
    const POLine line = DecodePOLine(record);
    if (!line.Current() || line.Number != current_.header.Number) {
      ShowPOMessage(po_, "", "015");
      return;
    }
    runtime::FileSlotEntry& s = Slot(rt_, slots.lines);
    s.SlotRecordPos = at;
    if (!runtime::RecordInUseCheck(rt_, 3)) return;
    const bool serial = SerialLine(line);
    const bool with_cost = ReceiptCostEntered(po_);
    runtime::ShowScript(rt_, std::string("[M0601KM0627L]UNITS[S09]TOTAL[S08]CURRENT") + (with_cost ? "[S08]ITEM'S" : "") +
                                 "[M0707]ITEM ID[S12]ORDERED[S07]RECEIVED[S06]RECEIPT" +
                                 (with_cost ? "[S07]UNIT COST" : "") + "[M0801]" + std::string(80, '-') +
                                 "[M1201L]COMMENT:<>");
    std::string item = line.Item;
    double ordered = line.QuantityOrdered, received = line.QuantityReceived;
    std::string comment = line.Comment;
    runtime::FieldListInput(rt_, "[H]<A100119Q102411Q103811A121020!", {&item, &ordered, &received, &comment});

    double receipt = ProposedReceipt(line);
    double cost = line.UnitCost;
    const std::string keys = serial ? "{27}" : "{2}";
    int step = 0;
    for (;;) {
      rt_.FieldCursor = 0;
      if (step == 0) {
        runtime::FieldListInput(rt_, keys + "[H]<Q105211075>", {&receipt});
        if (rt_.InputKeyCode == key::kF1 + 1) {
          ShowLineDetail(po_, line);
          continue;
        }
        if (rt_.InputKeyCode == key::kF1 + 6 && serial) {
          // The line's units edited; its receipt starts again from the line
          // as the edit left it.
          if (EditSerialNumbers(po_, at, current_.header, current_.header_at)) {
            written = true;
            ShowHeader();
          }
          runtime::ReleaseLockGroup(rt_, 3);
          ReceiveOneLine(at);
          return;
        }
        if (rt_.InputKeyCode != 0) return;
        const ReceiptCheck check = CheckReceipt(line, receipt, serial);
        if (check == ReceiptCheck::kOverReceipt) {
          if (!Confirmed(ReceiptCheckCode(check))) continue;
        } else if (check != ReceiptCheck::kAccepted) {
          ShowPOMessage(po_, "", ReceiptCheckCode(check));
          continue;
        }
        step = with_cost ? 1 : 2;
      } else if (step == 1) {
        runtime::FieldListInput(rt_, keys + "[H]<V106714076>", {&cost});
        if (rt_.InputKeyCode == key::kF1 + 1) {
          ShowLineDetail(po_, line);
          continue;
        }
        if (rt_.InputKeyCode != 0) {
          step = 0;
          continue;
        }
        if (cost < 0) {
          ShowPOMessage(po_, "", "036");
          continue;
        }
        if (cost == 0) {
          if (!Confirmed("020")) continue;
        }
        step = 2;
      } else if (step == 2) {
        runtime::FieldListInput(rt_, keys + "[H]<A121020114>", {&comment});
        if (rt_.InputKeyCode == key::kF1 + 1) {
          ShowLineDetail(po_, line);
          continue;
        }
        if (rt_.InputKeyCode != 0) {
          step = with_cost ? 1 : 0;
          continue;
        }
        step = 3;
      } else {
        std::string accept = "Y";
        runtime::FieldListInput(rt_, "[M2002L]ACCEPT? (Y/N): <Y000001>", {&accept});
        if (rt_.InputKeyCode != 0) {
          step = 2;
          continue;
        }
        if (accept != "Y") {
          step = 0;
          continue;
        }
        AcceptedReceipt accepted;
        if (serial) {
          std::optional<std::vector<ReceivedUnit>> units = SerialEntry(line, receipt, with_cost ? cost : line.UnitCost);
          if (!units) continue;  // the ACCEPT question again
          accepted.units = std::move(*units);
        }
        accepted.quantity = receipt;
        accepted.cost = with_cost ? cost : line.UnitCost;
        accepted.comment = comment;
        Post(at, line, accepted);
        current_.received_in_partial = true;
        return;
      }
    }
  }

  // A line the order did not list, added for the receipt that follows;
  // none when the user abandoned it.
  std::optional<std::int32_t> AddLine() {
    const std::optional<std::int32_t> at = AddReceiptLine(po_, current_.header, current_.header_at);
    runtime::ShowScript(rt_, BelowTheOrder() + "<>");
    if (!at) return std::nullopt;
    written = true;
    ShowHeader();
    return at;
  }

  void Post(std::int32_t at, const POLine& line, const AcceptedReceipt& accepted) {
    const ReceiptStep step = DecideReceipt(po_, at, line, current_.header, current_.header_at, accepted);
    PostReceipt(po_, step);
    written = true;
    ShowHeader();
    report_.Line(ReceivedLine(step), accepted.quantity);
  }

  // Receive remainder and full receipt: every outstanding line in full.
  void ReceiveAll() {
    const std::vector<ListedLine> lines = OutstandingLines(rt_, current_.header.Number);
    if (lines.empty()) {
      ShowPOMessage(po_, "", "047");
      return;
    }
    if (!Ask("Preparing to record the receipt of all outstanding [RM0002]line items for this "
             "Purchase Order.[RRM0002]Do you want to continue? (Y/N):[H]<Y{  0*0}003301116>",
             "030312131767<>")) {
      return;
    }
    runtime::ShowScript(rt_, "[M1617L]PROCESSING LINE ITEM:<>");
    for (const ListedLine& listed : lines) {
      const POLine& line = listed.line;
      std::string item = line.Item;
      runtime::FieldListInput(rt_, "[H]<A172719!", {&item});
      const double remaining = line.QuantityOrdered - line.QuantityReceived;
      if (!(remaining > 0)) continue;
      AcceptedReceipt accepted;
      if (SerialLine(line)) {
        // Abandoning the serial numbers skips the line.
        std::optional<std::vector<ReceivedUnit>> units = SerialEntry(line, remaining, line.UnitCost);
        if (!units) continue;
        accepted.units = std::move(*units);
      }
      accepted.quantity = remaining;
      accepted.cost = line.UnitCost;
      accepted.comment = line.Comment;
      accepted.rounded = false;
      Post(listed.at, line, accepted);
    }
    if (UnlistedLinesReceived(po_)) ReceiveUnlistedLines();
    rt_.InputKeyCode = 0;
    if (ReceiptCostEntered(po_)) ApplyCostRemainders();
  }

  // After the receipt of all lines: items the order did not list, added
  // and received one after another while the user wants more.
  void ReceiveUnlistedLines() {
    for (;;) {
      const bool yes = Ask("Do you want to record the receipt of items not[RM0002]on the original "
                           "Purchase Order? (Y/N):[H]<Y{  0*0}004001117>",
                           "030312111569<>", false);
      if (rt_.InputKeyCode != 0) continue;  // a special key asks again
      if (!yes) return;
      break;
    }
    for (;;) {
      const std::optional<std::int32_t> at = AddLine();
      if (at) ReceiveOneLine(*at);
      runtime::ShowScript(rt_, BelowTheOrder() + "<>");
      for (;;) {
        std::string more = "Y";
        rt_.FieldCursor = 0;
        runtime::FieldListInput(rt_, "[M2002LB] Do you want to receive any more items? (Y/N): <Y000001>",
                                {&more});
        if (rt_.InputKeyCode != 0) continue;  // a special key beeps and asks again
        if (more != "Y") return;
        break;
      }
    }
  }

  void RewriteHeader() {
    const ReceiptSlots slots;
    WriteAt(rt_, slots.headers, current_.header_at, EncodePOHeader(current_.header), "header");
    written = true;
  }

  // The remainder form: every outstanding cost applied in full at once, or
  // the manual form.
  void ApplyCostRemainders() {
    if (!CostsOutstanding(current_.header)) return;
    for (;;) {
      if (Ask("This Purchase Order has outstanding miscellaneous costs.[RM0002]Apply the "
              "remainder of each outstanding cost? (Y/N):[H]<Y{  0*0}005401118>",
              "030312111569<>")) {
        for (const AppliedCost& c : purchasing::ApplyCostRemainders(current_.header)) {
          report_.Applied(c.amount, current_.header.CostDescriptions[static_cast<std::size_t>(c.cost)]);
        }
        RewriteHeader();
        return;
      }
      if (rt_.InputKeyCode != 0) return;
      const bool by_hand = Ask("Do you want to manually apply these costs? (Y/N):[H]<Y{  0*0}005101119>",
                               "030312111569<>");
      if (rt_.InputKeyCode != 0) continue;
      if (by_hand) ApplyCostsByHand(false);
      return;
    }
  }

  // The manual form: an amount to apply now for each cost entered on the
  // order, at most what is left of it after A/P posting.
  void ApplyCostsByHand(bool ask_first) {
    POHeader& h = current_.header;
    bool any = false;
    for (double amount : h.CostAmounts) any = any || amount > 0;
    if (!any) return;
    if (ask_first) {
      if (!Ask("Do you want to apply any of the miscellaneous [RM0002]costs? (Y/N):[H]"
               "<Y{  0*0}001501119>",
               "030312111569<>")) {
        return;
      }
    }
    runtime::ShowScript(rt_, "[M0601KM0613L]COST[S09]AMOUNT[S09]AMOUNT[S09]AMOUNT TO APPLY"
                             "[M0709L]DESCRIPTION[S06]ENTERED[S08]APPLIED[S08]TO THIS RECEIPT[M0801]" +
                             std::string(80, '-') + "<>");
    std::array<double, kMiscCosts> now{};
    for (;;) {
      int k = 0;
      while (k >= 0 && k < static_cast<int>(kMiscCosts)) {
        const auto i = static_cast<std::size_t>(k);
        if (!(h.CostAmounts[i] > 0)) {
          ++k;
          continue;
        }
        char row[8];
        std::snprintf(row, sizeof row, "%02d", 10 + k);
        std::string description = h.CostDescriptions[i];
        double entered = h.CostAmounts[i], posted = h.CostsPosted[i];
        runtime::FieldListInput(rt_, std::string("[H]<A") + row + "0110Q" + row + "2414Q" + row + "4014!",
                                {&description, &entered, &posted});
        rt_.FieldCursor = 0;
        runtime::FieldListInput(rt_, std::string("[H]<Q") + row + "5810081>", {&now[i]});
        if (rt_.InputKeyCode != 0) {
          --k;
          continue;
        }
        if (now[i] < 0 || now[i] > CostLeftToApply(h, k)) {
          // More than what is left would have A/P post the cost twice.
          char left[40];
          std::snprintf(left, sizeof left, "%.2f", CostLeftToApply(h, k));
          ShowPOMessage(po_, std::string("AT MOST ") + left + " IS LEFT TO APPLY.");
          continue;
        }
        ++k;
      }
      if (k < 0) return;
      std::string accept = "Y";
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, "[M2002L]ACCEPT? (Y/N): <Y000001>", {&accept});
      if (rt_.InputKeyCode != 0) return;
      if (accept == "Y") break;
    }
    for (std::size_t i = 0; i < kMiscCosts; ++i) {
      if (!(now[i] > 0)) continue;
      report_.Applied(now[i], h.CostDescriptions[i]);
      h.CostsApplied[i] += now[i];
    }
    RewriteHeader();
  }

  POState& po_;
  runtime::RunTimeShareBlock& rt_;
  ReceiptReport& report_;
  Receiving current_;
};

}  // namespace

void EnterReceipts(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const TaskReport start = StartTaskReport(po, 2);
  if (start == TaskReport::kTaskEnds) {
    ProgramSwitchPO(po);
    return;
  }
  // A receipt a stop interrupted is written to its end before anything else.
  bool finished = FinishStoppedReceipt(po);
  // A line a receipt was adding when it stopped, and any other order change
  // this terminal left unfinished, is written to its end too.
  const LockRetry retry = ReceiptLockRetry(po);
  if (FinishPosting(po, OrderLinesOf(po, retry), retry)) {
    runtime::ReleaseLockGroup(rt, kReceiptVendorLock);
    finished = true;
  }
  ReceiptReport report(po, start == TaskReport::kReportOn);
  ReceiptTask task(po, report);
  task.Run();
  const std::int16_t left_with = rt.InputKeyCode;
  report.End();
  if (po.TaskEndFlags[2] != 'N' && (task.written || finished)) {
    runtime::ShowScript(rt, "[C]<>");
  }
  rt.InputKeyCode = left_with;
  ProgramSwitchPO(po);
}

}  // namespace purchasing
