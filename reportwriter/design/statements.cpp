/*
 * Routes a statement to its parser by keyword code, or a menu item to its dialog by statement
 * class. Both ways return the called function's result, or kNoParserHere when nothing here handles
 * the request. The source mode matters as well: mode 1, the menu, turns some output statements
 * over to a dialog or an editor.
 */
#include "reportwriter/design/statements.h"

#include "reportwriter/design/computestmt.h"
#include "reportwriter/design/keyword.h"
#include "reportwriter/design/layoutstmt.h"
#include "reportwriter/design/printstmt.h"
#include "reportwriter/design/selectstmt.h"
#include "reportwriter/design/sortstmt.h"

// The class is written before the parser runs, so it stays changed even if the statement is
// refused. The paths that return kNoParserHere leave it as it was.
int parse_statement(statement_text& t, int code) {
  report_model& m = t.s.m;
  switch (code) {
    case kKeywordSelect:
      m.statement_class = kClassSelection;
      return parse_selection_statement(t);
    case kComputeAdd: case kComputeSubtract: case kComputeMultiply: case kComputeDivide:
    case kComputeMove: case kComputeCalculate:
      m.statement_class = kClassComputed;
      return computed_statement(t);
    case 46:
      // From the menu the layout is painted in the layout editor, which
      // writes the statement itself.
      if (t.s.statement_source_mode == 1) return kNoParserHere;
      m.statement_class = kClassOutput;
      return parse_layout_statement(t, 1);
    case kPrintToScreen: case kPrintToPrinter: case 51: case 94:
      // From the menu the fields are picked in the print dialog.
      m.statement_class = kClassOutput;
      return t.s.statement_source_mode == 1 ? class2_dialog(t) : class2_parse(t);
    case kTitleKeyword: case kSubtitleKeyword:
      m.statement_class = kClassOutput;
      return title_statement(t);
    case 56: case 107:
      m.statement_class = kClassSort;
      return parse_sort_statement(t);
    case kSummaryTotal: case kSummaryAverage: case kSummaryMinimum: case kSummaryMaximum:
      m.statement_class = kClassSummary;
      return parse_summary_statement(t);
    default:
      return kNoParserHere;
  }
}

namespace {

// The output class has no case and so yields kNoParserHere; its print dialog is reached through
// parse_statement.
int StatementDialog(statement_text& t, int item) {
  switch (item) {
    case kClassSelection:
      return class0_dialog(t);
    case kClassComputed:
      return class1_dialog(t);
    case kClassSort:
      return sort_dialog(t);
    case kClassSummary:
      return summary_dialog(t);
    default:
      return kNoParserHere;
  }
}

}  // namespace

int run_statement_dialog(statement_text& t, int item) {
  const int r = StatementDialog(t, item);
  // A dialog left leaves nothing of its statement behind.
  if (r == kLeave) {
    // Set to 0 before the call so that pieces are dropped from the first step on, not from the
    // step where the user left.
    t.dialog_step = 0;
    drop_pieces_from_step(t);
  }
  return r;
}
