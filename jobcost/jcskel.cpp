/*
 * Runs the common course of a job-cost report, from opening its files through its prompts and
 * printed pages to its exit into the selections. ReportFiles keeps a last key and record position
 * for each declared row, so rows that share one file slot can be walked and searched in turn; a
 * row must be positioned before it is read. JcReport asks for the destination, the jobs and the
 * range, then counts lines so that the caller can start a page in time. Both work on the runtime
 * block in JCState, whose InputKeyCode and StatusWord carry the outcome of a call. A forced exit
 * sets these two, runs ProgramSwitchJC and throws ReportLeft, so no later statement of the report
 * runs.
 */
#include "jobcost/jcskel.h"

#include <chrono>
#include <thread>

#include "platform/console/keys.h"
#include "runtime/error_trap.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/numbers.h"
#include "runtime/pick_list.h"
#include "runtime/print_using.h"
#include "runtime/printer_table.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace jobcost {

namespace {

namespace key = console::key;
// Relies on the function keys having consecutive codes.
constexpr int kF2 = key::kF1 + 1;

// Tested against LastKey once InputKeyCode is 0, that is, when a field ended normally. The two
// tests below take InputKeyCode instead, and LeaveKey also takes a menu result.
bool Accepts(int k) { return k == key::kTab || k == key::kEnter || k == key::kDown; }
bool LeaveKey(int k) { return k == key::kF10 || k == key::kShiftF10; }
bool BackKey(int k) { return k == key::kEscape || k == key::kShiftTab || k == key::kUp; }

std::string TwoDigits(int n) { return runtime::ZeroPad(static_cast<std::int16_t>(n), 2); }

// Cuts or blank-pads to exactly n characters. Keys are compared as whole strings here, so both
// sides must have gone through this with the same length: "A1" and "A1  " would otherwise differ.
std::string Fit(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, std::min(s.size(), n)));
  out.resize(n, ' ');
  return out;
}

// Leaves the report through the selections with the key pressed; a
// report that ends by a failure leaves its status, so that even a choice of
// this program's own tasks starts it afresh.
[[noreturn]] void LeaveWith(JCState& jc, std::int16_t key_code, std::int16_t status = 0) {
  // Both values go into the block before ProgramSwitchJC so that the selections can see them. The
  // throw comes after, which means the selections have already run when the report unwinds.
  jc.rt.InputKeyCode = key_code;
  jc.rt.StatusWord = status;
  ProgramSwitchJC(jc);
  throw ReportLeft{};
}

// The number serves twice in RangePrompts: as the help of the field and as the message shown when
// the typed key is not on file. The label must match exactly; any other label gets 531.
std::string RangeHelp(std::string_view label) {
  if (label == "PHASE CODE") return "532";
  if (label == "COST CODE") return "533";
  if (label == "EQUIPMENT CODE") return "534";
  if (label == "EMPLOYEE CODE") return "535";
  if (label == "CUSTOMER NUMBER") return "536";
  return "531";
}

}  // namespace

// Only ReportLeft is absorbed, because the selections have then run and nothing remains to be
// done. Any other exception passes on to the caller.
void RunReport(const std::function<void()>& body) {
  try {
    body();
  } catch (const ReportLeft&) {
  }
}

std::string SubstituteRecord(LookupKind kind, std::string_view key, std::size_t record_length) {
  // Indexed by the value of LookupKind, so the texts must stay in the order of that enumeration.
  static constexpr const char* kTexts[] = {"JOB MASTER RECORD MISSING", "PHASE RECORD MISSING     NONONE",
                                           "COST RECORD MISSING      ONONE", "CUSTOMER RECORD MISSING",
                                           "EMPLOYEE RECORD MISSING", "EQUIPMENT RECORD MISSING"};
  std::string record = std::string(key) + kTexts[static_cast<int>(kind)];
  record.resize(std::max(record_length, record.size()), ' ');
  // Cuts the record when key and text together are longer than record_length, so the caller gets
  // the length it asked for in either case.
  record.resize(record_length, ' ');
  // At this point the record holds nothing but key, text and blanks, so the bytes under the hourly
  // rate are no number. The rate is encoded again as zero; the length test keeps the decoding and
  // the replacement inside the record.
  if (kind == LookupKind::kEquipment && record_length >= kEquipmentLength) {
    Equipment e = DecodeEquipment(record);
    e.HourlyRate = 0;
    record.replace(0, kEquipmentLength, EncodeEquipment(e));
  }
  return record;
}

// ---- Files ----------------------------------------------------------------------

bool ReportFiles::Open(std::span<const ReportFileRow> rows) {
  runtime::RunTimeShareBlock& rt = jc_.rt;
  const std::string& co = jc_.CompanyCode;
  // Applies only to the A/R and payroll files; the job-cost files are opened keyed whether or not
  // there are several users.
  const std::int16_t interfaced_mode = jc_.MultiUser() ? runtime::open_mode::kExclusive : runtime::open_mode::kKeyed;
  rows_.clear();
  // Slots 1 and 2 keep the company and job-cost options files.
  runtime::CloseFiles(rt);
  // Cleared after the closing, so that no name or handle of an earlier report is left in a slot
  // this one does not use.
  for (std::size_t k = 3; k < rt.Files.slots.size(); ++k) rt.Files.slots[k] = runtime::FileSlotEntry{};
  int next = 3;
  for (const ReportFileRow& r : rows) {
    Row row;
    row.key_number = r.key_number;
    row.key_length = r.key_length;
    row.record_length = r.record_length;
    row.stem = r.stem;
    std::string name, title;
    std::int16_t mode = runtime::open_mode::kKeyed;
    // The interface takes effect only with both the option and a path; without the path the
    // job-cost customer file is opened. The same holds for employees below.
    if (row.stem == "JCCUSMAS" && jc_.Options.ReceivablesInterface == 'Y' && !jc_.ARPath.empty()) {
      name = shared::DataFileName(jc_.ARPath, "AR", jc_.ARGeneration, "CUST.D", co);
      title = "A/R CUSTOMER FILE For Company " + co + " ";
      // Replaces the whole row, so the key number, lengths and stem declared by the report no
      // longer count for this file.
      row = Row{1, 6, 455, "AR" + jc_.ARGeneration + "CUST"};
      mode = interfaced_mode;
    } else if (row.stem == "JCEMPMAS" && jc_.Options.PayrollInterface == 'Y' && !jc_.PRPath.empty()) {
      name = shared::DataFileName(jc_.PRPath, "PR", jc_.PRGeneration, "EMP.D", co);
      title = "P/R EMPLOYEE FILE For Company " + co + " ";
      // The row is walked under key 2, while Lookup switches to key 1 for a search by ID. The
      // payroll mark makes Read convert the records.
      row = Row{2, 6, 328, "PR" + jc_.PRGeneration + "EMP"};
      row.payroll = true;
      mode = interfaced_mode;
    } else {
      name = shared::DataFileName(jc_.JCPath, "", "", row.stem + ".D", co);
      title = std::string(r.title) + " For Company " + co + " ";
    }
    // Two rows for the same file under different keys share one slot, and so one open file. Only
    // the row just before is compared, so such rows must stand next to each other: stems A, A, B
    // get slots 3, 3, 4.
    if (!rows_.empty() && rows_.back().stem == row.stem) {
      row.slot = rows_.back().slot;
    } else {
      row.slot = next++;
      rt.Files.slots[static_cast<std::size_t>(row.slot)] = {name, title, mode};
    }
    rows_.push_back(row);
  }
  // Opens the filled slots in one call; on failure the result names the slot, whose title starts
  // the message.
  const runtime::OpenResult opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) {
    const std::string& title = rt.Files.slots[static_cast<std::size_t>(opened.failing_slot)].SlotTitle;
    ShowTextMessage(jc_, title + (opened.status == 5 ? rt.InUseText : rt.NotFoundText));
    // This exit does not throw. The selections have run by the time false comes back, so the
    // caller must return at once.
    ProgramSwitchJC(jc_);
    return false;
  }
  for (Row& row : rows_) {
    const std::int32_t handle = rt.Files.slots[static_cast<std::size_t>(row.slot)].SlotHandle;
    // Counted once, at opening. A record added while the report runs is not in the figure that a
    // control total is compared with.
    row.record_count = runtime::RecordCountQuery(rt, handle);
  }
  return true;
}

// The single path to the index for the five public calls, which pass 0 for first, 1 for find, 2
// for next, 5 for previous and 6 for last. The slot's key number is set anew each time because
// rows sharing the slot, and PickKey, may have changed it.
std::int16_t ReportFiles::Operate(int r, std::int16_t op, std::string_view wanted) {
  runtime::RunTimeShareBlock& rt = jc_.rt;
  Row& row = rows_.at(static_cast<std::size_t>(r));
  rt.Files.FileSlot = static_cast<std::int16_t>(row.slot);
  runtime::FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(row.slot)];
  slot.SlotKeyNumber = static_cast<std::int16_t>(row.key_number);
  const std::int32_t index_length = runtime::KeyLengthQuery(rt, slot.SlotHandle, row.key_number);
  // The index's own key length is preferred; the declared one is used only when the query gives
  // nothing above zero.
  slot.SlotKey = Fit(wanted, static_cast<std::size_t>(index_length > 0 ? index_length : row.key_length));
  if (op != 2) slot.SlotRecordPos = 0;
  rt.Files.IsamOpCode = op;
  runtime::IsamOperation(rt);
  std::int16_t status = rt.StatusWord;
  if (status == runtime::kKeyChanged) status = 0;
  // Start of index, end of index and not exact are ordinary answers that the caller must test. Any
  // other status ends the report here, so callers need no error branch.
  if (status != 0 && status != runtime::kStartOfIndex && status != runtime::kEndOfIndex &&
      status != runtime::kNotExact) {
    runtime::ErrorTrapReset(rt);
    LeaveWith(jc_, rt.InputKeyCode, status);
  }
  rt.StatusWord = status;
  // After a not-exact find the slot holds the key that was found, not the one asked for. At either
  // end of the index the row keeps its previous key and position.
  if (status == 0 || status == runtime::kNotExact) {
    row.last_key = slot.SlotKey;
    last_pos_[static_cast<std::size_t>(r)] = slot.SlotRecordPos;
  }
  return status;
}

std::int16_t ReportFiles::First(int r) {
  // Open does not size last_pos_, so each positioning call does so before Operate writes to it.
  // Positions already held by other rows are kept.
  last_pos_.resize(rows_.size(), 0);
  return Operate(r, 0, "");
}

std::int16_t ReportFiles::Find(int r, std::string_view wanted) {
  last_pos_.resize(rows_.size(), 0);
  return Operate(r, 1, wanted);
}

// Puts the row's own position and key back into the slot first, since another row on the same slot
// may have moved it. A report can therefore walk row 0 and search through row 1 of the same file
// without losing its place.
std::int16_t ReportFiles::Next(int r) {
  last_pos_.resize(rows_.size(), 0);
  runtime::RunTimeShareBlock& rt = jc_.rt;
  const Row& row = rows_.at(static_cast<std::size_t>(r));
  rt.Files.slots[static_cast<std::size_t>(row.slot)].SlotRecordPos = last_pos_[static_cast<std::size_t>(r)];
  return Operate(r, 2, row.last_key);
}

std::int16_t ReportFiles::Last(int r) {
  last_pos_.resize(rows_.size(), 0);
  return Operate(r, 6, "");
}

std::int16_t ReportFiles::Previous(int r) {
  last_pos_.resize(rows_.size(), 0);
  runtime::RunTimeShareBlock& rt = jc_.rt;
  const Row& row = rows_.at(static_cast<std::size_t>(r));
  rt.Files.slots[static_cast<std::size_t>(row.slot)].SlotRecordPos = last_pos_[static_cast<std::size_t>(r)];
  return Operate(r, 5, row.last_key);
}

// Row r must have been positioned before: until the first positioning call last_pos_ is empty and
// at() throws. The length is asked from the file, not taken from the declared row.
std::string ReportFiles::Read(int r) {
  runtime::RunTimeShareBlock& rt = jc_.rt;
  const Row& row = rows_.at(static_cast<std::size_t>(r));
  runtime::FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(row.slot)];
  const std::int32_t length = runtime::RecordLengthQuery(rt, slot.SlotHandle);
  std::string record;
  runtime::RecordReadAt(rt, slot.SlotHandle, last_pos_.at(static_cast<std::size_t>(r)), length, record);
  if (rt.StatusWord != 0) {
    runtime::ErrorTrapReset(rt);
    LeaveWith(jc_, rt.InputKeyCode, rt.StatusWord);
  }
  if (row.payroll) return EmployeeFromPayroll(record);
  return record;
}

// Goes through Find and so moves the row's last key and position. A row being walked with Next
// should not be used for look-ups as well, or the walk goes on from the key looked up.
std::string ReportFiles::Lookup(int r, LookupKind kind, std::string_view wanted) {
  Row& row = rows_.at(static_cast<std::size_t>(r));
  std::string search(wanted);
  const int saved_key = row.key_number;
  if (row.payroll) {
    // The payroll employee file: by ID + record digit "0" under key 1.
    row.key_number = 1;
    // An ID of "12" becomes "12", four blanks and "0", seven characters in all.
    search = Fit(wanted, 6) + "0";
  }
  std::int16_t status = Find(r, search);
  // Put back before the result is examined, so a later walk of the row uses its own key again.
  row.key_number = saved_key;
  if (status == 0 && row.payroll) return Read(r);
  if (status == 0) return Read(r);
  // Only an exact match counts as found; a not-exact status leads here too. The substitute for a
  // payroll employee has the job-cost length, because that is the layout Read returns after
  // conversion.
  const std::size_t length = row.payroll ? kEmployeeLength : static_cast<std::size_t>(row.record_length);
  return SubstituteRecord(kind, Fit(wanted, static_cast<std::size_t>(row.payroll ? 6 : row.key_length)), length);
}

// ---- Output and prompts ------------------------------------------------------------

bool JcReport::SetUpOutput() {
  runtime::RunTimeShareBlock& rt = jc.rt;
  // Asks again until the destination yields a usable page. An unknown destination leaves the
  // length at 0 and, like a page of 8 lines or fewer, ends the started output before the next
  // round.
  for (;;) {
    StartReportOutput(jc);
    if (rt.InputKeyCode > 1) return false;
    const std::string& dest = rt.PrintDestination;
    int length = 0;
    if (dest == "S") {
      length = 66;
    } else if (dest == "D") {
      length = runtime::EntryPageLength(runtime::PrinterEntryFor(rt.report.table, 1));
    } else if (dest.size() == 1 && dest[0] >= '1' && dest[0] <= '4') {
      length = runtime::EntryPageLength(runtime::PrinterEntryFor(rt.report.table, dest[0] - '0'));
    }
    if (length > 8) {
      lines_per_page = length - 4;
      page = 0;
      line = 1;
      return true;
    }
    runtime::ReportTrailer(rt, 0);
  }
}

Answer JcReport::OneLetter(std::string_view prompt, bool first, char& answer, std::string_view letters,
                           std::string_view help) {
  runtime::RunTimeShareBlock& rt = jc.rt;
  const std::string field = first ? "<C{  0*0}000000" : "<C000000";
  const std::string script =
      CursorScript(prompt_row, 1) + "[K][L]" + std::string(prompt) + "[H]" + field + std::string(help) + ">";
  for (;;) {
    // The current answer is offered as the default. It is overwritten only on acceptance, so going
    // back or leaving keeps the caller's earlier letter.
    std::string value(1, answer);
    runtime::FieldListInput(rt, script, {&value});
    if (rt.InputKeyCode >= 3 && rt.InputKeyCode <= 9) InputFailure();
    // Leave keys count only at the first prompt. At later ones they fall through to the test of
    // InputKeyCode below, and the prompt is simply asked again.
    if (first && LeaveKey(rt.InputKeyCode)) return Answer::kLeave;
    if (rt.InputKeyCode == key::kEscape) {
      if (first) continue;
      return Answer::kBack;
    }
    if (rt.InputKeyCode != 0 || !Accepts(rt.LastKey)) continue;
    // An empty field is taken as a blank, which is refused even if the list of letters should
    // contain one.
    const char c = value.empty() ? ' ' : UpcaseLetter(value[0]);
    if (letters.find(c) == std::string_view::npos || c == ' ') {
      ShowNumberedMessage(jc, help);
      continue;
    }
    answer = c;
    runtime::ShowScript(rt, CursorScript(prompt_row, 1) + "[L]" + std::string(prompt) + "[H]" + std::string(1, c) + "<>");
    return Answer::kAccepted;
  }
}

Answer JcReport::OpenClosed(char& jobs) {
  prompt_row = 5;
  runtime::ShowScript(jc.rt, "[C]<>");
  return OneLetter("PRINT OPEN JOBS, CLOSED JOBS OR BOTH (O/C/B): ", true, jobs, "OCB", "501");
}

Answer JcReport::SelectionOption(ReportFiles& files, int range_row) {
  runtime::RunTimeShareBlock& rt = jc.rt;
  const int row = prompt_row;
  for (;;) {
    SetKeyBarMenu(jc);
    rt.MenuLines.fill("");
    rt.MenuLines[0] = "{  0*0}01Y01021" + TwoDigits(row) + "26" + TwoDigits(row + 3) + "540102AR<< Select Option >";
    rt.MenuLines[1] = " A - ALL SELECTIONS      <521>";
    rt.MenuLines[2] = " R - RANGE OF SELECTIONS <522>";
    std::int16_t result = runtime::MenuShow(rt);
    while (result > runtime::kMenuLeft) {
      if (LeaveKey(result)) break;
      result = runtime::MenuSelect(rt);
    }
    std::int16_t closed = 0;
    runtime::MenuClose(rt, closed);
    if (LeaveKey(result)) {
      // The menu returns the key as its result, while callers pass InputKeyCode to Leave, so it is
      // copied there.
      rt.InputKeyCode = result;
      return Answer::kLeave;
    }
    if (result == runtime::kMenuLeft) return Answer::kBack;
    if (result == 1) {
      // ALL and END are display texts, not keys; StartPrinting goes by the ranged flag. The bounds
      // in range_from and range_to are left alone, so an earlier beginning key is offered again if
      // a range is chosen later.
      ranged = false;
      first_key = "ALL";
      last_key = "END";
      runtime::ShowScript(rt, CursorScript(row, 1) + "[K][L]SELECTION OPTION: [H]A<>");
      return Answer::kAccepted;
    }
    if (result == 2) {
      runtime::ShowScript(rt, CursorScript(row, 1) + "[K][L]SELECTION OPTION: [H]R<>");
      const Answer a = RangePrompts(files, range_row);
      // Going back from the beginning field shows the pop-up again, not the prompt before it.
      if (a == Answer::kBack) continue;
      return a;
    }
  }
}

bool JcReport::PickKey(ReportFiles& files, int range_row, std::string_view caption, std::string_view start_key,
                       std::string& value) {
  runtime::RunTimeShareBlock& rt = jc.rt;
  const std::size_t length = static_cast<std::size_t>(range_key_length);
  const bool payroll = files.PayrollEmployees(range_row);
  runtime::FileSlotEntry& slot = rt.Files.slots[static_cast<std::size_t>(files.Slot(range_row))];
  rt.Files.FileSlot = static_cast<std::int16_t>(files.Slot(range_row));
  // Set directly on the slot, bypassing the row. This does no harm to later access, since Operate
  // sets the row's key number on each call.
  slot.SlotKeyNumber = 1;
  runtime::SlotPickSource source(rt);
  runtime::PickListRequest request;
  request.spec = "01Y0102101" + TwoDigits(48 - range_key_length) + "21800118< " + std::string(caption) + " >";
  request.start_key = std::string(start_key);
  // Bytes of FF sort after ordinary key text, so the list runs to the end of the file.
  request.end_key = std::string(length, '\xFF');
  request.key_part_length = range_key_length;
  // With a key length of 6 the text starts at 8 for payroll records and at 7 otherwise.
  request.text_start = range_key_length + (payroll ? 2 : 1);
  request.text_length = payroll ? 24 : 25;
  request.rows = 15;
  std::string chosen;
  const std::int16_t picked = runtime::FilePickList(rt, request, source, chosen);
  // Results outside 1 to 200 mean that no key was picked, and value is left as it was.
  if (picked < 1 || picked > 200) return false;
  // The key comes from the slot, cut to the range length so that anything the index carries behind
  // it is dropped.
  value = slot.SlotKey.substr(0, length);
  return true;
}

void JcReport::JobsPrompts(ReportFiles& files, int range_row, char& jobs, JobsStep from) {
  runtime::RunTimeShareBlock& rt = jc.rt;
  JobsStep step = from;
  for (;;) {
    if (step == JobsStep::kOpenClosed) {
      // Leave does not come back: it ends in LeaveWith, which throws. The lines after it therefore
      // run only for an accepted answer.
      if (OpenClosed(jobs) == Answer::kLeave) Leave(rt.InputKeyCode);
      step = JobsStep::kSelection;
      continue;
    }
    // Set on each round because OpenClosed puts the row back to 5 and an accepted range moves it
    // down.
    prompt_row = 7;
    const Answer a = step == JobsStep::kSelection ? SelectionOption(files, range_row) : RangePrompts(files, range_row);
    if (a == Answer::kLeave) Leave(rt.InputKeyCode);
    if (a == Answer::kAccepted) return;
    // One step back per Esc: from the range alone to the selection, from the selection to the
    // first question.
    step = step == JobsStep::kSelection ? JobsStep::kOpenClosed : JobsStep::kSelection;
  }
}

Answer JcReport::RangePrompts(ReportFiles& files, int range_row) {
  runtime::RunTimeShareBlock& rt = jc.rt;
  const std::size_t length = static_cast<std::size_t>(range_key_length);
  const std::string help = RangeHelp(range_label);
  const int begin_row = prompt_row + 2;
  std::string begin = range_from.empty() ? std::string(length, ' ') : range_from;
  std::string end = range_to.empty() ? begin : range_to;
  int field = 0;
  while (field < 2) {
    const bool is_begin = field == 0;
    const std::string prompt = is_begin ? "BEGINNING " + range_label + ": " : "ENDING " + range_label + "...: ";
    const int row = begin_row + field;
    std::string& value = is_begin ? begin : end;
    const std::string script =
        CursorScript(row, 1) + "[K][L]" + prompt + "[H]<A{!2}000000" + help + ">";
    runtime::FieldListInput(rt, script, {&value});
    if (rt.InputKeyCode >= 3 && rt.InputKeyCode <= 9) InputFailure();
    if (BackKey(rt.InputKeyCode)) {
      if (is_begin) return Answer::kBack;
      field = 0;
      continue;
    }
    if (LeaveKey(rt.InputKeyCode)) return Answer::kLeave;
    // A blank field opens the pick list just as F2 does, so a blank key can't be typed as a bound.
    const bool wants_list = rt.InputKeyCode == kF2 || (rt.InputKeyCode == 0 && runtime::TrimBlanks(value).empty());
    if (wants_list) {
      if (!PickKey(files, range_row, (is_begin ? "BEGINNING " : "ENDING ") + range_label,
                   is_begin ? std::string() : Fit(begin, length), value)) {
        continue;
      }
    } else if (rt.InputKeyCode != 0 || !Accepts(rt.LastKey)) {
      continue;
    } else {
      value = Fit(value, length);
      const std::int16_t status = files.Find(range_row, value);
      const std::string found = files.LastKey(range_row).substr(0, std::min(length, files.LastKey(range_row).size()));
      // The index key may be longer than the range key, and a find is then not exact although the
      // code exists. Typed "A10" is accepted if the key found starts with "A10".
      const bool ok = status == 0 || (status == runtime::kNotExact && Fit(found, length) == value);
      if (!ok) {
        ShowNumberedMessage(jc, help);
        // The next key on file becomes the new default: if "A15" is missing and "A20" follows, the
        // field comes back with "A20".
        if (status == runtime::kNotExact) value = Fit(found, length);
        continue;
      }
    }
    value = Fit(value, length);
    runtime::ShowScript(rt, CursorScript(row, 1) + "[K][L]" + prompt + "[H]" + value + "<>");
    if (is_begin) {
      // The beginning is offered as the ending, so accepting it unchanged selects a single code.
      // This also applies after going back and changing the beginning.
      end = begin;
      field = 1;
      continue;
    }
    // Both are padded to the same length, so the comparison follows character order. Only the
    // ending is asked again; equal bounds are allowed.
    if (end < begin) {
      ShowNumberedMessage(jc, "523");
      continue;
    }
    field = 2;
  }
  // Nothing of the selection is stored until both bounds are accepted, so backing out leaves the
  // previous one standing.
  ranged = true;
  range_from = begin;
  range_to = end;
  first_key = begin;
  last_key = end;
  // Moves to the row of the ending field: from prompt row 7 the bounds stand at 9 and 10, and the
  // row becomes 10.
  prompt_row = begin_row + 1;
  return Answer::kAccepted;
}

void JcReport::ShowPrinting() {
  if (jc.rt.PrintDestination == "S") return;
  runtime::ShowScript(jc.rt, CursorScript(20, 1) + "[Z][H]Report Printing ...<>");
}

std::int16_t JcReport::StartPrinting(ReportFiles& files, int r) {
  ShowPrinting();
  runtime::ReportScreenView(jc.rt);
  // A not-exact status is a normal start for a range. The end of the range is not tested here; the
  // report's own loop has to stop at last_key.
  return ranged ? files.Find(r, first_key) : files.First(r);
}

void JcReport::Heading(const std::vector<std::string>& own) {
  runtime::RunTimeShareBlock& rt = jc.rt;
  // The counter is 1 only before the first heading of a printout, so that page is not preceded by
  // an eject. A heading leaves it at 5 or more, and the next one ejects.
  if (line >= 2) runtime::PageEject(rt);
  line = 1;
  ++page;
  runtime::SetReportWidth(rt, width);
  runtime::PrintHeadingLines(rt, width, title, page, jc.ReportHeading, -1);
  // Accounts for the standard heading lines, which are not printed through Print. The report's own
  // lines do count: three of them leave the counter at 8.
  line = 5;
  for (const std::string& l : own) Print(l);
}

// Counts one line and never starts a page; the caller checks Needs before a group of lines that
// must stay together.
void JcReport::Print(std::string_view text) {
  runtime::ReportPrintLine(jc.rt, runtime::TrimRight(text));
  ++line;
}

bool JcReport::BreakCheck() {
  runtime::ReportBreakCheck(jc.rt);
  return jc.rt.StatusWord != 0;
}

void JcReport::ControlTotal(std::int32_t counted, std::int32_t file_count, const std::vector<std::string>& own_heading,
                            int label_at, int number_at) {
  // With the defaults the labels stand at 8, the numbers and the rule at 23 and the error text at
  // 31, one column clear of the seven-digit number.
  ControlTotalAt(counted, file_count, own_heading, {label_at, number_at, number_at, number_at + 8, "-------"});
}

void JcReport::ControlTotalAt(std::int32_t counted, std::int32_t file_count,
                              const std::vector<std::string>& own_heading, const ControlColumns& at) {
  // Prints nothing when the counts agree. With 120 counted and 123 in the file it shows 123 and a
  // difference of 3; the difference is unsigned, so too many and too few look alike.
  if (counted == file_count) return;
  if (Needs(5)) Heading(own_heading);
  const auto number = [](std::int32_t n) { return runtime::FormatUsing("#######", {static_cast<double>(n)}); };
  const std::size_t lead = static_cast<std::size_t>(at.number_column - 1);
  std::string l(lead, ' ');
  PlaceAt(l, at.label_column, "CONTROL TOTAL");
  PlaceAt(l, at.number_column, number(file_count));
  Print(l);
  l.assign(lead, ' ');
  PlaceAt(l, at.rule_column, at.rule);
  Print(l);
  l.assign(lead, ' ');
  PlaceAt(l, at.label_column, "DIFFERENCE");
  PlaceAt(l, at.number_column, number(std::abs(counted - file_count)));
  PlaceAt(l, at.error_column, "SYSTEM ERROR DETECTED");
  Print(l);
}

void JcReport::EndPage() {
  runtime::RunTimeShareBlock& rt = jc.rt;
  // The closing line needs a page to stand on, so it is skipped when no heading was printed. The
  // trailer below runs in either case, to end the output that SetUpOutput started.
  if (printed_any() && rt.PrintDestination != "S") {
    if (Needs(4)) Heading({});
    Blank();
    const std::string end = "*** END OF " + title + " ***";
    // Centred in the width: a title of 20 characters makes a line of 35, and with width 132 it
    // gets 48 blanks in front. A line wider than the page starts at column 1.
    Print(std::string(static_cast<std::size_t>(std::max(0, (width - static_cast<int>(end.size())) / 2)), ' ') + end);
    runtime::PageEject(rt);
  }
  runtime::ReportTrailer(rt, 0);
}

void JcReport::Leave(std::int16_t key_code) {
  const bool printed = printed_any();
  EndPage();
  // Once something was printed the selections receive F10, whatever key ended the report.
  LeaveWith(jc, printed ? static_cast<std::int16_t>(key::kF10) : key_code);
}

void JcReport::InputFailure() {
  // Saved before the ending is printed, because those calls work on the same shared block. It is
  // then handed on both as key and as status.
  const std::int16_t failure = jc.rt.InputKeyCode;
  std::this_thread::sleep_for(std::chrono::milliseconds(jc.InputFailurePauseMs));
  EndPage();
  LeaveWith(jc, failure, failure);
}

void JcReport::EndPrintout() {
  EndPage();
  // With page and line back at their starting values the next Heading numbers from 1 and does not
  // eject a second time.
  page = 0;
  line = 1;
}

void JcReport::Fail(std::int16_t status) {
  EndPage();
  LeaveWith(jc, static_cast<std::int16_t>(key::kF10), status);
}

void PlaceAt(std::string& line, int column, std::string_view text) {
  // The column must be at least 1. Placing "XY" at column 5 of "AB" gives "AB", two blanks and
  // "XY"; text beyond the placed part stays as it was.
  const std::size_t at = static_cast<std::size_t>(column - 1);
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

}  // namespace jobcost
