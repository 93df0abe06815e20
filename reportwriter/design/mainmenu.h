// The report writer's main menu: the command interpreter that takes
// statements of the query language from the menu's dialogs (mode 1) or as
// typed text and statement files (mode 2), hands each to its parser by the
// first word's keyword code, and records every successful statement in the
// hold file. F2 switches between the two modes.
//
// What a caller may rely on:
// - main_menu returns 99 to run the query and -15 to leave it; keyword 18
//   ends the program from inside, but never loses a changed query without
//   the leave question (screens 314 and 315).
// - A selection run ends after its one statement: the query text file is
//   written and the menu answers -15; a selection the user cancelled ends
//   the program with kExitSelectionCancelled, so the calling program can
//   tell it from a finished one.
// - A statement whose parser is not part of this program yet is answered
//   with a plain message and is not recorded.

#ifndef REPORTWRITER_DESIGN_MAINMENU_H_
#define REPORTWRITER_DESIGN_MAINMENU_H_

#include <string_view>

#include "reportwriter/design/statementtext.h"

// Screens of the menu.
inline constexpr int kScreenMenuChoice = 0;
inline constexpr int kScreenMenuSwitched = 34;
inline constexpr int kScreenStatementsSwitched = 35;
inline constexpr int kScreenStatementFrame = 85;
inline constexpr int kScreenStatementFile = 96;
inline constexpr int kScreenMenu = 99;
inline constexpr int kScreenStatementPrompt = 60;
inline constexpr int kScreenStatementLine = 61;
inline constexpr int kHelpStatementLine = 42;
inline constexpr int kFieldModeEvery = 99;

// The dialogs of the menu items: the common frame, then each dialog's own
// screen and question.
inline constexpr int kScreenDialogFrame = 1;
inline constexpr int kScreenOutputDialog = 110;
inline constexpr int kScreenOutputQuestion = 10;
inline constexpr int kScreenGraphQuestion = 252;
inline constexpr int kScreenLibraryDialog = 112;
inline constexpr int kScreenLibraryQuestion = 22;
inline constexpr int kScreenLoadDialog = 161;
inline constexpr int kScreenLoadQuestion = 105;
inline constexpr int kMenuItemOutput = 2;
inline constexpr int kMenuItemLibrary = 6;
inline constexpr int kMenuItemLoad = 7;

inline constexpr int kExitSelectionCancelled = 3;

// The message for a statement or menu item whose part of the report writer
// is not built yet.
inline constexpr std::string_view kNotBuiltYet =
    "This statement is not available in this version of the report writer.";

int main_menu(statement_text& t);

// A plain message on the bottom row, answered by any key.
void show_plain_message(rw_program& p, std::string_view text);

// The dispatch of one statement whose first word was looked up: the
// parser's result (1 recorded, -1 nothing to record, -15, -10, or 99 to run).
int dispatch_statement(statement_text& t, int keyword_code);

// The dialog of menu item 0-7 (the run item excepted): its result as a
// statement's (1 recorded, -1 nothing to record, -15 left, -10).
int run_menu_item(statement_text& t, int item);

#endif  // REPORTWRITER_DESIGN_MAINMENU_H_
