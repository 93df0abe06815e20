// FAPA: the asset list. Every selected asset with its data for all books
// (the optional book only when it is in use), by class with class totals or
// by asset code with the report totals only; assets of unknown classes are
// listed at the end.

#ifndef HTA_ASSETS_FAPA_H_
#define HTA_ASSETS_FAPA_H_

#include "assets/facommon.h"

namespace assets {

// Task 4 of the report program.
void AssetList(FAState& fa);

}  // namespace assets

#endif  // HTA_ASSETS_FAPA_H_
