/*
 * Matches names against DOS patterns and lists the matching entries of one directory. A search
 * splits its pattern into directory and last part, resolves the directory through the path map,
 * then tests each name read from it, looks up the attributes of those that match and sorts the
 * result. Matching splits pattern and name at their last dots and compares the halves separately.
 * No state is kept between calls.
 */
#include "platform/dos/dos_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace dos {

namespace {

// Changes ASCII letters only, whatever the locale; bytes above 0x7F stay as they are and so match
// only themselves.
char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool MatchPart(std::string_view pattern, std::string_view part) {
  size_t j = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (j < part.size()) ++j;
      continue;
    }
    // A '?' before this may have used the character needed here: in "A?C" on "AC" it takes the
    // 'C', and the pattern's 'C' finds nothing left.
    if (j >= part.size() || UpperAscii(part[j]) != UpperAscii(p)) return false;
    ++j;
  }
  return j == part.size();
}

// The results are views into s and live no longer than its text. "A.B.C" gives "A.B" and "C"; a
// name without a dot and one ending in a dot both give an empty ext.
void SplitAtLastDot(std::string_view s, std::string_view* name, std::string_view* ext) {
  size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) {
    *name = s;
    *ext = std::string_view();
  } else {
    *name = s.substr(0, dot);
    *ext = s.substr(dot + 1);
  }
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

}  // namespace

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  std::string_view pattern_name, pattern_ext, name_name, name_ext;
  SplitAtLastDot(pattern, &pattern_name, &pattern_ext);
  SplitAtLastDot(name, &name_name, &name_ext);
  return MatchPart(pattern_name, name_name) && MatchPart(pattern_ext, name_ext);
}

bool IsDosShortName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
    // be refused as control characters.
    if (c == ' ' || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
        static_cast<unsigned char>(c) < 0x20) {
      return false;
    }
  }
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() <= 8;
  if (name.find('.', dot + 1) != std::string_view::npos) return false;
  size_t ext = name.size() - dot - 1;
  // For "AP01VEND.D03" dot is 8 and ext is 12 - 8 - 1 = 3, which fits. ".PROFILE" fails with dot
  // 0, "ABCDEFGH." with ext 0.
  return dot >= 1 && dot <= 8 && ext >= 1 && ext <= 3;
}

DosSearchResult FindDosMatches(const DosPathMap& map, std::string_view pattern) {
  DosSearchResult result;
  while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
  // The colon counts as a separator, so "C:*.TXT" splits into "C:" and "*.TXT". Wildcards in the
  // directory part are not expanded here.
  size_t sep = pattern.find_last_of("\\/:");
  std::string_view dir_part = sep == std::string_view::npos ? std::string_view()
                                                            : pattern.substr(0, sep + 1);
  std::string_view name_pattern =
      sep == std::string_view::npos ? pattern : pattern.substr(sep + 1);
  // "C:" alone and "" stand for the current directory of the drive.
  std::string dir_name = dir_part.empty() ? std::string(".") : std::string(dir_part);
  if (dir_name.size() == 2 && dir_name[1] == ':') dir_name.push_back('.');
  ResolvedPath dir = ResolveDosPath(map, dir_name, PathUse::kDirectory);
  if (!dir.ok()) {
    result.dos_error = dir.dos_error;
    result.message = dir.message;
    return result;
  }
  // Tested after the directory is resolved, so "C:\NONE\" still reports its path error, while an
  // existing directory with nothing after it gives an empty list.
  if (name_pattern.empty()) return result;
  DIR* d = ::opendir(dir.path.c_str());
  if (!d) return result;
  while (struct dirent* entry = ::readdir(d)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !DosWildcardMatch(name_pattern, name)) continue;
    DosDirEntry e;
    e.name = std::string(name);
    e.path = dir.path == "/" ? "/" + e.name : dir.path + "/" + e.name;
    struct stat st;
    // stat follows symbolic links, so a link is listed with its target's type and size; a dangling
    // link, or a file deleted since readdir, is skipped.
    if (::stat(e.path.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    e.directory = S_ISDIR(st.st_mode);
    e.read_only = ::access(e.path.c_str(), W_OK) != 0;
    e.size = static_cast<std::uint64_t>(st.st_size);
    e.modified = st.st_mtime;
    result.entries.push_back(std::move(e));
  }
  ::closedir(d);
  std::sort(result.entries.begin(), result.entries.end(),
            [](const DosDirEntry& a, const DosDirEntry& b) {
              // Names that differ only in case can coexist on Linux. Comparing the names as stored
              // breaks the tie, so the order doesn't depend on readdir.
              return Upper(a.name) < Upper(b.name) ||
                     (Upper(a.name) == Upper(b.name) && a.name < b.name);
            });
  return result;
}

}  // namespace dos
