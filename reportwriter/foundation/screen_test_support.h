// Test support for the screen modules: the headless console in this
// process on a key script given as text, and screen libraries built in
// memory from records.
//
// Each test that types keys calls type() once before drawing (starting the
// console blanks the screen). When the script runs out the console writes
// a snapshot and gives Escape, then F10 (doc/console.md), so a test whose
// script ends early still ends.
#ifndef REPORTWRITER_FOUNDATION_SCREEN_TEST_SUPPORT_H_
#define REPORTWRITER_FOUNDATION_SCREEN_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/headless.h"
#include "reportwriter/foundation/rwconsole.h"
#include "reportwriter/foundation/screenarea.h"
#include "reportwriter/foundation/screenlib.h"

class HeadlessScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(SUITE_TEST_TMP) / "rwscreens" /
           (std::string(info->test_suite_name()) + "." + info->name() + "." +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Forget();
    console_settings() = rw_console_settings{};
    // The console's buffer outlives a test that never starts the console.
    console::clear_screen();
    console::set_cursor(0, 0);
    console::set_cursor_shape(console::CursorShape::kUnderline);
  }

  void TearDown() override {
    Stop();
    std::filesystem::remove_all(dir_);
  }

  // Starts the console on a script of these keys (key-script language).
  void type(const std::string& script) {
    Stop();
    std::ofstream(dir_ / "keys", std::ios::binary) << script;
    setenv(console::kEnvKeyScript, (dir_ / "keys").c_str(), 1);
    setenv(console::kEnvSnapshot, (dir_ / "snap").c_str(), 1);
    setenv(console::kEnvSnapshotAttributes, "1", 1);
    console_start("rwscreens_test");
  }

  // Every snapshot written so far.
  std::string snapshots() const {
    std::ifstream in(dir_ / "snap", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The characters of one screen row (CP437), trailing blanks removed.
  static std::string row_text(int row, int from = 0, int to = console::kCols - 1) {
    std::string s;
    for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(console::cell_at(row, c).ch));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

  static console::Attribute attr_at(int row, int col) { return console::cell_at(row, col).attr; }

  std::filesystem::path dir_;

 private:
  void Stop() {
    console::shutdown();
    // The script descriptor is kept open for a program exec'd next; here
    // there is none.
    if (const char* fd = std::getenv(console::kEnvKeyScriptFd)) ::close(std::atoi(fd));
    Forget();
  }
  static void Forget() {
    for (const char* v : {console::kEnvConsole, console::kEnvKeyScript, console::kEnvKeyScriptFd,
                          console::kEnvKeysSpent, console::kEnvSnapshot,
                          console::kEnvSnapshotAttributes}) {
      unsetenv(v);
    }
  }
};

// A record whose image is `lines` at (row, col) in one colour, padded to
// the longest line.
inline screen_record record_with_image(int type, int row, int col,
                                       const std::vector<std::string>& lines,
                                       console::Attribute colour = 0x17) {
  std::size_t width = 1;
  for (const std::string& l : lines) width = std::max(width, l.size());
  screen_record r;
  r.type = static_cast<std::uint8_t>(type);
  r.rect = screen_area{row, col, row + static_cast<int>(lines.size()) - 1,
                       col + static_cast<int>(width) - 1};
  console::Screen s;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    for (int k = 0; k < static_cast<int>(width); ++k) {
      const std::string& l = lines[static_cast<std::size_t>(i)];
      const char ch = k < static_cast<int>(l.size()) ? l[static_cast<std::size_t>(k)] : ' ';
      s.at(row + i, col + k) = console::Cell{static_cast<std::uint8_t>(ch), colour};
    }
  }
  r.image.resize(screen_area_bound(r.rect));
  r.image.resize(encode_screen_area(s, r.rect, r.image.data(), r.image.size()));
  return r;
}

inline screen_item make_item(int row, int col, int length, int value, int kind = kItemPlain) {
  screen_item it;
  it.row = static_cast<std::uint8_t>(row);
  it.column = static_cast<std::uint8_t>(col);
  it.length = static_cast<std::uint8_t>(length);
  it.value = static_cast<std::int16_t>(value);
  it.kind = static_cast<std::uint8_t>(kind);
  return it;
}

inline entry_field make_field(int row, int col, int length, int kind = kInputText) {
  entry_field f;
  f.row = static_cast<std::uint8_t>(row);
  f.column = static_cast<std::uint8_t>(col);
  f.maximum_length = static_cast<std::uint8_t>(length);
  f.input_kind = static_cast<std::uint8_t>(kind);
  return f;
}

// The library files for these screens (numbers not given have no record).
inline void library_bytes(const std::map<int, screen_record>& screens,
                          std::vector<std::uint8_t>& index, std::vector<std::uint8_t>& data) {
  std::vector<std::uint32_t> offsets(static_cast<std::size_t>(screens.rbegin()->first) + 1,
                                     kNoScreenOffset);
  data.clear();
  for (const auto& [n, r] : screens) {
    offsets[static_cast<std::size_t>(n)] = static_cast<std::uint32_t>(data.size());
    const std::vector<std::uint8_t> bytes = serialize_screen_record(r);
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  index = serialize_screen_index(offsets);
}

inline void load_library(screen_library& lib, const std::map<int, screen_record>& screens) {
  std::vector<std::uint8_t> index, data;
  library_bytes(screens, index, data);
  ASSERT_TRUE(screen_library_from_bytes(lib, index, data));
}

#endif  // REPORTWRITER_FOUNDATION_SCREEN_TEST_SUPPORT_H_
