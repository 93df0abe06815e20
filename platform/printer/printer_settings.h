// Which sink each printer number writes to.
//
// The programs print to printer numbers (the printer assignments of a
// terminal, the report writer's "LPT1"). The settings file PRINTERS.CFG in the
// system directory (found whatever its letter case) maps each number to a
// sink; doc/printers.md describes it:
//
//   spool_dir = SPOOL
//   printer.1 = spool
//   printer.2 = device /dev/usb/lp0
//   printer.3 = command lpr -P "Office Laser"
//
// A caller may assume: a number without a line, and every number when the
// file is absent, prints to a spool file; spool_dir is absolute (a relative
// one is taken from the system directory; the default is SPOOL there); a
// command is an argument list that is started without a shell.

#ifndef PLATFORM_PRINTER_PRINTER_SETTINGS_H_
#define PLATFORM_PRINTER_PRINTER_SETTINGS_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace printer {

inline constexpr std::string_view kPrinterSettingsFile = "PRINTERS.CFG";
inline constexpr int kHighestPrinter = 99;

enum class SinkKind { kSpoolFile, kDevice, kCommand };

struct SinkSpec {
  SinkKind kind = SinkKind::kSpoolFile;
  std::string device;                // kDevice: the path written to
  std::vector<std::string> command;  // kCommand: program and arguments
};

struct PrinterSettings {
  std::string spool_dir;
  std::map<int, SinkSpec> printers;  // 1 to kHighestPrinter
};

struct PrinterSettingsResult {
  bool ok = false;
  PrinterSettings settings;
  std::string error;
};

// REQUIRES: system_dir is absolute.
PrinterSettingsResult ParsePrinterSettings(std::string_view text,
                                           std::string_view system_dir);

// Reads PRINTERS.CFG of the system directory; an absent file gives the
// defaults.
PrinterSettingsResult LoadPrinterSettings(const std::string& system_dir);

// The sink of a printer number (a spool file when none is configured).
SinkSpec SinkFor(const PrinterSettings& settings, int printer_number);

}  // namespace printer

#endif  // PLATFORM_PRINTER_PRINTER_SETTINGS_H_
