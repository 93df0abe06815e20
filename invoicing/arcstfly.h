// ARCSTFLY: the window in which invoice entry adds a customer, when the
// customer ID the user typed for an invoice is not on file.
//
// The customer record is written with its defaults as soon as the user
// agrees to add it, and held (record lock) while the window is open, so no
// other terminal adds the same ID meanwhile; acceptance rewrites it with
// what was typed and adds its class and name keys. Undo removes exactly the
// record this window added, by its place in the customer file.

#ifndef HTA_INVOICING_ARCSTFLY_H_
#define HTA_INVOICING_ARCSTFLY_H_

#include "invoicing/si_state.h"

namespace invoicing {

// Adds customer CurrentCustomerId. On return InputKeyCode is 3 when no
// customer was added; otherwise the customer is written and is the current
// record of the customer slot (found again by key 1).
void AddCustomer(SIState& si);

}  // namespace invoicing

#endif  // HTA_INVOICING_ARCSTFLY_H_
