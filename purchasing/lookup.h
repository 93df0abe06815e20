// LOOKUP: the purchase-order programs' own keyed pick list, for the orders
// of a vendor, the items of a vendor, the G/L accounts, and the orders and
// items of receipts and invoicing.
//
// It takes the fourteen arguments, gives the results and reads the pop-up
// spec of the keyed pick list (shared/ccsklook.h) and is that list under a
// policy of its own:
//  - a start text of the character of code 255 starts at blanks (as many as
//    the key part is long), not at characters of code 0;
//  - keys that sort below 26 blanks are never listed, so a blank key never
//    shows;
//  - characters of code 0 at the end of a shown part are shown as they are;
//  - in a PO program (module prefix "PO" in the hand-over block), a list over
//    file slot 4 by key 2 starts at the key the slot already holds, whatever
//    the start text.
// A run-time error inside the list ends in the PO menu (ProgramSwitchPO).

#ifndef HTA_PURCHASING_LOOKUP_H_
#define HTA_PURCHASING_LOOKUP_H_

#include "shared/ccsklook.h"

namespace purchasing {

struct POState;

// The policy above.
const shared::KeyedLookupPolicy& POLookupPolicy();

// The list over po.rt's current file slot, arguments and results as
// SkLookupList's.
void LookupList(POState& po, shared::SkLookupArguments& args);

}  // namespace purchasing

#endif  // HTA_PURCHASING_LOOKUP_H_
