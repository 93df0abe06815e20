// The statements of the query language that have parsers of their own,
// looked up by their keyword code: the selection, the computed fields, the
// print, title and layout statements, the sort and the summaries.

#ifndef REPORTWRITER_DESIGN_STATEMENTS_H_
#define REPORTWRITER_DESIGN_STATEMENTS_H_

#include "reportwriter/design/statementtext.h"

// Returned by parse_statement for a code it has no parser for.
inline constexpr int kNoParserHere = 0;

// The statement whose keyword (code) is current, in its statement class:
// the parser's result (1 to record, -1 nothing to record, -10, -15), or
// kNoParserHere.
int parse_statement(statement_text& t, int code);

// The dialog of menu item 0-4 (selection, computed fields, output, sort,
// summaries): its result as a statement's, or kNoParserHere.
int run_statement_dialog(statement_text& t, int item);

#endif  // REPORTWRITER_DESIGN_STATEMENTS_H_
