/*
 * Resolves a statement's current token to a keyword code or a value, and turns number and text
 * literals into fields. value_operand asks token_keyword_code first, so t.token must already be
 * read. After an error, correct_and_restart sets the statement back to just behind its keyword.
 */
#include "reportwriter/design/operands.h"

#include "reportwriter/design/keyword.h"
#include "reportwriter/design/syntaxerror.h"
#include "reportwriter/design/tokenizer.h"
#include "reportwriter/foundation/amount.h"

int token_keyword_code(statement_text& t) {
  if (t.token.empty() || token_is_quoted(t)) return -1;
  keyword_node found;
  found.general = 0;
  if (keyword_find_or_add(t.s.keywords, t.token, found, kKeywordLookUp, t.s.m.statement_class) !=
      kKeywordFound) {
    return -1;
  }
  return found.code;
}

// A keyword is refused unless it is one of the two run-date codes; -1, no keyword, goes on to
// parse_value.
int value_operand(statement_text& t) {
  const int code = token_keyword_code(t);
  if (code >= 0 && code != kKeywordRunDate && code != kKeywordRunDateToo) return kKeywordNotFound;
  field_node templ;
  return parse_value(t, t.token, templ);
}

// Judges by the first character alone, so "-ABC" passes too.
bool token_is_number(std::string_view token) {
  if (token.empty()) return false;
  const char c = token.front();
  return c == '+' || c == '-' || c == configured_number_format().decimal_point ||
         (c >= '0' && c <= '9');
}

int number_operand(statement_text& t, int decimals) {
  field_node literal;
  const int r = decimals >= 0 ? scaled_number_literal(t, literal, decimals) : number_literal(t, literal);
  if (r != 1) return r;
  // The amount's raw bytes are the key, with an explicit length because they may contain zeros.
  return find_or_add_field(
      t.s.m, std::string_view(reinterpret_cast<const char*>(literal.value.bytes), sizeof(amount)),
      literal, 2, 2);
}

int text_operand(statement_text& t) {
  field_node literal;
  std::string text;
  text_literal(t, literal, &text);
  return find_or_add_field(t.s.m, text, literal, 2, 1);
}

bool is_text_value(const field_node& f) {
  return f.value_kind == kValueText || f.value_kind == kValueTextLiteral;
}

bool same_value_family(const field_node& a, const field_node& b) {
  // Text pairs only with text; otherwise both must be dates or neither.
  if (is_text_value(a) || is_text_value(b)) return is_text_value(a) && is_text_value(b);
  return is_date_value(a) == is_date_value(b);
}

int correct_and_restart(statement_text& t, int error_number) {
  if (t.s.p.batch_flag) {
    // An unattended run has nobody to correct the statement: its message
    // is shown, the statement is dropped and the statements after it are
    // still taken, so one bad line never stops the run.
    t.s.p.display->show_screen(error_number);
    // With this set, CommonEnd does not seek to the statement file's end on kLeave, which would
    // skip the remaining statements.
    t.playback_continuous = true;
    return kLeave;
  }
  if (show_syntax_error(t, error_number) == kLeave) return kLeave;
  rewind_statement_lines(t);
  read_token(t);  // the statement's keyword
  return 1;
}
