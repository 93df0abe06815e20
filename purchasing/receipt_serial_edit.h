// The serial numbers already received on an order line, edited from the
// receipt of that line (F7): a unit's number or cost changed, or the unit
// taken back.
//
// A caller may assume:
// - a unit taken back has its PO serial record deleted with both its keys,
//   and the line's received quantity and the order's amounts fall by one
//   selling unit (1 / factor receiving units), as if it had never been
//   received;
// - each edit is written through the receipt's journal: killed at any
//   write it is finished, once, when the receipts next start;
// - the unit being edited is held in lock group 4; one another terminal
//   holds is not offered.

#ifndef HTA_PURCHASING_RECEIPT_SERIAL_EDIT_H_
#define HTA_PURCHASING_RECEIPT_SERIAL_EDIT_H_

#include <cstdint>

#include "purchasing/po_records.h"
#include "purchasing/pocommon.h"

namespace purchasing {

// The list of the units of the line at `line_at` until the user leaves it.
// `header` at `header_at` is the order as the receipt task holds it; it
// leaves with what was written. True when anything was written.
bool EditSerialNumbers(POState& po, std::int32_t line_at, POHeader& header, std::int32_t header_at);

}  // namespace purchasing

#endif  // HTA_PURCHASING_RECEIPT_SERIAL_EDIT_H_
