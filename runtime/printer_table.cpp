/*
 * Turns the text of the printer settings into fixed-layout entries and reads single fields back
 * out of them. LoadPrinterTable finds and reads the file, ParsePrinterTable gathers the keys of
 * each printer in a PrinterEntryFields, and MakePrinterEntry lays these out once the whole text
 * has been accepted. The readers use the same place constants that MakePrinterEntry writes with,
 * so a change of layout has to reach both. Lengths and ranges are checked while parsing; the
 * builder and the readers rely on that and do not check again.
 */
#include "runtime/printer_table.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/dos/path_map.h"

namespace runtime {
namespace {

// Each place is one less than the 1-based position in the header's table: the page length at
// position 38 has index 37.
constexpr std::size_t kPageLengthAt = 37;  // 0-based places in an entry
constexpr std::size_t kNormalAt = 39;
constexpr std::size_t kWideAt = 47;
constexpr std::size_t kSheetAt = 55;
constexpr std::size_t kInitAt = 62;
// Page lengths outside this range leave no room for the five heading lines
// and the margins the programs keep, or are plainly a typing error.
constexpr int kMinPageLength = 20;
constexpr int kMaxPageLength = 200;

// The result is a view into the caller's text, which must outlive it. Dropping '\r' lets files
// with CR LF line ends parse like those with plain LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The code without its byte-0 padding.
std::string Unpadded(std::string_view entry, std::size_t at, std::size_t length) {
  std::string code(entry.substr(at, length));
  while (!code.empty() && code.back() == '\0') code.pop_back();
  return code;
}

// Leaves *value alone on failure. Four digits at most keep v at 9999 or less, so it cannot
// overflow before the range check. "0088" is read as 88; "00088", "+5" and "66x" are refused.
bool ReadNumber(std::string_view text, int low, int high, int* value) {
  if (text.empty() || text.size() > 4) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

// "27 64": byte values in decimal, separated by blanks; "none" or nothing
// is the empty code.
bool ReadCode(std::string_view text, std::size_t max_length, std::string* code, std::string* why) {
  code->clear();
  if (text == "none") return true;
  std::istringstream in{std::string(text)};
  std::string word;
  // Extraction splits at any white space, so tabs separate values too, and a text without words
  // leaves the code empty.
  while (in >> word) {
    int byte = 0;
    if (!ReadNumber(word, 0, 255, &byte)) {
      *why = "\"" + word + "\" is not a byte value 0-255";
      return false;
    }
    code->push_back(static_cast<char>(byte));
  }
  // A longer code would run over the next field when MakePrinterEntry copies it in.
  if (code->size() > max_length) {
    *why = "the code has " + std::to_string(code->size()) + " bytes, at most " + std::to_string(max_length) +
           " fit";
    return false;
  }
  // Unpadded strips every trailing zero byte, so 27 87 0 would come back as 27 87. A zero byte
  // before the last one survives.
  if (!code->empty() && code->back() == '\0') {
    *why = "a code cannot end in byte 0 (the entry pads with it)";
    return false;
  }
  return true;
}

}  // namespace

std::string MakePrinterEntry(const PrinterEntryFields& fields) {
  // Starting from blanks fills the unused positions; the steps below write only the places that
  // have a meaning.
  std::string entry(kPrinterEntryLength, ' ');
  const auto length = static_cast<std::uint16_t>(fields.page_length);
  // Low byte first: 88 becomes 0x58 0x00, the order EntryPageLength puts together again.
  entry[kPageLengthAt] = static_cast<char>(length & 0xFF);
  entry[kPageLengthAt + 1] = static_cast<char>(length >> 8);
  // The whole place is zeroed first, then the code is laid over its front. Each replace swaps
  // equal counts, so the entry keeps its length: the code 27 80 leaves six zero bytes behind it.
  entry.replace(kNormalAt, kNormalCodeLength, std::string(kNormalCodeLength, '\0'));
  entry.replace(kNormalAt, fields.normal_code.size(), fields.normal_code);
  entry.replace(kWideAt, kWideCodeLength, std::string(kWideCodeLength, '\0'));
  entry.replace(kWideAt, fields.wide_code.size(), fields.wide_code);
  entry[kSheetAt] = fields.single_sheet ? 'S' : ' ';
  entry.replace(kInitAt, kInitStringLength, std::string(kInitStringLength, '\0'));
  entry.replace(kInitAt, fields.init_string.size(), fields.init_string);
  return entry;
}

std::string DefaultPrinterEntry() { return MakePrinterEntry(PrinterEntryFields{}); }

// Stops at the first mistake. The entries are then still empty, though disk_page_length may
// already hold a value from an earlier line. When a key is repeated, the last line wins.
PrinterTableResult ParsePrinterTable(std::string_view text, std::string_view file_name) {
  PrinterTableResult result;
  std::map<int, PrinterEntryFields> fields;
  int line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // A last line without '\n' leaves nothing behind, which ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    auto fail = [&](const std::string& why) {
      result.error = std::string(file_name) + " line " + std::to_string(line_number) + ": " + why;
      return result;
    };
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("expected key = value");
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    if (key == "disk_page_length") {
      if (!ReadNumber(value, kMinPageLength, kMaxPageLength, &result.table.disk_page_length)) {
        return fail("the page length must be a number from " + std::to_string(kMinPageLength) + " to " +
                    std::to_string(kMaxPageLength));
      }
      continue;
    }
    // printer.N.field
    const std::size_t dot = key.find('.', 8);
    int number = 0;
    // The prefix is 8 characters long, hence the search for the second dot from index 8. In
    // "printer.2.normal" that dot is at 9 and the number is the one character between. Testing the
    // prefix first keeps substr(8) within the key.
    if (!key.starts_with("printer.") || dot == std::string_view::npos ||
        !ReadNumber(key.substr(8, dot - 8), kLowestPrinter, kHighestTablePrinter, &number)) {
      return fail("unknown key \"" + std::string(key) + "\" (printer.N.field with N = 1-9, or disk_page_length)");
    }
    const std::string_view field = key.substr(dot + 1);
    // The first mention of a printer creates its fields with the defaults; later lines for the
    // same number add to them, in any order.
    PrinterEntryFields& entry = fields[number];
    std::string why;
    if (field == "page_length") {
      if (!ReadNumber(value, kMinPageLength, kMaxPageLength, &entry.page_length)) {
        return fail("the page length must be a number from " + std::to_string(kMinPageLength) + " to " +
                    std::to_string(kMaxPageLength));
      }
    } else if (field == "normal") {
      if (!ReadCode(value, kNormalCodeLength, &entry.normal_code, &why)) return fail(why);
    } else if (field == "wide") {
      if (!ReadCode(value, kWideCodeLength, &entry.wide_code, &why)) return fail(why);
    } else if (field == "init") {
      if (!ReadCode(value, kInitStringLength, &entry.init_string, &why)) return fail(why);
    } else if (field == "single_sheet") {
      if (value != "yes" && value != "no") return fail("single_sheet is yes or no");
      entry.single_sheet = value == "yes";
    } else {
      return fail("unknown printer field \"" + std::string(field) +
                  "\" (page_length, normal, wide, single_sheet, init)");
    }
  }
  // Entries are built only now, when all lines are known to be good and the fields of each printer
  // are complete.
  for (const auto& [number, f] : fields) result.table.entries[number] = MakePrinterEntry(f);
  result.ok = true;
  return result;
}

PrinterTableResult LoadPrinterTable(const std::string& system_dir) {
  std::string on_disk;
  if (!dos::FindEntryIgnoringCase(system_dir, kPrinterTableFile, &on_disk)) {
    PrinterTableResult result;
    result.ok = true;
    return result;
  }
  const std::string path = system_dir + "/" + on_disk;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that exists but cannot be opened leaves `in` failed without end-of-file, and is
  // reported instead of passing for empty settings. A file that is merely empty marks only `text`
  // as failed, so it parses as no settings.
  if (!in && !in.eof()) {
    PrinterTableResult result;
    result.error = "cannot read " + path;
    return result;
  }
  return ParsePrinterTable(text.str(), path);
}

std::string PrinterEntryFor(const PrinterTable& table, int printer_number) {
  const auto found = table.entries.find(printer_number);
  return found == table.entries.end() ? DefaultPrinterEntry() : found->second;
}

int EntryPageLength(std::string_view entry) {
  // The unsigned casts keep a byte of 0x80 or more from being sign-extended: the low byte of 200
  // would otherwise count as -56 where char is signed.
  const auto low = static_cast<std::uint8_t>(entry[kPageLengthAt]);
  const auto high = static_cast<std::uint8_t>(entry[kPageLengthAt + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

std::string EntryNormalCode(std::string_view entry) { return Unpadded(entry, kNormalAt, kNormalCodeLength); }
std::string EntryWideCode(std::string_view entry) { return Unpadded(entry, kWideAt, kWideCodeLength); }
bool EntrySingleSheet(std::string_view entry) { return entry[kSheetAt] == 'S'; }
std::string EntryInitString(std::string_view entry) { return Unpadded(entry, kInitAt, kInitStringLength); }

}  // namespace runtime
