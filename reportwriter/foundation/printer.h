// The report writer's printer: the configured printer device (printer_device
// of the layer, "LPT1" by default) opened through the DOS file layer, which
// sends it to the printer sink of that printer number (doc/printers.md).
//
// What a caller may rely on:
// - 1 means the bytes went to the sink. A write that fails gives -16, the
//   device-failure result, and so does every check after it: a failing
//   printer is never reported as ready. "Out of paper" (-1) cannot be told
//   apart on Linux and is never returned.
// - A line feed goes to the printer as CR CR LF (printer_put_char); texts go
//   as they are (printer_put_text). No other byte is changed.

#ifndef REPORTWRITER_FOUNDATION_PRINTER_H_
#define REPORTWRITER_FOUNDATION_PRINTER_H_

#include "reportwriter/foundation/dosfile.h"

// 1, or -16 when the device cannot be opened.
int printer_open(dos_file_layer& dos);
// 1 ready, -16 no printer open or the printer has failed.
int printer_check(dos_file_layer& dos);
// 1, the check's result, or -16 when the write failed.
int printer_put_char(dos_file_layer& dos, char c);
// REQUIRES: text is NUL-terminated.
int printer_put_text(dos_file_layer& dos, const char* text);
// Closes the printer (a spooler command is waited for). 1, or -16 when the
// job failed at its end; 1 when no printer is open.
int printer_close(dos_file_layer& dos);

#endif  // REPORTWRITER_FOUNDATION_PRINTER_H_
