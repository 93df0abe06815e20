#include "reportwriter/design/mainmenu.h"

#include <initializer_list>
#include <span>
#include <vector>

#include "reportwriter/design/keyword.h"
#include "reportwriter/design/statements.h"
#include "reportwriter/design/syntaxerror.h"
#include "reportwriter/design/tokenizer.h"
#include "reportwriter/foundation/prompts.h"
#include "reportwriter/foundation/rwconsole.h"

namespace {

constexpr int kMenuItemRun = 5;
constexpr int kKeywordSortStatement = 56;
constexpr int kMenuItems = 8;
constexpr int kMessageRow = 23;

// Keyword codes the dispatcher knows besides the frame's own.
bool IsOutputKeyword(int code) {
  return code == 77 || code == 46 || code == 76 || code == 75 || code == 30 || code == 14;
}

// Statement parsers and dialogs of other parts of the report writer: their
// keyword codes.
bool HasStatementParser(int code) {
  switch (code) {
    case 69: case 1: case 15: case 34: case 35: case 60: case 91: case 111: case 122:
    case 14: case 30: case 51: case 94: case 6: case 64: case 46: case 75: case 76: case 77:
    case 40: case 113: case 56: case 107: case 7: case 23: case 32: case 67: case 52:
    case 31: case 100: case 101: case 106: case 57: case 58: case 49: case 78:
      return true;
    default:
      return false;
  }
}

void TellNotBuilt(statement_text& t) { show_plain_message(t.s.p, kNotBuiltYet); }

// Keyword 18: the program ends, after the leave question when the query was
// changed (the answer 1 leaves; anything else stays in the menu).
int LeaveProgram(statement_text& t) {
  rw_program& p = t.s.p;
  if (p.leave_confirmation_flag && !p.batch_flag) {
    p.display->discard_keys();
    p.display->show_screen(kScreenLeaveNotice);
    if (p.display->screen_choice(kScreenLeaveQuestion, true) == kLeave || p.display->answer_word() != 1) {
      return -1;
    }
  }
  shutdown(p, 0, 0);
}

// The statements that lay out a report (display, print, layout): the sort
// keys their break fields need are made by the statement itself.
bool IsReportKeyword(int code) { return code == 14 || code == 30 || code == 46; }

// The sort statement of the keys a report statement made, in the words of
// the query language: SORT, then each key's direction and field.
void write_auto_sort_statement(statement_text& t) {
  append_keyword_piece(t, kKeywordSortStatement, false);
  for (const auto& key : t.s.m.sort_key_list) {
    if (key->field == nullptr) continue;
    append_keyword_piece(t, key->direction, false);
    append_piece(t, key->field->name, false);
  }
}

// A report statement that made its own sort keys: the query keeps them as
// a sort statement of its own, in place of any older one, so that the query
// shown, stored and read again sorts as it runs now.
void RecordAutomaticSort(statement_text& t) {
  free_statement_lines(t);
  write_auto_sort_statement(t);
  remove_statements(t, kKeywordSortStatement);
  const int mode = t.s.statement_source_mode;
  t.s.statement_source_mode = 1;  // joined by blanks and ended with "."
  append_statement_to_hold(t);
  t.s.statement_source_mode = mode;
}

void ShowStatementPrompt(statement_text& t) {
  if (t.s.p.batch_flag) return;
  t.s.p.display->show_screen(t.s.m.statement_file_source != 0 ? kScreenStatementFile
                                                               : kScreenStatementPrompt);
}

}  // namespace

void show_plain_message(rw_program& p, std::string_view text) {
  write_text_padded(kMessageRow, 0, 79, kColourActiveFrame, text);
  p.display->read_key();
  write_text_padded(kMessageRow, 0, 79, kColourNormalText, "");
}

int dispatch_statement(statement_text& t, int code) {
  report_model& m = t.s.m;
  switch (code) {
    case kKeywordLeave:
      return LeaveProgram(t);
    case kKeywordRunQuery:
      free_statement_lines(t);
      return kRunQuery;
    case kKeywordBuildOptions:
      t.s.show_first_screens = true;
      return -1;
    case kKeywordTrace:
      m.trace_flag = m.trace_flag != 0 ? 0 : 1;
      return 1;
    case kKeywordClearQuery:
      clear_query(t.s.p, m);
      t.s.show_first_screens = true;
      return -1;
    default:
      break;
  }
  // The statements whose parsers are built.
  const int parsed = parse_statement(t, code);
  if (parsed != kNoParserHere) return parsed;
  if (HasStatementParser(code)) {
    TellNotBuilt(t);
    return -1;
  }
  return -1;  // a general word that starts no statement
}

namespace {

// The common end of a statement (steps E1-E6 but the next-statement choice):
// true when the menu returns *result.
bool CommonEnd(statement_text& t, int r, int* result) {
  design_state& s = t.s;
  report_model& m = s.m;
  rw_program& p = s.p;
  if (p.selection_mode) {
    write_query_text(t);
    free_statement_lines(t);
    if (r == kLeave) shutdown(p, kExitSelectionCancelled, kReasonEscape);
    *result = kLeave;
    return true;
  }
  const int code = m.statement_keyword;
  if (r == 1) {
    if (IsOutputKeyword(code)) remove_statements(t, code);
    append_statement_to_hold(t);
    p.leave_confirmation_flag = true;
  } else if (r == kNoMemory) {
    show_no_memory(p);
  }
  if (code == 47 || code == 78 || code == 106 || code == 100 || code == 46) {
    t.hold_position = hold_file_end(t);
  }
  if (m.complex_view_flag != 0 && r == 1 && IsOutputKeyword(code)) m.sorted_file_valid = 0;
  if (m.statement_file_source == 0 && !m.stored_query_active && IsReportKeyword(code) &&
      !m.sort_key_list.empty() && m.auto_sort_flag == 0) {
    RecordAutomaticSort(t);
  }
  free_statement_lines(t);
  if ((m.statement_file_source != 0 || m.stored_query_active) && r == kLeave &&
      !t.playback_continuous && s.statement_input_handle > 0) {
    file_seek(*p.dos, s.statement_input_handle, 0, 2);
    if (m.stored_query_active) {
      m.stored_query_active = false;
      m.statement_file_source = 100;
    }
  }
  return false;
}

}  // namespace

namespace {

// The keywords an answer of a menu dialog writes (the first is the
// statement's keyword); none for an answer the dialog does not offer.
struct dialog_answer {
  int answer;
  std::initializer_list<int> keywords;
};

const dialog_answer kOutputAnswers[] = {{0, {14}}, {1, {30}}, {3, {46}}, {4, {77}}};
const dialog_answer kLibraryAnswers[] = {{0, {47}}, {1, {49}},      {2, {52}},          {3, {78}},
                                         {4, {58, 65}}, {5, {57}}, {6, {113, 17, 42}}};
const dialog_answer kLoadAnswers[] = {{0, {106}}, {1, {100}}, {2, {101}}};
constexpr int kKeywordLayout = 46;  // written by the layout editor itself
constexpr int kGraphAnswer = 2;

const dialog_answer* FindAnswer(std::span<const dialog_answer> answers, int answer) {
  for (const dialog_answer& a : answers) {
    if (a.answer == answer) return &a;
  }
  return nullptr;
}

// The question of a menu dialog over its screens, then the statement of the
// answer: its keywords written as pieces and its own dialog run. Escape in
// that dialog drops the pieces and asks the question again; Escape on the
// question, or an answer not offered, leaves (-15).
int AskMenuDialog(statement_text& t, int dialog_screen, int question,
                  std::span<const dialog_answer> answers, bool output) {
  rw_program& p = t.s.p;
  report_model& m = t.s.m;
  for (;;) {
    t.dialog_step = 0;
    drop_pieces_from_step(t);
    p.display->show_screen(kScreenDialogFrame);
    p.display->show_screen(dialog_screen);
    if (p.display->screen_choice(question, true) == kLeave) return kLeave;
    const int answer = p.display->answer_word();
    std::vector<int> keywords;
    if (output && answer == kGraphAnswer) {
      if (p.display->screen_choice(kScreenGraphQuestion, true) == kLeave) continue;
      const int kind = p.display->answer_word();
      if (kind != 0 && kind != 1) continue;
      keywords.push_back(kind == 0 ? 75 : 76);
    } else {
      const dialog_answer* found = FindAnswer(answers, answer);
      if (found == nullptr) return kLeave;
      keywords.assign(found->keywords.begin(), found->keywords.end());
    }
    for (int code : keywords) {
      if (code != kKeywordLayout) append_keyword_piece(t, code, true);
    }
    m.statement_keyword = static_cast<std::int16_t>(keywords.front());
    const int r = dispatch_statement(t, keywords.front());
    if (r == kLeave) continue;
    if (output && (r == 1 || (keywords.front() != 75 && keywords.front() != 76))) {
      m.output_statement_code = static_cast<std::int16_t>(keywords.front());
    }
    return r;
  }
}

}  // namespace

int run_menu_item(statement_text& t, int item) {
  switch (item) {
    case kMenuItemOutput:
      return AskMenuDialog(t, kScreenOutputDialog, kScreenOutputQuestion, kOutputAnswers, true);
    case kMenuItemLibrary:
      return AskMenuDialog(t, kScreenLibraryDialog, kScreenLibraryQuestion, kLibraryAnswers, false);
    case kMenuItemLoad:
      t.s.m.statement_class = kClassLibrary;
      return AskMenuDialog(t, kScreenLoadDialog, kScreenLoadQuestion, kLoadAnswers, false);
    default: {
      const int r = run_statement_dialog(t, item);
      if (r != kNoParserHere) return r;
      TellNotBuilt(t);
      return kLeave;
    }
  }
}

int main_menu(statement_text& t) {
  design_state& s = t.s;
  report_model& m = s.m;
  rw_program& p = s.p;
  t.hold_position = hold_file_end(t);
  m.statement_keyword = 0;
  m.statement_class = kClassNone;
  bool switched = false;
  int last = 0;
  int item = 0;
  enum class Step { kMenu, kStatementScreens, kStatementLine } step =
      s.statement_source_mode == 2 ? Step::kStatementScreens : Step::kMenu;

  for (;;) {
    int r = 0;
    if (step == Step::kMenu) {
      p.display->clear_screen();
      if (p.selection_mode) {
        item = 0;
      } else {
        p.display->show_screen(switched ? kScreenMenuSwitched : kScreenMenu);
        list_hold_statements(t, t.hold_position);
        // After a recorded statement the highlight waits on the next kind
        // of statement, up to the run item.
        if (last == 1 && item < kMenuItemRun) ++item;
        last = 0;
        const int choice = p.display->screen_choice_from(kScreenMenuChoice, item, true);
        if (choice == kLeave) return kLeave;
        if (choice == kScreenMenuSwitch) {
          s.statement_source_mode = 2;
          switched = true;
          step = Step::kStatementScreens;
          continue;
        }
        item = p.display->answer_word();
        if (item < 0 || item >= kMenuItems) continue;
      }
      m.statement_class = static_cast<std::int16_t>(item);
      t.dialog_step = 0;
      if (item == kMenuItemRun) {
        append_keyword_piece(t, kKeywordRunQuery, false);
        free_statement_lines(t);
        return kRunQuery;
      }
      r = run_menu_item(t, item);
      if (r == kRunQuery) return kRunQuery;
      int done = 0;
      if (CommonEnd(t, r, &done)) return done;
      switched = false;
      last = r;
      continue;
    }

    if (step == Step::kStatementScreens) {
      if (!p.batch_flag) {
        p.display->clear_screen();
        p.display->show_screen(kScreenStatementFrame);
        list_hold_statements(t, t.hold_position);
        p.display->show_screen(m.statement_file_source != 0 ? kScreenStatementFile
                               : switched                    ? kScreenStatementsSwitched
                                                             : kScreenStatementPrompt);
      }
      step = Step::kStatementLine;
    }

    // S2-S3: a statement line.
    s.show_first_screens = false;
    m.statement_class = kClassNone;
    if (!p.batch_flag) p.display->show_screen(kScreenStatementLine);
    statement_line_place place;
    place.help_page = kHelpStatementLine;
    t.error_field_mode = kFieldModeEvery;
    const int read = read_statement_line(t, place, place.column);
    if (read == kSwitchToDialogs) {
      s.statement_source_mode = 1;
      switched = true;
      step = Step::kMenu;
      continue;
    }
    if (read == kLeave) {
      if (m.statement_file_source != 0 && s.statement_input_handle > 0) {
        file_seek(*p.dos, s.statement_input_handle, 0, 2);
        continue;
      }
      return kLeave;
    }
    if (t.buffer.empty()) continue;

    // S4-S5: the first word.
    free_statement_lines(t);
    append_piece(t, t.buffer, false);
    t.lines.front().column = kStatementColumn;
    t.error_field_mode = kFieldModeEvery;
    t.error_help_page = kHelpStatementLine;
    bool abandoned = false;
    for (;;) {
      rewind_statement_lines(t);
      const int got = read_token(t);
      if (got != 1 || t.token == ".") {
        abandoned = true;
        break;
      }
      keyword_node found;
      found.general = 1;
      const int look = keyword_find_or_add(s.keywords, t.token, found, kKeywordLookUp, kClassNone);
      if (look == kKeywordFound) {
        m.statement_keyword = found.code;
        r = dispatch_statement(t, found.code);
        break;
      }
      if (show_syntax_error(t, look == kKeywordAmbiguous ? kSyntaxAmbiguousWord
                                                         : kSyntaxWordNotFound) == kLeave) {
        abandoned = true;
        break;
      }
    }
    if (abandoned) {
      free_statement_lines(t);
      ShowStatementPrompt(t);
      continue;
    }
    if (r == kRunQuery) return kRunQuery;
    int done = 0;
    if (CommonEnd(t, r, &done)) return done;
    if (s.statement_source_mode == 1) {  // a statement file handed over to the menu
      step = Step::kMenu;
      switched = false;
      continue;
    }
    if (s.show_first_screens) {
      step = Step::kStatementScreens;
    } else {
      ShowStatementPrompt(t);
    }
    switched = false;
  }
}
