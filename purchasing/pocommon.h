// POCOMMON: what the purchase-order programs share.
//
// The program-wide values the driver takes from the hand-over block and the
// company, printer and options records (POState); the file set of a task as
// a slot plan (POFileSetPlan) and its opener (OpenCompanyFilesPO); the
// purchase-order program-selection menu with its chain-or-stay rule
// (ProgramSwitchPO); and the small routines of the PO tasks: the rounding
// rule, the code check, the line-key probe, the re-keying and adding of a
// line, and the inventory-options lock.
//
// A caller may assume: ProgramSwitchPO either returns with InputKeyCode 2
// (the menu was left and the program goes on), returns with a new task of
// the running program in the hand-over block, or starts another program and
// does not return. An error inside it starts MENU.RTM. The menu table, the
// chain rule and the slot plan are plain data and pure functions, so what a
// choice starts and which files a task opens are checked without a screen.

#ifndef HTA_PURCHASING_POCOMMON_H_
#define HTA_PURCHASING_POCOMMON_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "purchasing/po_records.h"
#include "shared/initerr.h"
#include "shared/suite_conventions.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace purchasing {

// ---- Numbers and codes ------------------------------------------------------------

// x rounded to n places, halves away from zero, on the binary value of x:
// sign(x) * floor(|10^n * x| + 0.5) / 10^n. ROUND(0.125, 2) = 0.13;
// 3 * 1.005 (3.0149999..., as a double) gives 3.01.
// REQUIRES: 0 <= n <= 9, else run-time error 5.
double ROUND(double x, std::int16_t n);

// The characters of a purchase-order number.
inline constexpr std::string_view kPONumberAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ- ";

// -1 when one of the first `length` characters of `text` is not in `valid`
// (characters past the end of text count as valid), else 0.
std::int16_t InvalidCharacters(std::string_view text, std::string_view valid, std::int16_t length);

// ---- Program-wide values -------------------------------------------------------

inline constexpr std::size_t kPOOptionsLength = 252;

// The values of the hand-over block, the company record and the options
// records that the opener fills and every task reads.
struct POState {
  explicit POState(runtime::RunTimeShareBlock& share) : rt(share) {}
  runtime::RunTimeShareBlock& rt;
  shared::ModuleKeys keys;
  std::string RunningProgram = "PODUTY1.RTM";  // the chain rule stays only in this program

  // From the hand-over block.
  std::string RunDate;
  std::string CompanyCode;
  std::string ModulePrefix;
  std::int16_t ProgramGroup = 0;
  std::int16_t TaskNumber = 0;
  std::string MenuReturnFlag;       // first copy: position 18 at start-up
  std::string MenuReturnFlagPO;     // second copy: options position 19 once read
  std::string EntryTitle;
  std::string RunTimeFlag;
  std::string TerminalId;
  std::string MultiUserFlag;
  std::string DataPath;

  // From the company record.
  std::string ModuleStatus = std::string(shared::kModuleCount, 'N');  // module k at [k - 1]
  std::array<std::string, shared::kModuleCount> ModulePaths;         // module k at [k - 1]
  std::string CompanyName;  // trimmed and centred in 25
  std::string CompanyAddress1, CompanyAddress2, CompanyAddress3;
  std::string CompanyValueA, CompanyValueB, CompanyValueC;

  // From the options records.
  std::string APGeneration;
  std::string APCheckAccounts = "N";  // A/P options position 27: the add-vendor dialog checks G/L accounts
  std::string INGeneration;
  std::string INOptionsFlag28;
  std::string ARGeneration;
  std::string GLGeneration;
  std::string POOptions = std::string(kPOOptionsLength, ' ');
  std::string PrinterAssignments = std::string(20, ' ');
  std::string TaskEndFlags = std::string(20, ' ');

  // The point-of-sale test of start-up.
  bool PointOfSale = false;
  std::string PointOfSaleDirectory;

  // The slots of the optional files of the working set (0 = not opened) and
  // the last slot used.
  int SerialSlot = 0, DistributionSlot = 0, SupplementalSlot = 0, GLMasterSlot = 0;
  int InventoryOptionsSlot = 0, APOptionsSlot = 0, PrinterSlot = 0, LastSlot = 0;

  // The module's data path: module k's path, trailing blanks removed.
  const std::string& PathOf(int module) const { return ModulePaths[static_cast<std::size_t>(module - 1)]; }
  char StatusOf(int module) const { return ModuleStatus[static_cast<std::size_t>(module - 1)]; }
  bool InventoryInterfaced() const { return POOptions[28] == 'Y'; }
  bool ItemsMayBeAdded() const { return POOptions[25] == 'Y'; }
  bool VendorsMayBeAdded() const { return POOptions[26] == 'Y'; }
};

// Takes the hand-over block's values into `po` (both menu-return copies).
void TakeHandOverValues(POState& po);

// ---- The file set ------------------------------------------------------------------

struct PlannedSlot {
  std::string name;
  std::string title;
  std::int16_t mode = 6;
};

// The working set of a task from slot 3 on (slots 1 and 2, the company and
// PO options files, stay as the earlier phases opened them), and the open
// mode of the PO options file. `allow_updates` is the answer to the
// printing question of group 3 task 1 in a multi-user installation (others
// may update while orders print: the shared mode; no: the exclusive mode).
// An empty plan with options_mode 0 is a group no PO program has.
struct POFilePlan {
  std::int16_t options_mode = 0;
  std::vector<PlannedSlot> slots;  // slot 3 first
};
POFilePlan POFileSetPlan(const POState& po, int group, int task, bool allow_updates = true);

// What OpenCompanyFilesPO found wrong, before it is shown.
struct POOpenFailure {
  std::string code;  // a POERROR number, or empty
  std::string text;  // shown when there is no code, or after it
  std::string prompt;  // empty: the press-Enter prompt
  bool to_menu = true;  // false: nothing but the message (the printer case goes to the PO menu)
};

// Reads the company, options and printer records and opens the task's file
// set; nothing shown. The failure, when there is one; StatusWord 0 when the
// set is open.
std::optional<POOpenFailure> OpenPOFileSet(POState& po);

// The same, showing a failure and going through ProgramSwitchPO: StatusWord
// -1 then (the driver skips the task).
void OpenCompanyFilesPO(POState& po);

// Closes the open file set and opens it again with the PO options file
// (slot 2) in `options_mode`; the failure as OpenPOFileSet words it ("090"
// when another program holds the PO options), nothing shown.
std::optional<POOpenFailure> ReopenPOFileTable(POState& po, std::int16_t options_mode);

// ---- The program-selection menu -------------------------------------------------

struct POMenuEntry {
  std::string_view line;  // text + help number
  int group;
  int task;
  std::string_view program;
};

// The 14 entries, and the fifteenth when `with_qryx`.
std::span<const POMenuEntry> POMenuEntries(bool with_qryx);

// The spec of MenuLines(0) after the run-time's menu preparation, `items`
// entries, `prepared` being the prepared "{   *0}02Y&&0310101208002@@".
std::string POMenuSpec(std::string prepared, int items);

// The entry title of an item: characters 6-37, trailing blanks removed.
std::string POEntryTitle(std::string_view line);

// The title line shown for a choice: the program name without extension and
// the entry title centred in 32 columns.
std::string POTitleLine(std::string_view program, std::string_view title);

// The entry title as the block keeps it at 19-54: centred in 36, the
// leading blanks (36 - length) / 2 rounded to the nearest, halves to even.
std::string POBlockTitle(std::string_view title);

// Whether a choice starts another program: the old group is 2 and the new
// task lies on the other side of the 1-3 / 4-6 divide, the group changes,
// the task that ran ended with a non-zero status, or the target is not the
// running program.
bool POChoiceChains(int old_group, int old_task, const POMenuEntry& choice, std::int16_t status,
                    std::string_view running_program);

// The menu (see the file comment).
void ProgramSwitchPO(POState& po);

// The message box: `code` of POERROR or `text`, the press-Enter prompt (or
// `prompt`).
void ShowPOMessage(POState& po, std::string_view text, std::string_view code = {}, std::string_view prompt = {});

// ---- The routines of the PO tasks -------------------------------------------------

// The start of a task that prints a control report (receipts 2, the
// inventory update 3, invoice entry 4: `position` of the terminal's PO
// printer assignments): the output choice of ReportStart with the assigned
// printer as the default. A destination: the report is on (kReportOn).
// Escape: the task goes on without a report (kNoReport, InputKeyCode 0).
// F10 or Shift-F10: the task ends (kTaskEnds, InputKeyCode 400, LastKey the
// key, for ProgramSwitchPO). The run-time's ReportScreenPause keeps its
// own meaning, the paging of a screen report (doc/po-tasks.md).
enum class TaskReport { kReportOn, kNoReport, kTaskEnds };
TaskReport StartTaskReport(POState& po, int position);

// -1 when file slot 4 (key 1) holds a key of its present key value + one of
// the characters of rt.FieldChoices (the valid-characters string), else 0.
std::int16_t KeyPrefixExists(runtime::RunTimeShareBlock& rt);

// Moves the line at `position` of the current slot from the state letter at
// the end of the slot's key value to `letter`, in keys 1 and 2. 0 done; 1
// key 1 could not be moved (nothing changed); 2 key 2 could not be moved
// (key 1 was put back, nothing changed). The record is not rewritten.
std::int16_t ChangeLineStatus(runtime::RunTimeShareBlock& rt, std::int32_t position, std::string_view letter);

// Adds the line record (160 characters) to slot 4 with its keys 1-3. Any
// failing write is undone: no line without all of its keys stays. Returns
// the status (0 added; StatusWord the same) and leaves the slot's record
// position at the line when added.
std::int16_t AddLineRecord(runtime::RunTimeShareBlock& rt, std::string_view line);

// The lock on the inventory options file as plain file 1: mode 1 denies
// others writing, any other mode shares it. -1 taken (or inventory not
// interfaced: nothing opened); 0 refused ("092" shown, StatusWord 70). Any
// other failure goes through ProgramSwitchPO.
std::int16_t OpenInventoryOptionsLock(POState& po, std::int16_t mode);

}  // namespace purchasing

#endif  // HTA_PURCHASING_POCOMMON_H_
