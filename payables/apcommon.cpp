/*
 * Gives the payables programs their common ground: rounding and amount text, the opening of a
 * task's files, and the menu that starts the next program. TakeHandOverValues first takes company,
 * terminal and module prefix from the hand-over block; OpenAPFileSet needs them and then opens
 * files in three passes, each using paths or codes read in the one before. ProgramSwitchAP closes
 * the task's files and either hands back to the main menu or shows its own, writing the choice
 * into the block before it chains. The slot table and StatusWord in the run-time block are shared
 * by all these steps, so values must be saved before the next step closes files or sets a new
 * status.
 */
#include "payables/apcommon.h"

#include <cmath>

#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "runtime/chaining.h"
#include "runtime/dates.h"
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
#include "shared/ap_data_files.h"

namespace payables {

namespace {

namespace handover = runtime::handover;
using runtime::HandOverCut;
using runtime::HandOverPut;

// Keeps the last two digits only, so 105 gives "05"; n must not be negative.
std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

// The characters at 1-based `position`, `length` long; blanks past the end.
std::string Cut(std::string_view record, std::size_t position, std::size_t length) {
  // Starting from blanks makes the result exactly `length` long even for a short record, so
  // callers can use it without checking the size.
  std::string out(length, ' ');
  for (std::size_t i = 0; i < length; ++i) {
    if (position - 1 + i < record.size()) out[i] = record[position - 1 + i];
  }
  return out;
}


// Keyed read of `key` on `slot` (key 1); the status of the search or read.
std::int16_t ReadByKey(runtime::RunTimeShareBlock& rt, int slot, std::string_view key, std::string& record) {
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  runtime::FileSlotEntry& entry = rt.Files.slots[static_cast<std::size_t>(slot)];
  entry.SlotKeyNumber = 1;
  entry.SlotKey = std::string(key);
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  // A status of 0 is not enough: the key now in the slot must also begin with the one asked for. A
  // longer key with that beginning is accepted.
  if (rt.StatusWord == 0 && entry.SlotKey.substr(0, key.size()) != key) rt.StatusWord = 105;
  // After a failed search `record` keeps its old content, but a failed read or a deleted record
  // still overwrites it, so callers must look at the status first.
  if (rt.StatusWord != 0) return rt.StatusWord;
  runtime::RecordRead(rt);
  if (rt.StatusWord == 0 && !entry.SlotRecord.empty() && static_cast<unsigned char>(entry.SlotRecord[0]) == 255) {
    rt.StatusWord = 105;  // a deleted record is no record
  }
  record = entry.SlotRecord;
  return rt.StatusWord;
}

// A keyed search that ends anywhere but on the key: not found.
bool IsNotFound(std::int16_t status) { return status >= 101 && status <= 105; }

// The message of a failed open of the set: "106" (in use) or the slot's
// title + " not found. ".
std::string OpenFailureText(APState& ap, const runtime::OpenResult& opened) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  const std::string& title = rt.Files.slots[static_cast<std::size_t>(opened.failing_slot)].SlotTitle;
  if (opened.status == 5) {
    // The code travels in rt, beside the returned text; OpenCompanyFilesAP picks it up from there
    // for the message box.
    rt.MessageCode = "106";
    return title + rt.InUseText;
  }
  return title + rt.NotFoundText;
}

// Hands back to MENU.RTM as the menu's refusals do: MenuLevel "0", the
// module prefix blank, the block written.
[[noreturn]] void HandBackToMenu(APState& ap, std::string_view program) {
  // The changes must be in the written block before chaining, since control does not come back
  // here.
  HandOverPut(ap.rt.HandOver, handover::kMenuLevel, "0");
  HandOverPut(ap.rt.HandOver, handover::kModulePrefix, "  ");
  runtime::WriteHandOverBlock(ap.rt);
  ap.rt.ProgramToRun = std::string(program);
  ChainToProgram(ap);
}

// Each row holds the menu line, its group and its task. The order is binding: the menu returns a
// row's position counted from 1, and the hot keys are cut to the number of items shown. The QRYX
// row must stay last, because it is left out by showing 24 rows instead of 25.
constexpr APMenuEntry kMenuEntries[] = {
    {" M - Maintain Vendors <100>", 1, 1},
    {" A - Maintain Auto Invoices <100>", 1, 2},
    {" O - Maintain Accounts Payable Options <100>", 1, 3},
    {" Q - Query Vendors <100>", 2, 1},
    {" E - Enter Invoices <100>", 2, 2},
    {" R - Enter Credits <100>", 2, 3},
    {" D - Delete Invoices <100>", 2, 4},
    {" S - Select Invoices For Payment <100>", 2, 5},
    {" H - Print Pre-Check Register <100>", 2, 6},
    {" P - Print A/P Checks <100>", 2, 7},
    {" K - Print Check Register <100>", 2, 8},
    {" U - Update A/P Checks <100>", 2, 9},
    {" V - Void Checks <100>", 2, 10},
    {" J - Create G/L Journal Entries <100>", 2, 11},
    {" C - Close Current Period <100>", 2, 12},
    {" I - Open Invoices Report <100>", 3, 1},
    {" X - Cash Requirements Report <100>", 3, 2},
    {" T - Transaction Register <100>", 3, 3},
    {" G - Ageing Report <100>", 3, 4},
    {" Y - Monthly Check Register <100>", 3, 5},
    {" 1 - Print 1099s <100>", 3, 6},
    {" 2 - 1099 Magnetic Media <100>", 3, 7},
    {" L - List Vendors <100>", 3, 8},
    {" Z - List Auto Invoices <100>", 3, 9},
    {" 3 - Run QRYX Procedures <100>", 3, 10},
};

// Items per group of the menu: group 1 holds items 1-3, group 2 items 4-15.
constexpr int kGroup1Items = 3;
// Both counts have to follow the table above, since APMenuChoiceOf and APMenuHighlight calculate
// with them instead of looking up group and task. Item 16 is therefore the first of group 3.
constexpr int kGroup2Items = 12;

}  // namespace

// ---- Numbers -------------------------------------------------------------------

double DiscountWithinOpen(double discount, double open) {
  // A discount of 5 on 3 open becomes 3. A negative open amount, as a credit has, sets no limit
  // and leaves the discount as it is.
  return open >= 0 && discount > open ? open : discount;
}

// Rounds halves away from zero by working on the magnitude and putting the sign back at the end:
// 1.375 to 2 places gives 137.5 + 0.5 = 138, so 1.38, and -1.375 gives -1.38.
double ROUND(double x, std::int16_t n) {
  // 10^n must fit the 32-bit integer it is held in.
  if (n < 0 || n > 9) {
    runtime::RaiseError(runtime::error::kIllegalFunctionCall, "ROUND to " + std::to_string(n) + " places");
  }
  const std::int32_t p = static_cast<std::int32_t>(std::pow(10.0, n));
  double t = std::fabs(x) * p + 0.5;
  const std::string text = runtime::NumberText(t);
  // The fraction is cut off in the decimal text, so the digits NumberText shows decide the result
  // rather than the binary value beneath them. Text with an exponent must not be cut this way:
  // "1.5D+20" would become 1.
  if (text.find_first_of("DE") == std::string::npos) {
    t = runtime::NumberValue(text.substr(0, text.find('.')));
  } else {
    t = std::trunc(t);  // too large for plain digits: whole already, as far as a double holds
  }
  const double sign = x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
  // A zero x has sign 0 and gives 0. Dividing by p before multiplying can differ in the last bit
  // from sign * t / p.
  return sign / p * t;
}

std::string AmountText(double x) {
  const std::string s = runtime::NumberText(x);
  const std::size_t point = s.find('.');
  if (point == std::string::npos) return s + ".00";
  std::string whole = s.substr(0, point);
  // The added zeros make sure that three digits can be read: "5" becomes "5000", which gives 50
  // cents.
  std::string fraction = s.substr(point + 1) + "000";
  int cents = (fraction[0] - '0') * 10 + (fraction[1] - '0') + (fraction[2] >= '5' ? 1 : 0);
  if (cents == 100) {
    cents = 0;
    // Carry into the whole part: " 12" -> " 13", " 99" -> " 100", " " -> " 1".
    std::size_t i = whole.size();
    while (i > 1 && whole[i - 1] == '9') whole[--i] = '0';
    // Index 0 is the blank or minus, so the carry never goes below 1. When every digit was a 9, or
    // there was none, a new 1 is put in behind the sign.
    if (i > 1) {
      ++whole[i - 1];
    } else {
      whole.insert(1, "1");
    }
  }
  return whole + "." + TwoDigits(cents);
}

// ---- Program-wide values ---------------------------------------------------------

void TakeHandOverValues(APState& ap) {
  const runtime::HandOverBlock& b = ap.rt.HandOver;
  ap.RunDate = HandOverCut(b, handover::kRunDate);
  // Stays 0 when the text is not a date.
  ap.RunDateNumber = 0;
  if (const auto day = runtime::DateFromText(ap.RunDate)) ap.RunDateNumber = *day;
  ap.CompanyCode = HandOverCut(b, handover::kCompanyCode);
  ap.ModulePrefix = HandOverCut(b, handover::kModulePrefix);
  ap.TaskNumber = static_cast<std::int16_t>(runtime::NumberValue(HandOverCut(b, handover::kTaskNumber)));
  ap.MenuReturnFlag = HandOverCut(b, handover::kMenuReturnFlag);
  ap.EntryTitle = HandOverCut(b, handover::kEntryTitle);
  ap.RunTimeFlag = HandOverCut(b, handover::kRunTimeFlag);
  ap.TerminalId = HandOverCut(b, handover::kTerminalId);
  ap.MultiUserFlag = HandOverCut(b, handover::kMultiUserFlag);
  // File names are appended directly to the path, so trailing blanks would end up in the middle of
  // a name. OpenAPFileSet later replaces this path with that of the A/P module.
  ap.DataPath = runtime::TrimRight(HandOverCut(b, handover::kDataPath));
}

void TakeCompanyRecord(APState& ap, std::string_view record) {
  const shared::CompanyRecord company(record);
  ap.CompanyName = company.Name();
  ap.CompanyAddress1 = company.Get(shared::CompanyField::kAddress1);
  ap.CompanyAddress2 = company.Get(shared::CompanyField::kAddress2);
  ap.CompanyAddress3 = company.Get(shared::CompanyField::kAddress3);
  ap.AccountLength = company.Get(shared::CompanyField::kAccountLength);
  ap.ModuleStatus = company.Get(shared::CompanyField::kModuleStatus);
  // Modules are numbered from 1, the array from 0; hence k + 1 here and the "- 1" on the module
  // constants below.
  for (std::size_t k = 0; k < ap.ModulePaths.size(); ++k) ap.ModulePaths[k] = company.ModulePath(static_cast<int>(k + 1));
  ap.APDataPath = ap.ModulePaths[kAPModule - 1];
  // Reports sent to disk are written to the module's data path.
  ap.rt.report.disk_dir = ap.APDataPath;
  // Only "Y" counts as interfaced. With any other status the module's path is left empty and
  // APFileSetPlan adds none of its files.
  ap.GLInterfaced = ap.ModuleStatus[kGLModule - 1] == 'Y' ? "Y" : "N";
  ap.JCInterfaced = ap.ModuleStatus[kJCModule - 1] == 'Y' ? "Y" : "N";
  ap.GLDataPath = ap.GLInterfaced == "Y" ? ap.ModulePaths[kGLModule - 1] : "";
  ap.JCDataPath = ap.JCInterfaced == "Y" ? ap.ModulePaths[kJCModule - 1] : "";
}

void ShowKeyBar(runtime::RunTimeShareBlock& rt, std::string_view legend) {
  // The status is needed for the call but not passed on; callers do not learn whether the key bar
  // was set.
  std::int16_t status = 0;
  runtime::SetKeyBar(rt, legend, status);
}

bool MessageBoxYes(runtime::RunTimeShareBlock& rt, std::string_view code, std::string_view text,
                   std::string_view prompt, bool default_yes) {
  rt.MessageCode = std::string(code);
  rt.MessageText = std::string(text);
  rt.MessagePrompt = std::string(prompt);
  // YesNoAnswer works both ways: it carries the default into the box (-1 yes, 0 no) and the user's
  // answer out of it.
  rt.YesNoAnswer = default_yes ? -1 : 0;
  runtime::ShowMessageBox(rt);
  rt.MessageCode.clear();
  return rt.YesNoAnswer != 0;
}

// Opens whatever the caller has put in the slot table and shows the failure itself, whereas
// OpenAPFileSet returns the text and leaves showing it to its caller.
bool OpenFileTable(APState& ap) {
  const runtime::OpenResult opened = runtime::OpenNamedFile(ap.rt);
  if (opened.status == 0) return true;
  const std::string& title = ap.rt.Files.slots[static_cast<std::size_t>(opened.failing_slot)].SlotTitle;
  // A file that is there but cannot be used is not reported as missing.
  const std::string why = opened.status == 5     ? " in use by another program."
                          : opened.status == 114 ? " is damaged. "
                          : opened.status == 122 ? " cannot be opened: " + runtime::LastFileProblem(ap.rt)
                                                 : " not found. ";
  ShowAPMessage(ap, title + why);
  return false;
}

// Chooses the open mode of the A/P options file; group and task are those of kMenuEntries. Mode 15
// goes to options maintenance, printing and updating checks, closing the period and the two 1099
// tasks.
std::int16_t OptionsOpenMode(int group, int task) {
  switch (group) {
    case 1:
      return task == 3 ? 15 : 6;
    case 2:
      if (task == 7 || task == 9 || task == 12) return 15;
      if (task == 1 || task == 6 || task == 8) return 14;
      return 6;
    case 3:
      return (task == 6 || task == 7) ? 15 : 14;
    default:
      return 6;
  }
}

// The position in the plan decides the slot, entry i going to slot i + 1, so an entry added or
// moved shifts the slot numbers of all that follow.
std::vector<PlannedSlot> APFileSetPlan(const APState& ap, int group, int task) {
  const std::string& co = ap.CompanyCode;
  std::vector<PlannedSlot> plan;
  if (ap.GLInterfaced == "Y") {
    plan.push_back({DataFileName(ap.GLDataPath, "GL", ap.GLGenerationCode, "MST.D", co),
                    "General Ledger Chart of Accounts File For " + co, 6});
  } else {
    // Without the general ledger the company file takes slot 1, which keeps the options file at
    // slot 2 and the data files from slot 3.
    plan.push_back({"COMP.D@@", "Company File For " + co, 6});
  }
  plan.push_back({DataFileName(ap.APDataPath, "AP", "", "COMP.D", co), "Accounts Payable Options File For " + co,
                  OptionsOpenMode(group, task)});
  // These cases need no data files, and the Job Cost files are left out with them.
  const bool options_only = ap.ModuleStatus[kAPModule - 1] == 'C' || (group == 1 && task == 3);
  const bool journal = group == 2 && task == 11;
  if (!options_only) {
    for (const auto& file : shared::kAPDataFiles) {
      // Two slots are planned before the loop, so stopping at eight takes the first six data
      // files, slots 3 to 8.
      if (journal && plan.size() == 8) break;  // no check file and no G/L transfer file
      plan.push_back({DataFileName(ap.APDataPath, "AP", ap.GenerationCode, file.base, co), file.title + co, 6});
    }
    if (ap.JCInterfaced == "Y" && !journal) {
      plan.push_back({DataFileName(ap.JCDataPath, "", "", "JCJOBMAS.D", co), "Job Cost Master File For " + co, 6});
      plan.push_back({DataFileName(ap.JCDataPath, "", "", "JCPHAMAS.D", co), "Job Cost Phase File For " + co, 6});
      plan.push_back({DataFileName(ap.JCDataPath, "", "", "JCCOSMAS.D", co), "Job Cost Cost File For " + co, 6});
    }
  }
  if (group == 1 && task == 3) {
    plan.push_back({"MODPTR.D@@", "Printer Assignment File For Terminal " + ap.TerminalId, 6});
  }
  // The company file closes every plan. Its slot number depends on how many files come before it,
  // and without the general ledger it is open twice, in modes 6 and 14.
  plan.push_back({"COMP.D@@", "Company File For " + co, 14});
  return plan;
}

// Returns nothing on success and the message text on failure. The text may be empty when
// MessageCode "106" says it all, so callers must test whether there is a value, not whether it is
// blank.
std::optional<std::string> OpenAPFileSet(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  rt.MessageCode.clear();
  runtime::CloseFiles(rt);
  runtime::ModuleFilesCheck(rt);
  if (rt.StatusWord != 0) return runtime::LastFileProblem(rt);

  const int group = static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kProgramGroup)));
  ap.TaskNumber = static_cast<std::int16_t>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kTaskNumber)));
  const std::string& co = ap.CompanyCode;

  // The company record.
  shared::ClearFileSlots(rt);
  // First pass: the company file alone, because its record holds the paths of all files opened
  // later.
  rt.Files.slots[1] = {"COMP.D@@", "Company File For " + co, 6};
  runtime::OpenResult opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) return OpenFailureText(ap, opened);
  std::string record;
  if (ReadByKey(rt, 1, co, record) != 0) {
    rt.StatusWord = 53;
    return "Cannot read Company file For " + co;
  }
  TakeCompanyRecord(ap, record);
  // From here on DataPath is the A/P path; ProgramSwitchAP builds the options file's name from it.
  ap.DataPath = ap.APDataPath;

  // The options files and the printer assignment.
  runtime::CloseFiles(rt);
  shared::ClearFileSlots(rt);
  rt.Files.slots[1] = {"COMP.D@@", "Company File For " + co, 6};
  rt.Files.slots[2] = {DataFileName(ap.APDataPath, "AP", "", "COMP.D", co), "Accounts Payable Options File For " + co,
                       14};
  int next = 3;
  // The G/L options file takes slot 3 only when that module is interfaced; the printer file then
  // moves from 3 to 4. A gl_slot of 0 means there is none.
  const int gl_slot = ap.GLInterfaced == "Y" ? next++ : 0;
  if (gl_slot != 0) {
    rt.Files.slots[3] = {DataFileName(ap.GLDataPath, "GL", "", "COMP.D", co), "General Ledger Options File for " + co,
                         14};
  }
  const int printer_slot = next;
  rt.Files.slots[static_cast<std::size_t>(printer_slot)] = {
      "MODPTR.D@@", "Printer Assignment File For Terminal " + ap.TerminalId, 6};
  opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) return OpenFailureText(ap, opened);

  std::int16_t status = ReadByKey(rt, printer_slot, shared::PrinterAssignmentKey(ap.TerminalId, ap.ModulePrefix), record);
  if (IsNotFound(status)) {
    return "Accounts Payable Printer Assignments Record For Terminal " + ap.TerminalId + " not found.";
  }
  if (status != 0) return std::string("Error opening the printer file.");
  ap.PrinterAssignments = shared::PrinterAssignmentsOf(record);

  status = ReadByKey(rt, 2, "AP", record);
  if (IsNotFound(status)) return "Cannot read Accounts Payable Options file for " + co;
  if (status != 0) {
    rt.MessageCode = "106";
    return std::string();
  }
  ap.OptionsField2 = Cut(record, 3, 8);
  ap.OptionsField3 = Cut(record, 11, 8);
  // The flag from the options record replaces the one taken from the hand-over block, and it later
  // decides in SwitchActionFor whether a task ends in the A/P menu.
  ap.MenuReturnFlag = Cut(record, 19, 1);
  ap.OptionsField5 = Cut(record, 20, 1);
  ap.OptionsField6 = Cut(record, 21, 1);
  // Needed by APFileSetPlan, which puts the generation into the data file names; the plan must not
  // be made before this.
  ap.GenerationCode = Cut(record, 23, 2);
  ap.CurrentPeriod = shared::GetField(ap.fields, 2, 9, record);
  ap.APUsesGL = shared::GetField(ap.fields, 2, 10, record) == "Y" ? "Y" : "N";
  ap.APUsesJobCost = shared::GetField(ap.fields, 2, 11, record) == "Y" ? "Y" : "N";
  runtime::ReportPageInit(rt, ap.CompanyName, ap.ReportHeading);

  // Twelve periods hold unless the G/L options record below gives another number.
  ap.GLPeriods = 12;
  if (gl_slot != 0) {
    status = ReadByKey(rt, gl_slot, "GL", record);
    if (IsNotFound(status)) return "General Ledger Options file for " + co + " not found. ";
    if (status != 0) {
      rt.MessageCode = "106";
      return std::string();
    }
    ap.GLGenerationCode = Cut(record, 23, 2);
    ap.GLPeriods = static_cast<std::int16_t>(runtime::NumberValue(Cut(record, 27, 2)));
  }

  // The file set of the task.
  runtime::CloseFiles(rt);
  // Clears what the second pass left, since a short plan would not overwrite all of its slots.
  shared::ClearFileSlots(rt);
  const std::vector<PlannedSlot> plan = APFileSetPlan(ap, group, ap.TaskNumber);
  for (std::size_t i = 0; i < plan.size(); ++i) {
    rt.Files.slots[i + 1] = {plan[i].name, plan[i].title, plan[i].mode};
  }
  opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) return OpenFailureText(ap, opened);
  rt.StatusWord = 0;
  return std::nullopt;
}

void OpenCompanyFilesAP(APState& ap) {
  const std::optional<std::string> failure = OpenAPFileSet(ap);
  if (!failure) return;
  // Saved now because the message box and the menu can both change StatusWord. A failure that left
  // it at 0 is given 53, so that the driver still sees an error.
  const std::int16_t status = ap.rt.StatusWord != 0 ? ap.rt.StatusWord : std::int16_t{53};
  const std::string code = ap.rt.MessageCode;
  ShowAPMessage(ap, *failure, code);
  ap.rt.StatusWord = status;
  ProgramSwitchAP(ap);
  ap.rt.StatusWord = status;  // the driver skips the task
}

// ---- The program-selection menu --------------------------------------------------

std::span<const APMenuEntry> APMenuEntries() { return kMenuEntries; }

// Turns a menu position into group, task and program. Item 12 is past the 3 items of group 1, so
// it is group 2, task 9.
APMenuChoice APMenuChoiceOf(int item, std::string_view module_prefix) {
  APMenuChoice c;
  if (item < kGroup1Items + 1) {
    c.group = 1;
    c.task = item;
  } else if (item < kGroup1Items + kGroup2Items + 1) {
    c.group = 2;
    c.task = item - kGroup1Items;
  } else {
    c.group = 3;
    c.task = item - kGroup1Items - kGroup2Items;
  }
  // Group 2 is spread over two programs, tasks 1 to 4 in DUTY1 and 5 to 12 in DUTY2. With prefix
  // "AP", task 9 runs "APDUTY2.rtm".
  const char* tail = c.group == 1 ? "KEEP.rtm" : c.group == 2 ? (c.task < 5 ? "DUTY1.rtm" : "DUTY2.rtm") : "SUMS.rtm";
  c.program = std::string(module_prefix) + tail;
  return c;
}

// The reverse of APMenuChoiceOf: group 2, task 9 gives 12. An unknown group returns the task
// unchanged, so the caller has to check the range.
int APMenuHighlight(int group, int task) {
  switch (group) {
    case 2:
      return task + kGroup1Items;
    case 3:
      return task + kGroup1Items + kGroup2Items;
    default:
      return task;
  }
}

std::string APMenuSpec(int highlight, int items) {
  std::string spec = "{   *0}02Y000310101208002@@";
  const std::size_t p = spec.find('}');
  // Offsets count from the closing brace, and each write replaces exactly two characters, so the
  // later offsets stay valid. For 25 items, offset 13 gets 25 / 2 + 3 = 15 and the "@@" at 19
  // becomes 25.
  const auto put = [&](std::size_t offset, int n) { spec.replace(p + offset, 2, TwoDigits(n)); };
  put(4, highlight);
  put(13, items / 2 + 3);
  put(19, items);
  return spec + std::string(kAPMenuHotKeys.substr(0, static_cast<std::size_t>(items))) + "<<" +
         " Program Selections >";
}

// Drops the five characters of hot key and dash in front, and everything from the blank before
// "<": " U - Update A/P Checks <100>" gives "Update A/P Checks".
std::string APMenuEntryTitle(std::string_view line) {
  if (line.size() <= 5) return std::string();
  std::string_view rest = line.substr(5);
  const std::size_t lt = rest.find('<');
  if (lt != std::string_view::npos) rest = rest.substr(0, lt == 0 ? 0 : lt - 1);
  return std::string(rest);
}

std::string APTitleLine(std::string_view program, std::string_view title) {
  const std::string name(program.substr(0, program.find('.')));
  // Centres the title around column 40: 17 characters start at 40 - 8 = 32. A title over 81
  // characters would make the column negative, which TwoDigits cannot show.
  const int column = 40 - static_cast<int>(title.size()) / 2;
  return "[W06M0101]" + name + "     [M0012S45M00" + TwoDigits(column) + "]" + std::string(title) + "<>";
}

void ShowAPMessage(APState& ap, std::string_view text, std::string_view code) {
  ap.rt.MessageCode = std::string(code);
  ap.rt.MessageText = std::string(text);
  ap.rt.MessagePrompt = ap.rt.EnterPrompt;
  runtime::ShowMessageBox(ap.rt);
  // Cleared so that the code does not carry over into a later message.
  ap.rt.MessageCode.clear();
}

SwitchAction SwitchActionFor(std::string_view menu_return_flag, int key, int ctrl_f1) {
  // With flag "N" every key but Shift-F10 is treated as Ctrl-F1, so a task ends in the menu and a
  // plain hand-back cannot occur. With another flag only Ctrl-F1 itself leads to the menu.
  if (menu_return_flag == "N" && key != console::key::kShiftF10) key = ctrl_f1;
  if (key == ctrl_f1) return SwitchAction::kShowMenu;
  return key == console::key::kShiftF10 ? SwitchAction::kHandBackWithReset : SwitchAction::kHandBack;
}

void ProgramSwitchAP(APState& ap) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  // The key that ended the task decides what happens next, so it is kept across the screen script
  // and put back after it.
  std::int16_t key = rt.InputKeyCode;
  runtime::ShowScript(rt, "[C]<>");
  rt.InputKeyCode = key;
  static constexpr int kPrintFile[] = {1};
  runtime::CloseFileList(rt, kPrintFile);
  runtime::ErrorTrapCleanup(rt, 0);
  runtime::CloseFiles(rt);

  const SwitchAction action = SwitchActionFor(ap.MenuReturnFlag, key, rt.KeyCodeTable[37]);
  // Both ways of handing back chain away here, so the rest of the function belongs to the menu
  // alone. A plain hand-back leaves the hand-over block unwritten; the reset first clears menu
  // level and task in it.
  if (action != SwitchAction::kShowMenu) {
    if (action == SwitchAction::kHandBackWithReset) {
      HandOverPut(rt.HandOver, handover::kMenuLevel, "0");
      HandOverPut(rt.HandOver, handover::kTaskNumber, "00");
      if (ap.ModuleStatus[kAPModule - 1] == 'N') HandOverPut(rt.HandOver, handover::kModulePrefix, "  ");
      runtime::WriteHandOverBlock(rt);
    }
    rt.ProgramToRun = "MENU.rtm";
    ChainToProgram(ap);
  }

  // The menu needs the company file and the AP options file.
  shared::ClearFileSlots(rt);
  rt.Files.slots[1] = {"COMP.D@@", "H.T.A. Company File", 14};
  rt.Files.slots[2] = {ap.DataPath + "APCOMP.D" + ap.CompanyCode,
                       "Accounts Payable Options file for " + ap.CompanyCode, 14};
  if (!OpenFileTable(ap)) HandBackToMenu(ap, "MENU.RTM");
  std::string options;
  // Two blanks are shown if the options record cannot be read; the menu works all the same.
  std::string generation = "  ";
  if (ReadByKey(rt, 2, "AP", options) == 0) generation = Cut(options, 23, 2);

  runtime::SetHelpFiles(rt, "MENU", "MENUERR");
  // The menu shows its own legend, whatever key bar the task left.
  std::int16_t bar_status = 0;
  runtime::SetKeyBar(rt, runtime::kStandardKeyBar, bar_status);
  // The whole screen: the title area holds the last task's title.
  runtime::ShowScript(rt, "[W06C]<>");
  runtime::ShowScript(rt, "[C]<>");
  runtime::ShowScript(rt, "[W06M0274]" + generation + "<>");
  int items = 24;
  std::int16_t qryx = 0;
  runtime::FileExists(rt, "QRYX.EXE", qryx);
  if (qryx == runtime::kFilePresent) items = 25;
  runtime::ShowScript(rt, "[W06M0121H]    Halvorick Tessera Accounting   <>");

  const int group = static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kProgramGroup)));
  const int task = static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kTaskNumber)));
  int highlight = APMenuHighlight(group, task);
  // Starts at the top when the last task is not in the menu, such as task 00, or item 25 when
  // QRYX.EXE is missing.
  if (highlight < 1 || highlight > items) highlight = 1;

  bool first = true;
  for (;;) {
    rt.MenuLines.fill("");
    rt.MenuLines[0] = APMenuSpec(highlight, items);
    for (int i = 0; i < items; ++i) rt.MenuLines[static_cast<std::size_t>(i + 1)] = std::string(kMenuEntries[i].line);
    // The menu is drawn once; later rounds only select again on the menu already shown.
    const std::int16_t result = first ? runtime::MenuShow(rt) : runtime::MenuSelect(rt);
    first = false;
    if (result == runtime::kMenuLeft || result == console::key::kShiftF10) {
      runtime::CloseFiles(rt);
      std::int16_t closed = 0;
      runtime::MenuClose(rt, closed);
      // With flag "N" leaving the menu goes on to the main menu; otherwise control returns to the
      // caller with key code 2.
      if (ap.MenuReturnFlag == "N") HandBackToMenu(ap, "MENU.RTM");
      rt.InputKeyCode = 2;
      return;
    }
    if (result < 1 || result > items) continue;

    const std::string title = APMenuEntryTitle(kMenuEntries[result - 1].line);
    std::int16_t closed = 0;
    runtime::MenuClose(rt, closed);
    const APMenuChoice choice = APMenuChoiceOf(result, ap.ModulePrefix);
    // Four digits, two each: group 2, task 9 is "0209". The program started reads its task from
    // here, so this must be set before the block is written.
    HandOverPut(rt.HandOver, handover::kGroupAndTask, TwoDigits(choice.group) + TwoDigits(choice.task));
    // The chosen entry goes with the task, as the other module menus hand
    // it on: the program started must not be told of the task chosen before.
    HandOverPut(rt.HandOver, handover::kEntryTitle, runtime::CentreText(title, 36));
    runtime::WriteHandOverBlock(rt);
    runtime::ShowScript(rt, APTitleLine(choice.program, title));
    rt.ProgramToRun = choice.program;
    ChainToProgram(ap);
  }
}

// Takes the program from ProgramToRun, which the caller must have set beforehand.
void ChainToProgram(APState& ap) { shared::ChainToProgram(ap.rt, ap.rt.ProgramToRun); }

}  // namespace payables
