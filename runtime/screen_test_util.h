// A headless console for the screen services' tests: each test types its
// keys from a key script of its own and reads the screen back.
//
// Start(keys) writes the key script, starts the headless console on it (a
// snapshot is appended to snapshot_path() each time the script is used up
// and a key is read) and starts the screen (ScreenInit). Keys past the end
// of the script are Escape, then F10 (platform/console): a test that types
// too few keys ends instead of waiting.

#ifndef HTA_RUNTIME_SCREEN_TEST_UTIL_H_
#define HTA_RUNTIME_SCREEN_TEST_UTIL_H_

#include <stdlib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/console/console.h"
#include "platform/console/cp437.h"
#include "platform/console/headless.h"
#include "runtime/message_file.h"
#include "runtime/scratch_dir_test_util.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"

namespace runtime::testing {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {console::kEnvConsole, console::kEnvKeyScript, console::kEnvKeyScriptFd,
                          console::kEnvKeysSpent, console::kEnvSnapshot, console::kEnvSnapshotAttributes}) {
      unsetenv(v);
    }
    unsetenv(std::string(kResourceDirVariable).c_str());
    FillKeyCodeTable(rt);
  }
  void TearDown() override {
    console::shutdown();
    for (const char* v : {console::kEnvKeyScript, console::kEnvKeyScriptFd, console::kEnvKeysSpent,
                          console::kEnvSnapshot, console::kEnvSnapshotAttributes}) {
      unsetenv(v);
    }
    unsetenv(std::string(kResourceDirVariable).c_str());
  }

  // May be called again after console::shutdown(): the next run starts on a
  // fresh script and snapshot file.
  void Start(const std::string& keys) {
    unsetenv(console::kEnvKeyScriptFd);
    unsetenv(console::kEnvKeysSpent);
    std::filesystem::remove(snapshot_path());
    WriteFile(dir_ / "keys", keys);
    setenv(console::kEnvKeyScript, (dir_ / "keys").c_str(), 1);
    setenv(console::kEnvSnapshot, snapshot_path().c_str(), 1);
    setenv(console::kEnvSnapshotAttributes, "1", 1);
    console::init("screens");
    ScreenInit(rt);
  }

  // Message and help files for the test, in a resource directory of its own.
  void WriteResource(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(dir_ / "resources");
    WriteFile(dir_ / ("resources/" + name), text);
    setenv(std::string(kResourceDirVariable).c_str(), (dir_ / "resources").c_str(), 1);
  }

  std::string snapshot_path() const { return dir_ / "snap"; }
  std::string Snapshots() const {
    std::ifstream in(snapshot_path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Screen row `row` (from 1) as UTF-8, trailing blanks left out.
  static std::string Row(int row) {
    std::string cp437;
    for (int col = 0; col < console::kCols; ++col) {
      cp437.push_back(static_cast<char>(console::cell_at(row - 1, col).ch));
    }
    cp437.erase(cp437.find_last_not_of(' ') + 1);
    return console::cp437_to_utf8(cp437);
  }
  // Columns `first` to `last` (from 1) of row `row`, as they stand.
  static std::string Cells(int row, int first, int last) {
    std::string cp437;
    for (int col = first; col <= last; ++col) cp437.push_back(static_cast<char>(console::cell_at(row - 1, col - 1).ch));
    return console::cp437_to_utf8(cp437);
  }
  static console::Attribute AttrAt(int row, int col) { return console::cell_at(row - 1, col - 1).attr; }

  ScratchDir dir_;
  RunTimeShareBlock rt;
};

// Text of an ErrorTrap thrown by `f`, or "" when it throws none.
template <typename F>
std::string TrapDetail(F&& f) {
  try {
    f();
  } catch (const ErrorTrap& trap) {
    return trap.detail().empty() ? "(no detail)" : trap.detail();
  }
  return "";
}

}  // namespace runtime::testing

#endif  // HTA_RUNTIME_SCREEN_TEST_UTIL_H_
