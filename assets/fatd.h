// FATD: the schedule of cumulative timing differences. Per asset the
// accumulated depreciation of the tax book (or the optional book) against
// the financial book through the options' current fiscal year, and the
// difference between them.

#ifndef HTA_ASSETS_FATD_H_
#define HTA_ASSETS_FATD_H_

#include <optional>

#include "assets/facommon.h"
#include "assets/fahunk.h"

namespace assets {

// The accumulated depreciation a book carries into the timing differences
// through fiscal year `year` (four digits): the book's stored accumulated
// when above 0, else the engine's year table summed through that year.
double TimingAccumulated(const BookBlock& book, const DepreciationValues& v, int year);

// The book compared with the financial book, by the options: the tax book
// without the optional book; the optional book when options 30 and 31 are
// both "Y" and it is in use; nothing when both are "Y" and it is not (no
// timing differences); otherwise the user's T/O answer decides (kAsk).
enum class ComparedBook { kTax, kOptional, kAsk, kNone };
ComparedBook ComparedBookOf(const FaOptions& options);

// Item 3 of the supporting schedules.
void TimingDifferences(FAState& fa);

}  // namespace assets

#endif  // HTA_ASSETS_FATD_H_
