// Whether this host has a terminfo description of a terminal type, asked
// without starting curses on it. Apart from terminal.cpp because <term.h>
// defines names (clear_screen, lines ...) that the console uses for its own.
#pragma once

namespace console::internal {

bool has_terminal_description(const char* type);

}  // namespace console::internal
