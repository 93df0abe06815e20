/*
 * Lists the selected assets with the figures of their tax, financial and, when in use, optional
 * book, two print lines per book. AssetList asks for the order and the range, then fills a
 * ScheduleSpec whose callbacks do the formatting while PrintSchedule runs the listing. AssetLines
 * and Totals share an unnamed layout of amounts, the sales price followed by five figures per
 * book, so they must change together. A midquarter flag set while assets are formatted decides
 * whether the closing note is printed.
 */
#include "assets/fapa.h"

#include <optional>
#include <string>
#include <vector>

#include "assets/farptcm1.h"
#include "assets/fasched.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace assets {

namespace {

constexpr const char* kTitle = "LIST ASSET FILE";

// The first line of a book: what leads up to the book's label, then the
// book's columns.
constexpr const char* kTaxLead = "\\    \\  \\                       \\  ##   \\      \\  ########.##- TAX";
constexpr const char* kFinLead = "\\    \\  \\                       \\                              FIN";
constexpr const char* kOptLead = "        LOCATION  \\      \\                                     OPT";
constexpr const char* kBookColumns = "    \\   \\    ###.#    ##   ########.##- ########.##- ########.##-\\  \\";
// The shared columns follow directly after the lead, so the three leads must be equally wide or
// the books' figures no longer line up.
std::string FirstLine(const char* lead) { return std::string(lead) + kBookColumns; }

// The second line of a book: what leads up to the ITC rate, then the rest.
constexpr const char* kTaxSecond = "        \\        \\                  !   \\      \\                        ";
constexpr const char* kFinSecond = "        VENDOR    \\             \\                                       ";
constexpr const char* kSecondColumns = "###      #    ####   ########.##- ########.##-";
// The ITC rate starts at column 72, which is the width a lead must have; AssetLines passes 72
// blanks for the optional book.
std::string SecondLine(const char* lead) { return std::string(lead) + kSecondColumns; }

// The totals under the same columns.
constexpr const char* kTotalsSales = "TOTALS                                            ########.##-";
constexpr const char* kTotalsBook1 =
    "                                                               \\ \\                           "
    "########.##- ########.##- ########.##-";
constexpr const char* kTotalsBook2 =
    "                                                                                             "
    "########.##- ########.##-";
constexpr const char* kCount = "NUMBER OF ASSETS: #####";

// Indexed by book number, in the same order as AssetRecord::Books.
constexpr const char* kBookLabels[] = {"TAX", "FIN", "OPT"};

// AssetLines and Totals both loop up to this count, which keeps the amounts written and the
// amounts read in step.
int BookCount(const FAState& fa) { return fa.Options.OptionalBookInUse == 'Y' ? 3 : 2; }

// The amounts as the list prints them: each rounded to cents.
AssetRecord Rounded(AssetRecord a) {
  // The parameter is a copy, so the caller's record keeps its exact amounts. Rounding before
  // summing makes the totals agree with the printed column: two costs of 10.004 print as 10.00
  // each and total 20.00, not 20.01.
  a.SalesPrice = RoundCents(a.SalesPrice);
  for (BookBlock& b : a.Books) {
    b.Cost = RoundCents(b.Cost);
    b.Section179 = RoundCents(b.Section179);
    b.Salvage = RoundCents(b.Salvage);
    b.Accumulated = RoundCents(b.Accumulated);
    b.TefraAdjustment = RoundCents(b.TefraAdjustment);
  }
  return a;
}

// An asset still held prints blanks in place of a disposal date.
std::string DateOrBlank(std::int16_t day) { return day == kNotDisposed ? std::string() : runtime::DateToText(day); }

// "CLASS RANGE 1000   TO 2000  " or "CLASS RANGE ALL".
std::string RangeText(std::string_view what, bool all, const std::string& start, const std::string& end) {
  // ALL is padded to six characters, the width of a code.
  return std::string(what) + " RANGE " + (all ? std::string("ALL   ") : start + " TO " + end);
}

// Overlays text on a line from a column counted from 0, first widening the line with blanks when
// it is too short. Characters outside the text keep their place, so pieces can be set in any order
// as long as they don't overlap.
std::string Placed(std::string line, std::size_t column, std::string_view text) {
  if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
  line.replace(column, text.size(), text);
  return line;
}

std::vector<std::string> Heading(const FAState& fa, bool by_class, std::string_view group) {
  const FaSelection& s = fa.Selection;
  const std::string class_range = RangeText("CLASS", s.AllClasses, s.StartClass, s.EndClass);
  const std::string asset_range = RangeText("ASSET", s.AllAssets, s.StartAsset, s.EndAsset);
  std::string first(132, ' '), second(132, ' ');
  // The class code is taken from characters 7 to 12 of the group text, hence the minimum of 13. A
  // shorter group prints no class lines.
  if (by_class && group.size() >= 13) {
    const std::string code(group.substr(7, 6));
    first = Placed(first, 0, "CLASS: " + code);
    // A code missing from the class table keeps its CLASS line but gets no description.
    if (const std::optional<AssetClass> cls = fa.Classes.Find(code)) second = Placed(second, 7, cls->Description);
  }
  // Without a report date from the selection the heading falls back to the run date.
  const std::string date = s.ReportDateText.empty() ? fa.RunDate : s.ReportDateText;
  // Centred on the 132-column line: an 18-character date starts at column 57.
  first = Placed(first, (132 - date.size()) / 2, date);
  // The range that matches the print order goes on the first line and the other below it. With
  // six-character codes the text is 28 long and ends inside the 132 columns.
  first = Placed(first, 102, by_class ? class_range : asset_range);
  second = Placed(second, 102, by_class ? asset_range : class_range);
  return {
      runtime::TrimRight(first),
      runtime::TrimRight(second),
      "",
      "--------------ASSET-------------- DEPT  ACQ/DIS                      METHOD/   LIFE/ OPT REC  ORIG COST/    "
      "SEC 179/",
      " CODE     DESCRIPTION/SERIAL NO   N/U    DATE     SALES PRICE  BOOK  ITC RATE  TEFRA SW ST-L  ACCUM DEP    "
      "TEFRA ADJ   SALVAGE VAL",
      "------  -------------------------  --   --------  -----------  ---    -----     --    ----   -----------  "
      "-----------  -----------",
  };
}

// The line pairs of one asset; amounts: the sales price, then per book
// cost, section 179, salvage value, accumulated depreciation and TEFRA.
ScheduleLines AssetLines(const FAState& fa, const AssetRecord& raw, bool& midquarter_printed) {
  // All printing and summing below uses the rounded copy.
  const AssetRecord a = Rounded(raw);
  ScheduleLines out;
  out.amounts.push_back(a.SalesPrice);
  for (int n = 0; n < BookCount(fa); ++n) {
    const BookBlock& b = a.Books[static_cast<std::size_t>(n)];
    const bool midquarter = a.MidQuarter[static_cast<std::size_t>(n)] == 'Y';
    // Once set, the flag stays set for the rest of the run, because the note at the end covers the
    // whole list.
    midquarter_printed = midquarter_printed || midquarter;
    const std::string mark = midquarter ? "*" : " ";
    // A book without a method prints a blank field rather than going through MethodText.
    const std::string method = b.HasMethod() ? MethodText(b) : std::string();
    const std::int32_t period = b.RecoveryPeriod;
    const std::int32_t itc = b.ItcRate, tefra = b.TefraCode, switch_year = b.SwitchYear;
    if (n == kTaxBook) {
      out.lines.push_back(runtime::FormatUsing(
          FirstLine(kTaxLead), {a.AssetCode, a.Description, std::int32_t{a.Department},
                                runtime::DateToText(a.PlacedInService), a.SalesPrice, method, b.Life(), period, b.Cost,
                                b.Section179, b.Salvage, mark}));
      out.lines.push_back(runtime::FormatUsing(SecondLine(kTaxSecond),
                                               {a.SerialNumber, std::string(1, a.NewUsed), DateOrBlank(a.DisposalDate),
                                                itc, tefra, switch_year, b.Accumulated, b.TefraAdjustment}));
    } else if (n == kFinancialBook) {
      out.lines.push_back(runtime::FormatUsing(FirstLine(kFinLead), {a.AssetCode, a.Description, method, b.Life(),
                                                                     period, b.Cost, b.Section179, b.Salvage, mark}));
      out.lines.push_back(runtime::FormatUsing(SecondLine(kFinSecond), {a.Vendor, itc, tefra, switch_year,
                                                                        b.Accumulated, b.TefraAdjustment}));
    } else {
      out.lines.push_back(runtime::FormatUsing(FirstLine(kOptLead), {a.Location, method, b.Life(), period, b.Cost,
                                                                     b.Section179, b.Salvage, mark}));
      // The temporary blank string lives until the end of the full statement, and SecondLine
      // copies it, so passing its c_str() is valid.
      out.lines.push_back(runtime::FormatUsing(SecondLine(std::string(72, ' ').c_str()),
                                               {itc, tefra, switch_year, b.Accumulated, b.TefraAdjustment}));
    }
    // These five figures, in this order, are what Totals reads at base to base + 4. Adding one
    // means changing the factor 5 there too.
    for (const double v : {b.Cost, b.Section179, b.Salvage, b.Accumulated, b.TefraAdjustment}) out.amounts.push_back(v);
  }
  return out;
}

std::vector<std::string> Totals(const FAState& fa, const std::vector<double>& t, int count) {
  // Reads 0 past the end, so totals over no assets print zeros instead of reading outside the
  // vector.
  const auto at = [&](std::size_t i) { return i < t.size() ? t[i] : 0.0; };
  std::vector<std::string> lines{runtime::FormatUsing(kTotalsSales, {at(0)})};
  for (int n = 0; n < BookCount(fa); ++n) {
    // Item 0 is the sales price, so the books start at 1, 6 and 11. With the optional book there
    // are 16 amounts, without it 11.
    const std::size_t base = 1 + static_cast<std::size_t>(n) * 5;
    lines.push_back(
        runtime::FormatUsing(kTotalsBook1, {std::string(kBookLabels[n]), at(base), at(base + 1), at(base + 2)}));
    lines.push_back(runtime::FormatUsing(kTotalsBook2, {at(base + 3), at(base + 4)}));
  }
  lines.push_back(runtime::FormatUsing(kCount, {std::int32_t{count}}));
  return lines;
}

}  // namespace

void AssetList(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  if (!StartScheduleReport(fa, 3)) return;
  SetMenuKeyBar(fa);
  std::string order = "C";
  for (;;) {
    runtime::FieldListInput(rt, "[M0201KLM0301]PRINT BY CLASS OR ASSET CODE (C/A):[HS06]<C{  0*0}033701076>", {&order});
    // The report is already open here, so leaving the prompt has to write the trailer first.
    if (rt.InputKeyCode == console::key::kF10 || rt.InputKeyCode == console::key::kShiftF10) {
      runtime::ReportTrailer(rt, 35);
      return;
    }
    // The answer counts when Enter ended the field and it begins with C or A. Other keys and
    // letters ask again, with the typed text still in the field.
    if (rt.InputKeyCode == 0 && rt.LastKey == console::key::kEnter && !order.empty() &&
        (order[0] == 'C' || order[0] == 'A')) {
      break;
    }
  }
  const bool by_class = order[0] == 'C';
  static constexpr SelectionTexts kTexts{
      "01Y00021072610560102AR<< SELECT CLASSES >", " A - All Classes      <050>", " R - Range Of Classes <050>",
      "02Y000210615166001@@< Select Class >", "01Y00021072010550102AR<< SELECT ASSETS  >"};
  // A nonzero result means no range was chosen; the open report is closed as above.
  if ((by_class ? SelectClassRange(fa, kTexts) : SelectAssetRange(fa)) != 0) {
    runtime::ReportTrailer(rt, 35);
    return;
  }
  runtime::ShowScript(rt, "[M1701KLS20H]REPORT PRINTING...<>");
  // Written by the detail callback and read by the closing one. Both hold a reference, so it must
  // stay in scope until PrintSchedule returns.
  bool midquarter_printed = false;
  ScheduleSpec spec;
  spec.title = kTitle;
  spec.order_key = by_class ? 2 : 1;
  spec.invalid_code = 'Q';
  // An asset takes two lines per book, at most six, so seven leaves room for its whole block.
  spec.detail_lines_needed = 7;
  spec.totals_picture = kTotalsSales;
  spec.heading = [&fa, by_class](std::string_view group, GroupKind) { return Heading(fa, by_class, group); };
  // Returns lines for whatever asset it is given; unlike a credit schedule it filters nothing out,
  // disposed assets included.
  spec.detail = [&fa, &midquarter_printed](const AssetRecord& a, const AssetClass&,
                                           GroupKind) -> std::optional<ScheduleLines> {
    return AssetLines(fa, a, midquarter_printed);
  };
  spec.totals = [&fa](const std::vector<double>& t, int count) { return Totals(fa, t, count); };
  // The flag is read when the callback runs, not when the spec is built, so it reflects the assets
  // formatted by then.
  spec.closing = [&midquarter_printed] {
    return midquarter_printed ? std::vector<std::string>{"", "   *  MIDQUARTER CONVENTION APPLIES"}
                              : std::vector<std::string>{};
  };
  int page = 0;
  PrintSchedule(fa, spec, page);
}

}  // namespace assets
