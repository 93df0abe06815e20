// The program selections of the accounts-receivable and invoicing programs
// (`ProgramSwitchAR`): the menu of the running module (A/R when the module
// prefix is "AR", invoicing otherwise), the chain to the program of the
// chosen task or the stay in the running one, and what a task leaves to
// give back first (the kept semaphore handle, the exclusive hold of the
// module, an unfinished installation).
//
// A caller may assume: ProgramSwitchAR either returns with InputKeyCode 2
// (the menu was left and the program goes on), returns with the chosen
// group and task in the hand-over block (a task of the running program's
// group), or starts another program and does not return. Program names
// come only from the fixed table here, never from the block's text. The
// menu, the item-to-task rule and the chain rule are plain data and pure
// functions, so what a choice starts is checked without a screen.

#ifndef HTA_INVOICING_ARSILIB_SWITCH_H_
#define HTA_INVOICING_ARSILIB_SWITCH_H_

#include <string>
#include <string_view>
#include <vector>

#include "invoicing/si_state.h"

namespace invoicing {

enum class ARModule { kReceivables, kInvoicing };
// "AR" is receivables; any other prefix is invoicing.
ARModule ModuleOfPrefix(std::string_view prefix);

struct ARMenu {
  std::vector<std::string> items;  // each ends with " <100>"
  int group1 = 0, group2 = 0, group3 = 0;
  std::string title;
};
struct ARMenuOptions {
  bool point_of_sale = false;  // A/R: the file set-up item in group 1
  bool import = false;         // A/R: the import item at the end of group 2
  bool qryx = false;           // both: the stored-procedures item at the end of group 3
};
ARMenu BuildARMenu(ARModule module, const ARMenuOptions& options);

// Puts the import item (hot key `hot`) behind the last item of group 2;
// group 2 grows by one and the items behind it move down.
void AddImportItem(ARMenu& menu, char hot);

// The menu's window line: `prepared` (the run-time's template with the
// highlight) with the bottom row and the item count put in, the hot keys and
// the title behind it.
std::string ARMenuSpec(std::string prepared, const ARMenu& menu);

// The entry title of an item: from its 6th character to before the blank
// in front of "<".
std::string AREntryTitle(std::string_view item);

struct ARChoice {
  int group = 0;
  int task = 0;
  std::string program;  // empty: no program (the menu is shown again)
  bool import = false;
};
// Item n (from 1) of the menu: its group, task and program.
ARChoice ChoiceOfItem(ARModule module, const ARMenu& menu, const ARMenuOptions& options, int n);

// Whether the choice stays in the running program: the same group, a
// status of 0 from the task that ran, not the import task, and (A/R group
// 1) the same task.
bool ChoiceStays(ARModule module, int old_group, int old_task, const ARChoice& choice, std::int16_t status);

// The menu (see the file comment).
void ProgramSwitchAR(SIState& si);

}  // namespace invoicing

#endif  // HTA_INVOICING_ARSILIB_SWITCH_H_
