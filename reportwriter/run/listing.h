// A query's report read live and written line by line: the files the query
// reads are opened, their records joined into composite records, each
// selected one printed through the body band of the report layout under
// the heading band, and the files closed again.
//
// This is the run of a plain list report: no sort pass, no control breaks
// or totals, no page headings beyond the heading band printed once. The
// lines go where the output statement sends them: the screen a page of
// rows at a time (a key goes on, Escape stops), the printer or the file
// printed output is diverted to.
//
// What a caller may rely on:
// - The driving file is the chain's head; a file is read when a statement
//   uses one of its fields, or a file read hangs under it.
// - Every file opened is closed again, also when a file cannot be opened or
//   the user stops (Escape during the run or at a printer prompt).
// - Results: 1 done (also with no record), -15 stopped or a file could not
//   be opened (its error was shown).

#ifndef REPORTWRITER_RUN_LISTING_H_
#define REPORTWRITER_RUN_LISTING_H_

#include <functional>

#include "reportwriter/run/linewriter.h"
#include "reportwriter/run/recordread.h"

// start_output readies the destination once every file is open (the
// printer is opened only for a run that can read its files): 1 to go on,
// anything else stops the run (-15) with the files closed again.
int run_listing(run_reading& r, output_line_state& out, const std::function<int()>& start_output = {});

// One band of the layout into the output line and out through the line
// writer, for the current composite record. 1, or -15 (stopped).
int print_band(run_reading& r, output_line_state& out, int band);

#endif  // REPORTWRITER_RUN_LISTING_H_
