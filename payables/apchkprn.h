// APCHKPRN: printing the checks of the current payment selection (task 7).
//
// One check per vendor for the selected invoices, in selection-key order,
// numbered from a starting number; every payment line is recorded in the
// check file (slot 9) for the check register and the check update. A check
// file record has the invoice-detail layout (slot 7) with key 1 = vendor ID
// (6) + invoice number (23) and key 2 = check number (8 digits) + vendor ID
// (6). The form itself is apchkprn_form.h.
//
// Check numbers never repeat for a cash account: a number counts as used
// when the invoice detail holds a payment under it or the check file holds
// any record under it (printed, voided or updated) for that cash account,
// and every number a run prints (continuation checks and masks included) is
// tested before it is printed. The last number printed is kept in the
// control record whenever a run ends, also when it is stopped.
//
// A caller may assume: every keyed operation that fails unexpectedly goes to
// ErrorReport (shared/aplib.h), which does not return.

#ifndef HTA_PAYABLES_APCHKPRN_H_
#define HTA_PAYABLES_APCHKPRN_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "payables/ap_records.h"
#include "shared/aplib_fields.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace payables {

// The check number as the files hold it: 8 digits with leading zeros.
std::string CheckNumberText(double number);

// Whether check `number` has already been recorded for cash account
// `cash_code` (1-9): a payment line of the invoice detail file (slot 7)
// whose key 4 begins with the cash code and the 8-digit number, or a record
// of the check file (slot 9, when open) with that number and cash code.
bool CheckNumberUsed(runtime::RunTimeShareBlock& rt, int cash_code, double number);

// The number of records of `slot` (detail layout) whose status is "A".
int CountActiveDetail(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, int slot);

// What one payment line of a check says.
struct PaymentLine {
  std::string vendor;          // vendor ID
  std::string invoice;         // invoice number
  char type = '1';             // document type of the paid invoice
  std::int32_t link = 0;       // the invoice's record position (0 for a void check record)
  bool deleted = false;        // a void check record: status "D"
  double check_number = 0;
  std::int16_t check_date = 0;
  double amount = 0;           // the amount paid (stored negative, to the cent)
  double discount = 0;         // the discount taken (stored to the cent)
  std::int32_t ap_account = 0; // G/L number of the invoice's A/P account
  int cash_code = 1;
};

// The detail-layout record of `line`: kind "4", status "A" (or "D" when
// deleted), check number in 8 digits, both dates the check date, field 8 :=
// -RoundCents(amount), field 11 := RoundCents(discount), field 13 the data
// generation `generation`.
std::string PaymentDetailRecord(const shared::FieldTable& table, const PaymentLine& line,
                                std::string_view generation);

// Adds the payment line to the check file (slot 9) under both keys and
// returns its record position there.
std::int32_t WritePaymentDetail(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table,
                                const PaymentLine& line, std::string_view generation);

// Every active check-file record of `vendor` becomes voided: status "D",
// amount and discount 0 (a re-print replaces the vendor's printed checks).
void ReprintVendor(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, std::string_view vendor);

// The vendor's active check-file records under check `old_number` move to
// `new_number`: field 6 and their key-2 entry.
void MoveCheckRecords(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, std::string_view vendor,
                      double old_number, double new_number);

// The last check number of the control record (its fifth amount) and the
// default starting number after it (1 after 99999999).
double ReadLastCheckNumber(runtime::RunTimeShareBlock& rt);
void WriteLastCheckNumber(runtime::RunTimeShareBlock& rt, double number);
double DefaultStartingNumber(double last_check_number);

struct APState;

// Task 7, "P - Print A/P Checks"; ends in the AP menu (ProgramSwitchAP).
void PrintCheckRun(APState& ap);

}  // namespace payables

#endif  // HTA_PAYABLES_APCHKPRN_H_
