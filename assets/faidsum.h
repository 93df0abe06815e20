// FAIDSUM: the summary of the individual disposition schedule. One line per
// disposed asset with its basis, net basis adjustment, accumulated
// depreciation, net book value, sales price and gain or loss, class and
// report totals, and the note on the general-ledger entries of a sale.

#ifndef HTA_ASSETS_FAIDSUM_H_
#define HTA_ASSETS_FAIDSUM_H_

#include <string>

#include "assets/facommon.h"
#include "assets/fahunk.h"

namespace assets {

// Prints the summary into the open report for the same book (its title
// suffix " - TAX" ...), fiscal year (four digits) and selection as the
// forms, and closes the report.
void DispositionSummary(FAState& fa, int book, const std::string& suffix, int year, const DepreciationTaxFile& tax,
                        int& page);

}  // namespace assets

#endif  // HTA_ASSETS_FAIDSUM_H_
