// Every data file of a scratch installation with its bytes, for the
// end-to-end tests that show a task changes no data file.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/golden.h"

namespace suite_test {

// The files whose names hold ".D" (data and index files of every company
// and the system files), keyed by their path under `dir`; the sessions'
// tmp folder is left out.
inline std::map<std::string, std::string> DataFiles(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    const std::string rel = std::filesystem::relative(e.path(), dir).string();
    if (rel.rfind("tmp", 0) == 0 || rel.find(".D") == std::string::npos) continue;
    files[rel] = ReadWholeFile(e.path());
  }
  return files;
}

}  // namespace suite_test
