// A printer sink: the place the bytes of one print job go.
//
// Opened for a printer number from the printer settings: a new spool file in
// the spool directory (the default), a device (opened for writing, never
// created), or a spooler command started without a shell with the job on its
// standard input. Bytes pass through unchanged, printer control codes
// included.
//
// A caller may assume: every failure is reported; a write reports false
// unless every byte was taken; once a write failed the sink stays failed;
// closing a command sink waits for the command and reports a non-zero exit or
// a signal as a failure; a sink's descriptor is close-on-exec, and a command
// gets /dev/null as its output and no descriptor of ours beyond its input.
// Writing to a command that has ended is a failure, not a SIGPIPE. A sink is
// not copied; destroying an open sink closes it.

#ifndef PLATFORM_PRINTER_PRINTER_SINK_H_
#define PLATFORM_PRINTER_PRINTER_SINK_H_

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/printer/printer_settings.h"

namespace printer {

struct PrinterSink {
  PrinterSink() = default;
  PrinterSink(const PrinterSink&) = delete;
  PrinterSink& operator=(const PrinterSink&) = delete;
  ~PrinterSink();

  SinkKind kind = SinkKind::kSpoolFile;
  int fd = -1;         // open while >= 0
  pid_t child = -1;    // the spooler command, while running
  std::string target;  // spool file, device or program: for messages
  bool failed = false;
  std::string error;   // what failed, naming the target
};

// Opens the sink of a printer number. Returns false (with sink->error set)
// when it cannot: spool directory missing and not creatable, device absent,
// command not startable.
// REQUIRES: sink is not open.
bool OpenPrinterSink(const PrinterSettings& settings, int printer_number,
                     PrinterSink* sink);

// Writes all bytes. Returns false when they could not all be written.
bool WritePrinterSink(PrinterSink& sink, const void* data, std::size_t size);

// Closes the sink (and waits for a command). Returns false when the job
// failed at any point. Closing a closed sink returns !failed.
bool ClosePrinterSink(PrinterSink& sink);

}  // namespace printer

#endif  // PLATFORM_PRINTER_PRINTER_SINK_H_
