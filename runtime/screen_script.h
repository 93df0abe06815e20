// Showing screen scripts: the interpreter of the script language
// (script_parser.h) on the console, and the screen routines built on it.
//
// Every script starts in the work area (screen rows 5-24) with the normal
// attribute; a W command moves it into another window, whose rows and
// columns then count (screen_window.h); W00 is the work area again. The cursor is the one the previous
// script or field left: row or column 00 in an M command or a field item
// keeps it. Text is written at the cursor and clipped to the window, never
// wrapped; the cursor moves on past it even when it is clipped.
//
// Attributes: L normal (07), H highlighted (0F), B warning (blinking, 87);
// H and B together give 8F. K and Z both erase from the cursor to the right
// edge of the window. C clears the window and puts the cursor at its row 1,
// column 1.

#ifndef HTA_RUNTIME_SCREEN_SCRIPT_H_
#define HTA_RUNTIME_SCREEN_SCRIPT_H_

#include <string>
#include <string_view>

#include "platform/console/attribute.h"
#include "runtime/script_parser.h"

namespace runtime {

struct RunTimeShareBlock;

// Where the display part of a script left off: the window, cursor and
// attribute the field list is drawn with.
struct ScriptState {
  int window = 0;
  int row = 1;  // inside the window
  int col = 1;
  bool highlight = false;
  bool warning = false;

  console::Attribute attribute() const;
};

// Parses `script` and draws its display part (everything before the field
// list), starting in window `start_window`. Throws ErrorTrap on a malformed
// script (script_parser.h) or a W command naming a window above 09; nothing
// is drawn then.
struct DrawnScript {
  ParsedScript parsed;
  ScriptState at_fields;
};
DrawnScript DrawScript(RunTimeShareBlock& rt, std::string_view script, int start_window = 0);

// The script in ScreenScriptVar from element ScreenOption onward, joined
// (the parse stops at the field list's terminator, so elements after the one
// that closes it are not part of it). REQUIRES: 0 <= ScreenOption <= 60
// (else run-time error 9).
std::string ScriptFromVar(const RunTimeShareBlock& rt);

// Shows the script of ScreenScriptVar from ScreenOption on. Fields of its
// field list are shown as blank areas of their length; nothing is edited.
void ShowScreenScript(RunTimeShareBlock& rt);

// Shows `script` alone: ScreenScriptVar := the script (the other elements
// emptied), ScreenOption := 0, then ShowScreenScript.
void ShowScript(RunTimeShareBlock& rt, std::string_view script);

// Starts the screen for a program: starts the console when it is not yet
// (console.h), puts every window back to its start-up place (01-09 the work
// area, 06 the title area, drawn as a frame), shows the key bar of
// KeyBarLegend and puts the cursor at the work area's row 1, column 1. The
// screen starts clear but for the title area that the program which chained
// to this one left (KeepScreenForChain): the program name and entry title
// that the menus write there before they chain stay on show, as a chained
// program finds them.
void ScreenInit(RunTimeShareBlock& rt);

// Keeps the screen on show for the program about to be started in its place
// (a file of the session; nothing without a session or a console).
// ForgetKeptScreen drops it again when that program could not be started.
void KeepScreenForChain(RunTimeShareBlock& rt);
void ForgetKeptScreen(RunTimeShareBlock& rt);

// `text` without its surrounding blanks, centred in `width` characters:
// (width - length) / 2 blanks in front, blanks after, exactly `width`
// characters. A text longer than `width` is cut to it. width <= 0 gives "".
std::string CentreText(std::string_view text, int width);

// The screen place (1-based) of row `row`, column `col` of window `window`.
struct ScreenPlace {
  int row;
  int col;
};
ScreenPlace ScreenPlaceOf(RunTimeShareBlock& rt, int window, int row, int col);

// Puts the script cursor (and the console's) at a screen place.
void SetScriptCursor(RunTimeShareBlock& rt, ScreenPlace place);

}  // namespace runtime

#endif  // HTA_RUNTIME_SCREEN_SCRIPT_H_
