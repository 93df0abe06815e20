// Helpers shared by the engine's tests: a scratch directory per test and a
// small two-key file definition.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/keyfile/definition.h"

namespace keyfile::testing {

inline std::string MakeScratchDir(const std::string& tag) {
#ifdef SUITE_TEST_TMP
  const std::string root = SUITE_TEST_TMP;
#else
  const std::string root = "/tmp";
#endif
  std::filesystem::create_directories(root);
  std::string pattern = root + "/" + tag + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::perror("mkdtemp");
  return pattern;
}

// 20-byte records: key 1 = bytes 1-4 (unique), key 2 = bytes 5-7 (duplicates),
// key 3 = 2 bytes, not made of record bytes (entries added by hand only).
inline FileDefinition SmallDefinition() {
  FileDefinition d;
  d.record_length = 20;
  d.file_value = 102;
  d.keys.push_back({4, false, 0, {{1, 4}}});
  d.keys.push_back({3, true, 0, {{5, 3}}});
  d.keys.push_back({2, true, 0, {}});
  return d;
}

// A 20-byte record whose key-1 bytes are k1 and key-2 bytes k2.
inline std::string SmallRecord(const std::string& k1, const std::string& k2, char fill = '.') {
  std::string r = k1 + k2;
  r.resize(20, fill);
  return r;
}

}  // namespace keyfile::testing
