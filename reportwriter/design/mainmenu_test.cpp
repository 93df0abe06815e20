#include "reportwriter/design/mainmenu.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/console/keys.h"
#include "reportwriter/design/statement_test_support.h"
#include "reportwriter/design/tokenizer.h"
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
  Type("STORE AMOUNT.", {kKeyEnter, ' '});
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

// The menu's own dialogs: each answer writes its statement's keywords and
// hands over to the statement's dialog (here the plain message of a part
// not built, answered by a key); Escape on a graph question goes back to
// the output question; an answer not offered leaves.
TEST_F(MainMenuTest, TheOutputLibraryAndLoadDialogsWriteTheirAnswersKeywords) {
  using Choice = std::pair<int, int>;
  struct Case {
    int item;
    std::vector<Choice> choices;
    int result;
    const char* written;
    int keyword;
    int output_code;
  } cases[] = {
      // The print dialog: a view without fields offers none (a key answers
      // its message) and the output question comes again.
      {2, {{kScreenChosen, 0}, {kLeave, 0}}, kLeave, "", 14, 0},
      {2, {{kScreenChosen, 1}, {kLeave, 0}}, kLeave, "", 30, 0},
      // The graph: Escape on its question asks the output question again;
      // a graph not recorded sets no output code.
      {2, {{kScreenChosen, 2}, {kLeave, 0}, {kScreenChosen, 2}, {kScreenChosen, 1}}, -1, "TALLY.\r\n", 76, 0},
      {2, {{kScreenChosen, 3}}, -1, "", 46, 46},  // the layout editor writes its own word
      {2, {{kScreenChosen, 4}}, -1, "OUTPUT.\r\n", 77, 77},
      {2, {{kScreenChosen, 9}}, kLeave, "", 0, 0},
      {2, {{kLeave, 0}}, kLeave, "", 0, 0},
      {6, {{kScreenChosen, 1}}, -1, "SHOW.\r\n", 49, 0},
      {6, {{kScreenChosen, 4}}, -1, "LIMIT THRU.\r\n", 58, 0},
      {6, {{kScreenChosen, 6}}, -1, "DEVICE EQ PRINTER.\r\n", 113, 0},
      {6, {{kScreenChosen, 7}}, kLeave, "", 0, 0},
      {7, {{kScreenChosen, 0}}, -1, "EXECUTE.\r\n", 106, 0},
      {7, {{kScreenChosen, 2}}, -1, "DELETE.\r\n", 101, 0},
      {7, {{kScreenChosen, 3}}, kLeave, "", 0, 0},
  };
  for (const Case& c : cases) {
    free_statement_lines(t_);
    m_.statement_keyword = 0;
    m_.output_statement_code = 0;
    display_->keys.clear();
    display_->choices.assign(c.choices.begin(), c.choices.end());
    if (c.result != kLeave || c.keyword == 14 || c.keyword == 30) Type(" ");  // the statement dialog's message
    trace_.clear();
    const std::string where = std::to_string(c.item) + "/" + std::to_string(c.choices.front().second);
    EXPECT_EQ(run_menu_item(t_, c.item), c.result) << where;
    EXPECT_EQ(statement_file_text(t_.lines, true), c.written) << where;
    EXPECT_EQ(m_.statement_keyword, c.keyword) << where;
    EXPECT_EQ(m_.output_statement_code, c.output_code) << where;
    EXPECT_TRUE(display_->choices.empty() && display_->keys.empty()) << where;
    const int dialog = c.item == 2 ? kScreenOutputDialog : c.item == 6 ? kScreenLibraryDialog : kScreenLoadDialog;
    EXPECT_TRUE(Shown("screen 1") && Shown("screen " + std::to_string(dialog))) << where;
  }
  EXPECT_EQ(m_.statement_class, kClassLibrary) << "the load dialog works in the library class";
}

// Clearing the query from the library dialog: the query's fields are gone,
// nothing is recorded and the menu comes back.
TEST_F(MainMenuTest, TheLibraryDialogClearsTheQuery) {
  LoadVendorView({Field("VENDOR-NAME", 1, 0)});
  field_node templ;
  ASSERT_EQ(parse_value(t_, "MONTHLY#02", templ), 1);
  ASSERT_FALSE(m_.field_list.empty());
  display_->choices = {{kScreenChosen, kMenuItemLibrary}, {kScreenChosen, 0}, {kLeave, 0}};
  EXPECT_EQ(main_menu(t_), kLeave);
  EXPECT_TRUE(m_.field_list.empty());
  EXPECT_EQ(HoldBytes(), "");
  EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "choice 0 repaint from 6"), 1)
      << "back on the menu, on the library item";
}

// The menu starts on the item last chosen: after the output dialog was
// left, the highlight is still on Output.
TEST_F(MainMenuTest, TheMenuStartsOnTheItemLastChosen) {
  display_->choices = {{kScreenChosen, kMenuItemOutput}, {kLeave, 0}, {kLeave, 0}};
  EXPECT_EQ(main_menu(t_), kLeave);
  const std::vector<std::string> expected = {"choice 0 repaint", "choice 10 repaint", "choice 0 repaint from 2"};
  std::vector<std::string> choices;
  for (const std::string& line : trace_) {
    if (line.rfind("choice ", 0) == 0) choices.push_back(line);
  }
  EXPECT_EQ(choices, expected);
}

// A report statement that made sort keys of its own (no sort statement was
// given) leaves a sort statement of those keys in the query, in place of
// any older one; an explicit sort, a statement file being read or another
// kind of statement leaves the hold file's sort statements alone.
TEST_F(MainMenuTest, AReportStatementsOwnSortKeysBecomeTheQuerysSortStatement) {
  LoadVendorView({Field("VENDOR-NAME", 1, 0)});
  field_node vendor;
  std::strcpy(vendor.name, "VENDOR-NAME");
  field_node monthly;
  std::strcpy(monthly.name, "MONTHLY#02");
  const std::string older = "TRACE.\r\nSORT BY PAID-ON.\r\n";
  const std::string made = "SORT ASCENDING VENDOR-NAME DESCENDING MONTHLY#02.\r\n";
  // The report statement is recorded; where the sort keys become the
  // query's sort statement, the older sort gives way to the one made.
  struct Case {
    const char* statement;
    std::uint8_t auto_sort;
    bool statement_file;
    std::string hold;
  } cases[] = {
      {"DISPLAY VENDOR-NAME.", 0, false, "TRACE.\r\nDISPLAY VENDOR-NAME.\r\n" + made},
      {"PRINT VENDOR-NAME.", 0, false, "TRACE.\r\nPRINT VENDOR-NAME.\r\n" + made},
      // a sort statement of the user's own
      {"DISPLAY VENDOR-NAME.", 1, false, older + "DISPLAY VENDOR-NAME.\r\n"},
      {"DISPLAY VENDOR-NAME.", 0, true, older + "DISPLAY VENDOR-NAME.\r\n"},
      {"SELECT VENDOR-NAME EQ 'A*'.", 0, false, older + "SELECT VENDOR-NAME EQ 'A*'.\r\n"},
  };
  for (const Case& c : cases) {
    const std::string where = std::string(c.statement) + " auto " + std::to_string(c.auto_sort) +
                              (c.statement_file ? " from a statement file" : "");
    file_close(dos_, p_.hold_work_handle);  // a fresh hold file holding the older sort
    p_.hold_work_name = "qxhold.1";
    p_.hold_work_handle = create_unique_file(dos_, p_.hold_work_name);
    ASSERT_GT(p_.hold_work_handle, 0);
    ASSERT_EQ(file_write(dos_, p_.hold_work_handle, older.data(), static_cast<int>(older.size())),
              static_cast<int>(older.size()));
    m_.sort_key_list.clear();
    for (field_node* f : {&vendor, &monthly}) {
      auto key = std::make_unique<sort_key>();
      key->field = f;
      key->direction = m_.sort_key_list.empty() ? 5 : 11;
      m_.sort_key_list.push_back(std::move(key));
    }
    m_.auto_sort_flag = c.auto_sort;
    s_.statement_source_mode = 2;
    display_->keys.clear();
    if (c.statement_file) {
      OpenStatementFile(std::string(c.statement) + "\r\n");
      // Confirm the line, answer the message; at the file's end the menu
      // takes over, and Escape there leaves.
      Type("", {kKeyEnter});
      display_->choices = {{kLeave, 0}};
    } else {
      m_.statement_file_source = 0;
      Type(c.statement, {kKeyEnter, kKeyEscape});
    }
    EXPECT_EQ(main_menu(t_), kLeave) << where;
    EXPECT_EQ(HoldBytes(), c.hold) << where;
    if (!c.statement_file) {
      EXPECT_EQ(s_.statement_source_mode, 2) << where << ": the mode is given back";
    }
  }
}

}  // namespace
