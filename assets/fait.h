// The investment tax credit of an asset's book (InvestmentCredit), shared by
// the credit and recapture schedules, and FAIT: the investment tax credit
// schedule of the assets placed in service in a fiscal year, new property
// first, then used property with the used-property limit of the year.

#ifndef HTA_ASSETS_FAIT_H_
#define HTA_ASSETS_FAIT_H_

#include <optional>

#include "assets/facommon.h"
#include "assets/fahunk.h"

namespace assets {

// The credit of one book. With TEFRA code 2 and a rate above 10 the credit
// splits: 10 % of the reduced qualified investment, and the rest of the
// rate on the full qualified investment as a second line (extra_*).
struct ItcValues {
  double unadjusted = 0;  // cost - section 179
  double qualified = 0;
  double credit = 0;
  double extra_qualified = 0;
  double extra_credit = 0;
  bool split = false;
  int rate_shown = 0;  // 10 on a split rate
};

// The qualified-investment percentage of a book (a fraction) by its method
// and life, from tax-file record 1.
double QualifiedPercentage(const BookBlock& book, const DepreciationTaxFile& tax);

// The ITC cap of a luxury auto placed on `placed`: the first record-4 entry
// (of five) whose end date is after it; nothing when none is.
std::optional<double> LuxuryAutoItcCap(const DepreciationTaxFile& tax, int placed);

// The used-property limit of fiscal year `year` (four digits).
double UsedPropertyLimit(const DepreciationTaxFile& tax, int year);

ItcValues InvestmentCredit(const AssetRecord& asset, int book, char property_type, const DepreciationTaxFile& tax);

// Item 4 of the supporting schedules.
void InvestmentCreditSchedule(FAState& fa);

// The book prompt of the credit schedules (T/F, or T/F/O with the optional
// book in use): false when the user left it; `name` "TAX", "FIN" or "OPT".
bool AskItcBook(FAState& fa, const char* tfo_prompt, const char* tf_prompt, int& book, std::string& name);

}  // namespace assets

#endif  // HTA_ASSETS_FAIT_H_
