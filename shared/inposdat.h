// The point-of-sale data of an inventory item: the supplemental record
// (SUP.D) the cash registers read, built for a new item, shown and edited.
//
// The supplemental file is the caller's slot S; the inventory programs open
// after it S+1 departments, S+2 tax codes, S+3 classes and S+4 the store
// file. Outside the inventory module (module prefix of the hand-over block
// not "IN") only S is open, so department, class and tax codes are not
// entered there and the categories cannot be offered from the store file.
//
// A caller may assume: nothing here writes a file; the supplemental record
// comes back edited in place, with its price breaks in order (positive
// quantities ascending, zero quantities after them, each price with its
// quantity); F8 stays in LastKey and InputKeyCode is 2 when the user left
// with a special key.

#ifndef HTA_SHARED_INPOSDAT_H_
#define HTA_SHARED_INPOSDAT_H_

#include <cstdint>
#include <string>

#include "shared/in_records.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

// Orders the five (quantity, price) pairs: positive quantities ascending,
// zero quantities after them; prices move with their quantities.
void SortPriceBreaks(SupplementalItem& item);

// True when the running program is one of the inventory module's own.
bool InInventoryModule(const runtime::RunTimeShareBlock& rt);

inline constexpr std::int16_t kPosEdit = 1;      // edit, with "Accept?"
inline constexpr std::int16_t kPosShowWait = 2;  // show and wait for Enter

// The arguments: the item master record; the supplemental record (built
// when new_record is -1); window -1 draws inside the caller's window 2, else
// the full work area; mode kPosEdit, kPosShowWait or any other value (show
// and return); changed := -1 when editing changed the record. `slot` is the
// supplemental file's slot S. An item whose component flag is "N" has no
// point-of-sale data: nothing is shown and the record is left as it is.
void PointOfSaleItemData(runtime::RunTimeShareBlock& rt, int slot, const std::string& master,
                         std::string& supplemental, std::int16_t window, std::int16_t new_record, std::int16_t mode,
                         std::int16_t& changed);

// The field editing of the screen (the inventory module all 22 fields,
// elsewhere fields 3-19), until F10 and Yes, or F8. REQUIRES: the screen
// drawn by PointOfSaleItemData.
void EditPointOfSaleFields(runtime::RunTimeShareBlock& rt, int slot, const ItemMaster& item,
                           SupplementalItem& sup, bool in_window);

}  // namespace shared

#endif  // HTA_SHARED_INPOSDAT_H_
