/*
 * Prints the totals list that follows the disposition forms. DispositionSummary fills a
 * ScheduleSpec with titles, pictures and callbacks, and PrintSchedule walks the selection again
 * and calls them for headings, asset lines and totals. Each asset is computed afresh by
 * ComputeDisposition instead of being kept from the forms. The callbacks refer to locals of the
 * function, so the spec must not be used after it returns.
 */
#include "assets/faidsum.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "assets/faid.h"
#include "assets/fasched.h"
#include "assets/fass.h"
#include "runtime/dates.h"
#include "runtime/print_using.h"
#include "runtime/text.h"

namespace assets {

namespace {

constexpr const char* kAmounts = "########.##- ########.##- ########.##- ########.##- ########.##-!########.##!";
// The fields before the amounts take 54 characters. The totals picture reaches the same column
// with a 6-character label and 48 blanks, so a change to one width needs the same change in the
// other.
const std::string kDetail = std::string("\\    \\                    \\      \\  \\      \\##.# ##.# ") + kAmounts;
const std::string kTotals = std::string("\\    \\") + std::string(48, ' ') + kAmounts;

// The gain column has no sign position in its picture, so a negative value is printed as an
// absolute amount between these two characters. A zero gets blanks.
std::string Open(double g) { return g < 0 ? "(" : " "; }
std::string Close(double g) { return g < 0 ? ")" : " "; }

}  // namespace

void DispositionSummary(FAState& fa, int book, const std::string& suffix, int year, const DepreciationTaxFile& tax,
                        int& page) {
  const FiscalYear fy = FiscalYearOf(year, fa.Options.FiscalEndMonth);
  const std::string year_end = fy.EndTextAfter(12);
  ScheduleSpec spec;
  spec.title = "INDIVIDUAL DISPOSITION SCHEDULE SUMMARY" + suffix;
  spec.end_line = "*** END OF " + spec.title + " ***";
  spec.book = book;
  spec.totals_picture = kTotals;
  spec.heading = [&fa, year_end](std::string_view group, GroupKind) {
    std::string heading(group);
    // The group text may already start with "CLASS: "; it is cut off so that the word does not
    // appear twice after "SUMMARY CLASS: ".
    if (heading.starts_with("CLASS: ")) heading = heading.substr(7);
    return std::vector<std::string>{
        GroupDateLine(heading.empty() ? "" : " SUMMARY CLASS: " + heading, fa.Selection.ReportDateText,
                      "FOR FISCAL YEAR ENDING " + year_end),
        "",
        "----------ASSET----------   ACQ       DIS    --LIFE--   UNADJUSTED   NET BASIS   ACCUMULATED   NET BOOK    "
        "   SALES        GAIN/",
        "     CODE/DESCRIPTION       DATE      DATE   EST  ACT     BASIS     ADJUSTMENT   DEPRECIATION    VALUE      "
        "  PRICE       (LOSS)",
        "",
    };
  };
  spec.detail = [&fa, book, year, &tax](const AssetRecord& asset, const AssetClass&,
                                         GroupKind) -> std::optional<ScheduleLines> {
    // The same disposal test as for the forms. An asset that fails it adds neither lines nor
    // amounts.
    if (!asset.Disposed() || !InFiscalYear(asset.DisposalDate, year, fa.Options.FiscalEndMonth)) return std::nullopt;
    const BookBlock& b = asset.Books[static_cast<std::size_t>(book)];
    const DispositionValues v = ComputeDisposition(asset, book, fa.Options, fa.Classes, tax);
    ScheduleLines out;
    out.lines.push_back(runtime::FormatUsing(
        kDetail, {asset.AssetCode, runtime::DateToText(asset.PlacedInService), runtime::DateToText(asset.DisposalDate),
                  b.Life(), static_cast<double>(v.held.years), b.Cost, v.net_adjustment, v.accumulated, v.book_value,
                  v.sales_price, Open(v.gain), std::fabs(v.gain), Close(v.gain)}));
    out.lines.push_back(runtime::TrimRight(asset.Description));
    // The order is a contract with spec.totals, which reads these columns back by index 0 to 5.
    // The gain goes in signed, so losses reduce the total.
    out.amounts = {b.Cost, v.net_adjustment, v.accumulated, v.book_value, v.sales_price, v.gain};
    return out;
  };
  spec.totals = [](const std::vector<double>& t, int) {
    const auto at = [&](std::size_t i) { return i < t.size() ? t[i] : 0.0; };
    return std::vector<std::string>{runtime::FormatUsing(
        kTotals, {std::string("TOTALS"), at(0), at(1), at(2), at(3), at(4), Open(at(5)), std::fabs(at(5)), Close(at(5))})};
  };
  spec.report_totals = [&spec](const std::vector<double>& t, int count) {
    std::vector<std::string> lines = spec.totals(t, count);
    // Overwrites the label in place: "TOTALS" and "REPORT" both have six letters, so the columns
    // do not move.
    lines.front().replace(0, 6, "REPORT");
    return lines;
  };
  spec.closing = [] {
    return std::vector<std::string>{
        "",
        "NOTE: AN ASSET HAS BEEN DISPOSED.",
        "Entries for Depreciation and the Gain/Loss on the sale will be transferred to General Ledger.",
        "You will need to make the remaining entries to record the sale and remove the asset(s)",
        "and its accompanying Accumulated Depreciation from the General Ledger Books.",
    };
  };
  spec.nothing_printed = "*** NO ASSETS DISPOSED IN FISCAL YEAR ENDING " + year_end + " ***";
  PrintSchedule(fa, spec, page);
}

}  // namespace assets
