// The sort statement (the order of the report's records, key by key
// ascending or descending, and the name of a file the sorted records are
// kept in) and the summary statements (fields totalled, averaged or given
// their lowest or highest value over the whole run).
//
// What a caller may rely on:
// - A sort file is named only: the statement records the name (an 8.3
//   name, ".srt" by default, in the company's work directory) and the run
//   writes the sorted records there. A name with a drive or directory is
//   refused, so query text can never point the sort at another file; an
//   existing file of that name is never taken as sorted records by the
//   statement.
// - A summary field named twice under one statement kind gets one
//   accumulator; the summary statements of a query add up (clearing the
//   query empties them).

#ifndef REPORTWRITER_DESIGN_SORTSTMT_H_
#define REPORTWRITER_DESIGN_SORTSTMT_H_

#include <string>

#include "reportwriter/design/statementtext.h"

inline constexpr int kSortAscending = 5;
inline constexpr int kSortDescending = 11;
inline constexpr int kSortFileKeyword = 115;
inline constexpr int kScreenBadSortFile = 213;
inline constexpr int kScreenBreakNotSorted = 313;
inline constexpr int kSortFileWrites = 2;  // sort_file_mode: the run writes the sorted records

inline constexpr int kSortKeyword = 56;
inline constexpr int kScreenSortDirection = 78;
inline constexpr int kQuestionSortDirection = 20;
inline constexpr int kScreenSortField = 79;
inline constexpr int kHelpSortField = 80;
inline constexpr int kQuestionAnotherKey = 21;
inline constexpr int kScreenSummaryTitle = 111;
inline constexpr int kScreenSummaryKind = 19;
inline constexpr int kScreenSummaryFields = 151;
inline constexpr int kQuestionAnotherSummary = 106;
inline constexpr int kScreenMarkOne = 45;

inline constexpr int kSummaryTotal = 67;
inline constexpr int kSummaryAverage = 7;
inline constexpr int kSummaryMinimum = 32;
inline constexpr int kSummaryMaximum = 23;

// The sort-file name as the statement keeps it (upper case, ".SRT" added
// when it has no extension), or empty when it is no plain file name.
std::string sort_file_name(std::string_view typed);

// The sort statement whose keyword is current: 1, -10, -15.
int parse_sort_statement(statement_text& t);
// The summary statement whose keyword is current: 1, -10, -15.
int parse_summary_statement(statement_text& t);

// The dialogs of the menu's sort and summary items: the statement written
// by questions and field lists, then parsed. The sort dialog: 1, -10 or
// -15. The summary dialog records each statement itself as it is made and
// ends with -15 (nothing more to record).
int sort_dialog(statement_text& t);
int summary_dialog(statement_text& t);

// The break fields of the layout (grand-total breaks excepted), last break
// first, must stand in the sort keys in that order; otherwise screen 313
// warns (not in a batch run). True when they do.
bool break_fields_sorted(rw_program& p, const report_model& m);

#endif  // REPORTWRITER_DESIGN_SORTSTMT_H_
