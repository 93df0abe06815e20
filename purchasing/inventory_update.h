// Posting the goods the receipt task left waiting (lines under "I") to the
// inventory files: the item master, the costing layers or serial units by
// the item's costing method, the "RCP" transaction, a "P" history copy of
// the line, and the line itself back to "O" with its received quantity
// posted. The update task's screens call PostWaitingLines for one order or
// for all of them.
//
// Files are the slots of the update's file set: 3 headers, 4 lines, 6-10
// the PO serial and inventory files (InventorySlots), 11 the transaction
// register.
//
// A caller may assume:
// - a line is met once in a run: one whose serial units fell short of its
//   count, or whose item is not in the item master ("018", once), is parked
//   under "t" for the run and waits under "I" again at its end;
// - only an item found by its exact key is posted to;
// - a posted line of a cancelled order is removed (its "P" copy stays), so
//   no rebuild of the keys brings it back as waiting;
// - a run stopped at any write (the process killed, a file error) and run
//   again ends in the files of one uninterrupted run: each line's posting
//   is decided whole and written to a journal (POUPDATE.J + company, in
//   the PO data directory) before its first write, and a run that finds the
//   journal writes that line again as decided, puts the stopped run's
//   parked lines back under "I" and only then goes on. Records are added
//   in the slots the journal names, rewritten records get the decided
//   bytes, keys are moved entry by entry, so each write may be done twice.

#ifndef HTA_PURCHASING_INVENTORY_UPDATE_H_
#define HTA_PURCHASING_INVENTORY_UPDATE_H_

#include <cstdint>
#include <functional>
#include <string_view>

#include "purchasing/inventory_posting.h"
#include "purchasing/pocommon.h"
#include "purchasing/poinvrtn.h"

namespace purchasing {

struct UpdateSlots {
  int headers = 3;
  int lines = 4;
  InventorySlots inventory;
  int transactions = 11;
};

// What became of one waiting line.
enum class PostedLine {
  kPosted,       // its receipt is in inventory; the line is open again
  kParked,       // fewer serial units than its count: part posted, waits again
  kItemMissing,  // "018": nothing posted, waits again
};

// What a posted line adds to the control report.
struct PostedLineReport {
  POLine line;
  std::string description;  // the item master's
  double quantity = 0;      // q
  double unit_cost = 0;     // c
};

// Posts every waiting line of order `order` (6, right-aligned), or of all
// orders when `order` is empty, then puts the parked lines back under "I".
// `entered_cost`: the receipt-cost option. `report` is called for every
// line whose receipt was posted to an item. Returns the number of lines
// visited.
int PostWaitingLines(POState& po, std::string_view order, bool entered_cost,
                     const std::function<void(const PostedLineReport&)>& report = {},
                     const UpdateSlots& slots = {});

// Finishes a run that was stopped (see above); true when there was one.
bool FinishStoppedUpdate(POState& po, const UpdateSlots& slots = {});

// Task 3 of PODUTY1, "Update Inventory": one order or all, the posting
// run and its control report; leaves through ProgramSwitchPO.
void UpdateInventory(POState& po);

}  // namespace purchasing

#endif  // HTA_PURCHASING_INVENTORY_UPDATE_H_
