/*
 * Turns a script into a ParsedScript by moving one shared cursor, at_, only forward over the text.
 * Read gathers plain text until a bracket hands control to Commands or FieldList; both start just
 * past the opening character and leave the cursor just past the closing one. Text and commands go
 * into one list in script order. Every fault goes through Fail, which throws, so a half-built
 * script never reaches the caller.
 */
#include "runtime/script_parser.h"

#include <string>

#include "runtime/error_trap.h"

namespace runtime {

namespace {

// Reads one script, keeping its place for the messages of the faults.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  ParsedScript Read() {
    ParsedScript out;
    // A "{" opens a key set only as the very first character; after other text it is plain text.
    // An empty script gives '\0' here and fails in the loop below.
    if (Peek() == '{') {
      out.has_leading_keys = true;
      out.leading_keys = Braces("key set in front of the script");
    }
    std::string text;
    // Runs just before a bracket is handled, so the text stands in front of the commands that
    // follow it. An empty run adds nothing: "[H][K]" gives two commands.
    auto flush_text = [&] {
      if (!text.empty()) {
        out.commands.push_back({ScriptOp::kText, 0, 0, text});
        text.clear();
      }
    };
    for (;;) {
      if (AtEnd()) Fail(at_, "no field list: a script ends with one (\"<>\" when it has no fields)");
      const char c = text_[at_];
      if (c == '[') {
        flush_text();
        ++at_;
        Commands(out.commands);
      } else if (c == '<') {
        flush_text();
        ++at_;
        FieldList(out);
        out.length = at_;
        return out;
      } else {
        text.push_back(c);
        ++at_;
      }
    }
  }

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  // '\0' at the end matches none of the characters the callers look for, so they need no bounds
  // check of their own.
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

  // `place` counts from 0 and the message from 1. Only the first 120 characters of a long script
  // are quoted.
  [[noreturn]] void Fail(std::size_t place, const std::string& what) const {
    constexpr std::size_t kShown = 120;
    std::string shown(text_.substr(0, kShown));
    if (text_.size() > kShown) shown += "...";
    RaiseError(error::kIllegalFunctionCall, "screen script: " + what + " (at character " +
                                                std::to_string(place + 1) + " of \"" + shown + "\")");
  }

  // Takes exactly `count` digits and leaves the cursor behind them. The callers ask for two or
  // three, so the value stays at or below 999.
  int Digits(int count, const char* what) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      const char c = Peek();
      if (c < '0' || c > '9') {
        Fail(at_, std::string(what) + " needs " + std::to_string(count) + " digits" +
                      (c == '@' || c == '&' || c == '#' ? " (a placeholder was not filled in)" : ""));
      }
      value = value * 10 + (c - '0');
      ++at_;
    }
    return value;
  }

  // The text between "{" (at the cursor) and "}".
  std::string Braces(const char* what) {
    // Kept so that a missing "}" is reported at its "{". The first "}" ends the set, and blanks
    // inside it are kept.
    const std::size_t open = at_;
    ++at_;
    const std::size_t close = text_.find('}', at_);
    if (close == std::string_view::npos) Fail(open, std::string(what) + " has no closing \"}\"");
    std::string keys(text_.substr(at_, close - at_));
    at_ = close + 1;
    return keys;
  }

  void Commands(std::vector<ScriptCommand>& out) {
    // Read has already stepped over the "[", so it lies one character back.
    const std::size_t open = at_ - 1;
    for (;;) {
      if (AtEnd()) Fail(open, "\"[\" has no closing \"]\"");
      const std::size_t place = at_;
      const char c = text_[at_++];
      switch (c) {
        case ']':
          return;
        case 'W':
          out.push_back({ScriptOp::kWindow, Digits(2, "W (window)"), 0, {}});
          break;
        case 'M': {
          const int row = Digits(2, "M (cursor row)");
          const int col = Digits(2, "M (cursor column)");
          out.push_back({ScriptOp::kMove, row, col, {}});
          break;
        }
        case 'S':
          out.push_back({ScriptOp::kBlanks, Digits(2, "S (blanks)"), 0, {}});
          break;
        case 'C':
          out.push_back({ScriptOp::kClear, 0, 0, {}});
          break;
        case 'K':
        case 'Z':
          out.push_back({ScriptOp::kEraseLine, 0, 0, {}});
          break;
        case 'L':
          out.push_back({ScriptOp::kNormal, 0, 0, {}});
          break;
        case 'H':
          out.push_back({ScriptOp::kHighlight, 0, 0, {}});
          break;
        case 'B':
          out.push_back({ScriptOp::kWarning, 0, 0, {}});
          break;
        case 'R':
          out.push_back({ScriptOp::kNextRow, 0, 0, {}});
          break;
        default:
          // A forgotten "]" often ends up here and not at the end of the text: "[H<>" fails on the
          // "<".
          Fail(place, "unknown command letter \"" + std::string(1, c) + "\"");
      }
    }
  }

  void FieldList(ParsedScript& out) {
    if (Peek() == '>') {
      ++at_;
      out.end = FieldListEnd::kEmpty;
      return;
    }
    for (;;) {
      if (AtEnd()) Fail(at_, "the field list has no terminator (\">\" or \"!\")");
      const std::size_t place = at_;
      const char c = text_[at_];
      if (c == '>' || c == '!') {
        if (out.fields.empty()) Fail(place, "an empty field list is written \"<>\"");
        ++at_;
        out.end = c == '>' ? FieldListEnd::kInput : FieldListEnd::kDisplay;
        return;
      }
      if (kFieldTypeLetters.find(c) == std::string_view::npos) {
        Fail(place, "\"" + std::string(1, c) + "\" is not a field type letter (" + std::string(kFieldTypeLetters) + ")");
      }
      FieldItem item;
      item.type = c;
      ++at_;
      if (Peek() == '{') {
        item.has_keys = true;
        item.keys = Braces("field key set");
      }
      // The whole run is counted before any of it is read, because its length decides whether
      // there is a help number. The next type letter or the terminator ends the run.
      std::size_t digits = 0;
      while (at_ + digits < text_.size() && text_[at_ + digits] >= '0' && text_[at_ + digits] <= '9') ++digits;
      if (digits != 6 && digits != 9) {
        Fail(place, "field item \"" + std::string(1, c) + "\" has " + std::to_string(digits) +
                        " digits; it needs 6 (row, column, length) or 9 (and a help number)");
      }
      // The count above guarantees these digits, so the calls cannot fail. For example, 022025034
      // gives row 2, column 20, length 25 and help 34.
      item.row = Digits(2, "field row");
      item.column = Digits(2, "field column");
      item.length = Digits(2, "field length");
      if (digits == 9) item.help = Digits(3, "help number");
      out.fields.push_back(item);
    }
  }

  // Borrowed from the caller for the length of the parse; the result holds its own copies of the
  // text and key sets.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

ParsedScript ParseScript(std::string_view script) { return Reader(script).Read(); }

}  // namespace runtime
