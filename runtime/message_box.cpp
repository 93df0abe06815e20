/*
 * Shows messages with a prompt, and help entries, in framed boxes over the current screen.
 * ShowMessageBox gathers and wraps its lines, checks the prompt script, draws the box, and hands
 * the same script to the field input routine for the answer. ShowHelpEntry runs its own key loop
 * and redraws the window after each key that does not close it. Both size their window through
 * PlaceBox, which changes the window record in the share block, and both save the area underneath
 * before drawing.
 */
#include "runtime/message_box.h"

#include <algorithm>
#include <optional>

#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "runtime/error_trap.h"
#include "runtime/field_input.h"
#include "runtime/key_bar.h"
#include "runtime/message_file.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

constexpr int kWrapWidth = 74;
// With 15 lines the prompt is on inside row 17 and the framed box is 19 rows high, so with its
// bottom on row 23 it reaches up to row 5, the first row of the work area.
constexpr int kMostMessageLines = 15;
constexpr int kMostHelpLines = 16;
constexpr int kBoxBottom = 23;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Meant for 0 to 99; a hundreds digit would be dropped, so 117 gives "17".
std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

int Longest(const std::vector<std::string>& lines) {
  std::size_t n = 0;
  for (const std::string& l : lines) n = std::max(n, l.size());
  return static_cast<int>(n);
}

// The columns a prompt reaches inside its box: the end of its text and of
// its fields, so that the box can be made wide enough for it.
int PromptWidth(const ParsedScript& prompt) {
  int col = 1;
  int widest = 1;
  for (const ScriptCommand& c : prompt.commands) {
    if (c.op == ScriptOp::kMove && c.b != 0) col = c.b;
    if (c.op == ScriptOp::kNextRow) col = 1;
    if (c.op == ScriptOp::kText) col += static_cast<int>(c.text.size());
    if (c.op == ScriptOp::kBlanks) col += c.a;
    widest = std::max(widest, col);
  }
  // A field with column 0 is measured from where the text ended. Text of 15 characters from column
  // 3 ends at 18, so such a field of length 1 reaches 19.
  for (const FieldItem& f : prompt.fields) widest = std::max(widest, (f.column == 0 ? col : f.column) + f.length);
  return widest;
}

// Places the run-time's window `slot` as a framed box of the given inside
// size, its bottom frame on row `bottom` (centred on the screen when 0).
ScreenWindow& PlaceBox(RunTimeShareBlock& rt, int slot, int inside_width, int inside_height, int bottom) {
  ScreenWindow& w = WindowAt(rt, slot);
  const int width = std::min(inside_width, kScreenCols - 2) + 2;
  const int height = inside_height + 2;
  w.rect.left = (kScreenCols - width) / 2 + 1;
  w.rect.right = w.rect.left + width - 1;
  // Half of the free rows go above the box; an odd one is left below it.
  w.rect.bottom = bottom != 0 ? bottom : (kScreenRows - height) / 2 + height;
  w.rect.top = w.rect.bottom - height + 1;
  w.framed = true;
  w.style = 2;
  w.emphasis = false;
  return w;
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int width) {
  std::vector<std::string> lines;
  // With a width of 0 the cut below would be 0 too, and the loop would never shorten the
  // paragraph.
  if (width <= 0) return lines;
  const auto w = static_cast<std::size_t>(width);
  std::size_t start = 0;
  // The "<=" gives an empty text one empty line, and a text ending in a line break an empty last
  // line.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view para = text.substr(start, end - start);
    if (para.empty()) lines.emplace_back();
    while (!para.empty()) {
      if (para.size() <= w) {
        lines.emplace_back(para);
        break;
      }
      // The search includes the place just after the width, so a word that ends exactly at the
      // width stays on the line. When no blank is found, or only one at the very front, the cut
      // falls at the width, which keeps the loop moving.
      std::size_t cut = para.rfind(' ', w);
      if (cut == std::string_view::npos || cut == 0) cut = w;
      lines.emplace_back(Trim(para.substr(0, cut)));
      para = para.substr(cut);
      while (!para.empty() && para.front() == ' ') para.remove_prefix(1);
    }
    if (end >= text.size()) break;
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

void CommonStrings(RunTimeShareBlock& rt) {
  // Clears the whole hand-over block, so values for it must be put in after this call.
  rt.HandOver = HandOverBlock();
  rt.NotFoundText = " not found. ";
  rt.InUseText = " in use by another program.";
  rt.EnterPrompt = std::string(kEnterPrompt.view());
  rt.YesNoPrompt = std::string(kYesNoPrompt.view());
  rt.EnterPromptOpen = std::string(kEnterPromptOpen.view());
  rt.YesNoPromptOpen = std::string(kYesNoPromptOpen.view());
  rt.KeyBarLegend = std::string(kStandardKeyBar);
  SetKeyBar(rt, rt.KeyBarLegend, rt.StatusWord);
}

void ShowMessageBox(RunTimeShareBlock& rt) {
  std::vector<std::string> lines;
  const std::string_view code = Trim(rt.MessageCode);
  if (!code.empty()) {
    std::optional<std::vector<std::string>> text;
    std::string why = "it is not a message number";
    // Five digits at most keep std::stoi within range. Leading zeros do not matter: "016" looks up
    // entry 16.
    if (code.size() <= 5 && code.find_first_not_of("0123456789") == std::string_view::npos) {
      text = LookUpMessage(rt, rt.ErrorFileName, std::stoi(std::string(code)), why);
    }
    if (!text) text = std::vector<std::string>{"Message " + std::string(code) + " cannot be shown: " + why + "."};
    for (const std::string& line : *text) {
      for (std::string& part : WrapText(line, kWrapWidth)) lines.push_back(std::move(part));
    }
  }
  if (!rt.MessageText.empty()) {
    for (std::string& part : WrapText(rt.MessageText, kWrapWidth)) lines.push_back(std::move(part));
  }
  if (static_cast<int>(lines.size()) > kMostMessageLines) lines.resize(kMostMessageLines);

  // The prompt is checked before anything is drawn.
  const int prompt_row = static_cast<int>(lines.size()) + 2;
  const std::string tail = rt.MessagePrompt.empty() ? std::string(kEnterPrompt.view()) : rt.MessagePrompt;
  // With two message lines the prompt is on row 4, after a blank row, and the script starts
  // "[M0403K]".
  const std::string prompt = "[M" + TwoDigits(prompt_row) + tail;
  const ParsedScript parsed = ParseScript(prompt);
  if (parsed.fields.size() > 1 ||
      (parsed.fields.size() == 1 && parsed.fields[0].type != 'I' && parsed.fields[0].type != 'Y')) {
    RaiseError(error::kIllegalFunctionCall,
               "the message box prompt \"" + tail + "\" must end in one I or Y field, or in \"<>\"");
  }

  // Text starts at inside column 3, so the 4 extra columns leave two blank on each side.
  const int inside_width = std::max({40, Longest(lines) + 4, PromptWidth(parsed) + 1});
  ScreenWindow& box = PlaceBox(rt, kMessageBoxWindow, inside_width, prompt_row, kBoxBottom);
  box.under = SaveArea(box.rect);
  const WindowPlaces places = PlacesOf(box);
  FillClipped(places.inside, ' ', console::kAttrNormal, places.inside);
  DrawFrame(box.rect, box.style, false, {});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    PutTextClipped(places.origin_row + 1 + static_cast<int>(i), places.origin_col + 3, lines[i],
                   console::kAttrNormal, places.inside);
  }

  const std::int16_t cursor = rt.FieldCursor;
  const int cursor_row = rt.screen.cursor_row;
  const int cursor_col = rt.screen.cursor_col;
  std::string nothing;
  // Only a prompt with a field and an input ending is a question; for others the box is left on
  // the screen.
  const bool answers = !parsed.fields.empty() && parsed.end == FieldListEnd::kInput;
  const FieldRef value = !parsed.fields.empty() && parsed.fields[0].type == 'Y' ? FieldRef(&rt.YesNoAnswer)
                                                                                : FieldRef(&nothing);
  // FieldCursor still holds the place in the program's own field list, which means nothing for the
  // box's single field.
  rt.FieldCursor = 0;
  try {
    if (parsed.fields.empty()) {
      FieldListInputInWindow(rt, kMessageBoxWindow, prompt, {});
    } else {
      const FieldRef values[] = {value};
      FieldListInputInWindow(rt, kMessageBoxWindow, prompt, values);
    }
  } catch (...) {
    // An error raised during input passes on to the caller, but the box must not stay behind and
    // the program's field place must be kept.
    RestoreArea(box.under);
    rt.FieldCursor = cursor;
    throw;
  }
  rt.FieldCursor = cursor;
  // A box without a question stays on the screen (a "please wait" message)
  // until the program draws over it.
  if (answers) {
    RestoreArea(box.under);
    SetScriptCursor(rt, {cursor_row, cursor_col});
  }
  // Dropped even when the box stays, so this old copy of the screen is not kept with the window.
  box.under = {};
}

void ShowHelpEntry(RunTimeShareBlock& rt, int help) {
  std::vector<std::string> text;
  if (help <= 0) {
    text = {"No help is available for this field."};
  } else {
    std::string why;
    if (std::optional<std::vector<std::string>> entry = LookUpMessage(rt, rt.HelpFileName, help, why)) {
      text = std::move(*entry);
    } else {
      text = {"No help is available for this field (" + why + ")."};
    }
  }
  std::vector<std::string> lines;
  for (const std::string& line : text) {
    for (std::string& part : WrapText(line, kWrapWidth - 2)) lines.push_back(std::move(part));
  }
  // An entry without lines still gets one blank line, so the window has at least one text row.
  if (lines.empty()) lines.emplace_back();
  const int shown = std::min<int>(static_cast<int>(lines.size()), kMostHelpLines);
  const auto footer = console::cp437("Press ◄──┘ or Esc to go back");
  const std::string more = "  PgDn/PgUp: more";
  const bool scrolls = static_cast<int>(lines.size()) > shown;
  const int inside_width = std::max(Longest(lines), static_cast<int>(footer.view().size() + (scrolls ? more.size() : 0))) + 4;
  ScreenWindow& w = PlaceBox(rt, kHelpWindow, inside_width, shown + 2, 0);
  w.title = " Help ";
  const SavedArea under = SaveArea(w.rect);
  const WindowPlaces places = PlacesOf(w);
  const int cursor_row = rt.screen.cursor_row;
  const int cursor_col = rt.screen.cursor_col;
  int first = 0;
  for (;;) {
    FillClipped(places.inside, ' ', console::kAttrNormal, places.inside);
    DrawFrame(w.rect, w.style, false, w.title);
    for (int i = 0; i < shown && first + i < static_cast<int>(lines.size()); ++i) {
      PutTextClipped(places.origin_row + 1 + i, places.origin_col + 3,
                     lines[static_cast<std::size_t>(first + i)], console::kAttrNormal, places.inside);
    }
    std::string foot(footer.view());
    if (scrolls) foot += more;
    PutTextClipped(places.origin_row + shown + 2, places.origin_col + 3, foot, console::kAttrHighlighted,
                   places.inside);
    SetScriptCursor(rt, {places.origin_row + shown + 2, places.origin_col + 3});
    const int k = console::read_key();
    // The last page stays full: with 20 lines and 16 shown the limit is 4, so PgDn from the top
    // moves to line index 4, not 16.
    const int last_first = std::max(0, static_cast<int>(lines.size()) - shown);
    if (k == console::key::kEnter || k == console::key::kEscape) break;
    if (k == console::key::kDown) first = std::min(first + 1, last_first);
    if (k == console::key::kPgDn) first = std::min(first + shown, last_first);
    if (k == console::key::kUp) first = std::max(first - 1, 0);
    if (k == console::key::kPgUp) first = std::max(first - shown, 0);
  }
  RestoreArea(under);
  SetScriptCursor(rt, {cursor_row, cursor_col});
}

}  // namespace runtime
