// What the run-time keeps of the screen between calls: the windows, the
// script cursor, the key bar and the menu on show.
//
// Coordinates here are screen places counted from 1: rows 1-25, columns
// 1-80. Row 25 holds the key bar; rows 1-4 are the title area (window 06);
// rows 5-24 are the work area, where a script without a W command draws
// (its row 1 is screen row 5, its column c screen column c).
//
// Windows 01-09 take their place from PopupWindowOpen or from the menu spec
// that names them; until then each is the work area. A framed window counts
// its rows and columns from just inside the frame. The state lives in the
// share block (RunTimeShareBlock::screen); only the screen, window, key-bar,
// menu and input modules change it.

#ifndef HTA_RUNTIME_SCREEN_STATE_H_
#define HTA_RUNTIME_SCREEN_STATE_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/screen.h"

namespace runtime {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr int kKeyBarRow = 25;

inline constexpr int kWorkArea = 0;     // rows 5-24, no frame
inline constexpr int kTitleWindow = 6;  // rows 1-4, framed
inline constexpr int kWindowCount = 10;  // 0 (the work area) and 01-09
// The run-time's own windows, after those a script can name.
inline constexpr int kMessageBoxWindow = 10;
inline constexpr int kHelpWindow = 11;
inline constexpr int kWindowSlots = 12;

// A rectangle of screen places, corners included. It may lie partly or
// wholly off the screen; drawing clips it.
struct ScreenRect {
  int top = 1;
  int left = 1;
  int bottom = 0;
  int right = 0;

  bool operator==(const ScreenRect&) const = default;
};

// The cells under a rectangle, kept to put back when a window closes.
struct SavedArea {
  ScreenRect rect;  // clipped to the screen; empty when nothing was kept
  std::vector<console::Cell> cells;
};

struct ScreenWindow {
  ScreenRect rect;      // the frame when framed, else the area itself
  bool framed = false;
  int style = 0;        // the spec's style number
  bool emphasis = false;  // "!" after the window number
  std::string title;
  bool open = false;    // opened and not yet closed
  SavedArea under;      // the screen it covers, while open
};

// The pop-up menu on show between MenuShow and MenuClose.
struct MenuOnShow {
  bool shown = false;
  int window = 0;
  int highlighted = 1;          // item number
  std::int16_t last_choice = 0;
  SavedArea under;
};

struct ScreenState {
  ScreenState();

  std::array<ScreenWindow, kWindowSlots> windows;
  // The script cursor, where the last script or field left it; it may lie
  // off the screen (text there is clipped).
  int cursor_row = 5;
  int cursor_col = 1;
  MenuOnShow menu;
  bool key_bar_message = false;  // row 25 holds an input message, not the legend
};

// The place of the work area and of the title area, as ScreenInit sets them.
ScreenWindow WorkAreaWindow();
ScreenWindow TitleAreaWindow();

}  // namespace runtime

#endif  // HTA_RUNTIME_SCREEN_STATE_H_
