// JCCOMMON: what every task of the job cost reports program shares.
//
// The program-wide values (JCState) taken from the hand-over block, the
// company record (multi-user COMP.D@@ or the single-user company file), the
// job-cost options, the printer assignments and the A/P, A/R and payroll
// options; the company file set (OpenCompanyFilesJC); the job-cost program
// selections with the chain to the next program (ProgramSwitchJC), which
// first takes back an unfinished job-cost installation; and the small
// routines the report modules call.
//
// A caller may assume: ProgramSwitchJC returns only with InputKeyCode 2
// (the user left the selections and this program goes on) or after the
// user picked another task of this program (the hand-over block holds it);
// otherwise it starts another program and this one ends.
// OpenCompanyFilesJC leaves StatusWord 0, or -1 after it has shown why and
// called ProgramSwitchJC.

#ifndef HTA_JOBCOST_JCCOMMON_H_
#define HTA_JOBCOST_JCCOMMON_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jobcost/jc_records.h"
#include "shared/initerr.h"
#include "shared/suite_conventions.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace jobcost {

// File-table slots of the company file set.
namespace slot {
inline constexpr int kCompany = 1;
inline constexpr int kOptions = 2;
inline constexpr int kPrinters = 3;  // multi-user only
}  // namespace slot

struct JCState {
  explicit JCState(runtime::RunTimeShareBlock& share) : rt(share) {}
  runtime::RunTimeShareBlock& rt;
  shared::ModuleKeys keys;

  // From the hand-over block.
  std::string RunDate;
  std::string CompanyCode;
  std::string ModulePrefix;
  int ProgramGroup = 0;
  std::int16_t TaskNumber = 0;
  std::int16_t ReportNumber = 0;  // TaskNumber at dispatch: the report's printer setting
  char MenuReturnFlag = ' ';      // block position 18, then options position 19
  std::string EntryTitle;
  std::string TerminalId;
  std::string MultiUserFlag;
  std::string DataPath;

  // From the company record.
  std::string CompanyName;
  std::string ModuleStatus = std::string(shared::kModuleCount, ' ');  // module k at [k - 1]
  std::array<std::string, shared::kModuleCount> ModulePaths;
  std::string Kept104, Kept105;  // single-user: 383, 384-387
  std::string JCPath;
  std::string APPath, ARPath, PRPath;  // blank when the module is not used
  std::string APGeneration, ARGeneration, PRGeneration;

  // From the options record and the printer assignments.
  JcOptions Options;
  std::string ReportPrinterSetting = std::string(20, ' ');
  std::string ReportHeading;

  // Idle time before a report leaves after an input failure (the tests
  // make it 0).
  unsigned InputFailurePauseMs = 2000;

  bool MultiUser() const { return MultiUserFlag == "M"; }
  char JCStatus() const { return ModuleStatus[shared::module::kJC - 1]; }
};

// Takes the hand-over block's values into `jc`.
void TakeHandOverValues(JCState& jc);

// ---- The company file set ----------------------------------------------------

// See the file comment. Messages: the company file's not-found and in-use
// texts, "011" (an options file in use), the failing file's not-found
// text, the printer assignment text.
void OpenCompanyFilesJC(JCState& jc);

// ---- The program selections -------------------------------------------------

struct JcMenuEntry {
  std::string_view line;  // item text with its help number
  int group;
  int task;
};
// The 33 entries, and the 34th (the report writer's stored procedures) only
// when QRYX.EXE is there.
std::vector<JcMenuEntry> JcMenuEntries(bool with_qryx);

// The program of a group and task: module prefix + KEEP, DUTY1 / DUTY2,
// SUMS1 / SUMS2 or ROLL ".RTM", and the part of the group it is (1 or 2).
int JcProgramPart(int group, int task);
std::string JcProgramOf(int group, int task, std::string_view module_prefix);

// The menu spec with its default item: the item of `group` and `task`
// counted over the group sizes (1 for any other group), two digits.
std::string MenuDefaultItem(int group, int task, int group1, int group2, int group3);

// The spec completed for `items` items: bottom row, count, hot keys, title.
std::string JcMenuSpec(std::string spec_with_default, const std::vector<JcMenuEntry>& items);

// The entry title of an item: from its sixth character up to its first
// "<" (to its end without one).
std::string JcEntryTitle(std::string_view item);

// The title window shown when an entry is chosen.
std::string JcTitleLine(std::string_view program, std::string_view title);

// The entry title as the hand-over block holds it: trimmed and centred in
// 36 characters.
std::string CentredEntryTitle(std::string_view title);

// The locked clean-up of an unfinished job-cost installation (multi-user
// only): module 8 "N", its path blank, JCCOMP.D and JCCOMP.K deleted when
// they are there. Declined or failed: InputKeyCode := Shift-F10.
void RemoveUnfinishedJobCost(JCState& jc);

// See the file comment.
void ProgramSwitchJC(JCState& jc);

// ---- Common routines ---------------------------------------------------------

// "[M" + row + column + "]", each two digits.
std::string CursorScript(int row, int column);
char UpcaseLetter(char c);
// x rounded to n places, half away from zero (the suite's one rounding).
double RoundTo(double x, int n);
// -1 for "Y", 0 for "N", -2 for anything else.
int YesNoValue(char c);
char YesNoText(int flag);
std::int32_t SingleBitsAsLong(float value);
// The message box with a code of JCERROR2 (or none) and the Enter prompt.
void ShowNumberedMessage(JCState& jc, std::string_view code);
void ShowTextMessage(JCState& jc, std::string_view text);
void SetKeyBarMenu(JCState& jc);  // "0 F10 - Menu"
void SetKeyBarDone(JCState& jc);  // "0 F10 - Done"
void SetKeyBarUndo(JCState& jc);  // "8 F8 - Undo"
void SetKeyBarUndoLine(JCState& jc);  // "8 F8 - Undo Line"
// InputKeyCode 0, the screen cleared, the report's destination asked with
// its printer setting (by ReportNumber) as the default.
void StartReportOutput(JCState& jc);

}  // namespace jobcost

#endif  // HTA_JOBCOST_JCCOMMON_H_
