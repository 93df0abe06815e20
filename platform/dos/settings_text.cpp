/*
 * Splits settings text into numbered key and value lines, reads a file whole, and splits one value
 * into arguments. None of the three calls another, so a caller chains them itself and checks each
 * result before using it.
 */
#include "platform/dos/settings_text.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace dos {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // A '\r' is dropped only at the end, so files with CRLF line ends parse like those with plain
  // newlines.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

SettingsText ParseSettingsText(std::string_view text) {
  SettingsText result;
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    // The first '=' splits the line: "a = b=c" gives key "a" and value "b=c".
    size_t eq = line.find('=');
    std::string_view key = eq == std::string_view::npos ? line : Trim(line.substr(0, eq));
    if (eq == std::string_view::npos || key.empty()) {
      // Lines parsed before the bad one stay in the result, so check ok before using them.
      result.error = "line " + std::to_string(number) + ": expected key = value";
      return result;
    }
    result.lines.push_back(
        {number, std::string(key), std::string(Trim(line.substr(eq + 1)))});
  }
  result.ok = true;
  return result;
}

bool ReadWholeFile(const std::string& path, std::string* contents,
                   std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream buffer;
  // An empty file sets failbit on buffer, not on in, so it still succeeds with empty contents.
  buffer << in.rdbuf();
  if (in.bad()) {
    *error = path + ": read error";
    return false;
  }
  *contents = buffer.str();
  return true;
}

bool SplitArguments(std::string_view value, std::vector<std::string>* args,
                    std::string* error) {
  args->clear();
  std::string current;
  bool in_word = false;
  bool quoted = false;
  for (char c : value) {
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      quoted = true;
      // Marks a word even if the quotes hold nothing, so "" gives an empty argument.
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) args->push_back(current);
      current.clear();
      in_word = false;
    } else {
      current += c;
      in_word = true;
    }
  }
  if (quoted) {
    *error = "unterminated quote";
    return false;
  }
  if (in_word) args->push_back(current);
  return true;
}

}  // namespace dos
