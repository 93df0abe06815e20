// The report layout statement (LAYOUT): a printed report described as bands
// of lines of items (literal texts, field values, totals, line and page
// controls) at columns, with widths, edit masks and break fields. Its
// parser builds the layout lists of the report model: the layout items in
// statement order, the break items with their totals, the footing fields,
// the word-wrapped columns and, when the report has no sort statement, the
// sort keys its break fields need. The automatic layout of the print
// statements builds the same lists through the builder below.
//
// Bands: 0 heading, 1 sub-heading, 2 body, 3 subtotal, 4 grand total,
// 6 footing. Item kinds: 0 literal, 1 field value, 2 break field, 3 total,
// 4 skip lines, 5 end of line, 6 new page, 9 footing field, 10 slice of a
// wrapped field.
//
// What a caller may rely on:
// - Every column, width, repeat count, skip count and page size is checked
//   against the output line: the line buffer is the page width + 1 and no
//   item may reach past it. Out of range is a syntax error, never an item
//   that writes beyond the line.
// - Parsing the same layout twice leaves the same lists and the same sort
//   keys.
// - A statement the layout editor generated (interactive 0) is never
//   answered by ending the program: a syntax error comes back as its
//   number, the query as it was before the statement.

#ifndef REPORTWRITER_DESIGN_LAYOUTSTMT_H_
#define REPORTWRITER_DESIGN_LAYOUTSTMT_H_

#include <string_view>

#include "reportwriter/design/statementtext.h"

inline constexpr int kItemLiteral = 0;
inline constexpr int kItemField = 1;
inline constexpr int kItemBreak = 2;
inline constexpr int kItemTotal = 3;
inline constexpr int kItemSkipLines = 4;
inline constexpr int kItemEndOfLine = 5;
inline constexpr int kItemNewPage = 6;
inline constexpr int kItemFooting = 9;
inline constexpr int kItemSlice = 10;

inline constexpr int kBandHeading = 0;
inline constexpr int kBandSubHeading = 1;
inline constexpr int kBandBody = 2;
inline constexpr int kBandSubtotal = 3;
inline constexpr int kBandGrandTotal = 4;
inline constexpr int kBandFooting = 6;

inline constexpr int kTotalSubtotal = 59;
inline constexpr int kTotalTotal = 67;
inline constexpr int kTotalAverage = 7;
inline constexpr int kTotalPercent = 109;
inline constexpr int kTotalHours = 110;

inline constexpr int kOutputPrinter = 42;
inline constexpr int kLayoutSyntaxError = 36;
// The widest line a layout may have, and the bound of every column, width
// and count in it.
inline constexpr int kLayoutLineLimit = 255;

// Builds layout lists item by item: the current band, column and break,
// and the line counts of the bands.
struct layout_builder {
  explicit layout_builder(rw_program& program, report_model& model) : p(program), m(model) {}
  rw_program& p;
  report_model& m;
  int band = kBandHeading;
  int total_kind = 0;
  int column = 1;  // 1-based
  layout_item* item = nullptr;
  break_item* current_break = nullptr;
  total_item* current_total = nullptr;
  std::vector<sort_key> pending_sort;

  // Appends an item of the kind at the current band and column.
  layout_item& add(int kind);
  // A literal text repeated count times (one character is kept as itself).
  layout_item& literal(std::string_view text, int count);
  // A break field's item and break item (field null: a grand-total break).
  layout_item& break_field(field_node* field);
  // A total of the field under the current break.
  layout_item& total(field_node* field);
  // Adds lines to the current band's count.
  void count_lines(int n);
  // Flags the end-of-line and skip-lines items that close the group before
  // a new break field.
  void close_group();
  // Once the items are in: the break fields become the sort keys (or,
  // with a sort statement, are checked against its keys), and the break
  // line totals are summed.
  void finish_breaks(bool batch);
  // The output line of the page width, blank.
  void allocate_line(int page_width);
};

// The width a field item takes: its own width when it has one, else the
// field's display width.
int item_width(const layout_item& item);

// Parses the layout statement from the token after its keyword: 1, -10,
// -15, or (interactive 0) the syntax error's number with the query's
// layout left empty.
int parse_layout_statement(statement_text& t, int interactive);

#endif  // REPORTWRITER_DESIGN_LAYOUTSTMT_H_
