/*
 * Splits the depreciation of one fiscal year, in one book, into weekly to annual figures and
 * prints them. ProFormaSchedule gives RunYearSchedule a maker; once book, year and selection are
 * known, the maker returns a ScheduleSpec. The shared printer then calls the spec's functions:
 * heading for a new page, detail for an asset, totals for a group or the report. The amounts from
 * detail and the figures in the totals must keep the same order, because the printer adds them by
 * position.
 */
#include "assets/fapf.h"

#include <string>
#include <vector>

#include "assets/fads.h"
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

constexpr const char* kTitle = "Pro Forma Depreciation Schedule";
constexpr const char* kDetail =
    "\\    \\  \\                       \\ \\      \\###.#  ########.##- ########.##- ########.##- ########.##- "
    "########.##- ########.##-  ##";
// Also serves as totals_picture, from which the printer works out where to rule above the totals,
// so its columns must stay in line with those of kDetail.
constexpr const char* kTotals1 =
    "TOTALS                                          #########.##-#########.##-#########.##-#########.##-"
    "#########.##-#########.##-";
constexpr const char* kTotals2 = "NUMBER OF ASSETS: #####";

std::vector<std::string> Heading(const std::string& year_end, std::string_view group, GroupKind kind) {
  // "CLASS:  EQUIP" / "RECOVERY PERIOD:  5 YEAR PERSONAL": the label and two blanks.
  std::string text(group);
  const std::size_t colon = text.find(": ");
  if (colon != std::string::npos) text.insert(colon + 1, " ");
  std::string line(132, ' ');
  line.replace(0, text.size(), text);
  const std::string ending = "FOR FISCAL YEAR ENDING " + year_end;
  // The words take 23 characters and the date 8, so the text fills columns 97 to 127 of the 132.
  line.replace(97, ending.size(), ending);
  return {
      runtime::TrimRight(line),
      "",
      std::string(kind == GroupKind::kRecovery ? "-----------ASSET/CLASS-----------" : "--------------ASSET--------------") +
          "   ACQ    LF/                --------------------DEPRECIATION EXPENSE BY PERIOD------------------",
      "CODE           DESCRIPTION          DATE   METH  DEPR BASIS     WEEKLY       MONTHLY     QUARTERLY   "
      "SEMI-ANNUAL    ANNUAL      MO",
      "------  ------------------------- -------- ----- -----------  -----------  -----------  -----------  "
      "-----------  -----------   --",
  };
}

// The functions in the spec keep references to fa and tax, so both must outlive it; year_end is
// captured by value because it ends with this call.
ScheduleSpec ProFormaSpec(FAState& fa, int book, const std::string& suffix, int year, const DepreciationTaxFile& tax) {
  ScheduleSpec spec;
  spec.title = std::string(kTitle) + suffix;
  spec.heading_title = "PRO FORMA DEPRECIATION SCHEDULE" + suffix;
  spec.book = book;
  spec.recovery_groups = book == kTaxBook;
  spec.totals_picture = kTotals1;
  // With a fiscal year ending in June, 1994 gives 06/30/94.
  const std::string year_end = FiscalYearOf(year, fa.Options.FiscalEndMonth).EndTextAfter(12);
  spec.heading = [year_end](std::string_view group, GroupKind kind) { return Heading(year_end, group, kind); };
  spec.detail = [&fa, book, year, &tax](const AssetRecord& asset, const AssetClass& cls,
                                         GroupKind kind) -> std::optional<ScheduleLines> {
    const DepreciationValues v = ComputeAssetDepreciation({asset, book, fa.Options, fa.Classes, tax});
    // Years starts at the fiscal year of placing in service: placed in 1990 and printed for 1994
    // is entry 4. An index outside the table or a zero amount leaves the asset out.
    const int index = year - v.PlacedFiscalYear;
    if (index < 0 || index >= kYearTableLength || v.Years[static_cast<std::size_t>(index)] == 0) return std::nullopt;
    InterimChoice whole_year;
    whole_year.book = book;
    whole_year.months = 12;
    whole_year.year = year;
    // The basis and the months as the interim schedule gives them for twelve months.
    const std::optional<InterimValues> values = InterimLineValues(asset, v, whole_year, fa.Options.FiscalEndMonth);
    if (!values) return std::nullopt;
    const ProFormaSplit split = SplitYearAmount(v.Years[static_cast<std::size_t>(index)]);
    const BookBlock& b = asset.Books[static_cast<std::size_t>(book)];
    const double life = b.RecoveryPeriod > 0 ? b.RecoveryPeriod : b.Life();
    std::string class_text =
        kind == GroupKind::kClass && book == kTaxBook ? std::string() : cls.Code + "  " + cls.Description;
    // Padded to 42 characters even when blank, so that the method lands under the life of the line
    // above.
    class_text.resize(42, ' ');
    ScheduleLines lines;
    lines.lines.push_back(runtime::FormatUsing(
        kDetail, {asset.AssetCode, asset.Description, runtime::DateToText(asset.PlacedInService), life, values->basis,
                  split.weekly, split.monthly, split.quarterly, split.semi_annual, split.annual,
                  std::int32_t{values->months}}));
    lines.lines.push_back(class_text + MethodText(b));
    lines.amounts = {values->basis, split.weekly, split.monthly, split.quarterly, split.semi_annual, split.annual};
    return lines;
  };
  spec.totals = [](const std::vector<double>& t, int count) {
    const auto at = [&](std::size_t i) { return i < t.size() ? t[i] : 0.0; };
    return std::vector<std::string>{
        runtime::FormatUsing(kTotals1, {at(0), at(1), at(2), at(3), at(4), at(5)}),
        runtime::FormatUsing(kTotals2, {std::int32_t{count}}),
    };
  };
  return spec;
}

}  // namespace

// Each part is rounded from the annual amount by itself, so the parts need not add up to it:
// 1000.00 gives 83.33 a month, and twelve of those make 999.96.
ProFormaSplit SplitYearAmount(double annual) {
  ProFormaSplit s;
  s.annual = annual;
  s.semi_annual = RoundCents(annual / 2);
  s.quarterly = RoundCents(annual / 4);
  s.monthly = RoundCents(annual / 12);
  s.weekly = RoundCents(annual / 52);
  return s;
}

void ProFormaSchedule(FAState& fa) {
  // The true refuses years that are not after the current fiscal year.
  RunYearSchedule(fa, true, [&fa](int book, const std::string& suffix, int year, const DepreciationTaxFile& tax) {
    return ProFormaSpec(fa, book, suffix, year, tax);
  });
}

}  // namespace assets
