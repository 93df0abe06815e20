// A DOS file layer over a scratch tree for the tests of the file modules:
// drive C is the tree's c/ with the system directory c/HTA (the current
// directory), the program directory is bin/. Each test gets its own tree,
// since the tests run in parallel.

#ifndef REPORTWRITER_FOUNDATION_DOSFILE_TEST_SUPPORT_H_
#define REPORTWRITER_FOUNDATION_DOSFILE_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "reportwriter/foundation/dosfile.h"

class DosLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::string(SUITE_TEST_TMP) + "/rw_dosfile/" + info->test_suite_name() + "." +
            info->name() + "." + std::to_string(::getpid());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "/c/HTA");
    std::filesystem::create_directories(root_ + "/bin");
    settings_.system_dir = root_ + "/c/HTA";
    settings_.data_dir = root_ + "/c";
    settings_.program_dir = root_ + "/bin";
    Restart();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // A fresh layer over the tree (after the printer settings changed, say).
  void Restart() {
    dos_.open_files.clear();
    std::string error;
    ASSERT_TRUE(dos_files_init(dos_, settings_, &error)) << error;
    dos_.multi_user_flag = 1;
    dos_.pause = [this](int ms) { pauses_.push_back(ms); };
  }

  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  void Write(const std::string& relative, const std::string& contents) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary) << contents;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Opens a file that must open.
  int Open(const std::string& dos_name, int mode) {
    int handle = file_open(dos_, dos_name, mode);
    EXPECT_GT(handle, kHandleOffset) << dos_name << ": DOS error " << dos_.last_dos_error;
    return handle;
  }
  std::string ReadAll(int handle) {
    std::string out;
    char chunk[256];
    int n;
    while ((n = file_read(dos_, handle, chunk, sizeof chunk)) > 0) out.append(chunk, n);
    return out;
  }

  std::string root_;
  dos::DosSettings settings_;
  dos_file_layer dos_;
  std::vector<int> pauses_;
};

#endif  // REPORTWRITER_FOUNDATION_DOSFILE_TEST_SUPPORT_H_
