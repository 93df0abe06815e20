/*
 * Prints the interim depreciation schedule, the charge on each asset for the first months of a
 * fiscal year. InterimSchedule asks for book, months, year, class range and list mode in a loop of
 * steps that can go back, then gives PrintScheduleStep a spec built from the answers. The spec's
 * detail function computes an asset's depreciation, has InterimLineValues cut it to the period and
 * formats two lines; an asset without values is left out.
 */
#include "assets/fads.h"

#include <string>
#include <vector>

#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/numbers.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "assets/farptcm1.h"

namespace assets {

namespace {

constexpr const char* kTitle = "Interim Depreciation Schedule";
// A text field runs from one backslash to the next and includes both, six characters for the asset
// code. The widths match the rules in Heading and the fields follow the argument order in
// InterimSpec, so the three change together.
constexpr const char* kDetail1 =
    "\\    \\  \\                       \\  \\      \\  ########.##- \\\\ ########.##-   ###.# \\   \\  "
    "########.##- ########.##- ########.##- ##";
constexpr const char* kDetail2 = "\\                               \\            ########.##-    ########.##-";
constexpr const char* kTotals1 =
    "TOTALS                                      #########.##-   #########.##-               "
    "#########.##-#########.##-#########.##-";
constexpr const char* kTotals2 = "NUMBER OF ASSETS: #####                     #########.##-   #########.##-";

int CalendarMonth(int day) { return runtime::DayNumberToCivil(static_cast<std::int16_t>(day)).month; }

std::vector<std::string> Heading(const FAState& fa, const InterimChoice& c, std::string_view group, GroupKind kind) {
  const FiscalYear fy = FiscalYearOf(c.year, fa.Options.FiscalEndMonth);
  // The parts are laid over 132 blanks: the group at the left, the date centred (20 characters
  // start at 56) and the period from 97. For 12 months the fixed words of the period take 25
  // characters, which leaves 10 for its end date.
  std::string line(132, ' ');
  line.replace(0, group.size(), group);
  const std::string& date = fa.Selection.ReportDateText;
  line.replace((132 - date.size()) / 2, date.size(), date);
  const std::string period = "FOR THE " + std::to_string(c.months) + " MONTHS ENDING " + fy.EndTextAfter(c.months);
  line.replace(97, period.size(), period);
  return {
      runtime::TrimRight(line),
      "",
      std::string(kind == GroupKind::kRecovery ? "-----------ASSET/CLASS-----------" : "--------------ASSET--------------") +
          "    ACQ     ORIG COST/   N/  SECT 179/       --------------------DEPRECIATION--------------------",
      "CODE           DESCRIPTION           DATE    SALVAGE VAL  U   TEFRA ADJ       LF  METH   DEPR BASIS     "
      "EXPENSE    ACCUMULATED  MO",
      "------  -------------------------  --------  -----------  -  -----------      --  -----  -----------  "
      "-----------  -----------  --",
  };
}

}  // namespace

// Gives no values for an asset placed after the period, disposed of before the year began or
// outside the year table. A disposal after the period's end does not count as one in the period.
std::optional<InterimValues> InterimLineValues(const AssetRecord& asset, const DepreciationValues& v,
                                               const InterimChoice& c, int fiscal_end_month) {
  const FiscalYear fy = FiscalYearOf(c.year, fiscal_end_month);
  const int period_end = fy.EndAfter(c.months);
  const int year_end = fy.EndAfter(12);
  const int placed = asset.PlacedInService;
  const int index = c.year - v.PlacedFiscalYear;
  if (placed > period_end) return std::nullopt;
  if (asset.Disposed() && asset.DisposalDate < fy.start) return std::nullopt;
  if (index < 0 || index >= kYearTableLength) return std::nullopt;
  const double amount = v.Years[static_cast<std::size_t>(index)];
  // This tests the whole year's amount, before it is cut to the period.
  if (c.current_expense_only && amount == 0) return std::nullopt;

  const bool disposed_in = asset.Disposed() && asset.DisposalDate >= fy.start && asset.DisposalDate <= period_end;
  const bool placed_before = placed < fy.start;
  InterimValues out;
  double expense = 0;
  if (disposed_in) {
    expense = amount;
  } else if (placed_before) {
    // By months: 6 of 12 with an amount of 1200 gives 600.
    expense = amount * c.months / 12;
  } else {
    // By days, both ends counted: placed on 1 July, with the period ending 30 September and the
    // year 31 December, 92 of 184 days turn 1000 into 500.
    expense = amount * (period_end - placed + 1) / (year_end - placed + 1);
  }
  const double before = SumBefore(v, index);
  out.expense = RoundCents(expense);
  // Adds the rounded expense, not the raw one, so the total follows the figure printed beside it.
  out.accumulated = RoundCents(before + out.expense);
  out.basis = RoundCents(DepreciableBasis(asset.Books[static_cast<std::size_t>(c.book)], c.year) - before);

  const int disposal_month = asset.Disposed() ? CalendarMonth(asset.DisposalDate) : 0;
  int months = 0;
  // The month of placing counts and the month of disposal does not. A year starting in July with a
  // disposal in February gives 2 - 7 = -5, raised by 12 to 7 below.
  if (placed_before) {
    months = disposed_in ? disposal_month - fy.start_month : c.months;
  } else if (disposed_in) {
    months = disposal_month - CalendarMonth(placed);
  } else {
    months = fy.Months(c.months) - CalendarMonth(placed) + 1;
    // If fy.Months gives 6 and the asset was placed in July, 6 - 7 + 1 = 0 stands for twelve
    // months. A disposal in the month of placing keeps its 0.
    if (months == 0) months = 12;
  }
  if (months < 0) months += 12;
  out.months = months;
  return out;
}

namespace {

// The stored functions refer to fa and tax, which must outlive the spec, but hold their own copy
// of the choices, so later answers do not alter a spec already built.
ScheduleSpec InterimSpec(FAState& fa, const InterimChoice& c, const DepreciationTaxFile& tax) {
  ScheduleSpec spec;
  spec.title = std::string(kTitle) + (c.book == kTaxBook ? " - TAX" : c.book == kFinancialBook ? " - FIN" : " - OPT");
  spec.book = c.book;
  spec.recovery_groups = c.book == kTaxBook;
  spec.totals_picture = kTotals1;
  spec.heading = [&fa, c](std::string_view group, GroupKind kind) { return Heading(fa, c, group, kind); };
  spec.detail = [&fa, c, &tax](const AssetRecord& asset, const AssetClass& cls,
                                GroupKind kind) -> std::optional<ScheduleLines> {
    const DepreciationValues v = ComputeAssetDepreciation({asset, c.book, fa.Options, fa.Classes, tax});
    const std::optional<InterimValues> values = InterimLineValues(asset, v, c, fa.Options.FiscalEndMonth);
    if (!values) return std::nullopt;
    const BookBlock& b = asset.Books[static_cast<std::size_t>(c.book)];
    const std::string new_used(1, asset.NewUsed);
    const std::string class_text =
        kind == GroupKind::kClass && c.book == kTaxBook ? std::string() : cls.Code + "  " + cls.Description;
    ScheduleLines lines;
    lines.lines.push_back(runtime::FormatUsing(
        kDetail1, {asset.AssetCode, asset.Description, runtime::DateToText(asset.PlacedInService), b.Cost, new_used,
                   b.Section179, b.Life(), MethodText(b), values->basis, values->expense, values->accumulated,
                   std::int32_t{values->months}}));
    lines.lines.push_back(runtime::FormatUsing(kDetail2, {class_text, b.Salvage, b.TefraAdjustment}));
    // The order is fixed by spec.totals, which prints 0 to 4 on its first line and 5 and 6 on its
    // second.
    lines.amounts = {b.Cost, b.Section179, values->basis, values->expense, values->accumulated, b.Salvage,
                     b.TefraAdjustment};
    return lines;
  };
  spec.totals = [](const std::vector<double>& t, int count) {
    const auto at = [&](std::size_t i) { return i < t.size() ? t[i] : 0.0; };
    return std::vector<std::string>{
        runtime::FormatUsing(kTotals1, {at(0), at(1), at(2), at(3), at(4)}),
        runtime::FormatUsing(kTotals2, {std::int32_t{count}, at(5), at(6)}),
    };
  };
  return spec;
}

bool Accepts(int k) { return k == 9 || k == 13 || k == 336; }

}  // namespace

void InterimSchedule(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  DepreciationTaxFile tax;
  // Loaded before the report is started, so a failure here leaves no report to close.
  if (!LoadScheduleTaxFile(fa, tax)) return;
  if (!StartScheduleReport(fa)) return;
  bool report_open = true;
  const auto close = [&] {
    if (report_open) runtime::ReportTrailer(rt, 35);
    report_open = false;
  };
  ShowCurrentDepreciationYear(fa);
  InterimChoice c;
  std::string suffix;
  std::int16_t months = 12;
  std::int16_t year = NextFiscalYear(fa);
  std::string mode = "A";
  int page = 0;
  enum class Step { kBook, kMonths, kYear, kSelect, kMode, kPrint } step = Step::kBook;
  for (;;) {
    switch (step) {
      case Step::kBook:
        if (!AskScheduleBook(fa, c.book, suffix)) return close();
        step = Step::kMonths;
        break;
      case Step::kMonths:
        runtime::FieldListInput(rt, "[M0601KL]NUMBER OF MONTHS.........................................:[H]<N{!}006002070>",
                                {&months});
        if (rt.InputKeyCode != 0) {
          step = Step::kBook;
          break;
        }
        if (!Accepts(rt.LastKey)) break;
        if (months < 1 || months > 12) {
          ShowFaMessage(fa, "Invalid Number of months");
          break;
        }
        c.months = months;
        step = Step::kYear;
        break;
      case Step::kYear:
        runtime::FieldListInput(rt, "[M0801KL]DEPRECIATION YEAR........................................:[H]<N{!}006002071>",
                                {&year});
        if (rt.InputKeyCode != 0) {
          step = Step::kMonths;
          break;
        }
        // Unlike a wrong number of months, a year outside 0 to 99 brings no message; the prompt
        // simply comes again.
        if (!Accepts(rt.LastKey) || year < 0 || year > 99) break;
        c.year = FourDigitYear(year);
        step = Step::kSelect;
        break;
      case Step::kSelect:
        if (SelectClassRange(fa) != 0) {
          step = Step::kYear;
          break;
        }
        // A class range keeps the page number left by the print before it; choosing all classes
        // starts again from 0.
        if (fa.Selection.AllClasses) page = 0;
        step = Step::kMode;
        break;
      case Step::kMode:
        runtime::FieldListInput(
            rt, "[M1601KL]LIST [H]A[L]LL ASSETS OR JUST ASSETS WITH [H]C[L]URRENT EXPENSE (A/C):[H]<C006001>", {&mode});
        if (rt.InputKeyCode != 0) {
          step = Step::kSelect;
          break;
        }
        if (mode.empty() || (mode[0] != 'A' && mode[0] != 'C')) break;
        c.current_expense_only = mode[0] == 'C';
        step = Step::kPrint;
        break;
      case Step::kPrint:
        // The spec is built only when it is asked for, from the answers as they then stand. After
        // kAgain the book, months and year are kept and the class range is asked again.
        if (PrintScheduleStep(fa, "[M1901KM1920H]REPORT PRINTING......<>", report_open, page,
                              [&] { return InterimSpec(fa, c, tax); }) != PrintStepEnd::kAgain) {
          return;
        }
        step = Step::kSelect;
        break;
    }
  }
}

}  // namespace assets
