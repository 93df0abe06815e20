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

#include <string_view>

#include "reportwriter/design/keyword.h"
#include "reportwriter/design/reportmodel.h"
#include "reportwriter/design/statementtext.h"

inline constexpr int kSyntaxWordNotFound = 37;
inline constexpr int kSyntaxAmbiguousWord = 38;
inline constexpr int kColourMarkedToken = 112;

// 1 the line was corrected, -15 the user left.
int show_syntax_error(statement_text& t, int error_number);

// --- Field choice lists ------------------------------------------------------

// Field-list modes: 97 and 99 every field (97 and 96 the query's own only),
// 0 text fields, 1 numbers that are no dates, 2 dates and numbers, 98 fields
// of the class last picked, 95 the query's day-count dates, 96 its computed
// fields.
inline constexpr int kFieldsEvery = 99;
inline constexpr int kFieldsOwnEvery = 97;
inline constexpr int kFieldsSameClass = 98;
inline constexpr int kFieldsOwnComputed = 96;
inline constexpr int kFieldsOwnDayDates = 95;
inline constexpr int kScreenNoFields = 172;
inline constexpr int kScreenNoOwnFields = 173;
inline constexpr int kPlaceFieldList = 7;
inline constexpr int kScreenStatementLabel = 61;

// Value classes of operand_value_class.
inline constexpr int kOperandText = 0;
inline constexpr int kOperandDate = 1;
inline constexpr int kOperandNumber = 2;

// True when a field of the data type and date storage code is offered in
// the mode; operand_class is the class of the field last picked (mode 98).
bool field_fits_mode(int data_type, char date_code, int mode, int operand_class);

// The fields of the view (from the fields work file, unless the mode offers
// only the query's) and of the query that the mode offers, ordered by the
// dictionary's order key, then by name: 1, and an empty list shows screen
// 172 (173 for the query's own) and waits for a key. A fields work file
// shorter than its count is internal error (7, -2).
int build_field_choices(statement_text& t, int mode, choice_list& list);

// The first entry whose text begins with prefix (letter case ignored).
choice_node* find_choice_by_prefix(choice_list& list, std::string_view prefix);

// The selected entries that fit the mode, in list order, as a new list
// numbered from 0 (their caller words kept).
choice_list collect_picked_fields(const choice_list& list, int mode, int operand_class);

// F3 on a statement line: the fields of the mode in three columns on rows
// 10-15, for reading only (Escape or Enter leaves).
void show_field_list(statement_text& t, int mode);

// The field pick dialog over the list (laid out in three columns on rows
// 10-15): type-ahead, the arrows and pages move, Enter picks the current
// entry, End ends a multiple pick, Escape leaves. Mode '1' picks several
// fields, '0' one field without occurrence questions, any other mode one
// field with them. A repeating field is picked at an occurrence the user
// names: the name becomes FIELD#nn (FIELD#nn#nn for two dimensions); in a
// single pick the entry's text becomes that name. With write set every
// picked name is written as a statement piece and shown. A single pick
// sets operand_value_class. 1 picked (or ended), -15 Escape, -10 no
// memory for a question's saved area.
inline constexpr char kPickFieldsMany = '1';
inline constexpr char kPickFieldOne = '0';
inline constexpr char kPickFieldOneAtOccurrence = '2';
inline constexpr int kScreenAskOccurrence = 247;
inline constexpr int kScreenBadOccurrence = 249;
inline constexpr int kScreenAskWhetherOccurrence = 250;
inline constexpr int kScreenAskFirstIndex = 292;
inline constexpr int kScreenAskSecondIndex = 293;
int pick_field(statement_text& t, choice_list& list, char mode, int help_page, bool write);

// The answer of the question on screen n (-15 on Escape, else 1 with the
// chosen value in answer_word), or -10 when the area cannot be saved.
int ask_over_saved_area(rw_program& p, int screen);

#endif  // REPORTWRITER_DESIGN_SYNTAXERROR_H_
