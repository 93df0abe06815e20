// APPAYINV: choosing the open invoices and credit memos the next check run
// pays.
//
// A selection lives in the invoice records themselves (slot 6: cash code
// field 26, selection date 27, amount to pay 28, discount flag 29) plus one
// index, the selection key (key 4: YYMMDD of the selection date + cash code +
// vendor ID + invoice number), which holds an entry for exactly the selected
// documents; the vendor records (slot 3) carry each vendor's totals and the
// control record of the vendor file the run's totals.
//
// A caller may assume: every keyed operation that fails unexpectedly goes to
// ErrorReport (shared/aplib.h), which does not return; the routines leave
// the files consistent with the selection key after each document.

#ifndef HTA_PAYABLES_APPAYINV_H_
#define HTA_PAYABLES_APPAYINV_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "payables/ap_records.h"
#include "shared/aplib_detail.h"
#include "shared/aplib_fields.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace payables {

// The payment-cycle totals of the vendor file's control record: four
// amounts after its 2-byte leading field (the fifth amount, the last check
// number, belongs to check printing and is left alone).
struct SelectionControl {
  std::int16_t leading = 0;
  double available_credit = 0;  // open credit of all vendors
  double applied_credit = 0;    // open credit applied by the selection
  double cash_required = 0;
  double discounts = 0;         // discounts taken by the selection
};

SelectionControl ReadSelectionControl(runtime::RunTimeShareBlock& rt);
void WriteSelectionControl(runtime::RunTimeShareBlock& rt, const SelectionControl& control);

// What the whole selection run works with.
struct PaymentRun {
  std::int16_t cash_code = 1;  // 1-9
  std::int16_t selection_date = 0;
  std::int16_t beginning_discount_date = 0;
  std::int16_t ending_discount_date = 0;
  std::int16_t due_date = 0;
  double marked_total = 0;           // gross of every document marked to pay
  double manual_credit_applied = 0;  // open credit applied by manual checks
  SelectionControl control;
  std::string generation;  // the current AP data generation (2 characters)
};

// The totals of the vendor being worked on.
struct VendorAccumulators {
  double marked = 0;
  double discounts = 0;
  double credit_applied = 0;
  // What is left to apply open credit to, to the cent.
  double Remaining() const;
};

// The open state of one document from its detail lines.
struct OpenDocument {
  double gross = 0;               // sum of the distribution amounts
  double open = 0;                // to the cent
  double discount_available = 0;  // offered discount + the applied credits' shares
  double payment_discounts = 0;   // minus the discounts already taken with payments
  shared::InvoiceDetailTotals detail;  // what the detail scan summed (counts and amounts shown)
};

OpenDocument ScanOpenDocument(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table,
                              std::string_view invoice_record, std::int32_t position,
                              std::string_view generation);

// Whether the automatic selection takes up a document: never a type "2";
// otherwise when its discount date lies in the discount window or it is due
// by the run's due date.
bool QualifiesForAutoSelection(char type, std::int16_t discount_date, std::int16_t due_date, const PaymentRun& run);

// Whether the automatic selection takes the discount: something is still
// open, no discount was taken with an earlier payment, and the discount is a
// negative one or its date is not before the beginning discount date.
bool AutoTakesDiscount(const OpenDocument& doc, std::int16_t discount_date, const PaymentRun& run);

// Mode 1: every active credit applied to the invoice at `position` gets its
// discount share (detail field 11) := amount and its date (12) := 0.
// Mode 2: amount += the sum of those shares.
void CreditDiscountShares(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, std::int32_t position,
                          double& amount, int mode);

// Adds a document chosen to pay to the vendor's and the run's totals: an
// invoice (type "1" or "2") its amount and discount; a credit memo is applied
// only up to what is left to pay, and `amount` is brought to that.
void AddToSelectionTotals(PaymentRun& run, VendorAccumulators& vendor, char type, double& amount, double discount);

// The selection fields of a document chosen to pay: the run's cash code and
// selection date, the amount to pay and the discount flag.
void SetSelectionFields(const shared::FieldTable& table, const PaymentRun& run, double amount, bool taken,
                        std::string& record);

// Writes a vendor's selection totals (fields 16, 15, 17) into its record; a
// vendor that is not on file has no record to carry them.
void WriteVendorTotals(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, std::string_view id,
                       const VendorAccumulators& vendor);

// Takes an invoice record out of any selection: no selection date, nothing
// to pay, no discount taken. The cash code (field 26) is the caller's: a
// cleared earlier selection keeps it, an unselected document gets "0".
void ClearSelectionFields(const shared::FieldTable& table, std::string& record);

// Backs the stored selection of a document out of the totals and clears it
// (fields 26 "0", 27 0, 28 0, 29 "N", its selection-key entry removed).
void UnselectInvoice(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, PaymentRun& run,
                     VendorAccumulators& vendor, std::string_view id, std::string_view number, char type);

// Stores `record` (fields 26-29 already set) over the document and adds its
// selection-key entry; a selection already stored under the same key is
// backed out first.
void WriteSelection(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, PaymentRun& run,
                    VendorAccumulators& vendor, std::string_view id, std::string_view number,
                    const std::string& record);

// Empties the selection key, clearing each selected document and the
// selection totals (fields 15-17) of its vendor.
void ClearEarlierSelection(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table);

// Selects every qualifying document in vendor order with its amount and
// discount, adds to the run's totals and writes each vendor's totals to its
// record. The caller writes the control record afterwards.
void AutoSelectInvoices(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, PaymentRun& run);


// ---- Task entry and run set-up ---------------------------------------------------


// Why the selection cannot start: no document on file (message "041"), or
// printed checks that the check update has not yet applied (message "025":
// a new selection would change the invoices those checks pay).
enum class SelectionRefusal { kNone, kNoInvoices, kChecksWaiting };
SelectionRefusal SelectionStartCheck(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table);

// The selection a previous run left, from the first selection-key entry.
struct EarlierSelection {
  bool exists = false;
  std::int16_t date = 0;     // its selection date
  std::int16_t cash_code = 0;
};
EarlierSelection FindEarlierSelection(runtime::RunTimeShareBlock& rt);

// The set-up defaults from the run date: discount window run date to run
// date + 7, due and selection date the run date, cash account 1.
PaymentRun DefaultPaymentRun(std::int16_t run_date, std::string_view generation);

// Takes up an earlier selection: its date always becomes the selection date;
// resuming also takes its cash account. Returns whether the run resumes.
bool TakeEarlierSelection(PaymentRun& run, const EarlierSelection& earlier, bool resume);

// What an accepted set-up does: unless the run resumes without automatic
// selection, the earlier selection is cleared and the selection's control
// totals (applied credit, cash requirements, discounts) start at 0; the run's
// marked total is taken from the control totals; with automatic selection
// the documents are selected and the control record written.
// REQUIRES: run.control holds the control record as read at set-up.
void StartPaymentRun(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, PaymentRun& run,
                     bool auto_select, bool resume);

// The set-up screen's fields: 1 cash account code, 2 auto select, 3
// beginning discount date, 4 ending discount date, 5 due date. The field the
// cursor goes to from `field`: forward wraps from 5 to 1, backward from 1 to
// 5; without automatic selection the ending discount date and the due date
// are passed over, and a resumed selection keeps its cash account (field 1
// is passed over).
// REQUIRES: 1 <= field <= 5.
int NextSetupField(int field, bool forward, bool auto_select, bool resume);

// ---- Totals ----------------------------------------------------------------------

// The values of the run totals screen, each to the cent.
struct RunTotals {
  double marked = 0;            // invoices marked to pay
  double discounts = 0;
  double applied_credit = 0;    // applied open credits
  double cash_required = 0;
  double available_credit = 0;
  double unused_credit = 0;
};

// Computes the run totals; the cash requirements also become the control
// record's cash requirements (run.control.cash_required).
RunTotals ComputeRunTotals(PaymentRun& run);

// The vendor header's two values: cash requirements (stored as above) and
// the unused open credit.
struct HeaderTotals {
  double cash_required = 0;
  double unused_credit = 0;
};
HeaderTotals ComputeHeaderTotals(PaymentRun& run);

// Shows the run totals screen in the work area: the cash account line, a
// rule, and ComputeRunTotals' values beside their labels.
void ShowRunTotals(runtime::RunTimeShareBlock& rt, PaymentRun& run, std::int32_t cash_account);

// Shows the vendor header: the cash account line, the cash requirements and
// unused open credit (ComputeHeaderTotals), and a rule.
void ShowVendorHeader(runtime::RunTimeShareBlock& rt, PaymentRun& run, std::int32_t cash_account);

}  // namespace payables

#endif  // HTA_PAYABLES_APPAYINV_H_
