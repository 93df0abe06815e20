// FAPC: the property control report. The assets in service (not disposed
// of), ordered by location, for every location or a range of locations.

#ifndef HTA_ASSETS_FAPC_H_
#define HTA_ASSETS_FAPC_H_

#include "assets/facommon.h"

namespace assets {

// Item 6 of the supporting schedules.
void PropertyControlReport(FAState& fa);

}  // namespace assets

#endif  // HTA_ASSETS_FAPC_H_
