/*
 * Turns the text of the printer settings file into a spool directory and a table from printer
 * number to sink. Loading finds and reads the file, then hands its text to the parser; an absent
 * file goes through the same parser as empty text, so the defaults are made in one place. Parsing
 * stops at the first bad line, and the settings may be partly filled then, so use them only when
 * ok is true.
 */
#include "platform/printer/printer_settings.h"

#include "platform/dos/dos_settings.h"
#include "platform/dos/path_map.h"
#include "platform/dos/settings_text.h"

namespace printer {

namespace {

// Accepts one or two digits from 1 to 99 and sets the number only on success. The length limit
// keeps the sum small; a higher kHighestPrinter of three digits would need it raised too. A
// leading zero is allowed, so 07 gives 7 and counts as a repeat of printer.7.
bool ParsePrinterNumber(std::string_view digits, int* number) {
  if (digits.empty() || digits.size() > 2) return false;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kHighestPrinter) return false;
  *number = n;
  return true;
}

}  // namespace

PrinterSettingsResult ParsePrinterSettings(std::string_view text,
                                           std::string_view system_dir) {
  PrinterSettingsResult result;
  result.settings.spool_dir = dos::LexicallyNormal(std::string(system_dir) + "/SPOOL");
  dos::SettingsText lines = dos::ParseSettingsText(text);
  if (!lines.ok) {
    result.error = lines.error;
    return result;
  }
  // The directory already holds its default, so a flag is needed to notice a second spool_dir
  // line.
  bool spool_seen = false;
  for (const dos::SettingsLine& line : lines.lines) {
    std::string where = "line " + std::to_string(line.line) + ": ";
    if (line.key == "spool_dir") {
      if (spool_seen || line.value.empty()) {
        result.error = where + (spool_seen ? "spool_dir is given twice" : "spool_dir needs a directory");
        return result;
      }
      spool_seen = true;
      result.settings.spool_dir =
          dos::LexicallyNormal(line.value.front() == '/'
                                   ? line.value
                                   : std::string(system_dir) + "/" + line.value);
      continue;
    }
    int number = 0;
    // The prefix test comes first because substr(8) throws on a key shorter than 8 characters; a
    // bare "printer." leaves no digits and is refused by the number check.
    if (line.key.compare(0, 8, "printer.") != 0 ||
        !ParsePrinterNumber(std::string_view(line.key).substr(8), &number)) {
      result.error = where + "unknown setting \"" + line.key +
                     "\" (spool_dir, or printer.1 to printer." +
                     std::to_string(kHighestPrinter) + ")";
      return result;
    }
    if (result.settings.printers.count(number)) {
      result.error = where + "printer." + std::to_string(number) + " is given twice";
      return result;
    }
    std::vector<std::string> words;
    std::string split_error;
    if (!dos::SplitArguments(line.value, &words, &split_error)) {
      result.error = where + split_error;
      return result;
    }
    SinkSpec spec;
    if (words.size() == 1 && words[0] == "spool") {
      spec.kind = SinkKind::kSpoolFile;
    } else if (words.size() == 2 && words[0] == "device") {
      spec.kind = SinkKind::kDevice;
      spec.device = words[1];
      if (spec.device.empty() || spec.device.front() != '/') {
        result.error = where + "the device must be an absolute path";
        return result;
      }
    } else if (words.size() >= 2 && words[0] == "command") {
      spec.kind = SinkKind::kCommand;
      // The words after "command" become the argument list: lpr -P "Office Laser" gives three, the
      // last with its space. At least one is present here, so command[0] exists, which starting
      // the command relies on.
      spec.command.assign(words.begin() + 1, words.end());
      if (spec.command[0].empty()) {
        result.error = where + "the command needs a program";
        return result;
      }
    } else {
      result.error = where + "expected \"spool\", \"device PATH\" or \"command PROGRAM ARGS...\"";
      return result;
    }
    result.settings.printers[number] = spec;
  }
  result.ok = true;
  return result;
}

PrinterSettingsResult LoadPrinterSettings(const std::string& system_dir) {
  std::string on_disk;
  if (!dos::FindEntryIgnoringCase(system_dir, kPrinterSettingsFile, &on_disk)) {
    return ParsePrinterSettings("", system_dir);
  }
  std::string path = system_dir + "/" + on_disk;
  std::string text;
  PrinterSettingsResult result;
  // A file that is there but cannot be read is an error and does not fall back to the defaults.
  if (!dos::ReadWholeFile(path, &text, &result.error)) return result;
  result = ParsePrinterSettings(text, system_dir);
  if (!result.ok) result.error = path + ": " + result.error;
  return result;
}

// Looks up without adding to the table. The number is not range-checked: one that has no entry
// gets a default SinkSpec, which is a spool file.
SinkSpec SinkFor(const PrinterSettings& settings, int printer_number) {
  auto it = settings.printers.find(printer_number);
  return it == settings.printers.end() ? SinkSpec() : it->second;
}

}  // namespace printer
