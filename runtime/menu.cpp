/*
 * Shows a framed menu described by MenuLines and waits until the user picks an item or leaves.
 * MenuLines[0] holds the spec and the following entries hold the items; MenuBuildFromFile may
 * first fill in the spec's default item. MenuShow and MenuSelect both parse the spec, draw through
 * DrawMenu and then run the key loop in Choose. The state in rt.screen.menu links the calls: the
 * saved screen area, the last highlighted item and the last choice, which MenuClose uses to
 * restore the screen and report the result.
 */
#include "runtime/menu.h"

#include <algorithm>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "runtime/error_trap.h"
#include "runtime/key_bar.h"
#include "runtime/message_box.h"
#include "runtime/numbers.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

namespace key = console::key;

constexpr ScreenRect kWholeScreen{1, 1, kScreenRows, kScreenCols};
constexpr int kMostItems = 36;
// Rows of a menu spec count in the work area, which starts below the title.
constexpr int kWorkAreaOffset = 4;

[[noreturn]] void BadSpec(std::string_view spec, const std::string& what) {
  RaiseError(error::kIllegalFunctionCall, "menu spec \"" + std::string(spec) + "\": " + what);
}

// Marks that a program must replace before the spec is used. They are recognised separately so
// that the error can say so.
bool IsPlaceholder(std::string_view two) { return two == "@@" || two == "&&" || two == "##"; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Always two characters, so a replacement does not shift the spec fields after it: 7 gives "07"
// and 120 gives "99".
std::string TwoDigits(int n) {
  n = std::clamp(n, 0, 99);
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// Where the items of a menu stand.
struct MenuLayout {
  std::vector<MenuItem> items;
  std::vector<ScreenPlace> places;  // of each item's first character
  int bar_width = 1;
  int rows_per_column = 1;
  ScreenRect inside;
};

// Fills the columns from top to bottom. Ten items in three columns give (10 + 2) / 3 = 4 rows per
// column, so item 6 (k = 5) stands in the second column, second row. ParseMenuSpec guarantees at
// least one column, which the divisions need.
MenuLayout LayOut(const RunTimeShareBlock& rt, const MenuSpec& spec) {
  MenuLayout out;
  out.inside = {spec.rect.top + 1, spec.rect.left + 1, spec.rect.bottom - 1, spec.rect.right - 1};
  const int n = spec.items;
  out.rows_per_column = std::max(1, (n + spec.columns - 1) / spec.columns);
  const int column_width = std::max(1, (out.inside.right - out.inside.left + 1) / spec.columns);
  std::size_t longest = 1;
  for (int k = 1; k <= n; ++k) {
    out.items.push_back(ParseMenuItem(rt.MenuLines[static_cast<std::size_t>(k)]));
    longest = std::max(longest, out.items.back().text.size());
  }
  // Limited to the column width, so a long item cannot run into the next column.
  out.bar_width = std::min(static_cast<int>(longest), column_width);
  // With spacing 2 the first item stands one row below the top of the inside; with spacing 1 it
  // stands on the top row.
  const int first_row = out.inside.top + (spec.spacing > 1 ? spec.spacing - 1 : 0);
  for (int k = 0; k < n; ++k) {
    const int column = k / out.rows_per_column;
    const int row = k % out.rows_per_column;
    out.places.push_back({first_row + row * spec.spacing, out.inside.left + column * column_width});
  }
  return out;
}

// Repaints every item, so moving the bar also erases it at its old place. The highlighted number
// counts from 1, the vectors from 0.
void DrawItems(const MenuSpec& spec, const MenuLayout& layout, int highlighted) {
  for (std::size_t k = 0; k < layout.items.size(); ++k) {
    std::string text = layout.items[k].text.substr(0, static_cast<std::size_t>(layout.bar_width));
    // Padded to the full bar width, so all bars are equally wide.
    text.resize(static_cast<std::size_t>(layout.bar_width), ' ');
    const bool bar = static_cast<int>(k) + 1 == highlighted;
    const ScreenPlace at = layout.places[k];
    PutTextClipped(at.row, at.col, text, bar ? console::kAttrReverse : console::kAttrNormal, layout.inside);
    // The item under the bar stays wholly in reverse video; the others get their hot key marked,
    // at its first occurrence in the visible text.
    if (bar || k >= spec.hot_keys.size()) continue;
    const char hot = Upper(spec.hot_keys[k]);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (Upper(text[i]) == hot) {
        PutCellClipped(at.row, at.col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]),
                       console::kAttrHighlighted, layout.inside);
        break;
      }
    }
  }
}

// Runs until choice is no longer 0. The result is an item number, one of the kMenu values or a key
// code. The caller must pass a highlighted item from 1 to spec.items, or 1 for an empty menu,
// because it indexes the layout.
std::int16_t Choose(RunTimeShareBlock& rt, const MenuSpec& spec, int highlighted) {
  const MenuLayout layout = LayOut(rt, spec);
  const int n = spec.items;
  // Null means that the spec has no key set; then function keys other than F1 all end the menu.
  const KeySet* keys = spec.has_keys ? &spec.keys : nullptr;
  DrawKeyBar(rt, keys);
  int k = 0;
  std::int16_t choice = 0;
  while (choice == 0) {
    DrawItems(spec, layout, highlighted);
    if (n > 0) SetScriptCursor(rt, layout.places[static_cast<std::size_t>(highlighted - 1)]);
    k = console::read_key();
    if (rt.screen.key_bar_message) DrawKeyBar(rt, keys);
    // Each continue here goes on with the while loop, so only keys without a case reach the
    // function-key and hot-key tests below.
    switch (k) {
      case key::kEnter:
        if (n > 0) choice = static_cast<std::int16_t>(highlighted);
        continue;
      case key::kEscape:
        choice = spec.flag == 'Y' ? kMenuLeft : static_cast<std::int16_t>(key::kEscape);
        continue;
      case key::kPgUp:
        choice = kMenuPageUp;
        continue;
      case key::kPgDn:
        choice = kMenuPageDown;
        continue;
      case key::kCtrlPgUp:
      case key::kCtrlPgDn:
        choice = static_cast<std::int16_t>(k);
        continue;
      case key::kUp:
        if (n > 0) highlighted = highlighted > 1 ? highlighted - 1 : n;
        continue;
      case key::kDown:
        if (n > 0) highlighted = highlighted < n ? highlighted + 1 : 1;
        continue;
      case key::kHome:
        if (n > 0) highlighted = 1;
        continue;
      case key::kEnd:
        if (n > 0) highlighted = n;
        continue;
      case key::kLeft:
        // Left and Right move by one full column and do nothing if no item stands there. With ten
        // items in rows of four, Right goes from 6 to 10 but stays on 7, since 11 is past the end.
        if (highlighted - layout.rows_per_column >= 1) highlighted -= layout.rows_per_column;
        continue;
      case key::kRight:
        if (highlighted + layout.rows_per_column <= n) highlighted += layout.rows_per_column;
        continue;
      default:
        break;
    }
    if (IsFunctionKey(k)) {
      const bool listed = keys ? keys->contains(k) : true;
      // F1 shows the highlighted item's help and the menu goes on, unless the key set names F1;
      // then it ends the menu like any other listed key.
      if (k == key::kF1 && !(keys && listed)) {
        if (n > 0) ShowHelpEntry(rt, layout.items[static_cast<std::size_t>(highlighted - 1)].help);
      } else if (listed) {
        choice = static_cast<std::int16_t>(k);
      }
      continue;
    }
    // A hot key chooses its item at once, without Enter. Case does not matter, and the first match
    // wins when a letter occurs twice.
    if (k >= 1 && k <= 255) {
      const char typed = Upper(static_cast<char>(k));
      for (int i = 0; i < n && i < static_cast<int>(spec.hot_keys.size()); ++i) {
        if (Upper(spec.hot_keys[static_cast<std::size_t>(i)]) == typed) {
          highlighted = i + 1;
          choice = static_cast<std::int16_t>(i + 1);
          break;
        }
      }
    }
  }
  // A hot key leaves the loop before the bar has moved, so the chosen item is painted here.
  if (choice >= 1 && choice <= n) {
    highlighted = choice;
    DrawItems(spec, layout, highlighted);
  }
  // Kept for the calls that follow: MenuSelect starts from highlighted, and MenuClose reports
  // last_choice.
  rt.screen.menu.highlighted = std::max(1, highlighted);
  rt.screen.menu.last_choice = choice;
  rt.LastKey = static_cast<std::int16_t>(k);
  // Brings back the full bar after the one limited to the menu's keys.
  DrawKeyBar(rt);
  return choice;
}

// A default of 0 becomes 1, and 12 in a menu of 8 becomes 8. The empty menu is handled first
// because std::clamp needs its upper bound not to lie below the lower one.
int StartItem(const MenuSpec& spec) {
  if (spec.items <= 0) return 1;
  return std::clamp(spec.default_item, 1, spec.items);
}

}  // namespace

// Reads fixed-width fields from left to right. In "01Y02011051015300102AB<Main>" they are window
// 1, flag Y, default item 2, style 1, spacing 1, top 5, left 10, bottom 15, right 30, one column,
// two items, hot keys A and B, and the title Main. A malformed field raises run-time error 5
// quoting the spec.
MenuSpec ParseMenuSpec(std::string_view spec) {
  MenuSpec out;
  std::size_t at = 0;
  if (!spec.empty() && spec[0] == '{') {
    const std::size_t close = spec.find('}');
    if (close == std::string_view::npos) BadSpec(spec, "the key set has no closing \"}\"");
    out.has_keys = true;
    out.keys = ParseKeySet(spec.substr(1, close - 1));
    at = close + 1;
  }
  out.after_keys = at;
  // Each call moves `at` on by two characters, so the calls below must stay in the order of the
  // spec's fields.
  auto number = [&](const char* what) {
    const std::string_view two = at + 2 <= spec.size() ? spec.substr(at, 2) : std::string_view{};
    int v = 0;
    if (IsPlaceholder(two)) BadSpec(spec, std::string(what) + " is the placeholder \"" + std::string(two) + "\", not filled in");
    if (!ReadSpecNumber(two, v)) BadSpec(spec, std::string(what) + " needs two digits at character " + std::to_string(at + 1));
    at += 2;
    return v;
  };
  out.window = number("the window number");
  if (out.window < 1 || out.window > 9) BadSpec(spec, "windows are numbered 01 to 09");
  if (at >= spec.size()) BadSpec(spec, "the flag is missing");
  out.flag = spec[at++];
  out.default_item = number("the default item");
  out.style = number("the style");
  if (at >= spec.size() || spec[at] < '1' || spec[at] > '9') BadSpec(spec, "the line spacing is one digit, 1 or 2");
  out.spacing = spec[at++] - '0';
  // Only rows are shifted: a top row of 05 becomes screen row 9, while columns are taken as
  // written.
  out.rect.top = number("the top row") + kWorkAreaOffset;
  out.rect.left = number("the left column");
  out.rect.bottom = number("the bottom row") + kWorkAreaOffset;
  out.rect.right = number("the right column");
  out.columns = number("the number of columns");
  out.items = number("the number of items");
  if (out.rect.bottom < out.rect.top) BadSpec(spec, "the bottom row lies above the top row");
  if (out.rect.right < out.rect.left) BadSpec(spec, "the right column lies left of the left column");
  if (out.columns < 1) BadSpec(spec, "a menu has at least one column");
  if (out.items > kMostItems) BadSpec(spec, "a menu has at most 36 items");
  const std::string_view rest = spec.substr(at);
  const std::size_t open = rest.find('<');
  if (open == std::string_view::npos || rest.back() != '>') BadSpec(spec, "the title in angle brackets is missing");
  // Everything between the item count and the first "<" is hot keys, one character per item in
  // item order.
  out.hot_keys = std::string(rest.substr(0, open));
  const std::size_t title = open + 1 < rest.size() && rest[open + 1] == '<' ? open + 2 : open + 1;
  out.title = title <= rest.size() - 1 ? std::string(rest.substr(title, rest.size() - 1 - title)) : std::string();
  return out;
}

// Splits "S - Skip Vendor <307>" into its text, including the blank before the bracket, and help
// number 307. An item without such an ending keeps its whole text and gets help -1.
MenuItem ParseMenuItem(std::string_view item) {
  MenuItem out{std::string(item), -1};
  // Items are often padded with blanks to a common width after their help
  // number ("S - Skip Vendor <307>    "): the number still ends the item.
  const std::size_t last = item.find_last_not_of(' ');
  const std::string_view body = last == std::string_view::npos ? std::string_view() : item.substr(0, last + 1);
  if (body.size() >= 3 && body.back() == '>') {
    const std::size_t open = body.rfind('<');
    // Requires at least one character between the brackets, so "<>" stays part of the text.
    if (open != std::string_view::npos && open + 2 < body.size()) {
      const std::string_view digits = body.substr(open + 1, body.size() - open - 2);
      // Digits only and at most four, so std::stoi below can neither fail nor overflow.
      if (digits.size() <= 4 && digits.find_first_not_of("0123456789") == std::string_view::npos) {
        out.text = std::string(item.substr(0, open));
        out.help = std::stoi(std::string(digits));
      }
    }
  }
  return out;
}

MenuSpec DrawMenu(RunTimeShareBlock& rt, int highlighted) {
  const MenuSpec spec = ParseMenuSpec(rt.MenuLines[0]);
  MenuOnShow& menu = rt.screen.menu;
  // A menu that has moved or changed size first gives back the screen it covered, before the new
  // area is saved.
  if (menu.shown && menu.under.rect != SaveArea(spec.rect).rect) {
    RestoreArea(menu.under);
    menu.shown = false;
  }
  // Saved only when no menu is up; otherwise the menu itself would be stored as the background and
  // come back on closing.
  if (!menu.shown) {
    menu.under = SaveArea(spec.rect);
    menu.shown = true;
  }
  menu.window = spec.window;
  // Enters the menu in the window table too, under the number from its spec.
  ScreenWindow& w = WindowAt(rt, spec.window);
  w.rect = spec.rect;
  w.framed = true;
  w.style = spec.style;
  w.title = spec.title;
  const ScreenRect inside{spec.rect.top + 1, spec.rect.left + 1, spec.rect.bottom - 1, spec.rect.right - 1};
  FillClipped(inside, ' ', console::kAttrNormal, kWholeScreen);
  DrawFrame(spec.rect, spec.style, false, spec.title);
  DrawItems(spec, LayOut(rt, spec), highlighted);
  return spec;
}

std::int16_t MenuShow(RunTimeShareBlock& rt) {
  MenuOnShow& menu = rt.screen.menu;
  // Parsed before anything is restored, so a bad spec raises its error while the menu on show and
  // its saved area are still untouched.
  const MenuSpec checked = ParseMenuSpec(rt.MenuLines[0]);
  if (menu.shown) {
    RestoreArea(menu.under);
    menu.shown = false;
  }
  const int start = StartItem(checked);
  const MenuSpec spec = DrawMenu(rt, start);
  return Choose(rt, spec, start);
}

// Keeps the bar where the user left it instead of going to the default item. The position is
// clamped because the list may have become shorter: 8 becomes 5 when only five items remain.
std::int16_t MenuSelect(RunTimeShareBlock& rt) {
  if (!rt.screen.menu.shown) return MenuShow(rt);
  const MenuSpec checked = ParseMenuSpec(rt.MenuLines[0]);
  const int start = checked.items > 0 ? std::clamp(rt.screen.menu.highlighted, 1, checked.items) : 1;
  const MenuSpec spec = DrawMenu(rt, start);
  return Choose(rt, spec, start);
}

// The result is the last choice made, even when no menu is on show.
void MenuClose(RunTimeShareBlock& rt, std::int16_t& result) {
  MenuOnShow& menu = rt.screen.menu;
  if (menu.shown) {
    RestoreArea(menu.under);
    menu.under = {};
    menu.shown = false;
  }
  result = menu.last_choice;
}

// Replaces the first "&&" in the spec with an item number and changes MenuLines[0] itself, so it
// must run before the spec is parsed. Task numbers start again in each group while items are
// counted through: with group sizes 10 and 8, task 3 is item 3 in group 1, 13 in group 2 and 21 in
// group 3.
std::string MenuBuildFromFile(RunTimeShareBlock& rt, int group1_size, int group2_size) {
  std::string& spec = rt.MenuLines[0];
  const std::size_t at = spec.find("&&");
  if (at != std::string::npos) {
    const int group = static_cast<int>(NumberValue(HandOverCut(rt.HandOver, handover::kProgramGroup)));
    const int task = static_cast<int>(NumberValue(HandOverCut(rt.HandOver, handover::kTaskNumber)));
    int item = task;
    if (group == 2) item = task + group1_size;
    if (group == 3) item = task + group1_size + group2_size;
    spec.replace(at, 2, TwoDigits(item));
  }
  return spec;
}

}  // namespace runtime
