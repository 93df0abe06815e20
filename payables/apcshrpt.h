// APCSHRPT: the pre-check register (task 6, "H - Print Pre-Check Register").
//
// Lists the invoices of the current payment selection before the checks are
// printed: per vendor each selected document with its open amount, the
// discount to be taken, the net amount and the amount to pay, with vendor
// and run totals. 132 columns, a new page after 55 lines. It changes no
// data.

#ifndef HTA_PAYABLES_APCSHRPT_H_
#define HTA_PAYABLES_APCSHRPT_H_

namespace payables {

struct APState;

// Task 6; ends in the AP menu.
void PrintPreCheckRegister(APState& ap);

}  // namespace payables

#endif  // HTA_PAYABLES_APCSHRPT_H_
