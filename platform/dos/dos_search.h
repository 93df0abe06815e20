// DOS wildcards and the directory search built on them.
//
// A DOS pattern has a name part and an extension part, split at the last '.'
// (a pattern without '.' has an empty extension part, so "*" matches only
// names without an extension, as the DOS directory search did; "*.*" matches
// every name). In each part '?' matches any one character or nothing at the
// end of the part, and '*' matches the rest of the part (anything after it
// in that part is ignored: "AB*CD" is "AB*"). Letters match in either case.
//
// A caller may assume: FindDosMatches gives the entries sorted by their upper
// case names in byte order, never "." or "..", and only regular files and
// directories.

#ifndef PLATFORM_DOS_DOS_SEARCH_H_
#define PLATFORM_DOS_DOS_SEARCH_H_

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/path_map.h"

namespace dos {

bool DosWildcardMatch(std::string_view pattern, std::string_view name);

// True for a name that fits DOS's 8.3 form: 1-8 characters, optionally a '.'
// and 1-3 more, no second '.', no blank, no '\', '/', ':', '*' or '?'.
bool IsDosShortName(std::string_view name);

struct DosDirEntry {
  std::string name;  // as on disk
  std::string path;  // the Linux path
  bool directory = false;
  bool read_only = false;
  std::uint64_t size = 0;
  std::time_t modified = 0;
};

struct DosSearchResult {
  int dos_error = 0;  // 0 (even when nothing matched), or the path error
  std::string message;
  std::vector<DosDirEntry> entries;
};

// Lists the entries matching a DOS name whose last part may hold wildcards
// ("C:\QUERIES\*.QRY", "AP01*.D03"); the directory part resolves through the
// path map.
DosSearchResult FindDosMatches(const DosPathMap& map, std::string_view pattern);

}  // namespace dos

#endif  // PLATFORM_DOS_DOS_SEARCH_H_
