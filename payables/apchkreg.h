// APCHKREG: the check register (task 8, "K - Print Check Register").
//
// Lists the checks of the check file (slot 9) in check-number order before
// the check update: per check its vendor and the documents it pays, voided
// checks marked, a total per check of several documents and the number and
// total of the checks of the run. 132 columns, a new page after 55 lines. It
// changes no data.
//
// A check is one check number for one vendor: each voided check (a mask, a
// check voided because its stub was full, a control form on check stock, a
// re-printed vendor's earlier check) stands on its own line, and a vendor's
// new check after its voided one is a check of its own.

#ifndef HTA_PAYABLES_APCHKREG_H_
#define HTA_PAYABLES_APCHKREG_H_

#include <string_view>

namespace payables {

struct APState;

// What the register adds up for the run.
struct CheckRegisterTotals {
  int checks = 0;
  double paid = 0;
};

// Whether a record of check `number` for `vendor` starts a new check after
// a record of (previous_number, previous_vendor).
bool StartsNewCheck(std::string_view previous_number, std::string_view previous_vendor, std::string_view number,
                    std::string_view vendor);

// Prints the register body and totals; returns false when the user stopped
// it. REQUIRES: the report is open and the check file is not empty.
bool PrintCheckRegisterLines(APState& ap, CheckRegisterTotals& run);

// Task 8; ends in the AP menu.
void PrintCheckRegister(APState& ap);

}  // namespace payables

#endif  // HTA_PAYABLES_APCHKREG_H_
