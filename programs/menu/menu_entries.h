// The entries MENU.RTM offers: for each module of the suite the tasks of its
// program-selection menu, with the program that runs each task.
//
// The table is the modules' own menus (the same titles, groups and tasks
// their programs show and write into the hand-over block), so that a task
// started from MENU.RTM arrives exactly as if it had been chosen in the
// module's menu. Entries that run the report writer are offered only when
// QRYX.EXE is installed, as the module menus do.

#ifndef HTA_PROGRAMS_MENU_MENU_ENTRIES_H_
#define HTA_PROGRAMS_MENU_MENU_ENTRIES_H_

#include <span>
#include <string_view>

namespace menu {

struct ModuleInfo {
  std::string_view prefix;  // "AP"
  int index;                // position in the company record's module status and paths; 0: none
  std::string_view name;    // "Accounts Payable"
};

struct MenuEntry {
  std::string_view module;  // prefix
  int group;
  int task;
  std::string_view title;    // as the module's menu shows it, hot key second
  std::string_view program;  // the program name the module's menu starts
  bool needs_report_writer;  // offered only when QRYX.EXE is there
};

std::span<const ModuleInfo> Modules();
std::span<const MenuEntry> Entries();

// The module of a prefix, or null.
const ModuleInfo* FindModule(std::string_view prefix);

// The entry of a module's group and task, or null.
const MenuEntry* FindEntry(std::string_view module, int group, int task);

}  // namespace menu

#endif  // HTA_PROGRAMS_MENU_MENU_ENTRIES_H_
