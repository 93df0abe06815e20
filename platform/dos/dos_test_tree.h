// A scratch directory tree for the tests of the DOS name layer: a fresh
// directory per test (tests run in parallel) with helpers to lay out files.

#ifndef PLATFORM_DOS_DOS_TEST_TREE_H_
#define PLATFORM_DOS_DOS_TEST_TREE_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace dos {

class DosTestTree {
 public:
  DosTestTree() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    root_ = std::string(SUITE_TEST_TMP) + "/platform_dos/" + name + "." +
            std::to_string(::getpid());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~DosTestTree() { std::filesystem::remove_all(root_); }

  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  void Dir(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
  }
  void File(const std::string& relative, const std::string& contents = "") const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary) << contents;
  }

 private:
  std::string root_;
};

}  // namespace dos

#endif  // PLATFORM_DOS_DOS_TEST_TREE_H_
