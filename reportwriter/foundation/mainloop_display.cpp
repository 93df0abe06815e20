// The program's rw_display: the numbered screens of the screen library and
// the report writer's console.

#include "reportwriter/foundation/lineedit.h"
#include "reportwriter/foundation/mainloop.h"
#include "reportwriter/foundation/rwconsole.h"

namespace {

// Adapts the screen library and the console to rw_display. Where a member shares its name with the
// free function it forwards to, the leading :: is needed: without it the lookup would stop at the
// member and never reach the global function.
class ConsoleDisplay : public rw_display {
 public:
  explicit ConsoleDisplay(screen_library& lib) : lib_(lib) {}

  void show_screen(int n) override { ::show_screen(lib_, n); }
  int screen_choice_from(int n, int start, bool repaint) override {
    return ::screen_choice(lib_, n, start, repaint);
  }
  // An answer other than kEditEntered becomes kScreenEscape and leaves *text untouched. Otherwise
  // the field is copied out first and the copy trimmed, so the library's own text keeps its
  // padding: "AB  " comes back as "AB", and a field of blanks as an empty string that still counts
  // as entered.
  int screen_entry(int n, std::string* text) override {
    const int r = ::screen_text_entry(lib_, n, false, 0);
    if (r != kEditEntered) return kScreenEscape;
    *text = lib_.entry_text;
    while (!text->empty() && (text->back() == ' ' || text->back() == '\0')) text->pop_back();
    return kScreenTextEntered;
  }
  int answer_word() override { return lib_.answer_word; }
  void put_screen_field(int n, int value, std::string_view text) override {
    ::put_screen_field(lib_, n, value, text);
  }
  screen_rect_block screen_rect(int n) override {
    screen_rect_block rect;
    ::screen_rect(lib_, n, rect);
    return rect;
  }
  int save_rect(const screen_rect_block& r, std::uint8_t* buffer, int capacity) override {
    return save_screen_rect(r.row1, r.col1, r.row2, r.col2, buffer, capacity);
  }
  void restore_rect(const screen_rect_block& r, const std::uint8_t* buffer, int length) override {
    restore_screen_rect(r.row1, r.col1, r.row2, r.col2, buffer, length);
  }
  void discard_keys() override { ::discard_keys(); }
  int read_key() override { return read_key_code(); }
  int key_if_ready() override { return ::key_if_ready(); }
  void set_cursor(int row, int col) override { ::set_cursor(row, col); }
  void tty_write(std::string_view text) override { tty_write_text(text); }
  void clear_screen() override { ::clear_screen(); }
  void console_stop(bool keep_screen) override {
    ::console_stop(keep_screen ? console::Leave::kKeepScreen : console::Leave::kClearScreen);
  }

 private:
  // Held by reference, so the library must outlive this display.
  screen_library& lib_;
};

}  // namespace

// The caller owns the display but must keep lib alive as long as it.
std::unique_ptr<rw_display> make_console_display(screen_library& lib) {
  return std::make_unique<ConsoleDisplay>(lib);
}
