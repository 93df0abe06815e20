/*
 * Opens the files a payroll task needs and, when a task ends, decides where control goes next.
 * OpenCompanyFilesPR calls OpenPRFileSet, which reads the company record, then the options, then
 * the report files, because each step supplies the paths or generation codes that name the next
 * files. ProgramSwitchPR hands back to MENU.RTM or shows the selections, and then either returns
 * to run another task of the same program or chains to a different one. PRState and the run-time
 * share block carry the values within a program; the hand-over block carries them to the next and
 * must be written before a chain. All file sets share the same slots, so one is closed and cleared
 * before another is filled.
 */
#include "payroll/prcommon.h"

#include "payroll/prlib.h"
#include "platform/console/keys.h"
#include "runtime/chaining.h"
#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/report_output.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"

namespace payroll {

namespace {

namespace handover = runtime::handover;
using runtime::HandOverCut;
using runtime::HandOverPut;

std::string TwoDigits(int n) { return runtime::ZeroPad(static_cast<std::int16_t>(n), 2); }


// The selections' items, as the payroll menu lists them.
constexpr std::string_view kItems[] = {
    " M - Maintain Employees ",
    " T - Maintain Tax File ",
    " O - Maintain Payroll Options ",
    " W - Paymaster Worksheet/Time Card ",
    " E - Enter Exceptions ",
    " P - Calculate Pay ",
    " K - Print Checks ",
    " H - Hours/Earnings Report ",
    " R - Print Payroll Register ",
    " D - Deduction Register ",
    " U - Post Current Period ",
    " C - Close Current Quarter/Year ",
    " B - Update From Job Cost ",
    " Z - Transfer Tax Codes ",
    " Y - Payroll Summary ",
    " 2 - Print W-2s ",
    " G - Magnetic Media ",
    " 9 - 941 Report ",
    " F - California DE-3 Report ",
    " J - New Jersey Reports ",
    " L - List Employees ",
    " X - List Tax File ",
    " 1 - Run QRYX Stored Procedures ",
};

// The counts the payroll menu passes to ImportMenuItem, and the ends of
// groups 1 and 2 in the menu without the import item.
constexpr int kImportGroup1Count = 4;
// Selections 1 to 3 form group 1.
constexpr int kGroup1Items = 3;
// Group 2 has 11 selections, items 4 to 14; the number is subtracted to get the task within group
// 3.
constexpr int kGroup2End = 11;
// The first item of group 3 while no import item is shown: Payroll Summary, item 15.
constexpr int kGroup3End = 15;
constexpr char kImportLetter = '3';

// Hands back to MENU.RTM as the selections' refusals do: MenuLevel "0",
// the module prefix blank.
[[noreturn]] void HandBackToMenu(PRState& pr) {
  // The fields go in first because ChainToProgramPR writes the hand-over block out on its way.
  HandOverPut(pr.rt.HandOver, handover::kMenuLevel, "0");
  HandOverPut(pr.rt.HandOver, handover::kModulePrefix, "  ");
  ChainToProgramPR(pr, "MENU.RTM");
}

}  // namespace

// ---- Program-wide values ----------------------------------------------------------

void TakeHandOverValues(PRState& pr) {
  const runtime::HandOverBlock& b = pr.rt.HandOver;
  pr.RunDate = HandOverCut(b, handover::kRunDate);
  pr.ReportDate = pr.RunDate;
  // A run date that cannot be read as a date counts as day 0.
  pr.RunDateNumber = runtime::DateFromText(pr.RunDate).value_or(0);
  pr.CompanyCode = HandOverCut(b, handover::kCompanyCode);
  pr.ModulePrefix = HandOverCut(b, handover::kModulePrefix);
  pr.TaskNumber = static_cast<std::int16_t>(runtime::NumberValue(HandOverCut(b, handover::kTaskNumber)));
  pr.MenuReturnFlag = HandOverCut(b, handover::kMenuReturnFlag);
  pr.EntryTitle = HandOverCut(b, handover::kEntryTitle);
  pr.RunTimeFlag = HandOverCut(b, handover::kRunTimeFlag);
  pr.TerminalId = HandOverCut(b, handover::kTerminalId);
}

void TakeCompanyRecord(PRState& pr, std::string_view record) {
  const shared::CompanyRecord company(record);
  pr.CompanyName = company.Name();
  pr.CompanyAddress1 = company.Get(shared::CompanyField::kAddress1);
  pr.CompanyAddress2 = company.Get(shared::CompanyField::kAddress2);
  pr.CompanyAddress3 = company.Get(shared::CompanyField::kAddress3);
  pr.AccountLength = company.Get(shared::CompanyField::kAccountLength);
  pr.Kept104 = company.Get(shared::CompanyField::kKept104);
  pr.Kept105 = company.Get(shared::CompanyField::kKept105);
  pr.ModuleStatus = company.Get(shared::CompanyField::kModuleStatus);
  // Modules are numbered from 1 and the array from 0, hence k + 1.
  for (std::size_t k = 0; k < pr.ModulePaths.size(); ++k) pr.ModulePaths[k] = company.ModulePath(static_cast<int>(k + 1));
  pr.PayrollStatus = company.ModuleStatus(kPRModule);
  pr.PayrollDataPath = company.ModulePath(kPRModule);
  pr.GLInterfaced = company.ModuleStatus(kGLModule) == shared::module_status::kInstalled;
  // Stays blank without an installed general ledger, so code that builds a ledger file name has to
  // test GLInterfaced before using it.
  pr.GLDataPath = pr.GLInterfaced ? company.ModulePath(kGLModule) : "";
  // Reports sent to disk are written to the payroll data path.
  pr.rt.report.disk_dir = pr.PayrollDataPath;
}

// ---- The file set ---------------------------------------------------------------------

std::vector<PlannedSlot> PRFileSetPlan(const PRState& pr, int group, int task) {
  // The order of the entries is the slot numbering: the caller puts entry i into slot i + 1, and
  // programs address files by slot. Inserting an entry moves every file behind it.
  const std::string& co = pr.CompanyCode;
  const std::string& path = pr.PayrollDataPath;
  const std::string company_file(shared::kCompanyFile);
  const std::string options = shared::DataFileName(path, "", "", "PRCOMP.D", co);
  const std::string taxes = shared::DataFileName(path, "", "", "PRTAX.D", co);
  // Needs the ledger's generation code, so OpenPRFileSet reads the ledger options before it asks
  // for a plan. The name is built in any case but used only when the ledger is interfaced.
  const std::string chart = shared::DataFileName(pr.GLDataPath, "GL", pr.GLGenerationCode, "MST.D", co);
  const std::string chart_title = "General Ledger Chart of Accounts File For " + co;
  std::vector<PlannedSlot> plan;
  // An unfinished installation gets this set for any group and task; otherwise it belongs to group
  // 1, task 3.
  if (pr.PayrollStatus == shared::module_status::kUnfinished || (group == 1 && task == 3)) {
    // The options set: what the options task of the maintenance program
    // needs, over the options and printer files of the records' step.
    plan.push_back({options, "Payroll Options File For " + co, 6});
    plan.push_back({std::string(shared::kPrinterAssignmentFile), "H.T.A. Printer Assignment File", 6});
    plan.push_back({taxes, "Payroll Tax File For " + co, 0});
    // The printer file takes slots 2 and 4 here, which keeps the tax file in slot 3 and the chart
    // in slot 5, the same as in the full set.
    plan.push_back({std::string(shared::kPrinterAssignmentFile), "H.T.A. Printer Assignment File", 6});
    if (pr.GLInterfaced) plan.push_back({chart, chart_title, 14});
    return plan;
  }
  plan.push_back({options, "Payroll Options File For " + co, 6});
  // The generation code is part of the name: company 01 with generation 01 has PR01EMP.D01.
  plan.push_back({shared::DataFileName(path, "PR", pr.GenerationCode, "EMP.D", co),
                  "Payroll Master File For " + co + " GEN# " + pr.GenerationCode, 6});
  plan.push_back({taxes, "Payroll Tax File For " + co, 0});
  plan.push_back({shared::DataFileName(path, "", "", "PRTRN.D", co), "Payroll Transaction File For " + co, 6});
  if (pr.GLInterfaced) plan.push_back({chart, chart_title, 14});
  // Comes last, so its slot depends on the ledger: 6 with the chart in the plan, 5 without it.
  plan.push_back({company_file, "H.T.A. Company File", 6});
  return plan;
}

// Takes the title from the slot that failed, so it has to be called before the slots are cleared
// or refilled.
std::string OpenFailureText(runtime::RunTimeShareBlock& rt, std::int16_t status, int failing_slot) {
  const std::string& title = rt.Files.slots[static_cast<std::size_t>(failing_slot)].SlotTitle;
  // Only a file another program holds is "in use"; a file that is there but
  // cannot be used is not reported as missing.
  if (status == 5) return title + rt.InUseText;
  if (status == 114) return title + " is damaged. ";
  if (status == 122) return title + " cannot be opened: " + runtime::LastFileProblem(rt);
  // Any status not picked out above is reported as a file not found.
  return title + rt.NotFoundText;
}

namespace {

// A failed open of the options or report file set: a file in use is
// message "098", followed by the file's own in-use text.
std::string OpenSetFailure(runtime::RunTimeShareBlock& rt, const runtime::OpenResult& opened) {
  // Set for this status alone. OpenPRFileSet clears the code at its start, so other failures are
  // shown without one.
  if (opened.status == 5) rt.MessageCode = "098";
  return OpenFailureText(rt, opened.status, opened.failing_slot);
}

}  // namespace

// Returns nothing on success, or the text to show. The company code and module prefix must already
// be in pr. A failure returns at once, with the files opened so far still open and pr possibly
// half updated, so the caller must not go on to the task.
std::optional<std::string> OpenPRFileSet(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  rt.MessageCode.clear();
  const int group = static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kProgramGroup)));
  pr.TaskNumber = static_cast<std::int16_t>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kTaskNumber)));
  runtime::CloseFiles(rt);
  runtime::ModuleFilesCheck(rt);
  if (rt.StatusWord != 0) return runtime::LastFileProblem(rt);
  const std::string& co = pr.CompanyCode;

  // The company record.
  shared::ClearFileSlots(rt);
  rt.Files.slots[1] = {std::string(shared::kCompanyFile), "H.T.A. Company File", 6};
  runtime::OpenResult opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) return OpenFailureText(rt, opened.status, opened.failing_slot);
  std::string record;
  const std::int16_t company_status = shared::ReadRecordByKey(rt, 1, co, record);
  // Only an inexact match means that the company has no record; other statuses are troubles of the
  // file itself and get their own text.
  if (company_status == runtime::kNotExact) return "Company File Record For " + co + rt.NotFoundText;
  if (company_status != 0) return PrFileErrorText(company_status, shared::kCompanyFile);
  // Has to come before the next set is named: it supplies the payroll path, the ledger path and
  // whether there is a ledger at all.
  TakeCompanyRecord(pr, record);

  // The options files and the printer assignment.
  runtime::CloseFiles(rt);
  shared::ClearFileSlots(rt);
  const std::string options_name = shared::DataFileName(pr.PayrollDataPath, "", "", "PRCOMP.D", co);
  rt.Files.slots[1] = {options_name, "Payroll Options File For " + co, 6};
  rt.Files.slots[2] = {std::string(shared::kPrinterAssignmentFile), "H.T.A. Printer Assignment File", 6};
  if (pr.GLInterfaced) {
    rt.Files.slots[3] = {shared::DataFileName(pr.GLDataPath, "", "", "GLCOMP.D", co),
                         "General Ledger Options File for " + co, 14};
  }
  opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) return OpenSetFailure(rt, opened);

  std::int16_t status = shared::ReadRecordByKey(rt, 1, "PR", record);
  if (status == runtime::kNotExact) return "Payroll Options file for " + co + rt.NotFoundText;
  if (status != 0) return PrFileErrorText(status, options_name);
  runtime::ReportPageInit(rt, pr.CompanyName, pr.ReportHeading);
  pr.Options.record = record;
  // Replaces the flag taken from the hand-over block: from here on the company's options decide
  // it.
  pr.MenuReturnFlag = pr.Options.MenuReturnFlag();
  pr.GenerationCode = pr.Options.GenerationCode();

  runtime::ReadHandOverBlock(rt);
  pr.TerminalId = HandOverCut(rt.HandOver, handover::kTerminalId);
  // The key joins terminal and module, so each terminal can have its own printers for payroll.
  // Unlike the other reads, a missing record and a file error give the same message.
  status = shared::ReadRecordByKey(rt, 2, shared::PrinterAssignmentKey(pr.TerminalId, pr.ModulePrefix), record);
  if (status != 0) return "Cannot read Payroll Printer Assignments Record for Terminal " + pr.TerminalId;
  pr.PrinterAssignments = shared::PrinterAssignmentsOf(record);

  // These values stand when no ledger is interfaced; clearing the code keeps one from an earlier
  // company out of the file names.
  pr.GLPeriods = 12;
  pr.GLGenerationCode.clear();
  if (pr.GLInterfaced) {
    status = shared::ReadRecordByKey(rt, 3, "GL", record);
    if (status == runtime::kNotExact) return "General Ledger Options file for " + co + rt.NotFoundText;
    if (status != 0) return PrFileErrorText(status, rt.Files.slots[3].SlotFileName);
    pr.GL.record = record;
    pr.GLGenerationCode = pr.GL.GenerationCode();
    pr.GLPeriods = pr.GL.Periods();
  }

  // The report file set.
  runtime::CloseFiles(rt);
  shared::ClearFileSlots(rt);
  // Possible only now, since the employee file's name needs the payroll generation code and the
  // chart's needs the ledger's.
  const std::vector<PlannedSlot> plan = PRFileSetPlan(pr, group, pr.TaskNumber);
  for (std::size_t i = 0; i < plan.size(); ++i) rt.Files.slots[i + 1] = {plan[i].name, plan[i].title, plan[i].mode};
  opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) return OpenSetFailure(rt, opened);
  rt.StatusWord = 0;
  return std::nullopt;
}

// Opens the set for a task, or shows why it could not and lets the user choose again. After a
// failure, control comes back here only if the user leaves the selections.
void OpenCompanyFilesPR(PRState& pr) {
  const std::optional<std::string> failure = OpenPRFileSet(pr);
  if (!failure) return;
  ShowPRMessage(pr, *failure, pr.rt.MessageCode);
  // ProgramSwitchPR takes this as its entry status. Being non-zero, it makes even a selection of
  // the same program chain, so that the program starts afresh and its files are opened again.
  pr.rt.StatusWord = -1;
  ProgramSwitchPR(pr);
  // Set a second time because the file and menu work in between can change the status word.
  pr.rt.StatusWord = -1;  // the driver skips the task
}

// ---- The program selections ------------------------------------------------------------

std::vector<std::string> PRMenuItems(bool with_report_writer) {
  std::vector<std::string> items(std::begin(kItems), std::end(kItems));
  // Works because the QRYX item is last in the list; taking it away leaves the numbers of the
  // others unchanged.
  if (!with_report_writer) items.pop_back();
  return items;
}

std::string ImportItemText(char letter) {
  return std::string(" ") + letter + " - Import From Additional Modules " + "<100>";
}

void ImportMenuItem(std::vector<std::string>& items, int group1_count, int& group2_end, int& group3_end,
                    int& count, char letter) {
  // With 4 and 11 the item becomes number 15, between Transfer Tax Codes and Payroll Summary,
  // which moves on to 16.
  const int at = group1_count + group2_end;  // from 1
  // One past the last item is allowed, which means adding at the end.
  runtime::CheckSubscript(at, 1, static_cast<long>(items.size()) + 1);
  items.insert(items.begin() + (at - 1), ImportItemText(letter));
  ++group2_end;
  ++group3_end;
  ++count;
}

// Groups 2 and 3 are each split over two programs at task 5, group 1 is not. The split must agree
// with the program names in PRMenuChoiceOf, or a selection would stay in a program that lacks the
// task.
int ProgramIndexOf(int group, int task) { return (group == 2 || group == 3) && task >= 5 ? 2 : 1; }

PRMenuChoice PRMenuChoiceOf(int item, bool with_import, std::string_view module_prefix) {
  PRMenuChoice c;
  const int import_item = kImportGroup1Count + kGroup2End;
  // Has to be tested first: item 15 would otherwise pass as an ordinary group 2 selection and be
  // given a payroll program.
  if (with_import && item == import_item) {
    c.group = 2;
    c.task = 12;
    c.program = "IMPORT.RTM";
    c.import = true;
    return c;
  }
  // The import item moves group 3 on by one, and both limits move with it. Payroll Summary is task
  // 1 either way: 15 - 3 - 11 without the import item, 16 - 3 - 12 with it.
  const int group2_end = kGroup2End + (with_import ? 1 : 0);
  const int group3_start = kGroup3End + (with_import ? 1 : 0);
  if (item < kGroup1Items + 1) {
    c.group = 1;
    c.task = item;
  } else if (item < group3_start) {
    c.group = 2;
    // Item 7 is task 4 and belongs to DUTY1.RTM; item 8 is task 5 and belongs to DUTY2.RTM.
    c.task = item - kGroup1Items;
  } else {
    c.group = 3;
    c.task = item - kGroup1Items - group2_end;
  }
  const char* role = c.group == 1   ? "KEEP.RTM"
                     : c.group == 2 ? (c.task < 5 ? "DUTY1.RTM" : "DUTY2.RTM")
                                    : (c.task < 5 ? "SUMS1.RTM" : "SUMS2.RTM");
  c.program = std::string(module_prefix) + role;
  return c;
}

// Adapts the built menu line to the items really shown. The items must be the same list, in the
// same order, that is later put into MenuLines.
std::string PRMenuSpec(std::string built_spec, const std::vector<std::string>& items) {
  const int n = static_cast<int>(items.size());
  const std::size_t p = built_spec.find('}');
  // Both replacements end within 21 characters of the brace; a line without a brace, or too short,
  // is left as built.
  if (p != std::string::npos && p + 21 <= built_spec.size()) {
    // The division drops the remainder: 23 items give 11 + 3 = 14, and 24 give 15.
    built_spec.replace(p + 13, 2, TwoDigits(n / 2 + 3));
    built_spec.replace(p + 19, 2, TwoDigits(n));
  }
  std::string hot_keys;
  // The letter stands after the leading blank. A shorter item adds a blank instead, so that the
  // nth key still belongs to the nth item.
  for (const std::string& item : items) hot_keys += item.size() > 1 ? item[1] : ' ';
  return built_spec + hot_keys + "<<" + " Program Selections >";
}

std::string PRMenuEntryTitle(std::string_view item) {
  // The first five characters are the blank, the letter and the dash with its blanks, as in " M -
  // ".
  if (item.size() <= 5) return std::string();
  std::string_view rest = item.substr(5);
  const std::size_t lt = rest.find('<');
  // Cuts the markup and the blank before it, so the import item gives "Import From Additional
  // Modules". A mark at 0 or 1 leaves no text, and testing for it keeps lt - 1 from wrapping round
  // at 0.
  if (lt != std::string_view::npos) rest = rest.substr(0, lt <= 1 ? 0 : lt - 1);
  return std::string(rest);
}

std::string PRTitleLine(std::string_view program, std::string_view title) {
  // A name without a dot is used whole, as find then returns the largest size.
  const std::string name(program.substr(0, program.find('.')));
  const std::string trimmed = runtime::TrimRight(title);
  const int length = static_cast<int>(trimmed.size() > 36 ? 36 : trimmed.size());
  // Centres the title in 36 columns. A title of 15 characters gets 10 blanks before and 11 after,
  // the odd one going to the right; a longer title is cut at 36.
  const int left = (36 - length) / 2;
  const std::string centred = std::string(static_cast<std::size_t>(left), ' ') + trimmed.substr(0, 36) +
                              std::string(static_cast<std::size_t>(36 - length - left), ' ');
  // The centred text is 36 wide whatever the title, so this comes to 40 - 18 = 22. The last two
  // characters are taken, which drops anything NumberText puts before the digits.
  const std::string column = runtime::NumberText(std::int32_t{40 - static_cast<int>(centred.size()) / 2});
  return "[W06M0101]" + name + "     " + "[M0012S45M00" + column.substr(column.size() - 2) + "]" + centred + "<>";
}

SwitchAction SwitchActionFor(std::string_view menu_return_flag, int key, int home, int selections) {
  // With "N" any key but home counts as the selections key, so a plain hand-back, without the
  // reset, can only happen under another flag.
  if (menu_return_flag == "N" && key != home) key = selections;
  if (key == selections) return SwitchAction::kShowMenu;
  return key == home ? SwitchAction::kHandBackWithReset : SwitchAction::kHandBack;
}

void ShowPRMessage(PRState& pr, std::string_view text, std::string_view code) {
  // The text is copied before it is assigned because code may be a view of MessageCode itself, as
  // it is when OpenCompanyFilesPR calls.
  pr.rt.MessageCode = std::string(code);
  pr.rt.MessageText = std::string(text);
  pr.rt.MessagePrompt = pr.rt.EnterPrompt;
  runtime::ShowMessageBox(pr.rt);
  // Keeps the code from being shown with the next message.
  pr.rt.MessageCode.clear();
}

void ChainToProgramPR(PRState& pr, const std::string& program) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  runtime::CloseFiles(rt);
  if (program == "MENU.RTM" || program == "IMPORT.RTM") {
    // These two programs get the flag as payroll now holds it and a cleared import flag; between
    // payroll programs both fields pass on unchanged.
    HandOverPut(rt.HandOver, handover::kMenuReturnFlag, pr.MenuReturnFlag);
    HandOverPut(rt.HandOver, handover::kImportFlag, "0");
  }
  // The next program reads its values from the written block, so every field has to be in place by
  // now.
  runtime::WriteHandOverBlock(rt);
  shared::ChainToProgram(rt, program);
}

void ProgramSwitchPR(PRState& pr) {
  runtime::RunTimeShareBlock& rt = pr.rt;
  // Kept at once, as the file work below overwrites the status word; it decides at the end whether
  // the program may simply go on.
  const std::int16_t entry_status = rt.StatusWord;
  runtime::ReadHandOverBlock(rt);
  // Where the user came from. It has to be taken before the new choice is put into the same
  // fields.
  const int entry_group = static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kProgramGroup)));
  const int entry_task = static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kTaskNumber)));
  const int this_program = ProgramIndexOf(entry_group, entry_task);

  // Comes before the key is read because a failed clean-up sets the key to home, which then steers
  // the switch below.
  RemoveUnfinishedPayroll(pr);

  const std::int16_t key = rt.InputKeyCode;
  runtime::ShowScript(rt, "[C]<>");
  // The key is restored after each step that might change it, since other code looks at
  // InputKeyCode too.
  rt.InputKeyCode = key;
  static constexpr int kReportFile[] = {1};
  runtime::CloseFileList(rt, kReportFile);
  if (rt.report.kind != runtime::ReportKind::kNone) {
    // A report a task or its error trap left open ends here.
    const std::int16_t status = rt.StatusWord;
    runtime::ReportTrailer(rt, 0);
    // The trailer is only tidying up, so the status from before it is put back.
    rt.StatusWord = status;
    rt.InputKeyCode = key;
  }
  runtime::ErrorTrapCleanup(rt, 0);

  const int home = rt.KeyCodeTable[22];
  const SwitchAction action = SwitchActionFor(pr.MenuReturnFlag, key, home, rt.KeyCodeTable[37]);
  if (action == SwitchAction::kHandBackWithReset) {
    // The reset clears the menu level, task and module prefix; ChainToProgramPR then writes them
    // out with the rest.
    HandOverPut(rt.HandOver, handover::kMenuLevel, "0");
    HandOverPut(rt.HandOver, handover::kTaskNumber, "00");
    HandOverPut(rt.HandOver, handover::kModulePrefix, "  ");
  }
  // Both kinds of hand-back leave here. What follows relies on the chain not returning.
  if (action != SwitchAction::kShowMenu) ChainToProgramPR(pr, "MENU.RTM");

  // The selections need the company file and the payroll options file.
  runtime::CloseFiles(rt);
  shared::ClearFileSlots(rt);
  rt.Files.slots[1] = {std::string(shared::kCompanyFile), "H.T.A. Company File", 6};
  rt.Files.slots[2] = {shared::DataFileName(pr.PayrollDataPath, "", "", "PRCOMP.D", pr.CompanyCode),
                       "Payroll Options File For " + pr.CompanyCode, 14};
  const runtime::OpenResult opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) {
    ShowPRMessage(pr, OpenFailureText(rt, opened.status, opened.failing_slot));
    HandBackToMenu(pr);
  }

  runtime::SetHelpFiles(rt, "MENUHELP", "MENUERR");
  // The whole screen: the title area still holds the task's title.
  runtime::ShowScript(rt, "[W06C]<>");
  runtime::ShowScript(rt, "[C]<>");
  runtime::ShowScript(rt, "[W06M0274]" + pr.GenerationCode + "<>");

  // Starts as missing, so the stored procedures item is offered only when the program is reported
  // present.
  std::int16_t qryx = runtime::kFileMissing;
  runtime::FileExists(rt, "QRYX.EXE", qryx);
  std::vector<std::string> items = PRMenuItems(qryx == runtime::kFilePresent);
  const bool with_import = runtime::NumberValue(HandOverCut(rt.HandOver, handover::kImportFlag)) != 0;
  if (with_import) {
    int group2_end = kGroup2End;
    int group3_end = kGroup3End;
    // Counted from the list itself, since it may or may not hold the QRYX item.
    int count = static_cast<int>(items.size());
    ImportMenuItem(items, kImportGroup1Count, group2_end, group3_end, count, kImportLetter);
  }

  runtime::ShowScript(rt, "[W06M0123H]  Halvorick Tessera Accounting   <>");
  rt.MenuLines.fill("");
  rt.MenuLines[0] = "{   *0}02Y&&0310101208002@@";
  const std::string spec = PRMenuSpec(runtime::MenuBuildFromFile(rt, kGroup1Items, kGroup2End), items);
  bool first = true;
  for (;;) {
    rt.MenuLines.fill("");
    rt.MenuLines[0] = spec;
    for (std::size_t i = 0; i < items.size(); ++i) rt.MenuLines[i + 1] = items[i];
    // The menu is drawn once; after an unusable answer the user selects again in the one already
    // shown.
    const std::int16_t result = first ? runtime::MenuShow(rt) : runtime::MenuSelect(rt);
    first = false;
    if (result == runtime::kMenuLeft || result == home) {
      std::int16_t closed = 0;
      runtime::MenuClose(rt, closed);
      // With "N" the user goes back to MENU.RTM; otherwise the caller gets control again, with the
      // files closed and no new task chosen.
      if (pr.MenuReturnFlag == "N") HandBackToMenu(pr);
      runtime::CloseFiles(rt);
      rt.InputKeyCode = 2;
      return;
    }
    // Anything outside the list is ignored, which also protects the index below.
    if (result < 1 || result > static_cast<int>(items.size())) continue;

    const std::string title = PRMenuEntryTitle(items[static_cast<std::size_t>(result - 1)]);
    std::int16_t closed = 0;
    runtime::MenuClose(rt, closed);
    const PRMenuChoice choice = PRMenuChoiceOf(result, with_import, pr.ModulePrefix);
    // Four digits, group and then task: item 8 gives "0205". They are written out even when no
    // chain follows, so the block agrees with the choice.
    HandOverPut(rt.HandOver, handover::kGroupAndTask, TwoDigits(choice.group) + TwoDigits(choice.task));
    runtime::WriteHandOverBlock(rt);
    runtime::ShowScript(rt, PRTitleLine(choice.program, title));
    // Stays in this program when it also holds the chosen task and nothing had failed on entry.
    // From group 2, task 2, choosing task 4 returns to the caller, while task 5 chains. Import is
    // excluded because its group 2, task 12 would otherwise look like a task of the second
    // program.
    if (!choice.import && choice.group == entry_group && ProgramIndexOf(choice.group, choice.task) == this_program &&
        entry_status == 0) {
      runtime::CloseFiles(rt);
      return;
    }
    ChainToProgramPR(pr, choice.program);
  }
}

}  // namespace payroll
