/*
 * Sets up the state a fixed-assets task works in, opens its files and moves the user between
 * tasks. TakeHandOverValues has to run first, because OpenCompanyFilesFA finds the company and
 * printer records by the company code and module prefix it stored. A failure while opening shows a
 * message, enters ProgramSwitchFA and leaves StatusWord at -1. ProgramSwitchFA writes a menu
 * choice into the hand-over block, then returns for a task of the same group or chains to another
 * program. The functions share the file slots and StatusWord of the run-time share block, so the
 * order of closing, naming and opening slots matters.
 */
#include "assets/facommon.h"

#include <algorithm>
#include <cstdio>

#include "platform/console/keys.h"
#include "runtime/chaining.h"
#include "runtime/error_trap.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/key_bar.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/printer_table.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/unfinished_install.h"

namespace assets {

namespace {

namespace handover = runtime::handover;
using runtime::HandOverCut;
using runtime::HandOverPut;

std::string TwoDigits(int n) { return runtime::ZeroPad(static_cast<std::int16_t>(n), 2); }



int BlockNumber(const runtime::RunTimeShareBlock& rt, runtime::HandOverField field) {
  return static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, field)));
}

// The slot's title and why it did not open.
std::string OpenFailureText(runtime::RunTimeShareBlock& rt, const runtime::OpenResult& opened) {
  // The title given to a slot when its file is named is text the user will read: status 5 on slot
  // 1 gives the company file's title followed by InUseText. A status other than 5 and 114 is
  // reported as not found.
  const std::string& title = rt.Files.slots[static_cast<std::size_t>(opened.failing_slot)].SlotTitle;
  if (opened.status == 5) return title + rt.InUseText;
  if (opened.status == 114) return title + " is damaged. ";
  return title + rt.NotFoundText;
}

// A failure of the file set: said, then the menu; the task does not run.
void Refuse(FAState& fa, std::string_view text, std::string_view code = {}) {
  ShowFaMessage(fa, text, code);
  fa.rt.StatusWord = -1;
  ProgramSwitchFA(fa);
  // Set again because the file and menu calls inside ProgramSwitchFA can change it, and the caller
  // knows a refused file set by the -1.
  fa.rt.StatusWord = -1;
}

[[noreturn]] void Chain(FAState& fa, std::string program) { shared::ChainToProgram(fa.rt, std::move(program)); }

[[noreturn]] void HandBackToMenu(FAState& fa) { shared::HandBackToMenu(fa.rt); }

// FaMenuChoiceOf works out group and task from the position alone, so moving or inserting an entry
// means changing that function too. Character 1 of each text is the hot key and the title starts
// at character 5, where FaMenuSpec and FaEntryTitle look for them. The last entry must stay last:
// ProgramSwitchFA hides it by showing one item fewer.
constexpr FaMenuEntry kMenuEntries[] = {
    {" M - Maintain Asset File <100>", 1, 1},
    {" O - Maintain Fixed Asset Options <100>", 1, 2},
    {" Q - Depreciation Inquiry <100>", 2, 1},
    {" L - Lead Schedule Inquiry <100>", 2, 2},
    {" U - Purge Asset File <100>", 2, 3},
    {" T - Transfer to General Ledger <100>", 2, 4},
    {" D - Depreciation Schedules <100>", 3, 1},
    {" S - Supporting Schedules <100>", 3, 2},
    {" I - Individual Disposition Schedule <100>", 3, 3},
    {" A - List Asset File <100>", 3, 4},
    {" Y - Process End of Year <100>", 4, 5},
    {" 1 - Run QRYX Stored Procedures <100>", 4, 6},
};

}  // namespace

void TakeHandOverValues(FAState& fa) {
  const runtime::HandOverBlock& b = fa.rt.HandOver;
  fa.RunDate = HandOverCut(b, handover::kRunDate);
  fa.CompanyCode = HandOverCut(b, handover::kCompanyCode);
  fa.ModulePrefix = HandOverCut(b, handover::kModulePrefix);
  fa.TaskNumber = static_cast<std::int16_t>(BlockNumber(fa.rt, handover::kTaskNumber));
}

std::string OptionsFileName(const FAState& fa) { return shared::DataFileName(fa.FAPath, "", "", "FACOMP.D", fa.CompanyCode); }
std::string AssetFileName(const FAState& fa) { return shared::DataFileName(fa.FAPath, "FA", "", "ASSET.D", fa.CompanyCode); }
std::string TaxFileName(const FAState& fa) { return shared::DataFileName(fa.FAPath, "", "", "FATAX.D", fa.CompanyCode); }
std::string ClassFileName(const FAState& fa) { return shared::DataFileName(fa.FAPath, "", "", "FACLS.D", fa.CompanyCode); }

void ShowFaMessage(FAState& fa, std::string_view text, std::string_view code) {
  fa.rt.MessageCode = std::string(code);
  fa.rt.MessageText = std::string(text);
  fa.rt.MessagePrompt = fa.rt.EnterPrompt;
  runtime::ShowMessageBox(fa.rt);
  fa.rt.MessageCode.clear();
}

// ---- The file set --------------------------------------------------------------

void OpenCompanyFilesFA(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  // A reference to fa.CompanyCode, which must be filled before this call.
  const std::string& co = fa.CompanyCode;
  runtime::CloseFiles(rt);
  fa.EntryGroup = BlockNumber(rt, handover::kProgramGroup);
  fa.EntryTask = BlockNumber(rt, handover::kTaskNumber);
  fa.EntryTitle = HandOverCut(rt.HandOver, handover::kEntryTitle);
  fa.TerminalId = HandOverCut(rt.HandOver, handover::kTerminalId);
  fa.MultiUserFlag = HandOverCut(rt.HandOver, handover::kMultiUserFlag);

  runtime::ModuleFilesCheck(rt);
  if (rt.StatusWord != 0) return Refuse(fa, runtime::LastFileProblem(rt));

  // The company record.
  shared::ClearFileSlots(rt);
  rt.Files.slots[slot::kCompany] = {"COMP.D@@", "H.T.A Company File", runtime::open_mode::kKeyed};
  runtime::OpenResult opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) return Refuse(fa, OpenFailureText(rt, opened));
  std::string record;
  std::int16_t status = shared::ReadRecordByKey(rt, slot::kCompany, co, record);
  if (status == 105 || status == 101 || status == 102 || status == 103) {
    return Refuse(fa, "Company File For " + co + rt.NotFoundText);
  }
  if (status != 0) return Refuse(fa, "H.T.A Company File" + rt.InUseText);
  const shared::CompanyRecord company(record);
  fa.CompanyName = company.Get(shared::CompanyField::kName);
  fa.ModuleStatus = company.Get(shared::CompanyField::kModuleStatus).substr(0, shared::kModuleCount);
  for (int k = 1; k <= shared::kModuleCount; ++k) fa.ModulePaths[static_cast<std::size_t>(k - 1)] = company.ModulePath(k);
  fa.FAPath = fa.ModulePaths[shared::module::kFA - 1];
  fa.GLPath = fa.ModulePaths[shared::module::kGL - 1];

  if (fa.FAStatus() == shared::module_status::kNotUsable) return Refuse(fa, "", "107");
  const char gl = fa.ModuleStatus[shared::module::kGL - 1];
  if (gl == shared::module_status::kNotUsable) return Refuse(fa, "", "108");

  // The general-ledger options: only for the G/L tasks of the other
  // fixed-assets programs.
  const int group = fa.EntryGroup;
  const int task = fa.EntryTask;
  // In the menu table these are all of group 4, the ledger transfer (group 2, task 4) and the
  // options upkeep (group 1, task 2). A task of group 3 skips the block and leaves both ledger
  // codes as they were.
  if (gl == 'Y' && (group == 4 || (group == 2 && task == 4) || (group == 1 && task == 2))) {
    runtime::CloseFiles(rt);
    // Slot 2 is borrowed for the ledger options; the next stage closes the files and names the
    // fixed-assets options there.
    rt.Files.slots[2] = {shared::DataFileName(fa.GLPath, "", "", "GLCOMP.D", co), "GL Options File for " + co,
                         runtime::open_mode::kShared};
    opened = runtime::OpenNamedFile(rt);
    if (opened.status != 0) return Refuse(fa, OpenFailureText(rt, opened));
    if (shared::ReadRecordByKey(rt, 2, "GL", record) != 0) return Refuse(fa, "GL Options File for " + co + rt.NotFoundText);
    fa.GLGenerationCode = record.substr(22, 2);
    fa.GLSecondValue = record.substr(26, 2);
  }

  // The options record and the printer assignments.
  runtime::CloseFiles(rt);
  rt.Files.slots[slot::kOptions] = {OptionsFileName(fa), "Fixed Assets Options File For " + co, runtime::open_mode::kKeyed};
  // The asset file takes over slot 3 further down, so the printer assignments must be read before
  // the slot is named anew.
  rt.Files.slots[3] = {"MODPTR.D@@", "H.T.A Printer Assignment File", runtime::open_mode::kKeyed};
  opened = runtime::OpenNamedFile(rt);
  if (opened.status == 5) return Refuse(fa, "", "106");
  if (opened.status != 0) return Refuse(fa, OpenFailureText(rt, opened));
  if (shared::ReadRecordByKey(rt, slot::kOptions, "FA", record) != 0) {
    return Refuse(fa, "Fixed Assets Options File For " + co + rt.NotFoundText);
  }
  fa.Options = DecodeOptions(record, fa.MultiUserFlag == "M");
  if (shared::ReadRecordByKey(rt, 3, shared::PrinterAssignmentKey(fa.TerminalId, fa.ModulePrefix), record) != 0) {
    return Refuse(fa, "Cannot read Fixed Assets Printer Assignments Record for Terminal " + fa.TerminalId);
  }
  fa.PrinterAssignments = shared::PrinterAssignmentsOf(record);
  rt.report.disk_dir = fa.FAPath;
  runtime::ReportPageInit(rt, fa.CompanyName, fa.ReportHeading);

  // The task's file set. With the installation unfinished the asset file is
  // not opened, so no report may run: said here, and the menu cleans up.
  runtime::CloseFiles(rt);
  if (fa.FAStatus() == shared::module_status::kUnfinished) {
    return Refuse(fa, "The Fixed Assets installation for company " + co +
                          " is not finished.  The reports cannot be run.");
  }
  rt.Files.slots[slot::kAssets] = {AssetFileName(fa), "Fixed Assets File For Company " + co, runtime::open_mode::kKeyed};
  rt.Files.slots[slot::kTax] = {TaxFileName(fa), "Fixed Assets Tax File For Company " + co,
                                runtime::open_mode::kPositional};
  opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) return Refuse(fa, OpenFailureText(rt, opened));

  // The class file.
  const std::string classes = ClassFileName(fa);
  std::int16_t present = 0;
  runtime::FileExists(rt, classes, present);
  if (present != runtime::kFilePresent) return Refuse(fa, "Fixed Assets Class File Not Found in " + fa.FAPath);
  runtime::OpenNumberedFile(rt, 5, classes, 'I');
  if (rt.StatusWord != 0) return Refuse(fa, "Fixed Assets Class File Not Found in " + fa.FAPath);
  std::string text;
  // The file is read whole in blocks until fread returns 0: 5000 bytes arrive as 4096 and then
  // 904.
  if (std::FILE* in = runtime::NumberedFile(rt, 5)) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  }
  static constexpr int kClassFile[] = {5};
  // Closed before the text is parsed, so that refusing a damaged class file leaves no file open
  // under number 5.
  runtime::CloseFileList(rt, kClassFile);
  if (LoadClassTable(text, fa.Classes) == ClassLoad::kDamaged) return Refuse(fa, "class file damaged");
  rt.StatusWord = 0;
}

// ---- The program-selection menu ---------------------------------------------------

std::span<const FaMenuEntry> FaMenuEntries() { return kMenuEntries; }

// Items 1-2, 3-6 and 7-12 form three runs, each numbered from 1. Tasks 5 and 6 of the last run
// belong to group 4 but keep their numbers: item 11 gives 11 - 6 = 5, so group 4, task 5, and with
// prefix FA the program FASUMS2.RTM.
FaMenuChoice FaMenuChoiceOf(int n, std::string_view prefix) {
  FaMenuChoice c;
  if (n < 3) {
    c.group = 1;
    c.task = n;
  } else if (n < 7) {
    c.group = 2;
    c.task = n - 2;
  } else {
    c.task = n - 6;
    c.group = (c.task == 5 || c.task == 6) ? 4 : 3;
  }
  static constexpr const char* kPrograms[] = {"KEEP.RTM", "DUTY.RTM", "SUMS1.RTM", "SUMS2.RTM"};
  c.program = std::string(prefix) + kPrograms[c.group - 1];
  return c;
}

// Both fields are found by their distance from the closing brace. With the brace at 5 and 11
// items, characters 18-19 become 11 / 2 + 3 = 08 and characters 24-25 become 11. A spec without a
// brace, or too short for both fields, is not patched but still gets the hot keys and the title.
std::string FaMenuSpec(std::string spec, int items) {
  const std::size_t brace = spec.find('}');
  if (brace != std::string::npos && brace + 20 < spec.size()) {
    spec.replace(brace + 13, 2, TwoDigits(items / 2 + 3));
    spec.replace(brace + 19, 2, TwoDigits(items));
  }
  for (int i = 0; i < items; ++i) spec += kMenuEntries[i].line[1];
  return spec + "<< Fixed Assets Program Selections >";
}

// The blank before "<" stays in the title; CentredEntryTitle trims it, while FaTitleLine counts
// it.
std::string FaEntryTitle(std::string_view line) {
  if (line.size() <= 5) return std::string();
  const std::string_view rest = line.substr(5);
  return std::string(rest.substr(0, rest.find('<')));
}

// Trimming comes first, or outer blanks would shift the centring. Twenty characters get (36 - 20)
// / 2 = 8 blanks in front and the resize fills the right; a title over 36 is cut, so the field
// width holds.
std::string CentredEntryTitle(std::string_view title) {
  const std::string text = runtime::TrimBlanks(title);
  const std::size_t width = 36;
  std::string out(text.size() < width ? (width - text.size()) / 2 : 0, ' ');
  out += text;
  out.resize(width, ' ');
  return out;
}

// The title's column is 40 less half its length: 21 characters give 40 - 10 = 30.
std::string FaTitleLine(std::string_view program, std::string_view title) {
  const std::string name(program.substr(0, program.find('.')));
  return "[W06M0101H]" + name + "     [M0012S45M00" + TwoDigits(40 - static_cast<int>(title.size()) / 2) + "]" +
         std::string(title) + "<>";
}

void ProgramSwitchFA(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  // Status and group are saved first: the clean-up and file calls below can change StatusWord, and
  // a choice overwrites the group in the block. Both decide at the end whether this program goes
  // on.
  const std::int16_t entry_status = rt.StatusWord;
  const int entry_group = BlockNumber(rt, handover::kProgramGroup);
  std::int16_t key = rt.InputKeyCode;

  // An unfinished installation is taken back first: under the company
  // record's lock, the status "N", the path blank and the set-up files that
  // are there deleted.
  if (fa.FAStatus() == shared::module_status::kUnfinished) {
    shared::UnfinishedModule m;
    m.company_code = fa.CompanyCode;
    m.modules = {shared::module::kFA};
    m.files = {"FACOMP.D", "FACOMP.K", "FACLS.D", "FATAX.D"};
    m.files_before_rewrite = true;
    const shared::CleanUpResult done = shared::RemoveUnfinishedModule(rt, m);
    switch (done.end) {
      case shared::CleanUpEnd::kCleaned:
      case shared::CleanUpEnd::kNotUnfinished:
        fa.ModuleStatus[shared::module::kFA - 1] = done.company.ModuleStatus(shared::module::kFA);
        fa.ModulePaths[shared::module::kFA - 1] = done.company.ModulePath(shared::module::kFA);
        if (!done.problem.empty()) ShowFaMessage(fa, "Fixed Assets set-up files left: " + done.problem);
        break;
      case shared::CleanUpEnd::kDeclined:
        break;
      case shared::CleanUpEnd::kFailed:
        ShowFaMessage(fa, "The unfinished Fixed Assets installation could not be taken back: " + done.problem);
        break;
    }
    // Declined or failed, the installation stays unfinished: home.
    if (fa.FAStatus() == shared::module_status::kUnfinished) key = console::key::kShiftF10;
  }

  static constexpr int kReportFile[] = {1};
  runtime::CloseFileList(rt, kReportFile);
  runtime::ErrorTrapCleanup(rt, 0);
  runtime::CloseFiles(rt);
  runtime::SetHelpFiles(rt, "MENU");

  const int ctrl_f1 = rt.KeyCodeTable[37];
  // With the flag at N the menu is shown whatever key led here, except Shift-F10, which still goes
  // home.
  if (fa.Options.MenuReturnFlag == 'N' && key != console::key::kShiftF10) key = static_cast<std::int16_t>(ctrl_f1);
  // Only Shift-F10 resets the level and task in the block; other keys pass it on as it stands.
  // Chain does not return, so the menu below is reached with this one key code alone.
  if (key != ctrl_f1) {
    if (key == console::key::kShiftF10) {
      HandOverPut(rt.HandOver, handover::kMenuLevel, "0");
      HandOverPut(rt.HandOver, handover::kTaskNumber, "00");
      if (fa.FAStatus() == shared::module_status::kNotInstalled) HandOverPut(rt.HandOver, handover::kModulePrefix, "  ");
      runtime::WriteHandOverBlock(rt);
    }
    Chain(fa, "MENU.RTM");
  }

  // The menu: the company file must be there.
  shared::ClearFileSlots(rt);
  rt.Files.slots[slot::kCompany] = {"COMP.D@@", "H.T.A Company File", runtime::open_mode::kKeyed};
  const runtime::OpenResult opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) {
    ShowFaMessage(fa, OpenFailureText(rt, opened));
    HandBackToMenu(fa);
  }

  // The whole screen: the title area holds the last task's title.
  runtime::ShowScript(rt, "[W06C]<>");
  runtime::ShowScript(rt, "[C]<>");
  runtime::ShowScript(rt, "[W06M0122H]   Halvorick Tessera Accounting   <>");
  std::int16_t qryx = 0;
  runtime::FileExists(rt, "QRYX.EXE", qryx);
  const int items = qryx == runtime::kFilePresent ? kFaMenuItems + 1 : kFaMenuItems;
  rt.MenuLines.fill("");
  rt.MenuLines[0] = "{  *0}02Y&&0310101208002@@";
  const std::string built = runtime::MenuBuildFromFile(rt, 2, 4);
  const std::string spec = FaMenuSpec(built, items);

  bool first = true;
  for (;;) {
    rt.MenuLines[0] = spec;
    for (int i = 0; i < items; ++i) rt.MenuLines[static_cast<std::size_t>(i + 1)] = std::string(kMenuEntries[i].line);
    const std::int16_t result = first ? runtime::MenuShow(rt) : runtime::MenuSelect(rt);
    first = false;
    if (result == runtime::kMenuLeft || result == console::key::kShiftF10) {
      runtime::CloseFiles(rt);
      std::int16_t closed = 0;
      runtime::MenuClose(rt, closed);
      // Files and menu are closed before either exit. With flag N control does not come back;
      // otherwise the 2 tells the caller that no new task was chosen.
      if (fa.Options.MenuReturnFlag == 'N') HandBackToMenu(fa);
      rt.InputKeyCode = 2;
      return;
    }
    if (result < 1 || result > items) continue;

    runtime::CloseFiles(rt);
    const std::string title = FaEntryTitle(kMenuEntries[result - 1].line);
    const FaMenuChoice choice = FaMenuChoiceOf(result, fa.ModulePrefix);
    std::int16_t closed = 0;
    runtime::MenuClose(rt, closed);
    // Group and task are two digits each, such as 0302 for item 8. The block is written before
    // both exits, so this program or a chained one finds the new task there.
    HandOverPut(rt.HandOver, handover::kGroupAndTask, TwoDigits(choice.group) + TwoDigits(choice.task));
    HandOverPut(rt.HandOver, handover::kEntryTitle, CentredEntryTitle(title));
    runtime::WriteHandOverBlock(rt);
    runtime::ShowScript(rt, FaTitleLine(choice.program, title));
    // The same group is not enough: after Refuse the saved status is -1, and even a choice of this
    // program's own group chains instead of returning to a task without its files.
    if (entry_status == 0 && choice.group == entry_group) {
      rt.InputKeyCode = 0;
      return;
    }
    Chain(fa, choice.program);
  }
}

// A record counts as read only with status 0 and its full length, so a short last record is
// treated as absent. Numbers below 1 do not reach the file. StatusWord ends at 0 either way, which
// leaves the return value as the only sign of a miss.
bool ReadTaxRecord(FAState& fa, int number, std::string& record) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  record.clear();
  if (number >= 1) runtime::RecordReadAt(rt, rt.Files.slots[slot::kTax].SlotHandle, number, kTaxRecordLength, record);
  const bool read = number >= 1 && rt.StatusWord == 0 && record.size() == static_cast<std::size_t>(kTaxRecordLength);
  if (!read) record.assign(static_cast<std::size_t>(kTaxRecordLength), ' ');
  rt.StatusWord = 0;
  return read;
}

// ---- Output helpers -------------------------------------------------------------

int FaPageFull(FAState& fa, int lines_needed, std::int16_t& line) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  const std::string& dest = rt.PrintDestination;
  bool full = false;
  if (dest == "S") {
    // On the screen lines_needed is not looked at; only a line already at the page length starts a
    // new page.
    full = line >= runtime::kScreenPageLength;
  } else if (dest == "D") {
    full = line + lines_needed >= rt.report.table.disk_page_length - 5;
  } else {
    const int printer = static_cast<int>(runtime::NumberValue(dest));
    const int length = runtime::EntryPageLength(runtime::PrinterEntryFor(rt.report.table, printer));
    full = line + lines_needed >= length - 5;
  }
  if (!full) return 0;
  runtime::PageEject(rt, line);
  return -1;
}

void SetMenuKeyBar(FAState& fa) {
  std::int16_t status = 0;
  runtime::SetKeyBar(fa.rt, "0 F10 - Menu", status);
}

// Padding keeps the prefix at two characters whatever the id: "7" gives "7 ", and an empty id
// gives two blanks.
std::string SelectionKeyPrefix(const FAState& fa) {
  std::string prefix = fa.TerminalId.substr(0, std::min<std::size_t>(fa.TerminalId.size(), 2));
  prefix.resize(2, ' ');
  return prefix;
}

// Searches from the prefix, deletes the entry found and searches again, until the key found is
// another terminal's or a call fails. The current slot and its key number are not put back, so a
// caller going on with another key must set them.
void ClearSelectionKey(FAState& fa) {
  runtime::RunTimeShareBlock& rt = fa.rt;
  const std::string prefix = SelectionKeyPrefix(fa);
  rt.Files.FileSlot = slot::kAssets;
  runtime::FileSlotEntry& entry = rt.Files.slots[slot::kAssets];
  entry.SlotKeyNumber = 4;
  // Only this terminal's entries: another terminal may be printing.
  for (;;) {
    // The search leaves the key it found in SlotKey, so the prefix is written back before each
    // pass.
    entry.SlotKey = prefix;
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    if ((rt.StatusWord != 0 && rt.StatusWord != runtime::kNotExact) || entry.SlotKey.compare(0, 2, prefix) != 0) break;
    runtime::CurrentKeyDelete(rt);
    if (rt.StatusWord != 0) break;
  }
  rt.StatusWord = 0;
}

}  // namespace assets
