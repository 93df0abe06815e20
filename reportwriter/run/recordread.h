// Reading the records of a run's files: the next record of a file in the
// format of its file kind, the first record of the driving file (from the
// low key of the selection's key range when there is one), the record of a
// keyed file for a key, and the record of a linked file under its parent's
// record.
//
// What a caller may rely on:
// - A read answers 1 with the record in the file's record buffer, or -1
//   (end, no such key, no record) with reading.current_record_position -1.
//   The kinds read through an outside record interface this system does
//   not have answer -1 ("not found").
// - A damaged length prefix (below what its format needs) or a record
//   longer than the file's record length never reads outside the record
//   buffer and never loses the reader's place: the reader steps over the
//   whole stored record and takes at most the record length of it.
// - The suite's own keyed files (kinds 25, 26) are read through the
//   report writer's keyed-file interface (ctree.h); numbers 0-29 of that
//   interface are taken as the files open.
// - The company file COMP.D@@ is searched with the run's company code in
//   its first two key characters; a company-filtered file gives only the
//   records whose characters 20-21 hold the run's company number.

#ifndef REPORTWRITER_RUN_RECORDREAD_H_
#define REPORTWRITER_RUN_RECORDREAD_H_

#include <cstdint>
#include <string>

#include "reportwriter/design/reportmodel.h"
#include "reportwriter/foundation/mainloop.h"
#include "reportwriter/run/transview.h"

inline constexpr int kIsamFileNumbers = 30;

// The reader's run-wide state.
struct run_reading {
  rw_program& p;
  report_model& m;
  std::int32_t current_record_position = -1;
  int driving_file_id = 0;
  std::string company_code = "01";  // two characters
  int company_number = 1;
  std::int32_t records_read_total = 0;  // every record a file read, for the statistics and tests
  transaction_selection transactions;   // what a transaction file's view asks of the run
};

// Kinds of the suite's keyed files.
bool is_isam_kind(int kind);

// Opens the data file by its kind: the data handle (a DOS handle, or the
// keyed-file number for kinds 25/26), or -16.
int open_data_file_by_kind(run_reading& r, file_node& file, const std::string& path, int mode);

int read_next_record(run_reading& r, file_node& file);
int record_is_skipped(run_reading& r, const file_node& file);
// The first n characters of the line in the record buffer, with tabs
// expanded to stops every 8, blank-padded to the record length.
void expand_tabs(file_node& file, int n);
void rewind_data_file(run_reading& r, file_node& file, bool from_start);

// Positions the driving file for the run; 1 with its first record read, or
// -1 when it has none. Clears the key range when it is not this file's or
// the file's kind cannot be started at a key.
int read_first_record(run_reading& r, file_node& file);

// The record for the key in the file's found-key buffer (its first k
// characters for a partial key); then the next one with that key.
int find_by_key(run_reading& r, file_node& file, int k);
int next_by_key(run_reading& r, file_node& file);

// The linked file's record for its parent's current record, then the
// further records of the same parent value.
int link_fetch(run_reading& r, file_node& file);
int link_fetch_next(run_reading& r, file_node& file);
int record_number_fetch(run_reading& r, file_node& file, const l_node& link, bool next);
// Reads the record at the file's saved position again.
int read_record_at_position(run_reading& r, file_node& file);

// The key number links of the file search by: the key whose leading part
// lies at the link's child position, else the file's first key.
int link_key_number(const file_node& file, const l_node& link);

#endif  // REPORTWRITER_RUN_RECORDREAD_H_
