// PrinterTable: what the run-time knows of each printer a report can go to.
//
// Every printer number 1-9 has a 92-character entry, laid out as the
// programs read it:
//
//   positions  content
//   1-37       not used (blanks)
//   38-39      page length, a 16-bit little-endian integer (lines per page)
//   40-47      print code for normal width (80 columns), byte 0 padded
//   48-55      print code for wide print (132 columns), byte 0 padded
//   56         "S" single sheets, a blank for continuous forms
//   57-62      not used (blanks)
//   63-92      initialisation string sent when a report starts, byte 0
//              padded; all bytes 0 = none
//
// The entries come from the settings file PRINTTAB.CFG of the system
// directory (found whatever its letter case; doc/printers.md). A printer the
// file does not name, and every printer when there is no file, gets the
// default entry: 66 lines, no print codes, continuous forms, no
// initialisation. That prints plain text, which every printer and every
// spool file takes.
//
// A caller may assume: every entry is exactly 92 characters; a code is sent
// without its byte-0 padding (so a code cannot end in byte 0).

#ifndef HTA_RUNTIME_PRINTER_TABLE_H_
#define HTA_RUNTIME_PRINTER_TABLE_H_

#include <map>
#include <string>
#include <string_view>

namespace runtime {

inline constexpr std::string_view kPrinterTableFile = "PRINTTAB.CFG";
inline constexpr int kPrinterEntryLength = 92;
inline constexpr int kLowestPrinter = 1;
inline constexpr int kHighestTablePrinter = 9;  // a print destination is one digit
inline constexpr int kDefaultPageLength = 66;
inline constexpr int kNormalCodeLength = 8;
inline constexpr int kWideCodeLength = 8;
inline constexpr int kInitStringLength = 30;

struct PrinterTable {
  std::map<int, std::string> entries;  // printer number -> its 92-character entry
  int disk_page_length = kDefaultPageLength;  // lines per page of reports sent to disk
};

struct PrinterTableResult {
  bool ok = false;
  PrinterTable table;
  std::string error;  // names the file and line when !ok
};

// The fields of one entry, as the settings file gives them.
struct PrinterEntryFields {
  int page_length = kDefaultPageLength;
  std::string normal_code;  // at most kNormalCodeLength bytes
  std::string wide_code;    // at most kWideCodeLength bytes
  bool single_sheet = false;
  std::string init_string;  // at most kInitStringLength bytes
};

// REQUIRES: the codes are no longer than their places.
std::string MakePrinterEntry(const PrinterEntryFields& fields);
std::string DefaultPrinterEntry();

// Reads the settings text; `file_name` is used in error messages.
PrinterTableResult ParsePrinterTable(std::string_view text, std::string_view file_name);

// Reads PRINTTAB.CFG of the system directory; an absent file gives the
// default table (every printer the default entry).
PrinterTableResult LoadPrinterTable(const std::string& system_dir);

// The entry of a printer number: the table's, else the default entry.
std::string PrinterEntryFor(const PrinterTable& table, int printer_number);

// The fields of an entry. REQUIRES: entry is kPrinterEntryLength characters.
int EntryPageLength(std::string_view entry);
std::string EntryNormalCode(std::string_view entry);
std::string EntryWideCode(std::string_view entry);
bool EntrySingleSheet(std::string_view entry);
std::string EntryInitString(std::string_view entry);  // empty when all bytes are 0

}  // namespace runtime

#endif  // HTA_RUNTIME_PRINTER_TABLE_H_
