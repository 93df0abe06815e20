// The choice windows of the dialogs: an ordered choice list (reportmodel.h)
// laid out in two or three columns over screen rows 11-14 and handed to the
// pick list (picklist.h). The view pick uses two columns; the file-set pick,
// the field lists and the other pick dialogs three.
//
// How to call them:
//   pick_window window;
//   arrange_choices_three_columns(list, window);
//   // fill and frame rows 10-15 as the dialog wants, then
//   int r = pick_choices(lib, list, window, help_page, kPickMultiple);
//   // kPickChosen: the marked entries have selected == 1
//
// What a caller may rely on:
// - The arrangements write every entry's row and column (rows 11-14 top to
//   bottom, then the next column) and the whole window; nothing else of
//   the list changes. A list longer than the window goes on in columns
//   right of the screen, which the pick list pages to.
// - pick_choices marks exactly the entries the user marked (selected 1,
//   every other 0) and leaves the list's order and texts as they were.

#ifndef REPORTWRITER_DESIGN_CHOICEWINDOW_H_
#define REPORTWRITER_DESIGN_CHOICEWINDOW_H_

#include "reportwriter/design/reportmodel.h"
#include "reportwriter/foundation/picklist.h"

// The indicator screens of the choice windows: more entries right of the
// window, the list ends inside it.
inline constexpr int kChoiceMoreScreen = 59;
inline constexpr int kChoiceEndScreen = 58;

// Columns 6 and 44, entries 32 wide.
void arrange_choices_two_columns(choice_list& list, pick_window& window);
// Columns 4, 29 and 54, entries 22 wide.
void arrange_choices_three_columns(choice_list& list, pick_window& window);

// Lets the user choose among the list in the window (pick_list's modes and
// results) and copies the marks into the entries' selected flags.
int pick_choices(screen_library& lib, choice_list& list, const pick_window& window, int help_page,
                 char mode);

#endif  // REPORTWRITER_DESIGN_CHOICEWINDOW_H_
