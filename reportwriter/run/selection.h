// Whether a composite record passes the query's selection, and the key
// range a selection gives the driving file: the low key reading starts at
// and the high key it stops after.
//
// What a caller may rely on:
// - Text comparisons ignore letter case; a pattern ("SM*", "*SON",
//   "J?NES", "~" for a "*" of the data) applies to equal, not-equal and
//   list conditions, a prefix comparison to the others.
// - A text compared with a number (or anything but a text) never passes as
//   "equal": the comparison is made by the left field's kind, and a right
//   operand of another kind compares as no value (no comparison passes,
//   not-equal either).
// - A key range never drops a record the selection accepts. The selection
//   ignores case, and the keyed files store keys in byte order, where
//   "Smith" lies after "SZABO": so the range's low key holds the bound's
//   letters in upper case and its high key in lower case, and key_in_range
//   compares keys byte by byte against them. The range may read records
//   the selection then rejects, never the other way round.

#ifndef REPORTWRITER_RUN_SELECTION_H_
#define REPORTWRITER_RUN_SELECTION_H_

#include <string>

#include "reportwriter/design/reportmodel.h"
#include "reportwriter/foundation/mainloop.h"

struct run_reading;

int evaluate_selection(rw_program& p, report_model& m, const expression_node* node, int connector);
int evaluate_condition(rw_program& p, report_model& m, const expression_node& condition);
int apply_comparison(rw_program& p, report_model& m, const expression_node& condition,
                     const field_node& left, const field_node& right);
// -1, 0 or 1 (left below, equal, above); 2 when the operands cannot be compared.
int compare_operands(rw_program& p, report_model& m, const field_node& left,
                     const field_node& right, int code);
int compare_text_operands(rw_program& p, report_model& m, const field_node& left,
                          const field_node& right, int code);
int pattern_char_compare(char data, char pattern);

// Called by the selection parser after each condition (and after a range's
// upper value and each further list value). 1, or -10.
int derive_key_range(report_model& m, const expression_node& condition);
int set_key_bounds(report_model& m, const expression_node& condition, const k_node& key);
// A bound: an 8-byte Amount for a numeric literal, else n - 1 key bytes
// and a NUL. fill 0 for a low bound, 255 for a high bound.
int build_key_bound(std::string& bound, const field_node& operand, const k_node& key, int fill);
int open_key_bound(std::string& bound, size_t size, int fill, const field_node& operand);
// 1 when the file's current record (its key in the found-key buffer, for
// the keyed kinds) lies inside the key range.
int key_in_range(rw_program& p, report_model& m, const file_node& file);
// 1 when the record just read carries the key over n characters.
int record_matches_key(rw_program& p, report_model& m, const file_node& file, const char* key,
                       int key_number, int n);

#endif  // REPORTWRITER_RUN_SELECTION_H_
