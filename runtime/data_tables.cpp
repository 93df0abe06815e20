/*
 * Scans constant tables kept as text. NextItem does all the scanning, and the integer and string
 * reads only convert or pass on what it returns. The read position lives in rt.data as a table
 * index, an offset into that table's text and a flag for a comma just passed, so it carries over
 * between calls. UseDataTables has to run first, since a reader without tables raises out of data
 * on its first read.
 */
#include "runtime/data_tables.h"

#include "runtime/error_trap.h"
#include "runtime/numbers.h"
#include "runtime/share_block.h"

namespace runtime {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The next item, the read position moved past it and its separator.
std::string NextItem(DataTableReader& r) {
  for (;;) {
    if (r.table >= r.tables.size()) {
      RaiseError(error::kOutOfData, "a constant table was read past its end");
    }
    const std::string_view text = r.tables[r.table].text;
    while (r.offset < text.size() && IsBlank(text[r.offset])) ++r.offset;
    // Line ends are skipped only when no comma was just passed; after a comma the line end itself
    // closes an empty item. From ",7,\n 12" the reads give "", "7", "" and "12".
    if (!r.after_comma) {
      while (r.offset < text.size() && (IsLineEnd(text[r.offset]) || IsBlank(text[r.offset]))) ++r.offset;
      if (r.offset >= text.size()) {
        ++r.table;
        r.offset = 0;
        continue;
      }
    }
    r.after_comma = false;

    std::string item;
    std::size_t i = r.offset;
    if (i < text.size() && text[i] == '"') {
      // An unclosed quote stops at the line end, so it cannot swallow the lines below it.
      const std::size_t close = text.find_first_of("\"\n\r", i + 1);
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      item = std::string(text.substr(i + 1, end - i - 1));
      i = end < text.size() && text[end] == '"' ? end + 1 : end;
      while (i < text.size() && text[i] != ',' && !IsLineEnd(text[i])) ++i;  // nothing belongs there
    } else {
      const std::size_t start = i;
      while (i < text.size() && text[i] != ',' && !IsLineEnd(text[i])) ++i;
      item = std::string(Trim(text.substr(start, i - start)));
    }
    if (i < text.size() && text[i] == ',') {
      ++i;
      r.after_comma = true;
    }
    r.offset = i;
    return item;
  }
}

bool IsNumberText(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    ++i;
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      ++i;
      digits = true;
    }
  }
  // At least one digit is required: "5." and ".5" pass, "-" and "." do not.
  return digits && i == s.size();
}

}  // namespace

void UseDataTables(RunTimeShareBlock& rt, std::span<const DataTable> tables) {
  rt.data = DataTableReader{tables, 0, 0, false};
}

void RestoreData(RunTimeShareBlock& rt, std::string_view label) {
  for (std::size_t i = 0; i < rt.data.tables.size(); ++i) {
    // With duplicate labels the first table wins; an unknown label leaves the read position where
    // it was.
    if (rt.data.tables[i].label == label) {
      rt.data.table = i;
      rt.data.offset = 0;
      rt.data.after_comma = false;
      return;
    }
  }
  RaiseError(error::kIllegalFunctionCall, "no constant table labelled " + std::string(label));
}

std::int16_t ReadDataInteger(RunTimeShareBlock& rt) {
  const std::string item = NextItem(rt.data);
  if (item.empty()) return 0;
  // The item is already consumed here, so after an error the next read takes the one behind it.
  if (!IsNumberText(item)) RaiseError(error::kSyntaxError, "the constant \"" + item + "\" is not a number");
  return Cint(NumberValue(item));
}

std::string ReadDataString(RunTimeShareBlock& rt) { return NextItem(rt.data); }

}  // namespace runtime
