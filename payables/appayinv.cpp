/*
 * Picks the open payables documents that the next check run will pay, and keeps the invoice
 * records, the selection key, the vendor totals and the run totals in step. A run starts with
 * SelectionStartCheck and FindEarlierSelection, goes on to the set-up routines, and then to
 * StartPaymentRun, which clears or keeps the earlier selection and may select automatically. For
 * each document the flow is scan, decide, add to the totals, set the record's fields, then store
 * the record and its key entry. The routines share the file slots and StatusWord in rt: a call
 * that works on another slot moves the current selection and position, so loops save their key and
 * record position and restore them.
 */
#include "payables/appayinv.h"

#include <cmath>
#include <span>

#include "payables/apcommon.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/aplib.h"
#include "shared/aplib_control.h"
#include "shared/aplib_detail.h"
#include "shared/aplib_prompts.h"
#include "payables/ap_records.h"

namespace payables {

namespace {

using runtime::kKeyChanged;
using runtime::kEndOfIndex;
using runtime::kNotExact;

using shared::FieldTable;
using shared::GetField;
using shared::kDetailSlot;
using shared::kInvoiceSlot;
using shared::kVendorSlot;
using shared::SetField;
namespace dtl = shared::dtl;
namespace inv = shared::inv;
namespace vend = shared::vend;




}  // namespace

// Stores finished sums, not increments: the caller passes the vendor's whole totals, and default
// VendorAccumulators reset the three fields to zero.
void WriteVendorTotals(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::string_view id,
                       const VendorAccumulators& vendor) {
  if (!ReadByKey(rt, kVendorSlot, 1, Padded(id, 6))) return;
  // A reference into the slot's buffer, so the SetField calls change the record just read and
  // Rewrite stores it with its other fields unchanged.
  std::string& record = rt.Files.slots[kVendorSlot].SlotRecord;
  SetField(table, kVendorSlot, vend::kMarked, runtime::MKD(vendor.marked), record);
  SetField(table, kVendorSlot, vend::kSelectionDiscounts, runtime::MKD(vendor.discounts), record);
  SetField(table, kVendorSlot, vend::kCreditApplied, runtime::MKD(vendor.credit_applied), record);
  Rewrite(rt, kVendorSlot);
}

// Changes just the buffer; WriteSelection stores it. The date and cash code set here must come
// from the same run that WriteSelection builds its key from, because UnselectInvoice rebuilds the
// key from these stored fields to find the entry.
void SetSelectionFields(const FieldTable& table, const PaymentRun& run, double amount, bool taken,
                        std::string& record) {
  SetField(table, kInvoiceSlot, inv::kCashCode, std::to_string(run.cash_code), record);
  SetField(table, kInvoiceSlot, inv::kSelectionDate, runtime::MKI(run.selection_date), record);
  SetField(table, kInvoiceSlot, inv::kAmountToPay, runtime::MKD(amount), record);
  SetField(table, kInvoiceSlot, inv::kDiscountTaken, taken ? "Y" : "N", record);
}

// Credit memo amounts are negative, so subtracting them raises the credit totals. With marked 500,
// discounts 10 and credit_applied 200, 290 is left: a memo of -400 is cut to -290 and
// credit_applied becomes 490. The cap depends on what was added before, so a vendor's invoices
// must be counted ahead of its credits.
void AddToSelectionTotals(PaymentRun& run, VendorAccumulators& vendor, char type, double& amount, double discount) {
  if (type == '3') {
    const double remaining = vendor.marked - vendor.discounts - vendor.credit_applied;
    if (-amount > remaining) amount = -remaining;
    vendor.credit_applied -= amount;
    run.control.applied_credit -= amount;
  } else {
    // The amount to pay is net of the discount, so the two together give the gross: paying 588
    // with a discount of 12 marks 600.
    vendor.marked += amount + discount;
    vendor.discounts += discount;
    run.marked_total += amount + discount;
    run.control.discounts += discount;
  }
}

void ClearSelectionFields(const FieldTable& table, std::string& record) {
  SetField(table, kInvoiceSlot, inv::kSelectionDate, runtime::MKI(0), record);
  SetField(table, kInvoiceSlot, inv::kAmountToPay, runtime::MKD(0), record);
  SetField(table, kInvoiceSlot, inv::kDiscountTaken, "N", record);
}

// The record is a 2-byte integer followed by 8-byte doubles. A record too short for a field leaves
// that field at 0.
SelectionControl ReadSelectionControl(runtime::RunTimeShareBlock& rt) {
  const std::string record = shared::ReadControlRecord(rt, 1);
  shared::ErrorReport(rt);
  SelectionControl c;
  auto amount = [&](std::size_t k) {
    // Amount k starts at byte 2 + 8 * (k - 1), counted from 0, and ends before 2 + 8 * k. The
    // third amount takes bytes 18 to 25 and so needs a record of at least 26 bytes.
    return record.size() >= 2 + 8 * k ? runtime::CVD(record.substr(2 + 8 * (k - 1), 8)) : 0.0;
  };
  if (record.size() >= 2) c.leading = runtime::CVI(record.substr(0, 2));
  c.available_credit = amount(1);
  c.applied_credit = amount(2);
  c.cash_required = amount(3);
  c.discounts = amount(4);
  return c;
}

// Field order and widths must mirror ReadSelectionControl: 2 bytes and four doubles, 34 bytes in
// all.
void WriteSelectionControl(runtime::RunTimeShareBlock& rt, const SelectionControl& c) {
  shared::UpdateControlRecord(rt, runtime::MKI(c.leading) + runtime::MKD(c.available_credit) +
                                      runtime::MKD(c.applied_credit) + runtime::MKD(c.cash_required) +
                                      runtime::MKD(c.discounts));
}

// The same difference that caps a credit memo in AddToSelectionTotals, but rounded here; the cap
// itself uses the unrounded value.
double VendorAccumulators::Remaining() const { return shared::FnRound2(marked - discounts - credit_applied); }

// Detail lines are tied to their invoice by its record position, so position must belong to the
// same document as record. The detail sum carries its own sign: a gross of 1000 with details of
// -400 leaves 600 open.
OpenDocument ScanOpenDocument(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::string_view record,
                              std::int32_t position, std::string_view generation) {
  OpenDocument doc;
  const double detail =
      shared::ScanInvoiceDetail(rt, table, position, generation, doc.detail, std::span<double>(), 0);
  doc.gross = shared::SumAmountFields(table, record);
  doc.open = shared::FnRound2(doc.gross + detail);
  // Needs doc.open and the detail totals, so it has to follow the scan and the sum above.
  doc.discount_available = DiscountWithinOpen(
      AmountField(table, kInvoiceSlot, inv::kDiscount, record) + doc.detail.credit_discounts, doc.open);
  doc.payment_discounts = doc.detail.payment_discounts;
  return doc;
}

// With a window of day 100 to 107 and a due date of 100, a document with discount date 105 and due
// date 130 qualifies through the window, one with no discount date due on day 98 qualifies by its
// due date, and one with dates 110 and 120 does not.
bool QualifiesForAutoSelection(char type, std::int16_t discount_date, std::int16_t due_date, const PaymentRun& run) {
  if (type == '2') return false;
  // A discount date of 0 means none is set and must not count as lying in the window.
  const bool in_window = discount_date != 0 && run.beginning_discount_date <= discount_date &&
                         discount_date <= run.ending_discount_date;
  return in_window || due_date <= run.due_date;
}

// Amounts are compared with kCent instead of zero so that floating-point residue does not count as
// an open balance or an earlier discount.
bool AutoTakesDiscount(const OpenDocument& doc, std::int16_t discount_date, const PaymentRun& run) {
  return std::fabs(doc.open) >= kCent && std::fabs(doc.payment_discounts) < kCent &&
         (doc.discount_available < 0 || discount_date >= run.beginning_discount_date);
}

// In mode 1 amount is just an input; in mode 2 it is added to, so the caller sets its starting
// value. Lines count when their status is "A" and their kind "5". The detail slot is left
// selected, so callers must select their own slot again before working on it.
void CreditDiscountShares(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::int32_t position,
                          double& amount, int mode) {
  runtime::FileSlotEntry& slot = Select(rt, kDetailSlot);
  const std::string prefix = runtime::MKL(position);
  slot.SlotKeyNumber = 1;
  slot.SlotKey = prefix;
  // Positions at the first key not below the prefix. The prefix is the invoice's position alone,
  // so kNotExact is a normal outcome here, and the loop's prefix test decides whether the line
  // found belongs to this invoice.
  Operate(rt, 1);
  if (rt.StatusWord == kEndOfIndex) {
    rt.StatusWord = 0;
    return;
  }
  if (rt.StatusWord != kNotExact) shared::ErrorReport(rt);
  rt.StatusWord = 0;
  while ((rt.StatusWord == 0 || rt.StatusWord == kKeyChanged) && slot.SlotKey.compare(0, prefix.size(), prefix) == 0) {
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    std::string& line = slot.SlotRecord;
    if (GetField(table, kDetailSlot, dtl::kStatus, line) == "A" && GetField(table, kDetailSlot, dtl::kKind, line) == "5") {
      if (mode == 1) {
        SetField(table, kDetailSlot, dtl::kDiscount, runtime::MKD(amount), line);
        SetField(table, kDetailSlot, dtl::kDate12, runtime::MKI(0), line);
        runtime::RecordRewrite(rt);
        shared::ErrorReport(rt);
      } else {
        amount += AmountField(table, kDetailSlot, dtl::kDiscount, line);
      }
    }
    Operate(rt, 2);
  }
  // Running off the index or landing on another key is a normal end of the walk; anything else
  // left in StatusWord goes to ErrorReport.
  if (rt.StatusWord == kEndOfIndex || rt.StatusWord == kKeyChanged) rt.StatusWord = 0;
  shared::ErrorReport(rt);
}

// The totals are backed out with the stored figures, not freshly computed ones, so they fall by
// what the selection added. A document that is not on file is passed over without change.
void UnselectInvoice(runtime::RunTimeShareBlock& rt, const FieldTable& table, PaymentRun& run,
                     VendorAccumulators& vendor, std::string_view id, std::string_view number, char type) {
  if (!ReadByKey(rt, kInvoiceSlot, 1, InvoiceKey(id, type, number))) return;
  runtime::FileSlotEntry& slot = rt.Files.slots[kInvoiceSlot];
  const std::int32_t position = slot.SlotRecordPos;
  std::string record = slot.SlotRecord;
  // The old date and cash code are taken before the fields are cleared; without them the key of
  // the entry to remove could not be rebuilt.
  const std::string date_field = GetField(table, kInvoiceSlot, inv::kSelectionDate, record);
  const std::string cash_code = GetField(table, kInvoiceSlot, inv::kCashCode, record);
  const double amount = AmountField(table, kInvoiceSlot, inv::kAmountToPay, record);
  double discount = 0;
  // The stored amount is net, so the discount is put together again from the invoice's own
  // discount and the shares on its applied credits. Type "2" counts its discount whatever the flag
  // says.
  if (GetField(table, kInvoiceSlot, inv::kDiscountTaken, record) == "Y" || type == '2') {
    discount = AmountField(table, kInvoiceSlot, inv::kDiscount, record);
    CreditDiscountShares(rt, table, position, discount, 2);
  }
  const bool selected = runtime::CVI(date_field) != 0;
  if (selected) {
    // A credit memo's stored amount is negative, so adding it lowers the applied credit: -150
    // takes 490 back to 340. For an invoice paying 980 with a discount of 20, marked falls by 1000
    // and discounts by 20.
    if (type == '3') {
      vendor.credit_applied += amount;
      run.control.applied_credit += amount;
    } else {
      vendor.marked -= amount + discount;
      run.marked_total -= amount + discount;
      vendor.discounts -= discount;
      run.control.discounts -= discount;
    }
  }
  SetField(table, kInvoiceSlot, inv::kCashCode, "0", record);
  ClearSelectionFields(table, record);
  RewriteAt(rt, kInvoiceSlot, position, record);
  if (selected) {
    const std::string key = SelectionKey(date_field, cash_code, id, number);
    Select(rt, kInvoiceSlot);
    slot.SlotKeyNumber = kSelectionKey;
    slot.SlotKey = key;
    slot.SlotRecordPos = position;
    // Looks for the entry with this key and this record position, so an equal key belonging to
    // another record is not removed. If it is not found, the status is reset and the routine
    // carries on.
    Operate(rt, 4);
    if (rt.StatusWord == 0) {
      runtime::KeyEntryRemove(rt, kSelectionKey, key, position);
      shared::ErrorReport(rt);
    } else {
      rt.StatusWord = 0;
    }
  }
}

// record must be a copy, not the slot's own buffer, because the reads below load that buffer anew
// before record is stored. Its type field must not be empty, since its first character is taken.
void WriteSelection(runtime::RunTimeShareBlock& rt, const FieldTable& table, PaymentRun& run,
                    VendorAccumulators& vendor, std::string_view id, std::string_view number,
                    const std::string& record) {
  const char type = GetField(table, kInvoiceSlot, inv::kType, record).front();
  const std::string key = SelectionKey(runtime::MKI(run.selection_date), std::to_string(run.cash_code), id, number);
  if (ReadByKey(rt, kInvoiceSlot, kSelectionKey, key)) UnselectInvoice(rt, table, run, vendor, id, number, type);
  // Reads the document again by its main key, because the lookup on the selection key and
  // UnselectInvoice may have left the slot elsewhere; the rewrite and the new key entry both rely
  // on the slot's current position.
  if (!ReadByKey(rt, kInvoiceSlot, 1, InvoiceKey(id, type, number))) {
    rt.StatusWord = kEndOfIndex;  // the document vanished under the selection
    Select(rt, kInvoiceSlot);
    shared::ErrorReport(rt);
  }
  runtime::FileSlotEntry& slot = rt.Files.slots[kInvoiceSlot];
  slot.SlotRecord = record;
  Rewrite(rt, kInvoiceSlot);
  runtime::KeyEntryInsert(rt, kSelectionKey, key, slot.SlotRecordPos);
  shared::ErrorReport(rt);
}

// Each pass takes the first entry of the selection key and removes it, so the loop ends when the
// index is empty. An entry left in place would be found again on the next pass and the loop would
// not end.
void ClearEarlierSelection(runtime::RunTimeShareBlock& rt, const FieldTable& table) {
  runtime::FileSlotEntry& slot = Select(rt, kInvoiceSlot);
  std::string previous_vendor;
  bool first = true;
  for (;;) {
    // Needed on each pass, since WriteVendorTotals works on the vendor slot.
    Select(rt, kInvoiceSlot);
    slot.SlotKeyNumber = kSelectionKey;
    Operate(rt, 0);
    if (rt.StatusWord == kEndOfIndex) break;
    shared::ErrorReport(rt);
    const std::string key = slot.SlotKey;
    const std::int32_t position = slot.SlotRecordPos;
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    std::string record = slot.SlotRecord;
    const std::string vendor = GetField(table, kInvoiceSlot, inv::kVendor, record);
    // Saves rewriting the same vendor for consecutive entries. A vendor that turns up again later,
    // under another cash code for example, just gets its zeros once more. The first flag makes the
    // first entry write even if its vendor field is empty.
    if (first || vendor != previous_vendor) {
      WriteVendorTotals(rt, table, vendor, VendorAccumulators{});
      previous_vendor = vendor;
      first = false;
    }
    ClearSelectionFields(table, record);
    RewriteAt(rt, kInvoiceSlot, position, record);
    runtime::KeyEntryRemove(rt, kSelectionKey, key, position);
    shared::ErrorReport(rt);
  }
  rt.StatusWord = 0;
}

// Walks the invoice file by key 1, whose first six characters are the vendor ID, so one set of
// accumulators serves a vendor until that prefix changes. An empty file leaves all totals as they
// were.
void AutoSelectInvoices(runtime::RunTimeShareBlock& rt, const FieldTable& table, PaymentRun& run) {
  runtime::FileSlotEntry& slot = Select(rt, kInvoiceSlot);
  slot.SlotKeyNumber = 1;
  Operate(rt, 0);
  if (rt.StatusWord == kEndOfIndex) {
    rt.StatusWord = 0;
    return;
  }
  shared::ErrorReport(rt);
  shared::ShowText(rt, 12, 18, "[KL]Working On: ");
  VendorAccumulators vendor;
  while (true) {
    // Key and position are copied because selecting the document changes the slot's key, and the
    // walk has to find its way back to this entry.
    const std::string key = slot.SlotKey;
    const std::int32_t position = slot.SlotRecordPos;
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    std::string record = slot.SlotRecord;
    const std::string id = GetField(table, kInvoiceSlot, inv::kVendor, record);
    const std::string number = GetField(table, kInvoiceSlot, inv::kNumber, record);
    const char type = GetField(table, kInvoiceSlot, inv::kType, record).front();
    const std::int16_t discount_date = DateField(table, kInvoiceSlot, inv::kDiscountDate, record);
    const std::int16_t due_date = DateField(table, kInvoiceSlot, inv::kDueDate, record);
    shared::ShowText(rt, 12, 30, id + " - " + number);

    if (QualifiesForAutoSelection(type, discount_date, due_date, run)) {
      const OpenDocument doc = ScanOpenDocument(rt, table, record, position, run.generation);
      double discount = doc.discount_available;
      double amount = doc.open;
      const bool taken = AutoTakesDiscount(doc, discount_date, run);
      // An open amount of 600 with a discount of 12 taken gives 588 to pay. When a type "1"
      // invoice does not take its discount, the shares on its applied credits are set to zero as
      // well; otherwise UnselectInvoice could later add them to a discount that was not counted.
      if (taken) {
        amount = doc.open - discount;
      } else if (type == '1') {
        discount = 0;
        double zero = 0;
        CreditDiscountShares(rt, table, position, zero, 1);
      }
      // Comes before the amount is tested and stored, because a credit memo may be cut here; one
      // cut to nothing is then not selected.
      AddToSelectionTotals(run, vendor, type, amount, discount);  // no type "2" qualifies
      // A document its discount settles whole (nothing left to pay) is
      // selected as well: the totals above count it, and the check update
      // then settles it with its discount.
      if (std::fabs(amount) >= kCent || (taken && std::fabs(discount) >= kCent)) {
        SetSelectionFields(table, run, amount, taken, record);
        WriteSelection(rt, table, run, vendor, id, number, record);
      }
    }

    // Back on this document in key 1, then on to the next; the vendor's
    // totals are written when its last document (of any type) is passed.
    Select(rt, kInvoiceSlot);
    slot.SlotKeyNumber = 1;
    slot.SlotKey = key;
    slot.SlotRecordPos = position;
    Operate(rt, 4);
    shared::ErrorReport(rt);
    Operate(rt, 2);
    const bool ended = rt.StatusWord == kEndOfIndex;
    if (!ended && rt.StatusWord != kKeyChanged) shared::ErrorReport(rt);
    // Vendors are compared by the first six key characters. id and vendor still belong to the
    // document just passed, so the totals go to the right record before the accumulators start
    // afresh.
    if (ended || slot.SlotKey.compare(0, 6, key, 0, 6) != 0) {
      // WriteVendorTotals moves to the vendor slot, so the next document's key and position are
      // kept and put back for the read at the top of the loop.
      const std::string next_key = ended ? std::string() : slot.SlotKey;
      const std::int32_t next_position = slot.SlotRecordPos;
      WriteVendorTotals(rt, table, id, vendor);
      vendor = VendorAccumulators{};
      if (ended) break;
      Select(rt, kInvoiceSlot);
      slot.SlotKeyNumber = 1;
      slot.SlotKey = next_key;
      slot.SlotRecordPos = next_position;
    }
    rt.StatusWord = 0;
  }
  rt.StatusWord = 0;
  shared::ShowText(rt, 12, 18, "[KH]");
}


// The check file is read from its first record until a line with status "A" turns up; an empty
// file or one without such lines lets the selection start.
SelectionRefusal SelectionStartCheck(runtime::RunTimeShareBlock& rt, const FieldTable& table) {
  runtime::FileSlotEntry& invoices = Select(rt, kInvoiceSlot);
  invoices.SlotKeyNumber = 1;
  Operate(rt, 0);
  if (rt.StatusWord == kEndOfIndex) {
    rt.StatusWord = 0;
    return SelectionRefusal::kNoInvoices;
  }
  shared::ErrorReport(rt);

  // A check-file record holds a payment line in the detail layout.
  runtime::FileSlotEntry& checks = Select(rt, kCheckSlot);
  checks.SlotKeyNumber = 1;
  Operate(rt, 0);
  while (rt.StatusWord == 0 || rt.StatusWord == kKeyChanged) {
    runtime::RecordRead(rt);
    shared::ErrorReport(rt);
    if (GetField(table, kDetailSlot, dtl::kStatus, checks.SlotRecord) == "A") {
      rt.StatusWord = 0;
      return SelectionRefusal::kChecksWaiting;
    }
    Operate(rt, 2);
  }
  if (rt.StatusWord == kEndOfIndex) rt.StatusWord = 0;
  shared::ErrorReport(rt);
  return SelectionRefusal::kNone;
}

// Looks at the first entry alone, which stands for the whole earlier selection. The key must hold
// at least its date characters, or taking the substrings throws.
EarlierSelection FindEarlierSelection(runtime::RunTimeShareBlock& rt) {
  runtime::FileSlotEntry& slot = Select(rt, kInvoiceSlot);
  slot.SlotKeyNumber = kSelectionKey;
  Operate(rt, 0);
  EarlierSelection earlier;
  if (rt.StatusWord == kEndOfIndex) {
    rt.StatusWord = 0;
    return earlier;
  }
  shared::ErrorReport(rt);
  const std::string& key = slot.SlotKey;
  // YYMMDD, then the cash code.
  const std::string text = key.substr(2, 2) + "/" + key.substr(4, 2) + "/" + key.substr(0, 2);
  earlier.exists = true;
  earlier.date = runtime::DateFromText(text).value_or(0);
  earlier.cash_code = static_cast<std::int16_t>(key.size() > 6 && key[6] >= '0' && key[6] <= '9' ? key[6] - '0' : 0);
  return earlier;
}

// Dates are day numbers, so a run date of 20000 gives a discount window of 20000 to 20007. The
// control totals stay at zero until the caller fills them.
PaymentRun DefaultPaymentRun(std::int16_t run_date, std::string_view generation) {
  PaymentRun run;
  run.cash_code = 1;
  run.beginning_discount_date = run_date;
  run.ending_discount_date = static_cast<std::int16_t>(run_date + 7);
  run.due_date = run_date;
  run.selection_date = run_date;
  run.generation = std::string(generation);
  return run;
}

// With no earlier selection a request to resume is turned down and the selection date stays as it
// was. Callers should go on with the returned value, not with their own resume flag.
bool TakeEarlierSelection(PaymentRun& run, const EarlierSelection& earlier, bool resume) {
  if (!earlier.exists) {
    run.cash_code = 1;
    return false;
  }
  run.selection_date = earlier.date;
  run.cash_code = resume ? earlier.cash_code : 1;
  return resume;
}

void StartPaymentRun(runtime::RunTimeShareBlock& rt, const FieldTable& table, PaymentRun& run, bool auto_select,
                     bool resume) {
  // The earlier selection survives only when resume is set and auto_select is not. Clearing keeps
  // the leading field and the available credit, and the zeroed totals are written before any new
  // document is selected.
  if (auto_select || !resume) {
    ClearEarlierSelection(rt, table);
    run.control.applied_credit = 0;
    run.control.cash_required = 0;
    run.control.discounts = 0;
    WriteSelectionControl(rt, run.control);
  }
  // Inverts the cash formula of ComputeRunTotals: cash 900, discounts 20 and applied credit 80
  // give 1000 marked. It must be set before AutoSelectInvoices, which adds to it; after a clearing
  // it is 0.
  run.marked_total = run.control.cash_required + run.control.discounts + run.control.applied_credit;
  if (auto_select) {
    AutoSelectInvoices(rt, table, run);
    WriteSelectionControl(rt, run.control);
  }
}

// The order of the two adjustments matters. Forward from 3 without automatic selection first wraps
// to 1, which a resumed run then moves to 2. Backward from 2 on a resumed run first goes from 1 to
// 5, which then drops to 3 when automatic selection is off.
int NextSetupField(int field, bool forward, bool auto_select, bool resume) {
  constexpr int kFirst = 1, kBeginning = 3, kLast = 5;
  int next = forward ? (field == kLast ? kFirst : field + 1) : (field == kFirst ? kLast : field - 1);
  if (forward) {
    if (!auto_select && next > kBeginning) next = kFirst;
    if (resume && next == kFirst) next = 2;
  } else {
    if (resume && next == kFirst) next = kLast;
    if (!auto_select && next > kBeginning) next = kBeginning;
  }
  return next;
}

// Credit applied by manual checks is taken out of both the marked and the applied figures, so the
// cash requirement is the same with or without it. Marked 1000, discounts 20, applied 180 and
// manual 80 show as 920, 20 and 100, with cash 800. The new cash figure reaches the file when
// WriteSelectionControl is next called.
RunTotals ComputeRunTotals(PaymentRun& run) {
  using shared::FnRound2;
  const double manual = FnRound2(run.manual_credit_applied);
  RunTotals t;
  t.marked = FnRound2(run.marked_total) - manual;
  t.discounts = run.control.discounts;
  t.applied_credit = run.control.applied_credit - manual;
  t.cash_required = FnRound2(run.marked_total - run.control.discounts - run.control.applied_credit);
  run.control.cash_required = t.cash_required;
  t.available_credit = run.control.available_credit;
  t.unused_credit = FnRound2(run.control.available_credit - t.applied_credit);
  return t;
}

// Uses the full applied credit, including the part from manual checks that ComputeRunTotals leaves
// out, so the two unused credit figures differ once manual_credit_applied is not zero.
HeaderTotals ComputeHeaderTotals(PaymentRun& run) {
  using shared::FnRound2;
  HeaderTotals h;
  h.cash_required = FnRound2(run.marked_total - run.control.discounts - run.control.applied_credit);
  run.control.cash_required = h.cash_required;
  h.unused_credit = FnRound2(run.control.available_credit - run.control.applied_credit);
  return h;
}

namespace {

const std::string kRule(80, '\xC4');  // a line of box-drawing dashes (code page 437)

std::string CashAccountLine(const PaymentRun& run, std::int32_t cash_account) {
  return "[M0101KL]Cash Account:" + runtime::NumberText(static_cast<std::int32_t>(run.cash_code)) + " -" +
         runtime::NumberText(cash_account);
}

}  // namespace

// Labels are drawn first, then the values over them. Drawing also updates
// run.control.cash_required through ComputeRunTotals.
void ShowRunTotals(runtime::RunTimeShareBlock& rt, PaymentRun& run, std::int32_t cash_account) {
  RunTotals t = ComputeRunTotals(run);
  runtime::FieldListInput(rt,
                          CashAccountLine(run, cash_account) + "[M0201K]" + kRule +
                              "[M0301K]Invoices Marked To Pay:"
                              "[M0401K]Discounts Taken.......:[M0443]Available Open Credit:"
                              "[M0501K]Applied Open Credits..:[M0543]Applied Open Credit..:"
                              "[M0601K]"
                              "[M0701K]Cash Requirements.....:[M0743]Unused Open Credit...:<>",
                          {});
  // The applied credit appears in both columns, so the right one gets its own variable to point
  // to.
  double applied_right = t.applied_credit;
  // The pointers are matched to the Q fields by order: four for the left column, then three for
  // the right. Adding or moving a field means changing both lists together.
  runtime::FieldListInput(rt, "[H]<Q032412Q042412Q052412Q072412Q046512Q056512Q076512!",
                          {&t.marked, &t.discounts, &t.applied_credit, &t.cash_required, &t.available_credit,
                           &applied_right, &t.unused_credit});
}

// Like ShowRunTotals, this refreshes run.control.cash_required as a side effect, which is why run
// is not const.
void ShowVendorHeader(runtime::RunTimeShareBlock& rt, PaymentRun& run, std::int32_t cash_account) {
  HeaderTotals h = ComputeHeaderTotals(run);
  runtime::FieldListInput(rt,
                          CashAccountLine(run, cash_account) +
                              "[M0201KL]Cash Requirements.....:[S19]Unused Open Credit...:[M0301K]" + kRule + "<>",
                          {});
  runtime::FieldListInput(rt, "[H]<Q022412Q026512!", {&h.cash_required, &h.unused_credit});
}

}  // namespace payables
