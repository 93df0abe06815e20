/*
 * Lists the investment credit to be paid back on assets disposed of in a fiscal year.
 * ItcRecaptureSchedule moves through book, months, year and print as steps, each of which can fall
 * back to the one before. RecaptureSpec turns the answers into callbacks for the schedule printer,
 * and its detail callback combines the credit from InvestmentCredit with the percentage that
 * RecapturePercent reads from the tax file for the years held. The page counter and the
 * open-report flag live across the steps, so several schedules can go into one report.
 */
#include "assets/fair.h"

#include <algorithm>
#include <string>
#include <vector>

#include "assets/fait.h"
#include "assets/farptcm1.h"
#include "assets/fasched.h"
#include "assets/fass.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "runtime/value_codec.h"

namespace assets {

namespace {

constexpr const char* kDetail =
    "\\    \\  \\                       \\   \\      \\    \\      \\ ###.# ###.#   ########.##-   ###    "
    "########.##-   ###.##    ########.##-";
// The label field is 13 characters wide, just enough for "REPORT TOTALS".
constexpr const char* kTotals =
    "\\           \\                                                          ########.##-          ########.##-"
    "             ########.##-";

std::vector<std::string> Heading(const FAState& fa, int year, std::string_view group) {
  const FiscalYear fy = FiscalYearOf(year, fa.Options.FiscalEndMonth);
  return {
      GroupDateLine(group, fa.Selection.ReportDateText, "FOR FISCAL YEAR ENDING " + fy.EndTextAfter(12)),
      "",
      "----------ASSET------------------     ACQ         DIS      --LIFE--     UNADJUSTED    ITC        TAX         "
      "RECAP        ITC",
      " CODE          DESCRIPTION            DATE        DATE     EST  ACT        BASIS      RATE      CREDIT       "
      "RATE      RECAPTURE",
      "------  -------------------------   --------    --------    --  --     -----------    ---    -----------    "
      "------    -----------",
  };
}

struct Choice {
  int book = kTaxBook;
  std::string name;
  int year = 0;
};

ScheduleSpec RecaptureSpec(FAState& fa, const Choice& c, const DepreciationTaxFile& tax) {
  ScheduleSpec spec;
  spec.title = "INVESTMENT TAX CREDIT RECAPTURE SCHEDULE - " + c.name;
  spec.book = c.book;
  // Grouping by recovery is asked for on the tax book only.
  spec.recovery_groups = c.book == kTaxBook;
  spec.totals_picture = kTotals;
  // The choice is captured by value because the spec outlives this call. fa and tax are held by
  // reference and must stay alive while the schedule prints.
  spec.heading = [&fa, c](std::string_view group, GroupKind) { return Heading(fa, c.year, group); };
  spec.detail = [&fa, c, &tax](const AssetRecord& asset, const AssetClass& cls,
                                GroupKind) -> std::optional<ScheduleLines> {
    const BookBlock& b = asset.Books[static_cast<std::size_t>(c.book)];
    // Without a credit rate there is nothing to recapture, so such an asset is left out even when
    // it was disposed of in the year.
    if (b.ItcRate == 0 || !asset.Disposed()) return std::nullopt;
    if (!InFiscalYear(asset.DisposalDate, c.year, fa.Options.FiscalEndMonth)) return std::nullopt;
    const ItcValues v = InvestmentCredit(asset, c.book, cls.Type, tax);
    const int years = YearsHeld(asset.PlacedInService, asset.DisposalDate);
    // The credit is rounded before the percentage is applied, so the printed columns can be
    // checked by hand: 66 percent of 1000.00 gives 660.00.
    const double credit = RoundCents(v.credit + v.extra_credit);
    const double percent = RecapturePercent(b, years, tax);
    const double recapture = RoundCents(percent * credit / 100);
    ScheduleLines out;
    out.lines.push_back(runtime::FormatUsing(
        kDetail, {asset.AssetCode, asset.Description, runtime::DateToText(asset.PlacedInService),
                  runtime::DateToText(asset.DisposalDate), b.Life(), static_cast<double>(years), v.unadjusted,
                  std::int32_t{b.ItcRate}, credit, percent, recapture}));
    // Unadjusted basis, credit and recapture, in the order in which the totals read them by index.
    // Rate and percentage are not summed.
    out.amounts = {v.unadjusted, credit, recapture};
    return out;
  };
  const auto totals = [](const char* label, const std::vector<double>& t) {
    const auto at = [&](std::size_t i) { return i < t.size() ? t[i] : 0.0; };
    return std::vector<std::string>{runtime::FormatUsing(kTotals, {std::string(label), at(0), at(1), at(2)})};
  };
  // The helper is captured by value, since a reference to this local would dangle once the spec is
  // returned.
  spec.totals = [totals](const std::vector<double>& t, int) { return totals("TOTALS", t); };
  spec.report_totals = [totals](const std::vector<double>& t, int) { return totals("REPORT TOTALS", t); };
  return spec;
}

}  // namespace

// Counts full years only. Placed on 15 June 1983, an asset disposed of on 14 June 1986 was held 2
// years, and one day later 3.
int YearsHeld(int placed, int disposed) {
  const runtime::CivilDate p = runtime::DayNumberToCivil(static_cast<std::int16_t>(placed));
  const runtime::CivilDate d = runtime::DayNumberToCivil(static_cast<std::int16_t>(disposed));
  int years = d.year - p.year;
  if (d.month < p.month || (d.month == p.month && d.day < p.day)) --years;
  return years;
}

double RecapturePercent(const BookBlock& b, int years, const DepreciationTaxFile& tax) {
  // Each base starts a run of eight two-byte entries in record 1. The recovery methods have their
  // own runs, one for a life of 3.0 years and one for any other life.
  int base = 144;
  if (b.Method == method::kACRS || b.Method == method::kAlternateStraightLine) {
    base = b.LifeTenths == 30 ? 80 : 96;
  } else if (b.Life() < 5) {
    base = 112;
  } else if (b.Life() < 7) {
    base = 128;
  }
  // A ten-year asset outside the recovery methods, held 3 years, gives 144 + 2 * 3 = 150, so bytes
  // 150 and 151 are read. The clamp keeps the position inside the run of the chosen life.
  const int position = base + 2 * std::clamp(years, 0, 7);
  const std::string_view r = tax.Record(1);
  // A record too short to hold both bytes yields 0 percent instead of a read past its end.
  if (static_cast<std::size_t>(position + 1) > r.size()) return 0;
  return runtime::CVI(r.substr(static_cast<std::size_t>(position - 1), 2)) / 100.0;
}

void ItcRecaptureSchedule(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  DepreciationTaxFile tax;
  if (!LoadScheduleTaxFile(fa, tax)) return;
  if (!StartScheduleReport(fa)) return;
  bool report_open = true;
  // Writes the trailer only while the report is still open, and clears the flag so that a second
  // call would do nothing.
  const auto close = [&] {
    if (report_open) runtime::ReportTrailer(rt, 35);
    report_open = false;
  };
  Choice c;
  FiscalYearPrompts prompts;
  prompts.current = "[M0701KL]SCHEDULE FOR CURRENT YEAR[S04](Y/N).......:[H]<N{!}072702074!";
  prompts.current_answer = "<Y074401>";
  prompts.previous = "[M0901KL]FINAL SCHEDULE FOR PREVIOUS YEAR[HS04L](Y/N):[H]<N{!}093402075!";
  prompts.previous_answer = "<Y094401>";
  prompts.clear_previous = "[M0901K]<>";
  // A step that is left goes back one question, and a step that breaks without changing the
  // variable is asked again.
  enum class Step { kBook, kMonths, kYear, kPrint } step = Step::kBook;
  std::int16_t months = 12;
  int page = 0;
  for (;;) {
    switch (step) {
      case Step::kBook:
        if (!AskItcBook(fa,
                        "[M0201KLM0301KL]TAX, FINANCIAL, OR OPT. TAX (T/F/O)......................:[HS06]('ESC' TO "
                        "END)<C{!}006001068>",
                        "[M0201KLM0301KL]TAX OR FINANCIAL (T/F)...................................:[HS06]('ESC' TO "
                        "END)<C{!}006001068>",
                        c.book, c.name)) {
          return close();
        }
        step = Step::kMonths;
        break;
      case Step::kMonths:
        // The months are asked as on the other schedules; the recapture
        // schedule covers the whole fiscal year whatever the answer.
        runtime::FieldListInput(rt, "[M0501KL]NUMBER OF MONTHS.........................................:[H]<N{!}006002070>",
                                {&months});
        if (rt.InputKeyCode != 0) {
          step = Step::kBook;
          break;
        }
        // Out of range the step stays the same, so the question returns after the message.
        if (months < 1 || months > 12) {
          ShowFaMessage(fa, "Invalid Number of months");
          break;
        }
        step = Step::kYear;
        break;
      case Step::kYear:
        if (!AskScheduleFiscalYear(fa, c.year, prompts)) {
          step = Step::kMonths;
          break;
        }
        // An abandoned class range leaves the step at the year, which is then asked again.
        if (SelectClassRange(fa) != 0) break;
        // Page numbers start over for a run over all classes. For a partial selection they go on
        // from the schedule before.
        if (fa.Selection.AllClasses) page = 0;
        step = Step::kPrint;
        break;
      case Step::kPrint:
        // The spec is built inside the callback, from the answers as they stand at printing time.
        // Only kAgain leads on to another schedule.
        if (PrintScheduleStep(fa, "[M1901KS20KH]REPORT PRINTING...<>", report_open, page,
                              [&] { return RecaptureSpec(fa, c, tax); }) != PrintStepEnd::kAgain) {
          return;
        }
        // Another schedule starts at the year question, with book and months kept.
        step = Step::kYear;
        break;
    }
  }
}

}  // namespace assets
