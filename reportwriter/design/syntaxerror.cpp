/*
 * Lets the user repair a statement line that failed to parse, and choose field names from lists
 * instead of typing them. Field lists start in build_field_choices, which merges the view's work
 * file with the query's own fields and packs type, occurrence counts, help page and date code into
 * each node. pick_field, the name questions and collect_picked_fields later unpack those same
 * words, so the packing must stay the same on both sides. Picks are kept as marks on the list
 * nodes, and a picked name can also be appended to the statement text that t holds.
 */
#include "reportwriter/design/syntaxerror.h"

#include <cctype>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "reportwriter/design/choicewindow.h"
#include "reportwriter/design/dictview.h"

#include "reportwriter/foundation/rwconsole.h"

// The edit works on a copy in t.buffer, and the stored line is replaced only when the read returns
// 1, so leaving the dialog keeps the old text.
int show_syntax_error(statement_text& t, int error_number) {
  if (t.lines.empty()) return kLeave;
  // Parsing may have run past the last line, and the error then belongs to that last line. The
  // empty case has returned above, so size() - 1 cannot wrap.
  if (t.current_line >= t.lines.size()) t.current_line = t.lines.size() - 1;
  query_text_line& line = t.lines[t.current_line];
  write_text_at(line.row, line.column, kColourStatement, line.text);
  // token_end is inclusive: XX in "PRINT XX" runs from 6 to 7, which gives 2 cells. A token
  // without cells is left unmarked.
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
  // The last argument puts the cursor on the first cell of the marked token.
  const int r = read_statement_line(t, place, line.column + t.token_start);
  if (r != 1) return kLeave;
  line.text = t.buffer;
  return 1;
}

int ask_over_saved_area(rw_program& p, int screen) {
  const screen_rect_block rect = p.display->screen_rect(screen);
  std::vector<std::uint8_t> saved(rect.save_size);
  // A rectangle with a save size of 0 is also reported as kNoMemory, before anything is drawn.
  if (saved.empty()) return kNoMemory;
  // The count returned here goes back to restore_rect, which needs it to know how much of the
  // buffer is filled.
  const int kept = p.display->save_rect(rect, saved.data(), static_cast<int>(saved.size()));
  const int r = p.display->screen_choice(screen, true);
  p.display->restore_rect(rect, saved.data(), kept);
  return r;
}

// --- Field choice lists ------------------------------------------------------

namespace {

bool IsDateType(int data_type) { return data_type == 16 || data_type == 17; }
// Numeric is defined by exclusion, so a type code that is neither text nor 16 or 17 counts as a
// number.
bool IsNumericType(int data_type) { return !is_text_data_type(data_type) && !IsDateType(data_type); }

// Reads a fixed-width decimal column that need not end in a null. Characters other than digits are
// skipped, so " 12" gives 12 and a blank column gives 0.
int EntryNumber(const unsigned char* at, int width) {
  int n = 0;
  for (int i = 0; i < width; ++i) {
    if (at[i] >= '0' && at[i] <= '9') n = n * 10 + (at[i] - '0');
  }
  return n;
}

}  // namespace

// A numeric field with storage code 'Y' counts as a date: mode 1 refuses it, mode 2 takes it, and
// the same-class mode offers it beside dates. Modes 95 and 96 fall to the default and return
// false, because build_field_choices decides those itself.
bool field_fits_mode(int data_type, char date_code, int mode, int operand_class) {
  switch (mode) {
    case kFieldsEvery:
    case kFieldsOwnEvery:
      return true;
    case 0:
      return is_text_data_type(data_type);
    case 1:
      return IsNumericType(data_type) && date_code != 'Y';
    case 2:
      return IsDateType(data_type) || IsNumericType(data_type);
    case kFieldsSameClass:
      switch (operand_class) {
        case kOperandText:
          return is_text_data_type(data_type);
        case kOperandDate:
          return IsDateType(data_type) || (IsNumericType(data_type) && date_code == 'Y');
        case kOperandNumber:
          return IsNumericType(data_type) && date_code != 'Y';
        default:
          return false;
      }
    default:
      return false;
  }
}

int build_field_choices(statement_text& t, int mode, choice_list& list) {
  rw_program& p = t.s.p;
  const int operand_class = t.operand_value_class;
  const bool own_only = mode == kFieldsOwnComputed || mode == kFieldsOwnEvery;
  // The work file is read only for modes that offer view fields, and only when its handle is open.
  if (!own_only && mode != kFieldsOwnDayDates && p.fields_work_handle > 0) {
    dos_file_layer& dos = *p.dos;
    unsigned char head[2] = {0, 0};
    // The handle is shared and keeps its position, so each build must go back to the start before
    // reading the count.
    file_seek(dos, p.fields_work_handle, 0, 0);
    if (file_read(dos, p.fields_work_handle, head, 2) != 2) internal_error(p, kPlaceFieldList, -2);
    // The count is stored low byte first: bytes 3 and 1 mean 259 entries.
    const int count = head[0] | (head[1] << 8);
    for (int i = 0; i < count; ++i) {
      unsigned char e[kFieldEntryBytes];
      if (file_read(dos, p.fields_work_handle, e, kFieldEntryBytes) != kFieldEntryBytes) {
        internal_error(p, kPlaceFieldList, -2);
      }
      const int data_type = EntryNumber(e + 20, 2);
      const char date_code = static_cast<char>(e[33]);
      if (!field_fits_mode(data_type, date_code, mode, operand_class)) continue;
      std::string name(reinterpret_cast<const char*>(e), 20);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      choice_node c;
      c.value = static_cast<std::int16_t>(data_type);
      // Two counts share one word, the second dimension in the hundreds: 4 occurrences of 3 each
      // become 304. Both columns have two digits, so the largest value is 9999 and fits 16 bits.
      c.word1 = static_cast<std::int16_t>(EntryNumber(e + 27, 2) * 100 + EntryNumber(e + 22, 2));
      const std::string order(reinterpret_cast<const char*>(e + 24), 3);
      // A blank order column becomes 999 and so sorts behind lower keys, whereas EntryNumber alone
      // would give 0 and put the field first.
      c.order_key = static_cast<std::int16_t>(order.find_first_not_of(' ') == std::string::npos
                                                  ? 999
                                                  : EntryNumber(e + 24, 3));
      const int help = EntryNumber(e + 29, 4);
      // Help numbers are offset by 400, so 3 becomes screen 403. Zero means the entry has no page,
      // and pick_field then falls back to the dialog's.
      c.word2 = static_cast<std::int16_t>(help >= 1 ? help + 400 : 0);
      c.word3 = date_code;
      ordered_list_insert(list, name, c);
    }
  }
  for (const auto& f : t.s.m.field_list) {
    // Fields of the query whose value kind lies outside this range are not offered in any mode.
    if (f->value_kind < kValueText || f->value_kind > kValueComputed) continue;
    bool fits = false;
    // These two modes select by value kind, which field_fits_mode does not see.
    if (mode == kFieldsOwnDayDates) {
      fits = f->value_kind == kValueDate && f->date_storage_code == 'I';
    } else if (mode == kFieldsOwnComputed) {
      fits = f->value_kind == kValueComputed;
    } else {
      fits = field_fits_mode(f->data_type, f->date_storage_code, mode, operand_class);
    }
    if (!fits) continue;
    std::string name(f->name);
    // The list holds base names: MONTHLY#03 is cut to MONTHLY, so it meets the view's entry of
    // that name and several occurrences make one entry.
    const size_t hash = name.find('#');
    if (hash != std::string::npos) name.resize(hash);
    choice_node c;
    c.value = f->data_type;
    c.word1 = static_cast<std::int16_t>(f->second_count * 100 + f->occurrences);
    c.order_key = 999;
    c.word3 = f->date_storage_code;
    ordered_list_insert(list, name, c);  // a name listed already is not added again
  }
  // The result is still 1 after the message, so callers have to test the list for being empty.
  if (list.empty()) {
    p.display->show_screen(own_only ? kScreenNoOwnFields : kScreenNoFields);
    p.display->read_key();
  }
  return 1;
}

// An empty prefix matches the first entry. The returned pointer belongs to the list and is valid
// only while that node stays in it.
choice_node* find_choice_by_prefix(choice_list& list, std::string_view prefix) {
  for (auto& c : list) {
    if (c->text.size() < prefix.size()) continue;
    bool same = true;
    for (size_t i = 0; i < prefix.size() && same; ++i) {
      same = std::toupper(static_cast<unsigned char>(c->text[i])) ==
             std::toupper(static_cast<unsigned char>(prefix[i]));
    }
    if (same) return c.get();
  }
  return nullptr;
}

// Works on copies, so the marks and order keys of the source list are untouched. Modes 95 and 96
// collect nothing here, as field_fits_mode refuses them.
choice_list collect_picked_fields(const choice_list& list, int mode, int operand_class) {
  choice_list picked;
  std::int16_t next = 0;
  for (const auto& c : list) {
    if (c->selected == 0 || !field_fits_mode(c->value, static_cast<char>(c->word3), mode, operand_class)) {
      continue;
    }
    choice_node copy = *c;
    // The list is sorted by order key before name, so fresh ascending keys keep the picks in
    // source order.
    copy.order_key = next++;
    ordered_list_insert(picked, c->text, copy);
  }
  return picked;
}

void show_field_list(statement_text& t, int mode) {
  choice_list list;
  // build_field_choices has already told the user about an empty list.
  if (build_field_choices(t, mode, list) != 1 || list.empty()) return;
  pick_request request;
  request.screen = kScreenStatementLabel;  // the statement line's label, shown again
  request.columns = 3;
  request.multiple = false;
  t.s.prompts.pick(request, list);
}

// --- The field pick dialog ---------------------------------------------------

namespace {

constexpr int kColourPickReverse = 0x71;

// The window and the page of the pick dialog, drawn with the console's
// cells; keys and screens come through the program's display.
struct field_pick_view {
  rw_display& display;
  choice_list& list;
  pick_window window;
  int first = 0;  // the layout column the window shows first

  // Columns here are starting columns of entries, and the window's last column is inclusive. With
  // a window from 2 to 54 and first at 28, the last visible column is 80, and an entry at 54 is
  // drawn at screen column 28.
  int last_visible() const { return first + (window.last_column - window.first_column); }
  int screen_column(const choice_node& c) const { return c.column - first + window.first_column; }
  void paint(const choice_node& c, int colour) const {
    recolour_cells(c.row, screen_column(c), window.entry_width, colour);
  }
  // Marks only selected entries; the entry under the cursor is highlighted by the loop in
  // pick_field after each draw.
  void draw() const {
    // last_column is where the last entry starts, so its width is added to clear that entry
    // completely.
    fill_window(window.first_row, window.first_column, window.last_row,
                window.last_column + window.entry_width - 1, kColourNormalText);
    bool more = false;
    for (const auto& c : list) {
      // Tested before off-window entries are skipped, since those are the ones that decide it.
      // Only entries to the right count as more.
      if (c->column > last_visible()) more = true;
      if (c->column < first || c->column > last_visible()) continue;
      const int col = screen_column(*c);
      write_text_padded(c->row, col, col + window.entry_width - 1, kColourNormalText, c->text);
      if (c->selected != 0) paint(*c, kColourPickReverse);
    }
    display.show_screen(more ? window.more_screen : window.end_screen);
  }
};

bool TypeAheadKey(int key) {
  // The range test comes first because isalnum is defined only for character values, and key codes
  // can lie outside them.
  if (key <= 0 || key >= 128) return false;
  return std::isalnum(key) != 0 || key == '-' || key == '_' || key == '/' || key == ' ';
}

// The index the user types in the field of question screen n: at most two
// characters giving a number from 1 to limit; any other answer shows
// screen 249 and asks again. -15 on Escape.
int AskIndex(rw_display& display, int screen, int limit) {
  for (;;) {
    std::string typed;
    if (display.screen_entry(screen, &typed) != kScreenTextEntered) return kLeave;
    int n = 0;
    bool digits = false;
    bool bad = typed.size() > 2;
    for (char c : typed) {
      // Blanks are ignored, so " 3" is 3, but they still count toward the two-character limit.
      if (c == ' ') continue;
      if (c < '0' || c > '9') bad = true;
      // A letter also spoils n, which does no harm because bad already rules the answer out.
      n = n * 10 + (c - '0');
      digits = true;
    }
    if (!bad && digits && n >= 1 && n <= limit) return n;
    display.show_screen(kScreenBadOccurrence);
    display.read_key();
  }
}

// Holds for 0 to 99 only. AskIndex guarantees this by taking at most two characters.
std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// The name the entry is picked under: with its occurrence for a repeating
// field. 1 with *name set, -15 back to the list, -10 no memory.
int PickedName(statement_text& t, const choice_node& c, bool ask_occurrences, std::string* name) {
  rw_display& display = *t.s.p.display;
  *name = c.text;
  // Unpacks word1: 304 gives 4 occurrences and a second count of 3.
  const int occurrences = c.word1 % 100;
  const int second_count = c.word1 / 100;
  // A field that does not repeat keeps its plain name, without a question.
  if (!ask_occurrences || occurrences <= 0) return 1;
  if (t.s.m.statement_keyword == kKeywordSelect) {
    const int r = ask_over_saved_area(t.s.p, kScreenAskWhetherOccurrence);
    if (r == kNoMemory) return kNoMemory;
    if (r == kLeave) return kLeave;
    if (display.answer_word() == 0) return 1;  // every occurrence at once
  }
  const int first = AskIndex(display, second_count > 0 ? kScreenAskFirstIndex : kScreenAskOccurrence,
                             occurrences);
  if (first == kLeave) return kLeave;
  *name += "#" + TwoDigits(first);
  if (second_count > 0) {
    const int second = AskIndex(display, kScreenAskSecondIndex, second_count);
    // The name already carries the first index at this point, so a caller must discard it unless
    // the result is 1.
    if (second == kLeave) return kLeave;
    *name += "#" + TwoDigits(second);
  }
  return 1;
}

int OperandClassOf(int data_type) {
  if (is_text_data_type(data_type)) return kOperandText;
  return IsDateType(data_type) ? kOperandDate : kOperandNumber;
}

}  // namespace

int pick_field(statement_text& t, choice_list& list, char mode, int help_page, bool write) {
  using namespace console::rw_key;
  rw_display& display = *t.s.p.display;
  const bool multiple = mode == kPickFieldsMany;
  field_pick_view view{display, list, {}, 0};
  // This fills both the window and the row and column of each entry, so it has to run before the
  // view's first column is set or anything is drawn.
  arrange_choices_three_columns(list, view.window);
  view.first = view.window.first_column;
  fill_window(10, 0, 15, 79, kColourNormalText);
  draw_box(10, 0, 15, 79, 1, kColourActiveFrame);
  view.draw();

  std::string typed;
  std::size_t current = 0;
  int result = 1;
  for (;;) {
    if (!list.empty()) {
      const choice_node& c = *list[current];
      // Selected entries are already in reverse from draw.
      if (c.selected == 0) view.paint(c, kColourPickReverse);
      display.set_cursor(c.row, view.screen_column(c));
    }
    const int key = display.read_key();
    if (key == kKeyEscape) {
      result = kLeave;
      break;
    }
    if (key == console_settings().end_key) {
      // In the other modes this key ends the dialog with 1 even when no entry was picked, so a
      // caller must look at the marks to know.
      if (mode == kPickFieldOne) continue;
      break;
    }
    if (key == console_settings().help_key) {
      const int page = !list.empty() && list[current]->word2 > 0 ? list[current]->word2 : help_page;
      if (page > 0) display.show_screen(page);
      continue;
    }
    // From here on the code indexes the list, so an empty one answers only Escape, End and help.
    if (list.empty()) continue;

    const std::size_t was = current;
    int new_first = view.first;
    if (TypeAheadKey(key)) {
      if (typed.size() < static_cast<std::size_t>(kTypeAheadLength)) {
        // The longer prefix is tried before the key is kept. After BAS an X matches nothing and is
        // dropped, leaving the cursor on BASE and the prefix ready for another letter.
        const choice_node* found = find_choice_by_prefix(list, typed + static_cast<char>(key));
        if (found != nullptr) {
          typed.push_back(static_cast<char>(key));
          for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].get() == found) current = i;
          }
          if (found->column < view.first || found->column > view.last_visible()) new_first = found->column;
        }
      }
    } else if (key == kKeyBackspace) {
      // Shortens the prefix without moving: BAS less S stays on BASE, and a following N makes BAN
      // and jumps to BANK.
      if (!typed.empty()) typed.pop_back();
    } else if (key == kUp || key == kDown || key == kLeft || key == kRight) {
      typed.clear();
      std::vector<pick_entry> entries;
      entries.reserve(list.size());
      for (const auto& c : list) entries.push_back({c->row, c->column, c->text, c->selected != 0});
      current = static_cast<std::size_t>(pick_list_move(key, static_cast<int>(current), entries, view.window));
      const int col = list[current]->column;
      // An arrow scrolls by a single column step, unlike type-ahead, which brings the found column
      // to the left edge.
      if (col < view.first) new_first = view.first - view.window.column_step;
      if (col > view.last_visible()) new_first = view.first + view.window.column_step;
    } else if (key == kPgDn || key == kCtrlRight || key == kPgUp || key == kCtrlLeft) {
      typed.clear();
      const bool forward = key == kPgDn || key == kCtrlRight;
      // Paging back stops at the first column. Paging forward has no limit here; past the last
      // page no entry starts at the target, so the search below leaves the position as it was.
      const int target = forward ? view.first + view.window.width()
                                 : std::max(view.window.first_column, view.first - view.window.width());
      if (target != view.first) {
        for (std::size_t i = 0; i < list.size(); ++i) {
          if (list[i]->column == target) {
            current = i;
            new_first = target;
            break;
          }
        }
      }
    } else if (key == kKeyEnter) {
      choice_node& c = *list[current];
      const bool repeating = c.word1 % 100 > 0;
      // A second Enter on a picked entry is ignored, except for a repeating field in a multiple
      // pick, which may be taken at another occurrence.
      if (c.selected != 0 && !(multiple && repeating)) continue;
      std::string name;
      const int r = PickedName(t, c, mode != kPickFieldOne, &name);
      if (r == kNoMemory) {
        result = kNoMemory;
        break;
      }
      if (r == kLeave) {
        view.draw();  // the questions covered the list
        continue;
      }
      // A multiple pick leaves the text alone because it is the base for the next occurrence;
      // otherwise a second pick would build on MONTHLY#01.
      if (!multiple) c.text = name;
      c.selected = 1;
      view.draw();
      if (write) append_piece(t, name, true);
      if (!multiple) {
        t.operand_value_class = OperandClassOf(c.value);
        break;
      }
      typed.clear();
      continue;
    }

    // Scrolling redraws the window and thereby removes the old highlight. Without scrolling only
    // the entry just left is repainted, and a selected one stays in reverse.
    if (new_first != view.first) {
      view.first = new_first;
      view.draw();
    } else if (current != was && list[was]->selected == 0) {
      view.paint(*list[was], kColourNormalText);
    }
  }
  // Every way out of the loop passes here, so the active frame colour does not outlive the dialog.
  draw_box(10, 0, 15, 79, 0, kColourNormalText);
  return result;
}
