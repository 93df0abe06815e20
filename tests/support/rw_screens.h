// The report writer's shipped screen library for end-to-end tests: the
// screenlib tool builds it from resources/screens (and any test sources
// given) into a program directory of the test's own, the DOS file layer
// finds it there, and the screens are shown on the headless console.
//
// REQUIRES: SUITE_SOURCE_DIR and SUITE_BIN_DIR are defined and the test
// target NEEDS screenlib.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_settings.h"
#include "reportwriter/foundation/dosfile.h"
#include "reportwriter/foundation/screen_test_support.h"
#include "reportwriter/foundation/screenlib.h"
#include "tests/support/golden.h"

extern char** environ;

namespace suite_test {

// Runs argv (no shell); its exit status, -1 when it could not run or ended
// by a signal.
inline int RunTool(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argp[0], nullptr, nullptr, argp.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace suite_test

class ShippedScreensTest : public HeadlessScreenTest {
 protected:
  // Test sources compiled with the shipped ones (paths from the source tree).
  virtual std::vector<std::string> test_sources() const { return {}; }

  // Settings of the DOS layer before it starts (printers, say).
  virtual void before_files_init(const std::filesystem::path& system_dir) { (void)system_dir; }

  void SetUp() override {
    namespace fs = std::filesystem;
    HeadlessScreenTest::SetUp();
    const fs::path source = SUITE_SOURCE_DIR;
    const fs::path programs = dir_ / "bin";
    const fs::path system = dir_ / "hta";
    fs::create_directories(programs);
    fs::create_directories(system);

    // The library, built as the build builds it, into the program directory.
    std::vector<std::string> argv = {(fs::path(SUITE_BIN_DIR) / "screenlib").string(), "-o",
                                     programs.string()};
    std::vector<std::string> sources;
    for (const auto& e : fs::directory_iterator(source / "resources/screens")) {
      if (e.path().extension() == ".scr") sources.push_back(e.path().string());
    }
    std::sort(sources.begin(), sources.end());
    argv.insert(argv.end(), sources.begin(), sources.end());
    for (const std::string& s : test_sources()) argv.push_back((source / s).string());
    ASSERT_EQ(suite_test::RunTool(argv), 0);

    before_files_init(system);
    dos::DosSettings settings;
    settings.program_dir = programs.string();
    settings.system_dir = system.string();
    settings.data_dir = system.string();
    std::string error;
    ASSERT_TRUE(dos_files_init(dos_, settings, &error)) << error;
    // Not in the current directory: found beside the programs.
    ASSERT_EQ(screen_library_open(lib_, dos_, "qxtran.dat", "qxtran.idx"), 1);
  }

  void TearDown() override {
    screen_library_close(lib_);
    HeadlessScreenTest::TearDown();
  }

  // Compares the snapshots so far with tests/golden/<group>/<name>.snap.
  void expect_golden(const std::string& group, const std::string& name) {
    suite_test::ExpectMatchesGolden(std::filesystem::path(group) / (name + ".snap"), snapshots());
  }

  dos_file_layer dos_;
  screen_library lib_;
};
