// The receipt task of PODUTY1, "R - Enter Receipts": the choice of an order,
// the partial receipt line by line and the receipt of all outstanding lines,
// each receipt written through the receipt posting (receipt_posting.h), and
// the Enter Receipts Control Report.
//
// A caller may assume: a receipt a stop interrupted is finished from its
// journal before anything is offered, so the user never receives goods
// against a half-written line.

#ifndef HTA_PURCHASING_RECEIPT_TASK_H_
#define HTA_PURCHASING_RECEIPT_TASK_H_

#include "purchasing/pocommon.h"

namespace purchasing {

// Task 2; leaves through ProgramSwitchPO.
void EnterReceipts(POState& po);

}  // namespace purchasing

#endif  // HTA_PURCHASING_RECEIPT_TASK_H_
