// RunTimeShareBlock: the state the run-time shares with one program.
//
// The programs and the run-time's routines talk through a common set of
// variables: the status word every routine sets, the key that ended the last
// input, the values of single-field input, the screen-script and menu texts,
// the message box's code, text and prompt, the hand-over block, the key-code
// table and the file table. Each program owns exactly one of these blocks and
// passes it to every run-time routine; nothing of it lives in globals.
//
// Member names are the programs' own names for these variables. Members that
// belong to services built elsewhere (screen scripts, menus, the message box,
// reports) are declared here so that the block stays the one place of shared
// state; those services give them their meaning.

#ifndef HTA_RUNTIME_SHARE_BLOCK_H_
#define HTA_RUNTIME_SHARE_BLOCK_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/data_tables.h"
#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/hand_over.h"
#include "runtime/installation.h"
#include "runtime/report_state.h"
#include "runtime/screen_state.h"
#include "runtime/session.h"

namespace runtime {

// KeyCodeTable(i) for i = 0 .. kKeyCodeTableSize - 1; the programs use 2 to 46.
inline constexpr int kKeyCodeTableSize = 47;

// The help and error-message files the run-time uses now (SetHelpFiles).
struct HelpFiles {
  std::string help;   // e.g. "APHELP": the help pages of the fields
  std::string error;  // e.g. "APERROR": the numbered messages of the message box
};

// What the run-time calls around starting another program, so that the
// console can hand the terminal over and take it back if the start fails.
struct ChainHooks {
  std::function<void()> before_exec;
  std::function<void()> after_failed_exec;
};

struct RunTimeShareBlock {
  // Outcome of the last routine: 0 done; 101-105 not found or end; 125
  // duplicate key; 5 in use; an error trap stores the error number here.
  std::int16_t StatusWord = 0;
  std::int16_t InputKeyCode = 0;  // how the last field or menu ended
  std::int16_t LastKey = 0;       // the raw key that ended it

  // Values of the single-field input routines and of field lists.
  std::string FieldText;
  std::int16_t FieldValue = 0;  // a day number for date fields
  double FieldAmount = 0.0;
  std::int16_t YesNoAnswer = 0;  // -1 yes, 0 no
  std::int16_t FieldCursor = 0;
  std::int16_t FieldNumber = 0;
  std::int16_t FieldChoiceCheck = 0;
  std::string FieldChoices;

  // Screen scripts, menus, the message box, the key bar, report output.
  std::array<std::string, 61> ScreenScriptVar;
  std::int16_t ScreenOption = 0;
  std::array<std::string, 37> MenuLines;
  std::string MessageCode;
  std::string MessageText;
  std::string MessagePrompt;
  std::string HelpFileName;
  std::string ErrorFileName;
  std::string KeyBarLegend;
  std::string PrintDestination;  // "S" screen, "D" disk, or a printer number
  std::string NotFoundText;
  std::string InUseText;
  // The four standard prompt tails of the message box (CommonStrings).
  std::string EnterPrompt;
  std::string YesNoPrompt;
  std::string EnterPromptOpen;
  std::string YesNoPromptOpen;

  std::array<std::int16_t, kKeyCodeTableSize> KeyCodeTable{};
  HandOverBlock HandOver;
  FileTable Files;
  std::string ProgramToRun;  // the program-to-run string of the chain routines

  // The run-time's own state.
  SessionPaths session;  // where the hand-over block and the programs are
  Installation installation;  // directories, drive map, terminal (installation.h)
  HelpFiles help_files;
  ErrorTrapState error_trap;
  DataTableReader data;  // the program's constant tables and read position
  ChainHooks chain_hooks;
  ScreenState screen;  // windows, script cursor, menu on show (screen_state.h)
  ReportState report;  // printer table and the report being produced (report_state.h)
};

// Fills KeyCodeTable: entries 2-10 = 314 + i (F2-F10), 13-22 = 327 + i
// (Shift-F1 to Shift-F10), 25-34 = 335 + i (Alt-F1 to Alt-F10), 37-46 =
// 313 + i (Ctrl-F1 to Ctrl-F10); every code is 256 + the keyboard scan code.
// The other entries are 0.
void FillKeyCodeTable(RunTimeShareBlock& rt);

}  // namespace runtime

#endif  // HTA_RUNTIME_SHARE_BLOCK_H_
