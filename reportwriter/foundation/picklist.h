// The pick list: a scrolling window in which the user chooses one or more
// entries (a view, a file, a stored query, a field) from a list that may be
// longer than the window, with type-ahead search.
//
// The entries are laid out in list order down the window's rows, then in
// the next column (column + step), without limit: columns are places on an
// unbounded row, and the window shows those between its first and last
// column. Keys (rwconsole.h codes):
//   a letter, digit, "-", "_", "/" or blank   type-ahead (at most 10): the
//                first entry whose text begins with what was typed (letter
//                case ignored) becomes current; no such entry drops the key
//   Backspace    drops the last type-ahead character
//   Up, Down     the entry before / after (to the previous / next column at
//                the top / bottom of a column)
//   Left, Right  the entry in the same row of the column to the left / right
//   PgDn, Ctrl-Right   the window moves right by its width
//   PgUp, Ctrl-Left    the window moves left by its width
//   Enter        marks the current entry; ends the list unless in mode '1'
//   Escape       ends the list; the end key ends it in any mode but '0'
//   the help key the help page, when one was given
//
// What a caller may rely on:
// - pick_list writes every entry's row and column; it changes nothing else
//   in the list but the marks.
// - Marked entries and the current entry show in reverse video; an entry's
//   text is cut at the entry width.
#ifndef REPORTWRITER_FOUNDATION_PICKLIST_H_
#define REPORTWRITER_FOUNDATION_PICKLIST_H_

#include <string>
#include <vector>

#include "reportwriter/foundation/screenlib.h"

struct pick_entry {
  int row = 0;     // written by the pick list
  int column = 0;  // written by the pick list; may lie right of the screen
  std::string text;
  bool marked = false;
};

struct pick_window {
  int first_row = 0;
  int last_row = 0;
  int first_column = 0;
  int last_column = 0;  // screen column of the rightmost visible column
  int column_step = 1;
  int entry_width = 1;
  int more_screen = 0;  // indicator shown while entries follow the window
  int end_screen = 0;   // indicator shown when the list ends inside it

  int rows() const { return last_row - first_row + 1; }
  int visible_columns() const { return (last_column - first_column) / column_step + 1; }
  int width() const { return visible_columns() * column_step; }  // one page
};

// Results.
inline constexpr int kPickChosen = 1;
inline constexpr int kPickEscape = kScreenEscape;
inline constexpr int kPickEnd = -1;  // the end key

// Modes.
inline constexpr char kPickBrowse = '0';    // single choice, the end key ignored
inline constexpr char kPickMultiple = '1';  // Enter marks and the list stays

inline constexpr int kTypeAheadLength = 10;

// Lets the user choose. REQUIRES: the window has at least one row and a
// column step and entry width of at least 1.
int pick_list(screen_library& lib, std::vector<pick_entry>& list, const pick_window& window,
              int help_page, char mode);

// Draws the window with `first_column` (a layout column) as its first
// visible column, then the indicator screen.
void pick_list_draw(screen_library& lib, int first_column, const std::vector<pick_entry>& list,
                    const pick_window& window);

// The entry Up, Down, Left or Right moves to from entry `current` (the same
// entry when there is none that way, or for any other key).
int pick_list_move(int key, int current, const std::vector<pick_entry>& list,
                   const pick_window& window);

#endif  // REPORTWRITER_FOUNDATION_PICKLIST_H_
