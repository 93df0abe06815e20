/*
 * Builds and prints the asset acquisition and disposition schedules, which run through one path
 * and differ in their title and in the date that decides whether an asset belongs. RunSupporting
 * loads the tax file, starts the report and then loops: fiscal year, class range, and a
 * ScheduleSpec handed to PrintScheduleStep. The callbacks in that spec supply the heading, the
 * lines of an asset and the totals. The detail and totals callbacks are tied together by the order
 * of the amounts vector, so a change in one must be matched in the other.
 */
#include "assets/fass.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "assets/farptcm1.h"

namespace assets {

namespace {

// The first 62 columns hold the fields of the asset itself, from its code to its sales price; the
// columns after them hold the fields of one book. The blanking of later books' lines relies on
// that width.
constexpr const char* kDetail1 =
    "\\    \\  \\                       \\  ##   \\      \\  ########.##- \\ \\    \\   \\  ###.#      ##   "
    "########.##- ########.##- ########.##-";
// The second line after its first 36 columns (serial number or the
// vendor or location).
constexpr const char* kDetail2Tail =
    "!   \\      \\                        ###      #    ####   ########.##- ########.##-";
constexpr const char* kTotals1 =
    "TOTALS                                           #########.##- \\ \\                          #########.##-#########.##-#########.##-";
constexpr const char* kTotals2 =
    "                                                                                            #########.##-#########.##-";
constexpr const char* kCount = "NUMBER OF ASSETS: #####";
constexpr const char* kBookNames[] = {"TAX", "FIN", "OPT"};

// The order here is both the print order and the order of the amounts, so the tax book must stay
// first. Each number also serves as index into asset.Books and kBookNames.
std::vector<int> BooksInUse(const FAState& fa) {
  std::vector<int> books = {kTaxBook, kFinancialBook};
  if (fa.Options.OptionalBookInUse == 'Y') books.push_back(kOptionalBook);
  return books;
}

// Cuts as well as pads: a vendor of 20 characters keeps 15, so the columns after it stay in place.
std::string Fixed(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string DateOrBlank(std::int16_t day) { return day == kNotDisposed ? std::string(8, ' ') : runtime::DateToText(day); }

struct Choice {
  bool disposition = false;
  int year = 0;  // four digits
};

// Each replace puts in as many characters as it takes out, which keeps the line at 132 columns.
// The date is centred, so one of 8 characters starts at offset (132 - 8) / 2 = 62, and the period
// ends flush right. The date and period are laid over the group text, so an overlong group loses
// its overlapped part.
std::vector<std::string> Heading(const FAState& fa, const Choice& c, std::string_view group) {
  const FiscalYear fy = FiscalYearOf(c.year, fa.Options.FiscalEndMonth);
  std::string line(132, ' ');
  line.replace(0, group.size(), group);
  const std::string& date = fa.Selection.ReportDateText;
  line.replace((132 - date.size()) / 2, date.size(), date);
  const std::string period = "FOR FISCAL YEAR ENDING " + fy.EndTextAfter(12);
  line.replace(132 - period.size(), period.size(), period);
  return {
      runtime::TrimRight(line),
      "",
      "--------------ASSET-------------- DEPT  ACQ/DIS                      METHOD/   LIFE/ OPT REC  ORIG COST/    "
      "SEC 179/",
      " CODE     DESCRIPTION/SERIAL NO   N/U    DATE     SALES PRICE  BOOK  ITC RATE  TEFRA SW ST-L  ACCUM DEP    "
      "TEFRA ADJ   SALVAGE VAL",
      "------  -------------------------  --   --------  -----------  ---    -----     --    ----   -----------  "
      "-----------  -----------",
  };
}

// The callbacks copy the choice and the book list but hold fa and tax by reference, so both must
// outlive the returned spec.
ScheduleSpec SupportingSpec(FAState& fa, const Choice& c, const DepreciationTaxFile& tax) {
  ScheduleSpec spec;
  spec.title = c.disposition ? "Asset Disposition Schedule" : "Asset Acquisition Schedule";
  spec.book = kTaxBook;
  spec.recovery_groups = false;
  spec.totals_picture = kTotals1;
  const std::vector<int> books = BooksInUse(fa);
  spec.heading = [&fa, c](std::string_view group, GroupKind) { return Heading(fa, c, group); };
  spec.detail = [&fa, c, &tax, books](const AssetRecord& asset, const AssetClass&,
                                       GroupKind) -> std::optional<ScheduleLines> {
    const int day = c.disposition ? asset.DisposalDate : asset.PlacedInService;
    // This test comes before the fiscal-year test because an asset still held carries the
    // kNotDisposed marker in DisposalDate, not a day to compare.
    if (c.disposition && !asset.Disposed()) return std::nullopt;
    if (!InFiscalYear(day, c.year, fa.Options.FiscalEndMonth)) return std::nullopt;
    ScheduleLines out;
    out.amounts.push_back(asset.SalesPrice);
    for (int book : books) {
      const BookBlock& b = asset.Books[static_cast<std::size_t>(book)];
      const DepreciationValues v = ComputeAssetDepreciation({asset, book, fa.Options, fa.Classes, tax});
      // Counts fiscal years from placement through the chosen one, both included: placed in 1984
      // and reported for 1986 gives 1986 - 1984 + 1 = 3. Zero or less means the asset was placed
      // later, and accumulated depreciation is then 0. The cap at kYearTableLength keeps the sum
      // inside the year table.
      const int through = c.year - v.PlacedFiscalYear + 1;
      const double accumulated = through > 0 ? RoundCents(SumBefore(v, std::min(through, kYearTableLength))) : 0.0;
      const bool first = book == kTaxBook;
      out.lines.push_back(runtime::FormatUsing(
          kDetail1,
          {first ? asset.AssetCode : std::string(6, ' '), first ? asset.Description : std::string(25, ' '),
           std::int32_t{first ? asset.Department : 0}, first ? runtime::DateToText(asset.PlacedInService) : std::string(8, ' '),
           first ? asset.SalesPrice : 0.0, std::string(kBookNames[book]), MethodText(b), b.Life(),
           std::int32_t{b.RecoveryPeriod}, b.Cost, b.Section179, b.Salvage}));
      std::string lead;
      if (book == kTaxBook) {
        lead = "        " + Fixed(asset.SerialNumber, 10);
      } else if (book == kFinancialBook) {
        lead = "        VENDOR    " + Fixed(asset.Vendor, 15);
      } else {
        lead = "        LOCATION  " + Fixed(asset.Location, 8);
      }
      // Brings each of the three leads to 36 columns so that the tail picture starts at the same
      // place whichever book is printed.
      lead = Fixed(lead, 36);
      out.lines.push_back(runtime::TrimRight(
          lead + runtime::FormatUsing(kDetail2Tail, {std::string(1, first ? asset.NewUsed : ' '),
                                                    first ? DateOrBlank(asset.DisposalDate) : std::string(8, ' '),
                                                    std::int32_t{b.ItcRate}, std::int32_t{b.TefraCode},
                                                    std::int32_t{b.SwitchYear}, accumulated, b.TefraAdjustment})));
      // Amounts run as the sales price once, then five per book in this order. With three books
      // that makes 1 + 5 * 3 = 16 entries, and the totals callback finds its figures by these
      // positions.
      out.amounts.insert(out.amounts.end(), {b.Cost, b.Section179, b.Salvage, accumulated, b.TefraAdjustment});
    }
    // The amounts of the first lines print with blank zeros for the later
    // books' asset columns: take those fields out of the lines.
    for (std::size_t i = 2; i < out.lines.size(); i += 2) {
      std::string& l = out.lines[i];
      // Each book adds two lines, so indexes 2 and 4 are the first lines of the second and third
      // books. Without this the zero department and sales price passed for them would appear as
      // figures.
      l.replace(0, 62, std::string(62, ' '));
    }
    return out;
  };
  spec.totals = [books](const std::vector<double>& t, int count) {
    // Reads 0 past the end, so a totals vector shorter than the layout still prints.
    const auto at = [&](std::size_t i) { return i < t.size() ? t[i] : 0.0; };
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < books.size(); ++k) {
      // Skips the sales price and the five amounts of each earlier book: the second book starts at
      // 1 + 5 * 1 = 6, its accumulated depreciation at 9 and its TEFRA adjustment at 10.
      const std::size_t base = 1 + 5 * k;
      std::string first = runtime::FormatUsing(
          kTotals1, {k == 0 ? at(0) : 0.0, std::string(kBookNames[books[k]]), at(base), at(base + 1), at(base + 2)});
      if (k > 0) first.replace(0, 62, std::string(62, ' '));
      lines.push_back(first);
      lines.push_back(runtime::FormatUsing(kTotals2, {at(base + 3), at(base + 4)}));
    }
    lines.push_back(runtime::FormatUsing(kCount, {std::int32_t{count}}));
    return lines;
  };
  return spec;
}

// The tax file is loaded before the report starts, so a failed load leaves no report to end. It
// lives here because the spec built in each pass refers to it.
void RunSupporting(FAState& fa, bool disposition) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  DepreciationTaxFile tax;
  if (!LoadScheduleTaxFile(fa, tax)) return;
  if (!StartScheduleReport(fa)) return;
  bool report_open = true;
  // The flag keeps the trailer from being written when the report is no longer open.
  const auto close = [&] {
    if (report_open) runtime::ReportTrailer(rt, 35);
    report_open = false;
  };
  Choice c;
  c.disposition = disposition;
  int page = 0;
  for (;;) {
    if (!AskScheduleFiscalYear(fa, c.year)) return close();
    // A nonzero result goes back to the fiscal-year question with the report left as it is.
    if (SelectClassRange(fa) != 0) continue;
    // A run over all classes starts its page count again, while a chosen range carries on from the
    // page reached before.
    if (fa.Selection.AllClasses) page = 0;
    if (PrintScheduleStep(fa, "[M1901S20KH]REPORT PRINTING...<>", report_open, page,
                          [&] { return SupportingSpec(fa, c, tax); }) != PrintStepEnd::kAgain) {
      return;
    }
  }
}

}  // namespace

// Both ends count as inside: a day equal to the start or to the end after month 12 is accepted.
bool InFiscalYear(int day, int year, int fiscal_end_month) {
  const FiscalYear fy = FiscalYearOf(year, fiscal_end_month);
  return day >= fy.start && day <= fy.EndAfter(12);
}

// Yes to the first question gives the year after CurrentFiscalYear, and yes to the second gives
// CurrentFiscalYear itself: with 1985 the results are 1986 and 1985. Two refusals start the
// questions again. The year is written only when the result is true.
bool AskScheduleFiscalYear(FAState& fa, int& year, const FiscalYearPrompts& prompts) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  const int current = CurrentFiscalYear(fa);
  for (;;) {
    std::int16_t shown = NextFiscalYear(fa);
    runtime::FieldListInput(rt, prompts.current, {&shown});
    std::string answer = "N";
    runtime::FieldListInput(rt, prompts.current_answer, {&answer});
    if (rt.InputKeyCode != 0) return false;
    if (answer == "Y") {
      year = current + 1;
      return true;
    }
    std::int16_t previous = static_cast<std::int16_t>(current % 100);
    runtime::FieldListInput(rt, prompts.previous, {&previous});
    answer = "Y";
    runtime::FieldListInput(rt, prompts.previous_answer, {&answer});
    // Leaving the second question returns to the first; only leaving the first ends the choice.
    if (rt.InputKeyCode != 0) {
      runtime::ShowScript(rt, prompts.clear_previous);
      continue;
    }
    if (answer == "Y") {
      year = current;
      return true;
    }
    runtime::ShowScript(rt, prompts.clear_previous);
  }
}

void AcquisitionSchedule(FAState& fa) { RunSupporting(fa, false); }
void DispositionSchedule(FAState& fa) { RunSupporting(fa, true); }

}  // namespace assets
