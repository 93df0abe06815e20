// The selection statement: which records the report takes, as comparisons
// of fields with literals or other fields, ranges and lists of values,
// joined by AND or OR and grouped by brackets. The parser turns the
// statement into the report model's expression tree; the dialog writes such
// a statement by questions.
//
// The tree: a group node joins its first child (a condition or a group)
// with the rest of the chain by its connector (3 AND, 39 OR); a condition
// compares its left operand with the right one, by a comparison code (17
// equal, 33 below, 21 above, 26 not above, 20 not below, 36 not equal, 92
// begins with), or tests a range (-3: right .. more_operands[0]) or a list
// of values (-2: right and more_operands).
//
// What a caller may rely on:
// - One bracket level has one connector: mixing AND and OR at one level is
//   an error (62), never a silent precedence.
// - A date literal with a two-digit year is read through the suite's
//   century window, so "01/15/05" selects 2005, never 1905.
// - Every comparison has operands of one family (texts, dates, numbers);
//   anything else is error 102.
// - A statement that ends at once removes the selection.

#ifndef REPORTWRITER_DESIGN_SELECTSTMT_H_
#define REPORTWRITER_DESIGN_SELECTSTMT_H_

#include <memory>

#include "reportwriter/design/statementtext.h"

// Stop codes of the expression parser besides 1, -1, -10 and -15.
inline constexpr int kSelectUnexpectedWord = 36;
inline constexpr int kSelectMixedConnectors = 62;
inline constexpr int kSelectBracketMissing = 63;
inline constexpr int kSelectComparisonMissing = 64;
inline constexpr int kSelectOperandMissing = 65;
inline constexpr int kSelectRangeEndMissing = 66;
inline constexpr int kSelectMixedKinds = 102;

inline constexpr int kCompareRange = -3;
inline constexpr int kCompareList = -2;
inline constexpr int kConnectorAnd = 3;
inline constexpr int kConnectorOr = 39;

// A zeroed group node (kind 1, code -1).
std::unique_ptr<expression_node> new_expression_node();

// One bracket level of an expression into the group node: 1 a closing
// bracket ended the level, -1 the statement ended, -15, -10, or a stop code.
int parse_class0_expression(statement_text& t, expression_node& group);

// The selection statement whose keyword (69) is current: 1 (the tree is the
// model's), -10 or -15. Syntax errors are shown and the statement parsed
// again after the user corrected it.
int parse_selection_statement(statement_text& t);

// The selection dialog of the menu: a condition per pass (a field, the
// comparison, a value typed or another field, a range or a list of values;
// for a text field how the value matches: "A*" begins with, "*A*"
// contains, "*A" ends with), joined by one connector; then the statement
// is parsed. 1, -10 or -15.
int class0_dialog(statement_text& t);

#endif  // REPORTWRITER_DESIGN_SELECTSTMT_H_
