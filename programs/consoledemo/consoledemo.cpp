// consoledemo: draws a framed window and shows the code of every key
// pressed, so that both console back ends can be tried by hand and in tests.
// Esc or F10 leaves.

#include <cstdio>
#include <deque>
#include <string>

#include "platform/console/console.h"

namespace {

using namespace console::literals;
namespace key = console::key;

// Screen rows and columns count from 0. The inner box runs from row 9 to kLogTop + kLogLines = 21,
// so its heading takes row 10 and the log rows 11 to 20. A larger kLogLines would run into the
// text on row 22.
constexpr int kTop = 2;
constexpr int kLeft = 4;
constexpr int kBottom = 23;
constexpr int kRight = 75;
constexpr int kLogTop = 11;
constexpr int kLogLines = 10;

// The sides stop one cell short of each end, leaving the corners to the put_cell calls. The string
// is indexed by byte, so it must hold six one-byte characters; in UTF-8 each line character takes
// three bytes.
void frame(int top, int left, int bottom, int right, std::string_view corners_and_lines,
           console::Attribute attr) {
  // corners_and_lines: top-left, top-right, bottom-left, bottom-right,
  // horizontal, vertical.
  const auto c = [&](int i) { return static_cast<std::uint8_t>(corners_and_lines[i]); };
  console::fill_rect(top, left + 1, top, right - 1, c(4), attr);
  console::fill_rect(bottom, left + 1, bottom, right - 1, c(4), attr);
  console::fill_rect(top + 1, left, bottom - 1, left, c(5), attr);
  console::fill_rect(top + 1, right, bottom - 1, right, c(5), attr);
  console::put_cell(top, left, c(0), attr);
  console::put_cell(top, right, c(1), attr);
  console::put_cell(bottom, left, c(2), attr);
  console::put_cell(bottom, right, c(3), attr);
}

// Both edges count as part of the width. From 4 to 75 there are 72 columns, so a 22-character
// title starts at 4 + (72 - 22) / 2 = 29. Without the cast, a text wider than the space would make
// the subtraction wrap as unsigned.
void centre(int row, int left, int right, std::string_view text, console::Attribute attr) {
  const int width = right - left + 1;
  console::put_text(row, left + (width - static_cast<int>(text.size())) / 2, text, attr);
}

// How a key shows in the log: character keys as themselves (CP437), the
// others by their key-script name.
std::string shown_name(int code) {
  // The blank is left to key_name, since it would be hard to see between quotes. Codes above 255
  // would not fit in one character.
  if (code > ' ' && code <= 255) return "'" + std::string(1, static_cast<char>(code)) + "'";
  return console::key_name(code);
}

void draw_static(console::Backend backend) {
  console::clear_screen();
  console::fill_rect(0, 0, 0, console::kCols - 1, ' ', console::kAttrReverse);
  console::put_text(0, 1, "Halvorick Tessera Accounting", console::kAttrReverse);
  console::put_text(0, 56, "Console demonstration", console::kAttrReverse);

  frame(kTop, kLeft, kBottom, kRight, "╔╗╚╝═║"_cp437, console::kAttrHighlighted);
  // Written over the top border, so it has to follow the frame.
  centre(kTop, kLeft, kRight, " Keys and their codes ", console::kAttrHighlighted);
  console::put_text(3, 6, "Press any key: its code shows below. Esc or F10 leaves.",
                    console::kAttrNormal);
  console::put_text(4, 6, "Keys a terminal cannot send: Ctrl-S, Ctrl-T or Ctrl-A, then the key,",
                    console::kAttrNormal);
  console::put_text(5, 6, "give its Shift, Ctrl or Alt form (Ctrl-S then 0 = Shift-F10).",
                    console::kAttrNormal);

  console::put_text(7, 6, "Looks:", console::kAttrNormal);
  console::put_text(7, 13, "Normal", console::kAttrNormal);
  console::put_text(7, 21, "Highlighted", console::kAttrHighlighted);
  console::put_text(7, 34, "Warning", console::kAttrWarning);
  console::put_text(7, 43, "Reverse", console::kAttrReverse);

  console::put_text(8, 6, "Colours:", console::kAttrNormal);
  for (int fg = 0; fg < 16; ++fg) {
    const auto attr = console::make_attribute(static_cast<console::Colour>(fg), console::kBlack);
    // Each sample is two cells wide: the sixteen foregrounds fill columns 15 to 46, the eight
    // backgrounds 48 to 63.
    console::put_text(8, 15 + 2 * fg, "██"_cp437, attr);
  }
  for (int bg = 0; bg < 8; ++bg) {
    const auto attr = console::make_attribute(console::kWhite, static_cast<console::Colour>(bg));
    console::put_text(8, 48 + 2 * bg, "  ", attr);
  }

  frame(9, 6, kLogTop + kLogLines, 73, "┌┐└┘─│"_cp437, console::kAttrNormal);
  console::put_text(10, 8, " Code  Report writer  Key", console::kAttrHighlighted);
  console::put_text(22, 6, "Enter symbol: " + std::string("◄──┘"_cp437) + "   Box lines: " +
                               std::string("┌─┐ ╔═╗ ╞╡"_cp437),
                    console::kAttrNormal);

  console::fill_rect(24, 0, 24, console::kCols - 1, ' ', console::kAttrReverse);
  console::put_text(24, 1,
                    backend == console::Backend::kHeadless ? "Back end: headless"
                                                           : "Back end: terminal",
                    console::kAttrReverse);
  console::put_text(24, 60, "Esc, F10 = leave", console::kAttrReverse);
}

// Expects at most kLogLines codes, oldest first; more would be drawn over the box's bottom border.
// Clearing columns 7 to 72 spares the side borders.
void draw_log(const std::deque<int>& log, int total) {
  console::clear_rect(kLogTop, 7, kLogTop + kLogLines - 1, 72);
  int row = kLogTop;
  for (int code : log) {
    const int rw = console::report_writer_key(code);
    char line[64];
    // The widths 5 and 13 match the heading's "Code" and "Report writer" columns. The temporary
    // string lives until snprintf returns, so its pointer is still good there.
    std::snprintf(line, sizeof line, "%5d  %13s  ", code, rw < 0 ? "-" : std::to_string(rw).c_str());
    console::put_text(row++, 8, std::string(line) + shown_name(code), console::kAttrNormal);
  }
  // These 21 columns hold the 11-character label and ten digits, enough for the largest 32-bit
  // count.
  console::fill_rect(24, 30, 24, 50, ' ', console::kAttrReverse);
  console::put_text(24, 30, "Keys read: " + std::to_string(total), console::kAttrReverse);
}

}  // namespace

int main() {
  console::init("consoledemo");
  draw_static(console::backend());
  std::deque<int> log;
  int total = 0;
  draw_log(log, total);
  // The prompt on row 3 has 55 characters from column 6, so column 61 is the first cell after it.
  console::set_cursor(3, 61);
  for (;;) {
    const int code = console::read_key();
    ++total;
    log.push_back(code);
    // The eleventh key pushes out the first, while total goes on counting.
    if (static_cast<int>(log.size()) > kLogLines) log.pop_front();
    draw_log(log, total);
    // Tested after drawing, so the key that leaves is also logged and counted.
    if (code == key::kEscape || code == key::kF10) break;
  }
  console::shutdown();
  return 0;
}
