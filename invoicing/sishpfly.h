// SISHPFLY: the window in which invoice entry adds a ship-to address for the
// customer of the invoice, when the ship-to ID the user entered is not on
// file and the user agreed to add it.

#ifndef HTA_INVOICING_SISHPFLY_H_
#define HTA_INVOICING_SISHPFLY_H_

#include "invoicing/si_state.h"

namespace invoicing {

// Takes the address of CurrentShipToId for CurrentCustomerId in window 8
// and, when the user accepts it, adds the ship-to record. `added` := true
// when the record was written; false when the user left with F8 (nothing is
// written) or when the add was refused, for instance because another
// program added the same ship-to ID meanwhile (the reason is shown).
void AddShipTo(SIState& si, bool& added);

}  // namespace invoicing

#endif  // HTA_INVOICING_SISHPFLY_H_
