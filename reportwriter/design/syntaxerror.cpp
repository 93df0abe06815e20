#include "reportwriter/design/syntaxerror.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "reportwriter/design/dictview.h"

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

// --- Field choice lists ------------------------------------------------------

namespace {

bool IsDateType(int data_type) { return data_type == 16 || data_type == 17; }
bool IsNumericType(int data_type) { return !is_text_data_type(data_type) && !IsDateType(data_type); }

int EntryNumber(const unsigned char* at, int width) {
  int n = 0;
  for (int i = 0; i < width; ++i) {
    if (at[i] >= '0' && at[i] <= '9') n = n * 10 + (at[i] - '0');
  }
  return n;
}

}  // namespace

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
  if (!own_only && mode != kFieldsOwnDayDates && p.fields_work_handle > 0) {
    dos_file_layer& dos = *p.dos;
    unsigned char head[2] = {0, 0};
    file_seek(dos, p.fields_work_handle, 0, 0);
    if (file_read(dos, p.fields_work_handle, head, 2) != 2) internal_error(p, kPlaceFieldList, -2);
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
      c.word1 = static_cast<std::int16_t>(EntryNumber(e + 27, 2) * 100 + EntryNumber(e + 22, 2));
      const std::string order(reinterpret_cast<const char*>(e + 24), 3);
      c.order_key = static_cast<std::int16_t>(order.find_first_not_of(' ') == std::string::npos
                                                  ? 999
                                                  : EntryNumber(e + 24, 3));
      const int help = EntryNumber(e + 29, 4);
      c.word2 = static_cast<std::int16_t>(help >= 1 ? help + 400 : 0);
      c.word3 = date_code;
      ordered_list_insert(list, name, c);
    }
  }
  for (const auto& f : t.s.m.field_list) {
    if (f->value_kind < kValueText || f->value_kind > kValueComputed) continue;
    bool fits = false;
    if (mode == kFieldsOwnDayDates) {
      fits = f->value_kind == kValueDate && f->date_storage_code == 'I';
    } else if (mode == kFieldsOwnComputed) {
      fits = f->value_kind == kValueComputed;
    } else {
      fits = field_fits_mode(f->data_type, f->date_storage_code, mode, operand_class);
    }
    if (!fits) continue;
    std::string name(f->name);
    const size_t hash = name.find('#');
    if (hash != std::string::npos) name.resize(hash);
    choice_node c;
    c.value = f->data_type;
    c.word1 = static_cast<std::int16_t>(f->second_count * 100 + f->occurrences);
    c.order_key = 999;
    c.word3 = f->date_storage_code;
    ordered_list_insert(list, name, c);  // a name listed already is not added again
  }
  if (list.empty()) {
    p.display->show_screen(own_only ? kScreenNoOwnFields : kScreenNoFields);
    p.display->read_key();
  }
  return 1;
}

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

choice_list collect_picked_fields(const choice_list& list, int mode, int operand_class) {
  choice_list picked;
  std::int16_t next = 0;
  for (const auto& c : list) {
    if (c->selected == 0 || !field_fits_mode(c->value, static_cast<char>(c->word3), mode, operand_class)) {
      continue;
    }
    choice_node copy = *c;
    copy.order_key = next++;
    ordered_list_insert(picked, c->text, copy);
  }
  return picked;
}

void show_field_list(statement_text& t, int mode) {
  choice_list list;
  if (build_field_choices(t, mode, list) != 1 || list.empty()) return;
  pick_request request;
  request.screen = kScreenStatementLabel;  // the statement line's label, shown again
  request.columns = 3;
  request.multiple = false;
  t.s.prompts.pick(request, list);
}
