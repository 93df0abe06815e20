// The frame's prompts and reports on the real screen library and the
// headless console.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "reportwriter/foundation/mainloop.h"
#include "reportwriter/foundation/prompts.h"
#include "reportwriter/foundation/screen_test_support.h"

namespace {

// Builds a small screen library in memory, holding just the four screens the tested prompts need,
// and joins it to a program whose display is the real console one.
class ConsoleFrameTest : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    std::filesystem::create_directories(dir_ / "c");
    std::filesystem::create_directories(dir_ / "bin");
    dos::DosSettings settings;
    settings.system_dir = (dir_ / "c").string();
    settings.data_dir = (dir_ / "c").string();
    settings.program_dir = (dir_ / "bin").string();
    std::string error;
    ASSERT_TRUE(dos_files_init(dos_, settings, &error)) << error;
    // The pause returns at once, so a test that goes through lock retries takes no real time.
    dos_.pause = [](int) {};

    std::map<int, screen_record> screens;
    screens[kScreenPause] = record_with_image(kScreenItemList, 24, 0, {"Press any key"});
    screen_record file_error =
        record_with_image(kScreenItemList, 8, 0, {"File error", "Name:", "Code:"});
    file_error.items = {make_item(9, 0, 5, 0), make_item(10, 0, 5, 1)};
    screens[kScreenFileError] = file_error;
    screen_record wait = record_with_image(kScreenItemList, 8, 12, {"Records in use", "Tries:",
                                                                    " Try again  Stop waiting "});
    // The items must match the image drawn from column 12: in its third row "Try again" starts one
    // character in, at column 13, and is 9 long; "Stop waiting" starts twelve in, at column 24,
    // and is 12 long.
    wait.items = {make_item(10, 13, 9, 0), make_item(10, 24, 12, 1)};
    screens[kScreenLockWait] = wait;
    screen_record count = record_with_image(kScreenItemList, 9, 12, {"Tries:"});
    count.items = {make_item(9, 12, 6, 0)};
    screens[kScreenLockWaitCount] = count;
    load_library(lib_, screens);

    p_.dos = &dos_;
    p_.display = make_console_display(lib_);
    connect_foundation(p_, &lib_);
  }

  // Members are destroyed in reverse order, so p_ and its display go before the library and file
  // layer they point to. Keep p_ last.
  dos_file_layer dos_;
  screen_library lib_;
  rw_program p_;
};

TEST_F(ConsoleFrameTest, FileErrorWritesBesideTheItemsAndWaits) {
  type("{Enter}");
  show_file_error(p_, "C:\\DATA\\APVEND.D01   ", -4);
  EXPECT_EQ(row_text(9), "Name: C:\\DATA\\APVEND.D01");
  EXPECT_EQ(row_text(10), "Code: -4");
  EXPECT_EQ(row_text(24), "Press any key");
}

TEST_F(ConsoleFrameTest, LockWaitPutsBackWhatItCovered) {
  type("{Esc}{Right}{Enter}");
  // The text runs over columns 0 to 31 and the prompt starts at column 12, so the prompt
  // overwrites part of it and a missing restore would show.
  write_text_at(9, 0, 0x07, "underneath: the report being run");
  const std::string before = row_text(9);
  dos_.retry.count = 7;
  EXPECT_EQ(lock_wait_prompt(p_), -1);  // Escape asked again; then "Stop waiting"
  EXPECT_EQ(row_text(9), before);
  EXPECT_EQ(row_text(10), "");
}

TEST_F(ConsoleFrameTest, TheInternalErrorReportStaysOnTheScreen) {
  // No key is supplied: the report has to end the program without waiting for one.
  type("");
  int exit_code = -1;
  try {
    internal_error(p_, 37, -3);
  } catch (const program_end& end) {
    exit_code = end.exit_code;
  }
  EXPECT_EQ(exit_code, 50);
  EXPECT_EQ(row_text(22), "There is not enough disk space available.");
  EXPECT_EQ(row_text(23), "Code 1: 37,  Code 2: -3");
}

TEST_F(ConsoleFrameTest, AScreenLibraryFailureIsAnInternalError) {
  type("");
  int exit_code = -1;
  try {
    // This is the free function, which is not given p_; the failure reaches the frame through the
    // connection made in SetUp. The missing screen's number becomes the second code.
    show_screen(lib_, 999);  // not in the library
  } catch (const program_end& end) {
    exit_code = end.exit_code;
  }
  EXPECT_EQ(exit_code, 55);
  EXPECT_EQ(row_text(23), "Code 1: 903,  Code 2: 999");
}

}  // namespace
