// APCOMMON: what every accounts payable processing task shares.
//
// The program-wide values the driver takes from the hand-over block and the
// company, printer and options records (APState); the two numeric rules of
// the payment cycle (ROUND, AmountText); the data-file naming and the file
// set of a task (OpenCompanyFilesAP); and the program-selection menu with
// its chain to the next program (ProgramSwitchAP, ChainToProgram).
//
// A caller may assume: ProgramSwitchAP and ChainToProgram end the program
// whenever they start another one; ProgramSwitchAP returns only with
// InputKeyCode 2 (the user left the menu and the task's program goes on).
// The menu table and the file-set plan are plain data, so that what a menu
// choice starts and which files a task opens can be checked without a screen.

#ifndef HTA_PAYABLES_APCOMMON_H_
#define HTA_PAYABLES_APCOMMON_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/keys.h"
#include "shared/aplib_fields.h"
#include "shared/initerr.h"
#include "shared/suite_conventions.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace payables {

// ---- Numbers -----------------------------------------------------------------

// x rounded to n decimal places, halves away from zero; the cut to a whole
// number goes through the number's decimal text, as every amount of the
// payment cycle is rounded. ROUND(-2.125, 2) = -2.13.
// REQUIRES: 0 <= n <= 9 (10^n is held in a 32-bit integer), else run-time
// error 5.
double ROUND(double x, std::int16_t n);

// The discount a document can take when `open` is open on it: never more
// than that, so that taking it never leaves less than nothing to pay (a
// check is never written for a negative amount). A credit (open below 0)
// keeps its discount.
double DiscountWithinOpen(double discount, double open);

// The decimal text of an amount with exactly two decimals, the third decimal
// rounded half up with its carry: 12.345 " 12.35", 12.3 " 12.30", 0.5 " .50",
// 12.996 " 13.00". A leading blank for values not below 0, "-" otherwise.
std::string AmountText(double x);

// ---- Program-wide values -------------------------------------------------------

// The company record's module slots and the modules AP looks at, by their
// ModuleIndex (shared/suite_conventions.h).
inline constexpr int kModuleCount = shared::kModuleSlots;
inline constexpr int kGLModule = shared::module::kGL;
inline constexpr int kAPModule = shared::module::kAP;
inline constexpr int kJCModule = shared::module::kJC;

// The values the driver and the common module set and every task reads.
struct APState {
  explicit APState(runtime::RunTimeShareBlock& share) : rt(share) {}
  runtime::RunTimeShareBlock& rt;

  shared::ModuleKeys keys;     // the characters of codes 0 and 255
  shared::FieldTable fields;   // layouts of slots 2-7

  // From the hand-over block.
  std::string RunDate;
  std::int16_t RunDateNumber = 0;
  std::string CompanyCode;
  std::string ModulePrefix;
  std::int16_t TaskNumber = 0;
  std::string MenuReturnFlag;
  std::string EntryTitle;
  std::string RunTimeFlag;
  std::string TerminalId;
  std::string MultiUserFlag;
  std::string DataPath;

  // From the company record (COMP.D@@).
  std::string CompanyName;
  std::string CompanyAddress1, CompanyAddress2, CompanyAddress3;
  std::string AccountLength;
  std::string ModuleStatus = std::string(kModuleCount, 'N');  // module k at [k - 1]
  std::array<std::string, kModuleCount> ModulePaths;         // module k at [k - 1]
  std::string APDataPath;
  std::string GLInterfaced = "N";
  std::string JCInterfaced = "N";
  std::string GLDataPath;
  std::string JCDataPath;

  // From the printer assignment record (MODPTR.D@@): assignment k at [k - 1].
  std::string PrinterAssignments = std::string(20, ' ');

  // From the AP options record (APCOMP.D) and the G/L options record.
  std::string OptionsField2, OptionsField3, OptionsField5, OptionsField6;
  std::string GenerationCode;
  std::string CurrentPeriod;
  std::string APUsesGL = "N";
  std::string APUsesJobCost = "N";
  std::string GLGenerationCode;
  std::int16_t GLPeriods = 12;
  std::string ReportHeading;  // the report heading state of ReportPageInit
};

// Takes the hand-over block's values into `ap` (RunDateNumber 0 when the run
// date is no date).
void TakeHandOverValues(APState& ap);

// The company record's fields (shared::CompanyRecord).
using shared::kCompanyRecordLength;
// Takes a company record into `ap`. Short records read as blanks.
void TakeCompanyRecord(APState& ap, std::string_view record);

// ---- Data-file naming ------------------------------------------------------------

// The suite's naming rule (shared/suite_conventions.h).
using shared::DataFileName;
using shared::KeyFileNameOf;

// Opens the named files of the file table. On failure shows the failing
// slot's title + " in use by another program." (status 5) or " not found. "
// and returns false.
bool OpenFileTable(APState& ap);

// One slot of a file set: the name, its title for messages, its open mode.
struct PlannedSlot {
  std::string name;
  std::string title;
  std::int16_t mode = 6;
};

// The files of the task (group, task) from slot 1 on, as OpenCompanyFilesAP
// opens them after reading the records: slot 1 the G/L chart or COMP.D@@,
// slot 2 the AP options file with the task's open mode, the AP data files,
// the job-cost masters, and COMP.D@@ last.
std::vector<PlannedSlot> APFileSetPlan(const APState& ap, int group, int task);

// The open mode of the AP options file during the task.
std::int16_t OptionsOpenMode(int group, int task);

// Reads the company record, the printer assignment, the AP and G/L options
// and opens the task's file set. Returns the message to show when that
// fails (nothing when the set is open); StatusWord is then non-zero.
std::optional<std::string> OpenAPFileSet(APState& ap);

// The same, and on failure shows the message and calls ProgramSwitchAP.
void OpenCompanyFilesAP(APState& ap);

// ---- The program-selection menu --------------------------------------------------

// One entry of the AP menu: its line (text + help number) and its place.
struct APMenuEntry {
  std::string_view line;
  int group;
  int task;
};

// The 25 entries; the last only when QRYX.EXE exists.
std::span<const APMenuEntry> APMenuEntries();

// Hot keys of the entries, in order.
inline constexpr std::string_view kAPMenuHotKeys = "MAOQERDSHPKUVJCIXTGY12LZ3";

// What choosing item n (1-based) does: its group and task, and the program
// started (module prefix + KEEP / DUTY1 / DUTY2 / SUMS + ".rtm").
struct APMenuChoice {
  int group = 0;
  int task = 0;
  std::string program;
};
APMenuChoice APMenuChoiceOf(int item, std::string_view module_prefix);

// The item that shows the running task (group g, task t).
int APMenuHighlight(int group, int task);

// The menu spec of MenuLines(0) for `items` entries with `highlight` lit.
std::string APMenuSpec(int highlight, int items);

// The entry title of an item line: from its sixth character up to the blank
// before "<" (all of it from the sixth character without a "<").
std::string APMenuEntryTitle(std::string_view line);

// The title line shown before the chain: program name without extension at
// row 1, the entry title centred about column 40.
std::string APTitleLine(std::string_view program, std::string_view title);

// What the program-selection menu does with the key that ended the task.
enum class SwitchAction {
  kShowMenu,           // the AP menu
  kHandBackWithReset,  // Shift-F10: MenuLevel "0", TaskNumber "00", block written, MENU.rtm
  kHandBack,           // straight to MENU.rtm, the block as it is
};
// REQUIRES: ctrl_f1 is the key-code table's Ctrl-F1 (entry 37).
SwitchAction SwitchActionFor(std::string_view menu_return_flag, int key, int ctrl_f1);

// The program-selection menu (see the file comment).
void ProgramSwitchAP(APState& ap);

// Starts rt.ProgramToRun through the suite's chain (shared::ChainToProgram):
// a missing program says so and starts MENU.RTM; a missing MENU.RTM says so
// and ends the program. Never returns.
[[noreturn]] void ChainToProgram(APState& ap);

// The message box: no code, `text`, the press-Enter prompt.
void ShowAPMessage(APState& ap, std::string_view text, std::string_view code = {});

// A message box of message `code` (AP message file) or `text` asking
// `prompt`, a Y/N field whose answer starts as Yes or No; true when the
// answer is Yes. The key that ended it is left in InputKeyCode and LastKey.
bool MessageBoxYes(runtime::RunTimeShareBlock& rt, std::string_view code, std::string_view text,
                   std::string_view prompt, bool default_yes = false);

// The key bar of a task's first questions, while F10 still leaves for the
// menu.
inline constexpr std::string_view kMenuKeyBar = "0 F10 - Menu ";

// Sets the key bar legend (the run-time's SetKeyBar, whose status no task
// looks at).
void ShowKeyBar(runtime::RunTimeShareBlock& rt, std::string_view legend);

// Escape, Up arrow and Shift-Tab: the keys that go back a field or leave a
// prompt without an answer.
inline bool BackKey(int k) {
  return k == console::key::kEscape || k == console::key::kUp || k == console::key::kShiftTab;
}

}  // namespace payables

#endif  // HTA_PAYABLES_APCOMMON_H_
