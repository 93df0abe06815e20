/*
 * Turns the words of a computed-field statement into a node holding an operation, its operands and
 * a result, and sizes any result field the statement creates. The parser appends an empty node,
 * makes one pass over the tokens to fill it and drops it if the pass fails; the user may then
 * correct the text for another pass with a fresh node. Sizing runs at the end of a pass because it
 * needs both operands and the result. The menu dialog only collects the statement as pieces of
 * text, makes its keyword current and hands it to the same parser.
 */
#include "reportwriter/design/computestmt.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "reportwriter/design/keyword.h"
#include "reportwriter/design/operands.h"
#include "reportwriter/foundation/prompts.h"
#include "reportwriter/design/tokenizer.h"

namespace {

constexpr int kKeywordSize = 53;
constexpr int kKeywordRounded = 50;
constexpr int kKeywordTruncated = 68;
constexpr int kHelpComputed = 57;
constexpr int kExpectedResult = 96;
constexpr int kResultLimit = 20;
constexpr int kNameLimit = 20;
constexpr int kTextDataType = 12;
constexpr int kDateDataType = 16;
constexpr int kMeasuredByWidth = 26;  // data type whose length is its display width

// These words are skipped between operands without advancing the position, and may be left out.
// Codes 28, 66, 63 and 8 are those the dialog puts after the first value, 74 the one before the
// result name.
bool IsConnectingWord(int code) {
  return code == 28 || code == kComputeSubtractFrom || code == 63 || code == 8 || code == 74;
}

int Length(const field_node& f) { return f.data_type == kMeasuredByWidth ? f.display_width : f.length; }

// While given is false the other members mean nothing and the length is worked out from the
// operands.
struct Size {
  bool given = false;
  int digits = 0;    // before the point
  int decimals = 0;
};

// The digits of a SIZE number, or -1.
int SizeNumber(const std::string& token) {
  // At most four digits keeps n at 9999 or below, so neither n nor the sum made in ReadSize can
  // overflow an int.
  if (token.empty() || token.size() > 4) return -1;
  int n = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// SIZE n m, or SIZE n.m: 1, or an error number.
int ReadSize(statement_text& t, Size* size) {
  int r = next_token(t);
  if (r == kLeave) return kLeave;
  if (r != 1) return kComputeBadSize;
  int n = 0;
  int m = 0;
  // The decimal point is the configured one. A token with a point holds both numbers; without it a
  // second token must follow, so SIZE 5 alone is an error.
  const bool pair = t.token.find(configured_number_format().decimal_point) != std::string::npos;
  if (pair) {
    if (parse_size_pair(t, &n, &m) != 1) return kComputeBadSize;
  } else {
    n = SizeNumber(t.token);
    if (n < 0) return kComputeBadSize;
    r = next_token(t);
    if (r == kLeave) return kLeave;
    if (r != 1 || (m = SizeNumber(t.token)) < 0) return kComputeBadSize;
  }
  // Two of the 20 positions are held back, so at most 18 digits pass: SIZE 6 2 counts as 10, SIZE
  // 19 1 as 22 and fails.
  if (n + m + 2 > kResultLimit || n + m == 0) return kComputeBadSize;
  size->given = true;
  size->digits = n;
  size->decimals = m;
  return 1;
}

// A new computed field named by the token, typed after the operands.
field_node* NewResult(report_model& m, const std::string& name, const field_node* a,
                      const field_node* b, int code) {
  field_node templ;
  templ.value_kind = kValueComputed;
  templ.data_type = 1;
  if (code != kComputeMove && a != nullptr && b != nullptr && a->owning_file == b->owning_file) {
    templ.owning_file = a->owning_file;
  }
  const bool a_date = a != nullptr && is_date_value(*a);
  const bool b_date = b != nullptr && is_date_value(*b);
  // Text gets here only through MOVE, since the parser refuses text operands for the other
  // operations.
  if (a != nullptr && is_text_value(*a)) {
    templ.value_kind = kValueText;
    templ.data_type = kTextDataType;
  } else if (a_date != b_date) {
    // Exactly one date operand makes a date, as in ADD DUE TO 30; two dates leave a plain number.
    // MOVE has no second operand, so moving a date lands here too.
    templ.value_kind = kValueDate;
    templ.data_type = kDateDataType;
    templ.date_picture[0] = 'I';
  }
  if (find_or_add_field(m, name, templ, 0, 0) != 1) return nullptr;
  return m.current_field;
}

// The result's length, decimals and width, and the node's decimals.
void SizeResult(report_model& m, class1_node& node, bool new_result, const Size& size) {
  // Operand 1 and the result must be set, which ParseOnce checks before the call.
  field_node& r = *node.result;
  const field_node& a = *node.operand1;
  // MOVE has no second operand; letting b stand for a keeps the reads below off a null pointer.
  const field_node& b = node.code == kComputeMove ? a : *node.operand2;
  const int l1 = Length(a);
  const int l2 = Length(b);
  const int d1 = a.decimal_places;
  const int d2 = b.decimal_places;
  int length = r.length;
  int decimals = r.decimal_places;
  switch (node.code) {
    case kComputeAdd:
    case kComputeSubtract:
      node.decimal_shift = static_cast<std::int16_t>(d2 - d1);
      node.result_decimals = static_cast<std::int16_t>(std::max(d1, d2));
      // Whole digits come from the longer operand, decimals from the one with more. AMOUNT (7 with
      // 2) plus COUNT (5 with 1) gives 5 + 2 = 7, with a shift of 1 - 2 = -1.
      length = is_date_value(r) ? 8 : (l1 > l2 ? l1 - d1 : l2 - d2) + std::max(d1, d2);
      decimals = is_date_value(r) ? 0 : std::max(d1, d2);
      break;
    case kComputeMultiply:
      node.decimal_shift = 0;
      node.result_decimals = static_cast<std::int16_t>(d1 + d2);
      length = l1 + l2;
      decimals = d1 + d2;
      break;
    case kComputeDivide:
      node.decimal_shift = static_cast<std::int16_t>(d1 - d2);
      node.result_decimals = static_cast<std::int16_t>(std::max(d1, d2));
      // The dividend keeps its whole digits: AMOUNT (7 with 2) by QTY (4 with 0) gives 5 + 2 = 7,
      // with a shift of 2.
      length = l1 - d1 + std::max(d1, d2);
      decimals = std::max(d1, d2);
      break;
    case kComputeMove:
      node.decimal_shift = 0;
      node.result_decimals = static_cast<std::int16_t>(d1);
      if (is_text_value(a)) {
        // A text moved into a new field, or one too short for it, gets a
        // buffer that holds the whole text.
        if (new_result || r.length < l1) {
          r.length = static_cast<std::int16_t>(l1);
          r.display_width = static_cast<std::int16_t>(l1);
          r.text_buffer_size = static_cast<std::int16_t>(l1);
          // A new string is made instead of growing the old one, so another holder of the shared
          // pointer keeps the old text.
          r.text_value = std::make_shared<std::string>(static_cast<size_t>(l1), ' ');
        }
        return;
      }
      if (new_result) {
        r.length = static_cast<std::int16_t>(l1);
        r.decimal_places = static_cast<std::int16_t>(d1);
        r.display_width = static_cast<std::int16_t>(l1 + (d1 > 0 ? 1 : 0));
      }
      return;
    default:
      return;  // calculate: the node only holds its operands
  }
  // An existing result keeps its length, decimals and owner; up to here only the node was changed.
  if (!new_result) return;
  if (size.given) {
    length = size.digits + size.decimals;
    decimals = size.decimals;
    r.length = static_cast<std::int16_t>(length);
    r.decimal_places = static_cast<std::int16_t>(decimals);
    r.display_width = static_cast<std::int16_t>(length + (decimals > 0 ? 1 : 0));
  } else {
    // At most 20 characters, one of them the point: decimals beyond 2 go
    // first, then length.
    const int limit = decimals > 0 ? kResultLimit - 1 : kResultLimit;
    // With 25 characters and 6 decimals the limit is 19: four rounds lead to 21 with 2, and the
    // minimum below then cuts the length to 19.
    while (length > limit && decimals > 2) {
      --length;
      --decimals;
    }
    length = std::min(length, limit);
    decimals = std::min(decimals, length);
    // When an operand of type 1 brings decimals, the width gets no extra column: ADD AMOUNT TO
    // COUNT gives length 7 and width 7, MULTIPLY RATE BY COUNT 12 and 13.
    const bool numbers_with_point = (a.data_type == 1 && d1 > 0) || (b.data_type == 1 && d2 > 0);
    r.length = static_cast<std::int16_t>(length);
    r.decimal_places = static_cast<std::int16_t>(decimals);
    r.display_width = static_cast<std::int16_t>(length + (decimals > 0 && !numbers_with_point ? 1 : 0));
  }
  // The computed field belongs to the last file of the chain that one of
  // its operands comes from, so it is computed once that file is read.
  int owner = 0;
  // A later match replaces an earlier one: with files 3, 7, 5 in the chain and operands from 3 and
  // 5, the owner is 5. Without a match it is 0.
  for (const auto& f : m.file_chain) {
    const int id = f->file_id;
    if (id > 0 && (id == a.owning_file || id == b.owning_file || id == r.owning_file)) owner = id;
  }
  r.owning_file = static_cast<std::int16_t>(owner);
}

// One pass over the statement: -1, 1 (return_on_error: a foreign token is
// current), -10, -15, or an error number.
int ParseOnce(statement_text& t, class1_node& node, bool return_on_error, int* position) {
  report_model& m = t.s.m;
  node.code = m.statement_keyword;
  node.rounding = 1;
  bool new_result = false;
  bool result_position_done = false;
  Size size;
  int pos = 1;
  int r = 0;
  bool sizing = false;
  // The position advances only when an operand is accepted. After the loop, r tells whether the
  // statement may still have words left for the options.
  while (pos <= 3 && !sizing) {
    if (pos == 2 && node.code == kComputeMove) {
      ++pos;
      continue;
    }
    *position = pos;
    r = next_token(t);
    if (r == kLeave) return kLeave;
    if (r != 1) break;  // the statement ended: completion decides
    const int code = token_keyword_code(t);
    if (code == kKeywordSize) {
      sizing = true;
      break;
    }
    if (IsConnectingWord(code)) {
      if (code == kComputeSubtractFrom && node.code == kComputeSubtract) node.code = kComputeSubtractFrom;
      continue;
    }
    field_node* operand = nullptr;
    if (token_is_quoted(t)) {
      // The result check comes before the MOVE check, so GIVING 'X' in an ADD reports 54 and not
      // 53.
      if (pos == 3) return kComputeLiteralResult;
      if (node.code != kComputeMove) return kComputeTextNotMoved;
      if (text_operand(t) != 1) return kNoMemory;
      operand = m.current_field;
    } else if (token_is_number(t.token)) {
      if (pos == 3) return kComputeLiteralResult;
      r = number_operand(t, -1);
      if (r != 1) return kComputeUnexpectedWord;
      operand = m.current_field;
    } else if (pos == 3) {
      r = value_operand(t);
      if (r == kNoMemory) return kNoMemory;
      if (r == 1) {
        field_node& existing = *m.current_field;
        // The operands decide which existing field can take the result: one date calls for a date
        // field, two dates refuse one. MOVE is exempt from the first rule, and its null second
        // operand keeps it out of the second.
        const bool a_date = node.operand1 != nullptr && is_date_value(*node.operand1);
        const bool b_date = node.operand2 != nullptr && is_date_value(*node.operand2);
        if (node.code != kComputeMove && a_date != b_date && !is_date_value(existing)) {
          return kComputeDateResultNeeded;
        }
        if (a_date && b_date && is_date_value(existing)) return kComputeDatesGiveNoDate;
        if (is_text_value(existing) && existing.data_type != kTextDataType) return kComputeTextOperand;
        operand = &existing;
      } else if (r == kKeywordNotFound) {
        // The name is cut first, so the checks and the new field see the same 20 characters.
        // Blanks become hyphens in this copy, not in the token.
        std::string name = t.token.substr(0, kNameLimit);
        if (!is_new_field_name(name) || is_free_name(t, name) != 1) return kComputeBadName;
        operand = NewResult(m, name, node.operand1, node.operand2, node.code);
        if (operand == nullptr) return kNoMemory;
        new_result = true;
      } else {
        return kComputeUnexpectedWord;
      }
    } else {
      r = value_operand(t);
      if (r == kNoMemory) return kNoMemory;
      if (r != 1) return kComputeUnexpectedWord;
      if (node.code != kComputeMove && is_text_value(*m.current_field)) return kComputeTextOperand;
      operand = m.current_field;
    }
    // A new result name leaves r at kKeywordNotFound; without this reset the statement would count
    // as ended and a following SIZE or TRUNCATED would be ignored.
    r = 1;
    if (pos == 1) node.operand1 = operand;
    if (pos == 2) node.operand2 = operand;
    if (pos == 3) {
      node.result = operand;
      result_position_done = true;
    }
    ++pos;
  }
  *position = 4;

  // After the operands: SIZE, then ROUNDED or TRUNCATED.
  bool ended = r != 1;
  int foreign = 0;
  while (!ended) {
    if (!sizing) {
      r = next_token(t);
      if (r == kLeave) return kLeave;
      if (r != 1) break;
    }
    // If the operand loop stopped on SIZE, that token is already consumed, so the first round
    // handles it without reading another. Options may come in either order, and a repeated one
    // replaces the earlier.
    const int code = sizing ? kKeywordSize : token_keyword_code(t);
    sizing = false;
    if (code == kKeywordSize) {
      r = ReadSize(t, &size);
      if (r != 1) return r;
    } else if (code == kKeywordRounded) {
      node.rounding = 1;
    } else if (code == kKeywordTruncated) {
      node.rounding = 0;
    } else if (return_on_error) {
      foreign = 1;
      break;
    } else {
      return kComputeUnexpectedWord;
    }
  }

  // Completion.
  if (!result_position_done && node.operand2 != nullptr && node.operand2->value_kind == kValueComputed) {
    node.result = node.operand2;
  }
  if (node.operand1 == nullptr || node.result == nullptr ||
      (node.operand2 == nullptr && node.code != kComputeMove)) {
    return kComputeIncomplete;
  }
  if (size.given && !new_result) {
    // The size option sizes a new result only; an existing field keeps its own.
    size.given = false;
  }
  // SUBTRACT a FROM b keeps its operands in the order written: the run
  // takes operand 1 from operand 2, so the result is b - a, as with the
  // FROM left out.
  if (node.code == kComputeSubtractFrom) node.code = kComputeSubtract;
  SizeResult(m, node, new_result, size);
  // The statement changes the result's values, so a file sorted by that field no longer counts as
  // sorted.
  for (const auto& key : m.sort_key_list) {
    if (key->field == node.result) m.sorted_file_valid = 0;
  }
  m.graph_data_stale = 1;
  return foreign != 0 ? 1 : -1;
}

}  // namespace

bool is_new_field_name(std::string& name) {
  if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
  for (char& c : name) {
    // Replaced before the test, as a blank would fail it. A name refused further on keeps the
    // hyphens already put in.
    if (c == ' ') c = '-';
    const bool allowed = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '/' ||
                         c == '\\' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

int parse_class1_statement(statement_text& t, class1_list& list, bool return_on_error) {
  for (;;) {
    // The pop_back below releases this node, which holds only while nothing else is appended to
    // the list during the pass.
    class1_node* node = append_class1_node(list);
    // Set again in each round, because a failure at the result switches to another mode.
    t.error_field_mode = 1;
    t.error_help_page = kHelpComputed;
    int position = 1;
    const int r = ParseOnce(t, *node, return_on_error, &position);
    if (r == -1 || r == 1) return r;
    list.pop_back();
    if (r == kLeave || r == kNoMemory || return_on_error) return r;
    if (position == 3) t.error_field_mode = kExpectedResult;
    if (correct_and_restart(t, r) == kLeave) return kLeave;
  }
}

int computed_statement(statement_text& t) {
  const int r = parse_class1_statement(t, t.s.m.class1, false);
  // With return_on_error false the parser cannot answer 1, so -1 is the one success, and the menu
  // gets it as 1.
  if (r == -1) {
    t.s.p.leave_confirmation_flag = true;
    return 1;
  }
  return r;
}

namespace {

constexpr int kScreenComputedTitle = 109;
constexpr int kQuestionOperation = 104;
constexpr int kScreenOperand = 49;
constexpr int kEntryFirstValue = 3;
constexpr int kEntrySecondValue = 4;
constexpr int kScreenResult = 50;
constexpr int kEntryResult = 5;
constexpr int kScreenBadResultName = 51;
constexpr int kKeywordGiving = 74;

struct Operation {
  int code;
  int connecting_word;
};
// The answer of the operation screen is the index, so the order here must match the order of its
// choices.
constexpr Operation kOperations[4] = {
    {kComputeAdd, 28}, {kComputeSubtract, kComputeSubtractFrom}, {kComputeMultiply, 63}, {kComputeDivide, 8}};

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return text;
}

}  // namespace

int class1_dialog(statement_text& t) {
  design_state& s = t.s;
  rw_program& p = s.p;
  s.m.statement_class = kClassComputed;
  int step = 1;
  int operation = 0;
  for (;;) {
    t.dialog_step = step;
    drop_pieces_from_step(t);
    std::string value;
    switch (step) {
      case 1:
        p.display->clear_screen();
        p.display->show_screen(1);
        p.display->show_screen(kScreenComputedTitle);
        if (p.display->screen_choice(kQuestionOperation, true) == kLeave) return kLeave;
        // The clamp keeps the index inside the four entries of kOperations.
        operation = std::clamp(p.display->answer_word(), 0, 3);
        append_keyword_piece(t, kOperations[operation].code, true);
        step = 2;
        break;
      case 2:
      case 3:
        p.display->show_screen(kScreenOperand);
        // Leaving here goes back one step; only the first step leaves the dialog.
        if (s.prompts.ask_text(step == 2 ? kEntryFirstValue : kEntrySecondValue, -1, false, &value) != 1) {
          --step;
          break;
        }
        value = Trimmed(value);
        // The step is unchanged, so an empty answer brings the same question again.
        if (value.empty()) break;
        append_piece(t, value, true);
        if (step == 2) append_keyword_piece(t, kOperations[operation].connecting_word, true);
        ++step;
        break;
      case 4: {
        p.display->show_screen(kScreenResult);
        if (s.prompts.ask_text(kEntryResult, -1, false, &value) != 1) {
          step = 3;
          break;
        }
        value = Trimmed(value);
        for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (value.empty() || !is_new_field_name(value)) {
          p.display->show_screen(kScreenBadResultName);
          pause_for_key(p);
          break;
        }
        // Nothing is appended until the name has passed, so a bad name can repeat this step with
        // nothing to undo.
        append_keyword_piece(t, kKeywordGiving, true);
        append_piece(t, value, true);
        // The parser expects the keyword to be read already and its code in statement_keyword, so
        // the collected pieces are rewound and their first token is read here.
        rewind_statement_lines(t);
        read_token(t);
        s.m.statement_keyword = static_cast<std::int16_t>(kOperations[operation].code);
        return computed_statement(t);
      }
      default:
        return kLeave;
    }
  }
}
