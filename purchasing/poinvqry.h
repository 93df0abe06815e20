// POINVQRY and INQUERY: the inventory item query of the PO menu (task 5
// of PODUTY2). POINVQRY opens the inventory file set and asks for the
// item; INQUERY shows its views.
//
// A caller may assume: the query only reads files; it locks no record and
// writes none. It ends in the PO menu (ProgramSwitchPO) on every road: a
// company without the inventory interface, a file set that cannot be
// opened, a missing printer assignment, F10 or Shift-F10 at the item type.
//
// The views are built as lines (ItemView) from the decoded records, so what
// a view shows is checked without a screen.

#ifndef HTA_PURCHASING_POINVQRY_H_
#define HTA_PURCHASING_POINVQRY_H_

#include <optional>
#include <string>
#include <vector>

#include "purchasing/pocommon.h"
#include "shared/in_records.h"

namespace purchasing {

// The slots of the query's file set (0 = not opened).
struct InventoryQueryFiles {
  int options = 2, master = 3, extended = 4, costing = 5, components = 6, serial = 7, sold = 8, register_ = 9;
  int vendors = 0, distribution = 0, supplemental = 0, po_options = 0;
};

// One text of a view at a row and column of the work area.
struct ViewText {
  int row;
  int column;
  std::string text;
};
using ItemView = std::vector<ViewText>;

// The names of the costing methods as the master view shows them.
std::string CostingMethodName(char method);

// The master view. With point of sale installed and a supplement on file,
// the point-of-sale block follows on a screen of its own.
ItemView MasterView(const shared::ItemMaster& item);

// The activity view: period to date and year to last period; a service
// shows every quantity and amount as 0.
ItemView ActivityView(const shared::ItemMaster& item);

// The costing view: the twelve numbered lines of the layers.
ItemView CostingView(const shared::CostingRecord& costing, char method);

// The serial-number view: the item's units available, numbered.
ItemView SerialView(const std::vector<shared::SpecificUnit>& units);

// A view as printed lines: the texts of a row joined at their columns,
// trailing blanks removed.
std::vector<std::string> ViewLines(const ItemView& view);

// The lines every printout starts with: the item's type, department and
// number, and a rule of 80 "-".
std::vector<std::string> PrintoutStart(const shared::ItemMaster& item);

// The file set of the query, slot by slot (slot 1 first).
std::vector<PlannedSlot> InventoryQuerySlotPlan(const POState& po, InventoryQueryFiles* slots);

// Task 5: see the file comment.
void QueryInventoryItems(POState& po);

// StatusWord 0: the query's set is open in `files`; else the failure has
// been shown and the PO menu has run.
void OpenInventoryQueryFiles(POState& po, InventoryQueryFiles& files);

// The query loop: item type, department, item number, the views.
void ShowInventoryItem(POState& po, const InventoryQueryFiles& files);

}  // namespace purchasing

#endif  // HTA_PURCHASING_POINVQRY_H_
