/*
 * Loads the description, frees it again and restores cur_term, so a running curses screen keeps
 * its terminal.
 */
#include "platform/console/terminfo_probe.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace console::internal {

bool has_terminal_description(const char* type) {
  TERMINAL* const before = cur_term;
  int error = 0;
  // Without &error, setupterm would print a message and exit the process on failure.
  if (setupterm(type, STDOUT_FILENO, &error) != OK) return false;
  del_curterm(cur_term);
  set_curterm(before);
  return true;
}

}  // namespace console::internal
