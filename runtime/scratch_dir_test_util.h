// A scratch directory for the run-time's tests: made fresh under the build's
// test directory, removed with everything in it when the test ends.

#ifndef HTA_RUNTIME_SCRATCH_DIR_TEST_UTIL_H_
#define HTA_RUNTIME_SCRATCH_DIR_TEST_UTIL_H_

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace runtime::testing {

// Owns its directory alone: the copy operations are deleted because two objects with the same path
// would each remove it, the first while the second still used it.
class ScratchDir {
 public:
  ScratchDir() {
    std::filesystem::create_directories(SUITE_TEST_TMP);
    std::string pattern = std::string(SUITE_TEST_TMP) + "/runtime.XXXXXX";
    // mkdtemp writes the chosen letters over the six X characters, so the pattern must be a
    // writable string; only afterwards does it hold the real path.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed under " SUITE_TEST_TMP);
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace runtime::testing

#endif  // HTA_RUNTIME_SCRATCH_DIR_TEST_UTIL_H_
