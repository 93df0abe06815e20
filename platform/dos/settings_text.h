// The plain text form of the suite's settings files.
//
// A settings file is lines of "key = value". Blank lines and lines whose first
// non-blank character is '#' are ignored; blanks around the key and the value
// are dropped. Keys are compared as written (they are lower case by
// convention). Several readers share one file (the launcher's settings hold
// the directories, the drive map and the terminal id), so each reader takes
// the keys it knows and leaves the rest.
//
// A caller may assume: a file that parses gives its lines in file order with
// their 1-based line numbers; a line without '=' or with an empty key is an
// error naming that line.

#ifndef PLATFORM_DOS_SETTINGS_TEXT_H_
#define PLATFORM_DOS_SETTINGS_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct SettingsLine {
  int line = 0;
  std::string key;
  std::string value;
};

struct SettingsText {
  bool ok = false;
  std::vector<SettingsLine> lines;
  std::string error;  // "line 4: expected key = value" when !ok
};

SettingsText ParseSettingsText(std::string_view text);

// Reads a whole file. Returns false and an error text when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* contents,
                   std::string* error);

// Splits a value into arguments at blanks; a double-quoted part keeps its
// blanks ("lpr -P \"Office Laser\"" gives three arguments). Returns false and
// an error text on an unterminated quote.
bool SplitArguments(std::string_view value, std::vector<std::string>* args,
                    std::string* error);

}  // namespace dos

#endif  // PLATFORM_DOS_SETTINGS_TEXT_H_
