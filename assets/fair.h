// FAIR: the investment tax credit recapture schedule. Every selected asset
// with a credit that was disposed of in a fiscal year, with the full years
// it was held, the recapture percentage of those years and the credit
// recaptured.

#ifndef HTA_ASSETS_FAIR_H_
#define HTA_ASSETS_FAIR_H_

#include "assets/facommon.h"
#include "assets/fahunk.h"

namespace assets {

// Full years from placement to disposal (day numbers): a year is counted
// once its anniversary month and day are reached.
int YearsHeld(int placed, int disposed);

// The recapture percentage (percent) of a book held `years` full years
// (eight years and more read the seventh), by its method and life.
double RecapturePercent(const BookBlock& book, int years, const DepreciationTaxFile& tax);

// Item 5 of the supporting schedules.
void ItcRecaptureSchedule(FAState& fa);

}  // namespace assets

#endif  // HTA_ASSETS_FAIR_H_
