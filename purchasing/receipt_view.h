// What the receipts show of an order without changing it: its lines three
// to a screen (F2 on the function menu) and the detail of the line being
// received (F2 on a receipt field).

#ifndef HTA_PURCHASING_RECEIPT_VIEW_H_
#define HTA_PURCHASING_RECEIPT_VIEW_H_

#include <string>

#include "purchasing/po_records.h"
#include "purchasing/pocommon.h"

namespace purchasing {

// The lines of order `number` waiting or open, in key-1 order, screen after
// screen: Enter, Down or Tab the next screen (after the last one the view
// ends), F10 or Escape ends it.
void ViewPurchaseOrder(POState& po, const std::string& number);

// The line's fields in a window of their own, until Enter.
void ShowLineDetail(POState& po, const POLine& line);

// The script that clears the screen below the order's header and its rule
// (rows 6 on), the order staying in view.
std::string BelowTheOrder();

}  // namespace purchasing

#endif  // HTA_PURCHASING_RECEIPT_VIEW_H_
