/*
 * Derives index, lock and data names by editing the path string alone, and finds existing files by
 * comparing names without regard to letter case. The swap, the lookup and the directory listing
 * all cut the path with NameStart, so a dot or wildcard in a directory name has no effect.
 * ExpandPattern sends a name without wildcards to FindIgnoringCase and otherwise filters the
 * directory through MatchesPattern. A missing match comes back as an empty string or list.
 */
#include "platform/keyfile/names.h"

#include "platform/dos/path_map.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace keyfile {
namespace {

size_t NameStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string SwapLetterAfterDot(const std::string& path, char from, char to) {
  const size_t dot = path.find('.', NameStart(path));
  if (dot == std::string::npos || dot + 1 >= path.size()) return {};
  const char c = path[dot + 1];
  std::string out = path;
  // The letter's case carries over: "SIINV.d01" gives "SIINV.k01", never "SIINV.K01".
  if (c == from)
    out[dot + 1] = to;
  else if (c == static_cast<char>(std::tolower(static_cast<unsigned char>(from))))
    out[dot + 1] = static_cast<char>(std::tolower(static_cast<unsigned char>(to)));
  else
    return {};
  return out;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

template <typename Pred>
std::vector<std::string> ListDirectory(const std::string& path, Pred keep) {
  const size_t start = NameStart(path);
  const std::string dir = start == 0 ? "." : path.substr(0, start);
  std::vector<std::string> out;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return out;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // The directory part is put back exactly as the caller wrote it, so a bare pattern yields bare
    // names without "./".
    if (keep(name)) out.push_back(path.substr(0, start) + name);
  }
  ::closedir(d);
  // readdir promises no order. This sort is by byte value, so "AP01VEND.D03" comes before
  // "ap01inv.d03".
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::string IndexNameFor(const std::string& data_path) {
  return SwapLetterAfterDot(data_path, 'D', 'K');
}

std::string IndexLockNameFor(const std::string& index_path) { return index_path + "-lock"; }

std::string DataNameFor(const std::string& index_path) {
  return SwapLetterAfterDot(index_path, 'K', 'D');
}

std::string FindIgnoringCase(const std::string& path) {
  if (path.empty()) return {};
  // An exact name wins, even when the directory also holds one that differs only in case.
  if (Exists(path)) return path;
  const size_t start = NameStart(path);
  const std::string dir = start == 0 ? "." : path.substr(0, start);
  std::string on_disk;
  if (!dos::FindEntryIgnoringCase(dir, path.substr(start), &on_disk)) return {};
  return path.substr(0, start) + on_disk;
}

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  // Iterative match with one backtrack point per "*".
  size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    // A "*" in the pattern is kept out of the literal compare, so it acts as a wildcard even
    // against a "*" in the name.
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      // Let the latest "*" take one more character and retry: for "A*B*C" on "AxxBxxC", the first
      // one grows to "xx" before "B" fits.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> ExpandPattern(const std::string& path_pattern) {
  const std::string name = path_pattern.substr(NameStart(path_pattern));
  if (name.find_first_of("*?") == std::string::npos) {
    const std::string found = FindIgnoringCase(path_pattern);
    return found.empty() ? std::vector<std::string>{} : std::vector<std::string>{found};
  }
  return ListDirectory(path_pattern, [&](const std::string& n) { return MatchesPattern(name, n); });
}

}  // namespace keyfile
