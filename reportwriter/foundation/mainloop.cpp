/*
 * Runs the program from start-up through the view and menu loops to its end. An outer loop picks a
 * view and an inner one serves its menu, and both are left for good only through shutdown, which
 * throws program_end. Internal errors from the file layer's clients and the screen library arrive
 * through callbacks, print their codes and join the same shutdown path. The loops, the callbacks
 * and shutdown share one rw_program, whose shutdown_step records how far closing has got.
 */
#include "reportwriter/foundation/mainloop.h"

#include <algorithm>
#include <string>

#include "reportwriter/foundation/datetime.h"
#include "reportwriter/foundation/optionalaccess.h"
#include "reportwriter/foundation/printer.h"
#include "reportwriter/foundation/prompts.h"
#include "reportwriter/foundation/textfile.h"
#include "reportwriter/foundation/textutil.h"

namespace {

// Must equal the highest case in ShutdownStep, since a step numbered above it would not run.
constexpr int kLastShutdownStep = 14;

// Takes the handle by reference and zeroes it, so a later close of the same member does nothing.
void CloseHandle(dos_file_layer& dos, int& handle) {
  if (handle > 0) file_close(dos, handle);
  handle = 0;
}

// Deletes a work file by name when this run made it; a name this run only
// set aside, or that another session's file carries, is left alone.
void DeleteOwnWorkFile(dos_file_layer& dos, const std::string& name) {
  // Taking the name off the list also keeps step 10 from deleting the same file a second time.
  auto it = std::find(dos.work_files.begin(), dos.work_files.end(), name);
  if (name.empty() || it == dos.work_files.end()) return;
  file_delete(dos, name);
  dos.work_files.erase(it);
}

// Calling an empty std::function throws bad_function_call, so shutdown skips entry points that
// were not set.
void Call(const std::function<void()>& entry) {
  if (entry) entry();
}

// One step of shutdown, numbered as listed at shutdown in mainloop.h.
void ShutdownStep(rw_program& p, int step, int exit_code, int reason) {
  dos_file_layer& dos = *p.dos;
  switch (step) {
    case 1:
      Call(p.sides.close_data_files);
      break;
    case 2:
      Call(p.sides.free_statement_lines);
      break;
    case 3:
      Call(p.sides.clear_query);
      break;
    case 4:
      close_text_file(p);
      break;
    case 5:
      Call(p.sides.close_screen_library);
      break;
    case 6:
      if (p.file_access_mode == 2 && reason != kReasonEscape) mode2_detach();
      if (p.file_access_mode == 3) mode3_end();
      break;
    case 7:
      CloseHandle(dos, p.dictionary_data_handle);
      CloseHandle(dos, p.dictionary_index_handle);
      break;
    case 8:
      CloseHandle(dos, p.fields_work_handle);
      DeleteOwnWorkFile(dos, p.fields_work_name);
      CloseHandle(dos, p.hold_work_handle);
      DeleteOwnWorkFile(dos, p.hold_work_name);
      break;
    case 9:
      if (p.sort_handle != nullptr && p.sides.sort_close) p.sides.sort_close(p.sort_handle);
      p.sort_handle = nullptr;
      break;
    case 10:
      CloseHandle(dos, p.edit_work_handle);
      DeleteOwnWorkFile(dos, p.edit_work_name);
      // The rest of this run's work files (the sort's among them).
      for (const std::string& name : dos.work_files) file_delete(dos, name);
      dos.work_files.clear();
      break;
    case 11:
      Call(p.sides.free_file_chain);
      break;
    case 12:
      printer_close(dos);
      break;
    case 13:
      // After an error the screen is left as it is, so the codes internal_error printed stay
      // readable.
      if (!p.batch_flag && exit_code == 0) p.display->clear_screen();
      break;
    case 14:
      p.display->set_cursor(23, 0);
      p.display->console_stop(exit_code != 0);
      break;
  }
}

}  // namespace

void connect_foundation(rw_program& p, screen_library* lib) {
  p.dos->lock_wait_prompt = [&p] {
    // Start-up decides on a batch run while files are already being read:
    // the layer must see it at once, since it bounds a batch run's waiting.
    p.dos->batch_run = p.batch_flag;
    return lock_wait_prompt(p);
  };
  if (lib != nullptr) {
    // internal_error throws, so control does not come back to the library code that reported the
    // failure.
    lib->internal_error = [&p](int code1, int code2) { internal_error(p, code1, code2); };
  }
}

library_access program_library_access(rw_program& p) {
  return library_access{p.dos, [&p](int code1, int code2) { internal_error(p, code1, code2); }};
}

void main_loop(rw_program& p) {
  if (p.sides.program_init() == kLeave) shutdown(p, 0, 0);
  // Copied only after program_init, which may have set the flag.
  p.dos->batch_run = p.batch_flag;
  for (;;) {
    if (p.sides.choose_view() == kLeave) shutdown(p, 0, 0);
    if (p.batch_flag) p.sides.load_stored_query();
    for (;;) {
      // Tested before each menu call, so a batch run goes on until its statement file is closed.
      if (p.batch_flag && p.statement_file_open == 0) shutdown(p, 0, 0);
      const int r = p.sides.main_menu();
      // Comes before r is looked at: a selection run ends here even when the menu answered
      // kRunQuery.
      if (p.selection_mode) shutdown(p, 0, 0);
      if (r == kRunQuery) {
        if (p.sides.run_query() == kNoMemory) show_no_memory(p);
        continue;
      }
      if (r != kLeave) continue;
      if (p.batch_flag) shutdown(p, 0, 0);
      if (p.leave_confirmation_flag) {
        p.display->discard_keys();
        p.display->show_screen(kScreenLeaveNotice);
        // Escape or an answer other than 1 returns to the menu with the query intact.
        if (p.display->screen_choice(kScreenLeaveQuestion, true) == kLeave ||
            p.display->answer_word() != 1) {
          continue;
        }
      }
      p.sides.clear_query();
      break;  // back to the view choice
    }
  }
}

void shutdown(rw_program& p, int exit_code, int reason) {
  // A nested call keeps the count: if step 4 fails, shutdown_step is already 5 and closing resumes
  // there.
  if (p.shutdown_step == 0) p.shutdown_step = 1;
  // Each step is counted as done before it runs: an internal error inside it
  // starts a second shutdown, which carries on with the next one.
  while (p.shutdown_step <= kLastShutdownStep) {
    const int step = p.shutdown_step++;
    ShutdownStep(p, step, exit_code, reason);
  }
  // Thrown from a nested shutdown, this also unwinds the outer one, so the error's exit code
  // replaces the first: 55, say, instead of 0.
  throw program_end{exit_code};
}

int internal_error_exit_code(int code2) {
  switch (code2) {
    case -3:
      return 50;
    case -10:
    case -11:
      return 52;
    case -2:
      return 53;
    default:
      return 55;
  }
}

void internal_error(rw_program& p, int code1, int code2) {
  rw_display& d = *p.display;
  d.set_cursor(23, 0);
  if (code2 == -3) {
    d.tty_write("\n\rThere is not enough disk space available.");
  } else {
    d.tty_write("\n\rAn internal error has occurred. Please make a note of what you have asked");
    d.tty_write("\n\rthe product to do, and what it was doing at the time of the error");
    d.tty_write("\n\rin as much detail as possible, and report these 2 error codes:");
  }
  char place[12];
  char kind[12];
  // The casts keep 16 bits, so 40000 would be passed as -25536; the exit code is still chosen from
  // the full code2.
  int_to_text(static_cast<std::int16_t>(code1), place, 4);
  int_to_text(static_cast<std::int16_t>(code2), kind, 5);
  d.tty_write(std::string("\n\rCode 1: ") + place + ",  Code 2: " + kind + "\n\r");
  shutdown(p, internal_error_exit_code(code2), code1);
}

void set_multi_user(rw_program& p) {
  p.dos->multi_user_flag = 1;
  p.run_counters[0] = 0;
  p.run_counters[1] = 0;
}

void set_time_of_day_value(rw_program& p) {
  const ClockReading now = read_clock();
  // 14:05 becomes 1405; the largest ordinary value, 2359, fits easily in 16 bits.
  amount_from_int(static_cast<std::int16_t>(now.hour * 100 + now.minute), p.run_time_of_day);
}
