// The pick lists of PO entry: the orders by number, the vendors (of the
// vendor file when adding, of the order headers otherwise), a vendor's
// orders, the order vendor's items, all items of a type, and the G/L
// accounts of the add-vendor dialog.
//
// The lists by number, of the vendors and of all items of a type are the
// run-time's paged pick list (runtime/pick_list.h), as many entries a page
// as the window of their spec holds; the others are the PO lookup
// (purchasing/lookup.h).
//
// A caller may assume: each list leaves the slots it read with key 1 as
// their key number, and answers nothing when the user left the list or
// there was nothing to list ("No selections available." was shown). A
// chosen entry comes back as the field it fills expects it.

#ifndef HTA_PURCHASING_POENTRY_LISTS_H_
#define HTA_PURCHASING_POENTRY_LISTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "purchasing/pocommon.h"

namespace purchasing {

// The entries a page of the run-time pick list holds for `spec` (a menu
// spec, key set allowed): the rows inside its window times its columns,
// 1 to 36.
int PickListPageRows(std::string_view spec);

// The order number (6 characters) chosen from all orders in number order.
std::optional<std::string> PickOrderNumber(POState& po);

// The vendor id (6 characters) chosen from the vendor file
// (`from_vendor_file`) or from the vendors of the order headers.
std::optional<std::string> PickVendor(POState& po, bool from_vendor_file);

// The order number (6 characters) of the order of `vendor` chosen from
// that vendor's orders.
std::optional<std::string> PickOrderOfVendor(POState& po, std::string_view vendor);

// Key 1 (type + department + item number, 19 characters) of the item
// chosen from the items of `vendor` (F2) or from all items of `type`
// (Shift-F2).
std::optional<std::string> PickVendorItem(POState& po, std::string_view vendor);
std::optional<std::string> PickItemOfType(POState& po, char type);

// The account (its key text without blanks) chosen from the G/L master of
// file slot `slot`.
std::optional<std::string> PickGLAccount(POState& po, int slot);

}  // namespace purchasing

#endif  // HTA_PURCHASING_POENTRY_LISTS_H_
