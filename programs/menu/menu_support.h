// What MENU.RTM and the stand-ins for the sibling programs share: the
// start-up of a program of the suite, the message box with the press-Enter
// prompt.

#ifndef HTA_PROGRAMS_MENU_MENU_SUPPORT_H_
#define HTA_PROGRAMS_MENU_MENU_SUPPORT_H_

#include <string>
#include <string_view>

#include "runtime/share_block.h"

namespace menu {

// Sets up the share block of a program started by the suite: the common
// strings, the key-code table, the session and its installation settings,
// the help files, the console (ScreenInit) and the chain hooks that hand the
// terminal to the next program. A program started outside a session (or one
// whose settings cannot be read) gets a message on the standard error stream
// and exit status 2, since it could find none of its files.
void StartProgram(runtime::RunTimeShareBlock& rt, std::string_view help_name, std::string_view error_name);

// The message box: no code, `text`, the press-Enter prompt.
void ShowMessage(runtime::RunTimeShareBlock& rt, std::string_view text);

// The chain every menu ends in is the suite's (shared/suite_conventions.h).

// Ends the program: closes the files and the console.
[[noreturn]] void EndOfProgram(runtime::RunTimeShareBlock& rt, int status = 0);

}  // namespace menu

#endif  // HTA_PROGRAMS_MENU_MENU_SUPPORT_H_
