/*
 * Works out what a disposed asset still stood at in one book, splits the gain, prints the result
 * as a form per asset and hands over to a summary. ComputeDisposition is the core; the forms and
 * the summary both call it, so their figures agree. IndividualDispositionSchedule runs the
 * dialogue in the order book, fiscal year, class range, and FormPrinter then walks the asset file
 * through the slot fields of the shared runtime block. That block also carries key codes and
 * status words from one call to the next, so they are tested straight after the call that sets
 * them. One page counter runs through forms and summary.
 */
#include "assets/faid.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "assets/faidsum.h"
#include "assets/farptcm1.h"
#include "assets/fasched.h"
#include "assets/fass.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "runtime/value_codec.h"

namespace assets {

namespace {

constexpr const char* kTitle = "INDIVIDUAL DISPOSITION SCHEDULE";
constexpr int kFormWidth = 80;
// 22 June 1984: property acquired after it is long-term after six months.
constexpr int kSixMonthRuleAfter = 12591;
// Day numbers count from 1 January 1950 as 0: 38 years of 365 days plus 9 leap days give 13879.
// The limits here are compared directly with the day numbers held in the asset, so a change to the
// day base would break them.
constexpr int kSixMonthRuleEnds = 13879;  // 1 January 1988
constexpr int kSection1250From = 11323;   // 1 January 1981
constexpr int kExcessOnlyBefore = 12053;  // 1 January 1983
constexpr int kTwentyPercentFrom = 12784;  // 1 January 1985

// Amounts are differences of rounded doubles, so a tiny remainder, or a negative zero, becomes
// plain 0 and does not print with a minus sign.
double Small0(double x) { return std::fabs(x) < 0.001 ? 0.0 : x; }

bool RecoveryTable(const BookBlock& b) { return b.Method == method::kACRS || b.Method == method::kAlternateStraightLine; }

const char* TypeText(char type) {
  switch (type) {
    case 'P': return "PERSONAL";
    case 'F': return "FARM";
    case 'A': return "LUXURY AUTO";
    case 'L': return "LAND";
    case 'T': return "RESIDENTIAL REAL";
    case 'N': return "LOW INC HOUSING";
    case 'R': return "COMMERCIAL REAL";
    default: return "";
  }
}

std::string SectionOf(char type, const BookBlock& b, int placed) {
  switch (type) {
    case 'L': return "N/A";
    case 'T': case 'N': return "1250";
    case 'R':
      return b.Method == method::kStraightLine || b.Method == method::kAlternateStraightLine || placed < kSection1250From
                 ? "1250"
                 : "1245";
    default: return "1245";
  }
}

// The part of the credit recaptured on disposal (a fraction) that comes
// off the TEFRA basis adjustment, by method, life and full years held.
double RecapturedFraction(const BookBlock& b, int years, const DepreciationTaxFile& tax) {
  // Record 1 holds runs of eight two-byte integers, 16 bytes apart, one entry for each full year
  // from 0 to 7. The base is the one-based position of the run for the method and life.
  int base = 144;
  if (RecoveryTable(b)) {
    base = b.LifeTenths == 30 ? 80 : 96;
  } else if (b.Life() <= 4) {
    base = 112;
  } else if (b.Life() < 7) {
    base = 128;
  }
  // A three-year ACRS asset held 2 years gives 80 + 2 * 2 = 84, so bytes 84 and 85 are read. Eight
  // years or more use the entry for 7, and a negative count uses the entry for 0.
  const int position = base + 2 * std::min(std::max(years, 0), 7);
  const std::string_view r = tax.Record(1);
  if (static_cast<std::size_t>(position + 1) > r.size()) return 0;
  // The stored integer is in hundredths of a percent: 6600 becomes 0.66. RecapturePercent in
  // fair.cpp reads the same entries but returns percent.
  return runtime::CVI(r.substr(static_cast<std::size_t>(position - 1), 2)) / 10000.0;
}

// The straight-line depreciation of the same asset through its disposal
// year: by the recovery table without the TEFRA adjustment for ACRS and
// alternate straight line, else by the general straight-line method. The
// engine goes on from the values of the book's own computation (`v`: the
// property type among them), its dates taken again.
double StraightLineThroughDisposal(const AssetRecord& asset, int book, const FaOptions& options,
                                   const ClassTable& classes, const DepreciationTaxFile& tax, DepreciationValues v) {
  // The method or the TEFRA adjustment is overwritten below, so the work is done on a copy and the
  // caller's record keeps its book.
  AssetRecord copy = asset;
  BookBlock& b = copy.Books[static_cast<std::size_t>(book)];
  const bool by_table = RecoveryTable(b);
  if (by_table) {
    b.TefraAdjustment = 0;
  } else {
    b.Method = method::kStraightLine;
  }
  ComputeAssetDepreciation({copy, book, options, classes, tax}, EngineMode::kDatesOnly, v);
  // v arrives with the book's own total in Accumulated. It is cleared after the dates run so that
  // the total does not enter the straight-line figure.
  v.Accumulated = 0;
  ComputeAssetDepreciation({copy, book, options, classes, tax},
                           by_table ? EngineMode::kRecoveryTableStraightLine : EngineMode::kGeneralMethod, v);
  return RoundCents(v.Accumulated);
}

}  // namespace

Holding HoldingPeriod(int placed, int disposed) {
  const runtime::CivilDate p = runtime::DayNumberToCivil(static_cast<std::int16_t>(placed));
  const runtime::CivilDate d = runtime::DayNumberToCivil(static_cast<std::int16_t>(disposed));
  Holding h;
  h.years = d.year - p.year;
  // A year counts only once its anniversary is reached, so the day before the anniversary still
  // belongs to the previous year.
  if (d.month < p.month || (d.month == p.month && d.day < p.day)) --h.years;
  h.months = d.month - p.month;
  if (h.months < 0) h.months += 12;
  // An unfinished month is taken off, and -1 wraps to 11. From 20 March 1983 to 10 March 1985 the
  // years drop from 2 to 1 and the months go from 0 to 11, giving 1 year 11 months.
  if (d.day < p.day) --h.months;
  if (h.months < 0) h.months = 11;
  return h;
}

bool ShortHolding(int placed, int disposed) {
  // Both bounds are exclusive: property placed on 22 June 1984 itself or on 1 January 1988 needs
  // twelve months.
  const int months = placed > kSixMonthRuleAfter && placed < kSixMonthRuleEnds ? 6 : 12;
  // The same day `months` later (the month's last day when it has no such
  // day): the gain is long-term only when disposed of after it.
  const runtime::CivilDate p = runtime::DayNumberToCivil(static_cast<std::int16_t>(placed));
  // Months are counted from 0 so that the division carries into the year. Placed on 31 August
  // 1984: 7 + 6 = 13, which is February 1985, and the day is cut to 28. A disposal on 28 February
  // is still short, on 1 March long.
  const int index = p.month - 1 + months;
  const int year = p.year + index / 12, month = index % 12 + 1;
  const int limit = DayCount(year, month, std::min(p.day, DaysInMonth(year, month)));
  return disposed <= limit;
}

DispositionValues ComputeDisposition(const AssetRecord& asset, int book, const FaOptions& options,
                                     const ClassTable& classes, const DepreciationTaxFile& tax) {
  const BookBlock& b = asset.Books[static_cast<std::size_t>(book)];
  const std::optional<AssetClass> cls = classes.Find(asset.ClassCode);
  // A class that is not in the table gives a blank type, hence an empty type text and section
  // 1245. The callers here look the class up first.
  const char type = cls ? cls->Type : ' ';
  DispositionValues out;
  out.held = HoldingPeriod(asset.PlacedInService, asset.DisposalDate);
  out.type_text = TypeText(type);
  out.section = SectionOf(type, b, asset.PlacedInService);
  const DepreciationValues v = ComputeAssetDepreciation({asset, book, options, classes, tax});
  out.accumulated = RoundCents(v.Accumulated + b.Section179);
  const double f = RecapturedFraction(b, out.held.years, tax);
  // The share f of the adjustment is given back to the basis: with an adjustment of 500 and f =
  // 0.4, 300 stays as the reduction.
  out.net_adjustment = RoundCents(b.TefraAdjustment - f * b.TefraAdjustment);
  // With a cost of 10000, a net adjustment of 300 and accumulated depreciation of 6000 the book
  // value is 3700. A sale at 5000 then gives a gain of 1300, and the depreciation allowed is 6300.
  out.book_value = Small0(RoundCents(b.Cost - out.net_adjustment - out.accumulated));
  out.sales_price = RoundCents(asset.SalesPrice);
  out.gain = RoundCents(out.sales_price - out.book_value);
  out.allowed = RoundCents(out.net_adjustment + out.accumulated);
  out.short_holding = ShortHolding(asset.PlacedInService, asset.DisposalDate);
  const double g = out.gain, d = out.allowed;
  // Under section 1245 the whole allowed amount can be recaptured. Everything else, land included,
  // goes through the straight-line comparison.
  if (out.section == "1245") {
    out.recapture = d;
  } else {
    out.straight_line = StraightLineThroughDisposal(asset, book, options, classes, tax, v);
    out.excess = Small0(RoundCents(d - out.straight_line));
    if (asset.DisposalDate < kExcessOnlyBefore) {
      out.recapture = out.excess;
    } else {
      if (options.RecaptureSwitch != 'N') {
        const double rate = asset.DisposalDate < kTwentyPercentFrom ? 0.15 : 0.20;
        // Takes the extra ordinary income that section 1245 treatment would have given, times the
        // rate. With g = 5000, d = 6300, an excess of 2300 and a disposal in 1984: (5000 - 2300) *
        // 0.15 = 405. The recapture is then 2705 and the capital gain 2295.
        out.section291 = RoundCents((std::min(g, d) - std::min(g, out.excess)) * rate);
      }
      out.recapture = Small0(RoundCents(out.excess + out.section291));
    }
  }
  // A short holding makes the whole gain ordinary, whatever the recapture, so this test must come
  // first. A loss leaves both parts at 0 and shows only in the gain field.
  if (out.short_holding) {
    out.ordinary_income = g > 0 ? g : 0;
    out.capital_gain = 0;
  } else if (g < 0.001) {
    out.ordinary_income = out.capital_gain = 0;
  } else if (g > out.recapture) {
    out.ordinary_income = out.recapture;
    out.capital_gain = RoundCents(g - out.recapture);
  } else {
    out.ordinary_income = g;
    out.capital_gain = 0;
  }
  return out;
}

namespace {

// The answers of the dialogue. The year has four digits, and the suffix is appended to the titles
// of both forms and summary.
struct Choice {
  int book = kTaxBook;
  std::string suffix;
  int year = 0;
};

// Prints the forms of one selection. It keeps references to the choice, the tax file and the
// caller's page counter, so these must outlive it.
class FormPrinter {
 public:
  FormPrinter(FAState& fa, const Choice& c, const DepreciationTaxFile& tax, int& page)
      : fa_(fa), rt_(fa.rt), c_(c), tax_(tax), page_(page) {}

  // The forms of the selection; false when the printing was stopped.
  bool Run() {
    // Positions the asset file on key 2 at the low end of the selection. The search need not hit
    // the key exactly, which is why the loop also accepts kNotExact and kKeyChanged.
    rt_.Files.FileSlot = slot::kAssets;
    runtime::FileSlotEntry& entry = rt_.Files.slots[slot::kAssets];
    entry.SlotKeyNumber = 2;
    entry.SlotKey = fa_.Selection.LowKey;
    rt_.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt_);
    while (!stopped_ && (rt_.StatusWord == 0 || rt_.StatusWord == runtime::kKeyChanged ||
                         rt_.StatusWord == runtime::kNotExact)) {
      // Only the first 12 characters are compared with the limits. Keys come in ascending order,
      // so the first one above HighKey ends the walk.
      const std::string key2 = entry.SlotKey.substr(0, 12);
      if (key2 > fa_.Selection.HighKey) break;
      const std::int32_t position = entry.SlotRecordPos;
      if (key2 >= fa_.Selection.LowKey) {
        runtime::RecordRead(rt_);
        const AssetRecord asset = DecodeAsset(entry.SlotRecord);
        // Counted before the class and disposal tests, so that the caller can tell an empty range
        // from a range without disposals.
        ++in_range_;
        const std::optional<AssetClass> cls = fa_.Classes.Find(asset.ClassCode);
        if (cls && asset.Disposed() && InFiscalYear(asset.DisposalDate, c_.year, fa_.Options.FiscalEndMonth)) {
          Form(asset, *cls);
        }
      }
      // Slot, key and record position are put back before stepping on, because the work on a form
      // may have left other values in the shared block. Without this the walk could go on from the
      // wrong place.
      rt_.Files.FileSlot = slot::kAssets;
      entry.SlotKeyNumber = 2;
      entry.SlotKey = key2;
      entry.SlotRecordPos = position;
      rt_.Files.IsamOpCode = 2;
      runtime::IsamOperation(rt_);
    }
    // The walk normally ends on a non-zero status, which must not be taken for an error by later
    // code.
    rt_.StatusWord = 0;
    return !stopped_;
  }

  int printed() const { return printed_; }
  int in_range() const { return in_range_; }

 private:
  // Every form line goes through here, so that the line count stays right. After a stop it does
  // nothing, which lets Form run to its end without testing for the stop after each line.
  void Print(const std::string& text) {
    if (stopped_) return;
    runtime::ReportPrintLine(rt_, runtime::TrimRight(text));
    ++line_;
    runtime::ReportBreakCheck(rt_);
    if (rt_.StatusWord != 0) stopped_ = true;
  }

  void NewPage() {
    if (stopped_) return;
    // Nothing is ejected before the first page. The heading then sets line_ anew, and the blank
    // lines and the year line count on from there.
    if (page_open_ && line_ > 1) runtime::PageEject(rt_, line_);
    ++page_;
    runtime::SetReportWidth(rt_, kFormWidth);
    runtime::PrintHeadingLines(rt_, kFormWidth, kTitle + c_.suffix, "", page_, -1);
    line_ = runtime::kHeadingLineCount + 1;
    page_open_ = true;
    Print("");
    Print("FOR FISCAL YEAR ENDING " + FiscalYearOf(c_.year, fa_.Options.FiscalEndMonth).EndTextAfter(12));
    Print("");
  }

  // Starts a new page when the given number of lines does not fit, so the number must match the
  // lines printed up to the next call.
  void Need(int lines) {
    if (FaPageFull(fa_, lines, line_) != 0) NewPage();
  }

  void Amount(const char* label, double value) {
    Print(runtime::FormatUsing(std::string(label) + "  ########.##-", {value}));
  }

  void Form(const AssetRecord& asset, const AssetClass& cls) {
    const BookBlock& b = asset.Books[static_cast<std::size_t>(c_.book)];
    const DispositionValues v = ComputeDisposition(asset, c_.book, fa_.Options, fa_.Classes, tax_);
    const std::string rule_dash = std::string(34, ' ') + std::string(11, '-');
    const std::string rule_equal = std::string(34, ' ') + std::string(11, '=');
    NewPage();
    Print(runtime::FormatUsing("ASSET CODE: \\    \\  \\                       \\", {asset.AssetCode, asset.Description}));
    Print("");
    Print(runtime::FormatUsing("CLASS CODE......: \\    \\                      SALVAGE VALUE: ########.##-",
                               {cls.Code, b.Salvage}));
    Print(runtime::FormatUsing("CLASS DESCR.....: \\                       \\   SALES PRICE..: ########.##-",
                               {cls.Description, asset.SalesPrice}));
    Print(runtime::FormatUsing("SERIAL NUMBER...: \\        \\                  TEFRA BAS ADJ: ########.##-",
                               {asset.SerialNumber, b.TefraAdjustment}));
    Print(runtime::FormatUsing("ACQUISITION DATE: \\      \\                    SECTION 179..: ########.##-",
                               {runtime::DateToText(asset.PlacedInService), b.Section179}));
    // Covers the nine lines from the disposition date to the accumulated depreciation.
    Need(9);
    Print(runtime::FormatUsing("DISPOSITION DATE: \\      \\                    PROPERTY TYPE: \\              \\",
                               {runtime::DateToText(asset.DisposalDate), v.type_text}));
    Print(runtime::FormatUsing("HELD ## YEARS ## MONTHS                       SECTION......: \\  \\",
                               {std::int32_t{v.held.years}, std::int32_t{v.held.months}, v.section}));
    Print("");
    Print(runtime::FormatUsing("METHOD.........................:     \\   \\", {MethodText(b)}));
    Print(runtime::FormatUsing("ESTIMATED LIFE.................:   ###.#", {b.Life()}));
    Print(runtime::FormatUsing("ACTUAL LIFE....................:   ###.#", {static_cast<double>(v.held.years)}));
    Print("");
    Amount("UNADJUSTED BASIS...............:", b.Cost);
    Amount("ACCUMULATED DEPRECIATION.......:", v.accumulated);
    // Covers the eight lines from the net basis adjustment to the gain or loss, which keeps the
    // subtraction on one page.
    Need(8);
    Amount("NET BASIS ADJUSTMENT...........:", v.net_adjustment);
    Print(rule_dash);
    Amount("NET BOOK VALUE.................:", v.book_value);
    Print("");
    Amount("SALES PRICE....................:", v.sales_price);
    Amount("NET BOOK VALUE.................:", v.book_value);
    Print(rule_equal);
    // The same limit as in ComputeDisposition, so a gain of exactly 0 also prints in parentheses.
    // The sign is shown by them alone, hence the absolute value.
    const bool loss = v.gain < 0.001;
    Print(runtime::FormatUsing("GAIN/(LOSS)....................: !########.##!",
                               {std::string(loss ? "(" : " "), std::fabs(v.gain), std::string(loss ? ")" : " ")}));
    // The recapture figures have no bearing on a short holding, whose gain is wholly ordinary, so
    // that block is left out.
    if (!v.short_holding) {
      Print("");
      Amount("ACCUMULATED DEPRECIATION.......:", v.accumulated);
      Amount("NET BASIS ADJUSTMENT...........:", v.net_adjustment);
      Print(rule_equal);
      Print("");
      Amount("TOTAL DEP ALLOWED - 1245.......:", v.allowed);
      if (v.section != "1245") {
        Amount("ST-L DEPRECIATION..............:", v.straight_line);
        // For earlier disposals the recapture is the excess itself, and the total line below
        // already shows it.
        if (asset.DisposalDate >= kExcessOnlyBefore) {
          Print(rule_dash);
          Amount("EXCESS ACCELERATED DEPRECIATION:", v.excess);
          Amount("SECTION 291 RECAPTURE..........:", v.section291);
        }
        Print(rule_equal);
        Amount("TOTAL DEP ALLOWED - 1250.......:", v.recapture);
      }
      Need(3);
    }
    Print("");
    Amount("ORDINARY INCOME................:", v.ordinary_income);
    Amount("POTENTIAL CAPITAL GAINS........:", v.capital_gain);
    ++printed_;
  }

  FAState& fa_;
  runtime::RunTimeShareBlock& rt_;
  const Choice& c_;
  const DepreciationTaxFile& tax_;
  int& page_;
  std::int16_t line_ = 1;
  bool page_open_ = false;
  bool stopped_ = false;
  int printed_ = 0;
  int in_range_ = 0;
};

bool Left(const runtime::RunTimeShareBlock& rt) {
  return rt.InputKeyCode == console::key::kF10 || rt.InputKeyCode == console::key::kShiftF10;
}

// The book: Enter is required; false when the user left with F10 or
// Shift-F10.
bool AskBook(FAState& fa, Choice& c) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  static constexpr const char* kSuffix[] = {" - TAX", " - FIN", " - OPT"};
  const bool optional_book = fa.Options.OptionalBookInUse == 'Y';
  const std::string letters = optional_book ? "TFO" : "TF";
  std::string answer = " ";
  for (;;) {
    runtime::FieldListInput(rt,
                            optional_book ? "[M0301KL]TAX, FINANCIAL, OR OPT. TAX (T/F/O)......:[M0049H]<C{! 0*0}004401068>"
                                          : "[M0301KL]TAX OR FINANCIAL (T/F)...................:[M0049H]<C{! 0*0}004401068>",
                            {&answer});
    if (Left(rt)) return false;
    // A field left by any key other than Enter does not count as an answer, and the question is
    // put again.
    if (rt.InputKeyCode != 0 || rt.LastKey != console::key::kEnter) continue;
    if (answer.empty() || answer[0] == ' ' || letters.find(answer[0]) == std::string::npos) continue;
    // The position of the letter is the book index: T gives 0, F 1, O 2. The letters, kSuffix and
    // the order of Books must stay in step.
    c.book = static_cast<int>(letters.find(answer[0]));
    c.suffix = kSuffix[c.book];
    return true;
  }
}

// The current or the previous fiscal year, the years written into the
// questions; false when the user left.
bool AskYear(FAState& fa, Choice& c) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  const int current = CurrentFiscalYear(fa);
  const auto str = [](int two) { return " " + std::to_string(two); };
  for (;;) {
    std::string answer = "N";
    runtime::FieldListInput(
        rt, "[M0501KL]SCHEDULE FOR CURRENT YEAR[H]" + str(NextFiscalYear(fa)) + " [L](Y/N).......:[H]<Y{!}004401074>",
        {&answer});
    if (rt.InputKeyCode != 0) return false;
    if (answer == "Y") {
      // The year under way is the one after CurrentFiscalYear: when that returns 1986, Y here
      // selects 1987, and Y to the second question selects 1986.
      c.year = current + 1;
      return true;
    }
    answer = "Y";
    runtime::FieldListInput(
        rt, "[M0701KL]FINAL SCHEDULE FOR PREVIOUS YEAR[H]" + str(current % 100) + " [L](Y/N):[H]<Y{!}004401075>",
        {&answer});
    runtime::ShowScript(rt, "[M0701K]<>");
    // Any other reply to the second question leads back to the first, so the loop ends only with a
    // year or by leaving the first question.
    if (rt.InputKeyCode == 0 && answer == "Y") {
      c.year = current;
      return true;
    }
  }
}

}  // namespace

void IndividualDispositionSchedule(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  DepreciationTaxFile tax;
  if (!LoadScheduleTaxFile(fa, tax)) return;
  for (;;) {
    if (!StartScheduleReport(fa, 3)) return;
    AskReportDate(fa);
    if (Left(rt)) return runtime::ReportTrailer(rt, 35);
    Choice c;
    bool chosen = false;
    // Leaving the year question returns to the book, and an abandoned class range returns to the
    // year. Only leaving the book question ends the report.
    while (!chosen) {
      if (!AskBook(fa, c)) return runtime::ReportTrailer(rt, 35);
      while (AskYear(fa, c)) {
        if (SelectClassRange(fa) == 0) {
          chosen = true;
          break;
        }
      }
    }
    runtime::ShowScript(rt, "[M1901KS20H]REPORT PRINTING...<>");
    int page = 0;
    FormPrinter forms(fa, c, tax, page);
    const bool completed = forms.Run();
    // The summary closes the report itself, so the trailer is written only in the other branch. A
    // stopped run gets the trailer without a message.
    if (completed && forms.printed() > 0) {
      DispositionSummary(fa, c.book, c.suffix, c.year, tax, page);
    } else {
      if (completed) {
        const std::string end = FiscalYearOf(c.year, fa.Options.FiscalEndMonth).EndTextAfter(12);
        ShowFaMessage(fa, forms.in_range() == 0 ? std::string("NO ASSETS IN RANGE SPECIFIED")
                                                : "*** NO ASSETS DISPOSED IN FISCAL YEAR ENDING " + end + " ***");
      }
      runtime::ReportTrailer(rt, 35);
    }
    runtime::ShowScript(rt, "[M1901K]<>");
  }
}

}  // namespace assets
