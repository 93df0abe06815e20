// End-to-end tests of the numbered screens: the screenlib tool builds the
// library from the shipped sources (resources/screens) and the test pages
// beside this file, the report writer's DOS file layer finds it in the
// program directory, and the screens are shown on the headless console.
// Each golden file holds the snapshots the console wrote while the screens
// waited for keys; SUITE_UPDATE_GOLDEN=1 writes them from the run instead
// of comparing.

#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos_settings.h"
#include "reportwriter/foundation/dosfile.h"
#include "reportwriter/foundation/picklist.h"
#include "reportwriter/foundation/rwconsole.h"
#include "reportwriter/foundation/screen_test_support.h"
#include "reportwriter/foundation/screenlib.h"
#include "tests/support/golden.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kSource = SUITE_SOURCE_DIR;
const fs::path kBin = SUITE_BIN_DIR;

// Runs argv (no shell); its exit status.
int run(const std::vector<std::string>& argv) {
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

class NumberedScreens : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    const fs::path programs = dir_ / "bin";
    const fs::path system = dir_ / "hta";
    fs::create_directories(programs);
    fs::create_directories(system);

    // The library, built as the build builds it, into the program directory.
    std::vector<std::string> argv = {(kBin / "screenlib").string(), "-o", programs.string()};
    std::vector<std::string> sources;
    for (const auto& e : fs::directory_iterator(kSource / "resources/screens")) {
      if (e.path().extension() == ".scr") sources.push_back(e.path().string());
    }
    std::sort(sources.begin(), sources.end());
    argv.insert(argv.end(), sources.begin(), sources.end());
    argv.push_back((kSource / "tests/rwscreens/helppages.scr").string());
    ASSERT_EQ(run(argv), 0);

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

  void expect_golden(const std::string& name) {
    suite_test::ExpectMatchesGolden(fs::path("rwscreens") / (name + ".snap"), snapshots());
  }

  dos_file_layer dos_;
  screen_library lib_;
};

TEST_F(NumberedScreens, FileErrorScreenWithItsFields) {
  type("");
  show_screen(lib_, 258);
  put_screen_field(lib_, 258, 0, "C:\\HTA\\DATA\\CUSTOMER.DAT");
  put_screen_field(lib_, 258, 1, "   2");
  // The pause after it, as the file-error report waits for a key.
  show_screen(lib_, 40);
  set_cursor(23, 79);
  EXPECT_EQ(read_key_code(), kKeyEscape);  // the script is empty
  expect_golden("file_error");
}

TEST_F(NumberedScreens, MainMenuChoiceWithItsFrameActive) {
  type("{Down}{Down}");
  EXPECT_EQ(ask_on_screen(lib_, 0), kScreenEscape);
  expect_golden("main_menu");
}

TEST_F(NumberedScreens, HelpFramePagedAndTheScreenBelowRestored) {
  // The first page, then (a second run) the second.
  for (const char* keys : {"", "{PgDn}"}) {
    type(keys);
    show_screen(lib_, 0);  // something for the frame to cover
    const std::vector<console::Cell> before(console::screen().cells.begin(),
                                            console::screen().cells.end());
    show_help_pages(lib_, 9001);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), console::screen().cells.begin()));
  }
  expect_golden("help_frame");
}

TEST_F(NumberedScreens, PickListPaged) {
  const char* names[] = {"ACCOUNTS PAYABLE", "ACCOUNTS RECEIVABLE", "ASSETS", "BANK RECONCILE",
                         "CASH RECEIPTS", "CHECKS", "CUSTOMERS", "DEPARTMENTS", "EMPLOYEES",
                         "FIXED ASSETS", "GENERAL LEDGER", "INVENTORY", "INVOICES", "JOB COST",
                         "PAYROLL", "PURCHASE ORDERS", "SALES TAX", "VENDORS"};
  // The view pick's window: rows 10-15 framed, two columns of four rows.
  const pick_window window{11, 14, 6, 44, 38, 32, 59, 58};
  // Page 1; page 2 with an entry marked and the next one current; page 3,
  // where the list ends.
  for (const char* keys : {"", "{PgDn}{Down}{Enter}{Down}", "{PgDn}{PgDn}"}) {
    type(keys);
    clear_screen();
    fill_window(10, 0, 15, 79, 23);
    draw_box(10, 0, 15, 79, 1, 31);
    std::vector<pick_entry> list;
    for (const char* n : names) list.push_back(pick_entry{0, 0, n, false});
    EXPECT_EQ(pick_list(lib_, list, window, 0, kPickMultiple), kPickEscape);
  }
  expect_golden("pick_list");
}

}  // namespace
