// The terminal of the session, as the user's shell had it before hta started
// the programs, and given back to the shell when they end.
#pragma once

#include <termios.h>

namespace hta {

struct TerminalModes {
  bool saved = false;  // standard input is a terminal and its modes were read
  termios modes{};
};

TerminalModes SaveTerminal();

// A program of the session that ended without giving the terminal back
// (killed, or gone without its clean-up) leaves it raw, without echo and on
// the program's screen: the shell the user returns to would take no command.
// Then the modes `before` come back and the screen is left as the programs
// leave it (normal looks, the cursor shown, the terminal's full-screen mode
// ended). A terminal the programs gave back is left alone, unless
// `program_killed`.
void GiveTerminalBack(const TerminalModes& before, bool program_killed);

}  // namespace hta
