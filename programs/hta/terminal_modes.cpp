/*
 * Reads the modes of standard input into a value the caller keeps, and later compares the terminal
 * with it to decide whether to write them back and reset the screen.
 */
#include "programs/hta/terminal_modes.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>

namespace hta {

TerminalModes SaveTerminal() {
  TerminalModes t;
  t.saved = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &t.modes) == 0;
  return t;
}

void GiveTerminalBack(const TerminalModes& before, bool program_killed) {
  if (!before.saved) return;
  termios now{};
  // Modes that cannot be read count as changed. Control characters and line speed are not
  // compared.
  const bool changed = tcgetattr(STDIN_FILENO, &now) != 0 || now.c_lflag != before.modes.c_lflag ||
                       now.c_iflag != before.modes.c_iflag || now.c_oflag != before.modes.c_oflag;
  if (!changed && !program_killed) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &before.modes);
  int error = 0;
  // With an error pointer given, setupterm returns on failure instead of ending the process.
  if (isatty(STDOUT_FILENO) == 0 || setupterm(nullptr, STDOUT_FILENO, &error) != OK) return;
  for (const char* capability : {"sgr0", "cnorm", "rmcup"}) {
    const char* text = tigetstr(capability);
    // tigetstr gives null for an absent capability and -1 for a name that is not a string
    // capability.
    if (text != nullptr && text != reinterpret_cast<const char*>(-1)) std::fputs(text, stdout);
  }
  std::fflush(stdout);
  del_curterm(cur_term);
}

}  // namespace hta
