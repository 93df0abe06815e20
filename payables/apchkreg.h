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

namespace payables {

struct APState;

// Task 8; ends in the AP menu.
void PrintCheckRegister(APState& ap);

}  // namespace payables

#endif  // HTA_PAYABLES_APCHKREG_H_
