// PRCOMMON: what every payroll report module shares.
//
// The program-wide values the driver takes from the hand-over block and the
// company, options and printer records (PRState); the file set of a task
// (OpenCompanyFilesPR); and the payroll program selections with the chain
// to the next program (ProgramSwitchPR), which every payroll module leaves
// through and which first finishes an unfinished payroll installation.
//
// A caller may assume: ProgramSwitchPR returns only with InputKeyCode 2
// (the user left the selections and the caller's program goes on) or after
// the user picked another task of this program (the block holds it, the
// caller re-reads TaskNumber); in every other case it starts another
// program and this one ends. The menu table and the file-set plan are data,
// so that what a choice starts and which files a task opens can be checked
// without a screen.

#ifndef HTA_PAYROLL_PRCOMMON_H_
#define HTA_PAYROLL_PRCOMMON_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/pr_records.h"
#include "shared/initerr.h"
#include "shared/suite_conventions.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace payroll {

inline constexpr int kPRModule = shared::module::kPR;
inline constexpr int kGLModule = shared::module::kGL;

// Report-file slots of a task's file set (without the G/L interface the
// company file is slot 5, with it slot 6).
namespace slot {
inline constexpr int kOptions = 1;
inline constexpr int kEmployees = 2;
inline constexpr int kTaxes = 3;
inline constexpr int kTransactions = 4;
inline constexpr int kGLChart = 5;
}  // namespace slot

// The values the driver and the common module set and every payroll module
// reads.
struct PRState {
  explicit PRState(runtime::RunTimeShareBlock& share) : rt(share) {}
  runtime::RunTimeShareBlock& rt;

  shared::ModuleKeys keys;

  // From the hand-over block.
  std::string RunDate;     // MM/DD/YY
  std::string ReportDate;  // the default of every report date, the run date at start
  std::int16_t RunDateNumber = 0;
  std::string CompanyCode;
  std::string ModulePrefix;
  std::int16_t TaskNumber = 0;
  std::string MenuReturnFlag;  // block position 18, then options position 19
  std::string EntryTitle;
  std::string RunTimeFlag;
  std::string TerminalId;

  // From the company record (COMP.D@@).
  std::string CompanyName;
  std::string CompanyAddress1, CompanyAddress2, CompanyAddress3;
  std::string AccountLength;
  std::string Kept104, Kept105;
  std::string ModuleStatus = std::string(shared::kModuleSlots, 'N');  // module k at [k - 1]
  std::array<std::string, shared::kModuleSlots> ModulePaths;         // module k at [k - 1]
  char PayrollStatus = shared::module_status::kNotInstalled;
  std::string PayrollDataPath;
  bool GLInterfaced = false;
  std::string GLDataPath;

  // From the options records and the printer assignment (MODPTR.D@@).
  PayrollOptions Options;
  std::string GenerationCode;
  GLOptions GL;
  std::string GLGenerationCode;
  std::int16_t GLPeriods = 12;
  std::string PrinterAssignments = std::string(shared::kPrinterAssignmentCount, ' ');
  std::string ReportHeading;

  // Report state the library keeps between pages.
  std::int16_t PageCounter = 0;
  // Two flags every task starts with at 0; ProgramSwitchPR reads the first.
  std::int16_t TaskFlag = 0;
  std::int16_t TaskFlag2 = 0;
  // The four shared tables PrResetTables releases before every task.
  std::array<std::vector<std::int16_t>, 4> SharedTables;

  // Seconds the clean-up of an unfinished installation waits after
  // rewriting the company record (the tests make it 0).
  unsigned StepPauseSeconds = 1;
};

// Takes the hand-over block's values into `pr`.
void TakeHandOverValues(PRState& pr);

// Takes a company record into `pr`: name, addresses, account length, the
// statuses and paths, the payroll status and path, the G/L interface (on
// when the G/L status is "Y").
void TakeCompanyRecord(PRState& pr, std::string_view record);

// ---- The file set of a task ------------------------------------------------------

// One slot: name, title for messages, open mode.
struct PlannedSlot {
  std::string name;
  std::string title;
  std::int16_t mode = 6;
};

// The report file set of the task from slot 1 on, as OpenCompanyFilesPR
// opens it after the records are read.
std::vector<PlannedSlot> PRFileSetPlan(const PRState& pr, int group, int task);

// The message a failed open of a file-table slot shows: its title + " in
// use by another program." for status 5, " not found. " for a missing file,
// and what went wrong for a damaged or unreadable one.
std::string OpenFailureText(runtime::RunTimeShareBlock& rt, std::int16_t status, int failing_slot);

// Reads the company record, the options records and the printer assignment
// and opens the task's file set. Returns the message to show when that
// fails (nothing when the set is open), with the numbered message in
// MessageCode when there is one.
std::optional<std::string> OpenPRFileSet(PRState& pr);

// The same, and on failure shows the message and calls ProgramSwitchPR;
// StatusWord is then -1 for the driver to skip the task.
void OpenCompanyFilesPR(PRState& pr);

// ---- An unfinished installation ----------------------------------------------------

// The locked clean-up of an unfinished payroll installation (payroll status
// "C"), through the suite's one routine (shared/unfinished_install.h) with
// the payroll's set-up files, the options and tax files of the company: the
// payroll status becomes "N", its data path blanks, the files go. While
// another program holds the company record the user is asked to retry; No
// leaves the status "C" and goes home (InputKeyCode := Shift-F10), as does a
// clean-up that cannot be done (said in a message). The shared copy of the
// statuses is taken from the record as it was rewritten.
void RemoveUnfinishedPayroll(PRState& pr);

// ---- The program selections ------------------------------------------------------

// The items of the payroll menu, 22, or 23 with the report writer's entry.
std::vector<std::string> PRMenuItems(bool with_report_writer);

// The import item of the given letter.
std::string ImportItemText(char letter);

// Inserts the import item at position group1_count + group2_end (from 1),
// moving the items from there one place down, and adds 1 to group2_end,
// group3_end and count.
void ImportMenuItem(std::vector<std::string>& items, int group1_count, int& group2_end, int& group3_end,
                    int& count, char letter);

// What choosing item n (1-based) of the menu does.
struct PRMenuChoice {
  int group = 0;
  int task = 0;
  std::string program;  // module prefix + KEEP / DUTY1 / DUTY2 / SUMS1 / SUMS2 ".RTM", or IMPORT.RTM
  bool import = false;
};
PRMenuChoice PRMenuChoiceOf(int item, bool with_import, std::string_view module_prefix);

// Which of the two programs of its group runs a task: 1, or 2 for tasks 5
// and above of groups 2 and 3.
int ProgramIndexOf(int group, int task);

// The menu spec of MenuLines(0) as completed by MenuBuildFromFile, with its
// bottom row and item count patched, the hot keys and the title appended.
std::string PRMenuSpec(std::string built_spec, const std::vector<std::string>& items);

// The entry title of an item: from its sixth character up to two before
// its "<" (all of it without one).
std::string PRMenuEntryTitle(std::string_view item);

// The title window shown before a chain: program name without extension,
// the entry title centred in 36 characters about column 40.
std::string PRTitleLine(std::string_view program, std::string_view title);

// What the selections do with the key that ended the task.
enum class SwitchAction {
  kShowMenu,           // the program selections
  kHandBackWithReset,  // Shift-F10: MenuLevel "0", TaskNumber "00", module prefix blank, MENU.RTM
  kHandBack,           // straight to MENU.RTM, the block as it is
};
// REQUIRES: home and selections are the key-code table's entries 22 and 37.
SwitchAction SwitchActionFor(std::string_view menu_return_flag, int key, int home, int selections);

// The program selections (see the file comment).
void ProgramSwitchPR(PRState& pr);

// Starts `program` after writing the block (for MENU.RTM and IMPORT.RTM
// with the menu return flag at position 18 and "0" at 128). Never returns.
[[noreturn]] void ChainToProgramPR(PRState& pr, const std::string& program);

// The message box: the code (or none), `text`, the Enter prompt.
void ShowPRMessage(PRState& pr, std::string_view text, std::string_view code = {});

}  // namespace payroll

#endif  // HTA_PAYROLL_PRCOMMON_H_
