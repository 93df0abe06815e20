/*
 * Prints a schedule that sets the tax or optional book beside the financial book, asset by asset,
 * with a total of each money column. TimingDifferences loads the tax tables, starts the report,
 * lets ComparedBookOf and perhaps the user settle the book, then hands PrintSchedule a
 * ScheduleSpec. That spec is a bundle of callbacks built by TimingSpec, which supply the headings,
 * the lines and amounts of an asset, and the totals. The tax file and the FAState are captured by
 * reference, so both have to outlive the printing.
 */
#include "assets/fatd.h"

#include <string>
#include <vector>

#include "assets/farptcm1.h"
#include "assets/fasched.h"
#include "runtime/field_input.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace assets {

namespace {

constexpr const char* kTitle = "Cumulative Timing Differences";
// Takes eleven values in the order the detail callback passes them: code, description, method and
// life for each book, then five amounts. A column added here needs its value at the same place
// there, and a money column also a place in kTotals.
constexpr const char* kDetail =
    "\\    \\   \\                       \\  \\   \\###.# \\   \\###.#  ########.##-  ########.##-  ########.##-  "
    "########.##-  ########.##-";
constexpr const char* kTotals =
    "TOTALS                                                    #########.##- #########.##- #########.##- "
    "#########.##- #########.##- ";
constexpr const char* kCount = "NUMBER OF ASSETS: #####";

// A recovery period above 0 takes precedence; otherwise the block's own Life() is shown.
double LifeShown(const BookBlock& b) { return b.RecoveryPeriod > 0 ? b.RecoveryPeriod : b.Life(); }

std::vector<std::string> Heading(const FAState& fa, int year, const std::string& book_name, std::string_view group) {
  const FiscalYear fy = FiscalYearOf(year, fa.Options.FiscalEndMonth);
  return {
      runtime::TrimRight(runtime::FormatUsing(
          "       \\                       \\         \\                                       \\ - \\ \\         "
          "FOR FISCAL YEAR ENDING \\       \\",
          {fa.Selection.ReportDateText, std::string(group), book_name, fy.EndTextAfter(12)})),
      "",
      runtime::FormatUsing("---------------ASSET--------------  ---\\ \\---  ---FIN---   ---\\ \\----    ---FIN----    "
                           "---\\ \\----    ---FIN----    --TIMING--",
                           {book_name, book_name, book_name}),
      "CODE            DESCRIPTION         METH   LF  METH   LF   DEPR BASIS    DEPR BASIS     ACCUM DEP     ACCUM "
      "DEP    DIFFERENCE",
      "------   -------------------------  -----  --  -----  --   -----------   -----------   -----------   "
      "-----------   -----------",
  };
}

// The T/O question; false when the user left it.
bool AskComparedBook(FAState& fa, int& book) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  std::string answer = " ";
  for (;;) {
    runtime::FieldListInput(rt, "[M0201KLM0301L]COMPARE TAX OR OPTIONAL TO FINANCIAL (T/O)<C{!}034501077>", {&answer});
    if (rt.InputKeyCode != 0) return false;
    // Only a capital T or O in the first position is accepted; an empty or different answer asks
    // again. Leaving the question returns before book is assigned, so the caller's value stands.
    if (answer.empty() || (answer[0] != 'T' && answer[0] != 'O')) continue;
    book = answer[0] == 'T' ? kTaxBook : kOptionalBook;
    return true;
  }
}

ScheduleSpec TimingSpec(FAState& fa, int book, int year, const DepreciationTaxFile& tax) {
  const std::string book_name = book == kTaxBook ? "TAX" : "OPT";
  ScheduleSpec spec;
  spec.title = kTitle;
  spec.heading_title = "SCHEDULE OF CUMULATIVE TIMING DIFFERENCES";
  spec.book = book;
  spec.totals_picture = kTotals;
  // The book name is captured by value because the local string is gone by the time the callback
  // runs; fa stays a reference.
  spec.heading = [&fa, year, book_name](std::string_view group, GroupKind) { return Heading(fa, year, book_name, group); };
  spec.detail = [&fa, book, year, &tax](const AssetRecord& asset, const AssetClass& cls,
                                         GroupKind) -> std::optional<ScheduleLines> {
    if (cls.Type == 'L') return std::nullopt;  // land is not depreciated
    const BookBlock& compared = asset.Books[static_cast<std::size_t>(book)];
    const BookBlock& financial = asset.Books[kFinancialBook];
    const DepreciationValues vc = ComputeAssetDepreciation({asset, book, fa.Options, fa.Classes, tax});
    const DepreciationValues vf = ComputeAssetDepreciation({asset, kFinancialBook, fa.Options, fa.Classes, tax});
    // The basis still open at the start of the year: the years before this one are taken off, not
    // this one. For an asset placed in 2018 and a schedule for 2020 the count is 2, so 2018 and
    // 2019 are subtracted.
    const auto basis = [year](const BookBlock& b, const DepreciationValues& v) {
      return RoundCents(DepreciableBasis(b, year) - SumBefore(v, year - v.PlacedFiscalYear));
    };
    const double basis_c = basis(compared, vc), basis_f = basis(financial, vf);
    const double acc_c = TimingAccumulated(compared, vc, year), acc_f = TimingAccumulated(financial, vf, year);
    // Positive when the compared book has accumulated more than the financial one: 5,000.00
    // against 3,200.00 gives 1,800.00.
    const double difference = RoundCents(acc_c - acc_f);
    ScheduleLines out;
    out.lines.push_back(runtime::FormatUsing(
        kDetail, {asset.AssetCode, asset.Description, MethodText(compared), LifeShown(compared), MethodText(financial),
                  LifeShown(financial), basis_c, basis_f, acc_c, acc_f, difference}));
    out.lines.push_back(runtime::TrimRight("         " + cls.Code + "  " + cls.Description));
    // Same order as the five money columns of kTotals, since the totals callback picks them by
    // index.
    out.amounts = {basis_c, basis_f, acc_c, acc_f, difference};
    return out;
  };
  spec.totals = [](const std::vector<double>& t, int count) {
    // A missing sum counts as 0, so an empty total vector still fills the whole picture.
    const auto at = [&](std::size_t i) { return i < t.size() ? t[i] : 0.0; };
    return std::vector<std::string>{runtime::FormatUsing(kTotals, {at(0), at(1), at(2), at(3), at(4)}),
                                    runtime::FormatUsing(kCount, {std::int32_t{count}})};
  };
  return spec;
}

}  // namespace

double TimingAccumulated(const BookBlock& book, const DepreciationValues& v, int year) {
  if (book.Accumulated > 0) return RoundCents(book.Accumulated);
  // Counts the placed year itself: placed in 2019 and asked for 2021 gives 3 years. An asset
  // placed after the year gives 0 or less and has nothing accumulated.
  const int through = year - v.PlacedFiscalYear + 1;
  return through > 0 ? SumBefore(v, through) : 0.0;
}

ComparedBook ComparedBookOf(const FaOptions& o) {
  const bool optional_book = o.OptionalBookInUse == 'Y';
  // The two switches are tested first, because with both set the user is never asked, even when
  // the optional book is in use.
  if (o.TimingSwitch1 == 'Y' && o.TimingSwitch2 == 'Y') return optional_book ? ComparedBook::kOptional : ComparedBook::kNone;
  return optional_book ? ComparedBook::kAsk : ComparedBook::kTax;
}

void TimingDifferences(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  DepreciationTaxFile tax;
  // A failed load or start returns without the trailer; once the report has started, the early
  // exits below go through ReportTrailer.
  if (!LoadScheduleTaxFile(fa, tax)) return;
  if (!StartScheduleReport(fa)) return;
  const ComparedBook which = ComparedBookOf(fa.Options);
  if (which == ComparedBook::kNone) {
    ShowFaMessage(fa, "NO TIMING DIFFERENCES");
    return runtime::ReportTrailer(rt, 35);
  }
  const bool ask = which == ComparedBook::kAsk;
  int book = which == ComparedBook::kOptional ? kOptionalBook : kTaxBook;
  const int year = CurrentFiscalYear(fa);
  int page = 0;
  for (;;) {
    if (ask && !AskComparedBook(fa, book)) return runtime::ReportTrailer(rt, 35);
    if (SelectClassRange(fa) != 0) {
      // Leaving the class range goes back one step. With a T/O question that step is the question
      // itself; without one there is nothing to go back to and the report ends.
      if (!ask) return runtime::ReportTrailer(rt, 35);
      continue;
    }
    page = 0;
    runtime::ShowScript(rt, "[M1901S20KH]REPORT PRINTING...<>");
    PrintSchedule(fa, TimingSpec(fa, book, year, tax), page);
    runtime::ShowScript(rt, "[M1901K]<>");
    return;
  }
}

}  // namespace assets
