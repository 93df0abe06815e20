// The report writer's control frame: the program-wide state, the main loop
// that runs start-up, the view loop and the menu loop, the internal-error
// report and the orderly shutdown through which the program always ends.
//
// Start-up, the view choice, the menu and the statements belong to the
// design side; running a query to the run side. The frame reaches both
// through query_sides, and the screen and keyboard through rw_display, so
// that each can be replaced (tests drive the frame with doubles of both).
//
// What a caller may rely on:
// - main_loop, shutdown and internal_error never return: the program ends
//   by throwing program_end with its exit code, which only main() catches
//   (nothing in between may swallow it). main() returns that code.
// - shutdown runs its steps once each, in order. A step that fails with an
//   internal error ends the program through a second shutdown that goes on
//   with the next step, so a failing step is neither repeated nor leaves the
//   files after it open.
// - shutdown deletes only files this run made: a work file name is deleted
//   only when the DOS file layer lists it among this run's work files
//   (dos.work_files), and every such file still listed is deleted. A file of
//   the same name that another session keeps in a shared directory stays.
// - The internal-error exit codes: 50 when the kind is -3 (disk full), 52
//   for -10 and -11 (memory), 53 for -2 (read), 55 for any other kind.

#ifndef REPORTWRITER_FOUNDATION_MAINLOOP_H_
#define REPORTWRITER_FOUNDATION_MAINLOOP_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reportwriter/foundation/amount.h"
#include "reportwriter/foundation/dosfile.h"
#include "reportwriter/foundation/querylibrary.h"
#include "reportwriter/foundation/screenlib.h"

// Results the frame acts on.
inline constexpr int kLeave = -15;          // the user left (Escape)
inline constexpr int kNoMemory = -10;
inline constexpr int kRunQuery = 99;        // the menu's answer to run the query
inline constexpr int kReasonEscape = 27;    // shutdown's reason: left with Escape

// Screens of the frame.
inline constexpr int kScreenPause = 40;
inline constexpr int kScreenNoMemory = 174;
inline constexpr int kScreenFileError = 258;
inline constexpr int kScreenLeaveNotice = 314;
inline constexpr int kScreenLeaveQuestion = 315;
inline constexpr int kScreenLockWait = 325;
inline constexpr int kScreenLockWaitCount = 326;

// Internal-error places of the frame.
inline constexpr int kPlaceNoFileInChain = 23;
inline constexpr int kPlaceTextFile = 25;

// Thrown to end the program; see the header comment.
struct program_end {
  int exit_code;
};

// The entry points of the design side (start-up, views, menu, statements)
// and of the run side (running a query, its files and its sort), by the
// names those sides give them. Results as in the main loop below.
struct query_sides {
  std::function<int()> program_init;
  std::function<int()> choose_view;
  std::function<int()> load_stored_query;
  std::function<int()> main_menu;
  std::function<void()> clear_query;
  std::function<void()> free_statement_lines;
  std::function<void()> close_screen_library;
  std::function<void()> free_file_chain;
  std::function<int()> run_query;
  std::function<void()> close_data_files;
  std::function<int(void* sort_handle)> sort_close;
};

// The numbered screens and the console as the frame uses them. The
// program's own is make_console_display (screenlib.h, rwconsole.h).
class rw_display {
 public:
  virtual ~rw_display() = default;
  virtual void show_screen(int n) = 0;
  // A choice on screen n from its first item; the screen is painted first
  // when repaint is set. The choice's result (screenlib.h); the chosen
  // item's value is answer_word() afterwards.
  int screen_choice(int n, bool repaint) { return screen_choice_from(n, 0, repaint); }
  // The same starting at item `start` (its place in the screen's item
  // order; out of range: the nearest item).
  virtual int screen_choice_from(int n, int start, bool repaint) = 0;
  // Edits the field of entry screen n from empty: kScreenTextEntered with
  // the typed text (trailing blanks removed) in *text, kScreenEscape when
  // the user left.
  virtual int screen_entry(int n, std::string* text) = 0;
  virtual int answer_word() = 0;
  virtual void put_screen_field(int n, int value, std::string_view text) = 0;
  virtual screen_rect_block screen_rect(int n) = 0;
  // The bytes written into buffer (at most capacity).
  virtual int save_rect(const screen_rect_block& rect, std::uint8_t* buffer, int capacity) = 0;
  virtual void restore_rect(const screen_rect_block& rect, const std::uint8_t* buffer,
                            int length) = 0;
  virtual void discard_keys() = 0;
  virtual int read_key() = 0;
  virtual int key_if_ready() = 0;  // -1 when no key waits
  virtual void set_cursor(int row, int col) = 0;
  // Teletype output at the cursor; a line feed goes out as CR LF.
  virtual void tty_write(std::string_view text) = 0;
  virtual void clear_screen() = 0;
  // Gives the console back; keep_screen leaves the last screen visible.
  virtual void console_stop(bool keep_screen) = 0;
};

// The display of the real program over a screen library and the console.
// `lib` must outlive the display.
std::unique_ptr<rw_display> make_console_display(screen_library& lib);

// The program-wide state of the report writer: one per process.
struct rw_program {
  // The command line, kept for start-up.
  std::vector<std::string> arguments;

  // Set by start-up and the design side.
  bool batch_flag = false;      // a stored query named on the command line runs unattended
  bool selection_mode = false;  // a selection run: ends after the first menu
  bool leave_confirmation_flag = false;  // the query changed: leaving asks first
  int statement_file_open = 0;  // non-zero while a batch statement file is open
  int file_access_mode = 0;     // 2 and 3 name the outside access services

  // Cleared by set_multi_user, counted by the run side.
  std::uint32_t run_counters[2] = {0, 0};
  // The time of day of the run (hours x 100 + minutes), set_time_of_day_value.
  amount run_time_of_day{};

  // qxtext.dat, 0 while closed.
  int text_file_handle = 0;

  // The files the design side opens and shutdown closes; a handle of 0 or
  // below is not open.
  int dictionary_data_handle = 0;
  int dictionary_index_handle = 0;
  int fields_work_handle = 0;  // made from "qxflds.1"
  std::string fields_work_name;
  int hold_work_handle = 0;    // made from "qxhold.1"
  std::string hold_work_name;
  int edit_work_handle = 0;    // the statement editor's, named from "qxedit.1"
  std::string edit_work_name;
  void* sort_handle = nullptr;  // the run side's open sort, if any

  dos_file_layer* dos = nullptr;
  std::unique_ptr<rw_display> display;
  query_sides sides;

  // The next shutdown step; 0 until shutdown begins.
  int shutdown_step = 0;
};

// Connects the frame's prompts to the file layer (the lock-wait question)
// and the screen library's failures to the internal-error report.
// REQUIRES: p.dos is set; p and lib outlive their use.
void connect_foundation(rw_program& p, screen_library* lib);

// The query library's access for this program: its files and its
// internal-error report.
library_access program_library_access(rw_program& p);

// The program's entry once the command line is kept.
// REQUIRES: every member of p.sides is set; p.dos and p.display are set.
[[noreturn]] void main_loop(rw_program& p);

// Closes everything and ends the program with exit_code, in this order:
//   1 the run's data files (close_data_files)   2 the query text lines
//   3 the query (clear_query)                   4 qxtext.dat
//   5 the screen library                        6 the outside access service
//     (mode 2 detached unless reason is 27, the user leaving with Escape;
//     mode 3 ended)
//   7 the dictionary's data and index files     8 the fields and hold work
//     files, closed and deleted                 9 the sort (sort_close)
//  10 the edit work file, closed and deleted, and every other work file of
//     this run deleted                         11 the file chain
//  12 the printer                              13 the screen cleared, unless
//     in a batch run or ending with an error   14 the cursor to row 23, the
//     console given back.
[[noreturn]] void shutdown(rw_program& p, int exit_code, int reason);

// Reports an internal error at row 23 (code1 the place, code2 the kind) and
// shuts down with the kind's exit code.
// REQUIRES (also for shutdown): p.dos and p.display are set.
[[noreturn]] void internal_error(rw_program& p, int code1, int code2);

// The exit code internal_error ends with for a kind.
int internal_error_exit_code(int code2);

// Marks the installation multi-user for the file layer (its flag := 1) and
// clears the run counters. Called once by start-up.
void set_multi_user(rw_program& p);

// The current time of day as hours x 100 + minutes (datetime.h's clock).
void set_time_of_day_value(rw_program& p);

// The node of the loaded file chain whose file id is `id`, walking from the
// head by the next links; internal error (23, id) when there is none.
// REQUIRES: Node has an integer member file_id (the node's first word) and
// a Node* next.
template <typename Node>
Node* find_run_file(rw_program& p, Node* head, int id) {
  for (Node* node = head; node != nullptr; node = node->next) {
    if (node->file_id == id) return node;
  }
  internal_error(p, kPlaceNoFileInChain, id);
}

#endif  // REPORTWRITER_FOUNDATION_MAINLOOP_H_
