// APPAYINV, the interactive task: "S - Select Invoices For Payment".
//
// The task entry and the run set-up (appayinv_setup.cpp), the vendor passes
// with their action menu and the invoice-by-invoice choice
// (appayinv_vendor.cpp), and the manual checks with their overpayment
// adjustments and control report (appayinv_manual.cpp) all work on one
// SelectionTask: the run of appayinv.h plus what the screens need.
//
// A caller may assume: the routines keep the selection (invoice fields 26-29
// and the selection key), the vendor's totals (fields 15-17) and the control
// record's totals in step, as appayinv.h's engine does; keyed-file failures
// go to ErrorReport, which does not return.

#ifndef HTA_PAYABLES_APPAYINV_TASK_H_
#define HTA_PAYABLES_APPAYINV_TASK_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "payables/apcommon.h"
#include "platform/console/keys.h"
#include "payables/appayinv.h"
#include "shared/apscnlib.h"

namespace payables {

// The "Enter Manual Checks Control Report" of one task run.
struct ManualCheckReport {
  bool started = false;        // the output was chosen
  std::int16_t line = 0;       // next line of the page (1 = top)
  std::int16_t page = 0;       // 0 before the first page
  double last_excess = 0;      // excess of the previous check posted
  static constexpr int kWidth = 132;
  static constexpr int kPageLength = 55;
};

// The check typed in the manual-check window.
struct ManualCheck {
  double amount = 0;
  std::int16_t date = 0;
  double number = 0;
};

struct SelectionTask {
  explicit SelectionTask(APState& state) : ap(state) {}
  APState& ap;
  PaymentRun run;
  bool auto_select = false;
  bool resume = false;

  // Accounts of the options record, codes 1-9 ([0] unused), with the
  // pick-list lines of the accounts in use (from [1], an empty line last).
  std::array<std::int32_t, 10> ap_accounts{};
  std::array<std::int32_t, 10> cash_accounts{};
  std::vector<std::string> ap_items, cash_items;
  std::int32_t discount_account = 0;
  shared::ScreenLayoutTable layouts;

  // The vendor being worked on.
  std::string vendor_id;
  std::string vendor_name;
  VendorAccumulators vendor;
  double balance = 0;      // vendor field 10
  double open_credit = 0;  // vendor field 18 (negative)
  bool in_manual = false;  // inside a manual payment
  bool manual_paid = false;  // a manual check was posted in this visit
  ManualCheck check;
  double check_discounts = 0;  // discounts of the manual check posted

  ManualCheckReport report;

  std::int32_t CashAccount() const { return cash_accounts[static_cast<std::size_t>(run.cash_code)]; }
};

// The yes/no prompt of the manual-payment questions, default No.
inline constexpr std::string_view kContinuePrompt = "03]Do you wish to continue? (Y/N): <Y000001>";

// A message box with `text` and the yes/no `prompt`. True for Yes; false for
// No and for a function key (rt.InputKeyCode tells which).
bool AskYesNo(runtime::RunTimeShareBlock& rt, std::string_view text, std::string_view prompt);

// ---- Task entry and set-up (appayinv_setup.cpp) ---------------------------------

// Task 5 of APDUTY2. Always ends in ProgramSwitchAP.
void SelectInvoicesForPayment(APState& ap);

// Loads the A/P and cash account tables, the discounts-taken account and
// the three screen layouts.
void LoadSelectionTables(SelectionTask& task);

// The three field layouts of the invoice screens: 1 the invoice display,
// 2 the detail summary (five values that are no record fields), 3 the
// amount to pay.
void BuildSelectionLayouts(shared::ScreenLayoutTable& layouts);

// The pick list of account lines (`items` from [1], as the account tables
// build them) in `columns` columns. Returns the code of the line chosen, 0
// when none was.
std::int16_t ChooseAccountCode(runtime::RunTimeShareBlock& rt, const std::vector<std::string>& items,
                               std::string_view title, int columns);

// The set-up screen. Returns false when the user left it (LastKey F10 or
// Shift-F10, or a cash code without an account: the task ends).
bool PaymentRunSetup(SelectionTask& task);

// ---- Vendors (appayinv_vendor.cpp) ----------------------------------------------

void AllVendors(SelectionTask& task);
void SelectedVendors(SelectionTask& task);
void ProcessVendorActions(SelectionTask& task, std::string_view id);

// The vendor totals window's values, each to the cent.
struct VendorTotals {
  double marked = 0;
  double current_debits = 0;
  double cash_allocated = 0;
  double discounts = 0;
  double applied_credit = 0;
  double remaining_credit = 0;
  double net = 0;  // below the rule
};
VendorTotals ComputeVendorTotals(const SelectionTask& task);
void ShowVendorTotals(SelectionTask& task);

// Marks every open document of the vendor to pay (mark) or not to pay.
void MarkAllInvoices(SelectionTask& task, std::string_view id, bool mark);

// Whether the invoice-by-invoice choice offers a document: something is
// still open once the discount it would get is deducted.
bool ListableInvoice(SelectionTask& task, std::string_view record, std::int32_t position);

// The discount a document gets when chosen by hand: taken when no discount
// went with an earlier payment and the discount is negative or not dated
// before the beginning discount date.
bool ChoiceTakesDiscount(const OpenDocument& doc, std::int16_t discount_date, const PaymentRun& run);

// Action 4 "I"; action 5 within a manual payment. Returns false when the
// user cancelled inside a manual payment (or there was nothing to choose).
bool SelectIndividually(SelectionTask& task, std::string_view id, int action);

// The checks of a partial amount: -1 valid, else 0 after its message.
// `remaining` is what is left to apply credit to, this document's own
// stored amount not counted.
int CheckPartialAmount(SelectionTask& task, double amount, double open, char type, double remaining);
// The message number the amount breaks (empty when valid).
std::string PartialAmountProblem(double amount, double open, char type, double remaining);

// Writes the vendor's selection totals and the control record when the
// user leaves a vendor without a manual payment.
void LeaveVendor(SelectionTask& task);

// ---- Manual checks (appayinv_manual.cpp) ----------------------------------------

// "M - Manual Payment" for the vendor of the task.
void ManualPayment(SelectionTask& task);

// The manual-check window: amount, date and number into task.check.
// Returns false when the user cancelled (F8, or backed out of the accept
// prompt).
bool EnterManualCheck(SelectionTask& task);

// The overpayment window: the credit memo's invoice number and the A/P
// account code. Returns false when the user cancelled.
bool EnterOverpaymentInvoice(SelectionTask& task, std::string& number, std::int16_t& code);

// The message number a check field breaks (field 0: all, in order), empty
// when valid.
std::string ManualCheckProblem(runtime::RunTimeShareBlock& rt, const ManualCheck& check, int cash_code, int field);

// The G/L reference of a manual check: "Ck" + the number's text with its
// leading blank for up to 5 digits, the digits alone for more.
std::string ManualCheckReference(double number);

// The message (or message number) of an overpayment invoice that cannot be
// used, empty when it can.
std::string OverpaymentInvoiceProblem(SelectionTask& task, std::string_view number, int ap_code);

// The confirmed manual check of the vendor, posted whole: the overpayment
// adjustment when the check pays more than is marked (an open-credit memo of
// the excess and an adjustment invoice "Ck " + number that the check pays),
// a payment line and the G/L transfers (summing to 0) of every document
// paid, the documents unselected, the vendor's balance, last check,
// selection totals and open credit, the control record; then the vendor's
// accumulators (nothing marked). Repeatable from a stop at any write: a
// journal beside the AP files names everything before the first write
// (FinishStoppedManualCheck).
// REQUIRES: task.check holds the check; the vendor's chosen documents are
// selected.
void RecordManualPayment(SelectionTask& task, std::string_view overpayment_number, int ap_code, bool overpayment);

// The vendor exit after a manual payment: the selection totals and open
// credit of the vendor record (the check's own values were posted with it);
// the control record.
void LeaveManualPaymentVendor(SelectionTask& task);

// Finishes a manual check whose posting was stopped (its journal left), as
// it was decided; nothing is asked and no report line printed. The first
// thing the selection task does.
void FinishStoppedManualCheck(SelectionTask& task);

}  // namespace payables

#endif  // HTA_PAYABLES_APPAYINV_TASK_H_
