// The sort record of a query run: what the sort pass writes for each
// selected composite record and the sorted file replays, laid out from the
// view's file chain, the sort keys and (for a complex view) the field list.
//
// Layout, from byte 0:
//   0-3    the driving file's record position      4-5  round_first_file
//   6      detail_level
//   7...   present bytes: per file in chain order its record_present byte,
//          then one per record descriptor of the file
//   ...    position slots: per file in chain order 4 bytes when the file is
//          linked, else 1 byte (its new_group flag) when its first link
//          descriptor has link mode 3, else nothing; then 4 bytes per record
//          descriptor whose flag 1 is set
//   sort_slot_counter ...  the sort keys (sort_key_length bytes): a text
//          field's length, a number its display width + 1, a date 9
//   ...    with complex_view_flag: the stored bytes of every file field, in
//          field-list order, each at its field's sort offset
//   last   one spare byte
//
// What a caller may rely on: sort_record_layout writes every file's and
// record descriptor's sort slot (0 where it has none), sort_slot_counter,
// sort_key_length and sort_record_length, and gives the model a zeroed sort
// record of that length.

#ifndef REPORTWRITER_RUN_SORTLAYOUT_H_
#define REPORTWRITER_RUN_SORTLAYOUT_H_

#include "reportwriter/design/reportmodel.h"

// Bytes of a binary integer that holds any number of n decimal digits,
// n = 1 to 18 (index 0 unused): unsigned, and two's complement.
inline constexpr int unsigned_digit_widths[19] = {0, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5,
                                                  5, 5, 6, 6, 7, 7, 8, 8};
inline constexpr int signed_digit_widths[19] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5,
                                                5, 6, 6, 6, 7, 7, 8, 8};

// The bytes a stored value of the data type occupies. A digit count outside
// 1-18 for the binary integer types is taken as the nearest of them.
int field_storage_size(int data_type, int length);

// Lays out the sort record (above). 1, or -10 when its buffer cannot be had.
int sort_record_layout(report_model& m);

#endif  // REPORTWRITER_RUN_SORTLAYOUT_H_
