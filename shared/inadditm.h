// The "Add New Inventory Item" dialog that PO entry and invoice entry open
// when a line names an item that is not in the item master, and the
// serial-number routines it uses.
//
// A caller may assume:
// - on return InputKeyCode 2 means the dialog was abandoned and no record of
//   the item is left in any file (master, its keys, supplement, extended
//   description, costing record, serial units); any other value means the
//   item exists whole and `item_key` holds its key;
// - a write that fails while the item is saved is reported and the item is
//   taken out again whole, so the user sees it was not added;
// - the caller's help file, error-message file and key bar are back as they
//   were on every way out.
// The master is reserved (added with its key 1 and locked under the
// caller's lock group) from the moment the item key is known until it is
// saved or undone. A process killed in that time, or during the save,
// leaves a master without its key-2 entry (the save's last write), perhaps
// with some of the item's other records: the next add of that key takes
// all of it out first (ClearUnfinishedAdd) and the item is added afresh.

#ifndef HTA_SHARED_INADDITM_H_
#define HTA_SHARED_INADDITM_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared/in_records.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

// The file slots the caller passes (arguments 2-8) and the program's shared
// values the dialog reads.
struct AddItemFiles {
  int master = 0;
  int vendor = 0;
  int extended = 0;
  int costing = 0;
  int available = 0;
  int sold = 0;
  int distribution = 0;
  int supplemental = 0;       // the program's supplemental-file slot
  bool point_of_sale = false;  // the point-of-sale module is installed
  bool ar_installed = false;   // product-code lookup
  bool ap_installed = false;   // vendor lookup
  std::string run_date;        // "MM/DD/YY", the hand-over block's
};

// The dialog. `item_key` in: the key as typed; out: the key created.
void AddInventoryItem(runtime::RunTimeShareBlock& rt, std::string& item_key, const AddItemFiles& files,
                      std::string vendor_id, char default_costing_method, int lock_group);

// A new master record's starting values for `item_key`.
ItemMaster NewItemMaster(std::string_view item_key, std::string_view vendor_id, char default_costing_method);

// What the save writes besides the master.
struct NewItemParts {
  std::string extended_text;                  // 160 characters when the master says "Y"
  std::optional<SupplementalItem> supplement;  // when point of sale keeps the item
};

// Writes the item reserved at `position`: the master with its key 2 (and
// key 3 when the department has none yet), the supplement, the extended
// description, and for LIFO and FIFO the costing record. Returns true when
// every write was done; on a failure every record and key written for the
// item is taken out again, the reserved master and its serial units too, and
// StatusWord holds the failing status.
bool SaveNewItem(runtime::RunTimeShareBlock& rt, const AddItemFiles& files, const ItemMaster& master,
                 std::int32_t position, const NewItemParts& parts);

// When the master of `item_key` is an add that never finished (no key-2
// entry names it, and no other terminal holds its lock): takes it out with
// every record written for it (supplement, extended description, costing
// record, serial units, its key 3) and returns true. A finished item, or
// none, is left alone (false).
bool ClearUnfinishedAdd(runtime::RunTimeShareBlock& rt, const AddItemFiles& files, std::string_view item_key,
                        int lock_group);

// Removes the master of `item_key` (key 1 entry and record) and releases
// `lock_group`.
void UndoNewItem(runtime::RunTimeShareBlock& rt, const AddItemFiles& files, std::string_view item_key,
                 int lock_group);

// True when `serial_number` is among the units available or the units sold.
bool SerialNumberInUse(runtime::RunTimeShareBlock& rt, std::string_view serial_number, int available, int sold);

// Removes every unit of `item_key` from the units available: both keys and
// the record.
void RemoveItemSerials(runtime::RunTimeShareBlock& rt, std::string_view item_key, int available);

// Asks for `count` serial numbers and their costs and adds them to the units
// available. unit_cost in: the first unit's proposed cost; out: the last
// unit's cost. total := the sum of the costs. False when the user left on
// the first unit (nothing added then).
bool EnterSerialUnits(runtime::RunTimeShareBlock& rt, std::string_view item_key, int count, int available, int sold,
                      double& unit_cost, double& total);

// The number of serial units for a quantity on hand: rounded to the nearest
// whole number, a half to the even one.
int SerialUnitCount(double quantity_on_hand);

}  // namespace shared

#endif  // HTA_SHARED_INADDITM_H_
