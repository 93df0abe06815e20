// FADS: the interim depreciation schedule. For one book, one depreciation
// year and an interim period of 1-12 months from the start of that fiscal
// year, every selected asset with its depreciation basis, the period's
// expense (by months for an asset placed before the year, by days for one
// placed inside it, the whole year's amount for one disposed of within the
// period), the accumulated depreciation and the months depreciated.
//
// Depreciation years are two digits read in the suite's 1950-2049 window, so
// fiscal years from 2000 on include and prorate as those of the 1990s.

#ifndef HTA_ASSETS_FADS_H_
#define HTA_ASSETS_FADS_H_

#include <optional>

#include "assets/facommon.h"
#include "assets/fahunk.h"
#include "assets/fasched.h"

namespace assets {

// What the user chose for an interim schedule.
struct InterimChoice {
  int book = kTaxBook;
  int months = 12;
  int year = 0;  // four digits
  bool current_expense_only = false;
};

// The line values of one asset, or nothing when it is not on the schedule.
struct InterimValues {
  double basis = 0, expense = 0, accumulated = 0;
  int months = 0;
};
std::optional<InterimValues> InterimLineValues(const AssetRecord& asset, const DepreciationValues& v,
                                               const InterimChoice& choice, int fiscal_end_month);

// Item 1 of the depreciation schedules.
void InterimSchedule(FAState& fa);

}  // namespace assets

#endif  // HTA_ASSETS_FADS_H_
