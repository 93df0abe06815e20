// FAPF: the pro forma depreciation schedule. For a fiscal year after the
// current one, every selected asset with depreciation in that year, the
// year's amount split into weekly, monthly, quarterly, semi-annual and
// annual figures.

#ifndef HTA_ASSETS_FAPF_H_
#define HTA_ASSETS_FAPF_H_

#include "assets/facommon.h"

namespace assets {

// A year's amount by period, each rounded to cents.
struct ProFormaSplit {
  double weekly = 0, monthly = 0, quarterly = 0, semi_annual = 0, annual = 0;
};
ProFormaSplit SplitYearAmount(double annual);

// Item 2 of the depreciation schedules.
void ProFormaSchedule(FAState& fa);

}  // namespace assets

#endif  // HTA_ASSETS_FAPF_H_
