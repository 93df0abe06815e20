// The line editor: the one-line field editor behind every entry field of
// the report writer's screens (names, values, dates, file names).
//
// The field is the 8-byte entry field of a screen (screenrecord.h): where it
// stands, how long it is, what may be typed, its prompt screen and its help
// page. Keys (rwconsole.h codes):
//   Left, Right         move within the field (Right not past its last cell)
//   Backspace           one place left, blanking that place
//   Ins                 insert mode on (large cursor) or off
//   Del                 insert mode off; removes the character at the cursor
//   the help key        the field's help page, when it has one
//   Enter, Escape       end the entry
//   a printable key     stored and shown at the cursor, which moves on;
//                       in insert mode the rest of the field moves right
//                       first (its last character is lost)
// Every other key is ignored. A numeric field (input kind 2, or kind 3 while
// the entry-mode word is not 0) takes only digits, "+" and "-" (in the first
// place, or anywhere when the entry-mode word is 1), one decimal point, the
// digit-group separator (not after the decimal point), "/" and ":"; the
// decimal point and separator are the configured ones (amount.h).
//
// What a caller may rely on:
// - The field's cells show 0x71 while it is edited and 0x17 afterwards.
// - On leaving, insert mode is off and `text` holds the edited text (also
//   after Escape): cut at the cursor with kEditCutAtCursor, otherwise
//   without trailing blanks. It is never longer than the field.
// - A hidden entry never shows its characters, also not a kept text: every
//   character shows as "*".
#ifndef REPORTWRITER_FOUNDATION_LINEEDIT_H_
#define REPORTWRITER_FOUNDATION_LINEEDIT_H_

#include <string>

#include "reportwriter/foundation/screenlib.h"

// Editor flags.
inline constexpr int kEditHidden = 0x01;
inline constexpr int kEditCutAtCursor = 0x02;

// Results.
inline constexpr int kEditEntered = 1;
inline constexpr int kEditEscape = kScreenEscape;
inline constexpr int kEditTooLong = -16;  // the kept text is longer than the field

// The input kind the editor works with: kInputNumeric or kInputText.
int resolved_input_kind(int input_kind, int entry_mode_word);

// Edits one field. keep: the field starts with `text` (kEditTooLong when it
// is longer than the field), else empty. Shows the field's prompt screen
// first when it has one.
int edit_text_field(screen_library& lib, const entry_field& field, std::string& text, bool keep,
                    int flags);

#endif  // REPORTWRITER_FOUNDATION_LINEEDIT_H_
