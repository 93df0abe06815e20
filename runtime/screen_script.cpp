/*
 * Draws screen scripts on the console and carries the title area from one program to the next.
 * DrawScript parses a script, checks its window numbers, lets a Painter run the commands and
 * returns the state in which the field list starts; ShowScreenScript and ShowScript build on it.
 * Between scripts the cursor is kept in rt.screen as a 1-based screen place, while a Painter
 * counts inside its window, so entering and leaving a window convert between the two.
 * KeepScreenForChain saves the screen to a session file, which ScreenInit consumes in the next
 * program.
 */
#include "runtime/screen_script.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/console/console.h"
#include "platform/dos/safe_files.h"
#include "runtime/error_trap.h"
#include "runtime/key_bar.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"

namespace runtime {

console::Attribute ScriptState::attribute() const {
  // The test for both flags must come first, or one of the single tests would answer for it.
  if (highlight && warning) return console::kAttrWarningHighlighted;
  if (highlight) return console::kAttrHighlighted;
  if (warning) return console::kAttrWarning;
  return console::kAttrNormal;
}

ScreenPlace ScreenPlaceOf(RunTimeShareBlock& rt, int window, int row, int col) {
  const WindowPlaces places = PlacesOf(WindowAt(rt, window));
  // The origin is the place just before the window's first cell. The work area begins at screen
  // row 5, so its origin row is 4 and its row 3 is screen row 7.
  return {places.origin_row + row, places.origin_col + col};
}

void SetScriptCursor(RunTimeShareBlock& rt, ScreenPlace place) {
  rt.screen.cursor_row = place.row;
  rt.screen.cursor_col = place.col;
  // The console counts from 0. Before it is started the place is still recorded, so later scripts
  // find it.
  if (console::started()) console::set_cursor(place.row - 1, place.col - 1);
}

namespace {

// Runs the commands of a parsed script on the screen.
class Painter {
 public:
  Painter(RunTimeShareBlock& rt, int window) : rt_(rt) { Enter(window, kWindowSlots); }

  void Run(const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& c : commands) Step(c);
    // Hands the final cursor to the next script, which takes its starting place from rt.screen.
    SetScriptCursor(rt_, ScreenPlaceOf(rt_, state_.window, state_.row, state_.col));
  }

  const ScriptState& state() const { return state_; }

 private:
  // Switches to window `number`, keeping the cursor's screen place. A script
  // names windows below kWindowCount; the run-time's boxes start in their own.
  void Enter(int number, int limit = kWindowCount) {
    if (number < 0 || number >= limit) {
      RaiseError(error::kIllegalFunctionCall,
                 "screen script: window " + std::to_string(number) + " does not exist (01 to 09)");
    }
    places_ = PlacesOf(WindowAt(rt_, number));
    state_.window = number;
    // The result may lie outside the window: a cursor on screen row 2 becomes row -2 in a window
    // with origin row 4. Text is clipped there until a command moves the cursor inside.
    state_.row = rt_.screen.cursor_row - places_.origin_row;
    state_.col = rt_.screen.cursor_col - places_.origin_col;
  }

  int ScreenRow() const { return places_.origin_row + state_.row; }
  int ScreenCol() const { return places_.origin_col + state_.col; }

  void Write(std::string_view text) {
    PutTextClipped(ScreenRow(), ScreenCol(), text, state_.attribute(), places_.inside);
    state_.col += static_cast<int>(text.size());
  }

  void Step(const ScriptCommand& c) {
    switch (c.op) {
      case ScriptOp::kText:
        Write(c.text);
        break;
      case ScriptOp::kWindow:
        // Must come before Enter, which works out the new row and column from rt.screen; until
        // then state_ still counts in the old window.
        SetScriptCursor(rt_, {ScreenRow(), ScreenCol()});
        Enter(c.a);
        break;
      case ScriptOp::kMove:
        if (c.a != 0) state_.row = c.a;
        if (c.b != 0) state_.col = c.b;
        break;
      case ScriptOp::kClear:
        // The cleared cells get the normal attribute, but the highlight and warning flags stay set
        // for the text that follows.
        FillClipped(places_.inside, ' ', console::kAttrNormal, places_.inside);
        state_.row = 1;
        state_.col = 1;
        break;
      case ScriptOp::kEraseLine:
        FillClipped({ScreenRow(), ScreenCol(), ScreenRow(), places_.inside.right}, ' ', console::kAttrNormal,
                    places_.inside);
        break;
      case ScriptOp::kNormal:
        state_.highlight = false;
        state_.warning = false;
        break;
      case ScriptOp::kHighlight:
        state_.highlight = true;
        break;
      case ScriptOp::kWarning:
        state_.warning = true;
        break;
      case ScriptOp::kNextRow:
        ++state_.row;
        state_.col = 1;
        break;
      case ScriptOp::kBlanks:
        // Unlike the erase above, these blanks take the current attribute and move the cursor.
        Write(std::string(static_cast<std::size_t>(c.a), ' '));
        break;
    }
  }

  RunTimeShareBlock& rt_;
  WindowPlaces places_{};
  ScriptState state_;
};

}  // namespace

DrawnScript DrawScript(RunTimeShareBlock& rt, std::string_view script, int start_window) {
  DrawnScript out{ParseScript(script), {}};
  // A bad window number must stop the script before anything is drawn.
  for (const ScriptCommand& c : out.parsed.commands) {
    // Enter makes this check too, but only when it reaches the command, after earlier text has
    // been drawn.
    if (c.op == ScriptOp::kWindow && c.a >= kWindowCount) {
      RaiseError(error::kIllegalFunctionCall, "screen script: window " + std::to_string(c.a) +
                                                  " does not exist (01 to 09) in \"" +
                                                  std::string(script.substr(0, 120)) + "\"");
    }
  }
  // The loop above does not cover start_window; the constructor checks it against the larger limit
  // kWindowSlots, also before anything is drawn.
  Painter painter(rt, start_window);
  painter.Run(out.parsed.commands);
  out.at_fields = painter.state();
  return out;
}

std::string ScriptFromVar(const RunTimeShareBlock& rt) {
  // Must precede the cast below, which would turn a negative option into a huge index.
  CheckSubscript(rt.ScreenOption, 0, static_cast<long>(rt.ScreenScriptVar.size()) - 1);
  std::string script;
  for (std::size_t i = static_cast<std::size_t>(rt.ScreenOption); i < rt.ScreenScriptVar.size(); ++i) {
    script += rt.ScreenScriptVar[i];
  }
  return script;
}

void ShowScript(RunTimeShareBlock& rt, std::string_view script) {
  // `script` must not point into ScreenScriptVar, whose elements are emptied before it is copied.
  rt.ScreenScriptVar.fill("");
  rt.ScreenScriptVar[0] = std::string(script);
  rt.ScreenOption = 0;
  ShowScreenScript(rt);
}

void ShowScreenScript(RunTimeShareBlock& rt) {
  const DrawnScript drawn = DrawScript(rt, ScriptFromVar(rt));
  // The fields belong to the window in which the display part ended, which a W command may have
  // changed.
  const WindowPlaces places = PlacesOf(WindowAt(rt, drawn.at_fields.window));
  for (const FieldItem& f : drawn.parsed.fields) {
    const int row = f.row == 0 ? drawn.at_fields.row : f.row;
    const int col = f.column == 0 ? drawn.at_fields.col : f.column;
    PutTextClipped(places.origin_row + row, places.origin_col + col,
                   std::string(static_cast<std::size_t>(f.length), ' '), drawn.at_fields.attribute(),
                   places.inside);
  }
}

namespace {

// The screen a chaining program leaves for the next: every cell's character
// and attribute, row by row.
constexpr const char* kKeptScreenName = "/SCREEN.CHN";
// With 25 rows of 80 columns this is 4000 bytes. The reader compares the file's size with it to
// refuse a partial screen.
constexpr std::size_t kKeptScreenSize = static_cast<std::size_t>(console::kRows) * console::kCols * 2;

std::string KeptScreenPath(const RunTimeShareBlock& rt) {
  return rt.session.session_dir.empty() ? std::string() : rt.session.session_dir + kKeptScreenName;
}

// Puts the title area of the kept screen on the console, the rest cleared,
// and removes it; false when there is none (or it is not a whole screen).
bool ShowKeptScreen(const RunTimeShareBlock& rt) {
  const std::string path = KeptScreenPath(rt);
  if (path.empty()) return false;
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  // Removed before the size check, so that neither a used nor a refused file is left for a later
  // program.
  std::remove(path.c_str());
  if (bytes.size() != kKeptScreenSize) return false;
  // The title area only: the work area and the key bar are the new program's.
  console::clear_screen();
  // The bottom is a 1-based row, which makes it the right end for a loop from 0: bottom 4 gives
  // rows 0 to 3.
  const int title_rows = TitleAreaWindow().rect.bottom;
  for (int row = 0; row < title_rows; ++row) {
    for (int col = 0; col < console::kCols; ++col) {
      // Two bytes a cell, character first, as KeepScreenForChain writes them: with 80 columns, row
      // 1, column 2 is at (80 + 2) * 2 = 164 and its attribute at 165.
      const std::size_t at = (static_cast<std::size_t>(row) * console::kCols + col) * 2;
      console::put_cell(row, col, static_cast<std::uint8_t>(bytes[at]), static_cast<console::Attribute>(bytes[at + 1]));
    }
  }
  return true;
}

}  // namespace

void KeepScreenForChain(RunTimeShareBlock& rt) {
  const std::string path = KeptScreenPath(rt);
  if (path.empty() || !console::started()) return;
  std::string bytes;
  bytes.reserve(kKeptScreenSize);
  const console::Screen& screen = console::screen();
  for (int row = 0; row < console::kRows; ++row) {
    for (int col = 0; col < console::kCols; ++col) {
      bytes += static_cast<char>(screen.at(row, col).ch);
      bytes += static_cast<char>(screen.at(row, col).attr);
    }
  }
  // Written beside its name and renamed into place, never through a link
  // planted at either name; on any failure the next program simply starts on
  // a clear screen.
  const std::string part = path + ".new";
  const dos::SafeResult opened = dos::OpenForWriting(part, O_WRONLY | O_CREAT | O_TRUNC);
  if (!opened.ok()) return;
  bool written = true;
  for (std::size_t at = 0; written && at < bytes.size();) {
    // A write may take only part of the bytes, so the loop goes on from `at`. An interrupted call
    // is repeated; a result of 0 counts as failure, so the loop cannot spin.
    const ssize_t n = ::write(opened.fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) at += static_cast<std::size_t>(n);
  }
  // close stands first in the expression so that the descriptor is closed even after a failed
  // write.
  written = ::close(opened.fd) == 0 && written;
  if (!written || !dos::ReplaceFile(part, path).ok()) std::remove(part.c_str());
}

void ForgetKeptScreen(RunTimeShareBlock& rt) {
  const std::string path = KeptScreenPath(rt);
  if (!path.empty()) std::remove(path.c_str());
}

void ScreenInit(RunTimeShareBlock& rt) {
  if (!console::started()) console::init(program_invocation_short_name);
  if (!ShowKeptScreen(rt)) console::clear_screen();
  // The windows must be back in place before the frame is drawn and the cursor set, since both
  // read them from rt.screen.
  rt.screen = ScreenState();
  const ScreenWindow& title = rt.screen.windows[kTitleWindow];
  DrawFrame(title.rect, title.style, false, {});
  DrawKeyBar(rt);
  SetScriptCursor(rt, ScreenPlaceOf(rt, kWorkArea, 1, 1));
}

std::string CentreText(std::string_view text, int width) {
  if (width <= 0) return {};
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const auto w = static_cast<std::size_t>(width);
  std::string out;
  // The test also keeps the unsigned subtraction from wrapping round for a long text. "ABC" in 8
  // characters gets (8 - 3) / 2 = 2 blanks in front, and the resize below adds 3 behind.
  if (text.size() < w) out.assign((w - text.size()) / 2, ' ');
  out += text.substr(0, w);
  out.resize(w, ' ');
  return out;
}

}  // namespace runtime
