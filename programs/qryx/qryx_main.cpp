// QRYX.EXE: the report writer. Started from the suite's main menu or the
// launcher in a session of its own, with the report writer's switches on
// its command line (/S a selection run, /U the work station, /D the
// dictionary, /P a statement file, a stored query's name for a batch run).
// The environment's QXDD, QXDATA and HT3ID name the dictionary directory,
// the data directory and the work station.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console/console.h"
#include "reportwriter/design/dictview.h"
#include "reportwriter/design/mainmenu.h"
#include "reportwriter/design/reportmodel.h"
#include "reportwriter/design/startup.h"
#include "reportwriter/design/statementtext.h"
#include "reportwriter/design/syntaxerror.h"
#include "reportwriter/foundation/mainloop.h"
#include "reportwriter/foundation/printer.h"
#include "reportwriter/foundation/rwconsole.h"
#include "reportwriter/foundation/textutil.h"
#include "reportwriter/run/datafiles.h"
#include "reportwriter/run/linewriter.h"
#include "reportwriter/run/listing.h"
#include "reportwriter/run/selection.h"
#include "runtime/installation.h"
#include "runtime/session.h"
#include "runtime/share_block.h"

namespace {

constexpr int kScreenEmptyQuery = 289;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  static runtime::RunTimeShareBlock rt;
  rt.session = runtime::SessionFromEnvironment();
  std::string problem;
  if (!runtime::LoadSessionInstallation(rt, &problem)) {
    std::fprintf(stderr, "QRYX.EXE: %s\n", problem.c_str());
    return 2;
  }
  static dos_file_layer dos;
  if (!dos_files_init(dos, rt.installation.path_map.settings, &problem)) {
    std::fprintf(stderr, "QRYX.EXE: %s\n", problem.c_str());
    return 2;
  }
  static screen_library lib;
  static rw_program p;
  static report_model m;
  m.key_range_deriver = derive_key_range;
  p.dos = &dos;
  p.arguments.assign(argv, argv + argc);
  if (!p.arguments.empty()) p.arguments[0] = "QRYX";
  p.display = make_console_display(lib);
  static std::unique_ptr<design_prompts> prompts = make_screen_prompts(p, lib);
  static design_state s(p, m, *prompts);
  s.env_qxdd = Environment("QXDD");
  s.env_qxdata = Environment("QXDATA");
  s.env_ht3id = Environment("HT3ID");
  static statement_text text(s);
  text.show_field_list = [](int mode) { show_field_list(text, mode); };

  query_sides& sides = p.sides;
  sides.program_init = [] { return program_init(s, lib); };
  sides.choose_view = [] { return choose_view(s); };
  // Stored queries are loaded by the query library statements.
  sides.load_stored_query = [] { return 1; };
  sides.main_menu = [] { return main_menu(text); };
  sides.clear_query = [] {
    free_statement_lines(text);
    clear_query(p, m);
    s.show_first_screens = true;
  };
  sides.free_statement_lines = [] { free_statement_lines(text); };
  sides.close_screen_library = [] { screen_library_close(lib); };
  sides.free_file_chain = [] { free_file_chain(s); };
  // The reading state of the run's data files, for the run and for the
  // shutdown that closes whatever a stopped run left open.
  static run_reading reading{p, m};
  sides.run_query = [] {
    if (hold_file_end(text) <= 0) {
      p.display->show_screen(kScreenEmptyQuery);
      p.display->read_key();
      return 1;
    }
    reading.company_code = s.current_company_code.size() >= 2 ? s.current_company_code.substr(0, 2) : "01";
    reading.company_number = text_to_int(reading.company_code.c_str(), 2);
    output_line_state out;
    if (m.printer.printer_page_length > 0) out.page_length = m.printer.printer_page_length;
    const bool printer = m.output_destination == kOutputPrinter && !m.print_to_file;
    bool printer_open_now = false;
    const int result = run_listing(reading, out, [&] {
      if (printer) {
        while (printer_open(dos) != 1) {
          if (printer_error_prompt(p, kPrinterFailed) != 1) return kLeave;
        }
        printer_open_now = true;
      }
      if (m.output_destination == kOutputScreen) p.display->clear_screen();
      return 1;
    });
    if (printer_open_now) {
      if (result == 1 && out.line_counter > 0) write_line_to_device(p, m, out, kEndOfPage);
      if (printer_close(dos) != 1) printer_error_prompt(p, kPrinterFailed);
    } else if (m.output_destination == kOutputScreen && result == 1) {
      p.display->show_screen(kScreenPause);
      p.display->read_key();
    }
    return 1;
  };
  sides.close_data_files = [] { close_data_files(reading); };
  sides.sort_close = [](void*) { return 1; };
  connect_foundation(p, &lib);
  try {
    main_loop(p);
  } catch (const program_end& end) {
    return end.exit_code;
  }
}
