/*
 * Runs data entry on the screen: draws a script, lets the user edit its fields one at a time and
 * stores the values in the caller's variables. The public routines all lead to Input, which checks
 * the call, draws, and hands over to RunFieldList. That function makes a new FieldEditor for each
 * field visited and chooses the next field from the way the last one was left. An editor works on
 * a text buffer and writes to the variable only on leaving. The closing key and field number go
 * back in rt.LastKey, rt.InputKeyCode and rt.FieldCursor.
 */
#include "runtime/field_input.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "runtime/error_trap.h"
#include "runtime/key_bar.h"
#include "runtime/key_set.h"
#include "runtime/message_box.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

namespace key = console::key;

constexpr console::Attribute kEditingAttr = console::kAttrReverse;

// Characters of DOS file and directory names, with the path separators.
constexpr std::string_view kPathCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\\:._-$~!#%&'()@^{}";

// What else a single-field routine asks of its field.
struct InputRules {
  // Null means no restriction. The string is not copied, so it has to outlive the input.
  const std::string* choices = nullptr;  // every character must be one of these
  bool path = false;
};

// Where a field's characters stand on the screen.
struct FieldPlace {
  std::vector<ScreenPlace> cells;  // one per character of the field
  ScreenRect clip;
};

// A row or column of 0 in the item means the script's current position; other values count from
// the window's origin, like that position.
FieldPlace PlaceField(RunTimeShareBlock& rt, const ScriptState& at, const FieldItem& item, int length) {
  const WindowPlaces places = PlacesOf(WindowAt(rt, at.window));
  const int row = places.origin_row + (item.row == 0 ? at.row : item.row);
  const int col = places.origin_col + (item.column == 0 ? at.col : item.column);
  FieldPlace out;
  out.clip = places.inside;
  // A field sized by its value (length 00) wraps at the window's right edge,
  // each further row starting in the field's column.
  const int width = item.length == 0 ? std::max(1, places.inside.right - col + 1) : length;
  // With 10 columns left to the window's edge, a value of 25 characters takes rows of 10, 10 and
  // 5. A field of fixed length has its own length as width and so stays on one row.
  for (int i = 0; i < length; ++i) out.cells.push_back({row + i / width, col + i % width});
  return out;
}

// Stops at the shorter of cells and text and does not erase what is left over, which is why Show
// pads its text to the field's length.
void DrawCells(const FieldPlace& place, std::string_view text, console::Attribute attr) {
  for (std::size_t i = 0; i < place.cells.size() && i < text.size(); ++i) {
    PutCellClipped(place.cells[i].row, place.cells[i].col, static_cast<std::uint8_t>(text[i]), attr, place.clip);
  }
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Next and previous end the whole list only at its last or first field; out ends it from any
// field.
enum class Leave { kNext, kPrevious, kOut };

struct FieldEnd {
  int key;
  Leave leave;
};

// Edits one field until a key moves off it; stores the value on the way out
// unless the key was Escape.
class FieldEditor {
 public:
  FieldEditor(RunTimeShareBlock& rt, const FieldItem& item, const FieldRef& value, const FieldPlace& place,
              int length, const KeySet* keys, const InputRules& rules, console::Attribute list_attr)
      : rt_(rt),
        item_(item),
        rule_(RuleOf(item.type)),
        value_(value),
        place_(place),
        length_(length),
        keys_(keys),
        rules_(rules),
        list_attr_(list_attr) {}

  FieldEnd Run() {
    buffer_ = EditText(item_, value_, length_);
    // Numbers start with the cursor behind their digits; the first character
    // typed (before any cursor key) replaces a number or date as a whole.
    pos_ = IsNumber() ? static_cast<int>(buffer_.size()) : 0;
    DrawKeyBar(rt_, keys_);
    for (;;) {
      Show();
      const int k = console::read_key();
      // This comes before the key is handled, so that a message the same key brings up is not
      // overwritten by the bar.
      if (rt_.screen.key_bar_message) DrawKeyBar(rt_, keys_);
      if (std::optional<FieldEnd> end = Handle(k)) {
        // Function keys store the value too; only Escape skips it. When the value is refused, the
        // loop goes on with the buffer as typed, so the user can correct it.
        if (end->key != key::kEscape) {
          if (std::optional<std::string> problem = Store()) {
            ShowInputMessage(rt_, *problem);
            continue;
          }
        }
        console::set_cursor_shape(console::CursorShape::kUnderline);
        // Draws from the variable, not the buffer: after Escape this puts the old value back on
        // the screen.
        DrawCells(place_, DisplayText(item_, value_, length_), list_attr_);
        return *end;
      }
    }
  }

 private:
  bool Fixed() const {
    return rule_.kind == FieldKind::kText || rule_.kind == FieldKind::kYesNo || rule_.kind == FieldKind::kPressEnter;
  }
  bool IsDate() const { return rule_.kind == FieldKind::kDate; }
  bool IsNumber() const { return rule_.kind == FieldKind::kNumber || rule_.kind == FieldKind::kWhole; }
  int Last() const { return std::max(0, static_cast<int>(buffer_.size()) - 1); }
  // Places 2 and 5 of "MM/DD/YY" hold the slashes, which the cursor must skip.
  static bool DatePlace(int p) { return p != 2 && p != 5; }

  void Show() {
    std::string shown = buffer_;
    if (rule_.kind == FieldKind::kPressEnter) shown.assign(shown.size(), ' ');  // typed, never shown
    shown.resize(static_cast<std::size_t>(length_), ' ');
    DrawCells(place_, shown, rule_.kind == FieldKind::kPressEnter ? list_attr_ : kEditingAttr);
    // A field without cells has no place for the cursor, and the clamp below would get an upper
    // limit under its lower one.
    if (place_.cells.empty()) return;
    // In a full number field the cursor stands behind the last digit, outside the cells: with 5
    // digits in 5 cells, position 5 is shown on cell 4.
    const int at = std::clamp(pos_, 0, static_cast<int>(place_.cells.size()) - 1);
    SetScriptCursor(rt_, place_.cells[static_cast<std::size_t>(at)]);
    console::set_cursor_shape(insert_ ? console::CursorShape::kLarge : console::CursorShape::kUnderline);
  }

  std::optional<std::string> Store() {
    if (rules_.choices) {
      // Typed characters were checked already, but the proposed text may hold others. Blanks count
      // as well, so a field left partly blank passes only if the blank is one of the choices.
      for (char c : buffer_) {
        if (rules_.choices->find(c) == std::string::npos) return ChoiceMessage();
      }
    }
    return StoreEditText(item_, buffer_, length_, value_);
  }

  std::string ChoiceMessage() const {
    std::string shown;
    for (char c : *rules_.choices) {
      if (!shown.empty()) shown += ", ";
      shown += c == ' ' ? std::string("blank") : std::string(1, c);
    }
    return "Please type one of: " + shown + ".";
  }

  // Returns nothing while the key keeps the user in the field, and otherwise the key with the
  // direction in which it leaves.
  std::optional<FieldEnd> Handle(int k) {
    switch (k) {
      case key::kEnter:
      case key::kTab:
      case key::kDown:
        return FieldEnd{k, Leave::kNext};
      case key::kUp:
      case key::kShiftTab:
        return FieldEnd{k, Leave::kPrevious};
      case key::kEscape:
        return FieldEnd{k, Leave::kOut};
      case key::kLeft:
        Move(-1);
        return std::nullopt;
      case key::kRight:
        Move(+1);
        return std::nullopt;
      case key::kHome:
        pos_ = 0;
        touched_ = true;
        return std::nullopt;
      case key::kEnd:
        End();
        return std::nullopt;
      case key::kIns:
        if (Fixed()) {
          insert_ = !insert_;
          touched_ = true;  // editing the proposed text, not replacing it
        }
        return std::nullopt;
      case key::kBackspace:
        Backspace();
        return std::nullopt;
      case key::kDel:
        Delete();
        return std::nullopt;
      case key::kCtrlEnd:
        ClearToEnd();
        return std::nullopt;
      default:
        break;
    }
    if (IsFunctionKey(k)) {
      // Without a key set every function key leaves the field; with one, only the listed keys do
      // and the others are ignored.
      const bool listed = keys_ ? keys_->contains(k) : true;
      // F1 shows help unless a key set lists it explicitly. The test needs both parts, since
      // listed is also true when there is no set.
      if (k == key::kF1 && !(keys_ && listed)) {
        ShowHelpEntry(rt_, item_.help);
        return std::nullopt;
      }
      if (listed) return FieldEnd{k, Leave::kOut};
      return std::nullopt;
    }
    if (k >= 32 && k <= 255) Type(static_cast<char>(k));
    return std::nullopt;
  }

  void Move(int step) {
    touched_ = true;
    if (IsDate()) {
      // From place 1 a step right passes the slash at 2 and lands on 3; a step beyond either end
      // leaves the cursor where it is.
      int p = pos_ + step;
      while (p >= 0 && p <= 7 && !DatePlace(p)) p += step;
      if (p >= 0 && p <= 7) pos_ = p;
      return;
    }
    // A number's cursor may stand one past its last digit, where the next one is added; a text's
    // cursor stays on a character.
    const int limit = IsNumber() ? static_cast<int>(buffer_.size()) : Last();
    pos_ = std::clamp(pos_ + step, 0, limit);
  }

  void End() {
    touched_ = true;
    if (IsDate()) {
      pos_ = 7;
    } else if (IsNumber()) {
      pos_ = static_cast<int>(buffer_.size());
    } else {
      const std::size_t last = buffer_.find_last_not_of(' ');
      // In "AB   " the cursor goes to 2, the first free place; in a full "ABCDE" it stays on the
      // last character, 4.
      pos_ = last == std::string::npos ? 0 : std::min(Last(), static_cast<int>(last) + 1);
    }
  }

  void Backspace() {
    if (IsDate()) {
      // Blanks the place instead of erasing it, because the date buffer must keep its 8 characters
      // and its slashes.
      Move(-1);
      buffer_[static_cast<std::size_t>(pos_)] = ' ';
    } else if (IsNumber()) {
      if (pos_ == 0) return;
      buffer_.erase(static_cast<std::size_t>(--pos_), 1);
    } else if (Fixed() && pos_ > 0) {
      --pos_;
      Delete();
    }
    touched_ = true;
  }

  void Delete() {
    touched_ = true;
    if (IsDate()) {
      buffer_[static_cast<std::size_t>(pos_)] = ' ';
    } else if (IsNumber()) {
      if (pos_ < static_cast<int>(buffer_.size())) buffer_.erase(static_cast<std::size_t>(pos_), 1);
    } else if (Fixed() && !buffer_.empty()) {
      // A blank at the end makes up for the erased character, so the length stays the same: "ABC
      // " at 1 becomes "AC   ".
      buffer_.erase(static_cast<std::size_t>(pos_), 1);
      buffer_.push_back(' ');
    }
  }

  void ClearToEnd() {
    touched_ = true;
    if (IsDate()) {
      for (int p = pos_; p <= 7; ++p) {
        if (DatePlace(p)) buffer_[static_cast<std::size_t>(p)] = ' ';
      }
    } else if (IsNumber()) {
      buffer_.resize(static_cast<std::size_t>(pos_));
    } else if (Fixed()) {
      for (std::size_t i = static_cast<std::size_t>(pos_); i < buffer_.size(); ++i) buffer_[i] = ' ';
    }
  }

  void Refuse(const std::string& why) { ShowInputMessage(rt_, why); }

  void Type(char typed) {
    char c = typed;
    // Capitals come first, since the path characters and the choices are compared as they stand; a
    // typed "a" is looked up as "A".
    if (rule_.upper_case || rules_.path) c = Upper(c);
    if (rules_.path && kPathCharacters.find(c) == std::string_view::npos) {
      Refuse("A path holds letters, digits and \\ : . _ - $ only.");
      return;
    }
    // Path fields have passed their own character test and skip the field type's. Kinds without a
    // message below drop the character silently.
    if (!rules_.path && !TypableInField(rule_, static_cast<unsigned char>(c))) {
      if (rule_.kind == FieldKind::kYesNo) {
        Refuse("Please answer Y or N.");
      } else if (rule_.kind == FieldKind::kDate) {
        Refuse("Type the date as MM/DD/YY.");
      } else if (IsNumber()) {
        Refuse("Please type a number.");
      }
      return;
    }
    if (rules_.choices && rules_.choices->find(c) == std::string::npos) {
      Refuse(ChoiceMessage());
      return;
    }
    if (rule_.kind == FieldKind::kYesNo) {
      buffer_ = std::string(1, c);
    } else if (IsDate()) {
      TypeDate(c);
    } else if (IsNumber()) {
      TypeNumber(c);
    } else {
      TypeText(c);
    }
    // A character refused by the checks above returns earlier and leaves this unset, so the next
    // one typed still replaces the proposed value.
    touched_ = true;
  }

  void TypeText(char c) {
    if (buffer_.empty()) return;
    // A character typed before any cursor key starts a new entry, as in
    // dates and numbers: the proposed text does not keep its tail.
    if (!touched_) {
      buffer_.assign(buffer_.size(), ' ');
      pos_ = 0;
    }
    if (insert_) {
      // Inserting needs a blank in the last place to give up: "AB  " with X at 1 becomes "AXB ",
      // while "ABCD" is full even if the cursor is at its start.
      if (buffer_.back() != ' ') {
        Refuse("The field is full.");
        return;
      }
      buffer_.pop_back();
      buffer_.insert(static_cast<std::size_t>(pos_), 1, c);
    } else {
      buffer_[static_cast<std::size_t>(pos_)] = c;
    }
    // The cursor stops on the last place, so in overwrite mode further typing replaces that
    // character.
    pos_ = std::min(pos_ + 1, Last());
  }

  void TypeDate(char c) {
    if (!touched_) {
      buffer_ = "  /  /  ";
      pos_ = 0;
    }
    buffer_[static_cast<std::size_t>(pos_)] = c;
    if (pos_ < 7) Move(+1);
  }

  void TypeNumber(char c) {
    if (!touched_) {
      buffer_.clear();
      pos_ = 0;
    }
    const std::size_t point = buffer_.find('.');
    if (c == '-' && (pos_ != 0 || buffer_.find('-') != std::string::npos)) {
      Refuse("The minus sign goes in front of the number.");
      return;
    }
    if (c == '.' && point != std::string::npos) return;
    // Sign and point count towards the length like digits.
    if (static_cast<int>(buffer_.size()) >= length_) {
      Refuse("The field is full.");
      return;
    }
    // The limit holds only for digits typed behind the point. With 2 decimals allowed, "12.34" has
    // 5 - 2 - 1 = 2 of them and takes no more there, but a digit in front of the point is still
    // accepted. A negative limit turns the check off.
    if (c >= '0' && c <= '9' && point != std::string::npos && static_cast<std::size_t>(pos_) > point &&
        rule_.decimals >= 0 && static_cast<int>(buffer_.size() - point - 1) >= rule_.decimals) {
      Refuse("At most " + std::to_string(rule_.decimals) + " decimals, please.");
      return;
    }
    buffer_.insert(static_cast<std::size_t>(pos_), 1, c);
    ++pos_;
  }

  RunTimeShareBlock& rt_;
  // The item, value, place and rules are held by reference, so the editor must not outlive the
  // caller's lists.
  const FieldItem& item_;
  const FieldRule& rule_;
  const FieldRef& value_;
  const FieldPlace& place_;
  const int length_;
  const KeySet* keys_;
  const InputRules& rules_;
  const console::Attribute list_attr_;
  std::string buffer_;
  int pos_ = 0;
  bool insert_ = false;
  // False until the user types, deletes or moves the cursor; while it is false, a typed character
  // starts a new entry.
  bool touched_ = false;
};

// All fields are drawn with their present values before any is edited. A script whose list does
// not end in input stops there and serves as a display only.
void RunFieldList(RunTimeShareBlock& rt, const DrawnScript& drawn, std::span<const FieldRef> values,
                  const InputRules& rules) {
  const ParsedScript& parsed = drawn.parsed;
  const console::Attribute attr = drawn.at_fields.attribute();
  std::vector<int> lengths;
  std::vector<FieldPlace> places;
  for (std::size_t i = 0; i < parsed.fields.size(); ++i) {
    lengths.push_back(FieldLength(parsed.fields[i], values[i]));
    places.push_back(PlaceField(rt, drawn.at_fields, parsed.fields[i], lengths.back()));
    DrawCells(places.back(), DisplayText(parsed.fields[i], values[i], lengths.back()), attr);
  }
  if (parsed.end != FieldListEnd::kInput || parsed.fields.empty()) return;

  std::optional<KeySet> leading;
  if (parsed.has_leading_keys) leading = ParseKeySet(parsed.leading_keys);
  std::vector<std::optional<KeySet>> keys;
  for (const FieldItem& f : parsed.fields) {
    // A field's own keys replace the leading ones entirely; the two are not merged.
    keys.push_back(f.has_keys ? std::optional<KeySet>(ParseKeySet(f.keys)) : leading);
  }

  const int n = static_cast<int>(parsed.fields.size());
  // FieldCursor counts from 1 and is forced into range: with 4 fields, 0 starts at the first and 9
  // at the fourth.
  int i = std::clamp<int>(rt.FieldCursor, 1, n) - 1;
  console::set_cursor_visible(true);
  for (;;) {
    const auto at = static_cast<std::size_t>(i);
    // The editor gets references into these vectors, which are complete by now and no longer grow,
    // so the references stay valid.
    FieldEditor editor(rt, parsed.fields[at], values[at], places[at], lengths[at], keys[at] ? &*keys[at] : nullptr,
                       rules, attr);
    const FieldEnd end = editor.Run();
    if (end.leave == Leave::kNext && i + 1 < n) {
      ++i;
      continue;
    }
    if (end.leave == Leave::kPrevious && i > 0) {
      --i;
      continue;
    }
    rt.FieldCursor = static_cast<std::int16_t>(i + 1);
    rt.LastKey = static_cast<std::int16_t>(end.key);
    // 0 tells the caller that the list was finished in the normal way, past its last field.
    // LastKey holds the actual key in either case, and FieldCursor the field where a later call
    // will resume.
    rt.InputKeyCode = end.leave == Leave::kNext ? 0 : static_cast<std::int16_t>(end.key);
    break;
  }
  DrawKeyBar(rt);
}

void CheckValues(const ParsedScript& parsed, std::span<const FieldRef> values) {
  // RunFieldList indexes the values by field number without a check of its own, so the counts must
  // agree here.
  if (values.size() != parsed.fields.size()) {
    RaiseError(error::kIllegalFunctionCall, "the field list has " + std::to_string(parsed.fields.size()) +
                                                " fields but " + std::to_string(values.size()) +
                                                " values were given");
  }
  for (std::size_t i = 0; i < values.size(); ++i) CheckFieldValue(parsed.fields[i], values[i], static_cast<int>(i + 1));
}

void Input(RunTimeShareBlock& rt, std::string_view script, std::span<const FieldRef> values, const InputRules& rules,
           int window = kWorkArea) {
  // Everything that can be wrong with the call is found before drawing.
  const ParsedScript parsed = ParseScript(script);
  CheckValues(parsed, values);
  // The result is dropped: parsing here lets a bad key list fail before the screen changes, and
  // RunFieldList parses it again for use.
  if (parsed.has_leading_keys) ParseKeySet(parsed.leading_keys);
  for (const FieldItem& f : parsed.fields) {
    if (f.has_keys) ParseKeySet(f.keys);
  }
  const DrawnScript drawn = DrawScript(rt, script, window);
  RunFieldList(rt, drawn, values, rules);
}

void SingleField(RunTimeShareBlock& rt, const FieldRef& value, const InputRules& rules) {
  const std::string script = ScriptFromVar(rt);
  const ParsedScript parsed = ParseScript(script);
  if (parsed.fields.size() != 1) {
    RaiseError(error::kIllegalFunctionCall, "a single-field input needs a script with one field; \"" +
                                                script.substr(0, parsed.length) + "\" has " +
                                                std::to_string(parsed.fields.size()));
  }
  // Without this, the field number left by an earlier list would still stand here; a single field
  // is always number 1.
  rt.FieldCursor = 1;
  const FieldRef values[] = {value};
  Input(rt, script, values, rules);
}

}  // namespace

void FieldListInput(RunTimeShareBlock& rt, std::string_view script, std::span<const FieldRef> values) {
  Input(rt, script, values, {});
}

void FieldListInput(RunTimeShareBlock& rt, std::string_view script, std::initializer_list<FieldRef> values) {
  FieldListInput(rt, script, std::span<const FieldRef>(values.begin(), values.size()));
}

void FieldListInputInWindow(RunTimeShareBlock& rt, int window, std::string_view script,
                            std::span<const FieldRef> values) {
  WindowAt(rt, window);
  Input(rt, script, values, {}, window);
}

void InputTextField(RunTimeShareBlock& rt) {
  InputRules rules;
  // With any value other than 1 the pointer stays null and FieldChoices is ignored.
  if (rt.FieldChoiceCheck == 1) rules.choices = &rt.FieldChoices;
  SingleField(rt, &rt.FieldText, rules);
}

void InputAmountField(RunTimeShareBlock& rt) { SingleField(rt, &rt.FieldAmount, {}); }

void InputDateNumberField(RunTimeShareBlock& rt) { SingleField(rt, &rt.FieldValue, {}); }

void InputYesNoField(RunTimeShareBlock& rt) { SingleField(rt, &rt.YesNoAnswer, {}); }

void PathField(RunTimeShareBlock& rt) {
  InputRules rules;
  rules.path = true;
  SingleField(rt, &rt.FieldText, rules);
}

// The field comes from the script that SingleField takes from the share block, so the caller has
// to set it before this call; the answer is left in rt.YesNoAnswer.
void YesNoWindow(RunTimeShareBlock& rt, std::string_view spec) {
  std::int16_t result = 0;
  PopupWindowOpen(rt, spec, result);
  const int number = ParseWindowSpec(spec).number;
  try {
    InputYesNoField(rt);
  } catch (...) {
    // Closes the window before the error travels on, so that the menu behind a trap does not start
    // with the popup still open.
    PopupWindowClose(rt, number);
    throw;
  }
  PopupWindowClose(rt, number);
}

}  // namespace runtime
