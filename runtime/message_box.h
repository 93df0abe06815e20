// The message box, the help window and the standard prompt tails.
//
// ShowMessageBox shows a framed box above the key bar with the message and
// its prompt, waits for the prompt's answer and puts the screen back:
//   - MessageCode: a number ("011") looked up in the error-message file
//     (ErrorFileName, as SetHelpFiles names it; message_file.h), or empty;
//     a number that cannot be found shows a line saying so instead;
//   - MessageText: the text shown when there is no number, or shown after
//     the numbered text when there is one; a CR or LF breaks the line, long
//     lines are broken between words;
//   - MessagePrompt: the prompt line as the tail of a script. The box puts
//     "[M" and the prompt row in front, so "03K][H]PRESS ◄──┘ TO CONTINUE<I003601>"
//     completes a cursor command at column 03. Its field list holds one
//     field, I (press Enter) or Y (answer in YesNoAnswer, starting from the
//     value there); an empty prompt is the Enter prompt.
// LastKey and InputKeyCode are set as by the input routines; FieldCursor
// and the script cursor are as they were before.
//
// The help key (F1 in a field or a menu) shows entry `help` of the help
// file (HelpFileName) in a window with the title " Help ", scrolled with
// Up, Down, PgUp and PgDn, closed with Enter or Escape.

#ifndef HTA_RUNTIME_MESSAGE_BOX_H_
#define HTA_RUNTIME_MESSAGE_BOX_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/cp437.h"

namespace runtime {

struct RunTimeShareBlock;

// The four standard prompt tails (CP437).
inline constexpr auto kEnterPrompt = console::cp437("03K][H]PRESS ◄──┘ TO CONTINUE<I003601>");
inline constexpr auto kYesNoPrompt = console::cp437("03K][H]CONTINUE - Y/N:<Y001901>");
inline constexpr auto kEnterPromptOpen = console::cp437("03K][H]PRESS ◄──┘ TO CONTINUE<I003601");
inline constexpr auto kYesNoPromptOpen = console::cp437("03K][H]CONTINUE - Y/N:<Y001901");

// The start-up strings every module sets: HandOverBlock := 128 blanks;
// NotFoundText := " not found. "; InUseText := " in use by another
// program."; the four prompt tails; KeyBarLegend := the standard legend,
// shown with SetKeyBar.
inline constexpr std::string_view kStandardKeyBar =
    "2 F2 - Lookup|5 F5 - List|6 F6 - Add|7 F7 - Edit|8 F8 - Undo|*0Shft F10 - Home|0 F10 - Done|"
    "@1Alt F1-Hot Keys";
void CommonStrings(RunTimeShareBlock& rt);

void ShowMessageBox(RunTimeShareBlock& rt);

// Shows help entry `help` (-1 or 0: the field has none) and waits until the
// user closes the window.
void ShowHelpEntry(RunTimeShareBlock& rt, int help);

// `text` broken into lines of at most `width` characters, between words
// where it can be and at CR or LF always.
std::vector<std::string> WrapText(std::string_view text, int width);

}  // namespace runtime

#endif  // HTA_RUNTIME_MESSAGE_BOX_H_
