// APENTINV: the accounts-payable invoice entry of PODUTY2's task 4. In
// purchase-order mode (module PO) the user picks an order (popost.h); in
// the A/P mode (any other module) a vendor, with the run's options of
// beginning balances and automatic invoices. Either way the user enters
// invoices on the 27-item invoice screen, may distribute each to job cost
// (apjclib.h), and every accepted invoice is stored with its G/L transfers,
// pre-paid payment, vendor totals and job-cost transfers; with an order also
// the order's amounts, and, when the user closes the order, its lines and
// items. A beginning balance writes no G/L transfer and is never pre-paid.
//
// A caller may assume:
// - the screen's rules (ValidateInvoiceItem) are pure over the screen's
//   values and the checks of InvoiceRules, so every refusal is checked
//   without files;
// - an accepted invoice is decided whole (the close question included)
//   before its first write and stored through one journal (POINV + terminal
//   + ".J" + company beside the PO files; POAUTO for the A/P mode's
//   invoices, typed or automatic): killed at any write and started again,
//   the next start of the task in the same mode finishes it, nothing twice,
//   nothing lost. Appends to the invoice, detail, G/L and job-cost transfer files
//   are made under the invoice file's control-record lock (group 5), so two
//   terminals of this task never take the same slot.

#ifndef HTA_PURCHASING_APENTINV_H_
#define HTA_PURCHASING_APENTINV_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "purchasing/apjclib.h"
#include "purchasing/poaplib.h"
#include "purchasing/pocommon.h"
#include "shared/aplib_fields.h"
#include "shared/aplib_glaccount.h"

namespace purchasing {

inline constexpr int kDistributionLines = 8;
inline constexpr int kInvoiceItems = 27;
inline constexpr std::int16_t kEmptyAPDate = -18263;  // the template's due and discount dates

// The values of the invoice screen, item by item (items 12-27 are the
// eight distribution lines, account and amount).
struct InvoiceValues {
  std::int16_t date = kNoDate;         // 1
  double amount = 0;                   // 2
  std::int16_t due = kEmptyAPDate;     // 3
  double discount_percent = 0;         // 4
  double discount = 0;                 // 5
  std::int16_t discount_date = kEmptyAPDate;  // 6
  std::int16_t ap_code = 0;            // 7
  std::string comment;                 // 8
  std::string prepaid = "N";           // 9
  std::int16_t cash_code = 0;          // 10
  double check = 0;                    // 11
  std::array<std::int32_t, kDistributionLines> accounts{};
  std::array<double, kDistributionLines> amounts{};

  // Not on the screen: the amount due as the entry took it on leaving item
  // 1 (purchase-order mode allows no other), and the discount % as it was
  // when item 4 was entered.
  double reference = 0;
  double percent_on_entry = 0;

  bool Prepaid() const { return prepaid == "Y"; }
  double Distributed() const;
};

// What the rules need beyond the screen.
struct InvoiceRules {
  bool po_mode = true;
  bool beginning_balances = false;
  std::array<double, 10> ap_accounts{};    // code k at [k]
  std::array<double, 10> cash_accounts{};  // code k at [k]
  // The G/L account length option (ConvertGLAccount) and the chart check.
  shared::GLSettings gl;
  std::function<bool(std::int32_t account)> account_exists;
  std::function<bool(std::int16_t cash_code, double check)> check_used;
};

// The outcome of a rule: the message (a numbered message of APERROR, or a
// text when it is longer than three characters; "" valid) and the item to
// go on with.
struct ItemCheck {
  std::string message;
  int next = 1;
  bool stay = false;  // refused without a message (an empty invoice date)
  bool valid() const { return message.empty() && !stay; }
};

// How the cursor leaves an item.
enum class Leaving { kOn, kBack, kAll };

// The rules of `item` (1-27), or with item 0 of every item in turn and then
// of the whole invoice (check number unused, the distribution equal to the
// amount due, every distribution line complete). Values the rules derive
// (rounded amounts, due and discount dates, the discount % or amount, the
// remainder proposed for a distribution line) are set in `v`.
ItemCheck ValidateInvoiceItem(const InvoiceRules& rules, InvoiceValues& v, int item, Leaving leaving);

// The invoice type: "2" for an amount due of 0 with a negative discount,
// else "1".
std::string InvoiceType(double amount, double discount);

// The reference of a pre-paid invoice's G/L transfers: "Ck " + the check
// number while its text is shorter than 6 characters, else the text alone.
std::string PrepaidReference(double check);

// The entry of the task: see the file comment. `table` holds the A/P field
// layouts; the task-4 file table is open.
struct InvoiceFiles {
  int items = 4;
  int po_options = 9;
  int headers = 11;
  int lines = 12;
};
void EnterInvoices(POState& po, const PayablesValues& ap, const shared::FieldTable& table, const InvoiceFiles& files);

// Finishes an invoice a stop interrupted on this terminal (before anything
// is offered); true when there was one.
bool FinishStoppedInvoice(POState& po, const InvoiceFiles& files);

}  // namespace purchasing

#endif  // HTA_PURCHASING_APENTINV_H_
