/*
 * Resolves a DOS name in two stages, first as text and then against the disk. Locate picks the
 * starting directory and reduces the name to components with ".." already applied; ResolveDosPath
 * then walks them one directory at a time, swapping typed parts for the spelling found on disk.
 * Both need a map built by MakeDosPathMap, which normalises the directories and upper-cases the
 * drive letters, since roots are compared as plain text. ChangeDosDirectory goes through the same
 * resolver before it alters current_dir, the state from which later relative names start.
 */
#include "platform/dos/path_map.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/dos/dos_error.h"

namespace dos {

namespace {

// Handles ASCII letters alone, so the result does not depend on the locale and bytes above 127
// must match exactly.
char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Doubled, leading and trailing separators give empty parts, which are dropped along with ".":
// "\AP\\.\X" yields "AP" and "X". A ".." is kept, because what it may step over is for the caller
// to decide.
std::vector<std::string> SplitComponents(std::string_view s) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = i;
    while (j < s.size() && !IsSeparator(s[j])) ++j;
    std::string_view part = s.substr(i, j - i);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    i = j + 1;
  }
  return parts;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Uses lstat, so a symbolic link counts as an entry even when its target is missing.
bool EntryExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, std::string_view name) {
  return dir == "/" ? "/" + std::string(name) : dir + "/" + std::string(name);
}

// True for the root itself as well as for what lies under it. The check for '/' after the prefix
// keeps "/srv/cx" from passing as part of "/srv/c".
bool Below(std::string_view path, std::string_view root) {
  if (root == "/") return true;
  return path.size() >= root.size() && path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

ResolvedPath Fail(int code, std::string message) {
  ResolvedPath r;
  r.dos_error = code;
  r.message = std::move(message);
  return r;
}

// The root a name starts from and the components below it, before any lookup
// on disk: ".." is applied here so that an escape is refused up front.
struct Start {
  int dos_error = 0;
  std::string message;
  std::string root;
  char drive = 0;  // 0 for a Linux path
  std::vector<std::string> parts;
};

Start Locate(const DosPathMap& map, std::string_view shown, std::string_view name) {
  Start s;
  std::string quoted = "\"" + std::string(shown) + "\"";
  // The system calls take C strings, so a name with a NUL inside would be checked in full here but
  // cut short on disk.
  if (name.find('\0') != std::string_view::npos) {
    s.dos_error = kDosAccessDenied;
    s.message = "a file name holds a NUL byte";
    return s;
  }
  std::string_view rest = name;
  char drive = 0;
  if (rest.size() >= 2 && rest[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(rest[0]))) {
    drive = UpperAscii(rest[0]);
    rest.remove_prefix(2);
  }
  if (drive == 0 && !rest.empty() && rest.front() == '/') {
    std::string slashed(rest);
    // Backslashes become '/' before normalising, so that a ".." written after a backslash is also
    // applied before the name is compared with the roots.
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string normal = LexicallyNormal(slashed);
    const std::string* best = nullptr;
    // Roots may be nested; the longest one that fits is taken, which leaves the fewest components
    // to look up on disk.
    for (const std::string& root : map.roots) {
      if (Below(normal, root) && (!best || root.size() > best->size())) best = &root;
    }
    if (!best) {
      s.dos_error = kDosAccessDenied;
      s.message = quoted + " lies outside the configured directories";
      return s;
    }
    s.root = *best;
    s.parts = SplitComponents(std::string_view(normal).substr(best->size()));
    return s;
  }
  if (drive == 0) drive = map.current_drive;
  auto root = map.settings.drives.find(drive);
  if (root == map.settings.drives.end()) {
    s.dos_error = kDosInvalidDrive;
    s.message = quoted + ": drive " + std::string(1, drive) + ": is not configured";
    return s;
  }
  s.root = root->second;
  s.drive = drive;
  // A name without a leading separator starts from the drive's current directory. Its parts go in
  // first, so a later ".." can step out of them.
  if (rest.empty() || !IsSeparator(rest.front())) {
    auto cur = map.current_dir.find(drive);
    if (cur != map.current_dir.end()) s.parts = SplitComponents(cur->second);
  }
  // With "HTA" current, "..\AP\X" goes from [HTA] to [] to [AP] to [AP, X]. One more ".." while
  // the list is empty would climb above the drive's directory and ends the walk with an error.
  for (std::string& part : SplitComponents(rest)) {
    if (part != "..") {
      s.parts.push_back(std::move(part));
    } else if (s.parts.empty()) {
      s.dos_error = kDosAccessDenied;
      s.message = quoted + " leaves the directory of drive " + std::string(1, drive) +
                  ": (\"..\" above its top)";
      return s;
    } else {
      s.parts.pop_back();
    }
  }
  return s;
}

std::string_view DropTrailingBlanks(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

}  // namespace

bool FindEntryIgnoringCase(const std::string& directory, std::string_view name,
                           std::string* on_disk_name) {
  // The exact spelling is tried first, which settles the preference for it and saves reading the
  // directory.
  if (EntryExists(Join(directory, name))) {
    *on_disk_name = std::string(name);
    return true;
  }
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return false;
  bool found = false;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string_view candidate = entry->d_name;
    // readdir returns entries in no fixed order, so keeping the smallest match makes the choice
    // the same on each run when several spellings exist.
    if (EqualIgnoringCase(candidate, name) && (!found || candidate < *on_disk_name)) {
      *on_disk_name = std::string(candidate);
      found = true;
    }
  }
  ::closedir(dir);
  return found;
}

PathMapResult MakeDosPathMap(const DosSettings& given) {
  PathMapResult result;
  DosSettings s = given;
  // The two directories fill in for each other first; the test after them then needs to look at
  // just one, and the default drive C can rely on data_dir being set.
  if (s.system_dir.empty()) s.system_dir = s.data_dir;
  if (s.data_dir.empty()) s.data_dir = s.system_dir;
  if (s.system_dir.empty()) {
    result.error = "neither a system directory nor a data directory is configured";
    return result;
  }
  if (s.drives.empty()) s.drives['C'] = s.data_dir;
  // Normalises one directory in place. An empty one passes unchanged, which lets program_dir stay
  // unset; a relative one sets result.error and returns false.
  auto normal = [&](std::string* dir, const std::string& what) {
    if (dir->empty()) return true;
    if (dir->front() != '/') {
      result.error = what + " \"" + *dir + "\" is not an absolute directory";
      return false;
    }
    *dir = LexicallyNormal(*dir);
    return true;
  };
  if (!normal(&s.program_dir, "the program directory") ||
      !normal(&s.system_dir, "the system directory") ||
      !normal(&s.data_dir, "the data directory")) {
    return result;
  }
  // Rebuilt under upper-case letters, the form Locate looks up. If both 'C' and 'c' are given, 'c'
  // comes later in the map's order and its directory is the one kept.
  std::map<char, std::string> drives;
  for (auto& [letter, dir] : s.drives) {
    char upper = UpperAscii(letter);
    if (upper < 'A' || upper > 'Z') {
      result.error = "\"" + std::string(1, letter) + "\" is not a drive letter";
      return result;
    }
    if (!normal(&dir, std::string("drive ") + upper + ":")) return result;
    drives[upper] = dir;
  }
  s.drives = drives;

  DosPathMap& map = result.map;
  for (const std::string* dir : {&s.program_dir, &s.system_dir, &s.data_dir}) {
    if (!dir->empty()) map.roots.push_back(*dir);
  }
  for (const auto& [letter, dir] : s.drives) map.roots.push_back(dir);
  // The same directory often arrives twice, for example as data_dir and as drive C. Sorting puts
  // equal entries side by side, as std::unique needs.
  std::sort(map.roots.begin(), map.roots.end());
  map.roots.erase(std::unique(map.roots.begin(), map.roots.end()), map.roots.end());

  // The system directory is the programs' current directory, so it decides
  // the current drive: the one whose directory holds it most closely.
  char current = 0;
  for (const auto& [letter, dir] : s.drives) {
    // The test for current == 0 must come first: s.drives[0] would insert an entry into the map
    // while the loop is running over it.
    if (Below(s.system_dir, dir) &&
        (current == 0 || dir.size() > s.drives[current].size())) {
      current = letter;
    }
  }
  if (current == 0) {
    result.error = "the system directory \"" + s.system_dir +
                   "\" is not on any drive of the drive map";
    return result;
  }
  map.current_drive = current;
  for (const auto& [letter, dir] : s.drives) map.current_dir[letter] = "";
  // What remains after the drive's directory becomes the current directory: "/srv/hta/sys" on a
  // drive at "/srv/hta" leaves "/sys", stored as "sys".
  std::string below = s.system_dir.substr(s.drives[current].size());
  std::string dos_form;
  for (const std::string& part : SplitComponents(below)) {
    if (!dos_form.empty()) dos_form += '\\';
    dos_form += part;
  }
  map.current_dir[current] = dos_form;
  map.settings = s;
  result.ok = true;
  return result;
}

ResolvedPath ResolveDosPath(const DosPathMap& map, std::string_view name,
                            PathUse use) {
  std::string_view trimmed = DropTrailingBlanks(name);
  std::string quoted = "\"" + std::string(name) + "\"";
  if (trimmed.empty()) return Fail(kDosPathNotFound, "an empty file name");
  Start start = Locate(map, name, trimmed);
  if (start.dos_error) return Fail(start.dos_error, start.message);

  std::string path = start.root;
  // Checked separately so that a configured directory that is absent is named in the message,
  // rather than reported as a missing file.
  if (!IsDirectory(path)) {
    return Fail(kDosPathNotFound, quoted + ": the directory " + path + " does not exist");
  }
  if (start.parts.empty()) {
    if (use == PathUse::kDirectory) {
      ResolvedPath r;
      r.path = path;
      return r;
    }
    return Fail(kDosFileNotFound, quoted + " names a directory, not a file");
  }
  // Walks the components before the last. Each must exist and be a directory, even for kCreate,
  // and the on-disk spelling is what the next lookup builds on.
  for (size_t i = 0; i + 1 < start.parts.size(); ++i) {
    std::string on_disk;
    if (!FindEntryIgnoringCase(path, start.parts[i], &on_disk) ||
        !IsDirectory(Join(path, on_disk))) {
      return Fail(kDosPathNotFound, quoted + ": path not found");
    }
    path = Join(path, on_disk);
  }
  const std::string& last = start.parts.back();
  std::string on_disk;
  bool found = FindEntryIgnoringCase(path, last, &on_disk);
  switch (use) {
    case PathUse::kExisting:
      if (!found) return Fail(kDosFileNotFound, quoted + ": file not found");
      break;
    case PathUse::kDirectory:
      if (!found || !IsDirectory(Join(path, on_disk))) {
        return Fail(kDosPathNotFound, quoted + ": path not found");
      }
      break;
    // An entry in another letter case wins over the typed name; otherwise the typed spelling is
    // kept, since there is nothing on disk to copy it from.
    case PathUse::kCreate:
      if (!found) on_disk = last;
      break;
  }
  ResolvedPath r;
  r.path = Join(path, on_disk);
  return r;
}

// Resolves the name first and returns on failure before touching current_dir, so a refused change
// leaves the map as it was.
int ChangeDosDirectory(DosPathMap& map, std::string_view dos_dir,
                       std::string* message) {
  ResolvedPath dir = ResolveDosPath(map, dos_dir, PathUse::kDirectory);
  if (!dir.ok()) {
    *message = dir.message;
    return dir.dos_error;
  }
  std::string_view trimmed = DropTrailingBlanks(dos_dir);
  char drive = 0;
  if (trimmed.size() >= 2 && trimmed[1] == ':') {
    drive = UpperAscii(trimmed[0]);
  } else if (!trimmed.empty() && trimmed.front() == '/') {
    // A Linux path carries no drive letter, so the drive whose directory holds it most closely is
    // used. A directory inside a root but on no drive, such as a separate program directory, is
    // refused.
    for (const auto& [letter, root] : map.settings.drives) {
      if (Below(dir.path, root) &&
          (drive == 0 || root.size() > map.settings.drives[drive].size())) {
        drive = letter;
      }
    }
    if (drive == 0) {
      *message = "\"" + std::string(dos_dir) + "\" is not on any drive";
      return kDosPathNotFound;
    }
  } else {
    drive = map.current_drive;
  }
  std::string dos_form;
  // Built from the resolved path and not from the typed name, so the on-disk spelling is stored:
  // "SUB" below "AP" becomes "AP\Sub".
  for (const std::string& part :
       SplitComponents(std::string_view(dir.path).substr(map.settings.drives[drive].size()))) {
    if (!dos_form.empty()) dos_form += '\\';
    dos_form += part;
  }
  map.current_dir[drive] = dos_form;
  return kDosOk;
}

std::string DosCurrentDirectory(const DosPathMap& map, char drive) {
  auto it = map.current_dir.find(UpperAscii(drive));
  return it == map.current_dir.end() ? std::string() : it->second;
}

bool IsInsideRoots(const DosPathMap& map, std::string_view linux_path) {
  for (const std::string& root : map.roots) {
    if (Below(linux_path, root)) return true;
  }
  return false;
}

int DosPrinterDeviceNumber(std::string_view name) {
  name = DropTrailingBlanks(name);
  size_t sep = name.find_last_of("\\/:");
  // A colon at the very end belongs to the device name, not to a drive. It is removed and the
  // search repeated, so "C:\REPORTS\LPT1:" still loses its directory.
  if (sep != std::string_view::npos && sep + 1 == name.size() && name.back() == ':') {
    name.remove_suffix(1);  // "LPT1:"
    sep = name.find_last_of("\\/:");
  }
  if (sep != std::string_view::npos) name.remove_prefix(sep + 1);
  // Cuts at the first dot, so "prn.txt" is the printer while "REPORT.PRN" is left as "REPORT" and
  // is not.
  name = name.substr(0, name.find('.'));
  if (EqualIgnoringCase(name, "PRN")) return 1;
  if (name.size() == 4 && EqualIgnoringCase(name.substr(0, 3), "LPT") &&
      name[3] >= '1' && name[3] <= '9') {
    return name[3] - '0';
  }
  return 0;
}

}  // namespace dos
