// The report writer's start-up: the command line, the data dictionary, the
// kind of run (interactive, a selection run "/S", a batch run of a stored
// query), the work-station id, the configuration file, the work files; and
// the steps of a view load that fill the company and number placeholders of
// the view's file names and bind the files to the company's data
// directories.
//
// Command-line switches begin with "/" or "-" and are compared without
// regard to case: D (dictionary), S (selection run), U (work-station id),
// W (sort work directory), NC (company code), NN (number), P (a statement
// file of a batch run, each used once). Everything from the first plain
// argument on is one name.
//
// What a caller may rely on:
// - A company code binds only the company record of exactly that code; an
//   unknown code binds nothing and says so (screen 375).
// - Every module of a view is checked on its own: its status, its options
//   record (none stops the load), its password (asked hidden, at most three
//   tries, never answered by blanks, refused in a batch run) and its
//   generation code, which fills the "__" of that module's files only.
// - A file of a module neither in the company record nor in SUPPCOMP.DAT
//   for the company stops the load (screen 377); no other module's
//   directory is ever used for it.
// - The run date carries a four-digit year (two-digit years of the clock
//   through the suite's window), and a date order other than 0, 1 and 2 is
//   read as 0.
// - A work-station id is two letters or digits, a company code letters and
//   digits; any other id or code is refused (asked again), so it can never
//   change the directory of a file it is put in.

#ifndef REPORTWRITER_DESIGN_STARTUP_H_
#define REPORTWRITER_DESIGN_STARTUP_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reportwriter/design/designstate.h"
#include "reportwriter/foundation/screenlib.h"

// Screens, help pages and text lines of start-up.
inline constexpr int kScreenTitle = 95;
inline constexpr int kHelpTitle = 107;
inline constexpr int kScreenCompanyCode = 215;
inline constexpr int kScreenViewNumber = 298;
inline constexpr int kScreenTerminalId = 344;
inline constexpr int kScreenModulePassword = 374;
inline constexpr int kScreenWrongPassword = 286;
inline constexpr int kScreenNoCompany = 375;
inline constexpr int kScreenModuleNotInstalled = 377;
inline constexpr int kTextViewNumber = 22;
inline constexpr int kTextCompanyCode = 24;
inline constexpr int kTextModulePassword = 26;

inline constexpr int kPasswordTries = 3;
inline constexpr int kStoredNameLength = 70;

// Internal-error places of start-up.
inline constexpr int kPlaceStartup = 25;
inline constexpr int kPlaceAccessService = 27;

// The first argument after the program name that begins with "/" or "-"
// and whose letters after it begin with `letters` (either case), or null.
const std::string* find_switch(const std::vector<std::string>& arguments, std::string_view letters);

// Joins every argument from the first plain one with single blanks (at most
// 70 characters) into that argument and drops the rest.
void join_name_arguments(design_state& s);

// 1 when "/S" names a view of the dictionary (selection run), else 0.
int find_selection_view(design_state& s);
// 1 when the name argument is a stored query of the dictionary (batch run).
int find_batch_query(design_state& s);

// Opens the dictionary's data and index files (the "/D" names, else
// ddmaster.dat and ddmaster.idx; then in the QXDD directory). Failure: the
// file-error screen, then internal error (25, -4).
void open_dictionary(design_state& s);

// The work-station id when TERMID.D@@ is in the current directory: 1, or
// -15 when the user left screen 344.
int read_terminal_id(design_state& s);

// Reads the configuration file (qxconfig.dat, or qxconfig.dNN for work
// station NN) into s.config and the settings of the program that follow
// from it. Not found: the file-error screen and internal error (25, -4).
void read_configuration(design_state& s);
// The same from the file's lines (the tests' entry).
void apply_configuration(design_state& s, const std::vector<std::string>& lines);

// s.run_date_text from six digits MMDDYY in the configured order.
void set_run_date(design_state& s, const char* mmddyy);

// The company code for the '"' placeholders and the number for the '#'
// placeholders of the loaded view's file names: 1 or -15.
int ask_company_code(design_state& s);
int ask_view_number(design_state& s);
// Edits one name: the first run of '"' by the code, the first run of '#' by
// the number (leading zeros). fill_number_placeholder gives false when the
// number has more digits than the run (the name is left as it was).
void fill_company_placeholder(std::string& name, std::string_view code);
bool fill_number_placeholder(std::string& name, int number);

// Binds the loaded view's files to the company: 1, or -15 (the load stops).
int select_company(design_state& s);

// Looks up a module's directory for a company in SUPPCOMP.DAT: 1 found
// (*path), 0 no file or the module listed without the company, 2 the
// module not listed.
int read_supported_companies(design_state& s, std::string_view module, std::string_view company,
                             std::string* path);

// Opens the next unused "/P" statement file: 1, or 0.
int open_statement_file_switch(design_state& s);

// Picks a view (unless batch or selection) and loads it: 1 or -15.
int choose_view(design_state& s);

// The fourteen steps of start-up: 1, or -15 when the user left.
int program_init(design_state& s, screen_library& lib);

// The prompts of the program over its screen library.
std::unique_ptr<design_prompts> make_screen_prompts(rw_program& p, screen_library& lib);

#endif  // REPORTWRITER_DESIGN_STARTUP_H_
