/*
 * Prepares payables invoices from purchase orders and carries the invoiced amounts back to the
 * order, its vendor and its lines. EnterPayablesInvoices reads the company and module settings,
 * lays out the file slots, opens them and hands over to EnterInvoices. For one order,
 * SelectPurchaseOrder finds and locks it, EditAmountDue lets the user change its amounts, and
 * UpdatePurchaseOrderSteps and OrderLineSteps describe the resulting file changes in a Posting.
 * These routines share one runtime block, whose current slot, key and StatusWord change with each
 * file operation. A position or status that is needed later must therefore be saved at once, and
 * an expected miss is cleared before going on.
 */
#include "purchasing/popost.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/console/keys.h"
#include "purchasing/apentinv.h"
#include "purchasing/po_restart.h"
#include "purchasing/poaplib.h"
#include "runtime/chaining.h"
#include "runtime/field_input.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/record_bytes.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/aplib.h"
#include "shared/aplib_fields.h"
#include "shared/aplib_picklist.h"
#include "shared/suite_conventions.h"

namespace purchasing {

namespace {

namespace key = console::key;

constexpr int kVendorSlot = 3;
// Lock groups. Both lie within 1 to 5, the groups that EnterPayablesInvoices releases at its end.
constexpr int kOrderLock = 1;
constexpr int kItemLock = 3;

// Replaces the whole entry, so nothing of the slot's earlier use, such as a key or a record
// position, carries over.
void SetSlot(runtime::RunTimeShareBlock& rt, int slot, std::string name, std::string title, std::int16_t mode = 6) {
  rt.Files.slots[static_cast<std::size_t>(slot)] = {std::move(name), std::move(title), mode};
}

// These statuses mean that the search worked but did not hit the key. Any other nonzero status is
// a real failure and gets a different message.
bool Missing(std::int16_t status) {
  return status == runtime::kNotExact || status == runtime::kEndOfIndex || status == runtime::kKeyChanged;
}

// A failure of the opening steps: its message, then the PO menu.
void ToMenu(POState& po, std::string_view text, std::string_view code = {}) {
  ShowPOMessage(po, text, code);
  // The word is set before the switch and again after it, so it is -1 on return whatever
  // ProgramSwitchPO leaves there.
  po.rt.StatusWord = -1;
  ProgramSwitchPO(po);
  po.rt.StatusWord = -1;
}

// Takes the title from the slot table, so it must be called before the slots are laid out anew.
std::string OpenFailure(const POState& po, const runtime::OpenResult& opened) {
  return po.rt.Files.slots[static_cast<std::size_t>(opened.failing_slot)].SlotTitle + " not found. ";
}

std::string ReadAt(runtime::RunTimeShareBlock& rt, int slot, std::int32_t at) {
  std::string record;
  runtime::RecordReadAt(rt, Slot(rt, slot).SlotHandle, at, 0, record);
  Check(rt, "record");
  return record;
}

// The positions of the order's lines from key 1 = number + "I" on while the
// key's number is the order's, with a state in `states`.
std::vector<std::int32_t> OrderLines(runtime::RunTimeShareBlock& rt, int slot, const std::string& number,
                                     std::string_view states) {
  std::vector<std::int32_t> out;
  runtime::FileSlotEntry& s = Slot(rt, slot);
  // A key 1 starts with the six characters of the number, followed by the state, as in "  1001I".
  // Positions are only collected here; callers read the records afterwards, when that can no
  // longer disturb the walk.
  s.SlotKeyNumber = 1;
  s.SlotKey = number + "I";
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  // The search key is only the start of a full key, so landing on another key is a normal result
  // and not the end.
  while (rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact || rt.StatusWord == runtime::kKeyChanged) {
    // The length is tested first because the next line reads the seventh character.
    if (s.SlotKey.size() < 7 || s.SlotKey.substr(0, 6) != number) break;
    if (states.find(s.SlotKey[6]) != std::string_view::npos) out.push_back(s.SlotRecordPos);
    rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(rt);
  }
  // The walk often ends on an end-of-index status, which is no error for the caller.
  rt.StatusWord = 0;
  return out;
}

}  // namespace

// ---- The order's amounts -----------------------------------------------------------

PostingAmounts PostingAmountsOf(const POHeader& h, bool costs_applied) {
  // Index 0 is the back-ordered amount, 1 the unsettled goods, and the miscellaneous costs start
  // at 2. Without applied costs a cost of 50 of which 20 is posted gives 30; with them the applied
  // figure is taken as it stands.
  PostingAmounts a{};
  a[0] = h.AmountBackOrdered;
  a[1] = h.AmountUnsettled;
  for (std::size_t k = 0; k < kMiscCosts; ++k) {
    a[k + 2] = costs_applied ? h.CostsApplied[k] : h.CostAmounts[k] - h.CostsPosted[k];
  }
  return a;
}

// Adds the applied costs whatever the costs setting is: 100 unsettled with 10 and 5 applied gives
// 115.
double OutstandingBalance(const POHeader& h) {
  double balance = h.AmountUnsettled;
  for (double applied : h.CostsApplied) balance += applied;
  return balance;
}

// The goods stop at zero: posting 120 against 100 unsettled leaves 0. The costs have no such
// floor, so posting 40 against 30 applied leaves -10. The back-ordered amount a[0] is not used.
void PostToOrder(POHeader& h, const PostingAmounts& a, bool costs_applied) {
  h.AmountUnsettled = std::max(0.0, h.AmountUnsettled - a[1]);
  for (std::size_t k = 0; k < kMiscCosts; ++k) {
    h.CostsPosted[k] += a[k + 2];
    if (costs_applied) h.CostsApplied[k] -= a[k + 2];
  }
}

// What was never received is converted by the line's Ratio before it is taken off. With 10
// ordered, 4 received and a ratio of 12, 72 comes off: 100 on order becomes 28, and 50 becomes 0.
// A line received in excess takes off nothing.
float ItemOnOrderAfterClose(float on_order, const POLine& line) {
  const double short_by = std::max(0.0, (line.QuantityOrdered - line.QuantityReceived) * static_cast<double>(line.Ratio));
  return static_cast<float>(std::max(0.0, static_cast<double>(on_order) - short_by));
}

// A positive back-ordered amount takes precedence over the difference. Without one, 500 ordered
// and 300 received leaves 200 outstanding, so a vendor total of 650 falls to 450 and one of 150 to
// 0.
double VendorOnOrderAfterClose(double on_order, const POHeader& h) {
  const double outstanding = h.AmountBackOrdered > 0 ? h.AmountBackOrdered
                                                     : std::max(0.0, h.AmountOrdered - h.AmountReceived);
  return std::max(0.0, on_order - outstanding);
}

// Field numbers are the same as the indexes 1 to 5. Any other number passes with an empty text,
// and so does a zero amount.
std::string CheckAmountsDue(const PostingAmounts& a, int field_left) {
  if (field_left >= 1 && field_left <= 5 && a[static_cast<std::size_t>(field_left)] < 0) {
    return "Amount cannot be negative.";
  }
  return "";
}

std::string CheckTotalDue(const PostingAmounts& a) {
  double total = 0;
  for (std::size_t k = 1; k <= 5; ++k) total += a[k];
  // Rounded to cents first, so that a stray binary fraction cannot push a total at the limit over
  // it. A total equal to the limit passes.
  if (ROUND(total, 2) > kLargestAmountDue) return "Total Amount Due cannot exceed $9,999,999.99.";
  return "";
}

// ---- Choosing the order -------------------------------------------------------------

namespace {

// The order's header by its number (key 1), read; nullopt after "007" or
// "008".
std::optional<std::string> FindOrder(POState& po, const InvoiceFiles& files, const std::string& number,
                                     std::int32_t& at) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const std::optional<std::string> header = FindRecord(rt, files.headers, 1, number);
  if (!header) {
    // The status has to be judged before it is cleared: a plain miss gives 007, a failed read 008.
    // The position `at` is left alone in both cases.
    const bool failed = rt.StatusWord != 0 && !Missing(rt.StatusWord);
    rt.StatusWord = 0;
    ShowPOMessage(po, "", failed ? "008" : "007");
    return std::nullopt;
  }
  at = Slot(rt, files.headers).SlotRecordPos;
  return header;
}

std::string PickOrder(POState& po, const InvoiceFiles& files, const std::string& start, const std::string& vendor) {
  runtime::RunTimeShareBlock& rt = po.rt;
  // The result is dropped because the call is made for its effect: the request names no slot, so
  // the header slot has to be the current one.
  Slot(rt, files.headers);
  shared::KeyedPickRequest request;
  if (vendor.empty()) {
    request.spec = "01Y000210126126502@@< Select Purchase Order >";
    request.start_key = start;
    request.key_part_length = 6;
  } else {
    // The vendor's orders, by key 2 (vendor, then the order's place).
    request.spec = "01Y000210226136502@@< Select Purchase Order >";
    request.key_number = 2;
    request.start_key = runtime::PaddedText(vendor, 6);
    request.bound = request.start_key;
    request.text_start = 1;
    request.text_length = 6;
  }
  std::int16_t result = 0;
  std::string chosen = shared::KeyedPickList(rt, request, result);
  if (chosen.empty()) return {};
  // A choice made by key 2 is not an order number, so the number is taken from the first six
  // characters of the header record in the slot. This must happen before another operation moves
  // the slot.
  if (!vendor.empty()) chosen = Slot(rt, files.headers).SlotRecord.substr(0, 6);
  return chosen;
}

std::string PickVendorOfOrders(POState& po, const InvoiceFiles& files, const std::string& start) {
  runtime::RunTimeShareBlock& rt = po.rt;
  Slot(rt, files.headers);
  shared::KeyedPickRequest request;
  request.spec = "01Y0002102261365##@@< Select Vendor >";
  // Fills the two # signs, which stand at offsets 16 and 17 of the text.
  request.spec.replace(16, 2, "02");
  request.key_number = 2;
  request.start_key = start;
  request.key_part_length = 6;
  std::int16_t result = 0;
  return shared::KeyedPickList(rt, request, result);
}

}  // namespace

// Returns 0 with `order` filled and its header locked, or -1 when the user leaves. A refused entry
// starts the loop again from the first field. Both exits put the A/P help files back, since the PO
// ones are set only for this dialogue.
std::int16_t SelectPurchaseOrder(POState& po, const InvoiceFiles& files, OrderInvoicing& order) {
  runtime::RunTimeShareBlock& rt = po.rt;
  for (;;) {
    runtime::SetHelpFiles(rt, "POHELP", "POERROR");
    runtime::ShowScript(rt, "[CM0101L]Purchase Order #.......: [M0201]Vendor ID..............: <>");
    std::string number;
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt, "[H]<C{2 0*0}012606025>", {&number});
    if (rt.InputKeyCode == key::kF10 || rt.InputKeyCode == key::kShiftF10) {
      runtime::SetHelpFiles(rt, "APHELP", "APERROR");
      return -1;
    }
    // The list starts at what was typed, brought into the stored form by PONumber; a blank field
    // starts it at the beginning. An empty result means that nothing was chosen.
    if (rt.InputKeyCode == key::kF1 + 1) {
      number = PickOrder(po, files, runtime::TrimBlanks(number).empty() ? "" : PONumber(runtime::TrimBlanks(number)), "");
      if (number.empty()) continue;
    } else if (rt.InputKeyCode != 0) {
      continue;
    }
    std::string header;
    std::int32_t at = 0;
    // A number leads straight to its header. A blank one goes on to the vendor field, where the
    // order is picked from that vendor's list.
    if (!runtime::TrimBlanks(number).empty()) {
      number = PONumber(runtime::TrimBlanks(number));
      runtime::FieldListInput(rt, "[H]<A012606!", {&number});
      if (InvalidCharacters(number, kPONumberAlphabet, 6) != 0) continue;
      const std::optional<std::string> found = FindOrder(po, files, number, at);
      if (!found) continue;
      header = *found;
    } else {
      std::string vendor;
      rt.FieldCursor = 0;
      runtime::FieldListInput(rt, "[M0126ZH]<A{2}022606026>", {&vendor});
      if (rt.InputKeyCode != 0 && rt.InputKeyCode != key::kF1 + 1) continue;
      if (rt.InputKeyCode == key::kF1 + 1 || runtime::TrimBlanks(vendor).empty()) {
        vendor = PickVendorOfOrders(po, files, runtime::TrimBlanks(vendor));
        if (vendor.empty()) continue;
      } else {
        const std::string id = runtime::PaddedText(runtime::TrimBlanks(vendor), 6);
        // The vendor is looked up in the order headers and not in the vendor file, so one without
        // an order is refused as well.
        if (!FindRecord(rt, files.headers, 2, id)) {
          rt.StatusWord = 0;
          ShowPOMessage(po, "", "024");
          continue;
        }
      }
      const std::string chosen = PickOrder(po, files, "", runtime::TrimBlanks(vendor));
      if (chosen.empty()) continue;
      const std::optional<std::string> found = FindOrder(po, files, chosen, at);
      if (!found) continue;
      header = *found;
    }
    order.header = DecodePOHeader(header);
    order.header_at = at;
    order.balance = OutstandingBalance(order.header);
    order.amounts = PostingAmountsOf(order.header, CostsApplied(po));
    order.invoiced = false;
    // Only lines in state kPosted can be invoiced, so one must exist. The message depends on the
    // balance, where anything up to 0.001 counts as zero because sums of doubles may leave a tiny
    // remainder.
    if (!FindRecord(rt, files.lines, 1, order.header.Number + line_state::kPosted)) {
      rt.StatusWord = 0;
      ShowPOMessage(po, order.balance <= 0.001 ? "An outstanding balance does not exist for this purchase order."
                                               : "There are no outstanding line items to post to Account Payable.");
      continue;
    }
    order.vendor = runtime::PaddedText(order.header.VendorId, 6);
    runtime::FieldListInput(rt, "[H]<A022606!", {&order.vendor});
    if (!FindRecord(rt, kVendorSlot, 1, order.vendor)) {
      rt.StatusWord = 0;
      continue;
    }
    // The line and vendor searches have come in between, and the lock check is given no position,
    // so the header slot is made current and set to this order again.
    Slot(rt, files.headers).SlotRecordPos = at;
    if (!runtime::RecordInUseCheck(rt, kOrderLock)) {
      // Another terminal is posting this order.
      rt.StatusWord = 0;
      ShowPOMessage(po, "Purchase Order " + runtime::TrimBlanks(order.header.Number) + rt.InUseText);
      continue;
    }
    // Read again under the lock: another terminal may have posted it meanwhile.
    order.header = DecodePOHeader(ReadAt(rt, files.headers, at));
    // Balance and amounts come from the header, so they have to be worked out again after the
    // second read.
    order.balance = OutstandingBalance(order.header);
    order.amounts = PostingAmountsOf(order.header, CostsApplied(po));
    runtime::SetHelpFiles(rt, "APHELP", "APERROR");
    return 0;
  }
}

// ---- The amount due ---------------------------------------------------------------

double EditAmountDue(POState& po, PostingAmounts& a) {
  runtime::RunTimeShareBlock& rt = po.rt;
  // Leaves out a[0], the back-ordered amount, which is neither shown nor due.
  auto total = [&a] { return a[1] + a[2] + a[3] + a[4] + a[5]; };
  std::int16_t placed = 0;
  runtime::PopupWindowOpen(rt, "020308411979< Edit Amount Due >", placed);
  double sum = total();
  runtime::ShowScript(rt, "[W02CM0203H]Amount to post.:[W02M0403H]Misc. Cost #1..:[W02M0503H]Misc. Cost #2..:"
                          "[W02M0603H]Misc. Cost #3..:[W02M0703H]Misc. Cost #4..:[W02M0803H]" +
                              std::string(37, '\xC4') + "<>");
  runtime::FieldListInput(rt, "[W02M0903H]Total Amt. Due.: <Q000012!", {&sum});
  int field = 1;
  for (;;) {
    rt.FieldCursor = static_cast<std::int16_t>(field);
    runtime::FieldListInput(rt, "{!  0}[W02H]<Q022011125Q042011126Q052011126Q062011126Q072011126>",
                            {&a[1], &a[2], &a[3], &a[4], &a[5]});
    // The cursor may come back outside the five fields, and the field number is used as an index,
    // so it is held to 1 to 5.
    field = std::clamp<int>(rt.FieldCursor, 1, 5);
    // Checks the field just left before the total is redrawn, so a negative entry never reaches
    // the displayed sum.
    const std::string negative = CheckAmountsDue(a, field);
    if (!negative.empty()) {
      ShowPOMessage(po, negative);
      continue;
    }
    sum = total();
    runtime::FieldListInput(rt, "[W02H]<Q092012!", {&sum});
    const std::int16_t k = rt.InputKeyCode;
    if (k == key::kUp || k == key::kShiftTab) {
      field = 5;  // up from the first goes to the fifth
      continue;
    }
    if (k == 0) {
      field = 1;  // down from the fifth goes to the first
      continue;
    }
    // Other keys return to the field the cursor was on.
    if (k != key::kF10) continue;
    // Every field as it stands: none may be negative.
    bool refused = false;
    for (int f = 1; f <= 5 && !refused; ++f) {
      if (!CheckAmountsDue(a, f).empty()) {
        ShowPOMessage(po, CheckAmountsDue(a, f));
        field = f;
        refused = true;
      }
    }
    if (refused) continue;
    // The limit is tested only on F10, because the total may go over it for a while as amounts are
    // moved between fields.
    const std::string too_large = CheckTotalDue(a);
    if (!too_large.empty()) {
      ShowPOMessage(po, too_large);
      continue;
    }
    break;
  }
  runtime::PopupWindowClose(rt, 2);
  runtime::SetHelpFiles(rt, "APHELP", "APERROR");
  return total();
}

// ---- After each invoice -----------------------------------------------------------

bool UnreceivedItems(POState& po, const InvoiceFiles& files, const OrderInvoicing& order) {
  runtime::RunTimeShareBlock& rt = po.rt;
  // A closed order answers true at once, without a look at its lines.
  if (order.header.Status == po_status::kClosed) return true;
  // Lines in other states, such as posted or finished ones, are not looked at. An open line with
  // 10 ordered and 10 received does not count, but one with 4 received does.
  for (std::int32_t at : OrderLines(rt, files.lines, order.header.Number, "IO")) {
    const POLine line = DecodePOLine(ReadAt(rt, files.lines, at));
    if (line.State == line_state::kReceived || line.QuantityOrdered > line.QuantityReceived) return true;
  }
  return false;
}

namespace {

// The order's first line by key 1 from number + the first of `states`,
// when its state is one of them: its position and the state its key holds.
bool FirstLine(runtime::RunTimeShareBlock& rt, int slot, const std::string& number, std::string_view states,
               std::int32_t& at, char& state) {
  runtime::FileSlotEntry& s = Slot(rt, slot);
  s.SlotKeyNumber = 1;
  // `states` must not be empty, and its first character must sort lowest, as in "IOP"; otherwise
  // the search would start behind some of the lines wanted.
  s.SlotKey = number + states.front();
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  // Only the first key found is examined. The state comes from the key and not from the record, so
  // the caller can later name that very key for removal.
  const bool found = (rt.StatusWord == 0 || rt.StatusWord == runtime::kNotExact ||
                      rt.StatusWord == runtime::kKeyChanged) &&
                     s.SlotKey.size() >= 7 && s.SlotKey.substr(0, 6) == number &&
                     states.find(s.SlotKey[6]) != std::string_view::npos;
  rt.StatusWord = 0;
  if (!found) return false;
  at = s.SlotRecordPos;
  state = s.SlotKey[6];
  return true;
}

}  // namespace

// Updates the header in `order` first, then describes the matching file changes in `p`. The
// vendor's position and present amount come from the caller.
void UpdatePurchaseOrderSteps(POState& po, const InvoiceFiles& files, OrderInvoicing& order, bool close,
                              std::int32_t vendor_at, double vendor_on_order, Posting& p) {
  POHeader& h = order.header;
  PostToOrder(h, order.amounts, CostsApplied(po));
  // With 500 on order and 200 invoiced, 300 remains. Closing an order with 100 back-ordered then
  // brings it down to 200.
  double on_order = std::max(0.0, vendor_on_order - order.amounts[1]);
  const char old_status = h.Status;
  if (close) {
    on_order = VendorOnOrderAfterClose(on_order, h);
    h.Status = po_status::kClosed;
  }
  // Only what the posting changes: the status, and the amounts from the
  // goods still to post on, so that the journal stays one page.
  const std::string encoded = EncodePOHeader(h);
  // Field positions count from 1 and string offsets from 0, hence the - 1 below: the status at
  // position 10 is the character at offset 9.
  constexpr std::size_t kStatusAt = 10, kUnsettledAt = 282;
  if (close) p.Patch(files.headers, order.header_at, kStatusAt, encoded.substr(kStatusAt - 1, 1));
  p.Patch(files.headers, order.header_at, kUnsettledAt, encoded.substr(kUnsettledAt - 1));
  // Key 3 is the status. For an order that was already closed, the old and new keys are equal, and
  // no change is needed.
  if (close && old_status != h.Status) {
    p.Key(files.headers, false, 3, std::string(1, old_status), order.header_at);
    p.Key(files.headers, true, 3, std::string(1, h.Status), order.header_at);
  }
  p.Amount(kVendorSlot, vendor_at, kVendorOnOrderField, 2, vendor_on_order, on_order);
  // The lines follow one at a time: on closing every line not yet finished,
  // else the lines posted to inventory.
  p.then = close ? "close" : "finish";
}

// Handles one line per call. The result has an empty `then` when no line is left, which tells the
// caller to stop; otherwise it repeats the name for the next round.
Posting OrderLineSteps(POState& po, const InvoiceFiles& files, std::int32_t order_at, const std::string& then) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const bool closing = then == "close";
  Posting p;
  p.order_at = order_at;
  const POHeader h = DecodePOHeader(ReadAt(rt, files.headers, order_at));
  // The order's next line still to finish, by its key: closing takes every
  // line not yet finished, else the lines posted to inventory. A finished
  // line's key sorts after them, so the next one is always the first.
  std::int32_t at = 0;
  char from = line_state::kPosted;
  if (!FirstLine(rt, files.lines, h.Number, closing ? "IOP" : "P", at, from)) return p;
  // Set only after a line was found, so that the chain ends by itself.
  p.then = then;
  std::string record;
  if (!Live(rt, files.lines, at, record)) return p;
  POLine line = DecodePOLine(record);
  // Posted lines are left out of this correction, as are items not stocked and orders without the
  // inventory interface.
  if (closing && line.State != 'X' && po.InventoryInterfaced() && line.Stocked == 'Y' &&
      line.State != line_state::kPosted) {
    // The goods the line will never bring in no longer count as on order.
    if (const std::optional<std::string> item = FindRecord(rt, files.items, 1, line.Item.substr(0, 19))) {
      // Taken straight after the search, while the slot still stands on the item.
      const std::int32_t item_at = Slot(rt, files.items).SlotRecordPos;
      const float now = runtime::RecordReader(*item).Single(kItemOnOrderField);
      p.Quantity(files.items, item_at, kItemOnOrderField, kItemLock, now, ItemOnOrderAfterClose(now, line));
    }
    // The item may be missing; the line is finished all the same, so the miss must not linger as
    // an error.
    rt.StatusWord = 0;
  }
  line.State = 'X';
  p.Put(files.lines, at, EncodePOLine(line));
  p.Key(files.lines, true, 1, line.Key1(), at);
  p.Key(files.lines, true, 2, line.Key2(), at);
  // The old keys are built from the state found in the index, not from the line, whose state is X
  // by now. For a posted line of order 1001 they are "  1001P" and "P  1001". Several lines can
  // share such a key, so the position tells which entry is meant.
  p.Key(files.lines, false, 1, line.Number + from, at);
  p.Key(files.lines, false, 2, std::string(1, from) + line.Number, at);
  return p;
}

// Reads the header again and changes one field, so other amounts stay as they are on file. The
// balance and amounts held in `order` keep their earlier values.
void ZeroPurchaseOrderBalance(POState& po, const InvoiceFiles& files, OrderInvoicing& order) {
  runtime::RunTimeShareBlock& rt = po.rt;
  POHeader h = DecodePOHeader(ReadAt(rt, files.headers, order.header_at));
  h.AmountUnsettled = 0;
  WriteAt(rt, files.headers, order.header_at, EncodePOHeader(h), "header");
  order.header = h;
}

// ---- The task's files --------------------------------------------------------------

std::string ReadInventoryGeneration(POState& po, int slot, const std::string& in_path) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const std::string& co = po.CompanyCode;
  SetSlot(rt, slot, shared::DataFileName(in_path, "", "", "INCOMP.D", co), "Inventory Module Options file for " + co);
  SetSlot(rt, slot + 1, "", "");
  runtime::CloseFiles(rt);
  if (runtime::OpenNamedFile(rt).status != 0) {
    ShowPOMessage(po, "Error opening the Inventory Options file for " + co);
    return {};
  }
  std::string record;
  if (shared::ReadRecordByKey(rt, slot, "IN", record) != 0) {
    rt.StatusWord = 0;
    ShowPOMessage(po, "Error retrieving Inventory Options information.");
    return {};
  }
  // A record shorter than 24 characters would make the substr fall short or throw; padded, it
  // yields blanks.
  record.resize(24, ' ');
  return record.substr(22, 2);
}

// Works in stages, each laying out the slot table anew: company, PO options, A/P files, and lastly
// the full set for entering invoices. A failure in a stage shows its message and leaves for the
// menu, so later stages can rely on the earlier ones.
void EnterPayablesInvoices(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const std::string& co = po.CompanyCode;
  std::string record;
  // The company: which modules are installed, and where.
  runtime::CloseFiles(rt);
  shared::ClearFileSlots(rt);
  SetSlot(rt, 1, std::string(shared::kCompanyFile), "Company File For " + co);
  if (const runtime::OpenResult opened = runtime::OpenNamedFile(rt); opened.status != 0) {
    return opened.status == 5 ? ToMenu(po, "", "090") : ToMenu(po, OpenFailure(po, opened));
  }
  if (const std::int16_t s = shared::ReadRecordByKey(rt, 1, co, record); s != 0) {
    return ToMenu(po, Missing(s) ? "Company Record  not found. " : "Error encountered seeking Company Record ");
  }
  const shared::CompanyRecord company(record);
  po.ModuleStatus = company.Get(shared::CompanyField::kModuleStatus).substr(0, shared::kModuleCount);
  // Padded with N, so that a short record still gives each module a status. Modules are numbered
  // from 1 and the paths stored from index 0.
  po.ModuleStatus.resize(shared::kModuleCount, 'N');
  for (int k = 1; k <= shared::kModuleCount; ++k) po.ModulePaths[static_cast<std::size_t>(k - 1)] = company.ModulePath(k);
  constexpr std::pair<int, const char*> kRefused[] = {{shared::module::kPO, "093"},
                                                      {shared::module::kAR, "094"},
                                                      {shared::module::kAP, "095"},
                                                      {shared::module::kIN, "096"},
                                                      {shared::module::kGL, "097"}};
  for (const auto& [module, code] : kRefused) {
    // One module with status X is enough to refuse entry. The order of the table decides which
    // message appears when several have it.
    if (po.StatusOf(module) == 'X') return ToMenu(po, "", code);
  }
  po.CompanyName = runtime::CentreText(runtime::TrimBlanks(company.Name()), 25);

  // The PO options.
  runtime::CloseFiles(rt);
  shared::ClearFileSlots(rt);
  SetSlot(rt, 1, std::string(shared::kCompanyFile), "Company File For " + co);
  SetSlot(rt, 2, shared::DataFileName(po.PathOf(shared::module::kPO), "", "", "POCOMP.D", co),
          "Purchase Order Module Options file for company " + co);
  if (const runtime::OpenResult opened = runtime::OpenNamedFile(rt); opened.status != 0) {
    return opened.status == 5 ? ToMenu(po, "", "090") : ToMenu(po, OpenFailure(po, opened));
  }
  // A missing options record is tolerated and leaves po.POOptions as it was; only a failed read
  // goes back to the menu.
  if (const std::int16_t s = shared::ReadRecordByKey(rt, 2, "PO", record); s == 0) {
    record.resize(kPOOptionsLength, ' ');
    po.POOptions = record;
  } else if (!Missing(s)) {
    return ToMenu(po, rt.Files.slots[2].SlotTitle + rt.InUseText);
  }
  rt.StatusWord = 0;

  // The A/P side.
  runtime::SetHelpFiles(rt, "APHELP", "APERROR");
  shared::FieldTable table;
  shared::DefineFieldsFile2(rt, table);
  shared::DefineFieldsFile7(rt, table);
  shared::DefineFieldsFile3(rt, table);
  shared::DefineFieldsFile6(rt, table);
  shared::DefineFieldsFile5(rt, table);  // the automatic invoices of the A/P mode
  PayablesValues ap;
  OpenPayablesFiles(po, ap);
  // OpenPayablesFiles returns no result, so the status word is the only sign that it failed.
  if (rt.StatusWord != 0) return;
  runtime::CloseFiles(rt);

  InvoiceFiles files;
  // The first slot for the PO files, behind those of the A/P set, which takes more slots when
  // JCInterfaced is Y.
  const int j = ap.JCInterfaced == "Y" ? 14 : 11;
  files.headers = j;
  files.lines = j + 1;
  const std::string& in_path = po.PathOf(shared::module::kIN);
  // The A/P mode invoices no order: its set keeps the A/P files in slots 4
  // and 5 (the automatic invoices in 5).
  if (po.InventoryInterfaced() && po.ModulePrefix == "PO") {
    // Reading the generation goes through the same slot table, so the entries below j are copied
    // first and put back afterwards. Slots j and j + 1 need no copy, since the PO header and line
    // files are set there later.
    const std::vector<runtime::FileSlotEntry> kept(rt.Files.slots.begin(), rt.Files.slots.begin() + j);
    po.INGeneration = ReadInventoryGeneration(po, j, in_path);
    if (po.INGeneration.empty()) {
      rt.StatusWord = -1;
      ProgramSwitchPO(po);
      return;
    }
    runtime::CloseFiles(rt);
    std::copy(kept.begin(), kept.end(), rt.Files.slots.begin());
    SetSlot(rt, 4, shared::DataFileName(in_path, "IN", po.INGeneration, "MST.D", co), "Inventory Master file for " + co);
    SetSlot(rt, 5, shared::DataFileName(in_path, "", "", "INCOMP.D", co), "Inventory module options file for " + co);
  }
  const std::string& po_path = po.PathOf(shared::module::kPO);
  SetSlot(rt, 9, shared::DataFileName(po_path, "", "", "POCOMP.D", co), "Purchase Order Options File For " + co);
  SetSlot(rt, j, shared::DataFileName(po_path, "", "", "POHEADER.D", co), "Purchase Order Header File For " + co);
  SetSlot(rt, j + 1, shared::DataFileName(po_path, "", "", "POLINE.D", co), "Purchase Order Detail File For " + co);
  // Blanks the entries behind the last file, so that nothing from an earlier layout is opened with
  // this set.
  for (std::size_t s = static_cast<std::size_t>(j + 2); s < rt.Files.slots.size(); ++s) rt.Files.slots[s] = {};
  po.LastSlot = j + 1;
  runtime::SetHelpFiles(rt, "APHELP", "POERROR");
  if (const runtime::OpenResult opened = runtime::OpenNamedFile(rt); opened.status != 0) {
    // Slot 9 holds the PO options file, so status 5 there gives 090; for another slot it gives
    // 091.
    if (opened.status == 5) return ToMenu(po, "", opened.failing_slot == 9 ? "090" : "091");
    return ToMenu(po, OpenFailure(po, opened));
  }
  runtime::SetHelpFiles(rt, "APHELP", "APERROR");
  // Offset 20 is the 21st character. po.POOptions must hold at least 20 characters here, or substr
  // throws.
  ap.APOptions21 = po.POOptions.substr(20, 1);
  EnterInvoices(po, ap, table, files);
  runtime::SetHelpFiles(rt, "POHELP", "POERROR");
  // Frees locks that invoice entry may still hold, such as the one SelectPurchaseOrder takes on an
  // order.
  for (int group = 1; group <= 5; ++group) runtime::ReleaseLockGroup(rt, group);
}

}  // namespace purchasing
