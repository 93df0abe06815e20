// The computed-field statements: a field computed for every record from two
// operands (fields or literals) into a result, by add (1), subtract (60;
// with FROM the operands are swapped), multiply (35), divide (15), move
// (34) and calculate (91). A result name that is not yet a field makes a
// new computed field sized from its operands, or from the SIZE option.
//
// What a caller may rely on:
// - A statement that fails leaves the class-1 list as it was: its node is
//   released.
// - SIZE takes "n m" (two numbers) as well as "n.m" (one token): n digits
//   before the point and m after it.
// - A new result never passes 20 characters: decimals beyond 2 are given
//   up first, then length.

#ifndef REPORTWRITER_DESIGN_COMPUTESTMT_H_
#define REPORTWRITER_DESIGN_COMPUTESTMT_H_

#include "reportwriter/design/statementtext.h"

// Errors of the parser (the numbers of their messages).
inline constexpr int kComputeUnexpectedWord = 36;
inline constexpr int kComputeBadName = 52;
inline constexpr int kComputeTextNotMoved = 53;
inline constexpr int kComputeLiteralResult = 54;
inline constexpr int kComputeBadSize = 55;
inline constexpr int kComputeIncomplete = 56;
inline constexpr int kComputeTextOperand = 101;
inline constexpr int kComputeDateResultNeeded = 316;
inline constexpr int kComputeDatesGiveNoDate = 317;

inline constexpr int kComputeAdd = 1;
inline constexpr int kComputeSubtract = 60;
inline constexpr int kComputeSubtractFrom = 66;
inline constexpr int kComputeMultiply = 35;
inline constexpr int kComputeDivide = 15;
inline constexpr int kComputeMove = 34;
inline constexpr int kComputeCalculate = 91;

// 1 when the name may be a new field's: no digit first, only letters,
// digits, "-", "/", "\" and "_" (blanks become "-" in *name).
bool is_new_field_name(std::string& name);

// Parses the statement whose keyword is current into a new node at the end
// of the list: -1 the statement ended, 1 (with return_on_error) a token
// that is no part of the statement follows and is current, -10, -15, or
// (with return_on_error) the error number, the node released. Without
// return_on_error errors are shown and the statement parsed again after
// the user corrected it.
int parse_class1_statement(statement_text& t, class1_list& list, bool return_on_error);

// The computed-field dialog of the menu: the operation, the two values
// (typed as field names or literals) and the result's name; then the
// statement is parsed. 1, -10 or -15.
int class1_dialog(statement_text& t);

// The statement entry of the menu: 1 recorded, -10, -15.
int computed_statement(statement_text& t);

#endif  // REPORTWRITER_DESIGN_COMPUTESTMT_H_
