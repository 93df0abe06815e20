/*
 * Turns parsed settings lines into absolute directories and a drive map. Loading reads the file,
 * parses it, and passes the lines on with the file's own directory as the base for relative
 * values. Each line is matched to a target, checked for duplicates and an empty value, then
 * normalised and stored. The first bad line ends the work with an error, so settings are complete
 * only when ok is true.
 */
#include "platform/dos/dos_settings.h"

#include <cctype>
#include <filesystem>
#include <vector>

namespace dos {

// Works on the text alone: nothing need exist, and ".." drops the component before it even where
// that is a symbolic link. For "/home/hta/company/../sys" the parts grow to home, hta, company,
// lose company, then gain sys.
std::string LexicallyNormal(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (std::string_view p : parts) {
    out += '/';
    out += p;
  }
  // No parts left means the root, the one result that ends in '/'.
  return out.empty() ? "/" : out;
}

namespace {

std::string AbsoluteIn(std::string_view base_dir, std::string_view value) {
  if (!value.empty() && value.front() == '/') return LexicallyNormal(value);
  return LexicallyNormal(std::string(base_dir) + "/" + std::string(value));
}

}  // namespace

DosSettingsResult DosSettingsFromText(const SettingsText& text,
                                      std::string_view base_dir) {
  DosSettingsResult result;
  if (!text.ok) {
    result.error = text.error;
    return result;
  }
  std::map<std::string, int> seen;
  for (const SettingsLine& line : text.lines) {
    std::string where = "line " + std::to_string(line.line) + ": ";
    std::string* target = nullptr;
    char drive = 0;
    if (line.key == "program_dir") {
      target = &result.settings.program_dir;
    } else if (line.key == "system_dir") {
      target = &result.settings.system_dir;
    } else if (line.key == "data_dir") {
      target = &result.settings.data_dir;
    } else if (line.key.size() == 7 && line.key.compare(0, 6, "drive.") == 0 &&
               std::isalpha(static_cast<unsigned char>(line.key[6]))) {
      // The casts to unsigned char are needed because isalpha and toupper are undefined for
      // negative char values.
      drive = static_cast<char>(std::toupper(static_cast<unsigned char>(line.key[6])));
    } else if (line.key.compare(0, 6, "drive.") == 0) {
      // Must follow the valid drive test and precede the final else, or a mistyped "drive.CD"
      // would pass silently as an ignored key.
      result.error = where + "\"" + line.key + "\" is not a drive letter (drive.A to drive.Z)";
      return result;
    } else {
      // Skips the checks below, so an ignored key may repeat or be empty, and is listed once for
      // each line it is on.
      result.ignored_keys.push_back(line.key);
      continue;
    }
    // Upper-casing the letter first makes "drive.c" and "drive.C" the same setting, so giving both
    // is a duplicate.
    std::string canonical = drive ? std::string("drive.") + drive : line.key;
    if (seen.count(canonical)) {
      result.error = where + canonical + " is already given on line " +
                     std::to_string(seen[canonical]);
      return result;
    }
    seen[canonical] = line.line;
    if (line.value.empty()) {
      result.error = where + canonical + " needs a directory";
      return result;
    }
    std::string dir = AbsoluteIn(base_dir, line.value);
    if (drive) {
      result.settings.drives[drive] = dir;
    } else {
      *target = dir;
    }
  }
  result.ok = true;
  return result;
}

DosSettingsResult LoadDosSettings(const std::string& path) {
  DosSettingsResult result;
  std::string contents;
  if (!ReadWholeFile(path, &contents, &result.error)) return result;
  std::string absolute = std::filesystem::absolute(path).string();
  // For "/hta.cfg" the last slash is at 0 and the base comes out empty; the next line makes it
  // "/", since the base must be absolute.
  std::string base = absolute.substr(0, absolute.rfind('/'));
  if (base.empty()) base = "/";
  result = DosSettingsFromText(ParseSettingsText(contents), base);
  if (!result.ok) result.error = path + ": " + result.error;
  return result;
}

}  // namespace dos
