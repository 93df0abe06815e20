// MENU.RTM: the main menu of the suite, in place of the menu program that is
// not part of this delivery.
//
// The user picks the company (from the company file COMP.D@@), the run date,
// the module (those the company record marks installed) and the task of the
// module (its menu's entries, or a group and task typed in). MENU.RTM then
// writes the hand-over block as every program expects it and starts the
// task's program. Programs hand back to it (Shift-F10, the end of a task);
// it then starts again with the company and date of the block. F10 leaves the
// suite.

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "programs/menu/menu_entries.h"
#include "programs/menu/menu_support.h"
#include "runtime/chaining.h"
#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/menu.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/suite_conventions.h"

namespace menu {
namespace {

// The module menu's entry for the report writer.
constexpr std::string_view kReportWriterItem = " QX - Report Writer (QRYX) ";

using runtime::HandOverCut;
using runtime::HandOverPut;
namespace handover = runtime::handover;

using shared::kCompanyRecordLength;

struct Company {
  std::string code;
  std::string name;
  std::string record;

  char Status(int module_index) const { return shared::CompanyRecord(record).ModuleStatus(module_index); }
  std::string Path(int module_index) const { return shared::CompanyRecord(record).ModulePath(module_index); }
};

std::string TwoDigits(int n) { return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10); }

// Reads every company of COMP.D@@ in key order. Empty, with a message
// shown, when the file cannot be read.
std::vector<Company> ReadCompanies(runtime::RunTimeShareBlock& rt) {
  std::vector<Company> companies;
  runtime::CloseFiles(rt);
  for (auto& slot : rt.Files.slots) slot = runtime::FileSlotEntry{};
  rt.Files.slots[1].SlotFileName = "COMP.D@@";
  rt.Files.slots[1].SlotTitle = "H.T.A. Company File";
  rt.Files.slots[1].SlotOpenMode = runtime::open_mode::kShared;
  const runtime::OpenResult opened = runtime::OpenNamedFile(rt);
  if (opened.status != 0) {
    ShowMessage(rt, rt.Files.slots[1].SlotTitle + (opened.status == 5 ? rt.InUseText : rt.NotFoundText) + " " +
                        runtime::LastFileProblem(rt));
    return companies;
  }
  rt.Files.FileSlot = 1;
  runtime::FileSlotEntry& slot = rt.Files.slots[1];
  slot.SlotKeyNumber = 1;
  for (rt.Files.IsamOpCode = 0;; rt.Files.IsamOpCode = 2) {
    runtime::IsamOperation(rt);
    if (rt.StatusWord != 0 && rt.StatusWord != 101) break;
    runtime::RecordRead(rt);
    if (rt.StatusWord != 0 || slot.SlotRecord.size() < kCompanyRecordLength) continue;
    if (static_cast<unsigned char>(slot.SlotRecord[0]) == 255) continue;
    const shared::CompanyRecord company(slot.SlotRecord);
    companies.push_back(Company{company.Code(), company.Name(), slot.SlotRecord});
  }
  runtime::CloseFiles(rt);
  return companies;
}

// The first letters of the items as the menu's hot keys ("S - Select
// Invoices ..." is chosen with S), when they tell every item apart; none
// otherwise (the module codes AP and AR share their first letter).
std::string HotKeys(const std::vector<std::string>& items) {
  std::string keys;
  for (const std::string& item : items) {
    const std::size_t first = item.find_first_not_of(' ');
    const char key = first == std::string::npos ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(item[first])));
    if (key == ' ' || key == '<' || keys.find(key) != std::string::npos) return {};
    keys += key;
  }
  return keys;
}

// Shows a menu of `items` (built as the suite's pop-up menus are) and returns
// the choice: 1..n, kMenuLeft for Escape, or the F10 code.
int ChooseFrom(runtime::RunTimeShareBlock& rt, const std::vector<std::string>& items, int highlight,
               std::string_view title) {
  // Never past the menu's array (element 0 is the spec); callers page longer lists.
  const int n = static_cast<int>(std::min(items.size(), rt.MenuLines.size() - 1));
  const int columns = n > 16 ? 2 : 1;
  const int rows = (n + columns - 1) / columns;
  std::size_t longest = title.size();
  for (const std::string& item : items) longest = std::max(longest, item.size());
  const int width = std::min(78, static_cast<int>(longest) * columns + 2 * columns + 2);
  const int left = std::max(1, 40 - width / 2);
  const int top = 2;
  std::string spec = "{ 0}01Y" + TwoDigits(std::clamp(highlight, 1, n)) + "021" + TwoDigits(top) + TwoDigits(left) +
                     TwoDigits(top + rows + 1) + TwoDigits(left + width - 1) + TwoDigits(columns) + TwoDigits(n) +
                     HotKeys(items) + "<<" + std::string(title) + ">";
  rt.MenuLines.fill("");
  rt.MenuLines[0] = spec;
  for (int i = 0; i < n; ++i) rt.MenuLines[static_cast<std::size_t>(i + 1)] = items[static_cast<std::size_t>(i)];
  const std::int16_t choice = runtime::MenuShow(rt);
  std::int16_t closed = 0;
  runtime::MenuClose(rt, closed);
  return choice;
}

void ShowHeading(runtime::RunTimeShareBlock& rt, const Company* company, const std::string& run_date) {
  // The title area anew: a program that chained back left its own title there.
  runtime::ShowScript(rt, "[W06CM0121H]    Halvorick Tessera Accounting   <>");
  std::string line = "[CM0101]";
  if (company != nullptr) line += "Company " + company->code + "  " + company->name;
  if (!run_date.empty()) line += "[M0160]Run date " + run_date;
  runtime::ShowScript(rt, line + "<>");
}

// The run date: from the block when it holds a date, else today.
std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return TwoDigits(local.tm_mon + 1) + "/" + TwoDigits(local.tm_mday) + "/" + TwoDigits(local.tm_year % 100);
}

std::optional<int> SmallNumber(std::string_view text) {
  const std::string t = runtime::TrimBlanks(text);
  if (t.empty() || t.size() > 2 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stoi(t);
}

// The entry title as the module menus hand it over: the item's text from
// its sixth character on, without blanks around it, centred in 36.
std::string EntryTitle(const MenuEntry& entry) {
  return runtime::CentreText(entry.title.size() > 5 ? entry.title.substr(5) : entry.title, 36);
}

class MainMenu {
 public:
  explicit MainMenu(runtime::RunTimeShareBlock& rt) : rt_(rt) {}

  [[noreturn]] void Run() {
    ReadBlock();
    for (;;) {
      companies_ = ReadCompanies(rt_);
      if (companies_.empty()) {
        ShowMessage(rt_, "There is no company to work with: the company file COMP.D@@ holds none.");
        EndOfProgram(rt_);
      }
      const Company* company = FindCompany(HandOverCut(rt_.HandOver, handover::kCompanyCode));
      const std::string date = HandOverCut(rt_.HandOver, handover::kRunDate);
      // A hand-back with a company and a date goes straight to the modules.
      if (company == nullptr || !runtime::DateFromText(date)) {
        company = PickCompany();
        if (!PickDate(*company)) continue;
      }
      PickModuleAndTask(*company);
    }
  }

 private:
  void ReadBlock() {
    const runtime::HandOverResult read = runtime::ReadHandOverBlock(rt_);
    if (!read.ok() && read.status != runtime::HandOverStatus::kMissing) {
      rt_.HandOver = runtime::HandOverBlock();
      ShowMessage(rt_, read.message + "  The menu starts afresh.");
    }
  }

  const Company* FindCompany(const std::string& code) const {
    for (const Company& c : companies_) {
      if (c.code == code) return &c;
    }
    return nullptr;
  }

  [[noreturn]] void LeaveSuite() {
    runtime::ShowScript(rt_, "[W06C][CL]<>");
    EndOfProgram(rt_);
  }

  // The companies a page at a time, 32 to a page (two columns, as many as
  // the menu window holds): PgUp and PgDn turn the pages, Ctrl-PgUp and
  // Ctrl-PgDn go to the first and the last.
  const Company* PickCompany() {
    constexpr int kPerPage = 32;
    std::vector<std::string> items;
    int highlight = 1;
    const std::string current = HandOverCut(rt_.HandOver, handover::kCompanyCode);
    for (const Company& c : companies_) {
      items.push_back(" " + c.code + " - " + c.name + " ");
      if (c.code == current) highlight = static_cast<int>(items.size());
    }
    const int count = static_cast<int>(items.size());
    const int pages = (count + kPerPage - 1) / kPerPage;
    int page = (highlight - 1) / kPerPage;
    highlight -= page * kPerPage;
    for (;;) {
      ShowHeading(rt_, nullptr, "");
      const int first = page * kPerPage;
      const std::vector<std::string> shown(items.begin() + first, items.begin() + std::min(count, first + kPerPage));
      const std::string title = pages > 1 ? " Select Company (page " + std::to_string(page + 1) + " of " +
                                                std::to_string(pages) + ") "
                                          : std::string(" Select Company ");
      const int choice = ChooseFrom(rt_, shown, highlight, title);
      if (choice >= 1 && choice <= static_cast<int>(shown.size())) {
        const Company& chosen = companies_[static_cast<std::size_t>(first + choice - 1)];
        if (chosen.code != current) {
          // Another company: its modules and paths come from its own record.
          HandOverPut(rt_.HandOver, handover::kModulePrefix, "");
        }
        HandOverPut(rt_.HandOver, handover::kCompanyCode, chosen.code);
        return &chosen;
      }
      if (choice == runtime::kMenuLeft || choice == console::key::kF10) LeaveSuite();
      const int before = page;
      if (choice == runtime::kMenuPageDown) page = std::min(page + 1, pages - 1);
      if (choice == runtime::kMenuPageUp) page = std::max(page - 1, 0);
      if (choice == console::key::kCtrlPgUp) page = 0;
      if (choice == console::key::kCtrlPgDn) page = pages - 1;
      if (page != before) highlight = 1;
    }
  }

  bool PickDate(const Company& company) {
    std::string date = HandOverCut(rt_.HandOver, handover::kRunDate);
    std::int16_t day = runtime::DateFromText(date).value_or(*runtime::DateFromText(TodayText()));
    for (;;) {
      ShowHeading(rt_, &company, "");
      rt_.FieldCursor = 0;
      runtime::FieldListInput(rt_, "[M0305]Run date (MM/DD/YY) ....: <D{0}033208>", {&day});
      if (rt_.InputKeyCode == console::key::kF10) LeaveSuite();
      if (rt_.InputKeyCode == console::key::kEscape) {
        // One step back, to the companies: the run date a program handed
        // back with must not take the user on to the modules.
        HandOverPut(rt_.HandOver, handover::kCompanyCode, "");
        return false;
      }
      if (day == runtime::kNoDate) {
        ShowMessage(rt_, "Please enter the run date as MM/DD/YY.");
        continue;
      }
      HandOverPut(rt_.HandOver, handover::kRunDate, runtime::DateToText(day));
      return true;
    }
  }

  // QRYX.EXE in a process of its own, as a user typed QRYX at the prompt:
  // the terminal is handed to it, and when it ends the menu takes the
  // terminal back and shows itself again. The work station goes with it.
  void RunReportWriter() {
    const std::optional<std::string> path = runtime::MappedProgramPath(rt_.session, "QRYX.EXE");
    if (!path) return;
    console::shutdown(console::Leave::kKeepScreen);
    const pid_t child = fork();
    if (child == 0) {
      setenv("HT3ID", rt_.installation.terminal_id.c_str(), 1);
      execl(path->c_str(), path->c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (child > 0) {
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
    runtime::ScreenInit(rt_);
    if (child < 0) ShowMessage(rt_, "The report writer could not be started.");
  }

  void PickModuleAndTask(const Company& company) {
    std::vector<const ModuleInfo*> modules;
    for (const ModuleInfo& m : Modules()) {
      if (m.index == 0 || company.Status(m.index) == 'Y') modules.push_back(&m);
    }
    const std::string current = HandOverCut(rt_.HandOver, handover::kModulePrefix);
    for (;;) {
      std::vector<std::string> items;
      int highlight = 1;
      for (const ModuleInfo* m : modules) {
        items.push_back(" " + std::string(m->prefix) + " - " + std::string(m->name) + " ");
        if (m->prefix == current) highlight = static_cast<int>(items.size());
      }
      // The report writer, when it is installed, after the modules.
      const bool report_writer = runtime::ProgramExists(rt_.session, "QRYX.EXE");
      if (report_writer) items.emplace_back(std::string(kReportWriterItem));
      ShowHeading(rt_, &company, HandOverCut(rt_.HandOver, handover::kRunDate));
      const int choice = ChooseFrom(rt_, items, highlight, " Select Module ");
      if (choice == console::key::kF10) LeaveSuite();
      if (choice == runtime::kMenuLeft) {
        HandOverPut(rt_.HandOver, handover::kCompanyCode, "");  // back to the companies
        return;
      }
      if (report_writer && choice == static_cast<int>(items.size())) {
        RunReportWriter();
        continue;
      }
      if (choice < 1 || choice > static_cast<int>(modules.size())) continue;
      const ModuleInfo& module = *modules[static_cast<std::size_t>(choice - 1)];
      HandOverPut(rt_.HandOver, handover::kModulePrefix, module.prefix);
      PickTask(company, module);
    }
  }

  void PickTask(const Company& company, const ModuleInfo& module) {
    const bool report_writer = runtime::ProgramExists(rt_.session, "QRYX.EXE");
    std::vector<const MenuEntry*> entries;
    for (const MenuEntry& e : Entries()) {
      if (e.module == module.prefix && (report_writer || !e.needs_report_writer)) entries.push_back(&e);
    }
    const std::optional<int> old_group = SmallNumber(HandOverCut(rt_.HandOver, handover::kProgramGroup));
    const std::optional<int> old_task = SmallNumber(HandOverCut(rt_.HandOver, handover::kTaskNumber));
    for (;;) {
      std::vector<std::string> items;
      int highlight = 1;
      for (const MenuEntry* e : entries) {
        items.emplace_back(e->title);
        if (old_group == e->group && old_task == e->task) highlight = static_cast<int>(items.size());
      }
      items.emplace_back(" * - Other Group and Task ");
      ShowHeading(rt_, &company, HandOverCut(rt_.HandOver, handover::kRunDate));
      const int choice = ChooseFrom(rt_, items, highlight, " " + std::string(module.name) + " ");
      if (choice == console::key::kF10) LeaveSuite();
      if (choice == runtime::kMenuLeft) return;
      if (choice < 1 || choice > static_cast<int>(items.size())) continue;
      const MenuEntry* entry = choice <= static_cast<int>(entries.size())
                                   ? entries[static_cast<std::size_t>(choice - 1)]
                                   : TypedEntry(company, module);
      if (entry != nullptr) Start(company, module, *entry);
    }
  }

  // The entry of a group and task the user types; null (after a message)
  // when they are no numbers or name no task of the module.
  const MenuEntry* TypedEntry(const Company& company, const ModuleInfo& module) {
    std::string group = "  ";
    std::string task = "  ";
    ShowHeading(rt_, &company, HandOverCut(rt_.HandOver, handover::kRunDate));
    rt_.FieldCursor = 0;
    runtime::FieldListInput(rt_, "[M0305]Group ...:[M0405]Task ....:<A{0}031902A{0}041902>", {&group, &task});
    if (rt_.InputKeyCode == console::key::kF10) LeaveSuite();
    if (rt_.InputKeyCode != 0) return nullptr;
    const std::optional<int> g = SmallNumber(group);
    const std::optional<int> t = SmallNumber(task);
    if (!g) {
      ShowMessage(rt_, "The group \"" + runtime::TrimBlanks(group) + "\" is not a number.");
      return nullptr;
    }
    if (!t) {
      ShowMessage(rt_, "The task number \"" + runtime::TrimBlanks(task) + "\" is not a number.");
      return nullptr;
    }
    const MenuEntry* entry = FindEntry(module.prefix, *g, *t);
    if (entry == nullptr) {
      ShowMessage(rt_, std::string(module.name) + " has no task " + std::to_string(*t) + " in group " +
                           std::to_string(*g) + ".");
    }
    return entry;
  }

  // Writes the block for `entry` and starts its program. Returns, after
  // saying why, only when the company has no usable data path for the module
  // or the block cannot be written; a program that cannot be started is the
  // chain's to explain, which then starts MENU.RTM afresh.
  void Start(const Company& company, const ModuleInfo& module, const MenuEntry& entry) {
    std::string data_path;
    if (module.index != 0) {
      data_path = company.Path(module.index);
      if (data_path.empty()) {
        ShowMessage(rt_, "Company " + company.code + " has no data path for " + std::string(module.name) + ".");
        return;
      }
      const dos::ResolvedPath where =
          dos::ResolveDosPath(rt_.installation.path_map, data_path, dos::PathUse::kDirectory);
      if (!where.ok()) {
        ShowMessage(rt_, "The " + std::string(module.name) + " data path of company " + company.code + " (" +
                             data_path + ") cannot be used: " + where.message);
        return;
      }
    }
    runtime::HandOverBlock& b = rt_.HandOver;
    HandOverPut(b, handover::kMenuLevel, "1");
    HandOverPut(b, handover::kCompanyCode, company.code);
    HandOverPut(b, handover::kModulePrefix, module.prefix);
    HandOverPut(b, handover::kGroupAndTask, TwoDigits(entry.group) + TwoDigits(entry.task));
    HandOverPut(b, handover::kMenuReturnFlag, "N");
    HandOverPut(b, handover::kEntryTitle, EntryTitle(entry));
    HandOverPut(b, handover::kRunTimeFlag, " ");
    HandOverPut(b, handover::kTerminalId, rt_.installation.terminal_id);
    HandOverPut(b, handover::kMultiUserFlag, rt_.installation.multi_user ? "M" : " ");
    HandOverPut(b, handover::kDataPath, data_path);
    HandOverPut(b, handover::kImportFlag, "0");
    const runtime::HandOverResult written = runtime::WriteHandOverBlock(rt_);
    if (!written.ok()) {
      ShowMessage(rt_, written.message);
      return;
    }
    runtime::ShowScript(rt_, "[W06M0101]" + std::string(entry.program.substr(0, entry.program.find('.'))) + "     [M0012S45M00" +
                        TwoDigits(40 - static_cast<int>(runtime::TrimBlanks(EntryTitle(entry)).size()) / 2) + "]" +
                        runtime::TrimBlanks(EntryTitle(entry)) + "<>");
    shared::ChainToProgram(rt_, std::string(entry.program));
  }

  runtime::RunTimeShareBlock& rt_;
  std::vector<Company> companies_;
};

}  // namespace
}  // namespace menu

int main() {
  static runtime::RunTimeShareBlock rt;
  menu::StartProgram(rt, "MENU", "MENUERR");
  try {
    menu::MainMenu(rt).Run();
  } catch (const runtime::ErrorTrap& trap) {
    console::shutdown(console::Leave::kKeepScreen);
    std::fprintf(stderr, "MENU.RTM: %s\n", runtime::UntrappedErrorText(trap).c_str());
    return 1;
  }
}
