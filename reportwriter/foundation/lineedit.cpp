#include "reportwriter/foundation/lineedit.h"

#include "reportwriter/foundation/amount.h"
#include "reportwriter/foundation/rwconsole.h"

int resolved_input_kind(int input_kind, int entry_mode_word) {
  if (input_kind == kInputByEntryMode) return entry_mode_word != 0 ? kInputNumeric : kInputText;
  return input_kind == kInputNumeric ? kInputNumeric : kInputText;
}

namespace {

using console::rw_key::kDel;
using console::rw_key::kIns;
using console::rw_key::kLeft;
using console::rw_key::kRight;

bool printable(int key) { return key >= 0x20 && key <= 0xFF && key != 0x7F; }

struct editor {
  entry_field field;
  bool hidden = false;
  int kind = kInputText;
  int entry_mode_word = 0;
  std::string buffer;  // exactly the field's length, blank-padded
  int index = 0;
  bool insert = false;

  int length() const { return field.maximum_length; }

  void show_cell(int i, char c) const {
    write_chars_at(field.row, field.column + i, kColourEditing, &c, 1);
  }

  // Cells from `from` to the end of the field. Never called for a hidden
  // entry, whose characters only ever show as "*".
  void show(int from) const {
    for (int i = from; i < length(); ++i) show_cell(i, buffer[static_cast<std::size_t>(i)]);
  }

  // A decimal point that stays in the field once the key is typed: any but
  // the one typed over, or in insert mode the one pushed off the end. (The
  // field's contents decide, so that a point removed in any way may be
  // typed again, and a kept text's point counts.)
  bool point_elsewhere(char point) const {
    const int replaced = insert ? length() - 1 : index;
    for (int i = 0; i < length(); ++i) {
      if (buffer[static_cast<std::size_t>(i)] == point && i != replaced) return true;
    }
    return false;
  }

  bool point_before_cursor(char point) const {
    for (int i = 0; i < index; ++i) {
      if (buffer[static_cast<std::size_t>(i)] == point) return true;
    }
    return false;
  }

  bool accepts(int key) const {
    if (!printable(key) || index > length() - 1) return false;
    if (kind != kInputNumeric) return true;
    const NumberFormat& format = configured_number_format();
    const char c = static_cast<char>(key);
    if (c >= '0' && c <= '9') return true;
    if (c == '-' || c == '+') return index == 0 || entry_mode_word == 1;
    if (c == format.decimal_point) return !point_elsewhere(format.decimal_point);
    if (c == format.group_separator) return !point_before_cursor(format.decimal_point);
    return c == '/' || c == ':';
  }

  void set_insert(bool on) {
    insert = on;
    set_cursor_shape(on ? kCursorLarge : kCursorUnderline);
  }

  void type(int key) {
    const auto at = static_cast<std::size_t>(index);
    if (insert) {
      buffer.insert(at, 1, static_cast<char>(key));
      buffer.resize(static_cast<std::size_t>(length()));
      show(index);
    } else {
      buffer[at] = static_cast<char>(key);
      show_cell(index, hidden ? '*' : static_cast<char>(key));
    }
    ++index;
  }

  void remove_at_cursor() {
    if (index >= length()) return;
    buffer.erase(static_cast<std::size_t>(index), 1);
    buffer.push_back(' ');
    show(index);
  }
};

}  // namespace

int edit_text_field(screen_library& lib, const entry_field& field, std::string& text, bool keep,
                    int flags) {
  // The field is copied: a prompt or help screen loaded below replaces the
  // current screen, which may be where the caller's field lives.
  editor e;
  e.field = field;
  e.hidden = (flags & kEditHidden) != 0;
  e.kind = resolved_input_kind(field.input_kind, lib.entry_mode_word);
  e.entry_mode_word = lib.entry_mode_word;

  if (e.field.prompt_screen != 0) show_screen(lib, e.field.prompt_screen);

  const int length = e.length();
  if (keep) {
    if (static_cast<int>(text.size()) > length) return kEditTooLong;
    write_text_at(e.field.row, e.field.column, kColourNormalText,
                  e.hidden ? std::string(text.size(), '*') : text);
  } else {
    text.clear();
  }
  e.buffer = text;
  e.buffer.resize(static_cast<std::size_t>(length), ' ');
  recolour_cells(e.field.row, e.field.column, length, kColourEditing);
  e.set_insert(false);

  int result = 0;
  while (result == 0) {
    set_cursor(e.field.row, e.field.column + e.index);
    const int key = read_key_code();
    if (key == kKeyEnter) {
      result = kEditEntered;
    } else if (key == kKeyEscape) {
      result = kEditEscape;
    } else if (key == console_settings().help_key) {
      if (e.field.help_page != 0) show_help_pages(lib, e.field.help_page);
    } else if (key == kLeft) {
      if (e.index > 0) --e.index;
    } else if (key == kRight) {
      if (e.index < length - 1) ++e.index;
    } else if (key == kKeyBackspace) {
      if (e.index > 0) --e.index;
      if (e.index < length) {
        e.buffer[static_cast<std::size_t>(e.index)] = ' ';
        e.show_cell(e.index, ' ');
      }
    } else if (key == kIns) {
      if (!e.hidden) e.set_insert(!e.insert);
    } else if (key == kDel) {
      if (!e.hidden) {
        e.set_insert(false);
        e.remove_at_cursor();
      }
    } else if (e.accepts(key)) {
      e.type(key);
    }
  }

  e.set_insert(false);
  if ((flags & kEditCutAtCursor) != 0) {
    text = e.buffer.substr(0, static_cast<std::size_t>(e.index));
  } else {
    const std::size_t last = e.buffer.find_last_not_of(' ');
    text = last == std::string::npos ? std::string() : e.buffer.substr(0, last + 1);
  }
  recolour_cells(e.field.row, e.field.column, length, kColourNormalText);
  return result;
}
