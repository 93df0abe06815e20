/*
 * Runs each prompt against the fixture's scripted display and compares the ordered trace of
 * screens, fields, cursor moves and key reads with what is expected. Keys and menu answers are
 * queued on display_ before the call, and p_ holds the batch flag that decides whether a prompt
 * may wait. The last lock tests go through file_read instead, so the prompt is reached from the
 * file layer after connect_foundation has run. Order matters in the traces: typed-ahead keys must
 * be discarded before a key or choice is read.
 */
#include "reportwriter/foundation/prompts.h"

#include <gtest/gtest.h>

#include <string>

#include "reportwriter/foundation/mainloop_test_support.h"

namespace {

using PromptsTest = FrameTest;

TEST_F(PromptsTest, PauseShowsItsScreenAndWaitsForOneKey) {
  display_->keys = {'x'};
  EXPECT_EQ(pause_for_key(p_), 'x');
  EXPECT_EQ(trace_, (Trace{"screen 40", "cursor 23,79", "discard", "key"}));
}

TEST_F(PromptsTest, FileErrorShowsTheNameAndTheCode) {
  // 76 characters before the blanks, so the cut at 75 drops the final T as well as the padding.
  const std::string long_name = std::string(70, 'A') + "\\B.DAT" + "   ";
  struct {
    const char* what;
    bool batch;
    std::string name;
    int code;
    Trace trace;
  } cases[] = {
      {"plain", false, "C:\\QX\\DDMASTER.DAT  ", 2,
       {"screen 258", "field 258/0 [C:\\QX\\DDMASTER.DAT]", "field 258/1 [2]", "screen 40",
        "cursor 23,79", "discard", "key"}},
      {"name cut at 75, code kept to 4 digits", false, long_name, -12345,
       {"screen 258", "field 258/0 [" + long_name.substr(0, 75) + "]", "field 258/1 [-2345]",
        "screen 40", "cursor 23,79", "discard", "key"}},
      {"a batch run does not wait", true, "X.DAT", -4,
       {"screen 258", "field 258/0 [X.DAT]", "field 258/1 [-4]"}},
  };
  for (const auto& c : cases) {
    trace_.clear();
    // Left unread in the batch case, whose trace ends without a key entry.
    display_->keys = {13};
    p_.batch_flag = c.batch;
    show_file_error(p_, c.name, c.code);
    EXPECT_EQ(trace_, c.trace) << c.what;
  }
}

TEST_F(PromptsTest, EscapePollTakesTheWaitingKey) {
  display_->ready_keys = {27, 'a', 27};
  EXPECT_EQ(escape_pressed(p_), 1);
  EXPECT_EQ(escape_pressed(p_), 0);  // 'a' is taken all the same
  EXPECT_EQ(escape_pressed(p_), 1);
  EXPECT_EQ(escape_pressed(p_), 0);  // nothing waiting
  EXPECT_TRUE(display_->ready_keys.empty());
}

TEST_F(PromptsTest, LockWaitAsksUntilAnAnswerIsChosen) {
  struct {
    const char* what;
    // Each pair is the menu's result and the chosen item's value. {-15, 1} asks again although its
    // value is 1, {1, 7} because 7 is neither answer, and {1, 0} ends with 0.
    std::deque<std::pair<int, int>> choices;
    int retries;
    int result;
  } cases[] = {
      {"stop waiting", {{1, 1}}, 5, -1},
      {"Escape and other items ask again, then read again", {{-15, 1}, {1, 7}, {1, 0}}, 12, 0},
  };
  for (const auto& c : cases) {
    trace_.clear();
    display_->choices = c.choices;
    dos_.retry.count = c.retries;
    EXPECT_EQ(lock_wait_prompt(p_), c.result) << c.what;
    // The count is right-aligned in four characters: 5 becomes three blanks and a digit, 12 two
    // blanks and two digits.
    Trace want = {"rect 325", "save 640", "screen 325",
                  "field 326/0 [" + std::string(c.retries < 10 ? "   " : "  ") +
                      std::to_string(c.retries) + "]"};
    // A repeated question discards and reads again without redrawing the screen or saving the area
    // twice.
    for (size_t i = 0; i < c.choices.size(); ++i) {
      want.push_back("discard");
      want.push_back("choice 325");
    }
    want.push_back("restore 1 saved");
    EXPECT_EQ(trace_, want) << c.what;
  }
}

TEST_F(PromptsTest, ABatchRunsLockWaitOnlyWatchesForEscape) {
  p_.batch_flag = true;
  EXPECT_EQ(lock_wait_prompt(p_), 0);
  display_->ready_keys = {'q'};
  EXPECT_EQ(lock_wait_prompt(p_), 0);
  display_->ready_keys = {27};
  EXPECT_EQ(lock_wait_prompt(p_), -1);
  EXPECT_TRUE(trace_.empty());
}

TEST_F(PromptsTest, TheFileLayerAsksTheLockWaitQuestion) {
  connect_foundation(p_, nullptr);
  Write("c/HTA/SHARED.DAT", "0123456789");
  int other = Open("SHARED.DAT", kOpenReadWrite);
  // Locks four bytes from the handle's current position, which is 0 just after opening.
  ASSERT_EQ(lock_file_range(dos_, other, 4, 0), 1);  // bytes 0-3, held by another open
  int h = Open("SHARED.DAT", kOpenRead);
  display_->choices = {{1, 1}};  // stop waiting
  char buffer[4];
  EXPECT_EQ(file_read(dos_, h, buffer, 4), -1);
  EXPECT_EQ(TraceFrom("screen 325").size(), 5u);  // screen, count, discard, choice, restore
}

TEST_F(PromptsTest, ABatchRunStopsWaitingOnALockedRegion) {
  // Start-up has decided on a batch run; the file layer has not been told.
  connect_foundation(p_, nullptr);
  p_.batch_flag = true;
  dos_.batch_run = false;
  // No Escape is queued, so every poll answers 0 and only this limit ends the wait.
  dos_.batch_lock_wait_limit = 3;
  Write("c/HTA/SHARED.DAT", "0123456789");
  int other = Open("SHARED.DAT", kOpenReadWrite);
  ASSERT_EQ(lock_file_range(dos_, other, 4, 0), 1);
  int h = Open("SHARED.DAT", kOpenRead);
  char buffer[4];
  try {
    EXPECT_EQ(file_read(dos_, h, buffer, 4), -1);
  } catch (const script_used_up& e) {
    ADD_FAILURE() << e.what();
  }
  // DOS error 33 is a lock violation.
  EXPECT_EQ(dos_.last_dos_error, 33);
  EXPECT_TRUE(trace_.empty());  // no question on the screen
}

TEST_F(PromptsTest, BuildOptionsLine) {
  // A blank, not Enter, shows that any key ends the wait.
  display_->keys = {' '};
  show_build_options(p_);
  EXPECT_EQ(display_->tty, "\n\rMulti-user; C-TREE; Lotus; \n\rPress Enter to continue.");
  EXPECT_EQ(trace_, (Trace{"cursor 23,0", "key"}));
}

}  // namespace
