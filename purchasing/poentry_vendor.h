// Adding a vendor from the vendor field of a new order: the vendor record
// written at once under the typed id, its seventeen fields taken in the
// dialog, and the record rewritten on ACCEPT or removed when the user
// undoes the addition.
//
// A caller may assume: result 0, the vendor record exists, is locked in
// group 2 (the order's vendor) and is the order's vendor; 1, nothing was
// written (the id appeared meanwhile, or the record could not be written
// or locked: a record written but not locked is removed again); 27, the
// user undid the addition and no record is left.

#ifndef HTA_PURCHASING_POENTRY_VENDOR_H_
#define HTA_PURCHASING_POENTRY_VENDOR_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "purchasing/pocommon.h"

namespace purchasing {

inline constexpr std::size_t kVendorLength = 277;

// A G/L account as typed, made the stored account of `length` digits:
// digits only (else empty), an account two digits short gets zeros
// appended. `refusal` := the message when the length is still wrong.
std::string VendorAccount(std::string_view typed, int length, std::string& refusal);

// The message refusing the 1099 fields ("025" the type, "026" the box), or
// empty. `final` the check at F10 (a 1099 vendor without type or box).
std::string_view Refused1099(char vendor1099, char type, char box, bool final);

std::int16_t AddVendorDialog(POState& po, std::string_view vendor_id);

}  // namespace purchasing

#endif  // HTA_PURCHASING_POENTRY_VENDOR_H_
