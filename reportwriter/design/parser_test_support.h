// Test support for the statement parsers: the vendor view of the statement
// tests with fields of chosen sizes, a statement given as text and parsed
// by the dispatcher's parser for its keyword, and the syntax error a bad
// statement shows (the user then leaves it with Escape).
#ifndef REPORTWRITER_DESIGN_PARSER_TEST_SUPPORT_H_
#define REPORTWRITER_DESIGN_PARSER_TEST_SUPPORT_H_

#include <string>

#include "reportwriter/design/layoutstmt.h"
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
    s_.statement_source_mode = 2;  // typed on the statement line
    free_statement_lines(t_);
    // Word by word, as the dialogs write it, so that long statements go on
    // over further lines.
    std::string word;
    char quote = 0;
    for (char c : text + " ") {
      if (quote == 0 && c == ' ') {
        if (!word.empty()) append_piece(t_, word, false);
        word.clear();
        continue;
      }
      if (c == '\'' || c == '"') quote = quote == 0 ? c : quote == c ? 0 : quote;
      word.push_back(c);
    }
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

  // The layout lists, one item a line: band, kind, column, count, width
  // and what it shows; then the break items and the sort keys.
  std::string LayoutDump() const {
    std::string out;
    for (const auto& i : m_.band_list) {
      out += "b" + std::to_string(i->band) + " k" + std::to_string(i->item_kind) + " @" +
             std::to_string(i->column) + " n" + std::to_string(i->count) + " w" + std::to_string(i->width);
      switch (i->item_kind) {
        case kItemLiteral: out += " '" + i->literal + "'"; break;
        case kItemField: case kItemSlice: out += " " + std::string(static_cast<field_node*>(i->object)->name); break;
        case kItemBreak: {
          const auto* b = static_cast<break_item*>(i->object);
          out += " break " + std::string(b->field != nullptr ? b->field->name : "(grand)");
          break;
        }
        case kItemTotal: {
          const auto* t = static_cast<total_item*>(i->object);
          out += " total " + std::string(t->field->name) + ":" + std::to_string(t->total_kind);
          break;
        }
        case kItemFooting: out += " footing " + std::string(static_cast<footing_field*>(i->object)->field->name); break;
        default: break;
      }
      if (i->flag_a != 0) out += " A";
      if (i->flag_b != 0) out += " B";
      if (!i->edit_mask.empty()) out += " mask " + i->edit_mask;
      out += "\n";
    }
    for (const auto& b : m_.break_item_list) {
      out += "break " + std::string(b->field != nullptr ? b->field->name : "(grand)") + " band " +
             std::to_string(b->band) + " page " + std::to_string(b->page_flag) + " lines " +
             std::to_string(b->band_lines) + " sub " + std::to_string(b->sub_heading_lines) + " totals " +
             std::to_string(b->totals.size()) + "\n";
    }
    out += "sort";
    for (const auto& k : m_.sort_key_list) out += " " + std::string(k->field->name) + "/" + std::to_string(k->direction);
    out += "\npage " + std::to_string(m_.page_width) + "x" + std::to_string(m_.page_length) + " body " +
           std::to_string(m_.body_line_count) + " footing " + std::to_string(m_.footing_line_count) + " breaks " +
           std::to_string(m_.break_line_total) + " line " + std::to_string(m_.output_line_width) + " to " +
           std::to_string(m_.output_destination) + "\n";
    return out;
  }

  field_node* FieldNamed(const std::string& name) {
    for (const auto& f : m_.field_list) {
      if (name == f->name) return f.get();
    }
    return nullptr;
  }
};

#endif  // REPORTWRITER_DESIGN_PARSER_TEST_SUPPORT_H_
