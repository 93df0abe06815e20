/*
 * Drives the headless back end inside the test process through the public calls. Each test gets
 * its keys from a script file and reads the resulting snapshots back from another file in a
 * scratch directory. The environment and the console are shared by the whole process, so the
 * fixture resets both around every test.
 */
#include "platform/console/console.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/console/headless.h"

namespace console {
namespace {

namespace fs = std::filesystem;

// The headless console in this process, on a key script of its own.
class HeadlessConsole : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = fs::path(SUITE_TEST_TMP) / ("console-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // Variables inherited from the caller could otherwise select another back end or script.
    for (const char* v : {kEnvConsole, kEnvKeyScript, kEnvKeyScriptFd, kEnvKeysSpent,
                          kEnvSnapshot, kEnvSnapshotAttributes}) {
      unsetenv(v);
    }
  }
  void TearDown() override {
    shutdown();
    // init() publishes the script's descriptor in the environment; left there, it would reach the
    // next test.
    for (const char* v : {kEnvKeyScript, kEnvKeyScriptFd, kEnvKeysSpent, kEnvSnapshot}) unsetenv(v);
    fs::remove_all(dir_);
  }
  // The temporary stream closes at the end of its statement, so the script is complete on disk
  // before init() runs, and the variables are set first because init() reads them.
  void start(const std::string& script) {
    std::ofstream(dir_ / "keys") << script;
    setenv(kEnvKeyScript, (dir_ / "keys").c_str(), 1);
    setenv(kEnvSnapshot, (dir_ / "snap").c_str(), 1);
    init("console_test");
  }
  // Gives an empty string when no snapshot file exists yet.
  std::string snapshots() {
    std::ifstream in(dir_ / "snap");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(HeadlessConsole, KeysThenTheEndThenSnapshots) {
  start("a{F2}");
  ASSERT_TRUE(started());
  EXPECT_EQ(backend(), Backend::kHeadless);
  // The descriptor is published for the program exec'd next.
  ASSERT_NE(std::getenv(kEnvKeyScriptFd), nullptr);

  put_text(0, 0, "Vendor:", kAttrNormal);
  set_cursor(0, 8);
  EXPECT_TRUE(key_ready());
  EXPECT_EQ(read_key(), 'a');
  EXPECT_TRUE(key_ready());
  // Function key codes are consecutive, so F2 is one past F1.
  EXPECT_EQ(read_key(), key::kF1 + 1);
  EXPECT_FALSE(key_ready());  // a used-up script has nothing waiting
  EXPECT_EQ(snapshots(), "");  // no wait without keys yet

  // With the script used up, the first read writes a snapshot and answers Escape; the next read
  // answers F10.
  EXPECT_EQ(read_key(), key::kEscape);
  const std::string first = snapshots();
  // rfind() with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(first.rfind("=== console_test: waiting for a key, none left ===\ncursor 0,8 visible underline\nVendor:\n", 0), 0u)
      << first;
  EXPECT_STREQ(std::getenv(kEnvKeysSpent), "1");  // carried on to the next program
  EXPECT_EQ(read_key(), key::kF10);

  // The three blanks cover the rest of the seven-character "Vendor:"; the snapshot drops them
  // again.
  put_text(0, 0, "Done   ", kAttrNormal);
  shutdown();
  EXPECT_FALSE(started());
  const std::string all = snapshots();
  EXPECT_NE(all.find("=== console_test: end ===\ncursor 0,8 visible underline\nDone\n"), std::string::npos)
      << all;
}

TEST_F(HeadlessConsole, AKeyScriptThatIsNoRegularFileIsRefusedAtOnce) {
  // A FIFO without a writer would hang the open; a directory or a device
  // holds no script either.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir_ / "dir");
  for (const fs::path& script : {dir_ / "fifo", dir_ / "dir", fs::path("/dev/null")}) {
    setenv(kEnvKeyScript, script.c_str(), 1);
    // EXPECT_EXIT runs init() in a child process, so the exit with status 2 does not end the test
    // run.
    EXPECT_EXIT(init("console_test"), testing::ExitedWithCode(2), "not a regular file") << script;
  }
}

TEST_F(HeadlessConsole, DrawingReadsBack) {
  start("");
  // Both corners belong to the rectangle: rows 2-4, columns 2-10. Clearing (3,3)-(3,9) therefore
  // leaves a border one cell wide, and (4,10) below still holds the fill.
  fill_rect(2, 2, 4, 10, 0xB0, 0x1F);
  clear_rect(3, 3, 3, 9);
  put_cell(3, 5, 0x11, kAttrWarning);
  EXPECT_EQ(cell_at(2, 2), (Cell{0xB0, 0x1F}));
  EXPECT_EQ(cell_at(3, 4), (Cell{' ', kAttrNormal}));
  EXPECT_EQ(cell_at(3, 5), (Cell{0x11, kAttrWarning}));
  EXPECT_EQ(screen().at(4, 10), (Cell{0xB0, 0x1F}));
  clear_screen();
  EXPECT_EQ(cell_at(2, 2), (Cell{' ', kAttrNormal}));
  const Place p = from_one_based(1, 80);
  EXPECT_EQ(p.row, 0);
  EXPECT_EQ(p.col, 79);
}

}  // namespace
}  // namespace console
