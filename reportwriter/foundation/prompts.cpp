/*
 * Shows the program's short messages and questions through the display in rw_program. Messages
 * that need an acknowledgement end in pause_for_key, while batch runs skip the wait after a file
 * error and the lock question.
 */
#include "reportwriter/foundation/prompts.h"

#include <new>
#include <string>
#include <vector>

#include "reportwriter/foundation/rwconsole.h"
#include "reportwriter/foundation/textutil.h"

namespace {

constexpr int kFileErrorNameLength = 75;

}  // namespace

int pause_for_key(rw_program& p) {
  rw_display& d = *p.display;
  d.show_screen(kScreenPause);
  d.set_cursor(23, 79);
  // Drops keys typed ahead, so that an earlier keystroke cannot dismiss the message unread.
  d.discard_keys();
  return d.read_key();
}

void show_no_memory(rw_program& p) {
  p.display->show_screen(kScreenNoMemory);
  pause_for_key(p);
}

void show_file_error(rw_program& p, std::string_view name, int code) {
  rw_display& d = *p.display;
  d.show_screen(kScreenFileError);
  std::string shown(name.substr(0, kFileErrorNameLength));
  // For a name of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text
  // is erased.
  shown.erase(shown.find_last_not_of(' ') + 1);
  d.put_screen_field(kScreenFileError, 0, shown);
  char digits[12];
  int_to_text(static_cast<std::int16_t>(code), digits, 4);
  d.put_screen_field(kScreenFileError, 1, digits);
  if (!p.batch_flag) pause_for_key(p);
}

int escape_pressed(rw_program& p) { return p.display->key_if_ready() == kKeyEscape ? 1 : 0; }

int lock_wait_prompt(rw_program& p) {
  // A batch run gets no question: Escape gives -1, the same result as answer 1 on the screen, and
  // otherwise the result is 0.
  if (p.batch_flag) return escape_pressed(p) ? -1 : 0;
  rw_display& d = *p.display;
  const screen_rect_block rect = d.screen_rect(kScreenLockWait);
  std::vector<std::uint8_t> saved;
  try {
    saved.resize(rect.save_size);
  } catch (const std::bad_alloc&) {
    internal_error(p, -10, -10);
  }
  // Must come before the prompt is drawn, as these are the cells put back at the end.
  const int length = d.save_rect(rect, saved.data(), static_cast<int>(saved.size()));
  d.show_screen(kScreenLockWait);
  // Four characters and the closing NUL.
  char count[5] = {};
  unsigned_to_padded_text(static_cast<std::uint16_t>(p.dos->retry.count), count, 4, ' ');
  d.put_screen_field(kScreenLockWaitCount, 0, count);

  int result;
  for (;;) {
    d.discard_keys();
    // Leaving the screen is no answer: the question is put again until the answer is 0 or 1.
    if (d.screen_choice(kScreenLockWait, false) == kLeave) continue;
    const int answer = d.answer_word();
    if (answer == 1) {
      result = -1;
      break;
    }
    if (answer == 0) {
      result = 0;
      break;
    }
  }
  d.restore_rect(rect, saved.data(), length);
  return result;
}

void show_build_options(rw_program& p) {
  rw_display& d = *p.display;
  d.set_cursor(23, 0);
  d.tty_write("\n\r");
  d.tty_write("Multi-user; ");
  d.tty_write("C-TREE; ");
  d.tty_write("Lotus; ");
  d.tty_write("\n\rPress Enter to continue.");
  d.read_key();
}
