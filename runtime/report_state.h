// What the run-time keeps of report output between calls: the printer
// table, the report being produced (its destination, the open channel, the
// page on show when it goes to the screen) and what the programs set for the
// reports they send to disk.
//
// The state lives in the share block (RunTimeShareBlock::report); only
// report_output changes it, apart from the two settings a program may make
// before ReportStart (disk_dir, module_code). The block stays copyable: the
// open channel is shared, not copied.

#ifndef HTA_RUNTIME_REPORT_STATE_H_
#define HTA_RUNTIME_REPORT_STATE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/printer_table.h"
#include "runtime/screen_state.h"

namespace runtime {

struct ReportChannel;  // the open printer sink or disk file (report_output.cpp)

enum class ReportKind { kNone, kPrinter, kDisk, kScreen };

struct ReportState {
  // Set by the program before ReportStart.
  std::string disk_dir;     // DOS directory of reports sent to disk ("C:\AP\"); empty: the current one
  std::string module_code;  // the code in their names; empty: the hand-over block's module prefix

  // Read on the first ReportStart from the system directory.
  bool table_loaded = false;
  PrinterTable table;
  std::string heading;  // the heading state of the last ReportPageInit

  // Non-zero while a report shown on the screen goes on; 0 once the user
  // stopped it at a pause.
  std::int16_t ReportViewFlag = 0;

  // The report being produced.
  ReportKind kind = ReportKind::kNone;
  std::int16_t option = 0;  // ReportStart's option number, kept as given
  int printer_number = 0;
  std::string entry;      // the printer's 92-character entry (printers only)
  std::string disk_name;  // the DOS name of a report sent to disk
  int width = 80;
  long lines = 0;         // lines printed so far, for the progress line
  bool has_text = false;  // a line or text was printed (not only printer codes)
  std::shared_ptr<ReportChannel> channel;
  bool failed = false;    // a write or the spooler failed: the report did not print
  std::string error;
  bool error_shown = false;
  bool stopped = false;   // the user stopped the report
  bool printed = false;   // the last report closed was complete on its destination

  // A report on the screen: the page on show and the screen under it.
  std::vector<std::string> view_lines;
  std::string view_partial;  // text printed without its line end yet
  bool view_unseen = false;  // lines on show the user has not paged past
  int view_page = 0;
  int held_key = -1;         // a key typed during output, kept for the next pause
  SavedArea under_view;      // screen report: the whole screen; others: the status row
};

}  // namespace runtime

#endif  // HTA_RUNTIME_REPORT_STATE_H_
