/*
 * Holds what the job cost programs share: opening the company's files, the program selections
 * menu, and small screen, message and report helpers. State passes from one program to the next in
 * the hand-over block, which TakeHandOverValues and OpenCompanyFilesJC read and ProgramSwitchJC
 * writes before it chains. OpenCompanyFilesJC works in two stages, because the company record
 * names the paths of the files opened second. Its failures go through Refuse, which shows the
 * message and then the selections. The menu table, its group sizes and the functions that build
 * the menu specification depend on one another's order and layout.
 */
#include "jobcost/jccommon.h"

#include <cmath>
#include <cstring>

#include "payroll/prlib.h"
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
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/single_user_company.h"
#include "shared/unfinished_install.h"

namespace jobcost {

namespace {

namespace handover = runtime::handover;
using runtime::HandOverCut;
using runtime::HandOverPut;

std::string TwoDigits(int n) { return runtime::ZeroPad(static_cast<std::int16_t>(n), 2); }

int BlockNumber(const runtime::RunTimeShareBlock& rt, runtime::HandOverField field) {
  return static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, field)));
}

std::string SlotTitle(const runtime::RunTimeShareBlock& rt, int slot) {
  return rt.Files.slots[static_cast<std::size_t>(slot)].SlotTitle;
}

// A failure of the file set: said, then the selections; the task does not
// run.
void Refuse(JCState& jc, std::string_view text, std::string_view code = {}) {
  // A message code, when given, takes the place of the text.
  if (code.empty()) {
    ShowTextMessage(jc, text);
  } else {
    ShowNumberedMessage(jc, code);
  }
  // ProgramSwitchJC keeps the status it is entered with; a nonzero one makes it chain to the
  // chosen program even if that is the one already running.
  jc.rt.StatusWord = -1;
  ProgramSwitchJC(jc);
  // Set again because the switch and the routines it calls work on the same StatusWord, and the
  // caller of OpenCompanyFilesJC must still see the failure.
  jc.rt.StatusWord = -1;
}

[[noreturn]] void Chain(JCState& jc, std::string program) {
  shared::ChainToProgram(jc.rt, std::move(program), shared::LoadingText::kJobCost);
}

[[noreturn]] void HandBackToMenu(JCState& jc) { shared::HandBackToMenu(jc.rt, shared::LoadingText::kJobCost); }

// Each row holds the menu line, the program group and the task. The second character of the line
// is the item's selection letter, and the text from the sixth up to "<" is its title. Rows must
// stay sorted by group with tasks counting up from 1, since MenuDefaultItem works out positions
// from that.
constexpr JcMenuEntry kMenuEntries[] = {
    {" J - Maintain Job Master File <100>", 1, 1},
    {" P - Maintain Phase Code File <100>", 1, 2},
    {" T - Maintain Cost Code File  <100>", 1, 3},
    {" Q - Maintain Equipment File  <100>", 1, 4},
    {" L - Maintain Employee File   <100>", 1, 5},
    {" S - Maintain Customer File   <100>", 1, 6},
    {" A - Maintain Allocation File <100>", 1, 7},
    {" O - Maintain Job Cost Options<100> ", 1, 8},
    {" E - Enter Cost Estimates <100>", 2, 1},
    {" C - Enter Change Orders <100>", 2, 2},
    {" H - Enter Employee Time Cards <100>", 2, 3},
    {" M - Enter Miscellaneous Cost <100>", 2, 4},
    {" Y - Update to Payroll <100>", 2, 5},
    {" X - Update from Accounts Payable <100>", 2, 6},
    {" R - Update from Accounts Receivable <100>", 2, 7},
    {" U - Purge Jobs <100>", 2, 8},
    {" I - Job Cost Inquiry Report<100>", 3, 1},
    {" G - Job Cost Estimate Report <100>", 3, 2},
    {" V - Change Orders Report <100>", 3, 3},
    {" W - Time Card Edit List <100>", 3, 4},
    {" F - Job Cost Summary Report <100>", 3, 5},
    {" Z - Job Cost Totals Reports <100>", 3, 6},
    {" D - Job Cost Detail Report <100>", 3, 7},
    {" N - Employees By Job Report <100>", 3, 8},
    {" K - Equipment By Job Report <100>", 3, 9},
    {" B - Pre-billing Worksheet <100>", 3, 10},
    {" 1 - List Job Master File <100>", 4, 1},
    {" 2 - List Phase Code File <100>", 4, 2},
    {" 3 - List Cost Code File <100>", 4, 3},
    {" 4 - List Equipment File <100>", 4, 4},
    {" 5 - List Employee File <100>", 4, 5},
    {" 6 - List Customer File <100>", 4, 6},
    {" 7 - List Allocation File <100>", 4, 7},
    {" 8 - Run QRYX Stored Procedures ", 4, 8},
};
// Every row but the last, so the QRYX item must stay at the end, and a new row changes this count.
constexpr std::size_t kItemsWithoutQryx = 33;
// Rows of groups 1 to 3 in kMenuEntries; group 4 needs no size, as nothing follows it.
constexpr int kGroupSizes[3] = {8, 8, 10};

// The options file of the job-cost data path.
std::string OptionsFileName(const JCState& jc, std::string_view path) {
  return shared::DataFileName(path, "", "", "JCCOMP.D", jc.CompanyCode);
}

// The member pointers let one loop fill the path and generation of each of the three modules.
struct OtherOptions {
  const char* code;   // the record's key and the file's prefix
  const char* title;  // + company code
  std::string JCState::*path;
  std::string JCState::*generation;
  int module;
};
constexpr OtherOptions kOtherOptions[] = {
    {"AP", "Accounts Payable Company File For ", &JCState::APPath, &JCState::APGeneration, shared::module::kAP},
    {"AR", "Accounts Receivable Company File For ", &JCState::ARPath, &JCState::ARGeneration, shared::module::kAR},
    {"PR", "Payroll Company File For ", &JCState::PRPath, &JCState::PRGeneration, shared::module::kPR},
};

// The company record's values, by installation.
void TakeCompany(JCState& jc, const std::string& record) {
  if (jc.MultiUser()) {
    const shared::CompanyRecord company(record);
    jc.CompanyName = company.Get(shared::CompanyField::kName);
    jc.ModuleStatus = company.Get(shared::CompanyField::kModuleStatus).substr(0, shared::kModuleCount);
    for (int k = 1; k <= shared::kModuleCount; ++k) {
      jc.ModulePaths[static_cast<std::size_t>(k - 1)] = company.ModulePath(k);
    }
    jc.Kept104 = company.Get(shared::CompanyField::kKept104);
    jc.Kept105 = company.Get(shared::CompanyField::kKept105);
  } else {
    const shared::SingleUserCompanyRecord company(record);
    jc.CompanyName = company.Name();
    for (int k = 1; k <= shared::kModuleCount; ++k) {
      // Characters are replaced in place, so ModuleStatus must already be kModuleCount long here.
      jc.ModuleStatus[static_cast<std::size_t>(k - 1)] = company.ModuleStatus(k);
      jc.ModulePaths[static_cast<std::size_t>(k - 1)] = company.ModulePath(k);
    }
    jc.Kept104 = company.Kept383();
    jc.Kept105 = company.Kept384();
  }
  jc.JCPath = jc.ModulePaths[shared::module::kJC - 1];
  for (const OtherOptions& o : kOtherOptions) {
    const bool used = jc.ModuleStatus[static_cast<std::size_t>(o.module - 1)] == shared::module_status::kInstalled;
    // An empty path marks a module that is not in use. The generation stays two blanks until
    // OpenCompanyFilesJC has read the module's options record.
    jc.*o.path = used ? jc.ModulePaths[static_cast<std::size_t>(o.module - 1)] : std::string();
    jc.*o.generation = "  ";
  }
}

}  // namespace

void TakeHandOverValues(JCState& jc) {
  const runtime::HandOverBlock& b = jc.rt.HandOver;
  jc.RunDate = HandOverCut(b, handover::kRunDate);
  jc.CompanyCode = HandOverCut(b, handover::kCompanyCode);
  jc.ModulePrefix = HandOverCut(b, handover::kModulePrefix);
  jc.ProgramGroup = BlockNumber(jc.rt, handover::kProgramGroup);
  jc.TaskNumber = static_cast<std::int16_t>(BlockNumber(jc.rt, handover::kTaskNumber));
  const std::string flag = HandOverCut(b, handover::kMenuReturnFlag);
  // An empty field becomes a blank, so the flag can be compared with 'N' without a length check.
  jc.MenuReturnFlag = flag.empty() ? ' ' : flag[0];
  jc.TerminalId = HandOverCut(b, handover::kTerminalId);
  jc.MultiUserFlag = HandOverCut(b, handover::kMultiUserFlag);
  jc.DataPath = runtime::TrimRight(HandOverCut(b, handover::kDataPath));
}

// ---- The company file set -------------------------------------------------------

void OpenCompanyFilesJC(JCState& jc) {
  runtime::RunTimeShareBlock& rt = jc.rt;
  const std::string& co = jc.CompanyCode;
  jc.ProgramGroup = BlockNumber(rt, handover::kProgramGroup);
  jc.TaskNumber = static_cast<std::int16_t>(BlockNumber(rt, handover::kTaskNumber));
  jc.EntryTitle = HandOverCut(rt.HandOver, handover::kEntryTitle);
  // In a multi-user installation the reports and lists, groups 3 and 4, share the job cost options
  // file, while maintenance and entry, groups 1 and 2, hold it exclusively.
  const std::int16_t options_mode =
      jc.MultiUser() ? (jc.ProgramGroup == 3 || jc.ProgramGroup == 4 ? runtime::open_mode::kShared
                                                                     : runtime::open_mode::kExclusive)
                     : runtime::open_mode::kKeyed;
  if (jc.MultiUser()) {
    runtime::CloseFiles(rt);
    runtime::ModuleFilesCheck(rt);
    if (rt.StatusWord != 0) return Refuse(jc, runtime::LastFileProblem(rt));
  }

  // The company record.
  shared::ClearFileSlots(rt);
  const std::string company_title = jc.MultiUser() ? "H.T.A Company File" : "Company File For " + co;
  rt.Files.slots[slot::kCompany] = {jc.MultiUser() ? std::string(shared::kCompanyFile) : "COMP.D" + co, company_title,
                                    runtime::open_mode::kKeyed};
  runtime::OpenResult opened = runtime::OpenNamedFile(rt);
  if (opened.status == 5) return Refuse(jc, company_title + rt.InUseText);
  if (opened.status != 0) return Refuse(jc, company_title + rt.NotFoundText);
  std::string record;
  const std::string company_key = jc.MultiUser() ? co : std::string(shared::kSingleUserCompanyKey);
  std::int16_t status = shared::ReadRecordByKey(rt, slot::kCompany, company_key, record);
  // These four statuses are reported as a missing record; any other failure is reported as the
  // file being in use.
  if (status == 105 || status == 101 || status == 102 || status == 103) {
    return Refuse(jc, "Company File For " + co + rt.NotFoundText);
  }
  if (status != 0) return Refuse(jc, company_title + rt.InUseText);
  TakeCompany(jc, record);

  // The options files: job cost, the printer assignments, and the options
  // of the modules installed beside it.
  runtime::CloseFiles(rt);
  // ClearFileSlots empties the whole table, so the company file's entry is saved first and put
  // back, to be opened again together with the options files.
  const runtime::FileSlotEntry company_slot = rt.Files.slots[slot::kCompany];
  shared::ClearFileSlots(rt);
  rt.Files.slots[slot::kCompany] = {company_slot.SlotFileName, company_slot.SlotTitle, company_slot.SlotOpenMode};
  const std::string options_title = "Job Cost Options File For " + co;
  rt.Files.slots[slot::kOptions] = {OptionsFileName(jc, jc.JCPath), options_title, options_mode};
  // Slots are handed out without gaps. The step past the printer file relies on kPrinters being
  // the slot right after kOptions.
  int next = slot::kOptions + 1;
  if (jc.MultiUser()) {
    rt.Files.slots[slot::kPrinters] = {std::string(shared::kPrinterAssignmentFile), "H.T.A Printer Assignment File",
                                       runtime::open_mode::kKeyed};
    ++next;
  }
  // Zero means the module has no file open. With AP and PR installed but not AR, AP takes the
  // first free slot, PR the one after it, and AR keeps 0 and is passed over below.
  int other_slot[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const OtherOptions& o = kOtherOptions[i];
    if (jc.ModuleStatus[static_cast<std::size_t>(o.module - 1)] != shared::module_status::kInstalled) continue;
    rt.Files.slots[static_cast<std::size_t>(next)] = {
        shared::DataFileName(jc.*o.path, "", "", std::string(o.code) + "COMP.D", co), o.title + co,
        jc.MultiUser() ? runtime::open_mode::kShared : runtime::open_mode::kKeyed};
    other_slot[i] = next++;
  }
  opened = runtime::OpenNamedFile(rt);
  if (opened.status == 5) return Refuse(jc, "", "011");
  if (opened.status != 0) return Refuse(jc, SlotTitle(rt, opened.failing_slot) + " not found.");

  // The generation codes; a module whose options cannot be read is not used.
  for (int i = 0; i < 3; ++i) {
    if (other_slot[i] == 0) continue;
    const OtherOptions& o = kOtherOptions[i];
    if (shared::ReadRecordByKey(rt, other_slot[i], o.code, record) == 0) {
      // Padded so that a short record yields blanks; substr would throw if the record ended before
      // position 22.
      record.resize(24, ' ');
      jc.*o.generation = record.substr(22, 2);
    } else {
      // Unlike job cost's own options below, an unreadable record here does not stop the task: the
      // module is treated as not in use.
      jc.*o.path = "";
    }
  }

  status = shared::ReadRecordByKey(rt, slot::kOptions, "JC", record);
  if (status == 105 || status == 101 || status == 102 || status == 103) {
    return Refuse(jc, options_title + rt.NotFoundText);
  }
  if (status != 0) return Refuse(jc, options_title + rt.InUseText);
  // Blank-filled to the full length, so that a short record reaches DecodeOptions at the size it
  // is given in every case.
  record.resize(kOptionsReadLength, ' ');
  jc.Options = DecodeOptions(record, jc.MultiUser());
  jc.MenuReturnFlag = jc.Options.MenuReturnFlag;
  jc.ReportPrinterSetting = jc.Options.ReportPrinterSetting;

  if (jc.MultiUser()) {
    if (shared::ReadRecordByKey(rt, slot::kPrinters, shared::PrinterAssignmentKey(jc.TerminalId, jc.ModulePrefix),
                                record) != 0) {
      return Refuse(jc, "Cannot read Job Cost Printer Assignments Record for Terminal " + jc.TerminalId);
    }
    // Replaces the setting from the options record: with several users, the printers depend on the
    // terminal and the module prefix.
    jc.ReportPrinterSetting = shared::PrinterAssignmentsOf(record);
  }
  rt.report.disk_dir = jc.JCPath;
  runtime::ReportPageInit(rt, jc.CompanyName, jc.ReportHeading);
  rt.StatusWord = 0;
}

// ---- The program selections --------------------------------------------------------

std::vector<JcMenuEntry> JcMenuEntries(bool with_qryx) {
  const std::size_t n = with_qryx ? std::size(kMenuEntries) : kItemsWithoutQryx;
  return std::vector<JcMenuEntry>(kMenuEntries, kMenuEntries + n);
}

// Groups 2 and 3 are split over two programs, from task 5 and task 7 on; the other groups have
// one. JcProgramOf and ProgramSwitchJC must agree on this split, so both ask here.
int JcProgramPart(int group, int task) { return (group == 3 && task >= 7) || (group == 2 && task >= 5) ? 2 : 1; }

// Group 3, task 3 gives the prefix and SUMS1.RTM; task 7 gives SUMS2.RTM. Any group other than 1
// to 3 falls to ROLL.RTM.
std::string JcProgramOf(int group, int task, std::string_view prefix) {
  const int part = JcProgramPart(group, task);
  const char* name = "ROLL.RTM";
  if (group == 1) name = "KEEP.RTM";
  if (group == 2) name = part == 2 ? "DUTY2.RTM" : "DUTY1.RTM";
  if (group == 3) name = part == 2 ? "SUMS2.RTM" : "SUMS1.RTM";
  return std::string(prefix) + name;
}

// Puts the cursor on the task last run by counting the rows of the groups before it: group 3, task
// 3 is item 8 + 8 + 3 = 19. An unknown group starts at item 1. The "@@" stays in place for
// JcMenuSpec to fill.
std::string MenuDefaultItem(int group, int task, int group1, int group2, int group3) {
  int item = 1;
  if (group == 1) item = task;
  if (group == 2) item = group1 + task;
  if (group == 3) item = group1 + group2 + task;
  if (group == 4) item = group1 + group2 + group3 + task;
  std::string spec = "{! *0}02Y&&0310101208002@@";
  // The remainder keeps the number within the two characters it replaces.
  spec.replace(spec.find("&&"), 2, TwoDigits((item + 100) % 100));
  return spec;
}

// Fills the two size fields at fixed distances from the brace, then appends the selection letters
// in item order and the heading. 34 items give 20 and 34, 33 items give 19 and 33. Changing the
// length of the text in MenuDefaultItem would shift these fields.
std::string JcMenuSpec(std::string spec, const std::vector<JcMenuEntry>& items) {
  const int n = static_cast<int>(items.size());
  const std::size_t brace = spec.find('}');
  // A specification too short to hold both fields is left as it is, since replace would throw past
  // its end.
  if (brace != std::string::npos && brace + 20 < spec.size()) {
    spec.replace(brace + 13, 2, TwoDigits(n / 2 + 3));
    spec.replace(brace + 19, 2, TwoDigits(n));
  }
  for (const JcMenuEntry& e : items) spec += e.line[1];
  return spec + "<< Job Cost Program Selections >";
}

// Drops the five characters of letter and dash, then cuts at "<": " V - Change Orders Report
// <100>" becomes "Change Orders Report " with its last blank kept. Without a "<" the rest is taken
// whole.
std::string JcEntryTitle(std::string_view item) {
  if (item.size() <= 5) return std::string();
  const std::string_view rest = item.substr(5);
  return std::string(rest.substr(0, rest.find('<')));
}

std::string JcTitleLine(std::string_view program, std::string_view title) {
  // The title in 36 characters, centred on its last non-blank character.
  const std::size_t last = runtime::TrimRight(title).size();
  // Trailing blanks do not count: "Change Orders Report " measures 20, so 8 blanks go in front. An
  // odd remainder is rounded down, unlike in CentredEntryTitle.
  const std::size_t left = last < 36 ? (36 - last) / 2 : 0;
  std::string field = std::string(left, ' ') + std::string(title.substr(0, std::min<std::size_t>(title.size(), 36 - left)));
  field.resize(36, ' ');
  const std::string name(program.substr(0, program.find('.')));
  const int column = 40 - static_cast<int>(field.size()) / 2;
  return "[W06M0101H]" + name + "     [M0012S45M00" + TwoDigits(column) + "]" + field + "<>";
}

std::string CentredEntryTitle(std::string_view title) {
  const std::string text = runtime::TrimBlanks(title);
  // Rounded as the language rounds to an integer: halves to the even one.
  const double blanks = text.size() < 36 ? (36.0 - static_cast<double>(text.size())) / 2.0 : 0.0;
  // 17 characters leave 9.5 blanks, rounded to 10; 19 leave 8.5, rounded to 8. The resize then
  // cuts or fills the result to 36.
  const std::size_t n = static_cast<std::size_t>(runtime::Cint(blanks));
  std::string out = std::string(n, ' ') + text + std::string(n, ' ');
  out.resize(36, ' ');
  return out;
}

void RemoveUnfinishedJobCost(JCState& jc) {
  shared::UnfinishedModule m;
  m.company_code = jc.CompanyCode;
  m.modules = {shared::module::kJC};
  m.files = {"JCCOMP.D", "JCCOMP.K"};
  m.files_before_rewrite = true;
  const shared::CleanUpResult done = shared::RemoveUnfinishedModule(jc.rt, m);
  switch (done.end) {
    case shared::CleanUpEnd::kCleaned:
    case shared::CleanUpEnd::kNotUnfinished:
      // Status and path are taken from the returned company record even if nothing had to be
      // removed, so that jc no longer holds the outdated status.
      jc.ModuleStatus[shared::module::kJC - 1] = done.company.ModuleStatus(shared::module::kJC);
      jc.ModulePaths[shared::module::kJC - 1] = done.company.ModulePath(shared::module::kJC);
      break;
    case shared::CleanUpEnd::kDeclined:
      break;
    case shared::CleanUpEnd::kFailed:
      ShowTextMessage(jc, "The unfinished Job Cost installation could not be taken back: " + done.problem);
      break;
  }
  // Reached with the status still unfinished when the clean-up was declined or failed;
  // ProgramSwitchJC picks up this key right after the call.
  if (jc.JCStatus() == shared::module_status::kUnfinished) jc.rt.InputKeyCode = console::key::kShiftF10;
}

// Ends in one of three ways: chaining to another program, which does not return; returning with
// InputKeyCode 0 when the chosen task belongs to the program already running; or returning with 2
// when the menu was left without a choice.
void ProgramSwitchJC(JCState& jc) {
  runtime::RunTimeShareBlock& rt = jc.rt;
  // Kept now, because the calls below work on the same StatusWord and the test after the choice
  // needs the caller's value.
  const std::int16_t entry_status = rt.StatusWord;
  if (jc.MultiUser() && jc.JCStatus() == shared::module_status::kUnfinished) RemoveUnfinishedJobCost(jc);
  // Read after the clean-up, which may have put its own key there.
  std::int16_t key = rt.InputKeyCode;

  runtime::ErrorTrapCleanup(rt, 0);
  if (!jc.MultiUser()) runtime::CloseFiles(rt);
  runtime::SetHelpFiles(rt, "MENU");

  const int ctrl_f1 = rt.KeyCodeTable[37];
  const int home = rt.KeyCodeTable[22];
  // With the flag at 'N' every key but home leads to the selections below; otherwise only ctrl_f1
  // does, and the rest chain to MENU.RTM.
  if (jc.MenuReturnFlag == 'N' && key != home) key = static_cast<std::int16_t>(ctrl_f1);
  if (key != ctrl_f1) {
    if (key == home) {
      // Home also resets the menu level and task, and the block must be written before the chain
      // for the next program to find them.
      HandOverPut(rt.HandOver, handover::kMenuLevel, "0");
      HandOverPut(rt.HandOver, handover::kTaskNumber, "00");
      if (jc.JCStatus() == shared::module_status::kNotInstalled) HandOverPut(rt.HandOver, handover::kModulePrefix, "  ");
      runtime::WriteHandOverBlock(rt);
    }
    Chain(jc, "MENU.RTM");
  }

  // The company and job-cost options files must be there for the menu.
  if (jc.MultiUser()) {
    shared::ClearFileSlots(rt);
    rt.Files.slots[1] = {std::string(shared::kCompanyFile), "H.T.A Company File", runtime::open_mode::kShared};
    rt.Files.slots[2] = {OptionsFileName(jc, jc.DataPath), "Job Cost Options file for " + jc.CompanyCode,
                         runtime::open_mode::kShared};
    runtime::CloseFiles(rt);
    const runtime::OpenResult opened = runtime::OpenNamedFile(rt);
    if (opened.status != 0) {
      // A negative status goes back to the menu without a message.
      if (opened.status > 0) {
        ShowTextMessage(jc, SlotTitle(rt, opened.failing_slot) + (opened.status == 5 ? rt.InUseText : rt.NotFoundText));
      }
      HandBackToMenu(jc);
    }
  }

  runtime::ShowScript(rt, "[C]<>");
  runtime::ShowScript(rt, "[W06M0122H]   Halvorick Tessera Accounting   <>");
  std::int16_t qryx = 0;
  runtime::FileExists(rt, "QRYX.EXE", qryx);
  const std::vector<JcMenuEntry> items = JcMenuEntries(qryx == runtime::kFilePresent);
  // Group and task of the program now running, read before the choice overwrites them in the
  // hand-over block.
  const int group = BlockNumber(rt, handover::kProgramGroup);
  const int task = BlockNumber(rt, handover::kTaskNumber);
  const int part = JcProgramPart(group, task);
  const std::string spec =
      JcMenuSpec(MenuDefaultItem(group, task, kGroupSizes[0], kGroupSizes[1], kGroupSizes[2]), items);

  bool first = true;
  for (;;) {
    rt.MenuLines.fill("");
    rt.MenuLines[0] = spec;
    for (std::size_t i = 0; i < items.size(); ++i) rt.MenuLines[i + 1] = std::string(items[i].line);
    const std::int16_t result = first ? runtime::MenuShow(rt) : runtime::MenuSelect(rt);
    first = false;
    if (result == runtime::kMenuLeft || result == home) {
      if (jc.MultiUser()) runtime::CloseFiles(rt);
      std::int16_t closed = 0;
      runtime::MenuClose(rt, closed);
      // Does not return; with any other flag the caller gets control back with key 2.
      if (jc.MenuReturnFlag == 'N') HandBackToMenu(jc);
      rt.InputKeyCode = 2;
      return;
    }
    if (result < 1 || result > static_cast<int>(items.size())) continue;

    const JcMenuEntry& chosen = items[static_cast<std::size_t>(result - 1)];
    const std::string title = JcEntryTitle(chosen.line);
    std::int16_t closed = 0;
    runtime::MenuClose(rt, closed);
    const std::string program = JcProgramOf(chosen.group, chosen.task, jc.ModulePrefix);
    HandOverPut(rt.HandOver, handover::kGroupAndTask, TwoDigits(chosen.group) + TwoDigits(chosen.task));
    runtime::WriteHandOverBlock(rt);
    runtime::ShowScript(rt, JcTitleLine(program, title));
    // From task 3 of group 3, choosing task 4 returns to the caller, as both are in SUMS1; task 7
    // is in SUMS2 and is chained to. A nonzero status on entry chains in either case.
    if (chosen.group == group && JcProgramPart(chosen.group, chosen.task) == part && entry_status == 0) {
      HandOverPut(rt.HandOver, handover::kEntryTitle, CentredEntryTitle(title));
      runtime::WriteHandOverBlock(rt);
      rt.InputKeyCode = 0;
      return;
    }
    Chain(jc, program);
  }
}

// ---- Common routines ------------------------------------------------------------------

std::string CursorScript(int row, int column) { return "[M" + TwoDigits(row) + TwoDigits(column) + "]"; }

char UpcaseLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

double RoundTo(double x, int n) { return payroll::PrRound(x, n); }

// Only capitals are recognised; -2 marks any other character. Test for it before calling
// YesNoText, which turns every nonzero value into 'Y'.
int YesNoValue(char c) {
  if (c == 'Y') return -1;
  if (c == 'N') return 0;
  return -2;
}

char YesNoText(int flag) { return flag != 0 ? 'Y' : 'N'; }

// Copies the bit pattern and does not convert the value: 1.0 gives 1065353216, not 1.
std::int32_t SingleBitsAsLong(float value) {
  std::int32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Clears the text here and the code in ShowTextMessage, so that a message never carries leftovers
// of the one before.
void ShowNumberedMessage(JCState& jc, std::string_view code) {
  jc.rt.MessageCode = std::string(code);
  jc.rt.MessageText.clear();
  jc.rt.MessagePrompt = jc.rt.EnterPrompt;
  runtime::ShowMessageBox(jc.rt);
  jc.rt.MessageCode.clear();
}

void ShowTextMessage(JCState& jc, std::string_view text) {
  jc.rt.MessageCode.clear();
  jc.rt.MessageText = std::string(text);
  jc.rt.MessagePrompt = jc.rt.EnterPrompt;
  runtime::ShowMessageBox(jc.rt);
}

namespace {
void KeyBar(JCState& jc, std::string_view legend) {
  std::int16_t status = 0;
  runtime::SetKeyBar(jc.rt, legend, status);
}
}  // namespace

void SetKeyBarMenu(JCState& jc) { KeyBar(jc, "0 F10 - Menu"); }
void SetKeyBarDone(JCState& jc) { KeyBar(jc, "0 F10 - Done"); }
void SetKeyBarUndo(JCState& jc) { KeyBar(jc, "8 F8 - Undo"); }
void SetKeyBarUndoLine(JCState& jc) { KeyBar(jc, "8 F8 - Undo Line"); }

void StartReportOutput(JCState& jc) {
  runtime::RunTimeShareBlock& rt = jc.rt;
  rt.InputKeyCode = 0;
  runtime::ShowScript(rt, "[C]<>");
  // The setting holds one character per report, so report 3 uses the third; a number outside 1 to
  // 20 uses the first. The setting must reach that far, as substr throws when started past the
  // end.
  const std::size_t at = jc.ReportNumber >= 1 && jc.ReportNumber <= 20 ? static_cast<std::size_t>(jc.ReportNumber - 1) : 0;
  runtime::ReportStart(rt, 3, jc.ReportPrinterSetting.substr(at, 1));
}

}  // namespace jobcost
