// Task 1 of PODUTY1, "Enter/Change Purchase Orders": the function menu,
// the order number (assigned from the options or typed), the vendor, the
// order date and the header of an order, and then its lines.
//
// A caller may assume: the task ends through ProgramSwitchPO with the key
// that closed its function menu; a new order that is left before its first
// save leaves no header behind, and an automatic number it took goes back
// while nobody has taken the next one.

#ifndef HTA_PURCHASING_POENTRY_H_
#define HTA_PURCHASING_POENTRY_H_

#include "purchasing/pocommon.h"

namespace purchasing {

void EnterPurchaseOrders(POState& po);

}  // namespace purchasing

#endif  // HTA_PURCHASING_POENTRY_H_
