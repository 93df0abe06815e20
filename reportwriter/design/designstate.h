// The state the report writer's start-up sets up and the later steps read:
// the command line's switches, the kind of run, the work-station id, the
// configuration file's settings, the company the view's files are bound to,
// and the prompts through which start-up and the view load talk to the user.
//
// What a caller may rely on:
// - One design_state per program, made before program_init and kept for the
//   whole run; the rw_program and report_model it names outlive it.
// - Every question start-up and the view load ask goes through
//   design_prompts, so that the program's screens can be replaced (the
//   tests answer from scripts). The program's own prompts are those of
//   make_screen_prompts (startup.h).

#ifndef REPORTWRITER_DESIGN_DESIGNSTATE_H_
#define REPORTWRITER_DESIGN_DESIGNSTATE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reportwriter/design/keyword.h"
#include "reportwriter/design/reportmodel.h"
#include "reportwriter/foundation/amount.h"
#include "reportwriter/foundation/mainloop.h"

// The settings of qxconfig.dat (or qxconfig.dNN of a work station).
struct writer_configuration {
  int page_length = 0;
  int narrow_page_width = 0;
  int wide_page_width = 0;
  std::string normal_string;  // printer set-up bytes for the normal width
  std::string wide_string;    // ... for wide printing
  std::string init_string;    // printer initialisation, sent first
  char line8[6] = {' ', ' ', ' ', ' ', ' ', ' '};  // positions 1-6 of line 8
  int display_type = 2;       // 1 monochrome, 2 colour
  int sort_run_size = 0;      // 0: the sort's default
  int file_access_mode = 0;
  int interrupt_number = 0;
  int lock_retry_count = 5;
  int lock_retry_delay = 5;
  int date_order = 0;         // 0 month-day-year, 1 day-month-year, 2 year-month-day
  char date_separator = '/';
  std::int32_t base_day_number = 0;
  std::string printer_device = "LPT1";
  std::string line13;         // the outside access service's line, kept as read

  bool wildcard_pick() const { return line8[3] == '1'; }
  bool form_feed_pages() const { return line8[4] == '1'; }
  bool number_before_company() const { return line8[5] == '1'; }
};

// A list the user picks from (a view, a view file's members).
struct pick_request {
  int screen = 0;       // shown above the list
  int help_page = 0;    // 0: none
  int columns = 2;      // 2 or 3 columns of choices
  bool multiple = false;
};

// The questions of start-up and the view load.
class design_prompts {
 public:
  virtual ~design_prompts() = default;
  // Clears rows 10-15, writes qxtext.dat line `text_line` (a prompt line:
  // "rrcc" and its text) and asks on entry screen `screen`. The typed text
  // in *answer and 1, or -15 on Escape. A hidden entry shows no character
  // typed.
  virtual int ask_text(int screen, int text_line, bool hidden, std::string* answer) = 0;
  // Shows screen n (a message) and waits for a key, except in a batch run.
  virtual void tell(int screen) = 0;
  // The file-error screen with a name and a DOS error code.
  virtual void file_error(std::string_view name, int code) = 0;
  // Lets the user choose among list's entries (their selected bytes set):
  // 1, or -15 on Escape.
  virtual int pick(const pick_request& request, choice_list& list) = 0;
  // Shows the title screen (95) and waits for a key: the key's code; F1
  // shows help page 107 and waits again inside.
  virtual int title(int title_screen, int help_page) = 0;
};

// The command line and what start-up decided from it.
struct design_state {
  design_state(rw_program& program, report_model& model, design_prompts& questions)
      : p(program), m(model), prompts(questions) {}

  rw_program& p;
  report_model& m;
  design_prompts& prompts;

  std::string stored_query_name;  // the joined plain arguments (at most 70)
  std::string query_text_file_name = "qxsel.dat";
  int current_view_number = 0;
  std::string pending_statement_text;
  int statement_source_mode = 1;  // 1 the dialogs, 2 a file or stored query
  int statement_input_handle = 0;
  bool multi_user_installation = false;
  std::string terminal_id;          // two characters, or empty
  std::string current_company_code; // two characters
  std::string options_module_code;  // the module whose options file bound the view
  int number_placeholder_file = 0;  // the first file whose name holds "#"
  bool show_first_screens = true;
  writer_configuration config;
  std::string run_date_text;        // today in the configured order, four-digit year
  int report_width = 80;            // also the screen column limit
  int screen_column_limit = 80;
  int screen_page_length = 23;
  amount largest_amount{};
  amount smallest_amount{};
  std::string dictionary_data_name = "ddmaster.dat";
  std::string dictionary_index_name = "ddmaster.idx";
  // The environment start-up reads (QXDD, QXDATA, HT3ID); the program
  // fills them from its own environment.
  std::string env_qxdd;
  std::string env_qxdata;
  std::string env_ht3id;
  keyword_tree keywords;
};

#endif  // REPORTWRITER_DESIGN_DESIGNSTATE_H_
