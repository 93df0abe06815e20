#include "reportwriter/design/selectstmt.h"

#include "reportwriter/design/keyword.h"
#include "reportwriter/design/operands.h"
#include "reportwriter/design/tokenizer.h"

namespace {

constexpr int kKeywordThrough = 65;
constexpr int kHelpSelection = 71;

bool IsComparison(int code) {
  switch (code) {
    case 17: case 33: case 21: case 26: case 20: case 36: case 92:
      return true;
    default:
      return false;
  }
}

bool IsOpening(const std::string& token) { return token == "(" || token == "["; }
bool IsClosing(const std::string& token) { return token == ")" || token == "]"; }

// The right operand of a condition, read from the current token against
// the left operand: 1 with m.current_field set, or a stop code.
int RightOperand(statement_text& t, const field_node& left) {
  report_model& m = t.s.m;
  if (!is_text_value(left) && !token_is_quoted(t) && token_is_number(t.token)) {
    if (is_date_value(left)) {
      field_node literal;
      const int r = date_literal(t, literal);
      return r == 1 ? 1 : kSelectUnexpectedWord;
    }
    const int r = number_operand(t, left.decimal_places);
    return r == 1 ? 1 : r == kScaledNumberBad ? kScaledNumberBad : kSelectUnexpectedWord;
  }
  if (token_is_quoted(t)) {
    if (!is_text_value(left)) return kSelectMixedKinds;
    return text_operand(t) == 1 ? 1 : kNoMemory;
  }
  const int r = value_operand(t);
  if (r == kNoMemory) return kNoMemory;
  if (r != 1) return kSelectUnexpectedWord;
  return same_value_family(left, *m.current_field) ? 1 : kSelectMixedKinds;
}

// Puts a node of the level in its place: the first child when the level
// has none yet, else the rest of the chain.
void Place(expression_node& level, std::unique_ptr<expression_node> node) {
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
int Condition(statement_text& t, expression_node& level, field_node* left, int* ended) {
  report_model& m = t.s.m;
  int r = next_token(t);
  if (r == kLeave) return kLeave;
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
  expression_node& placed = *condition;
  Place(level, std::move(condition));

  for (;;) {
    r = next_token(t);
    if (r == kLeave) return kLeave;
    if (r != 1) {
      *ended = 1;
      return 1;
    }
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
      placed.code = kCompareRange;
      placed.more_operands.push_back(m.current_field);
      continue;
    }
    if (code >= 0 && code != kKeywordRunDate && code != kKeywordRunDateToo) {
      unread_token(t);  // a connector, or a word the level answers
      return 1;
    }
    r = RightOperand(t, *left);
    if (r != 1) return r;
    placed.code = kCompareList;
    placed.more_operands.push_back(m.current_field);
  }
}

// The number of conditions under a node; fills the groups' counts.
int CountConditions(expression_node* node) {
  if (node == nullptr) return 0;
  if (node->kind == 0) return 1;
  node->count_first = static_cast<std::int16_t>(CountConditions(node->first_group.get()));
  node->count_rest = static_cast<std::int16_t>(CountConditions(node->rest.get()));
  return node->count_first + node->count_rest;
}

}  // namespace

std::unique_ptr<expression_node> new_expression_node() { return std::make_unique<expression_node>(); }

int parse_class0_expression(statement_text& t, expression_node& group) {
  report_model& m = t.s.m;
  expression_node* level = &group;  // where the chain of this bracket level goes on
  int connector = -1;
  bool joining = false;  // a connector was read: a condition or bracket must follow
  for (;;) {
    int r = next_token(t);
    if (r == -1 && joining) return kSelectUnexpectedWord;
    if (r != 1) return r;
    if (joining && IsClosing(t.token)) return kSelectUnexpectedWord;
    if (IsClosing(t.token)) return 1;
    if (IsOpening(t.token)) {
      if (level->first_group != nullptr && !joining) return kSelectUnexpectedWord;
      m.key_range_flag = 0;
      auto inner = new_expression_node();
      expression_node& nested = *inner;
      Place(*level, std::move(inner));
      r = parse_class0_expression(t, nested);
      if (r == -1) return kSelectBracketMissing;
      if (r != 1) return r;
      joining = false;
      continue;
    }
    const int code = token_keyword_code(t);
    if (code == kConnectorAnd || code == kConnectorOr) {
      if (code == kConnectorOr) m.key_range_flag = 0;
      if (level->first_group == nullptr || joining) return kSelectUnexpectedWord;
      joining = true;
      if (connector == -1) {
        connector = code;
        level->code = static_cast<std::int16_t>(code);
        level->kind = 1;
        if (level->rest == nullptr) continue;
      } else if (code != connector) {
        return kSelectMixedConnectors;
      }
      // A further connector: the rest so far and what follows become a
      // group of their own, so nothing placed before is overwritten.
      if (level->rest != nullptr) {
        auto chain = new_expression_node();
        chain->code = static_cast<std::int16_t>(connector);
        chain->first_group = std::move(level->rest);
        expression_node* next = chain.get();
        level->rest = std::move(chain);
        level = next;
      }
      continue;
    }
    if (token_is_quoted(t) || token_is_number(t.token)) return kSelectUnexpectedWord;
    r = value_operand(t);
    if (r == kNoMemory) return kNoMemory;
    if (r != 1) return kSelectUnexpectedWord;
    if (level->first_group != nullptr && !joining) return kSelectUnexpectedWord;
    int ended = 0;
    r = Condition(t, *level, m.current_field, &ended);
    if (r != 1) return r;
    joining = false;
    if (ended != 0) return -1;
  }
}

int parse_selection_statement(statement_text& t) {
  design_state& s = t.s;
  report_model& m = s.m;
  for (;;) {
    s.p.leave_confirmation_flag = true;
    release_expression_tree(m.expression_root);
    release_key_range(m);
    m.key_range_flag = 2;
    int r = next_token(t);
    if (r == kLeave) return kLeave;
    if (r == 1) {
      unread_token(t);
      m.expression_root = new_expression_node();
      t.error_field_mode = 99;
      t.error_help_page = kHelpSelection;
      r = parse_class0_expression(t, *m.expression_root);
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
    m.graph_data_stale = 1;
    m.sorted_file_valid = 0;
    if (m.key_range_flag == 2) m.key_range_flag = 0;
    return 1;
  }
}
