/*
 * Shows the program selections of accounts receivable or invoicing and passes control to what the
 * user picks. ProgramSwitchAR first gives back what the last task held, then goes to the main menu
 * or to ShowAndSelect, which opens the files, builds the menu and turns the picked item into a
 * group, a task and a program. The choice travels in the hand-over block, which must be written
 * before chaining to that program; when ChoiceStays allows it, the routine returns with the new
 * group and task in the state instead. Tasks come from item positions, so menu order, group counts
 * and task table must agree.
 */
#include "invoicing/arsilib_switch.h"

#include "invoicing/arsilib.h"
#include "platform/console/keys.h"
#include "runtime/chaining.h"
#include "runtime/error_trap.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/ccmodsm2.h"
#include "shared/unfinished_install.h"

namespace invoicing {

namespace handover = runtime::handover;
using runtime::HandOverCut;
using runtime::HandOverPut;

namespace {

// The layout is fixed: the hot key at index 1, the title from index 5, as ARMenuSpec and
// AREntryTitle cut them there. An item's place in its group is its task number, so reordering
// changes what runs. Hot keys differ across the three groups of a module.
constexpr const char* kARGroup1[] = {" M - Maintain Customers", " Z - Maintain Ship-to Addresses",
                                     " Y - Maintain Sales Tax Records", " D - Maintain G/L Accounts Dist File",
                                     " U - Maintain Automatic Transactions", " O - Maintain A/R Options"};
// ProgramSwitchAR tests for tasks 6 and 7 of this group by number, the journal entries and the
// period close.
constexpr const char* kARGroup2[] = {" Q - Query Customer Accounts", " T - Enter Transactions",
                                     " P - Apply Payments", " R - Reconcile Open Credits",
                                     " S - Apply Service Charges", " J - Create G/L Journal Entries",
                                     " C - Close Current Period"};
constexpr const char* kARGroup3[] = {" B - Customer Statements", " G - Transaction Register Report",
                                     " A - Aged Receivables Report", " V - Past Due Report",
                                     " X - Sales Tax Summary", " L - List Customers",
                                     " W - List Sales Tax Records"};
constexpr const char* kSIGroup1[] = {" Z - Maintain Ship-To Addresses", " O - Maintain Invoicing Options"};
// Task 3, entering invoices, has a program of its own in ChoiceOfItem, and task 4, posting, is
// tested by number in ProgramSwitchAR.
constexpr const char* kSIGroup2[] = {" Q - Query Customer Accounts", " I - Query Inventory Items",
                                     " E - Enter Invoices", " V - Post Invoices"};
constexpr const char* kSIGroup3[] = {" P - Print Invoices", " R - Invoice Register", " B - Backorder Report",
                                     " A - Inventory Activity Report"};
constexpr std::string_view kHelp = " <100>";
constexpr std::string_view kPointOfSaleItem = " 3 - File Setup for Point of Sale <100>";
constexpr std::string_view kQryxItem = " 1 - Run QRYX Stored Procedures <100>";
// Has no hot key yet; AddImportItem puts a blank and the key in front, which brings it to the
// common layout.
constexpr std::string_view kImportText = " - Import From Additional Modules <100>";

std::string TwoDigits(int n) { return runtime::ZeroPad(static_cast<std::int16_t>(n), 2); }

// The array length is deduced, but the group counts in BuildARMenu are written by hand and must
// change with the tables.
template <std::size_t N>
void AddItems(std::vector<std::string>& items, const char* const (&group)[N]) {
  for (const char* item : group) items.push_back(std::string(item) + std::string(kHelp));
}

void Tell(SIState& si, std::string_view text) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.MessageCode.clear();
  rt.MessageText = std::string(text);
  rt.MessagePrompt = rt.EnterPrompt;
  runtime::ShowMessageBox(rt);
}

// Callers count on this not returning. The puts come before WriteHandOverBlock and that before the
// chain, or MENU.RTM would not get them. Without `reset_task` the task number and the return flag
// stay as they were.
[[noreturn]] void ToMainMenu(SIState& si, bool reset_task) {
  runtime::RunTimeShareBlock& rt = si.rt;
  HandOverPut(rt.HandOver, handover::kMenuLevel, "0");
  if (reset_task) {
    HandOverPut(rt.HandOver, handover::kTaskNumber, "00");
    HandOverPut(rt.HandOver, handover::kMenuReturnFlag, si.MenuReturnValue.empty() ? " " : si.MenuReturnValue);
  }
  HandOverPut(rt.HandOver, handover::kModulePrefix, "  ");
  runtime::WriteHandOverBlock(rt);
  shared::ChainToProgram(rt, "MENU.RTM");
}

// The clean-up of an unfinished installation, under the company record's
// lock. True when the menu is to be left for MENU.RTM (done or declined).
bool FinishUnfinishedInstallation(SIState& si, ARModule module) {
  const int k = module == ARModule::kReceivables ? shared::module::kAR : shared::module::kSI;
  if (si.StatusOf(k) != shared::module_status::kUnfinished) return false;
  shared::UnfinishedModule request;
  request.company_code = si.CompanyCode;
  // From receivables the range runs up to invoicing, so both are cleaned up together; from
  // invoicing it is invoicing alone.
  for (int m = k; m <= shared::module::kSI; ++m) request.modules.push_back(m);
  request.blank_paths = true;
  const shared::CleanUpResult r = shared::RemoveUnfinishedModule(si.rt, request);
  switch (r.end) {
    case shared::CleanUpEnd::kCleaned:
    case shared::CleanUpEnd::kNotUnfinished:
      // The state's copies follow the company record just handled. Module numbers start at 1, the
      // arrays at 0.
      for (int m = k; m <= shared::module::kSI; ++m) {
        si.ModuleStatus[static_cast<std::size_t>(m - 1)] = r.company.ModuleStatus(m);
        si.ModulePaths[static_cast<std::size_t>(m - 1)] = r.company.ModulePath(m);
      }
      return true;
    case shared::CleanUpEnd::kDeclined:
      return true;
    case shared::CleanUpEnd::kFailed:
      Tell(si, r.problem);
      return true;
  }
  return true;
}

void ShowAndSelect(SIState& si, ARModule module, std::int16_t entry_status);

}  // namespace

// Any prefix but "AR", an empty one too, counts as invoicing.
ARModule ModuleOfPrefix(std::string_view prefix) {
  return prefix == "AR" ? ARModule::kReceivables : ARModule::kInvoicing;
}

ARMenu BuildARMenu(ARModule module, const ARMenuOptions& options) {
  ARMenu m;
  if (module == ARModule::kReceivables) {
    m.title = "<< Accounts Receivable Program Selections >";
    AddItems(m.items, kARGroup1);
    m.group1 = 6;
    if (options.point_of_sale) {
      // Goes in as item 6 and pushes the A/R options to 7, which is what the sixth entry of the
      // task table then says.
      m.items.insert(m.items.begin() + 5, std::string(kPointOfSaleItem));
      ++m.group1;
    }
    AddItems(m.items, kARGroup2);
    m.group2 = 7;
    AddItems(m.items, kARGroup3);
    m.group3 = 7;
    if (options.import) AddImportItem(m, '2');
  } else {
    m.title = "<< Invoicing Program Selections >";
    AddItems(m.items, kSIGroup1);
    AddItems(m.items, kSIGroup2);
    AddItems(m.items, kSIGroup3);
    m.group1 = 2;
    m.group2 = 4;
    m.group3 = 4;
  }
  // Added last for either module, so no other item changes its number.
  if (options.qryx) {
    m.items.emplace_back(kQryxItem);
    ++m.group3;
  }
  return m;
}

void AddImportItem(ARMenu& menu, char hot) {
  // The place is the end of group 2, so both counts must be final before the call. With groups of
  // 6 and 7 the item becomes number 14, task 8 of group 2; group 3 moves down but keeps its task
  // numbers, as group2 grows too.
  menu.items.insert(menu.items.begin() + menu.group1 + menu.group2, std::string(" ") + hot + std::string(kImportText));
  ++menu.group2;
}

std::string ARMenuSpec(std::string prepared, const ARMenu& menu) {
  const int items = static_cast<int>(menu.items.size());
  const std::size_t brace = prepared.find('}');
  // The last digit written stands 20 places after the brace, hence the 21. A shorter text is left
  // as it is. For 20 items the two numbers are "13" (20 / 2 + 3) and "20".
  if (brace != std::string::npos && brace + 21 <= prepared.size()) {
    prepared.replace(brace + 13, 2, TwoDigits(items / 2 + 3));
    prepared.replace(brace + 19, 2, TwoDigits(items));
  }
  std::string hot;
  // One letter for each item, in item order, so that a letter's place is its item's number.
  for (const std::string& item : menu.items) hot.push_back(item.size() > 1 ? item[1] : ' ');
  return prepared + hot + menu.title;
}

std::string AREntryTitle(std::string_view item) {
  // " M - Maintain Customers <100>" loses its first five characters, then everything from the
  // blank before "<": "Maintain Customers" is left.
  if (item.size() <= 5) return {};
  std::string_view rest = item.substr(5);
  const std::size_t lt = rest.find('<');
  if (lt != std::string_view::npos) rest = rest.substr(0, lt > 0 ? lt - 1 : 0);
  return std::string(rest);
}

ARChoice ChoiceOfItem(ARModule module, const ARMenu& menu, const ARMenuOptions& options, int n) {
  ARChoice c;
  // Returns with no program set; ShowAndSelect goes on asking when the program is empty.
  if (n < 1 || n > static_cast<int>(menu.items.size())) return c;
  // `n` counts from 1 over the whole menu. In the plain A/R menu, item 14 is past 6 + 7 and
  // becomes group 3, task 1; with the import item it is group 2, task 8.
  if (n <= menu.group1) {
    c.group = 1;
    c.task = n;
  } else if (n <= menu.group1 + menu.group2) {
    c.group = 2;
    c.task = n - menu.group1;
  } else {
    c.group = 3;
    c.task = n - menu.group1 - menu.group2;
  }
  const std::vector<std::int16_t> table = BuildTaskTable(options.point_of_sale, options.import);
  if (module == ARModule::kReceivables) {
    switch (c.group) {
      case 1:
        // The sixth entry is the task of the A/R options, 6 or 7 with point of sale, so they reach
        // ARKEEP2 either way.
        c.program = c.task == table[5] ? "ARKEEP2.RTM" : "ARKEEP1.RTM";
        break;
      case 2:
        // Entry 13 follows the 6 and 7 tasks of the first two groups. It is 8 or 0, and 0 matches
        // no task, as tasks start at 1.
        c.import = options.import && c.task == table[13];
        c.program = c.import ? "IMPORT.RTM" : "ARDUTY.RTM";
        break;
      default:
        c.program = "ARSUMS.RTM";
    }
  } else {
    switch (c.group) {
      case 1:
        c.program = "SIKEEP.RTM";
        break;
      case 2:
        c.program = c.task == 3 ? "SIDUTY1.RTM" : "SIDUTY2.RTM";
        break;
      default:
        c.program = "SISUMS.RTM";
    }
  }
  return c;
}

bool ChoiceStays(ARModule module, int old_group, int old_task, const ARChoice& choice, std::int16_t status) {
  if (choice.group != old_group || status != 0 || choice.import) return false;
  // Receivables group 1 is split between ARKEEP1 and ARKEEP2, so only the same task may stay
  // there.
  if (module == ARModule::kReceivables && choice.group == 1 && choice.task != old_task) return false;
  return true;
}

void ProgramSwitchAR(SIState& si) {
  runtime::RunTimeShareBlock& rt = si.rt;
  const ARModule module = ModuleOfPrefix(si.ModulePrefix);
  try {
    // Both are read before the screen and clean-up calls, which may change them.
    const std::int16_t status = rt.StatusWord;
    std::int16_t key = rt.InputKeyCode;
    runtime::ShowScript(rt, "[C]<>");
    runtime::ErrorTrapCleanup(rt, 0);
    const int ran_group = si.ProgramGroup;
    const int ran_task = si.TaskNumber;

    // What the task that ran took is given back first.
    if (ran_group == 3 && ran_task == 5) {
      // -2 only reads the kept handle. Once released, kNoHandle is stored in its place, so that a
      // later pass does not release it twice.
      semaphore::Handle kept = KeptHandle(si, -2);
      if (kept != semaphore::kNoHandle) {
        std::int16_t released = 0;
        semaphore::SemaphoreRelease(kept, released);
        KeptHandle(si, semaphore::kNoHandle);
      }
    }
    const shared::ProgramSwitch back = [&si](runtime::RunTimeShareBlock&) { ProgramSwitchAR(si); };
    if (module == ARModule::kReceivables && ran_group == 2 && (ran_task == 6 || ran_task == 7)) {
      shared::EnterModuleShared(rt, back, si.ARPath(), "AR");
    } else if (module == ARModule::kInvoicing && ran_group == 2 && ran_task == 4) {
      shared::EnterModuleShared(rt, back, si.PathOf(shared::module::kSI), "SI");
    }
    // True forces Shift-F10, so the user leaves for the main menu with the task number reset.
    if (FinishUnfinishedInstallation(si, module)) key = console::key::kShiftF10;

    runtime::SetHelpFiles(rt, "MENU");
    rt.InputKeyCode = key;
    const std::int16_t ctrl_f1 = rt.KeyCodeTable[37];
    // Only the code from this table place shows the menu. A return value of "N" turns every key
    // but Shift-F10 into it; otherwise other keys chain to MENU.RTM.
    if (si.MenuReturnValue == "N" && key != console::key::kShiftF10) key = ctrl_f1;
    if (key == console::key::kShiftF10) ToMainMenu(si, true);
    if (key != ctrl_f1) shared::ChainToProgram(rt, "MENU.RTM");
    ShowAndSelect(si, module, status);
  } catch (const runtime::ErrorTrap& trap) {
    // The menu cannot be shown: the user goes back to the main menu.
    runtime::EnterErrorTrap(rt, trap);
    runtime::ErrorTrapReset(rt);
    ToMainMenu(si, false);
  }
}

namespace {

void ShowAndSelect(SIState& si, ARModule module, std::int16_t entry_status) {
  runtime::RunTimeShareBlock& rt = si.rt;
  const std::string& co = si.CompanyCode;
  // Invoicing keeps its options with the A/R files.
  const std::string& path = si.ARPath();
  runtime::CloseFiles(rt);
  shared::ClearFileSlots(rt);
  rt.Files.slots[1] = {std::string(shared::kCompanyFile), "H.T.A. Company File", 14};
  rt.Files.slots[2] = {shared::DataFileName(path, "", "", "ARCOMP.D", co),
                       "Accounts Receivable Options file for " + co, 14};
  runtime::CloseFiles(rt);
  const runtime::OpenResult opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) {
    // The titles given to the slots above end up in this message. Status 5 means in use; other
    // failures are reported as not found.
    const std::string& title = rt.Files.slots[static_cast<std::size_t>(opened.failing_slot)].SlotTitle;
    Tell(si, opened.status == 5 ? title + " in use by another program." : title + " not found. ");
    ToMainMenu(si, false);
  }
  ARMenuOptions options;
  // One digit from 1 to 9 anywhere in the flag turns the import on; zeros and blanks do not.
  options.import = HandOverCut(rt.HandOver, handover::kImportFlag).find_first_of("123456789") != std::string::npos;
  options.point_of_sale = module == ARModule::kReceivables && si.PointOfSaleFlag;
  options.import = options.import && module == ARModule::kReceivables;
  std::int16_t qryx = runtime::kFileMissing;
  runtime::FileExists(rt, "QRYX.EXE", qryx);
  options.qryx = qryx == runtime::kFilePresent;

  runtime::ShowScript(rt, "[C]<>");
  runtime::ShowScript(rt, "[W06M0120H]" + runtime::CentreText("Halvorick Tessera Accounting", 40) + "<>");
  const std::string generation = runtime::TrimRight(si.Options.Generation);
  if (module == ARModule::kReceivables && !generation.empty()) {
    runtime::ShowScript(rt, "[W06M0274H]" + generation + "<>");
  }
  const ARMenu menu = BuildARMenu(module, options);
  // Read before the new choice overwrites the block, as ChoiceStays compares the two.
  const int old_group = static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kProgramGroup)));
  const int old_task = static_cast<int>(runtime::NumberValue(HandOverCut(rt.HandOver, handover::kTaskNumber)));
  rt.MenuLines.fill("");
  rt.MenuLines[0] = "{   *0}02Y&&0310101208002@@";
  const std::string spec = ARMenuSpec(runtime::MenuBuildFromFile(rt, menu.group1, menu.group2), menu);
  bool first = true;
  for (;;) {
    // The lines are filled afresh on each pass. Item i stands on line i + 1, below the spec, so
    // result n is items[n - 1].
    rt.MenuLines.fill("");
    rt.MenuLines[0] = spec;
    for (std::size_t i = 0; i < menu.items.size(); ++i) rt.MenuLines[i + 1] = menu.items[i];
    // The menu is drawn once; after a result that cannot be used, it is still open and only asks
    // again.
    const std::int16_t result = first ? runtime::MenuShow(rt) : runtime::MenuSelect(rt);
    first = false;
    if (result == runtime::kMenuLeft || result == console::key::kShiftF10) {
      runtime::CloseFiles(rt);
      std::int16_t closed = 0;
      runtime::MenuClose(rt, closed);
      // With "N" the user goes to the main menu; otherwise the caller gets key code 2 and the old
      // group and task.
      if (si.MenuReturnValue == "N") ToMainMenu(si, false);
      rt.InputKeyCode = 2;
      return;
    }
    if (result < 1 || result > static_cast<int>(menu.items.size())) continue;
    runtime::CloseFiles(rt);
    const ARChoice choice = ChoiceOfItem(module, menu, options, result);
    if (choice.program.empty()) continue;
    const std::string title = AREntryTitle(menu.items[static_cast<std::size_t>(result - 1)]);
    std::int16_t closed = 0;
    runtime::MenuClose(rt, closed);
    // Two digits each: item 9 of the plain A/R menu, Apply Payments, is group 2, task 3 and goes
    // over as "0203".
    HandOverPut(rt.HandOver, handover::kGroupAndTask, TwoDigits(choice.group) + TwoDigits(choice.task));
    // The next program shows the task it runs under its own title.
    HandOverPut(rt.HandOver, handover::kEntryTitle, runtime::CentreText(title, 36));
    runtime::WriteHandOverBlock(rt);
    const std::string program = choice.program;
    runtime::ShowScript(rt, "[W06M0101]" + program.substr(0, program.find('.')) + std::string(10, ' ') + "[M0122]" +
                                runtime::CentreText(title, 36) + "<>");
    // Chaining leaves this program, so what follows runs only when the choice stays: the state
    // takes the new group and task, and key code 0 tells the caller to go on.
    if (!ChoiceStays(module, old_group, old_task, choice, entry_status)) shared::ChainToProgram(rt, program);
    runtime::ShowScript(rt, std::string(shared::kLoadingScript));
    si.ProgramGroup = static_cast<std::int16_t>(choice.group);
    si.TaskNumber = static_cast<std::int16_t>(choice.task);
    rt.InputKeyCode = 0;
    return;
  }
}

}  // namespace

}  // namespace invoicing
