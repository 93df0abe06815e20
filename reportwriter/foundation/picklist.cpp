/*
 * Lays a list out in columns on an unbounded row, paints the part a window shows and runs the key
 * loop until the user chooses or leaves. Entries get their places once, at the start of pick_list;
 * after that, scrolling changes just `first`, the layout column shown leftmost. Each pass
 * highlights the current entry, reads one key, works out a new current entry and a new `first`,
 * then redraws the window or restores the colour of the entry just left.
 */
#include "reportwriter/foundation/picklist.h"

#include <algorithm>
#include <string>

#include "reportwriter/foundation/rwconsole.h"
#include "reportwriter/foundation/textutil.h"

namespace {

using namespace console::rw_key;

constexpr int kColourReverse = 0x71;  // 0x17 in reverse video

// Fills column by column: with rows 11 to 14, first column 6 and step 38, entry 9 gets row 11 + 9
// % 4 = 12 and column 6 + 2 * 38 = 82. rows() is a divisor here, so it must not be 0.
void lay_out(std::vector<pick_entry>& list, const pick_window& w) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int k = static_cast<int>(i);
    list[i].row = w.first_row + k % w.rows();
    list[i].column = w.first_column + (k / w.rows()) * w.column_step;
  }
}

// The layout columns the window shows when `first` is its first one.
int last_visible(int first, const pick_window& w) { return first + (w.last_column - w.first_column); }

int screen_column(const pick_entry& e, int first, const pick_window& w) {
  return e.column - first + w.first_column;
}

bool type_ahead_key(int key) {
  return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9') ||
         key == '-' || key == '_' || key == '/' || key == ' ';
}

int find_prefix(const std::vector<pick_entry>& list, const std::string& prefix) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string& t = list[i].text;
    // The length test comes first so that the comparison cannot run past the end of a shorter
    // text.
    if (t.size() >= prefix.size() &&
        compare_text_nocase(t.data(), prefix.data(), static_cast<int>(prefix.size())) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void paint_entry(const pick_entry& e, int first, const pick_window& w, int colour) {
  recolour_cells(e.row, screen_column(e, first, w), w.entry_width, colour);
}

}  // namespace

void pick_list_draw(screen_library& lib, int first_column, const std::vector<pick_entry>& list,
                    const pick_window& window) {
  fill_window(window.first_row, window.first_column, window.last_row,
              window.last_column + window.entry_width - 1, kColourNormalText);
  const int last = last_visible(first_column, window);
  bool more = false;
  for (const pick_entry& e : list) {
    // Noted before the skip, because the entries that set it are not drawn; those hidden on the
    // left do not count.
    if (e.column > last) more = true;
    if (e.column < first_column || e.column > last) continue;
    const int col = screen_column(e, first_column, window);
    write_text_padded(e.row, col, col + window.entry_width - 1, kColourNormalText, e.text);
    if (e.marked) paint_entry(e, first_column, window, kColourReverse);
  }
  const int indicator = more ? window.more_screen : window.end_screen;
  if (indicator != 0) show_screen_image(lib, indicator);
}

int pick_list_move(int key, int current, const std::vector<pick_entry>& list,
                   const pick_window& window) {
  const int n = static_cast<int>(list.size());
  int to = current;
  switch (key) {
    case kUp:
      to = current - 1;
      break;
    case kDown:
      to = current + 1;
      break;
    case kLeft:
      to = current - window.rows();
      break;
    case kRight:
      to = current + window.rows();
      break;
    default:
      break;
  }
  // A step off either end is refused, not shortened: with 10 entries in 4 rows, Right from 6 would
  // give 10, so it stays at 6.
  return to >= 0 && to < n ? to : current;
}

int pick_list(screen_library& lib, std::vector<pick_entry>& list, const pick_window& window,
              int help_page, char mode) {
  lay_out(list, window);
  int first = window.first_column;
  pick_list_draw(lib, first, list, window);

  int current = 0;
  std::string typed;
  const bool empty = list.empty();
  for (;;) {
    if (!empty) {
      const pick_entry& e = list[static_cast<std::size_t>(current)];
      if (!e.marked) paint_entry(e, first, window, kColourReverse);
      set_cursor(e.row, screen_column(e, first, window));
    }
    const int key = read_key_code();
    if (key == kKeyEscape) return kPickEscape;
    if (key == console_settings().end_key) {
      if (mode != kPickBrowse) return kPickEnd;
      continue;
    }
    if (key == console_settings().help_key) {
      if (help_page != 0) show_help_pages(lib, help_page);
      continue;
    }
    // Escape, the end key and help are handled above, so an empty list can still be left; the code
    // below indexes the list.
    if (empty) continue;

    const int was = current;
    int new_first = first;
    if (type_ahead_key(key)) {
      if (static_cast<int>(typed.size()) < kTypeAheadLength) {
        // Searches with the new character before keeping it, so a miss leaves `typed` as it was.
        const int found = find_prefix(list, typed + static_cast<char>(key));
        if (found >= 0) {
          typed.push_back(static_cast<char>(key));
          current = found;
          new_first = list[static_cast<std::size_t>(found)].column;
        }
      }
    } else if (key == kKeyBackspace) {
      if (!typed.empty()) typed.pop_back();
    } else if (key == kUp || key == kDown || key == kLeft || key == kRight) {
      typed.clear();
      current = pick_list_move(key, current, list, window);
      const int col = list[static_cast<std::size_t>(current)].column;
      // One step is enough, as an arrow crosses at most one column: Right from entry 4 to 8
      // reaches column 82, past 44, so `first` goes from 6 to 44.
      if (col < first) new_first = first - window.column_step;
      if (col > last_visible(first, window)) new_first = first + window.column_step;
    } else if (key == kPgDn || key == kCtrlRight) {
      // The first column of the next page, such as 44 + 38 = 82; with no entry there, the window
      // stays.
      const int beyond = last_visible(first, window) + window.column_step;
      for (std::size_t i = static_cast<std::size_t>(current); i < list.size(); ++i) {
        if (list[i].column == beyond) {
          current = static_cast<int>(i);
          new_first = first + window.width();
          break;
        }
      }
    } else if (key == kPgUp || key == kCtrlLeft) {
      if (first != window.first_column) {
        // After a one-column scroll to 44, a page back would be 44 - 76 = -32, so it stops at 6.
        new_first = std::max(window.first_column, first - window.width());
        for (std::size_t i = 0; i < list.size(); ++i) {
          if (list[i].column == new_first) {
            current = static_cast<int>(i);
            break;
          }
        }
      }
    } else if (key == kKeyEnter) {
      pick_entry& e = list[static_cast<std::size_t>(current)];
      // Enter on an entry already marked does nothing, even in single choice.
      if (!e.marked) {
        e.marked = true;
        if (mode != kPickMultiple) return kPickChosen;
      }
    }

    // A redraw clears the old highlight with the rest of the window, so the entry left behind
    // needs its own repaint just when the window stays.
    if (new_first != first) {
      first = new_first;
      pick_list_draw(lib, first, list, window);
    } else if (current != was) {
      const pick_entry& old = list[static_cast<std::size_t>(was)];
      if (!old.marked) paint_entry(old, first, window, kColourNormalText);
    }
  }
}
