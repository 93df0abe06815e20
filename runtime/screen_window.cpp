/*
 * Turns window specs into screen rectangles and draws, fills, saves and restores those rectangles
 * on the console. A spec is parsed into a number, style and frame, which are then stored in the
 * share block's window slot of that number. Opening saves the cells under the frame before
 * drawing, and closing puts them back. Places are counted from 1 and may lie off the screen;
 * drawing clips them and takes 1 off for the console, which counts from 0.
 */
#include "runtime/screen_window.h"

#include <algorithm>

#include "platform/console/console.h"
#include "platform/console/cp437.h"
#include "runtime/error_trap.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

constexpr ScreenRect kWholeScreen{1, 1, kScreenRows, kScreenCols};

// Rectangles that don't meet give a bottom above the top or a right edge left of the left one, so
// callers test for that before using the result.
ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
  return {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
          std::min(a.right, b.right)};
}

bool Inside(const ScreenRect& r, int row, int col) {
  return row >= r.top && row <= r.bottom && col >= r.left && col <= r.right;
}

[[noreturn]] void BadSpec(std::string_view spec, const std::string& what) {
  RaiseError(error::kIllegalFunctionCall, "window spec \"" + std::string(spec) + "\": " + what);
}

// Box characters of the two frame kinds: corners top-left, top-right,
// bottom-left, bottom-right, then horizontal and vertical lines.
constexpr auto kSingle = console::cp437("┌┐└┘─│");
constexpr auto kDouble = console::cp437("╔╗╚╝═║");

}  // namespace

// Every slot starts as the work area, so a window that was never opened still has a valid place to
// draw in. The title area is set after the loop, which would otherwise overwrite it.
ScreenState::ScreenState() {
  for (ScreenWindow& w : windows) w = WorkAreaWindow();
  windows[kTitleWindow] = TitleAreaWindow();
}

ScreenWindow WorkAreaWindow() {
  ScreenWindow w;
  w.rect = {5, 1, 24, 80};
  return w;
}

ScreenWindow TitleAreaWindow() {
  ScreenWindow w;
  w.rect = {1, 1, 4, 80};
  w.framed = true;
  w.style = 2;
  return w;
}

// Leaves value untouched when it returns false. The sign takes one of the two places, so -9 is the
// lowest number a spec can hold.
bool ReadSpecNumber(std::string_view two, int& value) {
  if (two.size() != 2) return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digit(two[0]) && digit(two[1])) {
    value = (two[0] - '0') * 10 + (two[1] - '0');
    return true;
  }
  if (two[0] == '-' && digit(two[1])) {
    value = -(two[1] - '0');
    return true;
  }
  return false;
}

// Reads the fields strictly left to right. "0301-2-10759<Off>" gives window 3, style 1, top -2,
// left -1, bottom 7, right 59 and the title "Off".
WindowSpec ParseWindowSpec(std::string_view spec) {
  WindowSpec out;
  std::size_t at = 0;
  // Each call moves on two characters, so the calls below must stay in spec order. The length is
  // tested first because substr throws its own exception when it starts past the end.
  auto number = [&](const char* what) {
    int v = 0;
    if (at + 2 > spec.size() || !ReadSpecNumber(spec.substr(at, 2), v)) {
      BadSpec(spec, std::string(what) + " needs two digits at character " + std::to_string(at + 1));
    }
    at += 2;
    return v;
  };
  out.number = number("the window number");
  if (out.number < 1 || out.number > 9) BadSpec(spec, "windows are numbered 01 to 09");
  if (at < spec.size() && spec[at] == '!') {
    out.emphasis = true;
    ++at;
  }
  out.style = number("the style");
  out.rect.top = number("the top row");
  out.rect.left = number("the left column");
  out.rect.bottom = number("the bottom row");
  out.rect.right = number("the right column");
  if (out.rect.bottom < out.rect.top) BadSpec(spec, "the bottom row lies above the top row");
  if (out.rect.right < out.rect.left) BadSpec(spec, "the right column lies left of the left column");
  const std::string_view rest = spec.substr(at);
  // Only the outermost brackets are removed, so a title may hold brackets itself: "<< INVOICE
  // OPTIONS >" keeps its second "<". The size test comes first because front and back need a
  // non-empty view.
  if (rest.size() < 2 || rest.front() != '<' || rest.back() != '>') {
    BadSpec(spec, "the title must follow in angle brackets (\"<>\" for none)");
  }
  out.title = std::string(rest.substr(1, rest.size() - 2));
  return out;
}

// A frame at row 11, column 22 puts row 1, column 1 at screen place 12, 23. The unframed work area
// has origin 4, 0, so its row 1 is screen row 5. A frame under three rows or columns has an empty
// inside.
WindowPlaces PlacesOf(const ScreenWindow& w) {
  if (w.framed) {
    return {w.rect.top, w.rect.left, {w.rect.top + 1, w.rect.left + 1, w.rect.bottom - 1, w.rect.right - 1}};
  }
  return {w.rect.top - 1, w.rect.left - 1, w.rect};
}

ScreenWindow& WindowAt(RunTimeShareBlock& rt, int number) {
  if (number < 0 || number >= kWindowSlots) {
    RaiseError(error::kIllegalFunctionCall, "window " + std::to_string(number) + " does not exist (01 to 09)");
  }
  return rt.screen.windows[static_cast<std::size_t>(number)];
}

// Both tests are needed, since the clip rectangle may itself reach off the screen.
void PutCellClipped(int row, int col, std::uint8_t ch, console::Attribute attr, const ScreenRect& clip) {
  if (!Inside(clip, row, col) || !Inside(kWholeScreen, row, col)) return;
  console::put_cell(row - 1, col - 1, ch, attr);
}

// One byte fills one cell, so text must already be in the console's code page.
void PutTextClipped(int row, int col, std::string_view text, console::Attribute attr, const ScreenRect& clip) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    PutCellClipped(row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attr, clip);
  }
}

void FillClipped(const ScreenRect& area, std::uint8_t ch, console::Attribute attr, const ScreenRect& clip) {
  const ScreenRect r = Intersect(Intersect(area, clip), kWholeScreen);
  if (r.bottom < r.top || r.right < r.left) return;
  console::fill_rect(r.top - 1, r.left - 1, r.bottom - 1, r.right - 1, ch, attr);
}

void DrawFrame(const ScreenRect& rect, int style, bool emphasis, std::string_view title) {
  const std::string_view box = style == 2 ? kDouble.view() : kSingle.view();
  const auto b = [&](int i) { return static_cast<std::uint8_t>(box[static_cast<std::size_t>(i)]); };
  const console::Attribute attr = emphasis ? console::kAttrHighlighted : console::kAttrNormal;
  FillClipped({rect.top, rect.left + 1, rect.top, rect.right - 1}, b(4), attr, kWholeScreen);
  FillClipped({rect.bottom, rect.left + 1, rect.bottom, rect.right - 1}, b(4), attr, kWholeScreen);
  FillClipped({rect.top + 1, rect.left, rect.bottom - 1, rect.left}, b(5), attr, kWholeScreen);
  FillClipped({rect.top + 1, rect.right, rect.bottom - 1, rect.right}, b(5), attr, kWholeScreen);
  PutCellClipped(rect.top, rect.left, b(0), attr, kWholeScreen);
  PutCellClipped(rect.top, rect.right, b(1), attr, kWholeScreen);
  PutCellClipped(rect.bottom, rect.left, b(2), attr, kWholeScreen);
  PutCellClipped(rect.bottom, rect.right, b(3), attr, kWholeScreen);
  // Columns between the corners. For columns 22 to 79 that is 56, so a 21-character title starts
  // at 22 + 1 + 35 / 2 = 40, the odd blank falling on the right.
  const int room = rect.right - rect.left - 1;
  if (title.empty() || room <= 0) return;
  const std::string_view shown = title.substr(0, static_cast<std::size_t>(room));
  const int col = rect.left + 1 + (room - static_cast<int>(shown.size())) / 2;
  PutTextClipped(rect.top, col, shown, emphasis ? console::kAttrHighlighted : console::kAttrNormal,
                 kWholeScreen);
}

// Cells are stored row by row with the clipped rectangle, the order RestoreArea reads them back
// in.
SavedArea SaveArea(const ScreenRect& rect) {
  SavedArea saved;
  saved.rect = Intersect(rect, kWholeScreen);
  if (saved.rect.bottom < saved.rect.top || saved.rect.right < saved.rect.left) {
    saved.rect = {};
    return saved;
  }
  for (int row = saved.rect.top; row <= saved.rect.bottom; ++row) {
    for (int col = saved.rect.left; col <= saved.rect.right; ++col) {
      saved.cells.push_back(console::cell_at(row - 1, col - 1));
    }
  }
  return saved;
}

void RestoreArea(const SavedArea& area) {
  std::size_t i = 0;
  for (int row = area.rect.top; row <= area.rect.bottom; ++row) {
    for (int col = area.rect.left; col <= area.rect.right; ++col) {
      if (i >= area.cells.size()) return;
      const console::Cell& c = area.cells[i++];
      console::put_cell(row - 1, col - 1, c.ch, c.attr);
    }
  }
}

// The spec is parsed first, so a bad one throws before the screen or any window changes.
void PopupWindowOpen(RunTimeShareBlock& rt, std::string_view spec, std::int16_t& result) {
  const WindowSpec parsed = ParseWindowSpec(spec);
  // Must come before SaveArea, or the old window's own cells would be saved as the screen beneath
  // the new one.
  PopupWindowClose(rt, parsed.number);
  ScreenWindow& w = WindowAt(rt, parsed.number);
  w.rect = parsed.rect;
  w.framed = true;
  w.style = parsed.style;
  w.emphasis = parsed.emphasis;
  w.title = parsed.title;
  w.under = SaveArea(w.rect);
  w.open = true;
  FillClipped(PlacesOf(w).inside, ' ', console::kAttrNormal, kWholeScreen);
  DrawFrame(w.rect, w.style, w.emphasis, w.title);
  result = Intersect(w.rect, kWholeScreen) == w.rect ? 0 : 1;
}

// Puts back the cells as they stood at opening, so overlapping windows must be closed in reverse
// order to leave the screen right.
void PopupWindowClose(RunTimeShareBlock& rt, int number) {
  if (number < 1 || number > 9) {
    RaiseError(error::kIllegalFunctionCall, "window " + std::to_string(number) + " is not a pop-up window (01 to 09)");
  }
  ScreenWindow& w = WindowAt(rt, number);
  if (!w.open) return;
  RestoreArea(w.under);
  w.under = {};
  w.open = false;
}

// Width 78 gives columns 2 to 79. The lower limit of 4 leaves two cells inside the frame, and
// cutting the text to w - 2 keeps the centring offset from going negative. Nothing is saved under
// the box.
void WaitWindow(RunTimeShareBlock& /*rt*/, std::string_view text, int width) {
  constexpr int kTop = 11;
  const int w = std::clamp(width, 4, console::kCols);
  const int left = (console::kCols - w) / 2 + 1;
  const ScreenRect frame{kTop, left, kTop + 2, left + w - 1};
  FillClipped({kTop + 1, left + 1, kTop + 1, left + w - 2}, ' ', console::kAttrNormal, kWholeScreen);
  DrawFrame(frame, 1, false, {});
  const std::string_view shown = text.substr(0, static_cast<std::size_t>(w - 2));
  PutTextClipped(kTop + 1, left + 1 + (w - 2 - static_cast<int>(shown.size())) / 2, shown, console::kAttrHighlighted,
                 kWholeScreen);
  console::refresh();
}

}  // namespace runtime
