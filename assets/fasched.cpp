/*
 * Supplies what the depreciation schedules share: fiscal dates, method and recovery period texts,
 * basis arithmetic, the prompts, and the printer. RunYearSchedule asks book, year and selection in
 * steps, then has a ScheduleSpec made and printed. SchedulePrinter walks the asset file in the
 * spec's order and prints class groups at once; assets of recovery groups and of unknown classes
 * get temporary entries under key 4, which a second walk prints and deletes. Both walks use the
 * same file slot in the shared block, so each sets the slot's key again before it relies on it.
 * The spec supplies the lines and amounts; the printer owns pages, groups, totals and the closing.
 */
#include "assets/fasched.h"

#include <algorithm>
#include <cstdio>

#include "runtime/field_input.h"
#include "assets/farptcm1.h"
#include "runtime/file_table.h"
#include "runtime/numbers.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace assets {

// ---- Dates -----------------------------------------------------------------------

int DayCount(int year, int month, int day) {
  // Days from the civil date (the proleptic Gregorian count of days), less
  // those up to 1 January 1950.
  const auto days_from_civil = [](int y, int m, int d) {
    // Years are counted from March, so that a leap day is the last day of its year; January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // The division must round down for negative years too, which is why 399 is taken off first.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Gives the day within the March-based year. April is month 1, and (153 + 2) / 5 is 31, the
    // days of March before it.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years have 146097 days. The starting point of this count does not matter, as
    // it cancels in the subtraction below.
    return era * 146097 + doe;
  };
  // 1 January 1950 is therefore day 0 and 2 January is day 1; earlier dates are negative.
  return days_from_civil(year, month, day) - days_from_civil(1950, 1, 1);
}

int DaysInMonth(int year, int month) {
  switch (month) {
    // The plain rule of four is exact for 1950 to 2049, the years FourDigitYear yields, because
    // 2000 was a leap year.
    case 2: return year % 4 == 0 ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
  }
}

std::string DateText(int year, int month, int day) {
  char text[16];
  // Adding 100 before the second remainder keeps the result within 0 to 99 even for a negative
  // year; 2000 prints as 00.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, ((year % 100) + 100) % 100);
  return text;
}

// 50 to 99 become 1950 to 1999, and 0 to 49 become 2000 to 2049. The argument must already be two
// digits.
int FourDigitYear(int two_digits) { return two_digits >= 50 ? 1900 + two_digits : 2000 + two_digits; }

// A fiscal year is named by the calendar year it ends in: 1995 with end month 6 starts on 1 July
// 1994. An end month of 12, or one outside 1 to 12, gives the calendar year.
FiscalYear FiscalYearOf(int year, int fiscal_end_month) {
  FiscalYear fy;
  if (fiscal_end_month < 1 || fiscal_end_month >= 12) {
    fy.start_year = year;
    fy.start_month = 1;
  } else {
    fy.start_year = year - 1;
    fy.start_month = fiscal_end_month + 1;
  }
  fy.start = DayCount(fy.start_year, fy.start_month, 1);
  return fy;
}

namespace {
struct MonthOf {
  int year, month;
};
MonthOf EndMonth(const FiscalYear& fy, int months) {
  // Counts months from January of the start year, from zero. A July 1994 start and 12 months give
  // 6 + 11 = 17, which is June 1995.
  const int index = fy.start_month - 1 + months - 1;
  return {fy.start_year + index / 12, index % 12 + 1};
}
}  // namespace

// The count includes the first month, so 1 gives the last day of the month the year starts in.
int FiscalYear::EndAfter(int months) const {
  const MonthOf m = EndMonth(*this, months);
  return DayCount(m.year, m.month, DaysInMonth(m.year, m.month));
}

std::string FiscalYear::EndTextAfter(int months) const {
  const MonthOf m = EndMonth(*this, months);
  return DateText(m.year, m.month, DaysInMonth(m.year, m.month));
}

int FiscalYear::Months(int months_from_start) const { return EndMonth(*this, months_from_start).month; }

// ---- Texts -----------------------------------------------------------------------

std::string MethodText(const BookBlock& book) {
  // The text is five characters in every case, so a caller can join it to other columns.
  std::string text;
  const int m = book.Method;
  bool with_switch = false;
  if (m == method::kStraightLine) {
    text = "ST-L ";
  } else if (m == method::kSumOfYearsDigits) {
    text = "SYD";
    with_switch = true;
  } else if (m == method::kACRS) {
    text = "ACRS ";
  } else if (m == method::kAlternateStraightLine) {
    text = "AST-L";
  } else if (m >= method::kFirstDecliningBalance && m <= method::kLastDecliningBalance) {
    text = "DB";
    // Consecutive method codes become consecutive characters, which tells the declining balance
    // methods apart in one place and leaves two for the switch year.
    text += static_cast<char>(m + 60);
    with_switch = true;
  } else {
    return std::string(5, ' ');
  }
  // A switch in 1994 makes SYD94; without a switch year the blanks added below fill the place.
  if (with_switch && book.SwitchYear > 0) {
    char two[4];
    std::snprintf(two, sizeof two, "%02d", book.SwitchYear % 100);
    text += two;
  }
  text += "  ";
  return text.substr(0, 5);
}

// The letter does two jobs: it chooses the heading in RecoveryPeriodHeading, and it sets the
// printing order, since the second walk reads its entries sorted by this letter. A new letter
// needs a heading and a fitting place in the alphabet.
char RecoveryPeriodCode(const std::optional<AssetClass>& cls, const BookBlock& book) {
  if (!cls) return 'S';
  // Lives are in tenths of a year, so 50 is five years and gives B for personal property, and 275
  // is 27.5 years.
  const int life = book.LifeTenths;
  switch (cls->Type) {
    case 'P': case 'A': case 'F':
      switch (life) {
        case 30: return 'A';
        case 50: return 'B';
        case 70: return 'C';
        case 100: return 'D';
        case 200: return 'E';
        default: return 'O';
      }
    case 'R':
      switch (life) {
        case 150: return 'F';
        case 180: return 'I';
        case 190: return 'K';
        case 315: return 'N';
        default: return 'O';
      }
    case 'T':
      switch (life) {
        case 150: return 'G';
        case 180: return 'J';
        case 190: return 'L';
        case 275: return 'M';
        default: return 'O';
      }
    // This class type has one period, whatever life the book holds.
    case 'N': return 'H';
    default: return 'O';
  }
}

std::string RecoveryPeriodHeading(char code) {
  struct Period {
    char code;
    const char* period;
    const char* kind;
  };
  static constexpr Period kPeriods[] = {
      {'A', "3 YEAR", "PERSONAL"},          {'B', "5 YEAR", "PERSONAL"},
      {'C', "7 YEAR", "PERSONAL"},          {'D', "10 YEAR", "PERSONAL"},
      {'E', "20 YEAR", "PERSONAL"},         {'F', "15 YEAR", "COMMERCIAL REAL"},
      {'G', "15 YEAR", "RESIDENTIAL REAL"}, {'H', "15 YEAR", "LOW INCOME HOUSING"},
      {'I', "18 YEAR", "COMMERCIAL REAL"},  {'J', "18 YEAR", "RESIDENTIAL REAL"},
      {'K', "19 YEAR", "COMMERCIAL REAL"},  {'L', "19 YEAR", "RESIDENTIAL REAL"},
      {'M', "27.5 YEAR", "RESIDENTIAL REAL"}, {'N', "31.5 YEAR", "COMMERCIAL REAL"},
      {'O', "15 YEAR", "OTHER"},
  };
  for (const Period& p : kPeriods) {
    if (p.code == code) return std::string("RECOVERY PERIOD: ") + p.period + " " + p.kind;
  }
  // Reached for a letter without a row above, such as the S that stands for no class.
  return "RECOVERY PERIOD: INVALID CLASS" + std::string(10, ' ');
}

double DepreciableBasis(const BookBlock& book, int year) {
  const double without_salvage = book.Cost - book.TefraAdjustment - book.Section179;
  const bool declining = book.Method >= method::kFirstDecliningBalance && book.Method <= method::kLastDecliningBalance;
  if (declining) {
    // The year must have four digits. With cost 10000, Section 179 of 1000 and salvage of 500, the
    // basis is 9000 before the switch year and 8500 from that year on.
    const bool switched = book.SwitchYear > 0 && FourDigitYear(book.SwitchYear % 100) <= year;
    return switched ? without_salvage - book.Salvage : without_salvage;
  }
  // The recovery tables of ACRS and its alternate straight line take no salvage.
  if (book.Method == method::kACRS || book.Method == method::kAlternateStraightLine) return without_salvage;
  return without_salvage - book.Salvage;
}

double SumBefore(const DepreciationValues& v, int count) {
  double sum = 0;
  // Adds entries 0 to count - 1, stopping at the end of the table; a count of zero or less gives
  // 0.
  for (int i = 0; i < count && i < kYearTableLength; ++i) sum += v.Years[static_cast<std::size_t>(i)];
  return RoundCents(sum);
}

// ---- The skeleton -------------------------------------------------------------------

bool LoadScheduleTaxFile(FAState& fa, DepreciationTaxFile& tax) {
  std::string record1;
  // Record 1 is read as a test, so an unreadable file is reported here and tax is left untouched.
  if (!ReadTaxRecord(fa, 1, record1)) {
    ShowFaMessage(fa, "unable to read tax file");
    return false;
  }
  tax = LoadDepreciationTaxFile(fa);
  return true;
}

bool StartScheduleReport(FAState& fa, int mode) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  runtime::ReportStart(rt, static_cast<std::int16_t>(mode), fa.PrinterAssignments.substr(0, 1));
  // When the user declines the report it counts as not started, and callers leave without a
  // trailer.
  if (rt.InputKeyCode == runtime::kReportDeclined) return false;
  if (rt.PrintDestination == "S") runtime::ReportScreenView(rt);
  return true;
}

PrintStepEnd PrintScheduleStep(FAState& fa, std::string_view wait_script, bool& report_open, int& page,
                               const std::function<ScheduleSpec()>& spec) {
  runtime::ShowScript(fa.rt, std::string(wait_script));
  // The first print can use a report the caller has already opened; each later one opens its own.
  if (!report_open) {
    if (!StartScheduleReport(fa)) return PrintStepEnd::kDeclined;
    report_open = true;
  }
  // The spec is made at this point and not earlier, so it sees the latest answers. PrintSchedule
  // closes the report whether it finishes or stops, hence the flag is cleared.
  PrintSchedule(fa, spec(), page);
  report_open = false;
  runtime::ShowScript(fa.rt, "[M1901K]<>");
  // After every class there is nothing left to choose, so the schedule ends; after a range the
  // caller may ask for another.
  return fa.Selection.AllClasses ? PrintStepEnd::kEveryClass : PrintStepEnd::kAgain;
}

std::int16_t NextFiscalYear(const FAState& fa) {
  int year = static_cast<int>(runtime::NumberValue(fa.Options.FiscalYear)) + 1;
  // Two digits wrap, so 99 is followed by 0, which FourDigitYear reads as 2000.
  if (year >= 100) year -= 100;
  return static_cast<std::int16_t>(year);
}

int CurrentFiscalYear(const FAState& fa) {
  return FourDigitYear(static_cast<int>(runtime::NumberValue(fa.Options.FiscalYear)) % 100);
}

void ShowCurrentDepreciationYear(FAState& fa) {
  std::int16_t current = NextFiscalYear(fa);
  runtime::FieldListInput(fa.rt, "[M0201K][M0226L]CURRENT DEPRECIATION YEAR:[H]<N025402!", {&current});
}

bool AskScheduleBook(FAState& fa, int& book, std::string& suffix) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  // The position of the answer in the letters is the book number and also picks the suffix, so
  // letters, suffixes and book numbers must keep one order.
  static constexpr const char* kSuffix[] = {" - TAX", " - FIN", " - OPT"};
  const bool optional_book = fa.Options.OptionalBookInUse == 'Y';
  const std::string letters = optional_book ? "TFO" : "TF";
  std::string answer = " ";
  for (;;) {
    runtime::FieldListInput(rt,
                            optional_book ? "[M0401KL]TAX, FINANCIAL, OR OPT. TAX (T/F/O)......................:"
                                            "[HS06]('ESC' TO END)<C{!}006001068>"
                                          : "[M0401KL]TAX OR FINANCIAL (T/F)...................................:"
                                            "[HS06]('ESC' TO END)<C{!}006001068>",
                            {&answer});
    if (rt.InputKeyCode != 0) return false;
    // Asks again for a blank or a letter not offered; O is refused unless the optional book is in
    // use.
    if (answer.empty() || answer[0] == ' ' || letters.find(answer[0]) == std::string::npos) continue;
    book = static_cast<int>(letters.find(answer[0]));
    suffix = kSuffix[book];
    return true;
  }
}

namespace {

constexpr int kWidth = 132;

std::string Underline(std::string_view picture, char mark) {
  std::string out(picture.size(), ' ');
  for (std::size_t i = 0; i < picture.size(); ++i) {
    // Finds the first # of each number field; the cents after the point do not start a field of
    // their own.
    if (picture[i] != '#' || (i > 0 && (picture[i - 1] == '#' || picture[i - 1] == '.'))) continue;
    // Twelve marks cover the nine digits, point and cents of a field such as #########.##- and
    // leave the place of the sign blank.
    for (std::size_t k = i; k < i + 12 && k < out.size(); ++k) out[k] = mark;
  }
  return runtime::TrimRight(out);
}

class SchedulePrinter {
 public:
  SchedulePrinter(FAState& fa, const ScheduleSpec& spec, int& page)
      : fa_(fa), rt_(fa.rt), spec_(spec), page_(page) {}

  void Run() {
    // Entries still there from an earlier run would otherwise be printed by the second walk.
    ClearSelectionKey(fa_);
    for (int pass = 0; pass < std::max(1, spec_.passes); ++pass) {
      pass_ = pass;
      if (spec_.start_pass) spec_.start_pass(pass);
      // Totals and count belong to one pass, while printed_ adds up over the passes and decides
      // whether anything was printed.
      report_totals_.clear();
      report_count_ = 0;
      if (!FirstPass()) return Stop();
      if (!SecondPass()) return Stop();
      // A group is otherwise closed when the next one starts, so the last needs this call to get
      // its totals, before those of the report.
      EndGroup();
      if (stopped_) return Stop();
      if (report_count_ > 0) Totals(report_totals_, report_count_, '=', "REPORT", true);
      printed_ += report_count_;
    }
    // Assets of unknown classes count as output too, so a report that lists only those still gets
    // its closing lines.
    if (printed_ == 0 && invalid_count_ == 0) {
      const std::string nothing = spec_.nothing_printed.empty() ? "NO ASSETS IN RANGE SPECIFIED" : spec_.nothing_printed;
      // With a page open the notice goes on the report; otherwise it is shown on the screen and no
      // page is started for it.
      if (page_open_) {
        Print(nothing);
      } else {
        ShowFaMessage(fa_, nothing);
      }
    } else {
      if (spec_.closing) {
        const std::vector<std::string> closing = spec_.closing();
        if (!closing.empty() && FaPageFull(fa_, static_cast<int>(closing.size()), line_) != 0) NewPage();
        for (const std::string& l : closing) Print(l);
      }
      if (!stopped_) {
        if (FaPageFull(fa_, 2, line_) != 0) NewPage();
        Print("");
        const std::string end = spec_.end_line.empty() ? "*** END OF - " + spec_.title + " ***" : spec_.end_line;
        // Centres the line: a text of 50 characters gets (132 - 50) / 2 = 41 blanks before it.
        Print(std::string((kWidth - static_cast<int>(end.size())) / 2, ' ') + end);
      }
    }
    runtime::ReportTrailer(rt_, 35);
  }

 private:
  // A report stopped by the user or the output: the entries go, the report
  // is closed.
  void Stop() {
    // Removes the temporary entries the second walk had not yet deleted.
    ClearSelectionKey(fa_);
    runtime::ReportTrailer(rt_, 35);
  }

  void Print(const std::string& text) {
    // After a stop each further line is dropped, so the methods that print several lines need not
    // test after each one.
    if (stopped_) return;
    runtime::ReportPrintLine(rt_, runtime::TrimRight(text));
    ++line_;
    runtime::ReportBreakCheck(rt_);
    // The break check reports through the status word, so an old error left there by a file call
    // could end the report; the walks clear it when they finish.
    if (rt_.StatusWord != 0) stopped_ = true;
  }

  void NewPage() {
    if (stopped_) return;
    // The paper is advanced only when a page is open and has been written on.
    if (page_open_ && line_ > 1) runtime::PageEject(rt_, line_);
    // The number belongs to the caller, so numbering runs on when several ranges are printed one
    // after another.
    ++page_;
    runtime::SetReportWidth(rt_, kWidth);
    runtime::PrintHeadingLines(rt_, kWidth, spec_.heading_title.empty() ? spec_.title : spec_.heading_title, "",
                               page_, -1);
    line_ = runtime::kHeadingLineCount + 1;
    page_open_ = true;
    // Uses the current group heading, so a group that runs over a page gets its heading again.
    for (const std::string& l : spec_.heading(group_heading_, kind_)) Print(l);
  }

  void StartGroup(const std::string& heading, GroupKind kind) {
    // The old group is closed first, because its totals still need the old heading; the new
    // heading must be in place before NewPage prints it.
    EndGroup();
    group_heading_ = heading;
    kind_ = kind;
    in_group_ = true;
    NewPage();
  }

  void EndGroup() {
    if (!in_group_) return;
    // With the flag cleared, the next detail line starts a new group even if its class or code is
    // unchanged.
    in_group_ = false;
    // Group totals belong to class and asset order; in other orders the sums are dropped and the
    // report totals remain.
    if (group_count_ > 0 && spec_.order_key == 2) Totals(group_totals_, group_count_, '-', group_heading_);
    group_totals_.clear();
    group_count_ = 0;
  }

  void Totals(const std::vector<double>& totals, int count, char mark, const std::string& heading,
              bool report = false) {
    const std::vector<std::string> lines =
        report && spec_.report_totals ? spec_.report_totals(totals, count) : spec_.totals(totals, count);
    // Set before the page test, so that totals carried over to a new page stand under their own
    // heading, such as REPORT.
    group_heading_ = heading;
    // The extra line is the rule above the totals, which must not be parted from them.
    if (FaPageFull(fa_, static_cast<int>(lines.size()) + 1, line_) != 0) NewPage();
    Print(Underline(spec_.totals_picture, mark));
    for (const std::string& l : lines) Print(l);
    Print("");
  }

  void Detail(const ScheduleLines& lines) {
    // Asks for room for the whole asset, or more if the spec wants it, so that its lines stay on
    // one page.
    const int needed = std::max(static_cast<int>(lines.lines.size()), spec_.detail_lines_needed);
    if (FaPageFull(fa_, needed, line_) != 0) NewPage();
    for (const std::string& l : lines.lines) Print(l);
    // The number of columns is not known until a spec returns amounts, so the sums grow to the
    // longest list seen.
    if (group_totals_.size() < lines.amounts.size()) group_totals_.resize(lines.amounts.size());
    if (report_totals_.size() < lines.amounts.size()) report_totals_.resize(lines.amounts.size());
    for (std::size_t i = 0; i < lines.amounts.size(); ++i) {
      // Rounding after each addition keeps small binary errors from building up over a long
      // report.
      group_totals_[i] = RoundCents(group_totals_[i] + lines.amounts[i]);
      report_totals_[i] = RoundCents(report_totals_[i] + lines.amounts[i]);
    }
    ++group_count_;
    ++report_count_;
  }

  void Invalid(const AssetRecord& asset) {
    // The first such asset closes the open group and prints the list's heading once, however many
    // follow.
    if (invalid_count_ == 0) {
      EndGroup();
      if (!page_open_) NewPage();
      // Five lines are the four of the heading and the first asset, so the heading does not stand
      // alone at the foot of a page.
      if (FaPageFull(fa_, 5, line_) != 0) NewPage();
      Print("");
      Print("INVALID CLASS CODES");
      Print("ASSET   ASSET DESCRIPTION          CLASS CODE");
      Print("------  -------------------------  ------");
    }
    if (FaPageFull(fa_, 1, line_) != 0) NewPage();
    Print(runtime::FormatUsing("\\    \\  \\                       \\  \\    \\",
                               {asset.AssetCode, asset.Description, asset.ClassCode}));
    ++invalid_count_;
  }

  // `key` is the entry of the order key: class + asset, or asset + class.
  bool InRange(const std::string& key) const {
    const FaSelection& s = fa_.Selection;
    if (spec_.order_key == 1) {
      // In asset order the class does not limit the range, so the first six characters are enough.
      const std::string asset = key.substr(0, 6);
      return asset >= s.StartAsset && asset <= s.EndAsset;
    }
    // Comparing all twelve works because assets are narrowed only within a single class; a range
    // of several classes has open asset bounds.
    return key >= s.LowKey && key <= s.HighKey;
  }

  bool AddEntry(char code, const std::string& key2, std::int32_t position) {
    rt_.Files.FileSlot = slot::kAssets;
    // The insert uses the slot that FirstPass is walking, so the slot is copied before and put
    // back after.
    runtime::FileSlotEntry saved = rt_.Files.slots[slot::kAssets];
    // Two characters of prefix, one of code and twelve of class and asset make the 15 that
    // SecondPass expects.
    runtime::KeyEntryInsert(rt_, 4, SelectionKeyPrefix(fa_) + code + key2, position);
    const bool added = rt_.StatusWord == 0;
    rt_.Files.slots[slot::kAssets] = saved;
    return added;
  }

  bool FirstPass() {
    rt_.Files.FileSlot = slot::kAssets;
    runtime::FileSlotEntry& entry = rt_.Files.slots[slot::kAssets];
    entry.SlotKeyNumber = static_cast<std::int16_t>(spec_.order_key);
    // An empty key with operation 0 starts at the beginning of the chosen order; operation 2 at
    // the end of the loop moves on by one.
    entry.SlotKey.clear();
    rt_.Files.IsamOpCode = 0;
    runtime::IsamOperation(rt_);
    std::string current_class;
    while (!stopped_ && (rt_.StatusWord == 0 || rt_.StatusWord == runtime::kKeyChanged)) {
      runtime::RecordRead(rt_);
      const std::string key2 = entry.SlotKey.substr(0, 12);
      const std::int32_t position = entry.SlotRecordPos;
      const AssetRecord asset = DecodeAsset(entry.SlotRecord);
      const std::optional<AssetClass> cls = fa_.Classes.Find(asset.ClassCode);
      if (!cls) {
        // No range test here: an asset outside the selection gets an entry too, and SecondPass
        // skips it by its key.
        if (!AddEntry(spec_.invalid_code, key2, position)) return false;
      } else if (InRange(key2)) {
        // These assets are grouped by recovery period and not by class, so they cannot be printed
        // in file order and wait for the second walk.
        const bool recovery = spec_.recovery_groups && asset.PlacedInService >= kRecoveryPeriodStart;
        // For a recovery asset this call only finds out whether it prints, and SecondPass asks for
        // its lines again. A detail function must therefore give the same answer twice and add
        // nothing up on its own.
        const std::optional<ScheduleLines> lines = spec_.detail(asset, *cls, recovery ? GroupKind::kRecovery : GroupKind::kClass);
        if (lines && recovery) {
          const BookBlock& book = asset.Books[static_cast<std::size_t>(spec_.book)];
          if (!AddEntry(RecoveryPeriodCode(cls, book), key2, position)) return false;
        } else if (lines) {
          // In asset order the whole report is one group; in class order each new class starts a
          // page.
          if (!in_group_ || (spec_.order_key == 2 && asset.ClassCode != current_class)) {
            current_class = asset.ClassCode;
            StartGroup(spec_.order_key == 2 ? "CLASS: " + cls->Code + " " + runtime::TrimRight(cls->Description) : "",
                       GroupKind::kClass);
          }
          Detail(*lines);
        }
      }
      // Detail functions and printing share the run-time block, so slot, key and position are set
      // back to this asset before the step to the next. Without that the walk could go on from
      // another place.
      rt_.Files.FileSlot = slot::kAssets;
      entry.SlotKeyNumber = static_cast<std::int16_t>(spec_.order_key);
      entry.SlotKey = key2;
      entry.SlotRecordPos = position;
      rt_.Files.IsamOpCode = 2;
      runtime::IsamOperation(rt_);
    }
    // The walk normally ends with a nonzero status, which must not be taken for an error by what
    // follows.
    rt_.StatusWord = 0;
    return !stopped_;
  }

  // The entries of key 4 in key order (so by code letter): each asset is
  // printed under its code, then its entry is deleted, which makes the next
  // one current.
  bool SecondPass() {
    const std::string prefix = SelectionKeyPrefix(fa_);
    char current = 0;
    for (;;) {
      rt_.Files.FileSlot = slot::kAssets;
      runtime::FileSlotEntry& entry = rt_.Files.slots[slot::kAssets];
      entry.SlotKeyNumber = 4;
      // Each turn searches from the bare prefix, so the first entry left is found again; the loop
      // moves on because the last one was deleted.
      entry.SlotKey = prefix;
      rt_.Files.IsamOpCode = 1;
      runtime::IsamOperation(rt_);
      // An inexact hit is expected, as the prefix is shorter than a key. Length and prefix
      // together show whether the entry is one of this run's.
      if ((rt_.StatusWord != 0 && rt_.StatusWord != runtime::kNotExact) || entry.SlotKey.size() < 15 ||
          entry.SlotKey.compare(0, 2, prefix) != 0) {
        break;
      }
      const std::string key = entry.SlotKey;
      const char code = key[2];
      runtime::RecordRead(rt_);
      const AssetRecord asset = DecodeAsset(entry.SlotRecord);
      // After the prefix and the code letter come the twelve characters of the order key.
      if (InRange(key.substr(3, 12))) {
        const std::optional<AssetClass> cls = fa_.Classes.Find(asset.ClassCode);
        if (code == spec_.invalid_code || !cls) {
          // The assets of unknown classes are listed once, in the first pass.
          if (pass_ == 0) Invalid(asset);
        } else if (const std::optional<ScheduleLines> lines = spec_.detail(asset, *cls, GroupKind::kRecovery)) {
          // The code starts at zero, so the first recovery asset opens a group and thereby closes
          // the last class group with its totals.
          if (code != current || !in_group_) {
            current = code;
            StartGroup(RecoveryPeriodHeading(code), GroupKind::kRecovery);
          }
          Detail(*lines);
        }
      }
      if (stopped_) return false;
      rt_.Files.FileSlot = slot::kAssets;
      entry.SlotKeyNumber = 4;
      // The key is set back before the delete, since reading or printing may have changed the
      // slot.
      entry.SlotKey = key;
      runtime::CurrentKeyDelete(rt_);
      // Must end the walk: an entry that stays would be found again on each turn.
      if (rt_.StatusWord != 0) return false;
    }
    rt_.StatusWord = 0;
    return !stopped_;
  }

  FAState& fa_;
  runtime::RunTimeShareBlock& rt_;
  const ScheduleSpec& spec_;
  int& page_;
  // The line about to be printed, counted from 1.
  std::int16_t line_ = 1;
  bool page_open_ = false;
  bool stopped_ = false;
  bool in_group_ = false;
  std::string group_heading_;
  GroupKind kind_ = GroupKind::kClass;
  std::vector<double> group_totals_, report_totals_;
  // The group count starts again with each group and the report count with each pass; the last
  // three run on for the whole print.
  int group_count_ = 0, report_count_ = 0, invalid_count_ = 0, printed_ = 0, pass_ = 0;
};

}  // namespace

std::string GroupDateLine(std::string_view group, const std::string& report_date, const std::string& right) {
  std::string line(kWidth, ' ');
  line.replace(0, std::min(group.size(), line.size()), group.substr(0, line.size()));
  // An eight-character date starts at column 62. The texts are laid down in turn, so the date and
  // then the right-hand text replace what a long group left there.
  line.replace((kWidth - report_date.size()) / 2, report_date.size(), report_date);
  line.replace(kWidth - right.size(), right.size(), right);
  return runtime::TrimRight(line);
}

void PrintSchedule(FAState& fa, const ScheduleSpec& spec, int& page) {
  // A new printer for each call starts its counts at zero; the page number is the one thing
  // carried over.
  SchedulePrinter(fa, spec, page).Run();
}

void RunYearSchedule(FAState& fa, bool after_current_only, const YearScheduleMaker& make) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  DepreciationTaxFile tax;
  // Read before the report is opened, so that a failure leaves no report to close.
  if (!LoadScheduleTaxFile(fa, tax)) return;
  if (!StartScheduleReport(fa)) return;
  bool report_open = true;
  // Closes the report on leaving at the book prompt. PrintScheduleStep clears the flag after
  // printing, so a report is not closed twice.
  const auto close = [&] {
    if (report_open) runtime::ReportTrailer(rt, 35);
    report_open = false;
  };
  ShowCurrentDepreciationYear(fa);
  int book = kTaxBook;
  std::string suffix;
  std::int16_t year = NextFiscalYear(fa);
  int page = 0;
  enum class Step { kBook, kYear, kSelect, kPrint } step = Step::kBook;
  for (;;) {
    switch (step) {
      case Step::kBook:
        if (!AskScheduleBook(fa, book, suffix)) return close();
        step = Step::kYear;
        break;
      case Step::kYear:
        runtime::FieldListInput(rt, "[M0601KL]DEPRECIATION YEAR........................................:[H]<N{!}006002071>",
                                {&year});
        if (rt.InputKeyCode != 0) {
          step = Step::kBook;
          break;
        }
        // The step is unchanged, so the year is asked again.
        if (year < 0 || year > 99) break;
        // Compared as four-digit years, so that 2000-2049 follow the 1990s.
        if (after_current_only && FourDigitYear(year) <= CurrentFiscalYear(fa)) {
          ShowFaMessage(fa, "YEAR PRECEDES CURRENT DEPRECIATION YEAR");
          break;
        }
        step = Step::kSelect;
        break;
      case Step::kSelect:
        if (SelectClassRange(fa) != 0) {
          step = Step::kYear;
          break;
        }
        // Numbering starts at 1 again for every class, while successive ranges continue it.
        if (fa.Selection.AllClasses) page = 0;
        step = Step::kPrint;
        break;
      case Step::kPrint:
        // The maker gets the year in four digits. The return needs no close, because the report
        // was either declined or already closed by the printing.
        if (PrintScheduleStep(fa, "[M1901KM1920H]Please wait while the report is printing...<>", report_open, page,
                              [&] { return make(book, suffix, FourDigitYear(year), tax); }) != PrintStepEnd::kAgain) {
          return;
        }
        step = Step::kSelect;
        break;
    }
  }
}

}  // namespace assets
