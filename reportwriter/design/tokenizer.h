// The tokenizer of the query language and the value parser: a statement's
// text (statementtext.h) read as keywords, field names, quoted texts,
// numbers, brackets and the full stop that ends it; and a token turned into a
// field node of the report model (a dictionary field with its occurrence, the
// run date, a number or a text literal).
//
// Separators (skipped between tokens) are blank, comma and NUL; a word ends
// at a full stop, semicolon, blank, comma, plus sign, quote or bracket. The
// minus sign is no delimiter, so names may hold "-".
//
// What a caller may rely on:
// - A number literal holds at most kLiteralDigitLimit digits; a longer one
//   is refused (-16), never a wrapped value.
// - An occurrence part "#nn" (and "#nn#nn") must be two digits giving 1 up
//   to the field's count; anything else is a syntax error, never an index of
//   0 or below.
// - A date typed with a two-digit year is read through the suite's window
//   (datetime.h): 01/15/05 is 2005.

#ifndef REPORTWRITER_DESIGN_TOKENIZER_H_
#define REPORTWRITER_DESIGN_TOKENIZER_H_

#include <string>
#include <string_view>

#include "reportwriter/design/reportmodel.h"
#include "reportwriter/design/statementtext.h"

inline constexpr int kTokenLength = 70;
inline constexpr int kLiteralDigitLimit = 18;  // every 18-digit number fits an amount

// Results of the value parser besides 1, -16, -17, -10.
inline constexpr int kOccurrenceTooHigh = 36;
inline constexpr int kScaledNumberBad = 53;

// Internal-error places of the tokenizer.
inline constexpr int kPlaceFurtherLine = 2;
inline constexpr int kPlaceFieldRecord = 21;

// 1 a token is in t.token; -1 the statement text has ended; -15 Escape while
// a further line was read.
int read_token(statement_text& t);
// As read_token, -1 also for a lone ".".
int next_token(statement_text& t);
// The last token will be read again.
void unread_token(statement_text& t);
// A file or printer-definition name (NAME.EXT): 1, -1 at a ".", or the line
// fetch's result.
int read_name_token(statement_text& t);
// The next line of the statement text: 1, -1, -15.
int next_statement_line(statement_text& t);
// True when the current token is quoted.
bool token_is_quoted(const statement_text& t);

// Looks a key up in the field list (mode 0 by name, 1 by text, 2 a number
// literal's value) with the template's occurrence indexes; see the model.
// 1, -16 (flag 1, not found), -17 (flag 0, found), -10.
int find_or_add_field(report_model& m, std::string_view key, field_node& templ, int flag, int mode);

// Resolves a name token into the current field: 1, -16 (no such field, or a
// bad occurrence part), 36 (an occurrence beyond the field's), -17, -10.
int parse_value(statement_text& t, std::string_view token, field_node& templ);

// The current token as a number: 1 or -16.
int number_literal(const statement_text& t, field_node& templ);
int scaled_number_literal(const statement_text& t, field_node& templ, int decimals);
// Two whole numbers with the decimal point between them ("12.2"): 1 or -16.
int parse_size_pair(const statement_text& t, int* n, int* m);
// The current token as a text literal (quotes dropped, doubled quotes made
// single): 1.
int text_literal(const statement_text& t, field_node& templ, std::string* text);

// The current token as a date literal through the configured date order
// (a two-digit year through the suite's window), found or added by its day
// number: 1, or the look-up's result.
int date_literal(statement_text& t, field_node& templ);

// 1 when the name may be given to a new field.
int is_free_name(statement_text& t, std::string_view name);

#endif  // REPORTWRITER_DESIGN_TOKENIZER_H_
