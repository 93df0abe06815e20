// The syntax-error dialog the statement parsers share, and a question asked
// over a saved screen area.
//
// What a caller may rely on:
// - show_syntax_error marks the offending token on the statement's line,
//   shows the numbered message (the error number is the number of the
//   screen that holds it) and lets the user correct the line in place; on 1
//   the caller parses the corrected statement again from its start.
// - ask_over_saved_area leaves the screen as it found it.

#ifndef REPORTWRITER_DESIGN_SYNTAXERROR_H_
#define REPORTWRITER_DESIGN_SYNTAXERROR_H_

#include "reportwriter/design/statementtext.h"

inline constexpr int kSyntaxWordNotFound = 37;
inline constexpr int kSyntaxAmbiguousWord = 38;
inline constexpr int kColourMarkedToken = 112;

// 1 the line was corrected, -15 the user left.
int show_syntax_error(statement_text& t, int error_number);

// The answer of the question on screen n (-15 on Escape, else 1 with the
// chosen value in answer_word), or -10 when the area cannot be saved.
int ask_over_saved_area(rw_program& p, int screen);

#endif  // REPORTWRITER_DESIGN_SYNTAXERROR_H_
