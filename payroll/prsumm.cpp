/*
 * Asks for a report date, a totals option and the employees to take, then prints their
 * quarter-to-date and year-to-date figures. The upper half is plain computation: it unpacks
 * amounts into figures, adds figures up and turns them with their labels into lines of text. The
 * lower half runs the dialogue and the printing on the shared run-time block, where file calls
 * leave their status and input calls the key that ended them. The employee list is complete before
 * printing starts. Totals then grow as employees are read, and a department's totals are printed
 * and cleared when the department changes.
 */
#include "payroll/prsumm.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>

#include "payroll/prcommon.h"
#include "shared/suite_conventions.h"
#include "payroll/prlib.h"
#include "platform/console/keys.h"
#include "runtime/dates.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/numbers.h"
#include "runtime/pick_list.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace payroll {

namespace {

namespace key = console::key;

constexpr std::string_view kTitle = "Payroll Summary";
constexpr int kWidth = 80;
constexpr std::string_view kAmountPicture = "#########.##-";

// Where the packed amounts of the summary lie in the amounts record.
constexpr std::size_t kQuarterAmounts = 8;
constexpr std::size_t kYearAmounts = 106;
// The hours share the numbering of the pay amounts, so AmountPair reads them too: amount 21 lies
// at 92 for the quarter and at 190 for the year.
constexpr int kFirstHoursAmount = 21;
constexpr std::size_t kOtherDeductionsQuarter = 280;
constexpr std::size_t kOtherDeductionsYear = 284;
constexpr std::size_t kLeavePositions[kSummaryLeave] = {257, 261, 270, 274};

// ---- The figures -----------------------------------------------------------------------

std::int64_t CentsAt(const std::string& record, std::size_t position) {
  return PrUnpackCents(FieldAt(record, position, 4));
}

// Both tables hold packed amounts of four bytes, so amount 1 is at 12 and 110. j must stay below
// 24: quarter amount 23 fills 100 to 103, and a 24 would run into the year table at 106.
SummaryPair AmountPair(const std::string& record, int j) {
  return {CentsAt(record, kQuarterAmounts + 4 * static_cast<std::size_t>(j)),
          CentsAt(record, kYearAmounts + 4 * static_cast<std::size_t>(j))};
}

// A sign of -1 takes `from` off instead, which TotalDeductions uses for EIC and NetPay for the
// deductions.
void AddTo(SummaryPair& to, const SummaryPair& from, int sign = 1) {
  to.quarter += sign * from.quarter;
  to.year += sign * from.year;
}

// ---- Lines -----------------------------------------------------------------------------

// Puts `text` at 1-based column `column` of `line`, widening it with blanks.
void Place(std::string& line, std::size_t column, std::string_view text) {
  // Columns start at 1; a 0 would wrap round in the unsigned subtraction. The line grows but is
  // not cut, and a later call overwrites what is there: a label at 12 has 15 columns before the
  // colon at 27 takes its place.
  if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
  line.replace(column - 1, text.size(), text);
}

// Takes hundredths of whatever is printed, be it dollars, hours or weeks: 123456 gives 1234.56,
// and a negative amount carries its minus at the end. The picture is 13 characters wide.
std::string Amount(std::int64_t hundredths) {
  return runtime::FormatUsing(kAmountPicture, {static_cast<double>(hundredths) / 100.0});
}

// An item line: the section label (or none) at 1, the item's label at 12,
// ":" at 27, the quarter amount at 32 and the year amount at 67.
std::string ItemLine(std::string_view section, std::string_view label, const SummaryPair& p) {
  std::string line;
  Place(line, 1, section);
  Place(line, 12, label);
  Place(line, 27, ":");
  Place(line, 32, Amount(p.quarter));
  Place(line, 67, Amount(p.year));
  return line;
}

// A line labelled from column 1 ("WEEKS WORKED", "TIPS DEEMED WAGES").
std::string WideItemLine(std::string_view label, const SummaryPair& p) {
  std::string line;
  Place(line, 1, label);
  Place(line, 27, ":");
  Place(line, 32, Amount(p.quarter));
  Place(line, 67, Amount(p.year));
  return line;
}

std::string YearOnlyLine(std::string_view label, std::int64_t year) {
  std::string line;
  Place(line, 1, label);
  Place(line, 27, ":");
  Place(line, 67, Amount(year));
  return line;
}

std::string Rule(char c) {
  // The rules end at 44 and 79, the last columns of the amounts placed at 32 and 67 with their 13
  // characters.
  std::string line;
  Place(line, 28, std::string(17, c));
  Place(line, 63, std::string(17, c));
  return line;
}

std::string ColumnHeads() {
  std::string line;
  Place(line, 29, "QUARTER-TO-DATE");
  Place(line, 67, "YEAR-TO-DATE");
  return line;
}

constexpr std::string_view kHoursLabels[kSummaryHours] = {"REGULAR", "OVERTIME 1", "OVERTIME 2"};
constexpr std::string_view kLeaveLabels[kSummaryLeave] = {"SICK HOURS ACCRUED", "SICK HOURS USED",
                                                          "VAC. HOURS ACCRUED", "VAC. HOURS USED"};

// The three sections, weeks and leave of a block; `tips_deemed` adds the
// totals blocks' "TIPS DEEMED WAGES" after gross pay.
void AppendSections(std::vector<std::string>& out, const SummaryFigures& f, const SummaryLabels& labels,
                    const GrossMarks& marks, bool tips_deemed) {
  for (int i = 0; i < kSummaryEarnings; ++i) {
    out.push_back(ItemLine(i == 0 ? "EARNINGS  -" : "", labels.earnings[static_cast<std::size_t>(i)],
                           f.earnings[static_cast<std::size_t>(i)]));
  }
  out.push_back(Rule('-'));
  // GrossPay leaves out earnings without a mark, though they are listed above with a star on the
  // label, so the printed column need not add up to this line.
  out.push_back(ItemLine("", "GROSS PAY", GrossPay(f, marks)));
  // Shown from the tips figure itself, whether or not tips count in gross pay.
  if (tips_deemed) out.push_back(WideItemLine("TIPS DEEMED WAGES", f.earnings[amount::kTips]));
  out.emplace_back();

  for (int i = 0; i < kSummaryDeductions; ++i) {
    out.push_back(ItemLine(i == 0 ? "DEDUCTIONS-" : "", labels.deductions[static_cast<std::size_t>(i)],
                           f.deductions[static_cast<std::size_t>(i)]));
  }
  out.push_back(Rule('-'));
  out.push_back(ItemLine("", "TOTAL DED.", TotalDeductions(f)));
  out.push_back(Rule('='));
  out.push_back(ItemLine("", "NET PAY", NetPay(f, marks)));
  out.emplace_back();

  for (int i = 0; i < kSummaryHours; ++i) {
    out.push_back(ItemLine(i == 0 ? "HOURS     -" : "", kHoursLabels[i], f.hours[static_cast<std::size_t>(i)]));
  }
  out.push_back(Rule('-'));
  out.push_back(ItemLine("", "TOTAL HOURS", TotalHours(f)));
  out.emplace_back();

  out.push_back(WideItemLine("WEEKS WORKED", f.weeks));
  for (int i = 0; i < kSummaryLeave; ++i) out.push_back(YearOnlyLine(kLeaveLabels[i], f.leave[static_cast<std::size_t>(i)]));
  out.emplace_back();
}

SummaryLabels WithTaxLabels(const SummaryLabels& base, const std::array<std::string, 4>& tax_labels) {
  SummaryLabels labels = base;
  for (std::size_t s = 0; s < 4; ++s) labels.deductions[3 + s] = tax_labels[s];
  return labels;
}

}  // namespace

// ---- Figures ---------------------------------------------------------------------------

void SummaryFigures::Add(const SummaryFigures& other) {
  // Adds item by item with no regard to marks or to the sign of EIC; gross, totals and net are
  // worked out from the sums when a block is printed. That comes to the same as adding the
  // employees' own results, since one set of marks serves the whole report.
  for (std::size_t i = 0; i < earnings.size(); ++i) AddTo(earnings[i], other.earnings[i]);
  for (std::size_t i = 0; i < deductions.size(); ++i) AddTo(deductions[i], other.deductions[i]);
  for (std::size_t i = 0; i < hours.size(); ++i) AddTo(hours[i], other.hours[i]);
  AddTo(weeks, other.weeks);
  for (std::size_t i = 0; i < leave.size(); ++i) leave[i] += other.leave[i];
}

// The order of the lines is fixed here and has to match BaseLabels, as figures and labels are
// paired by index alone.
SummaryFigures FiguresOf(const EmployeeAmounts& amounts) {
  const std::string& r = amounts.record;
  SummaryFigures f;
  for (int j = 0; j < kSummaryEarnings; ++j) f.earnings[static_cast<std::size_t>(j)] = AmountPair(r, j);
  // Federal withholding, FICA, EIC as the summary lists them, then the
  // taxes of the four slots and the six deductions in amount order.
  f.deductions[0] = AmountPair(r, amount::kFederalWithholding);
  f.deductions[1] = AmountPair(r, amount::kFICA);
  f.deductions[kEICLine] = AmountPair(r, amount::kEIC);
  for (int k = 0; k < 4 + kDeductionCount; ++k) {
    f.deductions[3 + static_cast<std::size_t>(k)] = AmountPair(r, amount::kTaxSlot1 + k);
  }
  // The other deductions lie outside the two tables, so they are read by position and not by
  // amount number.
  f.deductions[kSummaryDeductions - 1] = {CentsAt(r, kOtherDeductionsQuarter), CentsAt(r, kOtherDeductionsYear)};
  for (int h = 0; h < kSummaryHours; ++h) f.hours[static_cast<std::size_t>(h)] = AmountPair(r, kFirstHoursAmount + h);
  f.weeks = {amounts.QuarterWeeks(), amounts.YearWeeks()};
  for (std::size_t i = 0; i < f.leave.size(); ++i) f.leave[i] = CentsAt(r, kLeavePositions[i]);
  return f;
}

// Earnings count unless the options say otherwise, which they can do for tips and the three other
// earnings. Another earning needs exactly "Y": a blank leaves it out of gross pay.
GrossMarks GrossMarksOf(const PayrollOptions& options) {
  GrossMarks marks{};
  marks.fill(true);
  marks[amount::kTips] = options.MarksTips();
  for (int i = 1; i <= 3; ++i) marks[static_cast<std::size_t>(amount::kOtherEarnings1 + i - 1)] = options.OtherEarningMark(i) == "Y";
  return marks;
}

SummaryPair GrossPay(const SummaryFigures& f, const GrossMarks& marks) {
  SummaryPair gross;
  for (std::size_t i = 0; i < f.earnings.size(); ++i) {
    if (marks[i]) AddTo(gross, f.earnings[i]);
  }
  return gross;
}

// EIC counts against the deductions: withholding of 100.00, FICA of 50.00 and EIC of 20.00 give
// 130.00, and a gross of 1000.00 then gives a net of 870.00.
SummaryPair TotalDeductions(const SummaryFigures& f) {
  SummaryPair total;
  for (std::size_t i = 0; i < f.deductions.size(); ++i) AddTo(total, f.deductions[i], i == kEICLine ? -1 : 1);
  return total;
}

SummaryPair NetPay(const SummaryFigures& f, const GrossMarks& marks) {
  SummaryPair net = GrossPay(f, marks);
  AddTo(net, TotalDeductions(f), -1);
  return net;
}

SummaryPair TotalHours(const SummaryFigures& f) {
  SummaryPair total;
  for (const SummaryPair& h : f.hours) AddTo(total, h);
  return total;
}

// ---- Labels ----------------------------------------------------------------------------

SummaryLabels BaseLabels(const PayrollOptions& options, const DeductionDefinitions& deductions) {
  const GrossMarks marks = GrossMarksOf(options);
  // A star in front of a label tells the reader that the earning is not in gross pay; a blank in
  // its place keeps the names lined up.
  const auto mark = [&](int j) { return marks[static_cast<std::size_t>(j)] ? std::string(" ") : std::string("*"); };
  SummaryLabels l;
  l.earnings = {"REGULAR", "OVERTIME 1", "OVERTIME 2", "COMMISSIONS", mark(amount::kTips) + "TIPS", "", "", ""};
  for (int i = 1; i <= 3; ++i) {
    l.earnings[static_cast<std::size_t>(amount::kOtherEarnings1 + i - 1)] =
        mark(amount::kOtherEarnings1 + i - 1) + runtime::TrimRight(options.OtherEarningName(i));
  }
  l.deductions[0] = "FEDERAL WH.";
  l.deductions[1] = "FICA";
  l.deductions[kEICLine] = "EIC";
  // Numbered labels, which hold the place until WithTaxLabels puts in those of an employee or a
  // block.
  for (int s = 1; s <= 4; ++s) l.deductions[2 + static_cast<std::size_t>(s)] = TaxLabel(s, "");
  for (int i = 1; i <= kDeductionCount; ++i) {
    l.deductions[6 + static_cast<std::size_t>(i)] = runtime::TrimRight(deductions.Name(i)) + " DED.";
  }
  l.deductions[kSummaryDeductions - 1] = "OTHER DED.";
  return l;
}

std::string TaxLabel(int s, std::string_view tax_name) {
  const std::string name = runtime::TrimRight(tax_name);
  // Without a name the slot goes by its number: slot 2 reads "TAX #2", and with the name MICHIGAN
  // it reads "MICHIGAN WH.".
  if (name.empty()) return "TAX #" + std::to_string(s);
  return name + " WH.";
}

// ---- Blocks ----------------------------------------------------------------------------

bool InactiveOn(std::int16_t termination_date, std::int16_t report_date) {
  // Ending on the report date itself counts as inactive. A later date does not, so a report for an
  // earlier date still shows the employee as active.
  return termination_date != runtime::kNoDate && termination_date <= report_date;
}

std::vector<std::string> EmployeeBlockLines(const SummaryEmployee& e, const SummaryLabels& base,
                                            const GrossMarks& marks, bool show_department) {
  std::vector<std::string> out;
  std::string line;
  Place(line, 1, e.id);
  if (show_department) Place(line, 8, e.department);
  Place(line, 12, runtime::TrimRight(e.name));
  Place(line, 42, e.ssn);
  if (e.inactive) Place(line, 57, "(INACTIVE)");
  out.push_back(line);
  out.emplace_back();
  out.push_back(ColumnHeads());
  std::array<std::string, 4> tax_labels;
  for (std::size_t s = 0; s < 4; ++s) tax_labels[s] = TaxLabel(static_cast<int>(s) + 1, e.tax_names[s]);
  AppendSections(out, e.figures, WithTaxLabels(base, tax_labels), marks, false);
  return out;
}

std::vector<std::string> TotalsBlockLines(std::string_view heading, const SummaryFigures& f,
                                          const SummaryLabels& base, const std::array<std::string, 4>& tax_labels,
                                          const GrossMarks& marks) {
  std::vector<std::string> out;
  out.emplace_back(heading);
  out.emplace_back();
  out.push_back(ColumnHeads());
  AppendSections(out, f, WithTaxLabels(base, tax_labels), marks, true);
  return out;
}

std::string DepartmentTotalsHeading(std::string_view department, int count) {
  return "DEPARTMENT " + std::string(department) + "  TOTALS - EMPLOYEES: " + runtime::NumberText(std::int32_t{count});
}

std::string GrandTotalsHeading(int count) {
  return "GRAND TOTALS - EMPLOYEES: " + runtime::NumberText(std::int32_t{count});
}

// Finds out whether the employees of a block agree on the tax in a slot. A blank name says nothing
// either way. Once two names differ the slot stays mixed: MICHIGAN, blank, MICHIGAN gives
// "MICHIGAN WH." for slot 1, and an OHIO after that turns it into "TAX #1" for the rest of the
// block.
void TaxLabelsOfBlock::Add(const SummaryEmployee& e) {
  for (std::size_t s = 0; s < 4; ++s) {
    const std::string name = runtime::TrimRight(e.tax_names[s]);
    if (name.empty()) continue;
    if (names_[s].empty()) {
      names_[s] = name;
    } else if (names_[s] != name) {
      mixed_[s] = true;
    }
  }
}

std::array<std::string, 4> TaxLabelsOfBlock::Labels() const {
  std::array<std::string, 4> out;
  for (std::size_t s = 0; s < 4; ++s) out[s] = TaxLabel(static_cast<int>(s) + 1, mixed_[s] ? "" : names_[s]);
  return out;
}

// ---- Selection -------------------------------------------------------------------------

void PutInReportOrder(std::vector<SummaryEntry>& entries, bool by_department) {
  // Entries then stay in the order they were gathered. With departments the order matters to
  // SummaryPrinter, which closes a department as soon as another one turns up; unsorted entries
  // would give the same department several totals.
  if (!by_department) return;
  // Employees typed one by one come in the order typed: the ID orders them
  // within their department as the second key does.
  std::stable_sort(entries.begin(), entries.end(), [](const SummaryEntry& a, const SummaryEntry& b) {
    // Departments compare as text: " 9" comes before "10", but "9 " comes after it.
    return a.department != b.department ? a.department < b.department : a.id < b.id;
  });
}

bool DepartmentInRange(std::string_view department, int low, int high) {
  // Compared as numbers, both ends included, so "07" lies in a range of 7 to 7.
  const int number = static_cast<int>(runtime::NumberValue(department));
  return number >= low && number <= high;
}

// ---- The task --------------------------------------------------------------------------

namespace {

// The order matters: SummaryPrinter::Heading picks its second title by this value.
enum class TotalsOption { kDetail, kDepartments, kGrand };

// What the user chose to print.
struct SummaryRun {
  std::int16_t report_date = 0;
  std::string report_date_text;
  TotalsOption totals = TotalsOption::kDetail;
  std::vector<SummaryEntry> entries;
};

// How a step of the dialogue ended.
enum class Step { kNext, kBack, kLeave };

bool Accepts(int k) { return k == key::kTab || k == key::kEnter || k == key::kDown; }
bool Leaves(int k) { return k == key::kF10 || k == key::kShiftF10; }

// The keys carry IDs of six characters, so a short entry such as "123" is filled up with blanks
// and a longer one is cut. The range checks rely on this too, as they compare IDs as text.
std::string Six(std::string_view text) {
  std::string out(text.substr(0, std::min<std::size_t>(text.size(), 6)));
  out.resize(6, ' ');
  return out;
}

std::int16_t ChooseFrom(runtime::RunTimeShareBlock& rt, std::string_view spec, std::span<const std::string_view> items) {
  rt.MenuLines.fill("");
  rt.MenuLines[0] = std::string(spec);
  for (std::size_t i = 0; i < items.size(); ++i) rt.MenuLines[i + 1] = std::string(items[i]);
  // A value above kMenuLeft is not an answer yet, so the menu is asked again. It is closed
  // whatever the answer, and its closing status goes to a variable of its own to leave the result
  // alone.
  std::int16_t result = runtime::MenuShow(rt);
  while (result > runtime::kMenuLeft) result = runtime::MenuSelect(rt);
  std::int16_t closed = 0;
  runtime::MenuClose(rt, closed);
  return result;
}

// Puts the employee file and the key to use in place for the next file operation, so it must be
// called before that operation starts.
runtime::FileSlotEntry& EmployeeSlot(runtime::RunTimeShareBlock& rt, int key_number) {
  rt.Files.FileSlot = slot::kEmployees;
  runtime::FileSlotEntry& entry = rt.Files.slots[slot::kEmployees];
  entry.SlotKeyNumber = static_cast<std::int16_t>(key_number);
  return entry;
}

bool Positioned(std::int16_t status) { return status == 0 || status == runtime::kKeyChanged; }
bool AtEnd(std::int16_t status) { return status >= 102 && status <= 104; }

// The first key-2 entry at or after `from` (op 1), or the first of all
// (op 0 for an empty `from`); true when one was found.
bool SeekEmployee(PRState& pr, const std::string& from) {
  // On success the slot's SlotKey holds the key found, which EmployeesOf reads. The status word is
  // cleared either way, so an ordinary end of the file is not taken for an error later.
  runtime::RunTimeShareBlock& rt = pr.rt;
  runtime::FileSlotEntry& entry = EmployeeSlot(rt, 2);
  entry.SlotKey = from;
  rt.Files.IsamOpCode = from.empty() ? 0 : 1;
  runtime::IsamOperation(rt);
  // A search by a part of the key ends on the first longer key, "greater".
  if (Positioned(rt.StatusWord) || (!from.empty() && rt.StatusWord == 105)) {
    rt.StatusWord = 0;
    return true;
  }
  if (!AtEnd(rt.StatusWord)) PrFileErrorReport(pr);
  rt.StatusWord = 0;
  return false;
}

// Goes on from where the last operation on the file left off, so nothing else may move the
// employee slot between two calls. EmployeesOf keeps to this by gathering its whole list before a
// record is read.
bool NextEmployee(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  EmployeeSlot(rt, 2);
  rt.Files.IsamOpCode = 2;
  runtime::IsamOperation(rt);
  if (Positioned(rt.StatusWord)) return true;
  if (!AtEnd(rt.StatusWord)) PrFileErrorReport(pr);
  rt.StatusWord = 0;
  return false;
}

// The master record of employee `id`, when there is one.
std::optional<EmployeeMaster> FindEmployee(PRState& pr, const std::string& id) {
  std::string record;
  const std::int16_t status = shared::ReadRecordByKey(pr.rt, slot::kEmployees, EmployeeKey(id, kMasterRecord), record);
  pr.rt.StatusWord = 0;
  if (status != 0) {
    // 105 means that there is no such record, an ordinary answer. Another status is put back and
    // reported, and the caller then gets nothing as well, so it can't tell the two cases apart.
    if (status != 105) {
      pr.rt.StatusWord = status;
      PrFileErrorReport(pr);
    }
    return std::nullopt;
  }
  return EmployeeMaster{record};
}

void NotOnFile(PRState& pr) {
  std::string enter;
  runtime::FieldListInput(pr.rt, "[M0042KHB]NOT ON FILE - PRESS 'ENTER'<I007201>", {&enter});
  runtime::ShowScript(pr.rt, "[M0042K]<>");
}

// The employee pick list over the second key from `from`; the chosen ID.
std::optional<std::string> PickEmployee(PRState& pr, std::string_view spec, const std::string& from) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  EmployeeSlot(rt, 2);
  runtime::SlotPickSource source(rt);
  runtime::PickListRequest request;
  request.spec = std::string(spec);
  request.start_key = runtime::TrimRight(from);
  // Sorts after any ID of letters and digits, so the list runs on to the last employee.
  request.end_key = std::string(6, '\xff');
  request.key_part_start = 1;
  request.key_part_length = 6;
  request.text_start = 8;
  request.text_length = 24;
  request.rows = 10;
  std::string line;
  const std::int16_t result = runtime::FilePickList(rt, request, source, line);
  rt.StatusWord = 0;
  // A result outside 1 to 36 is taken as leaving without a choice. The ID stands behind the first
  // character of the line, hence the seven characters needed.
  if (result < 1 || result > 36 || line.size() < 7) return std::nullopt;
  return line.substr(1, 6);
}

// One employee ID field with its pick list: the ID of an employee on file
// (shown again in the field), or nothing when the user left (InputKeyCode
// holds the key).
std::optional<std::string> AskEmployee(PRState& pr, std::string_view script, std::string_view pick_spec,
                                       std::string& value) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  constexpr int kF2 = key::kF1 + 1;
  for (;;) {
    runtime::FieldListInput(rt, script, {&value});
    // InputKeyCode is 0 when an ordinary key ended the field, and that key is then in LastKey.
    const int k = rt.InputKeyCode == 0 ? rt.LastKey : rt.InputKeyCode;
    // F2 opens the pick list at whatever is typed so far, and so does accepting an empty field.
    // Leaving the list comes back to the field, and a picked ID goes through the same look-up as a
    // typed one.
    if (rt.InputKeyCode == kF2 || (Accepts(k) && runtime::TrimBlanks(value).empty())) {
      const std::optional<std::string> picked = PickEmployee(pr, pick_spec, value);
      if (!picked) continue;
      value = *picked;
    } else if (rt.InputKeyCode != 0) {
      // InputKeyCode is left as it is: ManualSelection looks there to tell F10 from other keys.
      return std::nullopt;
    } else if (!Accepts(k)) {
      continue;
    }
    value = Six(value);
    if (!FindEmployee(pr, value)) {
      NotOnFile(pr);
      continue;
    }
    return value;
  }
}

Step AskReportDate(PRState& pr, SummaryRun& run) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  // Proposes the date kept in ReportDate, which this function sets when a date is accepted, or the
  // run date when that text is not a date.
  std::int16_t date = runtime::DateFromText(pr.ReportDate).value_or(pr.RunDateNumber);
  for (;;) {
    runtime::FieldListInput(rt, "[M0301LK]REPORT DATE:[H]<D{  0*0}001408>", {&date});
    if (Leaves(rt.InputKeyCode)) return Step::kLeave;
    if (rt.InputKeyCode != 0 || !Accepts(rt.LastKey)) continue;  // Escape, Up, Shift-Tab: asked again
    if (date == runtime::kNoDate) {
      ShowPRMessage(pr, "Please enter the report date.");
      continue;
    }
    run.report_date = date;
    run.report_date_text = runtime::DateToText(date);
    pr.ReportDate = run.report_date_text;
    return Step::kNext;
  }
}

Step AskTotalsOption(PRState& pr, SummaryRun& run) {
  constexpr std::string_view with_departments[] = {" E - EMPLOYEE DETAIL  ", " D - DEPARTMENT TOTALS",
                                                   " G - GRAND TOTALS     "};
  constexpr std::string_view without[] = {" E - EMPLOYEE DETAIL  ", " G - GRAND TOTALS     "};
  const bool departments = pr.Options.UsesDepartments();
  const std::int16_t choice =
      departments ? ChooseFrom(pr.rt, "01Y01021042508550103EDG<< SELECT TOTALS OPTION >", with_departments)
                  : ChooseFrom(pr.rt, "01Y01021042508550102EG<< SELECT TOTALS OPTION >", without);
  // Without departments choice 2 is the grand total and not the department totals, so the choice
  // is read together with the menu that was shown. A value outside the items goes back to the
  // date.
  const int items = departments ? 3 : 2;
  if (choice < 1 || choice > items) return Step::kBack;
  run.totals = choice == 1 ? TotalsOption::kDetail
               : (departments && choice == 2) ? TotalsOption::kDepartments
                                              : TotalsOption::kGrand;
  return Step::kNext;
}

// Every employee of the second key from `from` up to `to` (IDs), of the
// departments `low` to `high` (or of any department when `low` < 0).
std::vector<SummaryEntry> EmployeesOf(PRState& pr, const std::string& from, const std::string& to, int low,
                                      int high) {
  std::vector<SummaryEntry> out;
  // A reference, so SlotKey shows the key of the latest operation: the ID in 1 to 6 and the
  // department in 7 and 8.
  runtime::FileSlotEntry& entry = pr.rt.Files.slots[slot::kEmployees];
  for (bool found = SeekEmployee(pr, from); found; found = NextEmployee(pr)) {
    const std::string id = FieldAt(entry.SlotKey, 1, 6);
    // The keys run by ID, so the first one past the end finishes the search. Departments are
    // scattered through that order, so an entry outside their range is merely skipped.
    if (!to.empty() && id > to) break;
    const std::string department = FieldAt(entry.SlotKey, 7, 2);
    if (low >= 0 && !DepartmentInRange(department, low, high)) continue;
    out.push_back({id, department});
  }
  return out;
}

// A department number field; nothing when the user left it.
std::optional<int> AskDepartment(PRState& pr, std::string_view script, int proposed) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  std::int16_t value = static_cast<std::int16_t>(proposed);
  for (;;) {
    runtime::FieldListInput(rt, script, {&value});
    if (rt.InputKeyCode != 0) return std::nullopt;
    if (!Accepts(rt.LastKey)) continue;
    return value;
  }
}

Step DepartmentRange(PRState& pr, SummaryRun& run) {
  for (;;) {
    // Accepting the proposals 0 and 99 as they stand takes in the departments of one and two
    // digits. Leaving the ending field returns to this one, and leaving this one returns to the
    // menu.
    const std::optional<int> low = AskDepartment(pr, "[M0701KL]BEGINNING DEPARTMENT NUMBER:<N003202182>", 0);
    if (!low) {
      runtime::ShowScript(pr.rt, "[M0701K]<>");
      return Step::kBack;
    }
    for (;;) {
      const std::optional<int> high = AskDepartment(pr, "[M0741KL]ENDING DEPARTMENT NUMBER:<N007202183>", 99);
      if (!high) break;
      if (*high < *low) {
        ShowPRMessage(pr, "The ending department precedes the beginning department.");
        continue;
      }
      run.entries = EmployeesOf(pr, "", "", *low, *high);
      return Step::kNext;
    }
  }
}

Step EmployeeRange(PRState& pr, SummaryRun& run) {
  std::string from;
  for (;;) {
    const std::optional<std::string> low = AskEmployee(
        pr, "[M0901KL]BEGINNING EMPLOYEE ID: <C{2}002406184>", "01Y010211001213701@@< SELECT BEGINNING EMPLOYEE >", from);
    if (!low) {
      runtime::ShowScript(pr.rt, "[M0901K]<>");
      return Step::kBack;
    }
    // The ending field starts with the beginning ID, so accepting it gives a range of one
    // employee. `from` lives outside the loop, and the beginning field shows it again when the
    // user comes back.
    std::string to = *low;
    for (;;) {
      const std::optional<std::string> high =
          AskEmployee(pr, "[M0941KL]ENDING EMPLOYEE ID: <C{2}006406185>", "01Y010211041217701@@< SELECT ENDING EMPLOYEE >", to);
      if (!high) break;
      if (*high < *low) {
        ShowPRMessage(pr, "The ending employee precedes the beginning employee.");
        continue;
      }
      run.entries = EmployeesOf(pr, *low, *high, -1, 0);
      return Step::kNext;
    }
  }
}

// Employees entered one by one, each shown with its department; F10 ends
// the list (an empty list goes back to the menu).
Step ManualSelection(PRState& pr, SummaryRun& run) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  run.entries.clear();
  std::string department = "  ";  // of the employee taken last
  for (;;) {
    runtime::ShowScript(rt, "[M0901KL]DEPARTMENT...: " + department + "[M0021]EMPLOYEE...:<>");
    runtime::ShowScript(rt, "[M1101KL]EMPLOYEES SELECTED: " + std::to_string(run.entries.size()) + "<>");
    std::string id;
    const std::optional<std::string> chosen =
        AskEmployee(pr, "[M0921KL]EMPLOYEE...:<C{2 0}003406186>", "01Y010210240207501@@< SELECT EMPLOYEE >", id);
    if (!chosen) {
      runtime::ShowScript(rt, "[M0901KM1101K]<>");
      // F10 with something chosen is the way on. Another key, or F10 with nothing chosen, drops
      // the list and returns to the menu.
      if (rt.InputKeyCode == key::kF10 && !run.entries.empty()) return Step::kNext;
      run.entries.clear();
      return Step::kBack;
    }
    const std::optional<EmployeeMaster> master = FindEmployee(pr, *chosen);
    department = master ? master->Department() : "  ";
    // An employee entered twice would be printed twice and counted twice in the totals, so a
    // second entry just shows the department again.
    const bool already = std::any_of(run.entries.begin(), run.entries.end(),
                                     [&](const SummaryEntry& e) { return e.id == *chosen; });
    if (!already) run.entries.push_back({*chosen, department});
  }
}

Step AskSelection(PRState& pr, SummaryRun& run) {
  if (pr.Options.UsesDepartments()) {
    constexpr std::string_view items[] = {" A - ALL DEPARTMENTS      ", " R - RANGE OF DEPARTMENTS ",
                                          " M - MANUAL SELECTION     "};
    for (;;) {
      const std::int16_t choice = ChooseFrom(pr.rt, "01Y01021062510550103ARM<< SELECT OPTIONS >", items);
      if (choice == 1) {
        // A low department of -1 switches the department test off, and an empty end ID lets the
        // keys run to the last one.
        run.entries = EmployeesOf(pr, "", "", -1, 0);
        return Step::kNext;
      }
      const Step step = choice == 2 ? DepartmentRange(pr, run) : choice == 3 ? ManualSelection(pr, run) : Step::kBack;
      // A completed selection and a menu left without a choice both end here. A range or manual
      // selection that the user backed out of shows this menu again.
      if (choice < 2 || choice > 3 || step == Step::kNext) return step;
    }
  }
  constexpr std::string_view items[] = {" A - ALL EMPLOYEES        ", " R - RANGE OF EMPLOYEES   "};
  for (;;) {
    const std::int16_t choice = ChooseFrom(pr.rt, "01Y01021062209580102AR<< EMPLOYEE RANGE SELECTION >", items);
    if (choice == 1) {
      run.entries = EmployeesOf(pr, "", "", -1, 0);
      return Step::kNext;
    }
    if (choice != 2) return Step::kBack;
    if (EmployeeRange(pr, run) == Step::kNext) return Step::kNext;
  }
}

// The printing of the report.
class SummaryPrinter {
 public:
  // Keeps references to the state and the run, which must both outlive it. The base labels need
  // the deduction names from the tax file, which are read once here.
  SummaryPrinter(PRState& pr, const SummaryRun& run)
      : pr_(pr), run_(run), departments_(pr.Options.UsesDepartments()), marks_(GrossMarksOf(pr.Options)) {
    base_ = BaseLabels(pr.Options, DeductionDefinitions{PrReadTaxRecord(pr, kDeductionsTaxRecord)});
  }

  // False when the user stopped the report.
  bool Print() {
    runtime::SetReportHeadingDate(pr_.rt, run_.report_date_text);
    bool have_department = false;
    std::string department;
    for (const SummaryEntry& entry : run_.entries) {
      std::optional<SummaryEmployee> e = Read(entry);
      if (!e) continue;
      // The change must be noticed before the new employee is added, or they would count in the
      // totals of the department before. The department is that of the master record just read,
      // not the one noted at selection.
      if (departments_ && run_.totals != TotalsOption::kGrand && have_department && e->department != department) {
        if (!EndDepartment(department)) return false;
      }
      have_department = true;
      department = e->department;
      AddToTotals(*e);
      if (run_.totals == TotalsOption::kDetail && !PrintBlock(EmployeeBlockLines(*e, base_, marks_, departments_))) {
        return false;
      }
    }
    // No further employee comes to close the last department, so it is closed here.
    if (departments_ && run_.totals != TotalsOption::kGrand && have_department && !EndDepartment(department)) {
      return false;
    }
    // Printed even when no employee was found, with a count of 0.
    return PrintBlock(TotalsBlockLines(GrandTotalsHeading(grand_count_), grand_, base_, grand_labels_.Labels(), marks_));
  }

  std::int16_t& line() { return line_; }

 private:
  std::optional<SummaryEmployee> Read(const SummaryEntry& entry) {
    const std::optional<EmployeeMaster> master = FindEmployee(pr_, entry.id);
    if (!master) return std::nullopt;  // gone since it was chosen
    SummaryEmployee e;
    e.id = master->Id();
    e.department = master->Department();
    e.name = master->Name();
    e.ssn = master->SocialSecurityNumber();
    e.inactive = InactiveOn(master->TerminationDate(), run_.report_date);
    for (int s = 1; s <= kTaxSlots; ++s) {
      // A slot not in use, or without a record number, leaves the name blank, and the label then
      // falls back to the slot's number.
      if (master->TaxSlotInUse(s) && master->TaxSlotRecord(s) > 0) {
        e.tax_names[static_cast<std::size_t>(s - 1)] = TaxName(master->TaxSlotRecord(s));
      }
    }
    std::string amounts;
    // An employee without an amounts record still gets a block, with the figures a new
    // SummaryEmployee starts with; a status other than 105 is reported first.
    if (shared::ReadRecordByKey(pr_.rt, slot::kEmployees, EmployeeKey(entry.id, kAmountsRecord), amounts) == 0) {
      e.figures = FiguresOf(EmployeeAmounts{amounts});
    } else if (pr_.rt.StatusWord != 105) {
      PrFileErrorReport(pr_);
    }
    pr_.rt.StatusWord = 0;
    return e;
  }

  // Reads a tax record the first time its number turns up and keeps the name, so a thousand
  // employees under one tax cost a single read.
  std::string TaxName(int record) {
    const auto known = tax_names_.find(record);
    if (known != tax_names_.end()) return known->second;
    const std::string name = StateTaxRecord{PrReadTaxRecord(pr_, record)}.Name();
    tax_names_[record] = name;
    return name;
  }

  // Runs for all three totals options. The department sums are cleared by EndDepartment alone, so
  // in a report without department totals they run on without being shown.
  void AddToTotals(const SummaryEmployee& e) {
    department_.Add(e.figures);
    department_labels_.Add(e);
    ++department_count_;
    grand_.Add(e.figures);
    grand_labels_.Add(e);
    ++grand_count_;
  }

  bool EndDepartment(const std::string& department) {
    const bool printed = PrintBlock(TotalsBlockLines(DepartmentTotalsHeading(department, department_count_), department_,
                                                     base_, department_labels_.Labels(), marks_));
    // Cleared after printing and before the next employee is added, so the next department starts
    // from nothing.
    department_ = SummaryFigures{};
    department_labels_ = TaxLabelsOfBlock{};
    department_count_ = 0;
    return printed;
  }

  void Heading() {
    static constexpr std::string_view kSecond[] = {"EMPLOYEE DETAIL", "DEPARTMENT TOTALS", "GRAND TOTALS"};
    line_ = PrPageHeading(pr_, kWidth, line_, kSecond[static_cast<int>(run_.totals)], kTitle);
    started_ = true;
  }

  // Prints a block, on a new page when it does not fit on this one; then
  // the break check. False when the user stopped.
  bool PrintBlock(const std::vector<std::string>& lines) {
    // The first block gets a heading in any case, as there is no page yet. Asking for the room of
    // the whole block keeps it together; the test on the single line below matters for a block
    // longer than a page.
    if (!started_ || PrPageFull(pr_, static_cast<int>(lines.size()), line_) != 0) Heading();
    for (const std::string& text : lines) {
      if (PrPageFull(pr_, 1, line_) != 0) Heading();
      runtime::ReportPrintLine(pr_.rt, text);
      ++line_;
    }
    // Asked once per block and not per line, so a stop by the user does not cut a block in two.
    return PrReportBreak(pr_, line_) == 0;
  }

  PRState& pr_;
  const SummaryRun& run_;
  const bool departments_;
  const GrossMarks marks_;
  SummaryLabels base_;
  std::map<int, std::string> tax_names_;
  std::int16_t line_ = 1;
  bool started_ = false;
  SummaryFigures department_, grand_;
  TaxLabelsOfBlock department_labels_, grand_labels_;
  int department_count_ = 0;
  int grand_count_ = 0;
};

void Leave(PRState& pr, int key) {
  // The key is handed on through InputKeyCode, so it must be set before the switch.
  pr.rt.InputKeyCode = static_cast<std::int16_t>(key);
  ProgramSwitchPR(pr);
}

}  // namespace

void PayrollSummary(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  // An employee file without entries ends the task here with a message, as if F10 had been
  // pressed.
  if (!SeekEmployee(pr, "")) {
    ShowPRMessage(pr, "", "041");
    Leave(pr, key::kF10);
    return;
  }

  SummaryRun run;
  int stage = 0;  // 0 the date, 1 the totals option, 2 the selection
  while (stage < 3) {
    Step step = Step::kNext;
    switch (stage) {
      case 0:
        step = AskReportDate(pr, run);
        if (step == Step::kLeave) {
          Leave(pr, rt.InputKeyCode);
          return;
        }
        break;
      case 1:
        step = AskTotalsOption(pr, run);
        break;
      default:
        step = AskSelection(pr, run);
        break;
    }
    // One step forward or back: backing out of the selection (2) asks the totals option (1) again,
    // and backing out of that asks the date (0).
    stage = step == Step::kNext ? stage + 1 : stage - 1;
    if (stage < 0) stage = 0;
  }

  PutInReportOrder(run.entries, pr.Options.UsesDepartments());
  runtime::ShowScript(rt, "[M2020LK]REPORT PRINTING...<>");
  std::int16_t flag = 0;
  PrReportScreenStart(pr, flag);
  SummaryPrinter printer(pr, run);
  // PrReportEnd is for a report that ran through, and it goes on from the line where printing
  // stopped. The trailer follows in both cases.
  if (printer.Print()) PrReportEnd(pr, printer.line(), kTitle);
  runtime::ReportTrailer(rt, 0);
  Leave(pr, key::kF10);
}

}  // namespace payroll
