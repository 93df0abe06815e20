// A line the order did not list, added while its goods are received: the
// type and item (from the item master when inventory is interfaced, or as
// a non-stock item), its figures, and the line written with origin "A".
//
// A caller may assume:
// - the added line counts on the order as one PO entry adds: the amount
//   ordered (and back-ordered, once receipts started) rises by its total,
//   the vendor's amount on order by quantity x unit cost, a stocked item's
//   units on order by factor x quantity; the order becomes "M"odified with
//   its status key moved (its print mark stays);
// - the whole add is decided under the locks of the item (group 3) and the
//   vendor (group 4) and written through the terminal's PO entry journal
//   (po_posting.h): killed at any write it is finished, once, when the
//   receipts or PO entry next start on that terminal;
// - abandoned, nothing is written.

#ifndef HTA_PURCHASING_RECEIPT_LINE_ADD_H_
#define HTA_PURCHASING_RECEIPT_LINE_ADD_H_

#include <cstdint>
#include <optional>

#include "purchasing/po_entry_files.h"
#include "purchasing/po_records.h"
#include "purchasing/pocommon.h"

namespace purchasing {

// The lock group the vendor is held in while a receipt adds a line: groups
// 1 to 3 hold the order, its vendor as chosen and the line.
inline constexpr int kReceiptVendorLock = 4;

// The add on the screen from row 6 down. `header` at `header_at` is the
// order as the receipt task holds it (locked in group 1); it leaves with
// what was written. The new line's position, or none when the user
// abandoned it (InputKeyCode above 1).
std::optional<std::int32_t> AddReceiptLine(POState& po, POHeader& header, std::int32_t header_at);

// Asked while another program holds a record the add or its finish needs:
// a message naming it and "RETRY - Y/N".
LockRetry ReceiptLockRetry(POState& po);

}  // namespace purchasing

#endif  // HTA_PURCHASING_RECEIPT_LINE_ADD_H_
