// Pieces the statement parsers share: the keyword a token names in the
// statement's class, literal operands found or added in the field list, and
// the retry of a statement after its syntax error was shown.
//
// What a caller may rely on:
// - A literal is found by its value (a number with its length and decimals,
//   a text by its text) before a new one is added, so a statement parsed
//   twice adds each literal once.
// - correct_and_restart leaves the tokenizer on the statement's keyword, so
//   the parser goes on as at its first call.

#ifndef REPORTWRITER_DESIGN_OPERANDS_H_
#define REPORTWRITER_DESIGN_OPERANDS_H_

#include <string_view>

#include "reportwriter/design/statementtext.h"

// The code of the current token as a keyword of the statement's class, or
// -1 (quoted, no keyword, or not valid in the class).
int token_keyword_code(statement_text& t);

// The current token as a value (a field, or the run date): parse_value's
// result, -16 for any other word of the language, so that no keyword is
// ever taken for a field of the dictionary.
int value_operand(statement_text& t);

// True when the token begins like a number: "+", "-", the decimal point or
// a digit.
bool token_is_number(std::string_view token);

// The current token as a number literal (with decimals >= 0 scaled to that
// many places), found or added: 1 with m.current_field set, or the literal
// reader's result (-16 not a number, 53 not scalable).
int number_operand(statement_text& t, int decimals);
// The current token as a text literal, found or added: 1 with
// m.current_field set.
int text_operand(statement_text& t);

// True when both values are of one family: texts, dates or numbers.
bool same_value_family(const field_node& a, const field_node& b);
bool is_text_value(const field_node& f);

// Shows the syntax error on the current token and lets the user correct the
// line: -15 when the user leaves, else 1 with the statement rewound and its
// keyword read again. In a batch run the message is shown without waiting
// and the statement dropped (-15); a statement file goes on after it.
int correct_and_restart(statement_text& t, int error_number);

#endif  // REPORTWRITER_DESIGN_OPERANDS_H_
