// File names of the keyed-file engine: the index file beside a data file,
// case-insensitive lookup of existing files and DOS wildcard patterns.
//
// A data file name has "D" right after the first "." of its file name
// ("AP01VEND.D03", "COMP.D@@"); its index has "K" there (the same case as
// the "D"). Paths here are Linux paths; drive letters and backslashes are
// mapped before the engine sees a name.
#pragma once

#include <string>
#include <vector>

namespace keyfile {

// The index name for a data file name, or empty when the file name has no
// "D" after its first ".".
std::string IndexNameFor(const std::string& data_path);

// The lock file the index's LMDB environment keeps beside it while the
// index is in use ("AP01VEND.K01" -> "AP01VEND.K01-lock"). It describes that
// one index file: a file moved into an index's place does not take it along.
std::string IndexLockNameFor(const std::string& index_path);

// The data name for an index name ("K" or "k" after the first "." becomes
// "D" or "d"), or empty when it has none.
std::string DataNameFor(const std::string& index_path);

// The path itself when it exists, else an entry of the same directory whose
// name differs only in letter case, else empty.
std::string FindIgnoringCase(const std::string& path);

// DOS wildcard match of a file name, ignoring case: "*" any run of
// characters, "?" any one character.
bool MatchesPattern(const std::string& pattern, const std::string& name);

// The files of the pattern's directory whose names match its last
// component, sorted. A path without wildcards gives itself when it exists
// (in any letter case).
std::vector<std::string> ExpandPattern(const std::string& path_pattern);

}  // namespace keyfile
