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

#include "purchasing/po_entry_rules.h"
#include "purchasing/po_records.h"

namespace purchasing {

struct POState;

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

// Adds `line` (state "O") to the order whose header is at `header_at`,
// keeping the header's amounts, the vendor's amount on order and, for an
// inventory line, the item's quantity on order in step (the header's
// status and key 3 move when a printed order is changed). 0 added; another
// status: nothing counted (the line is not written either when its item or
// vendor could not be locked).
std::int16_t AddOrderLine(POState& po, POHeader& header, std::int32_t header_at, POLine line, const LockRetry& retry);

}  // namespace purchasing

#endif  // HTA_PURCHASING_PO_ENTRY_FILES_H_
