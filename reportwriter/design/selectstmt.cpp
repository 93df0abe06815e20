/*
 * Turns a selection statement into a tree of conditions and connectors, and offers a screen dialog
 * that writes such a statement. The dialog builds no tree: it appends pieces of text, rewinds them
 * and hands them to parse_selection_statement. That function clears the old selection and calls
 * parse_class0_expression, which calls itself for brackets and Condition for comparisons. Operands
 * travel through m.current_field, so a caller must save it before the next operand is read.
 * Key-range state in the model is updated along the way.
 */
#include "reportwriter/design/selectstmt.h"

#include "reportwriter/design/keyword.h"
#include "reportwriter/design/operands.h"
#include "reportwriter/design/syntaxerror.h"
#include "reportwriter/design/tokenizer.h"

namespace {

// Used on both sides: the dialog writes this keyword between two values, and the parser takes it
// as the sign of a range.
constexpr int kKeywordThrough = 65;
constexpr int kHelpSelection = 71;

// A token that is no keyword has the code -1 and fails here too. Code 92 is accepted in a
// statement although the dialog's table has no answer for it.
bool IsComparison(int code) {
  switch (code) {
    case 17: case 33: case 21: case 26: case 20: case 36: case 92:
      return true;
    default:
      return false;
  }
}

// Round and square brackets are interchangeable, since nothing records which kind opened a group.
bool IsOpening(const std::string& token) { return token == "(" || token == "["; }
bool IsClosing(const std::string& token) { return token == ")" || token == "]"; }

// The right operand of a condition, read from the current token against
// the left operand: 1 with m.current_field set, or a stop code.
int RightOperand(statement_text& t, const field_node& left) {
  report_model& m = t.s.m;
  // A bare number is a literal only against a date or number field. Against a text field it falls
  // through to value_operand below.
  if (!is_text_value(left) && !token_is_quoted(t) && token_is_number(t.token)) {
    if (is_date_value(left)) {
      field_node literal;
      const int r = date_literal(t, literal);
      return r == 1 ? 1 : kSelectUnexpectedWord;
    }
    // The number is read with the left field's decimal places. A scaling failure keeps its own
    // code, while other failures become an unexpected word.
    const int r = number_operand(t, left.decimal_places);
    return r == 1 ? 1 : r == kScaledNumberBad ? kScaledNumberBad : kSelectUnexpectedWord;
  }
  // Quotes make a text whatever they contain, so '123' against a number field is a mix of kinds.
  if (token_is_quoted(t)) {
    if (!is_text_value(left)) return kSelectMixedKinds;
    return text_operand(t) == 1 ? 1 : kNoMemory;
  }
  const int r = value_operand(t);
  if (r == kNoMemory) return kNoMemory;
  if (r != 1) return kSelectUnexpectedWord;
  // A field on the right need not have the same type, just the same family of values as the left
  // one.
  return same_value_family(left, *m.current_field) ? 1 : kSelectMixedKinds;
}

// Puts a node of the level in its place: the first child when the level
// has none yet, else the rest of the chain.
void Place(expression_node& level, std::unique_ptr<expression_node> node) {
  // A level is empty while it has neither a first child nor a left operand. Assigning to rest
  // destroys what was there, so the parser must move a filled rest into a new group before it
  // calls this again.
  if (level.first_group == nullptr && level.left == nullptr) {
    level.first_group = std::move(node);
  } else {
    level.rest = std::move(node);
  }
}

// A condition from its left operand on: the comparison, the right operand
// and any range end or further list values. 1 with the condition placed and
// the next token current (or 0 when the statement ended after it), or a
// stop code.
// The run side's key-range choice for the condition as it stands.
int DeriveKeyRange(report_model& m, const expression_node& condition) {
  // Without a deriver the answer is 1, so parsing works the same with no run side attached.
  // Callers stop for kNoMemory alone.
  return m.key_range_deriver ? m.key_range_deriver(m, condition) : 1;
}

// The node goes into the tree as soon as its first right operand is known, and range ends or list
// values are then added to it in place. A token that belongs to the level is pushed back for the
// caller to read again. The flag ended is written just when the statement runs out, so the caller
// must set it to 0 first.
int Condition(statement_text& t, expression_node& level, field_node* left, int* ended) {
  report_model& m = t.s.m;
  int r = next_token(t);
  if (r == kLeave) return kLeave;
  // A statement that ends after the left operand takes the same path as a wrong word: -1 is no
  // comparison.
  const int comparison = r == 1 ? token_keyword_code(t) : -1;
  if (!IsComparison(comparison)) return kSelectComparisonMissing;
  r = next_token(t);
  if (r == kLeave) return kLeave;
  if (r != 1 || IsOpening(t.token) || IsClosing(t.token)) return kSelectOperandMissing;
  r = RightOperand(t, *left);
  if (r != 1) return r;

  auto condition = new_expression_node();
  condition->kind = 0;
  condition->left = left;
  condition->right = m.current_field;
  condition->code = static_cast<std::int16_t>(comparison);
  // Taken before the move. The node stays at its address when ownership passes to the level, so
  // the reference remains valid in the loop below.
  expression_node& placed = *condition;
  Place(level, std::move(condition));
  // Repeated after each extension, because another operand or a new code can change which keys the
  // condition covers.
  if (DeriveKeyRange(m, placed) == kNoMemory) return kNoMemory;

  for (;;) {
    r = next_token(t);
    if (r == kLeave) return kLeave;
    if (r != 1) {
      *ended = 1;
      return 1;
    }
    // A closing bracket ends the group and an opening one is judged by the level, so neither is
    // handled here.
    if (IsOpening(t.token) || IsClosing(t.token)) {
      unread_token(t);
      return 1;
    }
    const int code = token_keyword_code(t);
    if (code == kKeywordThrough) {
      r = next_token(t);
      if (r == kLeave) return kLeave;
      if (r != 1 || IsOpening(t.token) || IsClosing(t.token)) return kSelectRangeEndMissing;
      r = RightOperand(t, *left);
      if (r != 1) return r;
      // Replaces the comparison that was typed: a field compared with 1 THROUGH 5 keeps 1 in
      // right, gets 5 in more_operands and becomes a range.
      placed.code = kCompareRange;
      placed.more_operands.push_back(m.current_field);
      if (DeriveKeyRange(m, placed) == kNoMemory) return kNoMemory;
      continue;
    }
    // The two run-date words have keyword codes but are values, so they must go on to RightOperand
    // like a literal.
    if (code >= 0 && code != kKeywordRunDate && code != kKeywordRunDateToo) {
      unread_token(t);  // a connector, or a word the level answers
      return 1;
    }
    r = RightOperand(t, *left);
    if (r != 1) return r;
    // A value straight after another makes a list: 1 2 3 leaves 1 in right and puts 2 and 3 in
    // more_operands.
    placed.code = kCompareList;
    placed.more_operands.push_back(m.current_field);
    if (DeriveKeyRange(m, placed) == kNoMemory) return kNoMemory;
  }
}

// The number of conditions under a node; fills the groups' counts.
int CountConditions(expression_node* node) {
  // A missing child counts 0 and a condition 1. A group stores both sides before returning their
  // sum, so a first part with 1 condition and a rest with 2 give 3.
  if (node == nullptr) return 0;
  if (node->kind == 0) return 1;
  node->count_first = static_cast<std::int16_t>(CountConditions(node->first_group.get()));
  node->count_rest = static_cast<std::int16_t>(CountConditions(node->rest.get()));
  return node->count_first + node->count_rest;
}

}  // namespace

std::unique_ptr<expression_node> new_expression_node() { return std::make_unique<expression_node>(); }

// Reads one bracket level. The result is 1 when a closing bracket was read, -1 when the statement
// ended, and otherwise a stop code. A nested call gets its own level and connector, so brackets
// may use a different connector from the text around them.
int parse_class0_expression(statement_text& t, expression_node& group) {
  report_model& m = t.s.m;
  expression_node* level = &group;  // where the chain of this bracket level goes on
  int connector = -1;
  bool joining = false;  // a connector was read: a condition or bracket must follow
  for (;;) {
    int r = next_token(t);
    // An end of statement is normal, but not straight after a connector.
    if (r == -1 && joining) return kSelectUnexpectedWord;
    if (r != 1) return r;
    if (joining && IsClosing(t.token)) return kSelectUnexpectedWord;
    if (IsClosing(t.token)) return 1;
    if (IsOpening(t.token)) {
      // Two conditions or brackets side by side need a connector between them.
      if (level->first_group != nullptr && !joining) return kSelectUnexpectedWord;
      m.key_range_flag = 0;
      auto inner = new_expression_node();
      expression_node& nested = *inner;
      Place(*level, std::move(inner));
      r = parse_class0_expression(t, nested);
      // For the nested call, -1 means that the text ended before its bracket was closed, which is
      // an error at this point although it is a normal end at the top.
      if (r == -1) return kSelectBracketMissing;
      if (r != 1) return r;
      joining = false;
      continue;
    }
    const int code = token_keyword_code(t);
    if (code == kConnectorAnd || code == kConnectorOr) {
      if (code == kConnectorOr) m.key_range_flag = 0;
      // Refuses a connector at the start of a level and two connectors in a row.
      if (level->first_group == nullptr || joining) return kSelectUnexpectedWord;
      joining = true;
      // The first connector of a level fixes the one for the whole level and turns the node into a
      // group.
      if (connector == -1) {
        connector = code;
        level->code = static_cast<std::int16_t>(code);
        level->kind = 1;
        if (level->rest == nullptr) continue;
      } else if (code != connector) {
        // There is no precedence between the connectors: A AND B OR C is refused, while A AND (B
        // OR C) is accepted.
        return kSelectMixedConnectors;
      }
      // A further connector: the rest so far and what follows become a
      // group of their own, so nothing placed before is overwritten.
      if (level->rest != nullptr) {
        // For A AND B AND C the second AND finds B in rest. B moves into a new group as its first
        // child, the group takes B's place, and C later becomes that group's rest, giving A, (B,
        // C).
        auto chain = new_expression_node();
        chain->code = static_cast<std::int16_t>(connector);
        chain->first_group = std::move(level->rest);
        expression_node* next = chain.get();
        level->rest = std::move(chain);
        level = next;
      }
      continue;
    }
    // The left side has to be a field or other named value, not a literal.
    if (token_is_quoted(t) || token_is_number(t.token)) return kSelectUnexpectedWord;
    r = value_operand(t);
    if (r == kNoMemory) return kNoMemory;
    if (r != 1) return kSelectUnexpectedWord;
    if (level->first_group != nullptr && !joining) return kSelectUnexpectedWord;
    int ended = 0;
    // The left operand is passed by value because reading the right one overwrites
    // m.current_field.
    r = Condition(t, *level, m.current_field, &ended);
    if (r != 1) return r;
    joining = false;
    // The condition used up the statement, so the end is reported here instead of reading another
    // token. Inside brackets the caller turns it into the missing-bracket error.
    if (ended != 0) return -1;
  }
}

// Each pass starts from an empty selection, so a corrected statement is parsed afresh with nothing
// left from the failed attempt. A statement with no conditions is valid and leaves expression_root
// null, which removes the earlier selection.
int parse_selection_statement(statement_text& t) {
  design_state& s = t.s;
  report_model& m = s.m;
  for (;;) {
    s.p.leave_confirmation_flag = true;
    release_expression_tree(m.expression_root);
    release_key_range(m);
    // The value 2 means not decided yet. Brackets and OR set it to 0 during the parse, and a 2
    // still there at the end is turned into 0.
    m.key_range_flag = 2;
    int r = next_token(t);
    if (r == kLeave) return kLeave;
    if (r == 1) {
      unread_token(t);
      m.expression_root = new_expression_node();
      // Error context for the correction step, set before the parse so that a failure inside it
      // finds it ready.
      t.error_field_mode = 99;
      t.error_help_page = kHelpSelection;
      r = parse_class0_expression(t, *m.expression_root);
      // Leaving or running out of memory must not keep a half-built tree in the model.
      if (r == kLeave || r == kNoMemory) {
        release_expression_tree(m.expression_root);
        return r;
      }
      if (r != 1 && r != -1) {
        release_expression_tree(m.expression_root);
        if (correct_and_restart(t, r) == kLeave) return kLeave;
        continue;
      }
      CountConditions(m.expression_root.get());
    }
    // Graph data and the sorted file came from the earlier selection, so both must be made again.
    m.graph_data_stale = 1;
    m.sorted_file_valid = 0;
    if (m.key_range_flag == 2) m.key_range_flag = 0;
    return 1;
  }
}

namespace {

constexpr int kScreenSelectField = 33;
constexpr int kHelpSelectField = 31;
constexpr int kScreenComparison = 120;
constexpr int kQuestionComparison = 6;
constexpr int kScreenMatchForm = 296;
constexpr int kQuestionMatchForm = 294;
constexpr int kScreenValueOrField = 124;
constexpr int kQuestionValueOrField = 7;
constexpr int kScreenTypeValue = 127;
constexpr int kEntryValue = 299;
constexpr int kScreenRangeFrame = 91;
constexpr int kScreenRangeLow = 125;
constexpr int kScreenRangeHigh = 126;
constexpr int kQuestionAnotherValue = 92;
constexpr int kScreenConditionDone = 131;
constexpr int kQuestionConditionDone = 8;
constexpr int kScreenConnector = 128;
constexpr int kQuestionConnector = 9;
constexpr int kKeywordWhere = 105;
constexpr int kAnswerRange = 6;
constexpr int kAnswerList = 7;
// Match form 2 has no name here: it writes the text without stars and is the default in the
// dialog.
constexpr int kMatchBegins = 0;
constexpr int kMatchContains = 1;
constexpr int kMatchEnds = 3;

// Indexed by the answer, 0 to 7. Answers 6 and 7, range and list, write the same keyword as answer
// 0; the parser later finds a range or a list by the values that follow.
constexpr int kComparisonOfAnswer[8] = {17, 33, 21, 26, 20, 36, 17, 17};

// A value typed on the entry screen (asked again while empty): 1 or -15.
int TypedValue(design_state& s, int screen, std::string* value) {
  // Trailing blanks are removed first, so an entry of blanks alone counts as empty and the
  // question comes back.
  for (;;) {
    s.p.display->show_screen(screen);
    if (s.prompts.ask_text(kEntryValue, -1, false, value) != 1) return kLeave;
    while (!value->empty() && value->back() == ' ') value->pop_back();
    if (!value->empty()) return 1;
  }
}

// A typed value written into the statement: a text quoted, with its match
// form's stars; anything else as typed.
void WriteValue(statement_text& t, const std::string& value, bool text, int match) {
  // With the text AB, begins gives AB*, ends gives *AB and contains gives *AB*. Numbers and dates
  // go in without quotes, since the parser would read a quoted value as text.
  if (!text) {
    append_piece(t, value, true);
    return;
  }
  std::string shaped = value;
  if (match == kMatchBegins || match == kMatchContains) shaped += "*";
  if (match == kMatchContains || match == kMatchEnds) shaped = "*" + shaped;
  append_quoted_piece(t, shaped, true);
}

// One condition of the dialog from its field on: 1 written, -15 back to
// the step before, -10.
int DialogCondition(statement_text& t) {
  design_state& s = t.s;
  rw_program& p = s.p;
  const int base = t.dialog_step;
  int step = 1;
  int answer = 0;
  int match = 2;
  bool text = false;
  bool date = false;
  for (;;) {
    // Pieces are tagged with the step that wrote them. Dropping those from this step on removes
    // what an earlier pass wrote, so going back leaves no duplicate text in the statement.
    t.dialog_step = base + step;
    drop_pieces_from_step(t);
    switch (step) {
      case 1: {
        p.display->show_screen(kScreenSelectField);
        choice_list fields;
        build_field_choices(t, kFieldsEvery, fields);
        const int r = fields.empty() ? kLeave : pick_field(t, fields, kPickFieldOneAtOccurrence, kHelpSelectField, true);
        if (r != 1) return r;
        // Kept in locals because the later steps still need the kind of the left field after other
        // fields have been picked.
        text = t.operand_value_class == kOperandText;
        date = t.operand_value_class == kOperandDate;
        step = 2;
        break;
      }
      case 2: {
        p.display->show_screen(kScreenComparison);
        if (p.display->screen_choice(kQuestionComparison, true) == kLeave) {
          step = 1;
          break;
        }
        // Limits the answer to the table's eight entries before it is used as an index.
        answer = std::clamp(p.display->answer_word(), 0, kAnswerList);
        match = 2;
        // Stars make sense for texts and for these three answers alone; the others go straight on
        // with form 2.
        if (text && (answer == 0 || answer == 5 || answer == kAnswerList)) {
          p.display->show_screen(kScreenMatchForm);
          // The break leaves the switch with step still 2, so the comparison is asked again.
          if (p.display->screen_choice(kQuestionMatchForm, true) == kLeave) break;
          match = p.display->answer_word();
        }
        append_keyword_piece(t, kComparisonOfAnswer[answer], true);
        step = answer == kAnswerRange ? 4 : answer == kAnswerList ? 5 : 3;
        break;
      }
      case 3: {
        p.display->show_screen(kScreenValueOrField);
        if (p.display->screen_choice(kQuestionValueOrField, true) == kLeave) {
          step = 2;
          break;
        }
        if (p.display->answer_word() == 0) {
          std::string value;
          // Leaving the entry stays at step 3 and repeats the choice between a value and a field.
          if (TypedValue(s, kScreenTypeValue, &value) == kLeave) break;
          WriteValue(t, value, text, match);
          return 1;
        }
        choice_list fields;
        build_field_choices(t, kFieldsSameClass, fields);
        if (date) {
          // The run date is offered for date fields with key 0, which puts it before entries of a
          // greater key. It also keeps the list from being empty when no other date field exists.
          choice_node run_date;
          run_date.order_key = 0;
          ordered_list_insert(fields, keyword_text(p, s.keywords, kKeywordRunDateToo), run_date);
        }
        const int r = fields.empty() ? kLeave : pick_field(t, fields, kPickFieldOne, kHelpSelectField, true);
        if (r == kNoMemory) return r;
        if (r == 1) return 1;
        break;
      }
      // Both ends are asked before either is written. Leaving the second screen therefore starts
      // again at the low value with nothing to undo.
      case 4: {
        std::string low;
        std::string high;
        p.display->show_screen(kScreenRangeFrame);
        if (TypedValue(s, kScreenRangeLow, &low) == kLeave) {
          step = 2;
          break;
        }
        p.display->show_screen(kScreenRangeFrame);
        if (TypedValue(s, kScreenRangeHigh, &high) == kLeave) break;
        WriteValue(t, low, text, 2);
        append_keyword_piece(t, kKeywordThrough, true);
        WriteValue(t, high, text, 2);
        return 1;
      }
      default: {  // a list of values
        std::string value;
        p.display->show_screen(kScreenRangeFrame);
        if (TypedValue(s, kScreenTypeValue, &value) == kLeave) {
          step = 2;
          break;
        }
        WriteValue(t, value, text, match);
        for (;;) {
          // At least one value is already written here, so leaving the question or the next entry
          // ends the list and keeps what was entered.
          if (ask_over_saved_area(p, kQuestionAnotherValue) == kLeave || p.display->answer_word() != 0) return 1;
          p.display->show_screen(kScreenRangeFrame);
          if (TypedValue(s, kScreenTypeValue, &value) == kLeave) return 1;
          WriteValue(t, value, text, match);
        }
      }
    }
  }
}

}  // namespace

int class0_dialog(statement_text& t) {
  design_state& s = t.s;
  rw_program& p = s.p;
  s.m.statement_class = kClassSelection;
  s.m.statement_keyword = kKeywordSelect;
  p.display->clear_screen();
  append_keyword_piece(t, kKeywordSelect, true);
  append_keyword_piece(t, kKeywordWhere, true);
  int condition = 0;
  int connector = -1;
  for (;;) {
    // Each condition has its own block of ten steps: the first uses 11 to 15 for its questions and
    // 19 for the one after it, the second 21 to 25 and 29. DialogCondition adds its step to this
    // base.
    t.dialog_step = 10 * (condition + 1);
    const int r = DialogCondition(t);
    if (r == kNoMemory) return r;
    if (r == kLeave) {
      if (condition == 0) return kLeave;
      // After leaving the second condition, the step below becomes 19 again. That drops the
      // connector written there and everything after it, but keeps the first condition.
      --condition;  // back to the question after the condition before
    }
    t.dialog_step = 10 * (condition + 1) + 9;
    drop_pieces_from_step(t);
    p.display->show_screen(kScreenConditionDone);
    // Leaving this question goes back into the same condition, whose pieces are dropped and asked
    // for anew.
    if (p.display->screen_choice(kQuestionConditionDone, true) == kLeave) continue;
    if (p.display->answer_word() == 1) {
      // The finished text goes through the same parser as a typed statement, so its checks and
      // corrections apply here as well.
      rewind_statement_lines(t);
      read_token(t);
      return parse_selection_statement(t);
    }
    // Asked once, then reused for the later conditions. The dialog writes no brackets, and the
    // parser refuses mixed connectors on one level.
    if (connector == -1) {
      p.display->show_screen(kScreenConnector);
      if (p.display->screen_choice(kQuestionConnector, true) == kLeave) continue;
      connector = p.display->answer_word() == 1 ? kConnectorOr : kConnectorAnd;
    }
    append_keyword_piece(t, connector, true);
    ++condition;
  }
}
