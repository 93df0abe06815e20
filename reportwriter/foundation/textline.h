// Text lines of the report writer's files: CR LF lines, with a Ctrl-Z byte
// (26) marking the end of the text.
//
// What a caller may rely on:
// - read_text_line fills a fixed-length buffer without a terminator, blank
//   padded, and leaves the file at the start of the next line (or, for a line
//   longer than the buffer, at the rest of the line, which the next call
//   returns). It returns the line length counted as the bytes it kept, at
//   least 1, so that an empty line and the end of the text differ.
// - A Ctrl-Z ends the text wherever it stands: the line returned stops in
//   front of it and the next call returns 0. The file position stays on the
//   Ctrl-Z, so an append can step back over it.
// - Files are written byte for byte: write_char_crlf turns a line feed into
//   CR LF and nothing else.

#ifndef REPORTWRITER_FOUNDATION_TEXTLINE_H_
#define REPORTWRITER_FOUNDATION_TEXTLINE_H_

#include "reportwriter/foundation/dosfile.h"

inline constexpr char kEndOfText = 26;  // Ctrl-Z

// Line length (at least 1), 0 at the end of the text, -2 read error, -7 seek
// error, -16 for a size of 0 or less. REQUIRES: buffer holds size bytes.
int read_text_line(dos_file_layer& dos, int handle, char* buffer, int size);

// 1, or -3 when a byte could not be written.
int write_char_crlf(dos_file_layer& dos, int handle, char c);

// Reads through the next CR and its LF, or a Ctrl-Z. 1, or -2 when a read
// does not deliver a byte (also at the end of the file).
int skip_rest_of_line(dos_file_layer& dos, int handle);

// Index of the first place where the whole NUL-terminated pattern lies within
// the first length bytes, else length. REQUIRES: pattern is not empty.
int find_bytes(const char* buffer, int length, const char* pattern);

#endif  // REPORTWRITER_FOUNDATION_TEXTLINE_H_
