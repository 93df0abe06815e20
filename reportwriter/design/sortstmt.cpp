/*
 * Turns sort and summary statements into the report model's sort keys and summary items. A
 * statement pass reads the tokens once; a pass that ends in an error number goes to
 * correct_and_restart and then runs again, so it must cope with what its earlier, partial run left
 * in the model. The two dialogs write a statement piece by piece from the answers and hand it to
 * the same parsers, so typed and asked statements obey the same rules. A sort statement replaces
 * the one before it, while summary statements add to m.total_list.
 */
#include "reportwriter/design/sortstmt.h"

#include <cctype>

#include "reportwriter/design/keyword.h"
#include "reportwriter/design/operands.h"
#include "reportwriter/design/syntaxerror.h"
#include "reportwriter/design/tokenizer.h"
#include "reportwriter/foundation/prompts.h"

namespace {

constexpr int kHelpSort = 81;
constexpr int kHelpSummary = 86;
constexpr size_t kSortFileNameLimit = 71;
constexpr std::uint64_t kLargestAmount = 999999999999999999ull;

// Shows a warning screen and waits for a key, except in a batch run.
void Warn(rw_program& p, int screen) {
  if (p.batch_flag) return;
  p.display->show_screen(screen);
  pause_for_key(p);
}

bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '$' ||
         c == '~' || c == '!' || c == '#' || c == '@' || c == '&';
}

// One sort statement's pass: 1, -10, -15, or an error number to show.
int SortOnce(statement_text& t) {
  design_state& s = t.s;
  report_model& m = s.m;
  s.p.leave_confirmation_flag = true;
  // The old file name and keys go before the first token is read. So SORT with no fields leaves no
  // keys, and a pass repeated after a correction does not append its keys a second time.
  m.sort_file_mode = 0;
  m.sorted_file_name.clear();
  release_sort_keys(m);
  t.error_field_mode = 99;
  t.error_help_page = kHelpSort;
  // A direction stays in force until the next direction word: NAME DESCENDING QTY AMOUNT ASCENDING
  // CITY sorts NAME up, QTY and AMOUNT down, CITY up.
  std::uint8_t direction = kSortAscending;
  for (;;) {
    int r = next_token(t);
    if (r == kLeave) return kLeave;
    if (r != 1) break;
    const int code = token_keyword_code(t);
    if (code == kSortAscending || code == kSortDescending) {
      direction = static_cast<std::uint8_t>(code);
      continue;
    }
    if (code == kSortFileKeyword) {
      r = read_name_token(t);
      if (r == kLeave) return kLeave;
      if (r != 1) return 36;
      const std::string name = sort_file_name(t.token);
      // A refused file name returns kLeave, not an error number, so WithCorrections ends the
      // statement instead of offering it for correction.
      if (name.empty()) {
        Warn(s.p, kScreenBadSortFile);
        return kLeave;
      }
      m.sorted_file_name = name;
      m.sort_file_mode = kSortFileWrites;
      break;  // the sort file ends the statement
    }
    r = value_operand(t);
    if (r == kNoMemory) return kNoMemory;
    if (r != 1) return 36;
    auto key = std::make_unique<sort_key>();
    key->field = m.current_field;
    key->direction = direction;
    m.sort_key_list.push_back(std::move(key));
  }
  m.graph_data_stale = 1;
  m.sorted_file_valid = 0;  // the sorted records are made again
  m.auto_sort_flag = 1;
  // The check needs the finished key list, so it runs last. Its result is not used: a missing
  // break field warns, but the statement still succeeds.
  if (!m.break_item_list.empty()) break_fields_sorted(s.p, m);
  return 1;
}

// A minimum starts at the highest amount and a maximum at the lowest, so the first real value
// replaces either: 250 is below eighteen nines and above their negative. Other kinds start at
// zero.
amount StartValue(int code) {
  if (code == kSummaryMinimum) return make_amount(false, kLargestAmount);
  if (code == kSummaryMaximum) return make_amount(true, kLargestAmount);
  return amount{};
}

// One summary statement's pass: 1, -10, -15, or an error number to show.
int SummaryOnce(statement_text& t) {
  report_model& m = t.s.m;
  t.error_field_mode = 1;
  t.error_help_page = kHelpSummary;
  const std::int16_t code = m.statement_keyword;
  for (;;) {
    int r = next_token(t);
    if (r == kLeave) return kLeave;
    if (r != 1) return 1;
    r = value_operand(t);
    if (r == kNoMemory) return kNoMemory;
    if (r != 1) return 36;
    field_node* field = m.current_field;
    if (field->value_kind == kValueText) return 101;
    // Besides a field typed twice, this catches a repeated pass: when TOTAL AMOUNT NAME stops at
    // NAME with 101, AMOUNT is already in the list and must not get a second accumulator after the
    // correction.
    bool repeated = false;
    for (const auto& item : m.total_list) {
      if (item->field == field && item->code == code) repeated = true;
    }
    if (repeated) continue;
    auto item = std::make_unique<summary_item>();
    item->code = code;
    item->field = field;
    item->accumulator = StartValue(code);
    m.total_list.push_back(std::move(item));
  }
}

// Runs a statement pass until it succeeds or the user leaves, showing its
// errors for correction in between.
template <typename Pass>
int WithCorrections(statement_text& t, Pass pass) {
  for (;;) {
    const int r = pass(t);
    if (r == 1 || r == kLeave || r == kNoMemory) return r;
    if (correct_and_restart(t, r) == kLeave) return kLeave;
  }
}

}  // namespace

std::string sort_file_name(std::string_view typed) {
  std::string name;
  for (char c : typed) name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  // The split is at the first dot, so A.B.C has the extension "B.C", which fails below because a
  // dot is no name character. A leading dot leaves the base empty and a trailing one the
  // extension; both are refused.
  const size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "SRT" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.empty() || extension.size() > 3) return {};
  for (char c : base + extension) {
    if (!IsNameCharacter(c)) return {};
  }
  name = base + "." + extension;
  if (name.size() > kSortFileNameLimit) return {};
  return name;
}

int parse_sort_statement(statement_text& t) { return WithCorrections(t, SortOnce); }

int parse_summary_statement(statement_text& t) {
  t.s.p.leave_confirmation_flag = true;
  return WithCorrections(t, SummaryOnce);
}

bool break_fields_sorted(rw_program& p, const report_model& m) {
  // The position only moves forward, so other keys may stand between the break fields but their
  // order counts. With breaks NAME, CITY the search is for CITY, then NAME: keys CITY QTY NAME
  // pass, NAME CITY fail.
  size_t at = 0;
  bool sorted = true;
  for (auto b = m.break_item_list.rbegin(); b != m.break_item_list.rend(); ++b) {
    if ((*b)->field == nullptr) continue;  // a grand-total break
    while (at < m.sort_key_list.size() && m.sort_key_list[at]->field != (*b)->field) ++at;
    if (at == m.sort_key_list.size()) {
      sorted = false;
      break;
    }
    ++at;
  }
  if (!sorted) Warn(p, kScreenBreakNotSorted);
  return sorted;
}

namespace {

constexpr int kHelpSummaryFields = 32;
constexpr int kScreenDialogFrame = 1;

// The statement the dialog wrote, parsed as if typed: its keyword read and
// its parser run.
template <typename Parser>
int ParseWritten(statement_text& t, int keyword, Parser parser) {
  rewind_statement_lines(t);
  read_token(t);
  t.s.m.statement_keyword = static_cast<std::int16_t>(keyword);
  return parser(t);
}

}  // namespace

int sort_dialog(statement_text& t) {
  rw_program& p = t.s.p;
  t.s.m.statement_class = kClassSort;
  p.display->clear_screen();
  p.display->show_screen(kScreenDialogFrame);
  append_keyword_piece(t, kSortKeyword, true);
  int key = 0;  // the key being asked: its pieces are written at steps 10 k + 1 and 10 k + 2
  int step = 1;
  for (;;) {
    // The second key's field is step 12, for example. Dropping the pieces from the current step on
    // discards the answers that going back has made void.
    t.dialog_step = 10 * key + step;
    drop_pieces_from_step(t);
    if (step == 1) {
      p.display->show_screen(kScreenSortDirection);
      if (p.display->screen_choice(kQuestionSortDirection, true) == kLeave) {
        // Leaving the first direction question leaves the dialog; for a later key it returns to
        // the "another key" question of the key before.
        if (key == 0) return kLeave;
        --key;
        step = 3;
        continue;
      }
      append_keyword_piece(t, p.display->answer_word() == 1 ? kSortDescending : kSortAscending, true);
      step = 2;
      continue;
    }
    if (step == 2) {
      p.display->show_screen(kScreenSortField);
      choice_list fields;
      build_field_choices(t, kFieldsEvery, fields);
      const int r = fields.empty() ? kLeave : pick_field(t, fields, kPickFieldOneAtOccurrence, kHelpSortField, true);
      if (r == kNoMemory) return kNoMemory;
      step = r == kLeave ? 1 : 3;
      continue;
    }
    // Step 3: another key, or the statement is done.
    t.dialog_step = 10 * key + 3;
    if (p.display->screen_choice(kQuestionAnotherKey, true) == kLeave) {
      step = 2;
      continue;
    }
    if (p.display->answer_word() == 0) {
      ++key;
      step = 1;
      continue;
    }
    return ParseWritten(t, kSortKeyword, parse_sort_statement);
  }
}

int summary_dialog(statement_text& t) {
  rw_program& p = t.s.p;
  static constexpr int kCodes[4] = {kSummaryTotal, kSummaryAverage, kSummaryMinimum, kSummaryMaximum};
  t.s.m.statement_class = kClassSummary;
  for (;;) {
    free_statement_lines(t);
    t.dialog_step = 0;
    p.display->clear_screen();
    p.display->show_screen(kScreenDialogFrame);
    p.display->show_screen(kScreenSummaryTitle);
    if (p.display->screen_choice(kScreenSummaryKind, true) == kLeave) return kLeave;
    const int answer = p.display->answer_word();
    if (answer < 0 || answer > 3) continue;
    const int code = kCodes[answer];
    append_keyword_piece(t, code, true);
    t.dialog_step = 1;
    bool picked = false;
    for (;;) {
      drop_pieces_from_step(t);
      p.display->show_screen(kScreenSummaryFields);
      choice_list fields;
      build_field_choices(t, 1, fields);
      if (fields.empty()) break;
      const int r = pick_field(t, fields, kPickFieldsMany, kHelpSummaryFields, true);
      if (r == kNoMemory) return kNoMemory;
      if (r == kLeave) break;
      // A list closed with nothing marked shows a reminder and comes up again; leaving the list
      // goes back to the choice of summary kind.
      if (!collect_picked_fields(fields, 1, -1).empty()) {
        picked = true;
        break;
      }
      p.display->show_screen(kScreenMarkOne);
      pause_for_key(p);
    }
    if (!picked) continue;
    const int r = ParseWritten(t, code, parse_summary_statement);
    if (r == kNoMemory) return kNoMemory;
    // The statement is recorded here because the dialog returns kLeave even after successful
    // statements, so its result cannot tell a caller to record one.
    if (r == 1) append_statement_to_hold(t);
    free_statement_lines(t);
    if (ask_over_saved_area(p, kQuestionAnotherSummary) == kLeave || p.display->answer_word() == 1) {
      return kLeave;
    }
  }
}
