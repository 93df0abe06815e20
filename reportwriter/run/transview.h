// The transaction file view: data files of kind 14 hold variable-length
// transaction records (a length byte, a 0 byte, then the record, the type
// letter first). Records of 78 and 25 bytes are judged by their type letter:
// shown as they are (N, Q, R, S), shown as their long text (M), shown with a
// rebuilt layout under a readable name (A-F), only added to the running
// balances (P, X, Y, Z), or skipped. The fields of the one view are made
// printable or not per record, so that the view can describe every layout.
//
// Offsets here are offsets in the file's record buffer: 0 the length byte, 1
// its high byte, 2 the type letter.
//
// What a caller may rely on:
// - Nothing is read or written outside the record buffer or a field's text
//   buffer: a rebuilt record is 78 bytes (buffer offsets 0-79) and the
//   buffer is made that long, blank past what was stored; text copies are
//   cut to the field's buffer.
// - Running balances judge the selection on the record's own values: the
//   record's values are extracted before the selection is asked.

#ifndef REPORTWRITER_RUN_TRANSVIEW_H_
#define REPORTWRITER_RUN_TRANSVIEW_H_

#include <functional>

#include "reportwriter/design/reportmodel.h"
#include "reportwriter/foundation/amount.h"
#include "reportwriter/foundation/mainloop.h"

inline constexpr int kTransactionLong = 78;
inline constexpr int kTransactionShort = 25;

// What the view asks of the run: the record's values extracted, and whether
// the query's selection takes the record. Empty members: nothing to extract,
// every record taken.
struct transaction_selection {
  std::function<void()> extract_values;
  std::function<bool()> selected;
};

// 1 = report this record, -1 = skip it.
int transaction_record_view(rw_program& p, report_model& m, file_node& file,
                            const transaction_selection& selection = {});

void build_transaction_view(report_model& m, file_node& file, char type);
void load_long_text_from_record(report_model& m, file_node& file, int offset, int length);
void set_variant_fields_hidden(report_model& m, const file_node& file, bool hidden);
void show_field_at_position(report_model& m, const file_node& file, int position);

void accumulate_balance_record(rw_program& p, report_model& m, file_node& file, char type,
                               const transaction_selection& selection = {});
void add_amount_to_total_fields(rw_program& p, report_model& m, file_node& file, int offset,
                                const transaction_selection& selection = {});
// Adds to the field's amount and keeps the new value in every total item
// that carries the field.
void add_to_balance_field(rw_program& p, report_model& m, const amount& a, field_node& field);

// The 4 bytes at buffer offset offset + 2, little-endian with the top bit
// inverted, as a signed amount; 0 when they lie outside the record buffer.
amount biased_amount_from_record(const file_node& file, int offset);

// Month and day of the month of a day of the year counted from 0 for
// 1 January, in the given year (a leap year has 29 February).
void day_of_year_to_date(int& month, int& day, int year);

#endif  // REPORTWRITER_RUN_TRANSVIEW_H_
