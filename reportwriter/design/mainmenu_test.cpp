#include "reportwriter/design/mainmenu.h"

#include <gtest/gtest.h>

#include "platform/console/keys.h"
#include "reportwriter/design/statement_test_support.h"
#include "reportwriter/foundation/rwconsole.h"
#include "reportwriter/foundation/screenlib.h"

namespace {

constexpr int kF2 = console::rw_key::kF1 + 1;

class MainMenuTest : public StatementTest {
 protected:
  void Type(const std::string& text, std::initializer_list<int> then = {}) {
    for (char c : text) display_->keys.push_back(static_cast<unsigned char>(c));
    for (int k : then) display_->keys.push_back(k);
  }
  bool Shown(const std::string& what) const {
    return std::find(trace_.begin(), trace_.end(), what) != trace_.end();
  }
};

TEST_F(MainMenuTest, F2GoesToStatementsWhereATypedStatementIsRecordedAndEscapeLeaves) {
  display_->choices.push_back({kScreenMenuSwitch, 0});  // F2 on the menu
  Type("trace.", {kKeyEnter});
  Type("", {kKeyEscape});
  EXPECT_EQ(main_menu(t_), kLeave);
  EXPECT_TRUE(Shown("screen 99"));
  EXPECT_TRUE(Shown("screen 85"));
  EXPECT_TRUE(Shown("screen 35")) << "the statement screen's variant for a switch";
  EXPECT_EQ(HoldBytes(), "trace.\r\n");
  EXPECT_EQ(m_.trace_flag, 1);
  EXPECT_TRUE(p_.leave_confirmation_flag);
  EXPECT_EQ(s_.statement_source_mode, 2);

  // F2 on the statement line goes back to the menu (screen 34); Escape there
  // leaves.
  trace_.clear();
  Type("", {kF2});
  display_->choices.push_back({kLeave, 0});
  EXPECT_EQ(main_menu(t_), kLeave);
  EXPECT_TRUE(Shown("screen 34"));
  EXPECT_EQ(s_.statement_source_mode, 1);
}

TEST_F(MainMenuTest, EmptyLinesAndALoneStopAskAgainWithoutAMessage) {
  s_.statement_source_mode = 2;
  Type("", {kKeyEnter});
  Type(".", {kKeyEnter});
  Type("", {kKeyEscape});
  EXPECT_EQ(main_menu(t_), kLeave);
  EXPECT_EQ(HoldBytes(), "");
  EXPECT_FALSE(p_.leave_confirmation_flag);
}

TEST_F(MainMenuTest, AWordThatIsNoKeywordShowsItsSyntaxErrorAndCanBeCorrected) {
  s_.statement_source_mode = 2;
  // XYZZY is no keyword: error 37; Escape drops the line.
  Type("XYZZY.", {kKeyEnter, kKeyEscape});
  // Corrected in place: the cursor starts on the word.
  Type("BLAH.", {kKeyEnter});
  Type("TRACE.", {kKeyEnter});
  Type("", {kKeyEscape});
  EXPECT_EQ(main_menu(t_), kLeave);
  EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "screen 37"), 2);
  EXPECT_EQ(HoldBytes(), "TRACE.\r\n");
}

TEST_F(MainMenuTest, QuitAfterAChangeAsksBeforeTheQueryIsLost) {
  s_.statement_source_mode = 2;
  p_.leave_confirmation_flag = true;
  // The answer 0 stays; the answer 1 ends the program.
  display_->choices.push_back({kScreenChosen, 0});
  display_->choices.push_back({kScreenChosen, 1});
  Type("QUIT", {kKeyEnter});
  Type("QUIT", {kKeyEnter});
  EXPECT_EQ(ExitCodeOf([&] { main_menu(t_); }), 0);
  EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "screen 314"), 2);
  EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "choice 315 repaint"), 2);

  // Without a change it ends at once.
  trace_.clear();
  p_.shutdown_step = 0;
  p_.leave_confirmation_flag = false;
  Type("QUIT", {kKeyEnter});
  EXPECT_EQ(ExitCodeOf([&] { main_menu(t_); }), 0);
  EXPECT_FALSE(Shown("screen 314"));
}

TEST_F(MainMenuTest, AStatementOfAPartNotBuiltIsAnsweredAndNotRecorded) {
  s_.statement_source_mode = 2;
  Type("SORT AMOUNT.", {kKeyEnter, ' '});
  Type("", {kKeyEscape});
  EXPECT_EQ(main_menu(t_), kLeave);
  EXPECT_EQ(HoldBytes(), "");
  EXPECT_TRUE(display_->keys.empty()) << "the message waited for its key";
}

TEST_F(MainMenuTest, TheRunItemAndTheRunWordAnswer99) {
  display_->choices.push_back({kScreenChosen, 5});
  EXPECT_EQ(main_menu(t_), kRunQuery);
  s_.statement_source_mode = 2;
  Type("RUN.", {kKeyEnter});
  EXPECT_EQ(main_menu(t_), kRunQuery);
  EXPECT_EQ(HoldBytes(), "") << "running is not a statement of the query";
}

TEST_F(MainMenuTest, ACancelledSelectionRunEndsWithItsOwnStatus) {
  p_.selection_mode = true;
  s_.query_text_file_name = "qxsel.dat";
  Type(" ");  // the selection dialog's message
  EXPECT_EQ(ExitCodeOf([&] { main_menu(t_); }), kExitSelectionCancelled);
  EXPECT_TRUE(std::filesystem::exists(Path("c/HTA/qxsel.dat")));
  EXPECT_EQ(Read("c/HTA/qxsel.dat"), "");
}

}  // namespace
