// FAID: the individual disposition schedule (task 3). For every selected
// asset disposed of in a fiscal year a one-page form: its data, net book
// value, gain or loss, and the split of a gain into ordinary income (the
// depreciation recaptured under section 1245, or the excess depreciation of
// section 1250 property with the section 291 recapture of a corporation)
// and potential capital gain. The summary (faidsum.h) follows the forms.

#ifndef HTA_ASSETS_FAID_H_
#define HTA_ASSETS_FAID_H_

#include <string>

#include "assets/facommon.h"
#include "assets/fahunk.h"

namespace assets {

// Full years and the months beyond them from placement to disposal.
struct Holding {
  int years = 0;
  int months = 0;
};
Holding HoldingPeriod(int placed, int disposed);

// True when the gain is short-term. Property acquired after 22 June 1984
// and before 1988 is long-term when held more than six months; any other
// property when held more than one year.
bool ShortHolding(int placed, int disposed);

struct DispositionValues {
  Holding held;
  std::string type_text;  // "PERSONAL", "COMMERCIAL REAL" ...
  std::string section;    // "1245", "1250" or "N/A"
  double accumulated = 0;     // A: depreciation through the disposal year + section 179
  double net_adjustment = 0;  // N: the TEFRA adjustment less its part recaptured with the credit
  double book_value = 0;      // B = cost - N - A
  double sales_price = 0;     // S
  double gain = 0;            // G = S - B
  double allowed = 0;         // D = N + A
  double straight_line = 0;   // L (section 1250 and land)
  double excess = 0;          // X = D - L
  double section291 = 0;      // K
  double recapture = 0;       // R
  double ordinary_income = 0;
  double capital_gain = 0;
  bool short_holding = false;
};

// The disposition of one book of a disposed asset of a known class. The
// straight-line comparison goes through the engine's recomputation modes on
// a copy of the asset, so the asset given is never changed.
DispositionValues ComputeDisposition(const AssetRecord& asset, int book, const FaOptions& options,
                                     const ClassTable& classes, const DepreciationTaxFile& tax);

// Task 3 of the program.
void IndividualDispositionSchedule(FAState& fa);

}  // namespace assets

#endif  // HTA_ASSETS_FAID_H_
