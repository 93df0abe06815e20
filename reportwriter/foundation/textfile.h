// The help and message text file qxtext.dat: numbered lines the report
// writer shows (labels, headings, prompts). It is a text file of CR LF
// lines shipped beside the programs (resources/qxtext.dat,
// doc/qxtext.md); lines are numbered from 0.
//
// What a caller may rely on:
// - get_text_file_line reads the file from its start on every call, so it
//   always sees the file as it is. A line longer than 102 characters counts
//   as more than one line for the numbering of the lines after it (it is
//   read in pieces of 102 bytes).
// - A line is at most 100 characters, without trailing blanks. A line
//   number beyond the end of the file gives an empty text.

#ifndef REPORTWRITER_FOUNDATION_TEXTFILE_H_
#define REPORTWRITER_FOUNDATION_TEXTFILE_H_

#include "reportwriter/foundation/mainloop.h"

inline constexpr const char* kTextFileName = "qxtext.dat";
inline constexpr int kTextLineLength = 100;

// Opens qxtext.dat in the current directory, else in the program and system
// directories. When it cannot be opened: the file-error screen with its name
// and the DOS error, then internal error (25, -4).
void open_text_file(rw_program& p);

// Line n into out, NUL-terminated; an empty text while the file is closed.
// REQUIRES: out has room for kTextLineLength + 1 bytes.
void get_text_file_line(rw_program& p, int n, char* out);

// Closes the file when it is open; the handle becomes 0.
void close_text_file(rw_program& p);

#endif  // REPORTWRITER_FOUNDATION_TEXTFILE_H_
