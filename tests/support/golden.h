// Golden files for the snapshot and end-to-end tests.
//
// The expected output of a test lives under tests/golden/<group>/. A run with
// SUITE_UPDATE_GOLDEN=1 writes the files from what the run produced instead of
// comparing, so goldens are refreshed from a run and looked over, never edited
// by hand to make a test pass.
//
// REQUIRES: SUITE_SOURCE_DIR is defined (the test targets define it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace suite_test {

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A printed report's lines, without their line ends and form feeds.
inline std::vector<std::string> ReportLines(const std::string& bytes) {
  std::vector<std::string> out;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else if (c != '\r' && c != '\f') {
      line += c;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

inline bool UpdatingGoldens() {
  const char* update = std::getenv("SUITE_UPDATE_GOLDEN");
  return update != nullptr && std::string_view(update) == "1";
}

// tests/golden/<relative> in the source tree.
inline std::filesystem::path GoldenPath(const std::filesystem::path& relative) {
  return std::filesystem::path(SUITE_SOURCE_DIR) / "tests/golden" / relative;
}

// Compares `actual` with the golden file tests/golden/<relative>, or writes
// it there under SUITE_UPDATE_GOLDEN=1. `where` tells the reader of a failure
// where the run's own output is kept.
inline void ExpectMatchesGolden(const std::filesystem::path& relative, const std::string& actual,
                                const std::string& where = {}) {
  const std::filesystem::path golden = GoldenPath(relative);
  if (UpdatingGoldens()) {
    std::filesystem::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(golden))
      << "no golden file " << golden << "; run with SUITE_UPDATE_GOLDEN=1 to make it";
  EXPECT_EQ(actual, ReadWholeFile(golden))
      << "differs from " << golden << (where.empty() ? "" : "; actual in " + where);
}

}  // namespace suite_test
