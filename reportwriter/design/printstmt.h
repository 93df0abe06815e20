// The print statements: a simple columnar report of the fields named, on
// the screen (DISPLAY, SCREEN) or the printer (PRINT, REPORT, LIST), with
// an optional break field whose change prints subtotals of the fields
// named after it, and title texts. The automatic layout turns the named
// fields into the layout lists: a heading of names over dashes, a body of
// values, subtotal ("*") and grand-total ("**") lines under the totalled
// columns.
//
// What a caller may rely on:
// - Columns never overlap: the gap between two columns is never less than
//   what the column before reaches past its own width, even when that is
//   more than the five blanks the layout otherwise keeps at most.
// - A line wider than the page goes on over further physical lines; a
//   column that would cross a physical line's end starts the next one.
// - A print statement with no fields after its word keeps the layout that
//   is there and only changes where it goes.

#ifndef REPORTWRITER_DESIGN_PRINTSTMT_H_
#define REPORTWRITER_DESIGN_PRINTSTMT_H_

#include <vector>

#include "reportwriter/design/statementtext.h"

inline constexpr int kPrintToScreen = 14;
inline constexpr int kPrintToPrinter = 30;
inline constexpr int kPrintNoFields = -16;
inline constexpr int kTitleKeyword = 64;
inline constexpr int kSubtitleKeyword = 6;

// A field named by a print statement, for the automatic layout.
struct print_item {
  int kind = 1;  // 1 a column, 2 the break field, 3 a field to subtotal
  field_node* field = nullptr;
};

// Parses the print statement whose keyword is current: 1, -10, -15, or -16
// when it names no field.
int class2_parse(statement_text& t);

// A title statement (64 or 6) whose keyword is current: 1, or -15 when it
// ends at once or the user leaves.
int title_statement(statement_text& t);

// The print dialog of the menu (the statement's word already written):
// the columns, the break field and the fields to subtotal from field lists,
// the titles typed for printed output; then the statement is parsed. 1,
// -10 or -15.
int class2_dialog(statement_text& t);

// The automatic layout of the print items for the output the model's
// destination names: 1 or -10.
int automatic_layout(design_state& s, const std::vector<print_item>& items, bool single_list);

#endif  // REPORTWRITER_DESIGN_PRINTSTMT_H_
