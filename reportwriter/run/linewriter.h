// The report output line writer: every printed, previewed or diverted report
// line is built in the model's output line (report_model::output_line, one
// character more than the report width) and leaves through emit_output_line,
// which shows it on the screen or hands it to write_line_to_device for the
// printer or the file the printed output is diverted to. The printer's error
// prompts and set-up strings, the texts of graph category values and ranges,
// and the creation of the record-manager output file live here too.
//
// What a caller may rely on:
// - The destination, the diversion to a file (print_to_file with
//   print_file_handle), the printer strings and the page width (the
//   printer's narrow width) are read from the model; the line counter, the
//   page length, the form-feed choice and the preview rows are the
//   output_line_state's.
// - A printer that does not take a character or a line is asked about, never
//   retried silently: printer_error_prompt shows the prompt of its status
//   (not ready, out of paper, busy, or any other status with its code) and
//   the user tries again or stops. Escape stops, and a batch run stops at
//   once, since nobody is there to answer.
// - A short write to the diverted file is internal error (37, -3), the
//   disk-full report: printed output is never lost without a word.
// - The value texts never write past the 20 characters and the end of a
//   category text (value_text), whatever the value or the place asked for.

#ifndef REPORTWRITER_RUN_LINEWRITER_H_
#define REPORTWRITER_RUN_LINEWRITER_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reportwriter/design/layoutstmt.h"
#include "reportwriter/design/reportmodel.h"
#include "reportwriter/foundation/mainloop.h"

// Destinations (report_model::output_destination; the printer's is the
// layout statement's kOutputPrinter).
inline constexpr int kOutputFile = 77;
// The output statement of a report-layout run, whose screen lines are also
// kept as preview rows.
inline constexpr int kLayoutStatement = 46;

// write_line_to_device's control that ends the page; any other value writes
// the current line (emit_output_line passes kWriteLine).
inline constexpr int kEndOfPage = 12;
inline constexpr int kWriteLine = 10;

inline constexpr int kPreviewRows = 100;
inline constexpr int kScreenReportRows = 23;  // rows of a report-layout run shown
inline constexpr int kReportColour = 7;

// Printer statuses and their prompts: try again (item value 0) or stop.
inline constexpr int kPrinterNotReady = -1;
inline constexpr int kPrinterFailed = -16;
inline constexpr int kPrinterBusy = 86;
inline constexpr int kScreenPrinterNotReady = 207;
inline constexpr int kScreenPrinterFailed = 206;
inline constexpr int kScreenPrinterBusy = 297;
// Any other status: the question, with the status code written after item
// 0 of its companion screen.
inline constexpr int kScreenPrinterStatus = 295;
inline constexpr int kScreenPrinterStatusCode = 198;

// Internal-error places.
inline constexpr int kPlaceDivertedFile = 37;
inline constexpr int kPlacePrinterPrompt = 24;

// How characters and texts reach the printer. Empty members send them to the
// configured printer (printer.h); tests put a printer of their own here.
// Both answer 1, or the printer's status.
struct printer_port {
  std::function<int(char c)> put_char;
  std::function<int(const char* text)> put_text;
};

struct output_line_state {
  std::int16_t line_counter = 0;    // lines of the current page (the preview's row)
  std::int16_t page_length = 66;    // lines per page
  std::uint8_t form_feed = 1;       // page ends as a form feed; 0: as line feeds
  std::int16_t screen_column_limit = 80;  // columns of a report-layout run's screen rows
  // The preview rows of a report-layout run on the screen: a row holds a
  // buffer of the line width when it is not empty (the run driver makes them).
  std::array<std::string, kPreviewRows> preview_table;
  printer_port printer;
};

// Shows (screen) or writes (printer, diverted file) the current line, then
// blank-fills it and counts it. 1, or write_line_to_device's result. On the
// screen a line wider than the screen goes on over the rows below it (the
// automatic layout puts the columns that do not fit a screen width on), and
// each of those rows is counted.
int emit_output_line(rw_program& p, report_model& m, output_line_state& s);

// The screen rows the current line takes when shown: 1, or more for a line
// wider than the screen.
int screen_rows_of_line(const report_model& m);

// Ends the page (control kEndOfPage) or writes the current line, to the
// printer or the diverted file; nothing for other destinations. 1 or -15 (the
// user stopped at a printer prompt).
int write_line_to_device(rw_program& p, report_model& m, output_line_state& s, int control);

// The prompt of a printer status: 1 try again, -15 stop.
int printer_error_prompt(rw_program& p, int code);

// Sends the initialisation string (when there is one), then the wide-print
// string when the line is wider than the page width, else the normal-print
// one. 1, or -15 when the user stopped at a prompt.
int send_printer_setup(rw_program& p, const report_model& m, output_line_state& s);

// --- Category value texts of the graphs ------------------------------------

// A category text: 20 characters and its end.
inline constexpr int kValueTextLength = 20;
using value_text = char[kValueTextLength + 1];

// value_mode: what the category field holds (graph statements).
inline constexpr int kValueModeText = 0;
inline constexpr int kValueModeDate = 2;

// Writes one category value into out from `position`: a text (its bytes up
// to the first NUL) cut at 20 characters; a date (an 8-byte day number) in
// the configured date order; a number (an 8-byte Amount) with `places`
// decimals and the configured decimal point, a cut keeping its low digits.
// The text ends with a NUL.
void format_value_text(int value_mode, int places, std::string_view value, value_text& out,
                       int position);

// The item's label from its range: the high value alone when it has no low
// value, else "low - high" ("low-high" for dates), cut at 20 characters.
void format_range_text(int value_mode, int places, graph_item& item);

// --- The record-manager output file (output type 130) ----------------------

// Record-manager operations and answers.
inline constexpr int kRecordManagerOpen = 0;
inline constexpr int kRecordManagerClose = 1;
inline constexpr int kRecordManagerCreate = 14;
inline constexpr int kRecordManagerBlockSizeRefused = 24;
// The answer a call leaves when no record manager took it: the manager is
// not loaded. A call is made with the status word holding this answer.
inline constexpr int kRecordManagerInactive = 20;

// One call: the record manager's interface (optionalaccess.h) with the
// status word it answers in.
using record_manager_entry = std::function<void(int operation, void* position_block, void* data,
                                                int data_length, void* key, int key_number,
                                                std::int16_t& status)>;

// The blocks of an open record-manager output.
struct record_manager_file {
  std::vector<unsigned char> position_block;  // 128 bytes
  std::vector<unsigned char> record;          // the record length
  std::vector<unsigned char> key;             // the first key column's size
  std::int16_t record_length = 0;
  std::int16_t block_size = 0;
  std::int16_t key_count = 0;
};

// The block size of a record of record_length bytes with key_count keys.
int record_manager_block_size(int record_length, int key_count);

// Creates and opens the output file `name` over the model's column list (every
// column a field of the record, the key columns its key). 0 created and
// opened (the model's record_manager_output is set and out holds the blocks),
// -15 no key column, -10 no memory, or the record manager's non-zero answer.
// An empty entry calls the record-manager interface of this system.
int create_record_manager_output(report_model& m, std::string_view name, record_manager_file& out,
                                 const record_manager_entry& entry = {});

#endif  // REPORTWRITER_RUN_LINEWRITER_H_
