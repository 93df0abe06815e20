// Test support for the statement parsers: the vendor view of the statement
// tests with fields of chosen sizes, a statement given as text and parsed
// by the dispatcher's parser for its keyword, and the syntax error a bad
// statement shows (the user then leaves it with Escape).
#ifndef REPORTWRITER_DESIGN_PARSER_TEST_SUPPORT_H_
#define REPORTWRITER_DESIGN_PARSER_TEST_SUPPORT_H_

#include <string>

#include "reportwriter/design/statement_test_support.h"
#include "reportwriter/design/statements.h"
#include "reportwriter/design/tokenizer.h"
#include "reportwriter/foundation/rwconsole.h"

// A field of the view with its length and decimals.
inline DictionaryRecord SizedField(const std::string& name, int data_type, int length,
                                   int decimals = 0, char date_code = ' ') {
  DictionaryRecord r = Field(name, 1, data_type);
  r.record.replace(35, 4, Num(length, 4));
  r.record.replace(39, 2, Num(decimals, 2));
  r.record[44] = date_code;
  return r;
}

class ParserTest : public StatementTest {
 protected:
  // The fields the statement tests use: texts, numbers with and without
  // decimals, dates.
  void LoadFields() {
    LoadVendorView({SizedField("NAME", 0, 25), SizedField("CITY", 0, 15),
                    SizedField("AMOUNT", 1, 7, 2), SizedField("COUNT", 2, 5, 1),
                    SizedField("QTY", 2, 4), SizedField("DUE", 16, 6), SizedField("PAID", 16, 6),
                    SizedField("CODE", 12, 4),
                    SizedField("RATE", 2, 7, 2), SizedField("BIG", 2, 15, 3), SizedField("BIG2", 2, 10, 3)});
  }

  // Parses one statement as the statement line gives it: the parser's
  // result.
  int Parse(const std::string& text) {
    free_statement_lines(t_);
    append_piece(t_, text, false);
    rewind_statement_lines(t_);
    m_.statement_class = kClassNone;
    if (read_token(t_) != 1) return -99;
    keyword_node found;
    found.general = 1;
    if (keyword_find_or_add(s_.keywords, t_.token, found, kKeywordLookUp, kClassNone) != kKeywordFound) {
      return -98;
    }
    m_.statement_keyword = found.code;
    return parse_statement(t_, found.code);
  }

  // The syntax error a statement shows (the number of its message screen),
  // or 0; the user leaves the statement at the error.
  int ErrorOf(const std::string& text) {
    trace_.clear();
    display_->keys.push_back(kKeyEscape);
    const int r = Parse(text);
    display_->keys.clear();
    for (const std::string& e : trace_) {
      if (e.rfind("screen ", 0) == 0) return r == kLeave ? std::stoi(e.substr(7)) : -1000 - r;
    }
    return 0;
  }

  field_node* FieldNamed(const std::string& name) {
    for (const auto& f : m_.field_list) {
      if (name == f->name) return f.get();
    }
    return nullptr;
  }
};

#endif  // REPORTWRITER_DESIGN_PARSER_TEST_SUPPORT_H_
