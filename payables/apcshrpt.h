// APCSHRPT: the pre-check register (task 6, "H - Print Pre-Check Register").
//
// Lists the invoices of the current payment selection before the checks are
// printed: per vendor each selected document with its open amount, the
// discount to be taken, the net amount and the amount to pay, with vendor
// and run totals. 132 columns, a new page after 55 lines. It changes no
// data.

#ifndef HTA_PAYABLES_APCSHRPT_H_
#define HTA_PAYABLES_APCSHRPT_H_

#include <cstdint>
#include <string>

namespace payables {

struct APState;

// One report total: a count and four amounts.
struct PreCheckTotals {
  int documents = 0;
  double open = 0;
  double discount = 0;
  double net = 0;
  double to_pay = 0;
};

// Prints the register of the selection with `report_date` (MM/DD/YY) in the
// page heading; returns false when the user stopped it. REQUIRES: the
// report is open and the selection key holds at least one entry.
bool PrintPreCheckLines(APState& ap, const std::string& report_date, PreCheckTotals& run);

// Task 6; ends in the AP menu.
void PrintPreCheckRegister(APState& ap);

}  // namespace payables

#endif  // HTA_PAYABLES_APCSHRPT_H_
