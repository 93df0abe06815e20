/*
 * Holds a statement as a list of placed pieces, turns that list into tab-continued text and
 * appends it to the hold work file or writes it to the query text file. The same statement_text
 * also takes input lines, from the keyboard or from a statement file played back line by line. A
 * piece's dialog step decides what going back a question drops, and its source line decides where
 * the written text breaks. The hold file's handle and name live in the program state, and the
 * functions that read or append seek first, because they share one file position. Playback flags
 * and the saved file position carry a pause from one call of the reader to the next.
 */
#include "reportwriter/design/statementtext.h"

#include <algorithm>
#include <cctype>

#include "platform/console/keys.h"
#include "reportwriter/design/keyword.h"
#include "reportwriter/design/startup.h"
#include "reportwriter/foundation/filename.h"
#include "reportwriter/foundation/rwconsole.h"
#include "reportwriter/foundation/textline.h"

namespace {

constexpr int kScreenLastColumn = 79;
// A longer first word is cut to this length before the lookup, not rejected.
constexpr int kFirstWordLength = 20;

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Reads one line (through CR LF, LF, a Ctrl-Z or the end of the file) whole,
// without its end. False at the end of the text.
bool ReadWholeLine(dos_file_layer& dos, int handle, std::string* line) {
  line->clear();
  // Tells an empty line from the end of the text: a bare CR LF returns true with an empty line,
  // the end returns false.
  bool any = false;
  char c = 0;
  while (file_read(dos, handle, &c, 1) == 1) {
    if (c == kEndOfText) {
      // The Ctrl-Z is put back so that the next call stops at it again. Text "AB" before a Ctrl-Z
      // comes out as a line first, and the following call returns false.
      file_seek(dos, handle, -1, 1);
      return any;
    }
    any = true;
    if (c == '\n') return true;
    if (c == '\r') {
      // A CR alone also ends a line, so a following character other than LF belongs to the next
      // line and is put back.
      if (file_read(dos, handle, &c, 1) == 1 && c != '\n') file_seek(dos, handle, -1, 1);
      return true;
    }
    line->push_back(c);
  }
  return any;
}

void WriteOrFail(statement_text& t, int handle, const std::string& bytes) {
  if (bytes.empty()) return;
  const int written = file_write(*t.s.p.dos, handle, bytes.data(), static_cast<int>(bytes.size()));
  // A short count is a failure just like an error result, since a partly written statement would
  // break the text format.
  if (written != static_cast<int>(bytes.size())) {
    internal_error(t.s.p, kPlaceStatementText, kWriteFailed);
  }
}

// Output statements replace one another whatever their code, so remove_statements asks this about
// both the wanted and the found code.
bool IsOutputCode(int code) {
  return std::find(std::begin(kOutputStatementCodes), std::end(kOutputStatementCodes), code) !=
         std::end(kOutputStatementCodes);
}

// Depends on the playback state, not on the handle, so the reader checks the handle as well before
// it reads.
bool StatementFileOpen(const statement_text& t) {
  return t.s.m.stored_query_active || t.s.m.statement_file_source != 0;
}

void ShowText(int row, int column, std::string_view text) {
  write_text_at(row, column, kColourStatement, text);
}

// Blanks the cells of a line's text.
void ClearText(int row, int column, size_t length) {
  if (length == 0 || column > kScreenLastColumn) return;
  // The end column is inclusive and stays on the screen: 20 characters from column 70 would end at
  // 89 and are cleared to 79.
  const int end = std::min<int>(kScreenLastColumn, column + static_cast<int>(length) - 1);
  write_text_padded(row, column, end, kColourNormalText, "");
}

}  // namespace

// --- Pieces -----------------------------------------------------------------

void append_piece(statement_text& t, std::string_view text, bool show) {
  // The first piece keeps the default row and column; a later one is placed from its predecessor
  // alone, so the list must be in writing order.
  query_text_line line;
  line.dialog_step = t.dialog_step;
  line.text = std::string(text);
  if (!t.lines.empty()) {
    const query_text_line& before = t.lines.back();
    line.row = before.row;
    line.column = before.column + static_cast<int>(before.text.size()) + 1;
    line.source_line = before.source_line;
    // A piece moves to the next line whole and is not split. After 12 characters at column 9 the
    // next piece would start at 22; with 70 characters it reaches 92, so it goes to column 1.
    if (line.column + static_cast<int>(text.size()) >= kQueryLineLimit) {
      // The source line goes on counting when the screen row stays at the last one, because the
      // file text breaks on a change of source line, not of row.
      line.source_line = before.source_line + 1;
      line.column = 1;
      if (before.row < kStatementLastRow) {
        line.row = before.row + 1;
      } else {
        line.row = kStatementLastRow;
        // Scrolling comes before the piece is shown, to free the last row for it.
        if (show) scroll_rows_up(kStatementRow, kStatementLastRow);
      }
    }
  }
  if (show) ShowText(line.row, line.column, line.text);
  t.lines.push_back(std::move(line));
}

void append_keyword_piece(statement_text& t, int keyword_code, bool show) {
  append_piece(t, keyword_text(t.s.p, t.s.keywords, keyword_code), show);
}

void append_quoted_piece(statement_text& t, std::string_view text, bool show) {
  std::string quoted = "'";
  for (char c : text) {
    quoted.push_back(c);
    if (c == '\'' || c == '"') quoted.push_back(c);
  }
  quoted.push_back('\'');
  append_piece(t, quoted, show);
}

void drop_pieces_from_step(statement_text& t) {
  // Everything from the first match on is erased, which relies on steps not falling along the
  // list. With steps 0, 1, 1 and current step 1, one piece remains.
  auto first = std::find_if(t.lines.begin(), t.lines.end(), [&](const query_text_line& l) {
    return l.dialog_step >= t.dialog_step;
  });
  for (auto it = first; it != t.lines.end(); ++it) ClearText(it->row, it->column, it->text.size());
  t.lines.erase(first, t.lines.end());
  // The old index could point past the shortened list.
  t.current_line = 0;
}

void free_statement_lines(statement_text& t) {
  t.lines.clear();
  t.current_line = 0;
}

void rewind_statement_lines(statement_text& t) {
  t.current_line = 0;
  t.buffer = t.lines.empty() ? std::string() : t.lines.front().text;
  t.token_position = 0;
}

// --- The query text format -------------------------------------------------

std::string statement_file_text(const std::vector<query_text_line>& lines, bool dialog_pieces) {
  if (lines.empty()) return {};
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The break goes in front of the piece that starts a new source line, after the blank of the
    // piece before it: "A" and "B" on two lines give "A ", CR LF, tab, "B.", CR LF.
    if (i > 0 && lines[i].source_line != lines[i - 1].source_line) out += "\r\n\t";
    out += lines[i].text;
    if (dialog_pieces) {
      const bool last = i + 1 == lines.size();
      // A list whose last line has no text ends without the full stop.
      if (!last) {
        out += ' ';
      } else if (!lines[i].text.empty()) {
        out += '.';
      }
    }
  }
  out += "\r\n";
  return out;
}

int statement_line_keyword(statement_text& t, std::string_view line) {
  if (line.empty() || line.front() == '\t') return -1;
  size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == ',')) ++start;
  std::string word;
  for (size_t i = start; i < line.size() && word.size() < kFirstWordLength; ++i) {
    const char c = line[i];
    if (c == ' ' || c == ',' || c == '\0') break;
    // Keywords are looked up in capitals, so a typed "print" is found like "PRINT".
    word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  if (word.empty()) return -1;
  keyword_node found;
  found.general = 1;
  if (keyword_find_or_add(t.s.keywords, word, found, kKeywordLookUp, kClassNone) != kKeywordFound) {
    return -1;
  }
  return found.code;
}

// --- The hold file ----------------------------------------------------------

std::int64_t hold_file_end(statement_text& t) {
  // The seek also leaves the file position at the end, which append_statement_to_hold relies on
  // for its write.
  return file_seek(*t.s.p.dos, t.s.p.hold_work_handle, 0, 2);
}

void append_statement_to_hold(statement_text& t) {
  dos_file_layer& dos = *t.s.p.dos;
  // Serves twice: it moves to the end for the write and remembers where the new statement starts,
  // so that just this one is listed.
  const std::int64_t before = hold_file_end(t);
  WriteOrFail(t, t.s.p.hold_work_handle,
              statement_file_text(t.lines, t.s.statement_source_mode == 1));
  file_commit(dos, &t.s.p.hold_work_handle);
  const bool layout = t.s.m.statement_keyword == 46;
  // Statements of source mode 2 are echoed in the list, except layouts, which the list leaves out,
  // and except in a batch run.
  if (t.s.statement_source_mode == 2 && !t.s.p.batch_flag && !layout) {
    list_hold_statements(t, before);
  }
}

void remove_statements(statement_text& t, int keyword_code) {
  // Statements played back from a file are left to accumulate in the hold file.
  if (StatementFileOpen(t)) return;
  rw_program& p = t.s.p;
  dos_file_layer& dos = *p.dos;
  std::string new_name = p.hold_work_name;
  const int out = create_unique_file(dos, new_name);
  if (out <= 0) internal_error(p, kPlaceStatementText, kCannotCreate);

  file_seek(dos, p.hold_work_handle, 0, 0);
  std::string line;
  // Carried from line to line, so that continuation lines share the fate of the line that began
  // their statement.
  bool dropping = false;
  std::string kept;
  // The menu lists the statements from a place in the hold file: it moves
  // with the text before it, so the same statements are listed after the
  // rewrite.
  std::int64_t listed_from = -1;
  for (;;) {
    // Checked before each read, so it records the size of the kept text in front of the first line
    // at or after the old place. If a 15-byte statement is dropped and a 23-byte one kept before
    // place 38, the new place is 23.
    if (listed_from < 0 && file_seek(dos, p.hold_work_handle, 0, 1) >= t.hold_position) {
      listed_from = static_cast<std::int64_t>(kept.size());
    }
    if (!ReadWholeLine(dos, p.hold_work_handle, &line)) break;
    if (line.empty() || line.front() != '\t') {
      const int code = statement_line_keyword(t, line);
      // A line without a keyword gives -1 and is kept, even if -1 is asked for. For an output
      // code, a statement of another output code goes too.
      dropping = code >= 0 && (code == keyword_code || (IsOutputCode(keyword_code) && IsOutputCode(code)));
    }
    if (dropping) continue;
    if (line.size() > static_cast<size_t>(kQueryLineLimit)) line.resize(kQueryLineLimit);
    // Trailing blanks go here, so even kept lines can get shorter; this is why the menu's place is
    // measured in the kept text.
    kept += WithoutTrailingBlanks(line) + "\r\n";
  }
  WriteOrFail(t, out, kept);
  file_commit(dos, &out);
  // If reading stopped before the old place, the new place is the end of the kept text.
  t.hold_position = listed_from < 0 ? static_cast<std::int64_t>(kept.size()) : listed_from;

  // The old file goes only once the new one holds everything kept.
  file_close(dos, p.hold_work_handle);
  file_delete(dos, p.hold_work_name);
  auto listed = std::find(dos.work_files.begin(), dos.work_files.end(), p.hold_work_name);
  if (listed != dos.work_files.end()) dos.work_files.erase(listed);
  // Handle and name must change together: later appends and listings use the handle, the next
  // rewrite closes and deletes by both.
  p.hold_work_handle = out;
  p.hold_work_name = new_name;
  file_seek(dos, out, 0, 2);
}

std::vector<std::string> hold_file_lines(statement_text& t) {
  dos_file_layer& dos = *t.s.p.dos;
  std::vector<std::string> lines;
  // Reads from the start and leaves the position at the end of the text; the leading tabs stay in
  // the returned lines.
  file_seek(dos, t.s.p.hold_work_handle, 0, 0);
  std::string line;
  while (ReadWholeLine(dos, t.s.p.hold_work_handle, &line)) lines.push_back(line);
  return lines;
}

void list_hold_statements(statement_text& t, std::int64_t position) {
  dos_file_layer& dos = *t.s.p.dos;
  const int handle = t.s.p.hold_work_handle;
  file_seek(dos, handle, position, 0);
  const keyword_node* layout = keyword_find_by_code(t.s.keywords, 46);
  // Without a node for the layout keyword the word is empty, is_layout answers false and nothing
  // is skipped.
  const std::string layout_word = layout != nullptr ? layout->word : std::string();
  auto is_layout = [&](const std::string& line) {
    if (layout_word.empty() || line.size() < layout_word.size()) return false;
    for (size_t i = 0; i < layout_word.size(); ++i) {
      if (std::toupper(static_cast<unsigned char>(line[i])) !=
          std::toupper(static_cast<unsigned char>(layout_word[i]))) {
        return false;
      }
    }
    return true;
  };
  std::string line;
  bool skipping = false;
  while (ReadWholeLine(dos, handle, &line)) {
    // Decided on a statement's first line alone, so the continuation lines of a layout are skipped
    // with it.
    if (line.empty() || line.front() != '\t') skipping = is_layout(line);
    if (skipping) continue;
    if (line.size() > static_cast<size_t>(kQueryLineLimit)) line.resize(kQueryLineLimit);
    line = WithoutTrailingBlanks(line);
    // A continuation line is shown indented by one column in place of its tab.
    if (!line.empty() && line.front() == '\t') line.front() = ' ';
    // Each line enters at the bottom row and pushes the others up, so the last ten lines remain
    // visible.
    scroll_rows_up(0, kHoldListLastRow);
    write_text_padded(kHoldListLastRow, 0, kScreenLastColumn, kColourStatement, line);
  }
}

void write_query_text(statement_text& t) {
  rw_program& p = t.s.p;
  dos_file_layer& dos = *p.dos;
  const int handle = file_open(dos, t.s.query_text_file_name, kOpenWrite | kOpenCreate);
  if (handle <= 0) internal_error(p, kPlaceStatementText, kCannotCreate);
  // The dialog form is used whatever the source mode, unlike in the hold file. An empty list
  // leaves an empty file.
  WriteOrFail(t, handle, statement_file_text(t.lines, true));
  file_commit(dos, &handle);
  file_close(dos, handle);
}

// --- Statement input --------------------------------------------------------

namespace {

void CloseStatementFile(statement_text& t) {
  design_state& s = t.s;
  if (s.statement_input_handle > 0) file_close(*s.p.dos, s.statement_input_handle);
  s.statement_input_handle = 0;
  s.p.statement_file_open = 0;
}

// kLine waits for the user to confirm or edit the line, kEndReturn ends the reader at once, and
// kKeyboard means the file has ended and the user goes on typing.
enum class FileLine { kLine, kEndReturn, kKeyboard };

// Step 3 of the reader: the next line of the open statement file into the
// buffer. kEndReturn with *result set when the reader must return.
FileLine NextFileLine(statement_text& t, const statement_line_place& place, int* result) {
  design_state& s = t.s;
  dos_file_layer& dos = *s.p.dos;
  // After a pause the file goes back to the start of the line that was on the screen, so that line
  // is offered again.
  if (t.playback_resume) {
    file_seek(dos, s.statement_input_handle, t.saved_position, 0);
    t.playback_resume = false;
  }
  for (;;) {
    // Taken before the read, so it marks the start of the line about to be shown, and it moves on
    // past blank lines.
    t.saved_position = file_seek(dos, s.statement_input_handle, 0, 1);
    std::string line;
    if (!ReadWholeLine(dos, s.statement_input_handle, &line)) {
      CloseStatementFile(t);
      if (s.m.statement_file_source != 0) {
        // With this source the file played back is a work file of the run, so it is deleted and
        // taken off the list once read.
        if (s.m.statement_file_source == 78 && !s.m.reread_work_name.empty()) {
          file_delete(dos, s.m.reread_work_name);
          auto listed = std::find(dos.work_files.begin(), dos.work_files.end(), s.m.reread_work_name);
          if (listed != dos.work_files.end()) dos.work_files.erase(listed);
          s.m.reread_work_name.clear();
        }
        s.m.stored_query_active = false;
        s.m.statement_file_source = 0;
        t.playback_continuous = t.playback_paused = t.playback_resume = false;
        if (s.p.batch_flag) {
          *result = kLeave;
          return FileLine::kEndReturn;
        }
        // On the first statement row the dialogs take over; on a later row the user continues at
        // the keyboard.
        if (place.row == kStatementRow) {
          *result = kSwitchToDialogs;
          return FileLine::kEndReturn;
        }
        return FileLine::kKeyboard;
      }
      // The end of a stored query named on the command line: it runs.
      if (s.p.batch_flag && open_statement_file_switch(s) == 1) continue;
      // The run keyword is supplied as a last line of its own, so a stored query runs without
      // containing it.
      t.buffer = keyword_text(s.p, s.keywords, kKeywordRunQuery);
      if (!s.p.batch_flag) ShowText(place.row, place.column, t.buffer);
      s.p.leave_confirmation_flag = false;
      s.m.stored_query_active = false;
      *result = 1;
      return FileLine::kEndReturn;
    }
    if (!line.empty() && line.front() == '\t') line.erase(0, 1);
    line = WithoutTrailingBlanks(line);
    if (line.empty()) continue;
    if (line.size() > static_cast<size_t>(place.length)) line.resize(place.length);
    t.buffer = line;
    if (!s.p.batch_flag && !s.m.stored_query_active) ShowText(place.row, place.column, t.buffer);
    // Stored queries and continuous playback take the line without waiting for a key.
    if (s.m.stored_query_active || t.playback_continuous) {
      *result = 1;
      return FileLine::kEndReturn;
    }
    t.buffer.push_back(' ');
    return FileLine::kLine;
  }
}

bool IsTypedCharacter(int key) { return key >= 32 && key < 127; }

}  // namespace

int read_statement_line(statement_text& t, const statement_line_place& place, int start_column) {
  // The outer loop prepares the line (blank, kept for correction, or from the file) and the inner
  // loop edits it. A key that needs a newly prepared line sets restart; the others return or stay
  // in the inner loop.
  design_state& s = t.s;
  bool fresh = place.fresh_line;
  auto finish = [&](int result) {
    t.insert_mode = false;
    set_cursor_shape(kCursorUnderline);
    // The buffer is padded with blanks while it is edited, so an accepted line is trimmed here.
    if (result == 1) t.buffer = WithoutTrailingBlanks(t.buffer);
    return result;
  };
  // Resume after a pause: true when the current buffer is the result;
  // otherwise the line at which the pause began is read again.
  auto resume = [&] {
    s.p.display->show_screen(kScreenPlaybackResumed);
    t.playback_paused = false;
    t.playback_resume = true;
    // On a fresh line the caller gets what the buffer holds, possibly nothing, and the next call
    // rereads the file line. On a correction line the restart is made fresh, so the file line is
    // reread within this call.
    if (fresh) return true;
    fresh = true;
    return false;
  };
  auto blank_place = [&] {
    t.buffer.clear();
    ClearText(place.row, place.column, static_cast<size_t>(place.length));
  };

  for (;;) {  // step 1: (re)start
    int position = 0;
    // While paused no file line is fetched; the user types statements of their own.
    if (StatementFileOpen(t) && t.playback_paused) {
      if (fresh) blank_place();
    } else if (!fresh) {
      // A correction keeps the buffer and puts the cursor at the given screen column: start column
      // 15 with the place at 9 gives position 6.
      position = std::max(0, start_column - place.column);
      // A line that needs correcting ends continuous playback, so later file lines wait for a key
      // again.
      t.playback_continuous = false;
    } else {
      blank_place();
      if (StatementFileOpen(t) && s.statement_input_handle > 0) {
        int result = 0;
        switch (NextFileLine(t, place, &result)) {
          case FileLine::kEndReturn:
            return result == 1 ? finish(1) : result;
          case FileLine::kKeyboard:
            t.buffer.clear();
            break;
          case FileLine::kLine:
            break;
        }
      }
    }

    // Step 4: the keyboard.
    bool restart = false;
    while (!restart) {
      // Padding lets the cursor move over the whole place and lets overwriting and Del index the
      // buffer at its position.
      if (static_cast<int>(t.buffer.size()) < place.length) t.buffer.resize(place.length, ' ');
      set_cursor(place.row, place.column + position);
      const int key = s.p.display->read_key();
      const bool file_open = StatementFileOpen(t);
      if (key == kKeyEnter) return finish(1);
      if (key == kKeyEscape) {
        // During a pause Escape resumes the playback instead of leaving.
        if (file_open && t.playback_paused) {
          if (resume()) return finish(1);
          restart = true;
          continue;
        }
        return finish(kLeave);
      }
      switch (key) {
        // Backspace moves the cursor like Left and erases nothing.
        case kKeyBackspace:
        case console::rw_key::kLeft:
          if (position > 0) --position;
          continue;
        case console::rw_key::kRight:
          if (position < place.length - 1) ++position;
          continue;
        case console::rw_key::kIns:
          t.insert_mode = !t.insert_mode;
          set_cursor_shape(t.insert_mode ? kCursorLarge : kCursorUnderline);
          continue;
        case console::rw_key::kDel: {
          t.insert_mode = false;
          set_cursor_shape(kCursorUnderline);
          t.buffer.erase(static_cast<size_t>(position), 1);
          t.buffer.push_back(' ');
          // A file line gets a blank appended, so a full one is a character longer than the place;
          // the cut keeps it inside.
          ShowText(place.row, place.column, t.buffer.substr(0, place.length));
          continue;
        }
        default:
          break;
      }
      if (key == console::rw_key::kF1 + 1) {  // F2
        t.insert_mode = false;
        if (!file_open) return finish(kSwitchToDialogs);
        t.playback_continuous = true;
        if (t.playback_paused) {
          // When a correction line is abandoned for playback, its text is blanked so that the
          // caller gets an empty line.
          if (!fresh) blank_place();
          t.playback_paused = false;
          t.playback_resume = true;
          return finish(1);
        }
        // A fresh line is accepted as shown and playback runs on; a line under correction is given
        // up.
        return fresh ? finish(1) : finish(kLeave);
      }
      if (key == console::rw_key::kF1 + 2) {  // F3
        if (t.show_field_list) t.show_field_list(t.error_field_mode);
        continue;
      }
      if (key == console::rw_key::kF1 + 3 && file_open) {  // F4
        if (t.playback_paused) {
          if (resume()) return finish(1);
          restart = true;
          continue;
        }
        s.p.display->show_screen(kScreenPlaybackPaused);
        t.playback_paused = true;
        t.playback_resume = false;
        // The restart blanks the shown line without reading on, so the saved position still marks
        // it for the resume.
        restart = true;
        continue;
      }
      if (key == console::rw_key::kF1 + 4 && file_open) {  // F5: skip the shown line
        if (!fresh) return finish(kLeave);
        // The file position is already behind the shown line, so the restart brings the next one.
        restart = true;
        continue;
      }
      if (key == console_settings().help_key) {
        if (place.help_page > 0) s.p.display->show_screen(place.help_page);
        continue;
      }
      // After the last cell is filled the position equals the length and further characters are
      // ignored: "ABCDE" in a place of 3 gives "ABC".
      if (IsTypedCharacter(key) && position < place.length) {
        if (t.insert_mode) {
          t.buffer.insert(static_cast<size_t>(position), 1, static_cast<char>(key));
          // Inserting pushes the last character out of the line, so the length stays fixed.
          t.buffer.resize(place.length);
        } else {
          t.buffer[static_cast<size_t>(position)] = static_cast<char>(key);
        }
        ShowText(place.row, place.column, t.buffer.substr(0, place.length));
        ++position;
      }
    }
  }
}
