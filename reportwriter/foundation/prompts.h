// The small prompts every part of the report writer shares: the key pause,
// the out-of-memory and file-error screens, the Escape poll, the question
// asked while a file region stays locked by another station, and the
// build-options line.
//
// What a caller may rely on:
// - Every prompt goes through the program's rw_display (mainloop.h).
// - In a batch run no prompt waits for a key: show_file_error only shows
//   its screen, and lock_wait_prompt only watches for Escape (the file layer
//   bounds how long a batch run keeps asking).

#ifndef REPORTWRITER_FOUNDATION_PROMPTS_H_
#define REPORTWRITER_FOUNDATION_PROMPTS_H_

#include <string_view>

#include "reportwriter/foundation/mainloop.h"

// Shows screen 40, parks the cursor at row 23 column 79, drops the keys
// typed ahead and waits for one key, whose code it returns.
int pause_for_key(rw_program& p);

// Screen 174, then pause_for_key. Called when a step ran out of memory.
void show_no_memory(rw_program& p);

// Screen 258 with the file name (at most 75 characters, trailing blanks
// removed) beside item 0 and the code (a signed decimal of at most 4 digits)
// beside item 1; then pause_for_key, except in a batch run.
void show_file_error(rw_program& p, std::string_view name, int code);

// 1 when a key is waiting and it is Escape; 0 when none waits or another
// key was taken. A waiting key is always consumed.
int escape_pressed(rw_program& p);

// Asked by the file layer when a region stays locked: 0 to try again, -1 to
// give up. A batch run gives -1 when Escape was pressed, else 0. Otherwise
// screen 325 is shown over a saved copy of what it covers, with the
// configured sharing-retry count beside item 0 of screen 326, and asked
// until the user picks an item of value 1 (give up) or 0 (try again); the
// saved area is then put back. No memory for the saved copy: internal error
// (-10, -10).
int lock_wait_prompt(rw_program& p);

// At row 23: the build options ("Multi-user; C-TREE; Lotus; ") and "Press
// Enter to continue.", then waits for any key.
void show_build_options(rw_program& p);

#endif  // REPORTWRITER_FOUNDATION_PROMPTS_H_
