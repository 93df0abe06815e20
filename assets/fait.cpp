/*
 * Works out the investment tax credit of one book of an asset and prints it as a schedule in two
 * passes, one for new and one for used property. InvestmentCreditSchedule loads the tax file,
 * opens the report and asks for the book, then loops over fiscal year and class range. Each round
 * hands PrintScheduleStep a builder of a ScheduleSpec, whose callbacks select assets, call
 * InvestmentCredit and format the lines. The callbacks share the used_pass flag, which start_pass
 * sets and the detail and report totals read. The percentages, caps and limits come from fixed
 * positions in the tax file's records.
 */
#include "assets/fait.h"

#include <algorithm>
#include <string>
#include <vector>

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
    "\\    \\ \\                       \\    \\      \\      #       ########.##-      ###    ########.##-    "
    "########.##-    ########.##-";
constexpr const char* kSplit = "###    ########.##-    ########.##-    ########.##-";
// 76 blanks bring the ### of kSplit under the rate column of kDetail: 6+1+25+4+8+6+1+7+12+6 = 76.
// A change to either picture must keep this sum.
constexpr int kSplitColumn = 76;
constexpr const char* kTotals =
    "\\                  \\                                      ########.##-             ########.##-    "
    "########.##-    ########.##-";
constexpr const char* kTotals2 = "########.##-    ########.##-";
// The qualified investment column of kDetail, 76 plus the three-digit rate and four blanks.
constexpr int kTotals2Column = 83;
constexpr const char* kBookNames[] = {"TAX", "FIN", "OPT"};

// Reads a two-byte integer at a position counted from 1. A position that would run past the record
// gives 0 instead of failing, so a short record yields a zero percentage.
int Word(const DepreciationTaxFile& tax, int record, int position) {
  const std::string_view r = tax.Record(record);
  if (position < 1 || static_cast<std::size_t>(position + 1) > r.size()) return 0;
  return runtime::CVI(r.substr(static_cast<std::size_t>(position - 1), 2));
}

// These two methods take their percentage by recovery life in QualifiedPercentage, and
// InvestmentCredit applies the luxury auto cap to them alone.
bool RecoveryTable(const BookBlock& b) { return b.Method == method::kACRS || b.Method == method::kAlternateStraightLine; }

std::vector<std::string> Heading(const FAState& fa, int year, std::string_view group) {
  const FiscalYear fy = FiscalYearOf(year, fa.Options.FiscalEndMonth);
  return {
      GroupDateLine(group, fa.Selection.ReportDateText, "FOR FISCAL YEAR ENDING " + fy.EndTextAfter(12)),
      "",
      "-------------ASSET--------------      ACQ       TEFRA      UNADJUSTED      ITC      QUALIFIED         TAX      "
      "       TEFRA",
      " CODE         DESCRIPTION             DATE      CODE         BASIS         RATE     INVESTMENT       CREDIT     "
      "    BASIS ADJ",
      "------ -------------------------    --------    -----     -----------      ----    -----------     -----------  "
      "   -----------",
  };
}

struct Choice {
  int book = kTaxBook;
  std::string name;
  int year = 0;
};

// The callbacks copy c, but hold fa, tax and used_pass by reference, so those must outlive the
// returned spec. used_pass has to be a reference because it changes between passes, after the spec
// is built.
ScheduleSpec CreditSpec(FAState& fa, const Choice& c, const DepreciationTaxFile& tax, const bool& used_pass) {
  ScheduleSpec spec;
  spec.title = "INVESTMENT TAX CREDIT SCHEDULE - " + c.name;
  spec.book = c.book;
  spec.recovery_groups = c.book == kTaxBook;
  spec.totals_picture = kTotals;
  spec.passes = 2;
  spec.heading = [&fa, c](std::string_view group, GroupKind) { return Heading(fa, c.year, group); };
  spec.detail = [&fa, c, &tax, &used_pass](const AssetRecord& asset, const AssetClass& cls,
                                           GroupKind) -> std::optional<ScheduleLines> {
    const BookBlock& b = asset.Books[static_cast<std::size_t>(c.book)];
    if (b.ItcRate == 0 || cls.Type == 'L') return std::nullopt;
    // Any code other than 'N' counts as used, so an asset with a blank code still appears, on the
    // used pass.
    if ((asset.NewUsed != 'N') != used_pass) return std::nullopt;
    if (!InFiscalYear(asset.PlacedInService, c.year, fa.Options.FiscalEndMonth)) return std::nullopt;
    const ItcValues v = InvestmentCredit(asset, c.book, cls.Type, tax);
    ScheduleLines out;
    out.lines.push_back(runtime::FormatUsing(
        kDetail, {asset.AssetCode, asset.Description, runtime::DateToText(asset.PlacedInService),
                  std::int32_t{b.TefraCode}, v.unadjusted, std::int32_t{v.rate_shown}, v.qualified, v.credit,
                  v.split ? 0.0 : b.TefraAdjustment}));
    // The second line carries the part of the rate above 10: a rate of 12 shows 10 on the first
    // line and 2 here.
    if (v.split) {
      out.lines.push_back(std::string(kSplitColumn, ' ') +
                          runtime::FormatUsing(kSplit, {std::int32_t{b.ItcRate - 10}, v.extra_qualified, v.extra_credit, 0.0}));
    }
    // The order is fixed by the totals lambda below, which prints items 0 to 3 on its first line
    // and 4 and 5 on the second. A split asset adds nothing to the TEFRA total, matching the 0 in
    // its printed line.
    out.amounts = {v.unadjusted, v.qualified, v.credit, v.split ? 0.0 : b.TefraAdjustment, v.extra_qualified,
                   v.extra_credit};
    return out;
  };
  const auto totals = [](const std::string& label, const std::vector<double>& t) {
    // A sum that was not collected reads as 0, so totals over no assets still print.
    const auto at = [&](std::size_t i) { return i < t.size() ? t[i] : 0.0; };
    std::vector<std::string> lines{runtime::FormatUsing(kTotals, {label, at(0), at(1), at(2), at(3)})};
    // The second totals line is left out when no split credit was summed.
    if (at(4) != 0 || at(5) != 0) {
      lines.push_back(std::string(kTotals2Column, ' ') + runtime::FormatUsing(kTotals2, {at(4), at(5)}));
    }
    return lines;
  };
  spec.totals = [totals](const std::vector<double>& t, int) { return totals("TOTALS", t); };
  const double limit = UsedPropertyLimit(tax, c.year);
  spec.report_totals = [totals, &used_pass, limit](const std::vector<double>& t, int) {
    std::vector<std::string> lines = totals(std::string("REPORT TOTALS - ") + (used_pass ? "USED" : "NEW "), t);
    if (used_pass) {
      // The label is 20 characters long, so padding by kTotals2Column - 20 puts the limit under
      // the qualified investment.
      lines.push_back("(TOTAL USED ALLOWED)" + std::string(kTotals2Column - 20, ' ') +
                      runtime::FormatUsing("########.##-", {limit}));
    }
    return lines;
  };
  return spec;
}

}  // namespace

// Picks one word of record 1. Recovery methods use position 76 for a LifeTenths of 30 and 78
// otherwise; other methods use 70 for a life under 5, 72 under 7 and 74 from 7 up. The word holds
// ten-thousandths: 6000 becomes 0.60.
double QualifiedPercentage(const BookBlock& b, const DepreciationTaxFile& tax) {
  int position = 74;
  if (RecoveryTable(b)) {
    position = b.LifeTenths == 30 ? 76 : 78;
  } else if (b.Life() < 5) {
    position = 70;
  } else if (b.Life() < 7) {
    position = 72;
  }
  return Word(tax, 1, position) / 10000.0;
}

std::optional<double> LuxuryAutoItcCap(const DepreciationTaxFile& tax, int placed) {
  const std::string_view r = tax.Record(4);
  for (int k = 0; k < 5; ++k) {
    // Entries are 14 bytes apart from offset 10: a four-byte amount, then the two-byte end day.
    // The first match wins, so they must stand in ascending date order, and an asset placed on an
    // end day itself falls to the next entry.
    const std::size_t at = static_cast<std::size_t>(14 * k + 10);  // position 14k + 11
    if (at + 6 > r.size()) break;
    const int ends = runtime::CVI(r.substr(at + 4, 2));
    if (ends > placed) return TaxAmount(r.substr(at, 4));
  }
  return std::nullopt;
}

// Takes the amount of the first of four entries whose year is later than the one asked for, so an
// entry's year is the first it no longer covers. When none is later, the amount at offset 25
// applies.
double UsedPropertyLimit(const DepreciationTaxFile& tax, int year) {
  const std::string_view r = tax.Record(1);
  for (int k = 1; k <= 4; ++k) {
    const int entry_year = FourDigitYear(tax.Byte(1, 5 * k + 5) % 100);
    if (entry_year > year) return TaxAmount(r.substr(static_cast<std::size_t>(5 * k), 4));
  }
  return TaxAmount(r.substr(25, 4));
}

ItcValues InvestmentCredit(const AssetRecord& asset, int book, char property_type, const DepreciationTaxFile& tax) {
  const BookBlock& b = asset.Books[static_cast<std::size_t>(book)];
  ItcValues v;
  const double rate = b.ItcRate;
  const int t = b.TefraCode;
  v.unadjusted = RoundCents(b.Cost - b.Section179);
  const double p = QualifiedPercentage(b, tax);
  double q = 0, credit = 0, extra_q = 0, extra = 0;
  // With p = 1.00 and 10,000 unadjusted, code 3 qualifies 10,000 whatever p is, code 2 qualifies
  // 8,000 and other codes 10,000.
  if (t == 3) {
    q = v.unadjusted;
  } else if (t == 2) {
    q = (p - 0.20) * v.unadjusted;
  } else {
    q = p * v.unadjusted;
  }
  // At rate 20, p = 1.00 and 10,000 unadjusted, the first line gives 10 % of 8,000 = 800 and the
  // extra line (20 - 10) % of 10,000 = 1,000.
  if (t == 2 && rate > 10) {
    extra_q = p * v.unadjusted;
    credit = q * 0.10;
    extra = (rate - 10) * extra_q / 100;
    v.split = true;
  } else {
    credit = rate * q / 100;
  }
  // Code 1 is held to the full cap and code 2 to two thirds of it, so a cap of 900 becomes 600.
  // Other codes keep their credit.
  if (property_type == 'A' && RecoveryTable(b)) {
    if (const std::optional<double> cap = LuxuryAutoItcCap(tax, asset.PlacedInService)) {
      if (t == 1) credit = std::min(credit, *cap);
      if (t == 2) credit = std::min(credit, *cap * 2 / 3);
    }
  }
  // Rounding waits until here so that the split and the cap work on exact amounts.
  v.qualified = RoundCents(q);
  v.credit = RoundCents(credit);
  v.extra_qualified = RoundCents(extra_q);
  v.extra_credit = RoundCents(extra);
  v.rate_shown = v.split ? 10 : b.ItcRate;
  return v;
}

bool AskItcBook(FAState& fa, const char* tfo_prompt, const char* tf_prompt, int& book, std::string& name) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  const bool optional_book = fa.Options.OptionalBookInUse == 'Y';
  const std::string letters = optional_book ? "TFO" : "TF";
  std::string answer = " ";
  for (;;) {
    runtime::FieldListInput(rt, optional_book ? tfo_prompt : tf_prompt, {&answer});
    if (rt.InputKeyCode != 0) return false;
    if (answer.empty() || answer[0] == ' ' || letters.find(answer[0]) == std::string::npos) continue;
    // The letter's place in "TFO" doubles as the index into kBookNames and Books, so the three
    // orders must agree.
    book = static_cast<int>(letters.find(answer[0]));
    name = kBookNames[book];
    return true;
  }
}

void InvestmentCreditSchedule(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  DepreciationTaxFile tax;
  // Loaded before the report starts, so a failed load leaves no report open.
  if (!LoadScheduleTaxFile(fa, tax)) return;
  if (!StartScheduleReport(fa)) return;
  bool report_open = true;
  const auto close = [&] {
    if (report_open) runtime::ReportTrailer(rt, 35);
    report_open = false;
  };
  Choice c;
  if (!AskItcBook(fa,
                  "[M0201KLM0301KL]TAX, FINANCIAL, OR OPT. TAX (T/F/O)......:[HS06]('ESC' TO END)<C{!}034401068>",
                  "[M0201KLM0301KL]TAX OR FINANCIAL (T/F)...................:[HS06]('ESC' TO END)<C{!}034401068>",
                  c.book, c.name)) {
    return close();
  }
  FiscalYearPrompts prompts;
  prompts.current = "[M0501KL]SCHEDULE FOR CURRENT YEAR [S04](Y/N)......:[H]<N{!}052702074!";
  prompts.current_answer = "<Y054401>";
  prompts.previous = "[M0701KL]FINAL SCHEDULE FOR PREVIOUS YEAR[HS04L](Y/N):[H]<N{!}073402075!";
  prompts.previous_answer = "<Y074401>";
  prompts.clear_previous = "[M0701K]<>";
  int page = 0;
  for (;;) {
    if (!AskScheduleFiscalYear(fa, c.year, prompts)) return close();
    if (SelectClassRange(fa) != 0) continue;
    // A run over all classes starts again at page 0; a class range keeps the page count of the
    // previous round.
    if (fa.Selection.AllClasses) page = 0;
    bool used_pass = false;
    const auto spec = [&] {
      ScheduleSpec s = CreditSpec(fa, c, tax, used_pass);
      s.start_pass = [&used_pass](int pass) { used_pass = pass == 1; };
      return s;
    };
    // kAgain asks for another year and class range while the chosen book stays; other results end
    // the schedule.
    if (PrintScheduleStep(fa, "[M1901KS20KH]REPORT PRINTING...<>", report_open, page, spec) != PrintStepEnd::kAgain) {
      return;
    }
  }
}

}  // namespace assets
