/*
 * Builds the rows of a schedule that pairs an asset's cost data with its year-by-year
 * depreciation. The entry point passes a callback to the shared schedule runner, and the callback
 * answers a book, suffix, year and tax file with a specification: titles, heading, and functions
 * for one asset's lines and for the totals. The asset function runs the depreciation engine,
 * decides from the chosen year's entry whether the asset appears, and hands the whole table to the
 * row formatter. It also returns five amounts whose order must match the totals picture.
 */
#include "assets/faex.h"

#include <cstdio>

#include "assets/farptcm1.h"
#include "assets/fasched.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace assets {

namespace {

constexpr const char* kTitle = "Expanded Depreciation Schedule";
// The two detail pictures stack: the disposal date falls under the placed-in-service date, and the
// sales price under the salvage value.
constexpr const char* kDetail1 =
    "\\    \\  \\                       \\   \\\\  \\      \\   ########.##-  ########.##-  ########.##-  "
    "########.##-  ########.##-  \\   \\";
constexpr const char* kDetail2 = "\\                               \\       \\      \\                 ########.##-   ###.#";
// One digit wider than the detail amounts, with one blank less between them, so the columns keep
// the same 14-character step.
constexpr const char* kTotals1 =
    "TOTALS                                            #########.##- #########.##- #########.##- #########.##- "
    "#########.##-";
constexpr const char* kTotals2 = "NUMBER OF ASSETS: #####";
constexpr const char* kCell = "\\\\ ########.##    ";

std::vector<std::string> Heading(const std::string& year_end, std::string_view group, GroupKind kind) {
  std::string line(132, ' ');
  line.replace(0, group.size(), group);
  const std::string ending = "FOR FISCAL YEAR ENDING  " + year_end;
  line.replace(97, ending.size(), ending);
  const char* asset = kind == GroupKind::kRecovery ? "-----------ASSET/CLASS-----------" : "--------------ASSET--------------";
  return {
      runtime::TrimRight(line),
      "",
      runtime::FormatUsing("\\                               \\   N/   ACQ/DIS                 SALVAGE VAL/    SECTION     "
                           "TEFRA BASIS     ORIGINAL    METH/",
                           {asset}),
      "CODE           DESCRIPTION          U     DATE      ORIG COST    SALES PRICE       179        ADJUSTMENT      "
      "BASIS       LF",
      "------  -------------------------   -   --------    ----------    ----------    ----------    ----------    "
      "----------   -----",
  };
}

// The basis of the book's method: no salvage for declining balance and the
// ACRS tables.
double OriginalBasis(const BookBlock& b) {
  // With cost 10,000, TEFRA adjustment 500, section 179 of 1,000 and salvage 800, a
  // declining-balance asset shows 8,500 and a straight-line one 7,700.
  const double without_salvage = b.Cost - b.TefraAdjustment - b.Section179;
  const bool no_salvage = b.Method == method::kACRS || b.Method == method::kAlternateStraightLine ||
                          (b.Method >= method::kFirstDecliningBalance && b.Method <= method::kLastDecliningBalance);
  return no_salvage ? without_salvage : without_salvage - b.Salvage;
}

// The detail function keeps references to fa and tax, so both must outlive the returned
// specification; the year-end text is copied because it is local here.
ScheduleSpec ExpandedSpec(FAState& fa, int book, const std::string& suffix, int year, const DepreciationTaxFile& tax) {
  ScheduleSpec spec;
  spec.title = std::string(kTitle) + suffix;
  spec.heading_title = "EXPANDED DEPRECIATION SCHEDULE" + suffix;
  spec.book = book;
  spec.recovery_groups = book == kTaxBook;
  spec.totals_picture = kTotals1;
  const std::string year_end = FiscalYearOf(year, fa.Options.FiscalEndMonth).EndTextAfter(12);
  spec.heading = [year_end](std::string_view group, GroupKind kind) { return Heading(year_end, group, kind); };
  spec.detail = [&fa, book, year, &tax](const AssetRecord& asset, const AssetClass& cls,
                                         GroupKind kind) -> std::optional<ScheduleLines> {
    if (cls.Type == 'L') return std::nullopt;
    const DepreciationValues v = ComputeAssetDepreciation({asset, book, fa.Options, fa.Classes, tax});
    // The table starts at the placement year: an asset placed in fiscal 1990 has its 1993 amount
    // at index 3. A negative index means the chosen year precedes placement.
    const int index = year - v.PlacedFiscalYear;
    if (index < 0 || index >= kYearTableLength || v.Years[static_cast<std::size_t>(index)] == 0) return std::nullopt;
    const BookBlock& b = asset.Books[static_cast<std::size_t>(book)];
    const double basis = OriginalBasis(b);
    // A recovery period, when set, takes precedence over the book's life.
    const double life = b.RecoveryPeriod > 0 ? b.RecoveryPeriod : b.Life();
    const std::string class_text = kind == GroupKind::kRecovery ? cls.Code + "  " + cls.Description : std::string();
    ScheduleLines lines;
    lines.lines.push_back("");
    lines.lines.push_back(runtime::FormatUsing(
        kDetail1, {asset.AssetCode, asset.Description, std::string(1, asset.NewUsed),
                   runtime::DateToText(asset.PlacedInService), b.Cost, b.Salvage, b.Section179, b.TefraAdjustment,
                   basis, MethodText(b)}));
    lines.lines.push_back(runtime::FormatUsing(
        kDetail2, {class_text, runtime::DateToText(asset.DisposalDate), asset.SalesPrice, life}));
    lines.lines.push_back("");
    lines.lines.push_back(
        "      YR...AMOUNT...    YR...AMOUNT...    YR...AMOUNT...    YR...AMOUNT...    YR...AMOUNT...    YR...AMOUNT...  "
        "  YR...AMOUNT...");
    for (const std::string& l : YearTableLines(v)) lines.lines.push_back(l);
    // Same order as the first five amounts of the totals picture; the sales price is printed but
    // not totalled.
    lines.amounts = {b.Cost, b.Salvage, b.Section179, b.TefraAdjustment, basis};
    return lines;
  };
  spec.totals = [](const std::vector<double>& t, int count) {
    // Sums that are not there print as 0, so a short or empty vector is never read past its end.
    const auto at = [&](std::size_t i) { return i < t.size() ? t[i] : 0.0; };
    return std::vector<std::string>{
        runtime::FormatUsing(kTotals1, {at(0), at(1), at(2), at(3), at(4)}),
        runtime::FormatUsing(kTotals2, {std::int32_t{count}}),
    };
  };
  return spec;
}

}  // namespace

std::vector<std::string> YearTableLines(const DepreciationValues& v) {
  std::vector<std::string> lines;
  std::string line;
  for (int i = 0; i < kYearTableLength; ++i) {
    const double amount = v.Years[static_cast<std::size_t>(i)];
    if (amount == 0) break;
    // Every seventh entry starts a new row, so 16 entries give rows of 7, 7 and 2. The first pass
    // has no finished row to save.
    if (i % 7 == 0) {
      // A full row is 6 + 7 * 18 = 132 characters; the cut to 130 removes only blanks that end the
      // last cell.
      if (!line.empty()) lines.push_back(line.substr(0, 130));
      line = std::string(6, ' ');
    }
    char two[8];
    // The remainder carries the label across the century: placed in 1999, the second cell reads
    // 00.
    std::snprintf(two, sizeof two, "%02d", (v.PlacedFiscalYear + i) % 100);
    line += runtime::FormatUsing(kCell, {std::string(two), amount});
  }
  // The last row, full or partial, is still pending when the loop ends; a table whose first entry
  // is 0 gives no rows.
  if (!line.empty()) lines.push_back(line.substr(0, 130));
  return lines;
}

void ExpandedSchedule(FAState& fa) {
  RunYearSchedule(fa, false, [&fa](int book, const std::string& suffix, int year, const DepreciationTaxFile& tax) {
    return ExpandedSpec(fa, book, suffix, year, tax);
  });
}

}  // namespace assets
