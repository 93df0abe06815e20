#include "reportwriter/design/syntaxerror.h"

#include <vector>

#include "reportwriter/foundation/rwconsole.h"

int show_syntax_error(statement_text& t, int error_number) {
  if (t.lines.empty()) return kLeave;
  if (t.current_line >= t.lines.size()) t.current_line = t.lines.size() - 1;
  query_text_line& line = t.lines[t.current_line];
  write_text_at(line.row, line.column, kColourStatement, line.text);
  const int token_cells = t.token_end - t.token_start + 1;
  if (token_cells > 0) recolour_cells(line.row, line.column + t.token_start, token_cells, kColourMarkedToken);
  t.s.p.display->show_screen(error_number);

  statement_line_place place;
  place.row = line.row;
  place.column = line.column;
  place.length = line.source_line == 1 ? kTypedStatementLength : kQueryLineLimit;
  place.fresh_line = false;
  place.help_page = t.error_help_page;
  t.buffer = line.text;
  const int r = read_statement_line(t, place, line.column + t.token_start);
  if (r != 1) return kLeave;
  line.text = t.buffer;
  return 1;
}

int ask_over_saved_area(rw_program& p, int screen) {
  const screen_rect_block rect = p.display->screen_rect(screen);
  std::vector<std::uint8_t> saved(rect.save_size);
  if (saved.empty()) return kNoMemory;
  const int kept = p.display->save_rect(rect, saved.data(), static_cast<int>(saved.size()));
  const int r = p.display->screen_choice(screen, true);
  p.display->restore_rect(rect, saved.data(), kept);
  return r;
}
