// The text of a statement of the query language, before and while it is
// parsed: the pieces the dialogs write (a keyword's word, a field name, a
// quoted text, a number) or the lines the user types or a statement file
// gives; the hold file, which keeps every successful statement and so is the
// query in text form; and the query text file a selection run hands back.
//
// The query text format (hold file, query text file, stored statement
// files): CR LF lines; a statement begins on a line whose first character is
// not a tab, each further line of it begins with one tab; dialog pieces are
// joined by one blank and the statement ends with "." directly after its last
// piece; a line holds at most 79 characters.
//
// What a caller may rely on:
// - A piece is placed after the previous one with one blank between; a
//   piece that would reach column 79 starts a new source line at column 1
//   (row 17 at most; the rows scroll when shown).
// - Every hold-file change is committed to disk before it returns; the
//   replacement of statements is written to a new work file first and only
//   then takes the old file's place, so the hold file is never half
//   rewritten.
// - Lines read back from any text of this format are read whole, however
//   long, and cut afterwards, so a long line never turns into two.

#ifndef REPORTWRITER_DESIGN_STATEMENTTEXT_H_
#define REPORTWRITER_DESIGN_STATEMENTTEXT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reportwriter/design/designstate.h"

// Rows and columns of the statement text on the screen.
inline constexpr int kStatementRow = 16;
inline constexpr int kStatementLastRow = 17;
inline constexpr int kStatementColumn = 9;
inline constexpr int kQueryLineLimit = 79;  // a piece reaching it starts a new line
inline constexpr int kTypedStatementLength = 70;
inline constexpr int kColourStatement = 15;
// Rows where the menu lists the hold file's statements (the last one on row 9).
inline constexpr int kHoldListLastRow = 9;

// Results of read_statement_line besides 1 and -15.
inline constexpr int kSwitchToDialogs = 258;  // F2 without a statement file

// Screens of the statement input.
inline constexpr int kScreenPlaybackResumed = 97;
inline constexpr int kScreenPlaybackPaused = 98;

// Internal-error place and kinds of the statement text.
inline constexpr int kPlaceStatementText = 9;
inline constexpr int kCannotCreate = -5;
inline constexpr int kWriteFailed = -3;

struct query_text_line {
  int row = kStatementRow;
  int column = kStatementColumn;
  int dialog_step = 0;
  int source_line = 1;
  std::string text;
};

// Where a statement line is read (descriptor of read_statement_line).
struct statement_line_place {
  int row = kStatementRow;
  int column = kStatementColumn;
  int length = kTypedStatementLength;
  bool fresh_line = true;  // start from an empty line (the next file line first)
  int help_page = 0;
};

// The statement being written or parsed, the tokenizer's position in it, and
// the state of a statement file being played back. One per program.
struct statement_text {
  explicit statement_text(design_state& state) : s(state) {}
  design_state& s;

  std::vector<query_text_line> lines;
  size_t current_line = 0;     // index into lines of the line being tokenized
  int dialog_step = 0;         // the dialog's current question

  // The statement buffer (the current line's text, at most 79 characters)
  // and the tokenizer over it.
  std::string buffer;
  int token_position = 0;      // -1: the next line must be fetched first
  int token_start = 0;
  int token_end = -1;
  std::string token;

  // A statement file being played back (s.statement_input_handle).
  bool playback_continuous = false;
  bool playback_paused = false;
  bool playback_resume = false;
  std::int64_t saved_position = 0;
  bool insert_mode = false;
  // The field-list mode of F3 and the help page of a correction line, set at
  // every statement start.
  int error_field_mode = 99;
  int error_help_page = 42;
  // The value class of the field last picked in a single pick (0 text, 1
  // date, 2 number), -1 when none was picked.
  int operand_value_class = -1;
  // The menu's position in the hold file from which it lists statements.
  std::int64_t hold_position = 0;
  // F3 on a statement line: shows the fields of the mode (set by the
  // program; none in tests that do not need it).
  std::function<void(int mode)> show_field_list;
};

// --- Pieces -----------------------------------------------------------------

void append_piece(statement_text& t, std::string_view text, bool show);
void append_keyword_piece(statement_text& t, int keyword_code, bool show);
// The text in single quotes, every ' or " inside it doubled.
void append_quoted_piece(statement_text& t, std::string_view text, bool show);
// Drops the pieces written at the current dialog step or later, clearing
// their places on the screen.
void drop_pieces_from_step(statement_text& t);
void free_statement_lines(statement_text& t);
// The first line becomes current, its text the buffer, token position 0.
void rewind_statement_lines(statement_text& t);

// --- The query text format -------------------------------------------------

// The statement as it is written to a file: lines joined by CR LF and a
// tab; with dialog pieces one blank between pieces and "." after the last;
// CR LF at the end. Empty for an empty list.
std::string statement_file_text(const std::vector<query_text_line>& lines, bool dialog_pieces);

// The keyword code a line's first word names as a general keyword (looked
// up with no statement class), or -1 (a tab-led line, no keyword).
int statement_line_keyword(statement_text& t, std::string_view line);

// --- The hold file ----------------------------------------------------------

void append_statement_to_hold(statement_text& t);
// Removes every statement of the code (for an output code: of any output
// code); nothing while a statement file is being read.
void remove_statements(statement_text& t, int keyword_code);
// Lists the hold file's statements from position on rows 0-9.
void list_hold_statements(statement_text& t, std::int64_t position);
// The hold file's lines from its start (for tests and the query listing).
std::vector<std::string> hold_file_lines(statement_text& t);
// The end of the hold file.
std::int64_t hold_file_end(statement_text& t);
// Writes the current statement to the query text file (created or emptied).
void write_query_text(statement_text& t);

// --- Statement input --------------------------------------------------------

// Reads a statement line into t.buffer: 1 (trailing blanks removed), -15
// Escape (or the end of the statement file in a batch run), 258 F2 without a
// statement file.
int read_statement_line(statement_text& t, const statement_line_place& place, int start_column);

#endif  // REPORTWRITER_DESIGN_STATEMENTTEXT_H_
