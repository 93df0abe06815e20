// Pop-up menus: the menu spec in MenuLines(0), the items in MenuLines(1..n).
//
// Spec: an optional key set in braces, then window number (2), flag (1),
// default item (2), style (2), line spacing (1), top row (2), left column
// (2), bottom row (2), right column (2), columns (2), items (2), then
// optional hot keys (one character per item, ended by "<") and the title
// in angle brackets:
//   "01Y01021032706540102CR<< INVOICE OPTIONS >"
//   "{  0*0}01Y000210114145401@@< SELECT CUSTOMER ID >"   ("@@" filled first)
// Rows of a menu spec count in the work area (row 1 is screen row 5);
// columns are screen columns. The frame is drawn at those places (clipped
// where they lie off the screen), the title centred in its top line. Items
// fill the columns top to bottom, one column after the other; with spacing
// 2 a blank line stands above each item and below the last. An item's text
// may end in its help number in angle brackets ("A - All Vendors <306>"),
// which is not shown. The placeholders "@@", "&&" and "##" must have been
// replaced by digits: a spec still holding one is refused (run-time error 5,
// for the error trap), as is any other malformed spec.
//
// Choosing: Up, Down, Home, End (and Left, Right between columns) move the
// highlight; Enter chooses the highlighted item; a hot key chooses its item
// at once. The result (the choice) is:
//   1..n     an item
//   201      the menu was left with Escape (flag "Y", as every menu has)
//   27       Escape in a menu whose flag is not "Y"
//   202/203  PgUp / PgDn (the scrolling lists page with them)
//   388/374  Ctrl-PgUp / Ctrl-PgDn
//   a function-key code of the menu's key set (every function key when the
//   spec has no braces); F1 otherwise shows the highlighted item's help.
// LastKey holds the key that ended the choice.

#ifndef HTA_RUNTIME_MENU_H_
#define HTA_RUNTIME_MENU_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/key_set.h"
#include "runtime/screen_state.h"

namespace runtime {

struct RunTimeShareBlock;

inline constexpr std::int16_t kMenuLeft = 201;
inline constexpr std::int16_t kMenuPageUp = 202;
inline constexpr std::int16_t kMenuPageDown = 203;

struct MenuSpec {
  bool has_keys = false;
  KeySet keys;
  std::size_t after_keys = 0;  // where the window number starts ("}" + 1, or 0)
  int window = 0;
  char flag = 'Y';
  int default_item = 0;
  int style = 0;
  int spacing = 1;
  ScreenRect rect;  // in screen places (rows already moved into the work area)
  int columns = 1;
  int items = 0;
  std::string hot_keys;
  std::string title;
};

// Reads a menu spec. Throws ErrorTrap naming the spec on an unfilled
// placeholder, missing digits, a window outside 01-09, spacing other than
// 1 or 2, columns below 1, more than 36 items, or a missing title.
MenuSpec ParseMenuSpec(std::string_view spec);

// An item's text as shown and its help number (-1 when it has none).
struct MenuItem {
  std::string text;
  int help = -1;
};
MenuItem ParseMenuItem(std::string_view item);

// Draws the menu of MenuLines (keeping the screen under it) and lets the
// user choose. The highlight starts on the spec's default item (item 1 for
// 00, the last item for a default beyond it).
std::int16_t MenuShow(RunTimeShareBlock& rt);

// Lets the user choose again in the menu on show, from the item chosen last
// (the menu is drawn anew from MenuLines first, as its items may have
// changed). Without a menu on show it is MenuShow.
std::int16_t MenuSelect(RunTimeShareBlock& rt);

// Puts back the screen under the menu; result := the last choice.
void MenuClose(RunTimeShareBlock& rt, std::int16_t& result);

// Completes a program-selection menu spec: "&&" in MenuLines(0) becomes the
// number of the item of the running task (ProgramGroup g and TaskNumber t of
// the hand-over block): t for group 1, t + group1_size for group 2,
// t + group1_size + group2_size for group 3, t for any other group, as two
// digits. MenuLines(0) := the result, which is also returned.
std::string MenuBuildFromFile(RunTimeShareBlock& rt, int group1_size, int group2_size);

// Draws the menu of MenuLines highlighting item `highlighted`, keeping the
// screen under it in the menu state (for the fuzz target and the list
// routines; MenuShow calls it). Returns the parsed spec.
MenuSpec DrawMenu(RunTimeShareBlock& rt, int highlighted);

}  // namespace runtime

#endif  // HTA_RUNTIME_MENU_H_
