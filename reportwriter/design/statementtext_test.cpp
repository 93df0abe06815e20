#include "reportwriter/design/statementtext.h"

#include <gtest/gtest.h>

#include "platform/console/keys.h"
#include "reportwriter/design/statement_test_support.h"
#include "reportwriter/foundation/rwconsole.h"

namespace {

constexpr int kF2 = console::rw_key::kF1 + 1;
constexpr int kF4 = console::rw_key::kF1 + 3;
constexpr int kF5 = console::rw_key::kF1 + 4;

class StatementTextTest : public StatementTest {
 protected:
  // Keys for the fake display: text then the given keys.
  void Type(const std::string& text, std::initializer_list<int> then = {}) {
    for (char c : text) display_->keys.push_back(static_cast<unsigned char>(c));
    for (int k : then) display_->keys.push_back(k);
  }
  // A typed statement of two lines as the current statement.
  void TypedTwoLines(const std::string& first, const std::string& second) {
    append_piece(t_, first, false);
    query_text_line more;
    more.row = 17;
    more.column = 0;
    more.source_line = 2;
    more.text = second;
    t_.lines.push_back(more);
  }
  // Appends the pieces as one dialog statement.
  void DialogStatement(std::initializer_list<std::string> pieces) {
    for (const std::string& piece : pieces) append_piece(t_, piece, false);
    append_statement_to_hold(t_);
    free_statement_lines(t_);
  }
};

TEST_F(StatementTextTest, PiecesArePlacedOneBlankApartAndBreakBeforeColumn79) {
  append_piece(t_, "A", false);
  append_piece(t_, "B", false);
  EXPECT_EQ(t_.lines[0].column, 9);
  EXPECT_EQ(t_.lines[1].column, 11);
  EXPECT_EQ(t_.lines[1].source_line, 1);

  free_statement_lines(t_);
  append_piece(t_, std::string(12, 'X'), false);  // columns 9-20
  append_piece(t_, std::string(70, 'Y'), false);
  ASSERT_EQ(t_.lines.size(), 2u);
  EXPECT_EQ(t_.lines[1].row, 17);
  EXPECT_EQ(t_.lines[1].column, 1);
  EXPECT_EQ(t_.lines[1].source_line, 2);
  // A third line stays on row 17 (the rows scroll).
  append_piece(t_, std::string(70, 'Z'), false);
  EXPECT_EQ(t_.lines[2].row, 17);
  EXPECT_EQ(t_.lines[2].source_line, 3);

  append_statement_to_hold(t_);
  // Each piece but the last is followed by its blank, also at a line's end.
  EXPECT_EQ(HoldBytes(), std::string(12, 'X') + " \r\n\t" + std::string(70, 'Y') + " \r\n\t" +
                             std::string(70, 'Z') + ".\r\n");
}

TEST_F(StatementTextTest, QuotedPiecesDoubleEveryQuoteInside) {
  append_quoted_piece(t_, "O'Neil \"Ltd\"", false);
  EXPECT_EQ(t_.lines[0].text, "'O''Neil \"\"Ltd\"\"'");
}

TEST_F(StatementTextTest, GoingBackToAQuestionDropsThePiecesWrittenFromIt) {
  t_.dialog_step = 0;
  append_piece(t_, "PRINT", false);
  t_.dialog_step = 1;
  append_piece(t_, "AMOUNT", false);
  append_piece(t_, "VENDOR", false);
  t_.dialog_step = 1;
  drop_pieces_from_step(t_);
  ASSERT_EQ(t_.lines.size(), 1u);
  EXPECT_EQ(t_.lines[0].text, "PRINT");
  t_.dialog_step = 0;
  drop_pieces_from_step(t_);
  EXPECT_TRUE(t_.lines.empty());
}

// The hold file and qxsel.dat of a query built in the dialogs, byte for byte.
TEST_F(StatementTextTest, DialogQueryGoldensOfTheHoldFileAndTheQueryTextFile) {
  DialogStatement({"SELECT", "AMOUNT", "GT", "100"});
  DialogStatement({"SORT", "ASCENDING", "VENDOR-NAME"});
  DialogStatement({"PRINT", "VENDOR-NAME", "AMOUNT"});
  EXPECT_EQ(HoldBytes(),
            "SELECT AMOUNT GT 100.\r\n"
            "SORT ASCENDING VENDOR-NAME.\r\n"
            "PRINT VENDOR-NAME AMOUNT.\r\n");

  // The query text file of a selection run holds the current statement, in
  // the dialogs' form even when the statement was typed.
  s_.query_text_file_name = "qxsel.dat";
  s_.statement_source_mode = 2;
  append_piece(t_, "SELECT", false);
  append_piece(t_, "VENDOR-NAME", false);
  append_quoted_piece(t_, "ACME", false);
  write_query_text(t_);
  EXPECT_EQ(Read("c/HTA/qxsel.dat"), "SELECT VENDOR-NAME 'ACME'.\r\n");
  // Written again, it is emptied first.
  free_statement_lines(t_);
  append_piece(t_, "RUN", false);
  write_query_text(t_);
  EXPECT_EQ(Read("c/HTA/qxsel.dat"), "RUN.\r\n");
}

TEST_F(StatementTextTest, TypedStatementsAreKeptAsTyped) {
  s_.statement_source_mode = 2;
  TypedTwoLines("PRINT VENDOR-NAME", "AMOUNT.");
  append_statement_to_hold(t_);
  EXPECT_EQ(HoldBytes(), "PRINT VENDOR-NAME\r\n\tAMOUNT.\r\n");
}

TEST_F(StatementTextTest, AnOutputStatementReplacesTheOlderOneOfAnyOutputCode) {
  const std::string before = p_.hold_work_name;
  DialogStatement({"SELECT", "AMOUNT", "GT", "100"});
  DialogStatement({"GRAPH", "AMOUNT"});
  DialogStatement({"SORT", "VENDOR-NAME"});
  // A sort statement with a continuation line, and one by its alias word.
  s_.statement_source_mode = 2;
  TypedTwoLines("SORT AMOUNT", "VENDOR-NAME.");
  append_statement_to_hold(t_);
  free_statement_lines(t_);
  s_.statement_source_mode = 1;
  DialogStatement({"ORDER", "AMOUNT"});

  // The E2 append of a print statement: the graph goes.
  remove_statements(t_, 14);
  DialogStatement({"PRINT", "VENDOR-NAME"});
  EXPECT_EQ(HoldBytes(),
            "SELECT AMOUNT GT 100.\r\n"
            "SORT VENDOR-NAME.\r\n"
            "SORT AMOUNT\r\n\tVENDOR-NAME.\r\n"
            "ORDER AMOUNT.\r\n"
            "PRINT VENDOR-NAME.\r\n");
  // The hold file is a new work file; the old one is gone and no longer
  // among this run's work files.
  EXPECT_NE(p_.hold_work_name, before);
  EXPECT_EQ(file_open(dos_, before, kOpenRead), -1);
  EXPECT_EQ(std::count(dos_.work_files.begin(), dos_.work_files.end(), before), 0);

  // Every sort statement with its continuation; the alias word stays.
  remove_statements(t_, 56);
  EXPECT_EQ(HoldBytes(),
            "SELECT AMOUNT GT 100.\r\n"
            "ORDER AMOUNT.\r\n"
            "PRINT VENDOR-NAME.\r\n");

  // Nothing is removed while a statement file is read.
  m_.stored_query_active = true;
  remove_statements(t_, 14);
  EXPECT_NE(HoldBytes().find("PRINT"), std::string::npos);
}

TEST_F(StatementTextTest, TheMenuListsTheHoldStatementsWithoutLayouts) {
  DialogStatement({"SELECT", "AMOUNT", "GT", "100"});
  const std::int64_t mark = hold_file_end(t_);
  DialogStatement({"LAYOUT", "X"});
  s_.statement_source_mode = 2;
  TypedTwoLines("PRINT VENDOR-NAME", "AMOUNT");
  s_.statement_source_mode = 1;
  append_statement_to_hold(t_);
  clear_screen();
  list_hold_statements(t_, mark);
  auto row = [](int r) {
    std::string text;
    for (int c = 0; c < 80; ++c) text.push_back(static_cast<char>(console::cell_at(r, c).ch));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  EXPECT_EQ(row(8), "PRINT VENDOR-NAME");
  EXPECT_EQ(row(9), " AMOUNT.");
  EXPECT_EQ(row(7), "");  // the statement before the mark and the layout are not listed
}

// An output statement before the menu's place goes from the hold file: the
// place moves back with it, so the menu lists from the same statement.
TEST_F(StatementTextTest, TheMenusPlaceInTheHoldFileMovesWithARemovedStatement) {
  DialogStatement({"PRINT", "AMOUNT"});
  DialogStatement({"SELECT", "AMOUNT", "GT", "100"});
  t_.hold_position = hold_file_end(t_);
  DialogStatement({"SORT", "VENDOR-NAME"});
  remove_statements(t_, 14);
  DialogStatement({"DISPLAY", "VENDOR-NAME"});
  ASSERT_EQ(HoldBytes(), "SELECT AMOUNT GT 100.\r\nSORT VENDOR-NAME.\r\nDISPLAY VENDOR-NAME.\r\n");
  EXPECT_EQ(t_.hold_position, static_cast<std::int64_t>(std::string("SELECT AMOUNT GT 100.\r\n").size()));
  // A place at the end stays at the end.
  t_.hold_position = hold_file_end(t_);
  remove_statements(t_, 56);
  EXPECT_EQ(t_.hold_position, hold_file_end(t_));
}

TEST_F(StatementTextTest, TheKeyboardEditsTheLine) {
  statement_line_place place;
  // Typed, then "X" inserted after the first letter, then Del (which ends
  // insert mode first) removes the character at the cursor.
  Type("ABCD", {console::rw_key::kLeft, console::rw_key::kLeft, console::rw_key::kLeft,
                console::rw_key::kIns, 'X', console::rw_key::kDel, 'Y', kKeyEnter});
  ASSERT_EQ(read_statement_line(t_, place, place.column), 1);
  EXPECT_EQ(t_.buffer, "AXYD");
  EXPECT_FALSE(t_.insert_mode);

  Type("AB", {kKeyEscape});
  EXPECT_EQ(read_statement_line(t_, place, place.column), kLeave);
  Type("", {kF2});
  EXPECT_EQ(read_statement_line(t_, place, place.column), kSwitchToDialogs);
  // Typing stops at the line's length.
  place.length = 3;
  Type("ABCDE", {kKeyEnter});
  ASSERT_EQ(read_statement_line(t_, place, place.column), 1);
  EXPECT_EQ(t_.buffer, "ABC");
}

TEST_F(StatementTextTest, PlaybackConfirmsEachLineAndSkipsTabsAndBlankLines) {
  OpenStatementFile("SELECT AMOUNT GT 100.\r\n   \r\n\tMORE TEXT\r\nPRINT AMOUNT.\r\n");
  statement_line_place place;
  // Confirmed with Enter; the second line is edited before it is taken.
  Type("", {kKeyEnter});
  ASSERT_EQ(read_statement_line(t_, place, place.column), 1);
  EXPECT_EQ(t_.buffer, "SELECT AMOUNT GT 100.");
  Type("", {console::rw_key::kRight, kKeyBackspace, console::rw_key::kRight, '!', kKeyEnter});
  ASSERT_EQ(read_statement_line(t_, place, place.column), 1);
  EXPECT_EQ(t_.buffer, "M!RE TEXT");
  // F5 skips the shown line; the end of the file on the statement row hands
  // over to the menu and ends the playback.
  Type("", {kF5});
  EXPECT_EQ(read_statement_line(t_, place, place.column), kSwitchToDialogs);
  EXPECT_EQ(m_.statement_file_source, 0);
  EXPECT_EQ(s_.statement_input_handle, 0);
}

TEST_F(StatementTextTest, F2PlaysTheRestOfTheFileWithoutStopping) {
  OpenStatementFile("SORT AMOUNT.\r\nPRINT AMOUNT.\r\nRUN.\r\n");
  statement_line_place place;
  Type("", {kF2});
  ASSERT_EQ(read_statement_line(t_, place, place.column), 1);
  EXPECT_EQ(t_.buffer, "SORT AMOUNT.");
  EXPECT_TRUE(t_.playback_continuous);
  // No keys: the lines are taken as read.
  ASSERT_EQ(read_statement_line(t_, place, place.column), 1);
  EXPECT_EQ(t_.buffer, "PRINT AMOUNT.");
  ASSERT_EQ(read_statement_line(t_, place, place.column), 1);
  EXPECT_EQ(t_.buffer, "RUN.");
  EXPECT_TRUE(display_->keys.empty());
}

TEST_F(StatementTextTest, F4PausesForTheUsersOwnStatementsAndResumesAtTheSameLine) {
  OpenStatementFile("SORT AMOUNT.\r\nPRINT AMOUNT.\r\n");
  statement_line_place place;
  // F4 on the shown line: paused, the user types a statement of their own.
  Type("", {kF4});
  Type("TITLE 'X'.", {kKeyEnter});
  ASSERT_EQ(read_statement_line(t_, place, place.column), 1);
  EXPECT_EQ(t_.buffer, "TITLE 'X'.");
  EXPECT_TRUE(t_.playback_paused);
  // F4 again resumes (an empty line to the caller); the line at which the
  // pause began comes back.
  Type("", {kF4});
  ASSERT_EQ(read_statement_line(t_, place, place.column), 1);
  EXPECT_EQ(t_.buffer, "");
  EXPECT_FALSE(t_.playback_paused);
  Type("", {kKeyEnter});
  ASSERT_EQ(read_statement_line(t_, place, place.column), 1);
  EXPECT_EQ(t_.buffer, "SORT AMOUNT.");
  Type("", {kKeyEnter});
  ASSERT_EQ(read_statement_line(t_, place, place.column), 1);
  EXPECT_EQ(t_.buffer, "PRINT AMOUNT.");
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "screen 98"), trace_.end());
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "screen 97"), trace_.end());
}

TEST_F(StatementTextTest, TheEndOfAStoredQueryRunsItAndABatchStatementFileEnds) {
  OpenStatementFile("PRINT AMOUNT.\r\n");
  m_.statement_file_source = 0;
  m_.stored_query_active = true;
  p_.leave_confirmation_flag = true;
  statement_line_place place;
  ASSERT_EQ(read_statement_line(t_, place, place.column), 1);
  EXPECT_EQ(t_.buffer, "PRINT AMOUNT.");
  ASSERT_EQ(read_statement_line(t_, place, place.column), 1);
  EXPECT_EQ(t_.buffer, "RUN");
  EXPECT_FALSE(m_.stored_query_active);
  EXPECT_FALSE(p_.leave_confirmation_flag);

  OpenStatementFile("\r\n");
  p_.batch_flag = true;
  EXPECT_EQ(read_statement_line(t_, place, place.column), kLeave);
}

}  // namespace
