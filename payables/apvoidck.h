// APVOIDCK: voiding checks that the check update has already posted.
//
// A check is the set of payment lines (detail kind "4") of one vendor with
// one check number and cash code, reached through detail key 2 (vendor ID +
// "4" + check number + cash code). Voiding marks each line "D", reverses the
// check's G/L transfers under the update's reference, gives the vendor back
// what the check took (amount and discount), and undoes an overpayment
// adjustment the check made: the adjustment invoice goes, and its open
// credit memo too unless the user chose to keep a memo that was already
// used.
//
// The control report is asked for through the report output choice: Escape
// there runs the task without the report (the output choice offers no other
// way to decline it), F10 or Shift-F10 leave the task.
//
// A caller may assume: every keyed operation that fails unexpectedly goes to
// ErrorReport (shared/aplib.h), which does not return.

#ifndef HTA_PAYABLES_APVOIDCK_H_
#define HTA_PAYABLES_APVOIDCK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payables/apchkupd.h"
#include "shared/aplib_fields.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace payables {

struct APState;

// A typed check number as the files hold it: right-aligned in 8 digits
// with leading zeros ("1234" -> "00001234").
std::string CheckNumberField(std::string_view typed);

// One posted check of a vendor.
struct CheckOnFile {
  std::string vendor;              // 6 characters
  std::string number;              // 8 digits
  std::string cash_code;           // 1 character
  std::int16_t date = 0;           // check date
  std::vector<std::int32_t> lines; // its payment lines, in key-2 order
  double sum_amount = 0;           // S8: sum of the lines' field 8 (payments negative)
  double sum_discount = 0;         // S11: sum of the discounts taken
  bool reconciled = false;         // field 15 "Y" on its first line
  bool voided = false;             // its first line has status "D"

  double CheckAmount() const;    // - S8, to the cent
  double DiscountTaken() const;  // S11, to the cent
  double Total() const;          // CheckAmount + DiscountTaken: what the check settled
};

// The check of `vendor` whose key 2 begins with vendor + "4" + number (the
// number as CheckNumberField gives it): the lines sharing the first such
// key. Nothing when there is none.
std::optional<CheckOnFile> FindCheck(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table,
                                     std::string_view vendor, std::string_view number);

// What the overpayment test finds for a check.
enum class OverpaymentState {
  kNone,            // no overpayment adjustment, or its credit memo is untouched
  kCreditUsed,      // the credit memo has payments or credits applied: ask whether to go on
  kCreditSelected,  // the credit memo is selected for payment: the check may not be voided
};

// Looks at every invoice the check paid; changes nothing.
OverpaymentState TestOverpayment(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table,
                                 const CheckOnFile& check, std::string_view generation);

// Voids the check: lines "D" (key 4 follows the status), overpayment
// documents removed (the credit memo kept when `keep_used_credit`), the
// reversing G/L transfers, and the vendor record: field 10 :=
// RoundCents(field 10 + adjustment - S8 + S11), where the adjustment is a
// kept credit memo's gross (else 0); a removed memo's gross comes off field
// 18 and is added to the control record's available open credit.
// Before its first write the void decides all of this and keeps it in the
// journal `journal`, which it rewrites after each line and removes at the
// end, so that a void stopped at any point is finished by
// FinishStoppedVoid with the files of one void (doc/check-update.md).
// REQUIRES: the check is not voided yet and TestOverpayment did not refuse.
void VoidCheck(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, const PostingAccounts& accounts,
               const CheckOnFile& check, bool keep_used_credit, const std::string& journal);

// Finishes the void whose journal `journal` a stopped void left, and removes
// the journal; nothing when there is none.
void FinishStoppedVoid(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table,
                       const PostingAccounts& accounts, const std::string& journal);

// The void's journal: data path + "AP" + generation + "VOID.J" + company.
std::string VoidJournalName(std::string_view data_path, std::string_view generation, std::string_view company);

// The "Void Checks Control Report" lines (132 columns).
std::vector<std::string> VoidReportHeadingLines();
std::string VoidReportVendorLine(std::string_view vendor, std::string_view name);
std::string VoidReportCheckLine(const CheckOnFile& check);
std::string VoidReportTotalLine(int count, double gross, double discount, double net);

// Task 10 of APDUTY2 ("V - Void Checks"); ends in the AP menu.
void APVOIDCK(APState& ap);

}  // namespace payables

#endif  // HTA_PAYABLES_APVOIDCK_H_
