// FAEX: the expanded depreciation schedule. For every selected asset with
// depreciation in the chosen year, its identifying and basis data followed
// by its whole depreciation table, seven years to a line, up to the first
// year without depreciation. The table's cells are formatted in memory:
// the schedule leaves no file behind.

#ifndef HTA_ASSETS_FAEX_H_
#define HTA_ASSETS_FAEX_H_

#include <string>
#include <vector>

#include "assets/facommon.h"
#include "assets/fahunk.h"

namespace assets {

// The table lines of an asset: cells of 18 characters (the year's last two
// digits, a blank, the amount, four blanks), seven to a line after six
// blanks, ending at the first entry that is 0.
std::vector<std::string> YearTableLines(const DepreciationValues& v);

// Item 3 of the depreciation schedules.
void ExpandedSchedule(FAState& fa);

}  // namespace assets

#endif  // HTA_ASSETS_FAEX_H_
