// The writes of purchase-order entry on the open file set of PODUTY1 task 1
// (slot 2 the PO options, 3 the headers, 4 the lines, 5 the vendors, 7 the
// item master when inventory is interfaced).
//
// A caller may assume:
// - an automatic number is taken under the options record's lock, so two
//   terminals never get the same number; a refused lock takes nothing;
// - a number is reserved by a placeholder header (a new order's header
//   with the number and no vendor) that has only its key-1 entry; the first
//   save gives the order its vendor and its key-2 and key-3 entries;
// - the vendor's amount on order and the item's quantity on order are read
//   again and rewritten under their record locks, so the changes of two
//   terminals both count; a lock another program holds is asked about
//   through `retry` (false: nothing of the change is written).
// Record locks: group 1 the options record and the order, group 2 the
// vendor, group 3 the item.

#ifndef HTA_PURCHASING_PO_ENTRY_FILES_H_
#define HTA_PURCHASING_PO_ENTRY_FILES_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "purchasing/po_entry_rules.h"
#include "purchasing/po_records.h"

namespace purchasing {

struct POState;
struct Posting;

namespace po_slot {
inline constexpr int kOptions = 2;
inline constexpr int kHeaders = 3;
inline constexpr int kLines = 4;
inline constexpr int kVendors = 5;
inline constexpr int kItems = 7;
}  // namespace po_slot

namespace po_lock {
inline constexpr int kOrder = 1;
inline constexpr int kVendor = 2;
inline constexpr int kItem = 3;
}  // namespace po_lock

// Asked when another program holds a record the change needs (its name:
// the item key or "Company File record: PO"); true tries again.
using LockRetry = std::function<bool(std::string_view what)>;

enum class NumberOutcome { kTaken, kNoOptions, kInUse };

// Takes the next automatic number from the options record (locked in group
// 1, rewritten, released). kNoOptions: message "006"; kInUse: another
// terminal holds the options record (back to the function menu).
NumberOutcome TakeAutomaticNumber(POState& po, AutomaticNumber& taken);

// Reserves `number` (right-aligned) with its placeholder header, locked in
// group 1. 0 and the header's position; 125 the number exists ("005");
// another status: not written ("010").
std::int16_t ReserveOrderNumber(POState& po, std::string_view number, std::int32_t& position);

// Abandons a new order not yet saved: its placeholder goes, and with
// automatic numbers the number goes back into the options while nobody has
// taken the one after it (`position` 0: a number left before its
// placeholder was written, which only goes back). `retry` is asked while the options record is held
// elsewhere (false: the number stays used). False: the options record is
// missing ("006").
bool AbandonNewOrder(POState& po, std::string_view number, std::int32_t position, bool automatic,
                     const LockRetry& retry);

// Saves the header at `position`. The first save of a new order takes the
// receive-by date as the first receive-by date and adds the key-2 (vendor)
// and key-3 (status) entries. 0 saved, else the failing status.
std::int16_t SaveOrderHeader(POState& po, POHeader& header, std::int32_t position, bool first_save);

// Finds order `number` (right-aligned) by key 1: its header and position.
std::optional<POHeader> FindOrder(POState& po, std::string_view number, std::int32_t& position);

// Whether key 2 of the header file holds `vendor` (6 characters): the
// vendor has orders. The header slot is left on key 1.
bool VendorHasOrders(POState& po, std::string_view vendor);

// The postings below are decided whole under the locks of the order, its
// vendor and its items, then written through the terminal's PO entry
// journal (po_posting.h): a stop at any write is finished when PO entry
// next starts. The header at `header_at` is held by the caller; `header`
// is its record and leaves with what was written.

// A line of state "I" waits for the inventory update: it cannot be changed
// or deleted before the update has posted it.
inline constexpr std::int16_t kLineReceived = -2;

// Adds `line` (state "O") to the order, keeping the header's amounts, the
// vendor's amount on order and, for an inventory line, the item's quantity
// on order in step (the header's status and key 3 move when a printed
// order is changed). 0 added; another status: nothing written (the item
// or vendor could not be locked).
std::int16_t AddOrderLine(POState& po, POHeader& header, std::int32_t header_at, POLine line, const LockRetry& retry);

// The line at `line_at` takes the description, vendor item number,
// quantity, unit cost, units, ratio and comment of `changed`; the amounts
// move by the difference. kLineReceived: the line is not open.
std::int16_t EditOrderLine(POState& po, POHeader& header, std::int32_t header_at, std::int32_t line_at,
                           const POLine& changed, const LockRetry& retry);

// Deletes the line at `line_at` (its three key entries and the record),
// taking its open value back. kLineReceived: the line is not open.
std::int16_t DeleteOrderLine(POState& po, POHeader& header, std::int32_t header_at, std::int32_t line_at,
                             const LockRetry& retry);

// The line at `at` (none when it was deleted).
std::optional<POLine> ReadOrderLine(POState& po, std::int32_t at);

// The order's lines of state "I" and "O", in key-1 order ("I" first).
std::vector<std::int32_t> OrderLinePositions(POState& po, std::string_view number);

// Ends the order with `status` ("V" cancel, "C" close): key 3 follows the
// status, the vendor's amount on order falls by the open value (at least
// 0), each inventory line's item by its open quantity times its ratio
// (at least 0); a cancel copies every current line as state "Z" and
// deletes its open lines, keeping received ones for the inventory update.
std::int16_t EndOrder(POState& po, POHeader& header, std::int32_t header_at, char status, const LockRetry& retry);
std::int16_t CancelOrder(POState& po, POHeader& header, std::int32_t header_at, const LockRetry& retry);
std::int16_t CloseOrder(POState& po, POHeader& header, std::int32_t header_at, const LockRetry& retry);

// The items of `vendor` (item master key 2) an automatic order takes, in
// key order (UnitsToReorder above 0).
std::vector<std::int32_t> ItemsToReorder(POState& po, std::string_view vendor);

// Saves the new order at `header_at` with one line for each item at
// `items` still to be ordered when its turn comes: the quantity in
// receiving units (the stock units to order divided by the item's ratio),
// at the ratio times the item's current cost; the item's quantity on
// order grows by the stock units, the vendor's amount on order and the
// order's amount ordered by the line. `header` leaves as written.
void PostAutomaticOrder(POState& po, POHeader& header, std::int32_t header_at, const std::vector<std::int32_t>& items,
                        const LockRetry& retry);

// How a posting over an order's lines takes its next line (po_posting.h).
std::function<Posting(POState&, std::int32_t, const std::string&)> OrderLinesOf(POState& po, const LockRetry& retry);

}  // namespace purchasing

#endif  // HTA_PURCHASING_PO_ENTRY_FILES_H_
