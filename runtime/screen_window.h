// Windows: window specs, frames, the places inside a window, and the saved
// screen under a pop-up.
//
// A window spec (PopupWindowOpen) is: window number (2 digits), an optional
// "!", style (2), top row (2), left column (2), bottom row (2), right column
// (2), then the title in angle brackets ("<>" for none):
//   "070311221479< Add Inventory Item? >"   window 07, rows 11-14, columns 22-79
// Rows and columns are screen places (1-25, 1-80) of the frame. A two-place
// number may be written "-3" for a place above or left of the screen (the
// menu builders compute such places); everything off the screen is clipped.
// Style 02 draws double lines, every other style single lines; "!" draws
// frame and title highlighted. The title stands centred in the top line.
//
// Inside a window, row r and column c (both from 1) are the screen place
// (top + r, left + c) of a framed window and (top + r - 1, left + c - 1) of
// the unframed work area. Drawing is clipped to the inside of the window and
// to the screen, never wrapped.

#ifndef HTA_RUNTIME_SCREEN_WINDOW_H_
#define HTA_RUNTIME_SCREEN_WINDOW_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/attribute.h"
#include "runtime/screen_state.h"

namespace runtime {

struct RunTimeShareBlock;

struct WindowSpec {
  int number = 0;
  bool emphasis = false;
  int style = 0;
  ScreenRect rect;
  std::string title;
};

// Reads a window spec. Throws ErrorTrap (run-time error 5) naming the spec on
// a window number outside 01-09, missing digits, a bottom above the top or a
// right edge left of the left one, or a title without its brackets.
WindowSpec ParseWindowSpec(std::string_view spec);

// Reads a two-place number of a spec: "07" is 7, "-3" is -3. Returns false
// for anything else.
bool ReadSpecNumber(std::string_view two, int& value);

// The inside of a window (the area its rows and columns count in) and the
// screen place of its row 0, column 0.
struct WindowPlaces {
  int origin_row;
  int origin_col;
  ScreenRect inside;
};
WindowPlaces PlacesOf(const ScreenWindow& w);

// REQUIRES: 0 <= number < kWindowSlots, else run-time error 5.
ScreenWindow& WindowAt(RunTimeShareBlock& rt, int number);

// Drawing on the console, clipped to `clip` and to the screen.
void PutCellClipped(int row, int col, std::uint8_t ch, console::Attribute attr, const ScreenRect& clip);
void PutTextClipped(int row, int col, std::string_view text, console::Attribute attr, const ScreenRect& clip);
void FillClipped(const ScreenRect& area, std::uint8_t ch, console::Attribute attr, const ScreenRect& clip);

// The frame of `rect` with the title centred in its top line (cut to fit).
void DrawFrame(const ScreenRect& rect, int style, bool emphasis, std::string_view title);

// Keeps and puts back the screen under a rectangle (the part on the screen).
SavedArea SaveArea(const ScreenRect& rect);
void RestoreArea(const SavedArea& area);

// Opens window `spec` names: keeps the screen under it, draws its frame and
// title and clears its inside. A window of that number already open is
// closed first. result := 0 when the window lies wholly on the screen, 1
// when part of it is off the screen (that part is not drawn).
void PopupWindowOpen(RunTimeShareBlock& rt, std::string_view spec, std::int16_t& result);

// Puts back the screen under window `number` and marks it closed; nothing
// happens for a window that is not open. Its place stays, so later scripts
// may still draw in it. REQUIRES: 1 <= number <= 9 (else run-time error 5).
void PopupWindowClose(RunTimeShareBlock& rt, int number);

// The wait window: a framed box of `width` columns (4-80) across the middle
// of the screen (rows 11-13) with `text` centred in it, shown while a long
// step runs. It waits for nothing; the next screen the program shows covers
// it.
void WaitWindow(RunTimeShareBlock& rt, std::string_view text, int width);

}  // namespace runtime

#endif  // HTA_RUNTIME_SCREEN_WINDOW_H_
