// The vendor passes of the payment selection: the action menu of a vendor,
// marking all of its documents, and the invoice-by-invoice choice.

#include <cmath>
#include <set>

#include "payables/appayinv_task.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "shared/aplib_detail.h"
#include "shared/aplib_entry.h"
#include "shared/aplib_picklist.h"
#include "shared/aplib_prompts.h"

namespace payables {

namespace {

namespace key = console::key;
using runtime::kEndOfIndex;
using runtime::kKeyChanged;
using shared::FnRound2;
using shared::GetField;
using shared::kInvoiceSlot;
using shared::kVendorSlot;
using shared::SetField;
namespace inv = shared::inv;
namespace vend = shared::vend;

// The field scripts give row, column and width as two digits each, so a value below 10 needs its
// leading zero: 6 becomes "06". A missing digit would shift each number after it.
std::string Two(int n) { return runtime::ZeroPad(static_cast<std::int16_t>(n), 2); }

// An empty type field gives a blank, because front() may not be called on an empty string. A blank
// matches none of the types "1", "2" and "3" that the callers test for.
char TypeOf(const SelectionTask& task, std::string_view record) {
  const std::string t = GetField(task.ap.fields, kInvoiceSlot, inv::kType, record);
  return t.empty() ? ' ' : t.front();
}

// Sets the credits' discount shares of the document at `position` to zero. Both marking paths call
// it when a type "1" document is to be paid without its discount.
void ResetCreditShares(SelectionTask& task, std::int32_t position) {
  double zero = 0;
  CreditDiscountShares(task.ap.rt, task.ap.fields, position, zero, 1);
}

// Reads the vendor into the task's accumulators.
bool LoadVendor(SelectionTask& task, std::string_view id) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  // A failed read returns before anything in the task is changed, so the accumulators of the
  // vendor loaded before stay whole.
  if (!ReadByKey(rt, kVendorSlot, 1, Padded(id, 6))) return false;
  const std::string& r = rt.Files.slots[kVendorSlot].SlotRecord;
  const shared::FieldTable& t = task.ap.fields;
  // Kept at the full six characters because VendorDocumentAt compares it with the first six
  // characters of an index key, and the document keys are built from it.
  task.vendor_id = Padded(id, 6);
  task.vendor_name = GetField(t, kVendorSlot, vend::kName, r);
  task.open_credit = AmountField(t, kVendorSlot, vend::kOpenCredit, r);
  task.balance = AmountField(t, kVendorSlot, vend::kBalance, r);
  // These three are running totals. Marking and unmarking change them in memory, and LeaveVendor
  // hands them to WriteVendorTotals when the vendor is done.
  task.vendor.marked = AmountField(t, kVendorSlot, vend::kMarked, r);
  task.vendor.discounts = AmountField(t, kVendorSlot, vend::kSelectionDiscounts, r);
  task.vendor.credit_applied = AmountField(t, kVendorSlot, vend::kCreditApplied, r);
  return true;
}

// Each label must stay on the row where ShowVendorTotals puts its figure: "Cash Allocated" is
// written at row 6, column 50, and its amount at row 6, column 65.
void ShowVendorTotalsLabels(SelectionTask& task) {
  runtime::FieldListInput(task.ap.rt,
                          "[M0450K][M0550KL]Current Debits:[M0650KL]Cash Allocated:"
                          "[M0701KL]Invoices Marked To Pay:[M0749]Discounts Taken:"
                          "[M0845KL]Applied Open Credit:[M0943KL]Remaining Open Credit:"
                          "[M1065KL]------------<>",
                          {});
}

// The vendor screen: the run's header, the vendor worked on (ID and name,
// on the row above its totals) and the totals' labels.
void ShowVendorScreen(SelectionTask& task) {
  runtime::FieldListInput(task.ap.rt, "[C]<>", {});
  ShowVendorHeader(task.ap.rt, task.run, task.CashAccount());
  // As display fields, so that no character of a name is taken for a
  // screen command.
  std::string id = task.vendor_id;
  std::string name = task.vendor_name;
  const int width = shared::FieldLength(task.ap.fields, kVendorSlot, vend::kName);
  // The ID takes six characters from column 9 of row 4, the name starts at column 18. The name's
  // width comes from the field table, so a 30-character name field gives the item "A041830".
  runtime::FieldListInput(task.ap.rt, "[M0401KL]Vendor:[M0416]-[H]<A040906A0418" + Two(width) + "!", {&id, &name});
  ShowVendorTotalsLabels(task);
}

// The position of the vendor's first document at or after `from` in key 1
// (vendor + type + number), or 0 when the vendor has no more.
std::int32_t VendorDocumentAt(SelectionTask& task, const std::string& from, bool after, std::string& key) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  runtime::FileSlotEntry& slot = Select(rt, kInvoiceSlot);
  slot.SlotKeyNumber = 1;
  // Operation 1 finds the first key equal to or above this one. A bare vendor ID therefore lands
  // on the vendor's first document, and a full document key lands on that document or, if it is
  // gone, on the one that follows.
  slot.SlotKey = from;
  Operate(rt, 1);
  if (rt.StatusWord == kEndOfIndex) {
    rt.StatusWord = 0;
    return 0;
  }
  if (rt.StatusWord != 0 && rt.StatusWord != runtime::kNotExact) shared::ErrorReport(rt);
  rt.StatusWord = 0;
  // Steps on only when the search landed on `from` itself. If that key no longer exists, the
  // search already stands on the following document, and another step would pass over it.
  if (after && slot.SlotKey == from) {
    Operate(rt, 2);
    if (rt.StatusWord == kEndOfIndex) {
      rt.StatusWord = 0;
      return 0;
    }
    // A step to the next document is expected to report a changed key, so any other status, 0
    // included, goes to ErrorReport.
    if (rt.StatusWord != kKeyChanged) shared::ErrorReport(rt);
    rt.StatusWord = 0;
  }
  // Another vendor's ID at the front of the key means that this vendor's documents are used up.
  if (slot.SlotKey.compare(0, 6, task.vendor_id) != 0) return 0;
  // The walking loops pass one string as both `from` and `key`, so `key` may be set only here,
  // after the last use of `from`. When 0 is returned it keeps its old value.
  key = slot.SlotKey;
  return slot.SlotRecordPos;
}

// What the invoice-by-invoice choice works out for a document.
struct DocumentChoice {
  // Keeps the open amount before the discount in doc.open, beside the net one in `open`. With
  // 100.00 open and a discount of 2.00 taken, doc.open is 100.00 and open is 98.00.
  OpenDocument doc;
  double open = 0;      // after the discount when it is taken
  double discount = 0;  // the discount taken (0 when not)
  bool taken = false;
};

// Works out what paying the document in full would cost in this run. ListableInvoice uses the
// result to filter the list, and ShowInvoiceForSelection uses it for the amount it proposes, so
// both judge a document alike.
DocumentChoice WorkOutChoice(SelectionTask& task, std::string_view record, std::int32_t position) {
  DocumentChoice c;
  c.doc = ScanOpenDocument(task.ap.rt, task.ap.fields, record, position, task.run.generation);
  c.open = c.doc.open;
  const std::int16_t discount_date = DateField(task.ap.fields, kInvoiceSlot, inv::kDiscountDate, record);
  // A type "2" document is never paid net of a discount.
  if (TypeOf(task, record) != '2' && ChoiceTakesDiscount(c.doc, discount_date, task.run)) {
    c.taken = true;
    c.discount = c.doc.discount_available;
    c.open = c.doc.open - c.discount;
  }
  return c;
}

// The field-list item of a layout line: type, row, column, width.
std::string ItemScript(char type, const shared::LayoutItem& item) {
  // A layout position holds the row times 100 plus the column. Type 'Q' with position 1830 and
  // width 12 becomes "Q183012": row 18, column 30, 12 characters.
  return std::string(1, type) + Two(item.position / 100) + Two(item.position % 100) + Two(item.width);
}

// Shows the fields of `layout` for the record, display only.
void ShowLayout(SelectionTask& task, int layout, std::string_view record) {
  shared::ShowLayoutRecord(task.ap.rt, task.ap.fields, task.layouts, kInvoiceSlot, layout, record);
}

}  // namespace

// A discount is taken only while no earlier payment of the document carries one. A negative
// discount then counts whatever its date; any other needs a discount date on or after the run's
// beginning discount date, the same day included. The result can be true with a discount of zero,
// so callers that care about the amount must test it too.
bool ChoiceTakesDiscount(const OpenDocument& doc, std::int16_t discount_date, const PaymentRun& run) {
  return doc.payment_discounts == 0 &&
         (doc.discount_available < 0 || run.beginning_discount_date <= discount_date);
}

// Derives the figures of the vendor screen from the accumulators without changing them. Outside
// manual payment, a balance of 1000, open credit of -100, 500 marked, 10 of discounts and 30 of
// credit applied give debits of 1100, cash of 460, applied credit shown as -30, remaining credit
// of -70 and a net of 530.
VendorTotals ComputeVendorTotals(const SelectionTask& task) {
  const VendorAccumulators& v = task.vendor;
  VendorTotals t;
  t.marked = FnRound2(v.marked);
  t.remaining_credit = FnRound2(task.open_credit + v.credit_applied);
  if (task.in_manual) {
    // Here the debits are measured against the credit still remaining, and the net adds the same
    // credit back, so it comes out at the balance. With the figures above, debits are 1070 and the
    // net is 1000.
    t.current_debits = FnRound2(task.balance - t.remaining_credit);
    t.net = FnRound2(t.current_debits + task.open_credit + v.credit_applied);
  } else {
    t.current_debits = FnRound2(task.balance - task.open_credit);
    t.cash_allocated = FnRound2(v.marked - v.discounts - v.credit_applied);
    t.discounts = FnRound2(v.discounts);
    t.applied_credit = FnRound2(-v.credit_applied);
    t.net = FnRound2(t.current_debits - t.cash_allocated - t.discounts + task.open_credit);
  }
  return t;
}

// The pointers are matched to the Q items by order, not by row: the first item is the marked total
// on row 7, the second the debits on row 5. Items and pointers must be reordered together.
void ShowVendorTotals(SelectionTask& task) {
  VendorTotals t = ComputeVendorTotals(task);
  runtime::FieldListInput(task.ap.rt, "[H]<Q072412Q056512Q066512Q076512Q086512Q096512Q116512!",
                          {&t.marked, &t.current_debits, &t.cash_allocated, &t.discounts, &t.applied_credit,
                           &t.remaining_credit, &t.net});
}

// Walks the vendor's documents in key 1 order and marks or unmarks each, redrawing the totals as
// it goes. The key sorts by type within the vendor, so types "1" and "2" are marked before the
// type "3" credit memos, and the amount the credits can be applied to has been built up by the
// time they are reached.
void MarkAllInvoices(SelectionTask& task, std::string_view id, bool mark) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  const shared::FieldTable& t = task.ap.fields;
  shared::ShowText(rt, 12, 18, "[KL]Working On: ");
  std::string key;
  std::int32_t position = VendorDocumentAt(task, Padded(id, 6), false, key);
  while (position != 0) {
    std::string record = RecordAt(task.ap.rt, kInvoiceSlot, position);
    const std::string number = GetField(t, kInvoiceSlot, inv::kNumber, record);
    const char type = TypeOf(task, record);
    shared::ShowText(rt, 12, 30, "[ZH]" + task.vendor_id + " - " + number);
    if (mark) {
      // A document already marked is passed over when marking, otherwise its amount would enter
      // the totals a second time. This also makes it harmless to choose "Mark All" twice.
      const bool selected = DateField(t, kInvoiceSlot, inv::kSelectionDate, record) != 0;
      const OpenDocument doc = ScanOpenDocument(rt, t, record, position, task.run.generation);
      // Credit memos have a negative open amount, hence the absolute value. Anything under one
      // cent counts as settled.
      if (!selected && std::fabs(doc.open) >= kCent) {
        double amount = doc.open;
        double discount = 0;
        bool taken = false;
        const std::int16_t discount_date = DateField(t, kInvoiceSlot, inv::kDiscountDate, record);
        if (type == '1') {
          if (ChoiceTakesDiscount(doc, discount_date, task.run)) {
            discount = doc.discount_available;
            amount = doc.open - discount;
            taken = true;
          } else {
            ResetCreditShares(task, position);
          }
        } else if (type == '2') {
          // Counted in the totals, not deducted from what is paid.
          discount = doc.discount_available;
        }
        // The totals take in the document first, then its selection fields are set in the local
        // record, and WriteSelection comes last because it is given both the finished record and
        // the updated accumulators.
        AddToSelectionTotals(task.run, task.vendor, type, amount, discount);
        SetSelectionFields(t, task.run, amount, taken, record);
        WriteSelection(rt, t, task.run, task.vendor, task.vendor_id, number, record);
      }
    } else {
      // Called for each document without looking at its selection date first, unlike the marking
      // branch.
      UnselectInvoice(rt, t, task.run, task.vendor, task.vendor_id, number, type);
    }
    ShowVendorTotals(task);
    ShowVendorHeader(rt, task.run, task.CashAccount());
    // Marking stops at a credit memo once nothing is left to apply it to.
    if (mark && type == '3' && task.vendor.Remaining() <= 0) break;
    // The walk goes on from the key last seen rather than from the file's current place, so the
    // reads and writes done for the document in between do not disturb it.
    position = VendorDocumentAt(task, key, true, key);
  }
  shared::ShowText(rt, 12, 18, "[KH]");
}

// Tests the amount after the discount, not the gross one. A document of 5.00 whose whole 5.00 is
// taken as discount has nothing left to pay and is not offered.
bool ListableInvoice(SelectionTask& task, std::string_view record, std::int32_t position) {
  return std::fabs(WorkOutChoice(task, record, position).open) >= kCent;
}

// Returns the number of the message to show, or an empty string when the amount is acceptable. For
// a credit memo open at -50, both -60 and 10 give "044"; -20 is within range but still gives "026"
// when only 15 remains to apply it to. For an invoice open at 100, 120 gives "045" and -5 gives
// "026". Zero is within range for either and later serves to unselect the document.
std::string PartialAmountProblem(double amount, double open, char type, double remaining) {
  if (type == '3') {
    if (amount < open || amount > 0) return "044";
  } else if (amount > open) {
    return "045";
  } else if (amount < 0) {
    // A payment of less than nothing would raise what the invoice and the
    // vendor are owed; only a credit memo is applied with a negative amount.
    return "026";
  }
  if (remaining + amount < 0) return "026";
  return {};
}

// The result is -1 for an acceptable amount and 0 for a refused one, after the message has been
// shown. EnterPartialAmount asks again on 0.
int CheckPartialAmount(SelectionTask& task, double amount, double open, char type, double remaining) {
  const std::string problem = PartialAmountProblem(amount, open, type, remaining);
  if (problem.empty()) return -1;
  ShowAPMessage(task.ap, "", problem);
  return 0;
}

namespace {

// The amount-to-pay field, its check and the accept prompt. Returns true
// when an amount was accepted.
bool EnterPartialAmount(SelectionTask& task, double& amount, double open, char type, double remaining) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  for (;;) {
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt, "[M1801KL]Amount To Pay    [H]<" + ItemScript('Q', task.layouts.at(3, 1)) + "308>",
                            {&amount});
    // Leaving here may leave a changed value in `amount`; the caller disregards it when the result
    // is false.
    if (rt.InputKeyCode > 1) return false;
    if (CheckPartialAmount(task, amount, open, type, remaining) == 0) continue;
    const std::string answer = shared::PromptChoice(rt, "Accept (Y/N):", 20, 1, "Y", "YN", "", "");
    shared::ShowText(rt, 20, 1, "[KL]");
    if (rt.InputKeyCode > 1) return false;
    // After "N" the loop returns to the amount field, which still holds the amount last entered.
    if (answer == "Y") return true;
  }
}

// The values are the positions in the pop-up menu of ShowInvoiceForSelection, whose result is
// returned as it is. The order here, the item texts and the letters "SMNP" must change together.
enum Choice { kNone = 0, kSkip = 1, kMark = 2, kNotToPay = 3, kPartly = 4 };

// Shows the document and its open state; returns the menu choice. `amount`
// is its amount to pay.
int ShowInvoiceForSelection(SelectionTask& task, std::string& record, std::int32_t position, DocumentChoice& c,
                            double& amount, double& remaining) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  const shared::FieldTable& t = task.ap.fields;
  runtime::FieldListInput(rt, "[M0601KL][M0701KL][M0801K]<>", {});
  for (int row = 8; row <= 20; ++row) shared::ShowText(rt, row, 1, "[KL]");
  ShowLayout(task, 1, record);
  c = WorkOutChoice(task, record, position);
  // A number typed at the prompt is looked up in the file without regard to the list of offered
  // documents, so a settled one can get this far and has to be turned away here.
  if (std::fabs(c.open) < kCent) {
    ShowAPMessage(task.ap, "", "069");
    return kNone;
  }
  double distribution = shared::SumAmountFields(t, record);
  runtime::FieldListInput(rt, "[H]<Q196211!", {&distribution});
  const bool selected = DateField(t, kInvoiceSlot, inv::kSelectionDate, record) != 0;
  runtime::FieldListInput(
      rt,
      std::string(selected ? "[M0645KH]* * Invoice Marked To Pay * *" : "[M0645KH]* * Invoice Not Marked To Pay * *") +
          "[M0801L]Entry Date...:[M0901]Due Date.....:[M1001]Discount Date:[M1101]Credits......:"
          "[M1201]Payments.....:[M1301]Net Invoice..:[M1501]A/P Account..:[M1601]Comment......:"
          "[M1801]Amount To Pay:[M0850H]* * * Distribution * * *[M0950L]..Account......Amount..."
          "[M1050]1.[M1150]2.[M1250]3.[M1350]4.[M1450]5.[M1550]6.[M1650]7.[M1750]8.<>",
      {});
  ShowLayout(task, 1, record);
  const shared::InvoiceDetailTotals& totals = c.doc.detail;
  double credits = totals.credits, payments = totals.payments, open = c.doc.open;
  std::int16_t credit_count = totals.credit_checks, payment_count = totals.payment_checks;
  std::string summary = "[H]<";
  // 'N' stands for the two 16-bit counts and 'Q' for the three amounts, in the order of the
  // pointers passed below. Layout 2 must not have more than five items, as the index is not
  // checked and just five values are supplied.
  constexpr std::string_view kSummaryTypes = "NQNQQ";  // the detail summary's five values
  for (int k = 1; k <= task.layouts.ItemCount(2); ++k) {
    summary += ItemScript(kSummaryTypes[static_cast<std::size_t>(k - 1)], task.layouts.at(2, k));
  }
  runtime::FieldListInput(rt, summary + "!", {&credit_count, &credits, &payment_count, &payments, &open});
  const int code = static_cast<int>(runtime::NumberValue(GetField(t, kInvoiceSlot, inv::kAPCode, record)));
  // The code is used directly as an index from 1 to 9. An account number of zero means that none
  // is set up, and the field is left as it is.
  if (code >= 1 && code <= 9 && task.ap_accounts[static_cast<std::size_t>(code)] != 0) {
    shared::ShowText(rt, 15, 18, runtime::NumberText(task.ap_accounts[static_cast<std::size_t>(code)]));
  }
  const char type = TypeOf(task, record);
  // What is left to apply credits to, seen as if this document were not marked. For a marked
  // document its own amount is taken out again: with 100 remaining and this invoice marked at 60,
  // 40 is left without it. EnterPartialAmount checks a new amount against this figure.
  remaining = task.vendor.Remaining();
  if (!selected) {
    amount = c.open;
    // A credit memo is proposed for no more than what remains: one open at -80 with 50 remaining
    // is proposed at -50.
    if (type == '3' && -amount > remaining) amount = -remaining;
  } else {
    amount = AmountField(t, kInvoiceSlot, inv::kAmountToPay, record);
    remaining -= amount;
  }
  // This changes the caller's copy of the record, not the file. If the document is then skipped,
  // the copy is dropped and the stored record stays as it was.
  SetField(t, kInvoiceSlot, inv::kAmountToPay, runtime::MKD(amount), record);
  SetField(t, kInvoiceSlot, inv::kDiscountTaken, c.taken ? "Y" : "N", record);
  double shown = amount;
  runtime::FieldListInput(rt, "[H]<" + ItemScript('Q', task.layouts.at(3, 1)) + "!", {&shown});

  const std::vector<std::string> items = {"", "S - Skip invoice <309>", "M - Mark to pay", "N - Mark not to pay",
                                          "P - Partially pay", ""};
  shared::PopUpMenuPlace place;
  place.top = 1;
  place.left = 2;
  place.right = 26;
  place.bottom = 7;
  const std::int16_t choice = shared::PopUpMenu(rt, place, items, "SMNP<<Select Action>", "");
  // Any other result, such as leaving the menu by a key, becomes kNone, which SelectIndividually
  // treats like a skip.
  if (choice >= 1 && choice <= 4) return choice;
  return kNone;
}

// The invoice number prompt of the invoice-by-invoice choice. Returns the
// position of the document chosen (0 when the user left).
std::int32_t EnterSelectionInvoice(SelectionTask& task, std::string& number, const std::set<std::string>& listable) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  const std::string head = "[M0601KL]Invoice No: [H]<";
  const std::string field = "A{2}061323225";
  for (;;) {
    // The number fills 23 characters of the key, after six for the vendor and one for the type. It
    // is padded on each pass so that the field and the lookup have the full width.
    number.resize(23, ' ');
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt, head + field + ">", {&number});
    const int left = rt.InputKeyCode;
    if (BackKey(left) || left == key::kF10 || left == key::kShiftF10) return 0;
    // F2 or a blank number opens the pick list instead of a lookup.
    if (left == key::function_key(2) || number.find_first_not_of(' ') == std::string::npos) {
      Select(rt, kInvoiceSlot);
      shared::KeyedPickRequest request;
      request.spec = "01Y00021" + Two(6) + Two(13) + Two(17) + Two(53) + "01@@< Select Invoice >";
      // The list starts at the vendor's type "1" documents and is bounded by the vendor ID, so it
      // does not run on into the next vendor.
      request.start_key = task.vendor_id + "1";
      request.bound = task.vendor_id;
      // Counted from 1: position 8 is the first character after the vendor ID and the type, the
      // same place that substr(7) reaches when counting from 0.
      request.key_part_start = 8;
      request.key_part_length = 23;
      request.rows = 10;
      request.listed = [&listable](const std::string& k) { return listable.count(k) > 0; };
      std::int16_t result = 0;
      const std::string chosen = shared::KeyedPickList(rt, request, result);
      if (rt.InputKeyCode == 2) continue;
      number = chosen;
      number.resize(23, ' ');
      runtime::FieldListInput(rt, head + field + "!", {&number});
    }
    // The number alone does not tell the type, so the types are tried in turn. If one number
    // exists under several types, the lowest type is the one found.
    for (const char type : std::string_view("123")) {
      if (ReadByKey(rt, kInvoiceSlot, 1, InvoiceKey(task.vendor_id, type, number))) {
        return rt.Files.slots[kInvoiceSlot].SlotRecordPos;
      }
    }
    ShowAPMessage(task.ap, "", "020");
  }
}

// The vendor's documents the choice offers, by key 1.
std::set<std::string> ListableDocuments(SelectionTask& task) {
  std::set<std::string> keys;
  std::string key;
  std::int32_t position = VendorDocumentAt(task, task.vendor_id, false, key);
  while (position != 0) {
    const std::string record = RecordAt(task.ap.rt, kInvoiceSlot, position);
    // Full keys are stored, type included, so the set has the order of the index and
    // SelectIndividually can find the document that follows a given one.
    if (TypeOf(task, record) >= '1' && TypeOf(task, record) <= '3' && ListableInvoice(task, record, position)) {
      keys.insert(key);
    }
    position = VendorDocumentAt(task, key, true, key);
  }
  return keys;
}

void ShowChoiceHeader(SelectionTask& task) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  const VendorAccumulators& v = task.vendor;
  if (task.in_manual) {
    runtime::FieldListInput(rt,
                            "[M0101KL]Vendor ID: " + task.vendor_id + " - " + task.vendor_name.substr(0, 20) +
                                "[M0201KL]Current Debits:[M0143]Invoices Marked To Pay:[M0243]Less Discount         :"
                                "[M0366K]---------------[M0501K]" + std::string(80, '\xC4') + "<>",
                            {});
    // With 500 marked, 10 of discounts and 30 of credit applied, the manual header shows 470
    // marked, less a discount of 10, leaving 460 to pay.
    double net_marked = FnRound2(v.marked - v.credit_applied);
    double debits = FnRound2(task.balance - task.open_credit);
    double discounts = FnRound2(v.discounts);
    double to_pay = FnRound2(v.marked - v.discounts - v.credit_applied);
    runtime::FieldListInput(rt, "[H]<Q016612Q021612Q026612Q046612!", {&net_marked, &debits, &discounts, &to_pay});
  } else {
    runtime::FieldListInput(rt,
                            "[M0101KL]Vendor ID: " + task.vendor_id + " - " + task.vendor_name +
                                "[M0150]Current Debits:[M0242KL]Invoices Marked To Pay:[M0365K]---------------"
                                "[M0501K]" + std::string(80, '\xC4') + "<>",
                            {});
    double marked = FnRound2(v.marked);
    double debits = FnRound2(task.balance - task.open_credit);
    double net = FnRound2(debits - v.Remaining() - FnRound2(v.discounts) + task.open_credit);
    runtime::FieldListInput(rt, "[H]<Q026512Q016512Q046512!", {&marked, &debits, &net});
  }
}

}  // namespace

// Action 5 is the manual payment variant, which asks about discounts by the check date and allows
// a partial amount up to the undiscounted open amount. The result is true when the user leaves the
// number prompt. With nothing to offer at the start it is false, or in the manual variant the
// user's answer to whether to continue.
bool SelectIndividually(SelectionTask& task, std::string_view /*the task's vendor*/, int action) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  const shared::FieldTable& t = task.ap.fields;
  const bool manual = action == 5;
  runtime::FieldListInput(rt, "[C]<>", {});
  ShowChoiceHeader(task);
  std::set<std::string> listable = ListableDocuments(task);
  if (listable.empty()) {
    if (!manual) {
      ShowAPMessage(task.ap, "No selections available.");
      return false;
    }
    return AskYesNo(rt, "No selections available to manually pay.", kContinuePrompt);
  }
  // Dropping seven characters, the vendor ID and the type, leaves the document number. The list is
  // not empty at this point, so begin() is valid.
  std::string proposed = listable.begin()->substr(7);
  for (;;) {
    ShowChoiceHeader(task);
    std::string number = proposed;
    const std::int32_t position = EnterSelectionInvoice(task, number, listable);
    if (position == 0) return true;
    std::string record = RecordAt(task.ap.rt, kInvoiceSlot, position);
    const char type = TypeOf(task, record);
    const std::string key = InvoiceKey(task.vendor_id, type, number);
    DocumentChoice c;
    double amount = 0;
    double remaining = 0;
    const int choice = ShowInvoiceForSelection(task, record, position, c, amount, remaining);
    bool accepted = false;
    if (choice == kMark) {
      // The run decided on the discount by its own beginning date, but a manual check has its own
      // date. The question is put only if that date is no later than the discount date and there
      // is an amount to decide on.
      if (manual && type != '2' && c.discount != 0 && c.taken &&
          task.check.date <= DateField(t, kInvoiceSlot, inv::kDiscountDate, record)) {
        bool taken = false;
        do {  // asked again while a function key answers
          taken = AskYesNo(rt,
                           "This Invoice is eligible for a discount based on the Manual Check Date.  If you "
                           "respond Y, then the discount will be taken and applied to the payment. If N, then it "
                           "will be ignored.",
                           "03]Was Discount taken for this Invoice? (Y/N): <Y000001>");
        } while (rt.InputKeyCode > 1);
        if (!taken) {
          // The proposed amount was net, so declining the discount adds it back: 98 with a
          // discount of 2 becomes 100.
          amount += c.discount;
          c.discount = 0;
          c.taken = false;
        }
      }
      accepted = true;
    } else if (choice == kPartly) {
      double limit = c.open;
      if (manual) {
        // A manual partial payment carries no discount, so the limit is the full open amount: 100
        // rather than 98 when a discount of 2 had been taken off.
        c.discount = 0;
        c.taken = false;
        limit = c.doc.open;
      }
      accepted = EnterPartialAmount(task, amount, limit, type, remaining);
    }
    // After a skip or a menu left without a choice, neither branch applies, and the document keeps
    // the state it has in the file.
    if (accepted) {
      if (amount != 0) {
        // Paying less than the net amount gives up the discount. With 100 open and a discount of
        // 2, paying 98.00 keeps it and 97.99 loses it. Both sides are rounded to cents so that a
        // tiny binary difference does not decide.
        if (FnRound2(amount) < FnRound2(c.open)) {
          c.discount = 0;
          c.taken = false;
        }
        // The credits' discount shares go with a discount not taken, now
        // that the document is really chosen.
        if (type == '1' && !c.taken && c.doc.discount_available > 0) ResetCreditShares(task, position);
        // A type "2" document counts its discount in the totals as marking
        // all does, so that unselecting it backs out what was added.
        const double discount = type == '2' ? c.doc.discount_available : c.discount;
        AddToSelectionTotals(task.run, task.vendor, type, amount, discount);
        SetSelectionFields(t, task.run, amount, c.taken, record);
        WriteSelection(rt, t, task.run, task.vendor, task.vendor_id, number, record);
      } else {
        UnselectInvoice(rt, t, task.run, task.vendor, task.vendor_id, number, type);
      }
    } else if (choice == kNotToPay) {
      UnselectInvoice(rt, t, task.run, task.vendor, task.vendor_id, number, type);
    }
    runtime::FieldListInput(rt, "[C]<>", {});
    // The next document offered: the next listable one after this.
    listable = ListableDocuments(task);
    // upper_bound needs no exact match, so this works even when the document just handled has
    // dropped out of the rebuilt list. After the last one the number is blank, and confirming a
    // blank number opens the pick list.
    auto next = listable.upper_bound(key);
    proposed = next == listable.end() ? std::string(23, ' ') : next->substr(7);
  }
}

// Saves the vendor's accumulators, then brings the run's header totals up to date before the
// control record is written from the run.
void LeaveVendor(SelectionTask& task) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  WriteVendorTotals(rt, task.ap.fields, task.vendor_id, task.vendor);
  ComputeHeaderTotals(task.run);
  WriteSelectionControl(rt, task.run.control);
}

// Runs the action menu for one vendor, from loading and locking it to writing its totals and
// releasing the lock. The callers learn how the user left through rt.LastKey: AllVendors tests it
// to decide whether to go on.
void ProcessVendorActions(SelectionTask& task, std::string_view id) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  if (!LoadVendor(task, id)) return;
  task.in_manual = false;
  task.manual_paid = false;
  ShowVendorScreen(task);
  Select(rt, kVendorSlot);
  if (!runtime::RecordInUseCheck(rt, 1)) {
    rt.StatusWord = 0;
    return;  // another user holds the vendor: nothing is written
  }
  const std::vector<std::string> items = {"",
                                          "S - Skip Vendor <307>    ",
                                          "A - Mark All To Pay      ",
                                          "N - Mark All Not To Pay  ",
                                          "I - Individual Selection ",
                                          "M - Manual Payment       ",
                                          ""};
  rt.InputKeyCode = 0;
  while (rt.InputKeyCode < 2) {
    ShowVendorTotals(task);
    shared::PopUpMenuPlace place;
    place.top = 12;
    place.left = 2;
    const std::int16_t choice = shared::PopUpMenu(rt, place, items, "SANIM<<Select Action>", "");
    if (choice == 1) {
      // Skip moves on to the next vendor, so the key is cleared to keep AllVendors from taking an
      // earlier back key as a wish to stop. The totals are still written below.
      rt.LastKey = 0;
      break;
    }
    if (choice < 1 || choice > 5) {
      rt.InputKeyCode = 2;
      break;
    }
    switch (choice) {
      case 2: MarkAllInvoices(task, task.vendor_id, true); break;
      case 3: MarkAllInvoices(task, task.vendor_id, false); break;
      case 4:
        // The result is not needed here, since the menu is shown again either way. The choice
        // clears the screen, so the vendor screen has to be rebuilt afterwards.
        SelectIndividually(task, task.vendor_id, 4);
        ShowVendorScreen(task);
        break;
      default:
        ManualPayment(task);
        ShowVendorScreen(task);
        break;
    }
    // The actions leave their own key codes behind, and a code of 2 or more would end the menu
    // loop.
    rt.InputKeyCode = 0;
  }
  // Saved before the closing writes and put back after them, so that the caller sees the key that
  // ended the menu and not one left by the steps in between.
  const std::int16_t leaving_key = rt.LastKey;
  if (task.manual_paid) {
    LeaveManualPaymentVendor(task);
  } else {
    LeaveVendor(task);
  }
  // The lock is held until the totals have been written, so other users cannot take the vendor
  // while its figures are still only in memory.
  runtime::ReleaseLockGroup(rt, 1);
  rt.LastKey = leaving_key;
}

void AllVendors(SelectionTask& task) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  std::string id;
  runtime::FileSlotEntry& slot = Select(rt, kVendorSlot);
  slot.SlotKeyNumber = 1;
  Operate(rt, 0);
  while (rt.StatusWord == 0 || rt.StatusWord == kKeyChanged) {
    // Copied out of the slot because handling the vendor reads through the same slot and may leave
    // it on another key.
    id = slot.SlotKey.substr(0, 6);
    ProcessVendorActions(task, id);
    if (BackKey(rt.LastKey)) break;
    Select(rt, kVendorSlot);
    slot.SlotKeyNumber = 1;
    slot.SlotKey = id;
    Operate(rt, 1);
    // The search finds the vendor just handled, and the step then moves to the next one. The loop
    // goes on while this reports a changed key and stops at the end of the index.
    if (rt.StatusWord == 0 && slot.SlotKey.compare(0, 6, id) == 0) Operate(rt, 2);
  }
  rt.StatusWord = 0;
}

// Asks for one vendor at a time and, after each, proposes the next in key order, so the user can
// confirm through the file or type a different ID. Leaving the prompt or passing the last vendor
// ends it.
void SelectedVendors(SelectionTask& task) {
  runtime::RunTimeShareBlock& rt = task.ap.rt;
  const std::string options = shared::ReadModuleRecord(rt, 2);
  rt.StatusWord = 0;
  runtime::FieldListInput(rt, "[C]<>", {});
  ShowVendorHeader(rt, task.run, task.CashAccount());
  std::string id(6, ' ');
  for (;;) {
    const std::int16_t status = shared::EnterVendorId(rt, task.ap.fields, options, id, 5, 1, "Vendor ID: ", "{2}");
    if (rt.InputKeyCode > 1 || status == shared::kListLeft) break;
    if (id.find_first_not_of(' ') == std::string::npos) continue;
    // An ID that was not accepted is cleared after the message, so the prompt starts blank again.
    if (status != 0) {
      ShowAPMessage(task.ap, "", "019");
      id.assign(6, ' ');
      continue;
    }
    ProcessVendorActions(task, id);
    runtime::FileSlotEntry& slot = Select(rt, kVendorSlot);
    slot.SlotKeyNumber = 1;
    slot.SlotKey = Padded(id, 6);
    Operate(rt, 1);
    if (rt.StatusWord == 0 && slot.SlotKey.compare(0, 6, Padded(id, 6)) == 0) Operate(rt, 2);
    // No vendor follows the one just handled, so there is nothing to propose and the prompt is not
    // shown again.
    if (rt.StatusWord != 0 && rt.StatusWord != kKeyChanged) {
      rt.StatusWord = 0;
      break;
    }
    id = slot.SlotKey.substr(0, 6);
    runtime::FieldListInput(rt, "[C]<>", {});
    ShowVendorHeader(rt, task.run, task.CashAccount());
  }
  rt.StatusWord = 0;
}

}  // namespace payables
