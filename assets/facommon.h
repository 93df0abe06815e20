// FACOMMON: what every task of the fixed-assets report program shares.
//
// The program-wide values (FAState) taken from the hand-over block, the
// company record, the printer assignments, the fixed-assets options and the
// class file; the file set of a task (OpenCompanyFilesFA); the
// program-selection menu with its chain to the next program
// (ProgramSwitchFA); and the small output helpers of the schedules
// (FaPageFull, SetMenuKeyBar, ClearSelectionKey).
//
// A caller may assume: ProgramSwitchFA returns only with InputKeyCode 2 (the
// user left the menu and this program goes on) or with a new task of this
// program in the hand-over block; otherwise it starts another program and
// this one ends. OpenCompanyFilesFA leaves StatusWord 0 with slot 3 the asset
// file, or -1 after it has shown why and called ProgramSwitchFA: no task ever
// runs on a file set that is not the reports' own.

#ifndef HTA_ASSETS_FACOMMON_H_
#define HTA_ASSETS_FACOMMON_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "assets/fa_records.h"
#include "shared/initerr.h"
#include "shared/suite_conventions.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace assets {

// The file-table slots of the report tasks.
namespace slot {
inline constexpr int kCompany = 1;
inline constexpr int kOptions = 2;
inline constexpr int kAssets = 3;  // MODPTR.D@@ while the options are read
inline constexpr int kTax = 4;
}  // namespace slot

// The selections of FARPTCM1 (farptcm1.h), read by the schedules.
struct FaSelection {
  std::string StartClass = std::string(6, ' ');
  std::string EndClass = std::string(6, '~');
  std::string StartAsset = std::string(6, '\0');
  std::string EndAsset = std::string(6, '~');
  std::string LowKey;   // start class + start asset
  std::string HighKey;  // end class + end asset
  bool AllClasses = true;
  bool AllAssets = true;
  int Stage = 0;  // 0 nothing chosen, 1 a class range, 2 an asset range
  std::string ReportDateText;
  std::int16_t ReportDate = 0;
};

struct FAState {
  explicit FAState(runtime::RunTimeShareBlock& share) : rt(share) {}
  runtime::RunTimeShareBlock& rt;
  shared::ModuleKeys keys;

  // From the hand-over block.
  std::string RunDate;
  std::string CompanyCode;
  std::string ModulePrefix;
  std::int16_t TaskNumber = 0;
  int EntryGroup = 0;
  int EntryTask = 0;
  std::string EntryTitle;
  std::string TerminalId;
  std::string MultiUserFlag;

  // From the company record.
  std::string CompanyName;
  std::string ModuleStatus = std::string(shared::kModuleCount, ' ');  // module k at [k - 1]
  std::array<std::string, shared::kModuleCount> ModulePaths;
  std::string FAPath;
  std::string GLPath;
  std::string GLGenerationCode;
  std::string GLSecondValue;

  // From the options, the printer assignments and the class file.
  FaOptions Options;
  std::string PrinterAssignments = std::string(shared::kPrinterAssignmentCount, ' ');
  ClassTable Classes;

  FaSelection Selection;
  std::string ReportHeading;

  char FAStatus() const { return ModuleStatus[shared::module::kFA - 1]; }
};

// Takes the run date, company code, module prefix and task number from the
// hand-over block.
void TakeHandOverValues(FAState& fa);

// ---- The file set ------------------------------------------------------------

// The data file names of the company's fixed-assets files.
std::string OptionsFileName(const FAState& fa);
std::string AssetFileName(const FAState& fa);
std::string TaxFileName(const FAState& fa);
std::string ClassFileName(const FAState& fa);

// See the file comment. Messages: "106" (options or printer file in use),
// "107" (fixed assets not usable), "108" (general ledger not usable), the
// not-found and in-use texts of the failing file, "class file damaged".
void OpenCompanyFilesFA(FAState& fa);

// ---- The program-selection menu ------------------------------------------------

struct FaMenuEntry {
  std::string_view line;  // item text + its help number
  int group;
  int task;
};

// The 12 entries; the last only when QRYX.EXE exists.
std::span<const FaMenuEntry> FaMenuEntries();
inline constexpr int kFaMenuItems = 11;

// What choosing item n (1-based) does: its group and task (by the item
// number alone, as the menu counts), and the program started: the module
// prefix + KEEP / DUTY / SUMS1 / SUMS2 ".RTM" by group 1-4.
struct FaMenuChoice {
  int group = 0;
  int task = 0;
  std::string program;
};
FaMenuChoice FaMenuChoiceOf(int item, std::string_view module_prefix);

// The group of this program's tasks.
inline constexpr int kReportsGroup = 3;

// The menu spec after MenuBuildFromFile: bottom row and item count written,
// the hot keys and the title added.
std::string FaMenuSpec(std::string built, int items);

// The entry title: the item from its sixth character up to its first "<".
std::string FaEntryTitle(std::string_view line);

// The title centred in the 36 characters of the hand-over block.
std::string CentredEntryTitle(std::string_view title);

// The title line shown before the next task.
std::string FaTitleLine(std::string_view program, std::string_view title);

// See the file comment.
void ProgramSwitchFA(FAState& fa);

// The message box: `code` (FAERROR) or `text`, the press-Enter prompt.
void ShowFaMessage(FAState& fa, std::string_view text, std::string_view code = {});

// Record `number` (from 1) of the tax file (slot 4): false, and `record`
// 192 blanks, when the file does not hold it.
bool ReadTaxRecord(FAState& fa, int number, std::string& record);

// ---- Output helpers of the schedules -------------------------------------------

// Before a group of `lines_needed` lines: a new page (PageEject, line := 1)
// and -1 when the page cannot take them, else 0.
int FaPageFull(FAState& fa, int lines_needed, std::int16_t& line);

// The key bar of the report prompts: F10 goes back to the menu.
void SetMenuKeyBar(FAState& fa);

// Key 4 of the asset file (slot 3) is the schedules' second-pass key; each
// terminal's entries start with its id, so that two terminals printing at
// once keep theirs apart.
std::string SelectionKeyPrefix(const FAState& fa);

// Empties this terminal's entries of key 4.
void ClearSelectionKey(FAState& fa);

}  // namespace assets

#endif  // HTA_ASSETS_FACOMMON_H_
