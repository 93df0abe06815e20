/*
 * Asks for, computes and prints the W-2 forms, marks the employees whose forms were printed, and
 * then offers the IRS Notice 55 report. PrintW2Forms drives it all: settings and options come from
 * the prompts, allocated tips are stored before the records are read for the amounts, and the
 * whole list of forms is built before the first copy prints. Each form passes from W2Form to
 * FormTexts, is placed on a 24-line page by Lay, and is doubled and trimmed by Widths. Nearly
 * every step shares rt.InputKeyCode, where anything but zero after a prompt means the user left,
 * and rt.Files.FileSlot, which must name the employee slot before the calls that take no slot of
 * their own.
 */
#include "payroll/prw2.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "payroll/prcommon.h"
#include "payroll/prlib.h"
#include "platform/console/keys.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/key_bar.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"

namespace payroll {

namespace {

namespace key = console::key;
using runtime::FormatUsing;

// Ten columns: seven digits, the point and two decimals. The box 17 layout counts on this width.
constexpr std::string_view kFormAmount = "#######.##";
constexpr std::string_view kWideAmount = "#########.##";
// The second form starts one blank column after the first, since 70 - 1 - 68 = 1.
constexpr std::size_t kSecondFormColumn = 70;
constexpr std::size_t kFormWidth = 68;

// Amounts are added up as whole cents and become dollars only here, for formatting: 12345 gives
// 123.45. Summing the doubles instead would let rounding errors build up.
double Dollars(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }
std::string Amount(std::int64_t cents) { return FormatUsing(kFormAmount, {Dollars(cents)}); }

// Cuts trailing blanks only. For a text that is empty or all blanks the search gives npos, and
// npos + 1 wraps to 0, so the whole text is erased.
std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// An amount that CentsOf cannot give counts as zero, so one such field does not stop a form.
std::int64_t CentsAt(const EmployeeAmounts& a, int j) { return CentsOf(a.YearToDate(j)).value_or(0); }
// Deduction r (1-6) or miscellaneous income r - 6 (7-9).
std::int64_t RowAmount(const EmployeeAmounts& a, int r) {
  // Both groups count from their own first amount: row 2 is kDeduction1 + 1, and row 8 is
  // kOtherEarnings1 + 1, the second miscellaneous income.
  return r <= kDeductionCount ? CentsAt(a, amount::kDeduction1 + r - 1) : CentsAt(a, amount::kOtherEarnings1 + r - 7);
}

// ---- The form's print positions ------------------------------------------------------------
//
// One form is 24 lines of 68 columns (line, column from 1):
//   2/3 control number          4/3 employer name           4/45 box 5 marks
//   5/3 employer address        6/3 employer city-state-ZIP 8/3 employer's ID
//   8/20 employer's state ID    8/45 box 6 allocated tips   8/58 box 7 advance EIC
//   10/3 employee's SSN         10/20 box 9 income tax      10/45 box 10 wages
//   12/3 box 11 SS tax          12/20 box 12 SS wages       12/45 box 13 SS tips
//   14/3 box 14 Medicare wages  14/20 box 15 Medicare tax   14/45 box 16 plans
//   15/45 box 17 entries (code letter and amount)           16/45 box 18
//   16/3 employee name          17/3, 18/3 address lines    19/3 city-state-ZIP
//   21/3 box 22 dependent care  21/20 box 23 fringe benefits 22/3 REISSUED STATEMENT
// Box 5 marks: "X" at 45 statutory, 48 deceased, 51 pension plan, 57
// deferred compensation.
struct FormPage {
  // Every line is filled with blanks to the full width from the start, so Put can replace text in
  // place without changing a line's length.
  std::vector<std::string> lines = std::vector<std::string>(kFormLines, std::string(kFormWidth, ' '));
  // Line and column count from 1 and must lie on the form. A text is cut at the right edge: from
  // column 45 there is room for 68 - 44 = 24 characters. It overwrites what is there, and an empty
  // text changes nothing.
  void Put(int line, std::size_t column, std::string_view text) {
    std::string& l = lines[static_cast<std::size_t>(line - 1)];
    const std::size_t n = std::min(text.size(), kFormWidth - (column - 1));
    l.replace(column - 1, n, text.substr(0, n));
  }
};

// The texts of one form, ready to place. A text left empty prints as blanks, which is how
// W2FormLines leaves out a box.
struct FormTexts {
  std::string control, employer_name, employer_address, employer_place, employer_ein, state_ssa, marks_statutory,
      marks_deceased, marks_pension, marks_deferred, allocated, eic, ssn, income_tax, wages, ss_tax, ss_wages, ss_tips,
      medicare_wages, medicare_tax, box16, box17, box18, name, address1, address2, place, box22, box23, reissued;
};

// The one place that knows the print positions. Real forms and the alignment mask both go through
// it, so a position changed here moves both together. The employer name is laid before the box 5
// marks because a long name can reach their columns, and the marks must stay on top.
FormPage Lay(const FormTexts& t) {
  FormPage p;
  p.Put(2, 3, t.control);
  p.Put(4, 3, t.employer_name);
  p.Put(4, 45, t.marks_statutory);
  p.Put(4, 48, t.marks_deceased);
  p.Put(4, 51, t.marks_pension);
  p.Put(4, 57, t.marks_deferred);
  p.Put(5, 3, t.employer_address);
  p.Put(6, 3, t.employer_place);
  p.Put(8, 3, t.employer_ein);
  p.Put(8, 20, t.state_ssa);
  p.Put(8, 45, t.allocated);
  p.Put(8, 58, t.eic);
  p.Put(10, 3, t.ssn);
  p.Put(10, 20, t.income_tax);
  p.Put(10, 45, t.wages);
  p.Put(12, 3, t.ss_tax);
  p.Put(12, 20, t.ss_wages);
  p.Put(12, 45, t.ss_tips);
  p.Put(14, 3, t.medicare_wages);
  p.Put(14, 20, t.medicare_tax);
  p.Put(14, 45, t.box16);
  p.Put(15, 45, t.box17);
  p.Put(16, 45, t.box18);
  p.Put(16, 3, t.name);
  p.Put(17, 3, t.address1);
  p.Put(18, 3, t.address2);
  p.Put(19, 3, t.place);
  p.Put(21, 3, t.box22);
  p.Put(21, 20, t.box23);
  p.Put(22, 3, t.reissued);
  return p;
}

// Blank lines stay in the result as empty strings, so a form takes 24 lines however little it
// holds; dropping them would shift every form after it on the paper. The second copy is added
// before trimming, while the line still has its full 68 columns, or it would not start at column
// 70.
std::vector<std::string> Widths(const FormPage& p, bool double_width) {
  std::vector<std::string> out;
  for (const std::string& l : p.lines) {
    std::string line = l;
    if (double_width) line = l + std::string(kSecondFormColumn - 1 - kFormWidth, ' ') + l;
    out.push_back(Trimmed(line));
  }
  return out;
}

// ---- Prompts -----------------------------------------------------------------------------

// A Y/N question; nothing when the user pressed another key than Enter.
std::optional<bool> YesNo(PRState& pr, std::string_view script, bool offered = false) {
  // The answer offered is also the one given when the user just presses Enter, so a question with
  // side effects should offer "N" unless its caller passes true.
  std::string answer = offered ? "Y" : "N";
  runtime::FieldListInput(pr.rt, script, {&answer});
  if (pr.rt.InputKeyCode != 0) return std::nullopt;
  return answer == "Y";
}

// A one-letter choice among `valid`.
std::optional<char> Choice(PRState& pr, std::string_view script, std::string_view valid, char offered) {
  // Asks again until the letter is valid, with the offered letter restored each time. An empty
  // answer becomes a blank, which none of the callers' lists contains, so it is refused as well.
  for (;;) {
    std::string answer(1, offered);
    runtime::FieldListInput(pr.rt, script, {&answer});
    if (pr.rt.InputKeyCode != 0) return std::nullopt;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    const char c = answer.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
    if (valid.find(c) != std::string_view::npos) return c;
  }
}

enum class ListKind { kDeductions, kIncomes };

// The numbers chosen from the list of deduction or income names: each one
// sets the flag at first + number - 1. False when the user left.
bool ChooseNumbers(PRState& pr, ListKind kind, const std::vector<std::string>& names, std::string& settings,
                   std::size_t first, std::string_view additional) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  // The names must hold at least this many entries, as the list below indexes them by number.
  const int count = kind == ListKind::kDeductions ? kDeductionCount : 3;
  for (;;) {
    std::string list;
    for (int n = 1; n <= count; ++n) {
      // Name n stands on screen row 3 + n: the first on row 04, a sixth deduction on row 09.
      const std::string row = runtime::ZeroPad(static_cast<std::int16_t>(3 + n), 2);
      list += kind == ListKind::kDeductions
                  ? "[M" + row + "10]MISC. DED. #" + std::to_string(n) + ": " + names[static_cast<std::size_t>(n - 1)]
                  : "[M" + row + "12]MISC. INCOME #" + std::to_string(n) + " : " + names[static_cast<std::size_t>(n - 1)];
    }
    runtime::ShowScript(rt, list + "<>");
    // Choices go into a copy, so leaving the dialog or refusing them at the end does not touch the
    // caller's settings. After a refusal the list is shown again and the choice starts over from
    // the unchanged settings.
    std::string chosen = settings;
    for (;;) {
      std::int16_t number = 0;
      runtime::FieldListInput(rt, kind == ListKind::kDeductions ? "[M1201KL]ENTER DEDUCTION #:[H]<N002001>"
                                                                : "[M1201KL]ENTER MISC. INCOME # :[H]<N002401>",
                              {&number});
      if (rt.InputKeyCode != 0) return false;
      if (number < 1 || number > count) continue;
      // Flag positions are counted so that 123 is the first character of the settings. With first
      // = 130 and number 3 the index is 130 - 123 + 2 = 9. Choosing the same number twice just
      // sets the same flag again.
      chosen[first - 123 + static_cast<std::size_t>(number - 1)] = 'Y';
      const std::optional<bool> more = YesNo(pr, additional);
      if (!more) return false;
      if (!*more) break;
    }
    const std::optional<bool> accept = YesNo(pr, "[M1401KL]ACCEPT (Y/N):[H]<Y001501>", true);
    if (!accept) return false;
    // The rows are cleared for either answer: a refusal draws the list afresh, and an acceptance
    // goes on to questions that use the same rows.
    runtime::ShowScript(rt, "[M0401K][M0501K][M0601K][M0701K][M0801K][M0901K][M1001K][M1201K][M1401K][M1601K]<>");
    if (*accept) {
      settings = chosen;
      return true;
    }
  }
}

enum class Dialog { kDone, kSkipped, kLeft };

// The settings dialog. kSkipped: Escape on the first question (the saved
// settings stay); kLeft: F10 or Shift-F10, or Escape later on.
Dialog AskSettings(PRState& pr, std::string& settings) {
  // The questions are asked in box order and their answers gathered in a local string. The
  // caller's settings change only on the last step, so leaving halfway cannot produce a mix of old
  // and new flags.
  runtime::RunTimeShareBlock& rt = pr.rt;
  const DeductionDefinitions deductions{PrReadTaxRecord(pr, kDeductionsTaxRecord)};
  std::vector<std::string> ded_names, income_names;
  for (int i = 1; i <= kDeductionCount; ++i) ded_names.push_back(deductions.Name(i));
  for (int i = 1; i <= 3; ++i) income_names.push_back(pr.Options.OtherEarningName(i));
  // Starts with every flag off rather than from the saved settings: a completed dialog replaces
  // them all, and a box answered "N" loses the numbers it had before.
  std::string s(132, 'N');
  const auto clear = [&] { runtime::ShowScript(rt, "[M0301K][M0401K]<>"); };
  const auto ded = [&](std::size_t first, std::string_view additional) {
    return ChooseNumbers(pr, ListKind::kDeductions, ded_names, s, first, additional);
  };
  const auto inc = [&](std::size_t first, std::string_view additional) {
    return ChooseNumbers(pr, ListKind::kIncomes, income_names, s, first, additional);
  };
  constexpr std::string_view kMoreDed = "[M1601KL]ADDITIONAL DEDUCTION #? (Y/N):[H]<Y003201>";
  constexpr std::string_view kMoreInc = "[M1601KL]ADDITIONAL MISC. INCOME #? (Y/N):[HS08]<Y003501>";

  // Box 16.
  std::optional<bool> yes = YesNo(pr, "[M0301KL]PRINT DISTRIBUTIONS FROM NONQUALIFIED PLAN DEFERRED COMP. IN BOX 16? "
                                      "(Y/N):[H]<Y{  0*0}007701221>");
  // Escape means "keep the saved settings" on this question only. On the later ones the same key
  // leaves the program's task, because by then some answers have been given.
  if (!yes) return rt.InputKeyCode == key::kEscape ? Dialog::kSkipped : Dialog::kLeft;
  if (*yes) {
    const std::optional<bool> plan457 = YesNo(pr, "[M0401KL]IS PLAN A SECTION 457 PLAN? (Y/N):[H]<Y{  0*0}003601238>");
    // The incomes chosen go to one of two flag groups, depending on the kind of plan. W2FormLines
    // later adds both amounts into box 16 and prints " 457" after it when the section 457 part is
    // not zero.
    if (!plan457 || !inc(*plan457 ? w2flag::kBox16Plan457 : w2flag::kBox16, kMoreInc)) return Dialog::kLeft;
  }
  clear();
  // Boxes 22 and 23: deductions or miscellaneous incomes.
  struct Box {
    std::string_view question;
    std::size_t deductions, incomes;
  };
  const Box boxes[] = {
      {"[M0301KL]PRINT DEPENDENT CARE BENEFITS IN BOX 22? (Y/N):[H]<Y004901222>", w2flag::kBox22Deductions,
       w2flag::kBox22Incomes},
      {"[M0301KL]PRINT FRINGE BENEFITS IN BOX 23? (Y/N):[H]<Y004101232>", w2flag::kBox23Deductions,
       w2flag::kBox23Incomes},
  };
  for (const Box& b : boxes) {
    yes = YesNo(pr, b.question);
    if (!yes) return Dialog::kLeft;
    if (*yes) {
      const std::optional<char> di =
          Choice(pr, "[M0401KL]USE DEDUCTIONS OR MISC. INCOME FOR THIS BOX? (D/I):[H]<C005301239>", "DI", 'D');
      if (!di) return Dialog::kLeft;
      if (!(*di == 'D' ? ded(b.deductions, kMoreDed) : inc(b.incomes, kMoreInc))) return Dialog::kLeft;
    }
    clear();
  }
  // Box 17: numbers under an IRS code.
  for (const bool deduction_list : {true, false}) {
    yes = YesNo(pr, deduction_list ? "[M0301KL]PRINT DEDUCTION(S) IN BOX 17? (Y/N):[H]<Y003801236>"
                                   : "[M0301KL]PRINT MISC. INCOME IN BOX 17? (Y/N):[H]<Y003801237>");
    if (!yes) return Dialog::kLeft;
    if (*yes) {
      const std::optional<char> code = Choice(pr, "[M0401KL]ENTER THE IRS CODE (D-L) :[H]<C002801233>", "DEFGHJKL", 'D');
      if (!code) return Dialog::kLeft;
      // Each code has nine flags in a row, six for deductions and then three for incomes. For the
      // third code in kIRSCodes the row starts 2 * 9 = 18 past kCodeTable, and its second income
      // is 18 + 6 + 1 = 25 past it. The order must match the rows 1 to 9 that Box17Entries asks
      // Coded for.
      const std::size_t column = w2flag::kCodeTable + 9 * kIRSCodes.find(*code);
      if (!(deduction_list ? ded(column, "[M1601KL]ADDITIONAL DEDUCTION # FOR THIS CODE (Y/N):[H]<Y004501>")
                           : inc(column + kDeductionCount, "[M1601KL]ADDITIONAL MISC. INCOME # FOR THIS CODE (Y/N):[H]<Y004801>"))) {
        return Dialog::kLeft;
      }
    }
    clear();
  }
  // Box 18.
  yes = YesNo(pr, "[M0301KL]PRINT OTHER DEDUCTION IN BOX 18? (Y/N):[H]<Y004101234>");
  if (!yes || (*yes && !ded(w2flag::kBox18Deductions, kMoreDed))) return Dialog::kLeft;
  clear();
  yes = YesNo(pr, "[M0301KL]PRINT OTHER MISC. INCOME IN BOX 18? (Y/N):[H]<Y004401235>");
  if (!yes || (*yes && !inc(w2flag::kBox18Incomes, kMoreInc))) return Dialog::kLeft;
  clear();
  // Reached only when every question was answered; the caller then saves the settings to the
  // control record.
  settings = s;
  return Dialog::kDone;
}

struct FormOptions {
  bool manual = false;
  std::int32_t start = 1;
  std::string ssa;
  bool double_width = false;
  bool mask = false;
};

// False means the user left a prompt. The options may then be partly filled and must not be used.
bool AskFormOptions(PRState& pr, FormOptions& o) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  const std::optional<char> am = Choice(pr, "[M0301KL]AUTOMATIC OR MANUAL SELECTION (A/M):[H]<C003901215>", "AM", 'A');
  if (!am) return false;
  o.manual = *am == 'M';
  for (;;) {
    double start = o.start;
    runtime::FieldListInput(rt, "[M0501KL]STARTING CONTROL NO.:[H]<N002307216>", {&start});
    if (rt.InputKeyCode != 0) return false;
    // The range is tested while the number is still a double, so one outside it is asked for again
    // instead of being converted to an integer.
    if (start >= 1 && start <= kLastControlNumber) {
      o.start = static_cast<std::int32_t>(start);
      break;
    }
  }
  o.ssa = std::string(9, ' ');
  runtime::FieldListInput(rt, "[M0701KL]STATE/LOCAL SSA NO. :[H]<C002309217>", {&o.ssa});
  if (rt.InputKeyCode != 0) return false;
  const std::optional<char> sd = Choice(pr, "[M0901KL]SINGLE OR DOUBLE WIDTH FORMS (S/D):[H]<C003701218>", "SD", 'S');
  if (!sd) return false;
  o.double_width = *sd == 'D';
  const std::optional<bool> mask = YesNo(pr, "[M1101KL]PRINT W-2 MASK (Y/N):[H]<Y002301219>");
  if (!mask) return false;
  o.mask = *mask;
  return true;
}

// The id is kept at six characters, padded with blanks, so that it compares equal to the first six
// characters of a key.
struct Selected {
  std::string id;
  bool reissued = false;
};

// Manual selection: department and employee until the user leaves the
// employee prompt.
std::vector<Selected> AskEmployees(PRState& pr, const std::vector<std::string>& keys) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  std::vector<Selected> out;
  for (;;) {
    std::int16_t department = 0;
    runtime::FieldListInput(rt, "[M1301KLZ]DEPARTMENT...:[H]<N{  0*0}001602>", {&department});
    if (rt.InputKeyCode != 0) return out;
    std::string id(6, ' ');
    runtime::FieldListInput(rt, "[M1321LZ]EMPLOYEE...:[H]<C{2}003406>", {&id});
    if (rt.InputKeyCode != 0) return out;
    std::string typed = Trimmed(id);
    bool found = false;
    // The employee is looked up among the keys read at the start of the run, not in the file. Both
    // sides are trimmed, so a short code matches its blank-padded key.
    for (const std::string& k : keys) found = found || Trimmed(k.substr(0, 6)) == typed;
    if (!found) {
      std::string enter;
      runtime::FieldListInput(rt, "[M0042KHB]NOT ON FILE - PRESS 'RETURN'<I007201>", {&enter});
      continue;
    }
    const std::optional<bool> reissued = YesNo(pr, "[M1501KL]IS THIS A REISSUED STATEMENT? (Y/N):[H]<Y003801>");
    // Leaving at this question ends the selection without the employee just typed; those entered
    // earlier are kept.
    if (!reissued) return out;
    typed.resize(6, ' ');
    // An employee typed again gets one form, not a second with its own
    // control number; the last answer on reissuing holds.
    const auto already = std::find_if(out.begin(), out.end(), [&](const Selected& s) { return s.id == typed; });
    if (already != out.end()) {
      already->reissued = *reissued;
    } else {
      out.push_back({typed, *reissued});
    }
    runtime::ShowScript(rt, "[M1301K][M1501K]<>");
  }
}

// Rewrites the record the slot was just positioned on under its lock;
// `change` edits it. A record another terminal holds is reported.
void RewriteLocked(PRState& pr, const std::string& id, char digit, const std::function<void(std::string&)>& change) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  // This read only finds the record's position, which the lock request needs. What it brought in
  // may be out of date by the time the lock is held, hence the second read below; without it
  // another terminal's change could be written over.
  ReadEmployeeRecord(pr, id, digit);
  runtime::FileSlotEntry& s = rt.Files.slots[slot::kEmployees];
  rt.Files.FileSlot = slot::kEmployees;
  if (runtime::RecordLockRequest(rt, s.SlotHandle, s.SlotRecordPos) != 0) PrFileErrorReport(pr);
  runtime::RecordRead(rt);  // as it stands under the lock
  PrFileErrorReport(pr);
  // The change is made directly in the slot's record text, which RecordRewrite then writes back.
  // It should edit only its own fields and leave the rest as read.
  change(s.SlotRecord);
  runtime::RecordRewrite(rt);
  PrFileErrorReport(pr);
}

// The printed mark: position 194 of the master, then its key 2 entry with
// the mark added before the entries read at the start of the run
// (`keys_on_file`, the employee's) are removed. A run stopped anywhere in
// between leaves the employee in key 2 (at worst twice, unmarked once) and
// the next run finishes the mark, so no employee drops out of the W-2 file.
void MarkPrinted(PRState& pr, const std::string& id, const std::vector<std::string>& keys_on_file) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  RewriteLocked(pr, id, kMasterRecord, [&](std::string& record) {
    EmployeeMaster m{record};
    m.SetW2Printed();
    record = m.record;
  });
  runtime::FileSlotEntry& s = rt.Files.slots[slot::kEmployees];
  // The slot still holds the master just rewritten, so the key built from it carries the mark. Key
  // and position are copied out now, before the key calls below use the slot.
  const std::string new_key = EmployeeMaster{s.SlotRecord}.SecondKey();
  const std::int32_t position = s.SlotRecordPos;
  rt.Files.FileSlot = slot::kEmployees;
  const auto same = [](const std::string& a, const std::string& b) { return Trimmed(a) == Trimmed(b); };
  // With only an unmarked entry on file, the marked one is added and the unmarked one removed.
  // With both, as after a stopped run, only the unmarked one is removed. On a reprint with only
  // the marked one, nothing changes.
  const bool present = std::any_of(keys_on_file.begin(), keys_on_file.end(),
                                   [&](const std::string& k) { return same(k, new_key); });
  if (!present) {
    runtime::KeyEntryInsert(rt, 2, new_key, position);
    // An entry left by a run stopped after adding it is there already.
    if (rt.StatusWord == static_cast<std::int16_t>(keyfile::Status::kDuplicate)) rt.StatusWord = 0;
    PrFileErrorReport(pr);
  }
  for (const std::string& k : keys_on_file) {
    if (same(k, new_key)) continue;
    runtime::KeyEntryRemove(rt, 2, k, position);
    // Gone already when a stopped run removed it.
    if (rt.StatusWord == static_cast<std::int16_t>(keyfile::Status::kEndOfIndex)) rt.StatusWord = 0;
    PrFileErrorReport(pr);
  }
  // Leaves the slot on key 1, whatever the work on key 2 did to it.
  s.SlotKeyNumber = 1;
}

void PrintLines(PRState& pr, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) runtime::ReportPrintLine(pr.rt, l);
}

// Called even when no employee has uncollected tax; the report then shows its headings and a total
// of 0 employees. Any key but Enter at the paper prompt skips the report.
void Notice55(PRState& pr, const std::vector<Notice55Line>& lines) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  runtime::ShowScript(rt, "[M1301KM1501KL]READY TO PRINT IRS NOTICE 55 REPORT<>");
  std::string enter;
  runtime::FieldListInput(rt, "[M1701KL]SET PAPER AT TOP OF FORM - PRESS 'RETURN'[H]<I004401>", {&enter});
  if (rt.InputKeyCode != 0) return;
  // The report starts on a fresh page after the forms.
  runtime::PageEject(rt);
  std::int16_t line = 1;
  line = PrPageHeading(pr, 80, line, "", "IRS Notice 55 Report");
  for (const std::string& l : Notice55Lines(lines)) {
    // The test comes before each line, so a new page starts only when there is still a line to
    // print on it. PrPageHeading returns the line count from which the new page goes on.
    if (PrPageFull(pr, 1, line) != 0) line = PrPageHeading(pr, 80, line, "", "IRS Notice 55 Report");
    runtime::ReportPrintLine(rt, l);
    ++line;
  }
  PrReportEnd(pr, line, "IRS Notice 55 Report");
}

void Stop(PRState& pr, std::string_view text) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  std::string enter;
  runtime::FieldListInput(rt, "[M1501KHB]" + std::string(text) + " - PRESS 'RETURN'<I004601>", {&enter});
  // Whichever key closed the message, the task is left as if by F10.
  rt.InputKeyCode = key::kF10;
}

void Leave(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  // Only Shift-F10 is passed on as it is; every other key, Escape included, counts as F10. The key
  // is noted before ReportTrailer and put back after it, so ProgramSwitchPR sees the user's choice
  // whatever the trailer did to the key code.
  const std::int16_t left_with = rt.InputKeyCode == key::kShiftF10 ? key::kShiftF10 : key::kF10;
  runtime::ReportTrailer(rt, 0);
  rt.InputKeyCode = left_with;
  ProgramSwitchPR(pr);
}

}  // namespace

std::vector<std::pair<char, std::int64_t>> Box17Entries(const EmployeeAmounts& a, const W2Settings& s) {
  std::vector<std::pair<char, std::int64_t>> out;
  for (int c = 1; c <= static_cast<int>(kIRSCodes.size()); ++c) {
    std::int64_t sum = 0;
    // Kept apart from the sum so that a code with flags set is listed even when its amounts come
    // to zero. If a code covers deduction 2 with 150.00 and income 2 (row 8) with 50.00, the
    // result is one entry of 20000 cents.
    bool any = false;
    for (int r = 1; r <= 9; ++r) {
      if (!s.Coded(c, r)) continue;
      any = true;
      sum += RowAmount(a, r);
    }
    if (any) out.emplace_back(kIRSCodes[static_cast<std::size_t>(c - 1)], sum);
  }
  return out;
}

std::int64_t Box18Amount(const EmployeeAmounts& a, const W2Settings& s) {
  std::int64_t sum = 0;
  for (int r = 1; r <= kDeductionCount; ++r) {
    if (s.At(w2flag::kBox18Deductions + static_cast<std::size_t>(r - 1))) sum += RowAmount(a, r);
  }
  for (int r = 1; r <= 3; ++r) {
    // Incomes follow the six deductions in RowAmount's numbering, so income 2 is row 8.
    if (s.At(w2flag::kBox18Incomes + static_cast<std::size_t>(r - 1))) sum += RowAmount(a, r + 6);
  }
  return sum;
}

std::vector<std::string> W2FormLines(const W2Form& f, bool double_width) {
  const EmployeeMaster& m = f.master;
  const W2Amounts& a = f.amounts;
  FormTexts t;
  // The result is used without a test, so the control number must be one that MediaAmount can give
  // at width 7. AskFormOptions holds the first one to kLastControlNumber.
  t.control = *MediaAmount(f.control, 7);
  t.employer_name = f.employer_name;
  t.employer_address = f.employer_address;
  t.employer_place = f.employer_place;
  t.employer_ein = f.employer_ein;
  t.state_ssa = f.state_ssa;
  t.marks_statutory = m.Statutory() ? "X" : "";
  t.marks_deceased = m.Deceased() ? "X" : "";
  t.marks_pension = m.PensionPlan() ? "X" : "";
  t.marks_deferred = m.DeferredCompensation() ? "X" : "";
  t.allocated = Amount(a[w2::kAllocatedTips]);
  t.eic = Amount(a[w2::kAdvanceEIC]);
  t.ssn = m.SocialSecurityNumber();
  t.income_tax = Amount(a[w2::kIncomeTaxWithheld]);
  t.wages = FormatUsing(kWideAmount, {Dollars(a[w2::kWages])});
  t.ss_tax = Amount(a[w2::kSocialSecurityTax]);
  t.ss_wages = Amount(a[w2::kSocialSecurityWages]);
  t.ss_tips = Amount(a[w2::kSocialSecurityTips]);
  t.medicare_wages = Amount(a[w2::kMedicareWages]);
  t.medicare_tax = Amount(a[w2::kMedicareTax]);
  // Boxes 16, 18, 22 and 23 stay blank when their amount is zero, while the other amount boxes
  // print a zero amount.
  const std::int64_t box16 = a[w2::kSection457] + a[w2::kNonqualifiedPlan];
  if (box16 != 0) t.box16 = Amount(box16) + (a[w2::kSection457] != 0 ? " 457" : "");
  // An entry is the code letter, ten columns of amount and a blank, 12 in all. Box 17 starts at
  // column 45 with 24 columns to the edge, so two entries fill it, as many as one run of the
  // settings dialog can set.
  for (const auto& [code, cents] : f.box17) t.box17 += std::string(1, code) + Amount(cents) + " ";
  if (f.box18 != 0) t.box18 = Amount(f.box18);
  t.name = m.Name();
  t.address1 = m.Address1();
  t.address2 = m.Address2();
  t.place = Trimmed(m.CityState()) + " " + Trimmed(m.Zip());
  if (a[w2::kDependentCare] != 0) t.box22 = Amount(a[w2::kDependentCare]);
  if (a[w2::kFringeBenefits] != 0) t.box23 = Amount(a[w2::kFringeBenefits]);
  if (f.reissued) t.reissued = "REISSUED STATEMENT";
  return Widths(Lay(t), double_width);
}

// A sample form with every box filled except the reissue line, for checking how the paper sits. It
// goes through the same Lay and Widths as real forms, so it shows their exact positions.
std::vector<std::string> W2MaskLines(bool double_width) {
  FormTexts t;
  const std::string x = "XXXXXXXXX ", amount = "#######.##";
  t.control = "9999999";
  t.employer_name = t.employer_address = t.employer_place = t.name = t.address1 = t.address2 = t.place = x + x + x;
  t.employer_ein = t.state_ssa = t.ssn = "XXXXXXXX";
  t.marks_statutory = t.marks_deceased = t.marks_pension = t.marks_deferred = "X";
  t.allocated = t.eic = t.income_tax = t.ss_tax = t.ss_wages = t.ss_tips = t.medicare_wages = t.medicare_tax = t.box16 =
      t.box18 = t.box22 = t.box23 = amount;
  t.wages = "#########.##";
  t.box17 = "X" + amount;
  return Widths(Lay(t), double_width);
}

std::vector<std::string> Notice55Lines(const std::vector<Notice55Line>& lines) {
  std::vector<std::string> out = {
      " EMP.                                    SOCIAL     UNCOLLECTED",
      " CODE    EMPLOYEE NAME                 SECURITY NO.  FICA TIP TAX",
      "------   ------------------------   -----------   -----------",
  };
  std::int64_t total = 0;
  for (const Notice55Line& l : lines) {
    std::string id = l.id, name = l.name, ssn = l.ssn;
    // Resizing pads short texts and cuts long ones, so the amount starts in the same place on each
    // row: 6 + 3 + 24 + 3 + 11 + 3 = 50 columns come before it.
    id.resize(6, ' ');
    name.resize(24, ' ');
    ssn.resize(11, ' ');
    out.push_back(id + "   " + name + "   " + ssn + "   " + FormatUsing(kWideAmount, {Dollars(l.uncollected)}));
    total += l.uncollected;
  }
  out.push_back(std::string(50, ' ') + "-----------");
  out.push_back("TOTALS  " + FormatUsing("#####", {static_cast<std::int32_t>(lines.size())}) + " EMPLOYEES" +
                std::string(28, ' ') + FormatUsing(kWideAmount, {Dollars(total)}));
  return out;
}

void PrintW2Forms(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  // The keys are read once and serve the whole run: for who is eligible, for checking typed
  // employees and for the entries to replace when marking.
  const std::vector<std::string> keys = EmployeeSecondKeys(pr);
  rt.Files.FileSlot = slot::kEmployees;
  EmployeeControl control{PrReadControlRecord(pr)};
  // A control record without a current month belongs to a payroll whose
  // first period has not been posted.
  if (rt.StatusWord != 0 || runtime::CVI(FieldAt(control.record, 116, 2)) == 0) {
    Stop(pr, "POST CURRENT PERIOD NOT RUN");
    Leave(pr);
    return;
  }
  if (keys.empty()) {
    Stop(pr, "NO ELIGIBLE EMPLOYEES");
    Leave(pr);
    return;
  }
  bool reprint = false;
  std::size_t marked = 0;
  // The ninth character of a key holds the printed mark. A key too short to have one counts as not
  // printed, here and in the automatic selection.
  for (const std::string& k : keys) marked += k.size() >= 9 && k[8] == kW2Printed ? 1 : 0;
  if (marked > 0) {
    std::int16_t status = 0;
    runtime::SetKeyBar(rt, "0 F10 - Menu", status);
    const std::optional<bool> again = YesNo(pr, "[M0301KL]REPRINT (Y/N):[H]<Y{  0*0}001601>");
    // The usual key bar is put back before the answer is tested, so it returns on both paths.
    runtime::SetKeyBar(rt, rt.KeyBarLegend, status);
    if (!again) {
      Leave(pr);
      return;
    }
    reprint = *again;
  }
  runtime::ShowScript(rt, "[M0301K]<>");

  std::string settings = control.W2Settings();
  const Dialog dialog = AskSettings(pr, settings);
  if (dialog == Dialog::kLeft) {
    Leave(pr);
    return;
  }
  if (dialog == Dialog::kDone) {
    rt.Files.FileSlot = slot::kEmployees;
    // The control record is read again after the dialog, which may have stayed open for a long
    // time, so that only the settings are replaced in its present contents. The slot is named
    // before each call because reads in between may have changed it.
    control.record = PrReadControlRecord(pr);
    control.SetW2Settings(settings);
    rt.Files.FileSlot = slot::kEmployees;
    if (PrWriteControlRecord(pr, control.record) != 0) PrFileErrorReport(pr);
  }
  const W2Settings flags{settings};

  FormOptions options;
  if (!AskFormOptions(pr, options)) {
    Leave(pr);
    return;
  }
  std::vector<Selected> chosen;
  if (options.manual) {
    chosen = AskEmployees(pr, keys);
  } else {
    for (const std::string& k : keys) {
      const std::string id = k.substr(0, 6);
      // An employee can have two keys after a stopped run, one marked and one not, but gets one
      // form. Without a reprint the unmarked key still selects the employee, which lets this run
      // finish the mark.
      const bool taken = std::any_of(chosen.begin(), chosen.end(), [&](const Selected& c) { return c.id == id; });
      if (!taken && (reprint || k.size() < 9 || k[8] != kW2Printed)) chosen.push_back({id, false});
    }
  }
  if (chosen.empty()) {
    Stop(pr, "NO ELIGIBLE EMPLOYEES");
    Leave(pr);
    return;
  }

  // The allocated tips of each employee, stored before the forms show them.
  for (const Selected& e : chosen) {
    EmployeeAmounts a{ReadEmployeeRecord(pr, e.id, kAmountsRecord)};
    const EmployeeMaster m{ReadEmployeeRecord(pr, e.id, kMasterRecord)};
    for (;;) {
      runtime::ShowScript(rt, "[M1501KL]" + m.Id() + " " + m.Name() + "<>");
      // Set from the stored amount on each pass, so refusing the entry offers the stored value
      // again and not the refused one. Leaving here prints nothing, but tips already accepted for
      // earlier employees stay stored.
      double tips = a.AllocatedTips();
      runtime::FieldListInput(rt, "[M1701KLB]ENTER ALLOCATED TIPS...:<Q002612>", {&tips});
      if (rt.InputKeyCode != 0) {
        Leave(pr);
        return;
      }
      if (tips < 0) {
        ShowPRMessage(pr, "The allocated tips cannot be less than zero.");
        continue;
      }
      const std::optional<bool> accept = YesNo(pr, "[M1901KL]ACCEPT (Y/N):[H]<Y001501>", true);
      if (!accept) {
        Leave(pr);
        return;
      }
      if (!*accept) continue;
      if (tips != a.AllocatedTips()) {
        // The new tips are set in the record as read under the lock, not in the copy read earlier,
        // so the employee's other amounts are not put back to older values.
        RewriteLocked(pr, e.id, kAmountsRecord, [&](std::string& record) {
          EmployeeAmounts locked{record};
          locked.SetAllocatedTips(tips);
          record = locked.record;
        });
      }
      break;
    }
  }
  runtime::ShowScript(rt, "[M1501K][M1701K][M1901K]<>");

  const int year = [&] {
    // Only the last two digits count, and 50 is the turning point: 98 gives 1998, 7 gives 2007.
    const int two = runtime::CVI(FieldAt(control.record, 120, 2)) % 100;
    return two + (two >= 50 ? 1900 : 2000);
  }();
  const W2TaxSetup tax{FederalTaxRecord{PrReadTaxRecord(pr, kFederalTaxRecord)},
                       DeductionDefinitions{PrReadTaxRecord(pr, kDeductionsTaxRecord)}, PayrollYearValues(year)};
  const MediaDefaults defaults = MediaDefaultsOf(pr, tax.federal);
  // All forms are computed before any is printed, so copies A to D carry the same amounts and the
  // same control numbers.
  std::vector<W2Form> forms;
  std::vector<Notice55Line> notice;
  std::int32_t control_number = options.start;
  for (const Selected& e : chosen) {
    W2Form f;
    f.master = EmployeeMaster{ReadEmployeeRecord(pr, e.id, kMasterRecord)};
    // Read again here because the loop above may just have stored new allocated tips; the record
    // read there would be out of date.
    const EmployeeAmounts a{ReadEmployeeRecord(pr, e.id, kAmountsRecord)};
    f.amounts = ComputeW2Amounts(f.master, a, flags, tax);
    f.box17 = Box17Entries(a, flags);
    f.box18 = Box18Amount(a, flags);
    f.control = control_number;
    control_number = NextControlNumber(control_number);
    f.employer_name = defaults.employer_name;
    f.employer_address = defaults.employer_address;
    f.employer_place = Trimmed(pr.CompanyAddress3);
    f.employer_ein = FieldAt(tax.federal.EmployerId(), 1, 12);
    f.state_ssa = options.ssa;
    f.reissued = e.reissued;
    forms.push_back(f);
    const std::int64_t uncollected = CentsOf(a.UncollectedTipTax()).value_or(0);
    if (uncollected != 0) notice.push_back({f.master.Id(), f.master.Name(), f.master.SocialSecurityNumber(), uncollected});
  }

  bool printed = false;
  // Answering "N" skips just this copy. Any other key than Enter leaves the task at once, before
  // the marking step and the notice report.
  for (const char copy : std::string_view("ABCD")) {
    const std::optional<bool> inserted =
        YesNo(pr, std::string("[M0701BKL]ARE COPY ") + copy + " FORMS INSERTED IN THE PRINTER (Y/N) :<Y005001>", true);
    if (!inserted) {
      Leave(pr);
      return;
    }
    if (!*inserted) continue;
    runtime::ShowScript(rt, "[M2020L]W2'S PRINTING...<>");
    if (options.mask) PrintLines(pr, W2MaskLines(options.double_width));
    for (const W2Form& f : forms) PrintLines(pr, W2FormLines(f, options.double_width));
    runtime::ShowScript(rt, "[M0701K][M2020K]<>");
    printed = true;
  }
  // Only forms that went to the printer mark their employees: the federal
  // W-2 file waits for every employee's mark.
  if (printed) {
    // Marking waits until all copies are done, and each employee is handed every key it had at the
    // start of the run, so that a leftover unmarked entry is removed too.
    for (const Selected& e : chosen) {
      std::vector<std::string> on_file;
      for (const std::string& k : keys) {
        if (k.substr(0, 6) == e.id) on_file.push_back(k);
      }
      MarkPrinted(pr, e.id, on_file);
    }
  }
  Notice55(pr, notice);
  // The report prompt may have been left with any key; from here the task always ends as by F10.
  rt.InputKeyCode = key::kF10;
  Leave(pr);
}

}  // namespace payroll
