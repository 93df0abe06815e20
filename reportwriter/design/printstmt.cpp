/*
 * Turns a print statement, typed or put together by a dialog, into the layout lists of a columnar
 * report. Both ways meet in the parser, which sorts the named fields into columns, a break field
 * and fields to subtotal, settles where the output goes and hands the list to the automatic
 * layout. The layout first computes all column positions and only then writes the bands, because
 * heading, body and totals must stand in the same places. All of it works on the one report model
 * in the design state, whose former layout is released as soon as a print statement names anything
 * after its word.
 */
#include "reportwriter/design/printstmt.h"

#include <algorithm>
#include <cstring>

#include "reportwriter/design/keyword.h"
#include "reportwriter/design/layoutstmt.h"
#include "reportwriter/design/operands.h"
#include "reportwriter/design/sortstmt.h"
#include "reportwriter/design/syntaxerror.h"
#include "reportwriter/design/tokenizer.h"
#include "reportwriter/foundation/prompts.h"

namespace {

constexpr int kKeywordBreak = 38;
constexpr int kKeywordWith = 9;
constexpr int kKeywordSingle = 97;
constexpr int kKeywordRecords = 98;
constexpr int kHelpPrint = 48;
constexpr int kGapLimit = 5;

bool IsScreen(int destination) { return destination == kPrintToScreen; }

// Where the report goes and the page it is made for.
void PageSetUp(design_state& s, int code) {
  // Codes 51 and 94 are second words for the screen and the printer. The page widths set here hold
  // only while the old layout is kept; automatic_layout chooses page_width again, but needs
  // output_destination to be set by then.
  report_model& m = s.m;
  const int statement = code == 51 ? kPrintToScreen : code == 94 ? kPrintToPrinter : code;
  m.output_destination = static_cast<std::int16_t>(statement == kPrintToPrinter ? kOutputPrinter : statement);
  if (IsScreen(m.output_destination)) {
    m.page_width = static_cast<std::int16_t>(s.report_width);
    m.page_length = static_cast<std::int16_t>(s.screen_page_length);
  } else {
    m.page_width = m.printer.wide_width;
    m.page_length = m.printer.printer_page_length;
  }
}

// The line width is kept as one more than the characters in the line, hence the "- 1"; the rest is
// a division rounded up. A line_width of 133 on a page of 80 gives (132 + 79) / 80 = 2 lines, and
// 81 gives 1. A page width of zero or less gives 0 instead of a division by zero.
int PhysicalLines(int line_width, int page_width) {
  if (page_width <= 0 || line_width <= 1) return 0;
  return (line_width - 1 + page_width - 1) / page_width;
}

// The whole buffer is zeroed first, so nothing of a longer earlier title stays behind a shorter
// one.
void StoreTitle(report_model& m, int code, const std::string& token) {
  char* title = code == kTitleKeyword ? m.report_title : m.report_subtitle;
  std::memset(title, 0, kTitleBytes);
  token_text(token, title, kTitleBytes);
}

// A title inside a print statement: the next token is its text.
int TitleText(statement_text& t, int code) {
  const int r = next_token(t);
  if (r == kLeave) return kLeave;
  if (r != 1) return kLayoutSyntaxError;
  StoreTitle(t.s.m, code, t.token);
  return 1;
}

// A column of the automatic layout.
struct Column {
  field_node* field = nullptr;
  int name_length = 0;
  int value_width = 0;
  int name_indent = 0;
  int value_indent = 0;
  int width = 0;     // C
  int overhang = 0;  // O
  int position = 0;  // 0-based in the output line
  bool subtotal = false;
};

// One pass over the statement: 1, -10, -15, -16, or the syntax error.
int PrintOnce(statement_text& t, int code) {
  // A single left-to-right pass in which part only goes up, so each word is judged by where it
  // stands: BREAK, SINGLE, RECORDS and literals count only before the break field, while titles
  // are taken anywhere. A word out of place falls through to value_operand, which refuses it, and
  // that becomes the syntax error.
  design_state& s = t.s;
  report_model& m = s.m;
  s.p.leave_confirmation_flag = true;
  m.graph_data_stale = 1;
  int r = next_token(t);
  if (r == kLeave) return kLeave;
  if (r != 1) {
    // Only where the report goes changes; the layout stays.
    PageSetUp(s, code);
    m.body_line_count = static_cast<std::int16_t>(PhysicalLines(m.output_line_width, m.page_width));
    return 1;
  }
  // The token was read only to see whether anything follows; it goes back so that the loop meets
  // it as the first item. From here on the old layout and both titles are given up, even if the
  // statement then fails, so a separate title statement has to come after the print statement.
  unread_token(t);
  release_graph_items(m);
  release_footing_fields(m);
  release_layout(s.p, m);
  release_break_items(m);
  std::memset(m.report_title, 0, kTitleBytes);
  std::memset(m.report_subtitle, 0, kTitleBytes);
  bool single = false;
  std::vector<print_item> items;
  t.error_field_mode = 99;
  t.error_help_page = kHelpPrint;
  int part = 1;  // 1 columns, 2 the break field, 3 fields to subtotal
  for (;;) {
    r = next_token(t);
    if (r == kLeave) return kLeave;
    if (r != 1) break;
    const int keyword = token_keyword_code(t);
    // A second BREAK is not accepted here, since part has moved on, and ends as a syntax error. A
    // BREAK with nothing after it adds no item, and the report is made without a break.
    if (keyword == kKeywordBreak && part == 1) {
      part = 2;
      t.error_field_mode = kKeywordSingle;
      continue;
    }
    if (keyword == kTitleKeyword || keyword == kSubtitleKeyword) {
      r = TitleText(t, keyword);
      if (r != 1) return r;
      continue;
    }
    if (part == 1 && keyword == kKeywordSingle) {
      single = true;
      continue;
    }
    // WITH and SUBTOTAL are filler once the break field is known: "BREAK INV-VENDOR INV-GROSS"
    // gives the same items as the form with both words.
    if (part == 3 && (keyword == kKeywordWith || keyword == kTotalSubtotal)) continue;
    field_node* field = nullptr;
    // RECORDS becomes a literal of value 1, five digits wide and named by its own word, so that
    // totalling the column counts the records.
    if (part == 1 && keyword == kKeywordRecords) {
      field_node templ;
      templ.value_kind = kValueNumberLiteral;
      templ.length = templ.display_width = 5;
      templ.value = make_amount(false, 1);
      if (find_or_add_field(m, t.token, templ, 2, 0) != 1) return kNoMemory;
      // A quoted token has no keyword code, so a text that spells a keyword still arrives here as
      // a text.
      field = m.current_field;
    } else if (part == 1 && token_is_quoted(t)) {
      if (text_operand(t) != 1) return kNoMemory;
      field = m.current_field;
    } else if (part == 1 && token_is_number(t.token)) {
      if (number_operand(t, -1) != 1) return kLayoutSyntaxError;
      field = m.current_field;
    } else {
      r = value_operand(t);
      if (r == kNoMemory) return kNoMemory;
      if (r != 1) return kLayoutSyntaxError;
      field = m.current_field;
    }
    items.push_back({part, field});
    if (part == 2) {
      part = 3;
      t.error_field_mode = 1;
    }
  }
  // automatic_layout reads the last column without a check, so at least one item of kind 1 must
  // exist before it is called. Titles alone, or a break without columns, stop here with the
  // destination unchanged.
  if (std::none_of(items.begin(), items.end(), [](const print_item& i) { return i.kind == 1; })) {
    return kPrintNoFields;
  }
  PageSetUp(s, code);
  return automatic_layout(s, items, single);
}

}  // namespace

int class2_parse(statement_text& t) {
  const int code = t.s.m.statement_keyword;
  for (;;) {
    // Only a syntax error leads to another pass. correct_and_restart puts the tokenizer just
    // behind the keyword again, and PrintOnce starts with empty items, so nothing from the failed
    // pass is counted twice.
    const int r = PrintOnce(t, code);
    if (r == 1 || r == kNoMemory || r == kLeave || r == kPrintNoFields) return r;
    if (correct_and_restart(t, r) == kLeave) return kLeave;
  }
}

int title_statement(statement_text& t) {
  const int code = t.s.m.statement_keyword;
  const int r = next_token(t);
  // An end of statement and a leaving user are answered alike, and the stored title stays as it
  // was.
  if (r != 1) return kLeave;
  t.s.p.leave_confirmation_flag = true;
  StoreTitle(t.s.m, code, t.token);
  return 1;
}

int automatic_layout(design_state& s, const std::vector<print_item>& items, bool single_list) {
  report_model& m = s.m;
  field_node* break_field = nullptr;
  std::vector<Column> columns;
  for (const print_item& i : items) {
    if (i.kind == 2) break_field = i.field;
  }
  for (const print_item& i : items) {
    if (i.kind != 1) continue;
    Column c;
    c.field = i.field;
    // Fields are matched by pointer, so a field named twice is totalled in both columns, and a
    // field to subtotal that is not also a column has no effect. A single list totals every
    // column.
    c.subtotal = single_list || std::any_of(items.begin(), items.end(), [&](const print_item& o) {
                   return o.kind == 3 && o.field == i.field;
                 });
    c.name_length = static_cast<int>(std::strlen(i.field->name));
    c.value_width = i.field->display_width;
    const bool number = i.field->value_kind == kValueNumber || i.field->value_kind == kValueComputed;
    // A number gets one place after its value. A total's mark starts one place behind the value,
    // so "**" ends three places past it, which is the 1 + 2 counted here for a totalled number.
    const int extra = (number ? 1 : 0) + (c.subtotal && (break_field != nullptr || single_list) ? 2 : 0);
    if (c.name_length > c.value_width) {
      c.value_indent = (c.name_length - c.value_width) / 2;
    } else {
      c.name_indent = (c.value_width - c.name_length) / 2;
    }
    // With a name of 9, a value of 6 and an extra of 3, value_indent is 1, width is max(9, 7) = 9
    // and overhang is max(9, 10) - 9 = 1.
    c.width = std::max(c.name_indent + c.name_length, c.value_indent + c.value_width);
    c.overhang = std::max(c.name_indent + c.name_length, c.value_indent + c.value_width + extra) - c.width;
    columns.push_back(c);
  }
  const int n = static_cast<int>(columns.size());
  int total = 0;
  int largest_overhang = 0;
  for (int k = 0; k < n; ++k) {
    total += columns[static_cast<size_t>(k)].width;
    // The last column is left out because none follows it to run into; its overhang is added to
    // the line's total instead.
    if (k + 1 < n) largest_overhang = std::max(largest_overhang, columns[static_cast<size_t>(k)].overhang);
  }
  total += columns.back().overhang;

  // The page, and the gap: as even as the page allows, at most five
  // blanks, but never so little that a column runs into the next.
  int page = m.printer.narrow_width;
  if (IsScreen(m.output_destination)) {
    page = s.screen_column_limit;
  } else if ((n - 1) * (largest_overhang + 1) + total > m.printer.narrow_width) {
    page = m.printer.wide_width;
  }
  // The lower bound of 1 keeps the remainder taken below from dividing by zero.
  page = std::clamp(page, 1, kLayoutLineLimit);
  m.page_width = static_cast<std::int16_t>(page);
  int gap = n > 1 ? (page - total) / (n - 1) : 0;
  gap = std::min(gap, kGapLimit);
  // This must come after the cap of five, because the smallest gap wins over it. It also mends a
  // negative gap: page 80, total 90 and five columns give -2, which a largest overhang of 3 raises
  // to 4.
  if (n > 1) gap = std::max(gap, largest_overhang + 1);

  int position = 0;
  for (int k = 0; k < n; ++k) {
    Column& c = columns[static_cast<size_t>(k)];
    const int in_line = position % page;
    // Positions run on through the whole output line, and a multiple of page starts a physical
    // line. Columns 25 wide with a gap of 1 on a page of 80 land at 0, 26, 52 and then 80 instead
    // of 78. A column wider than the page stays where a line starts, as moving it would not help.
    if (in_line != 0 && in_line + c.width > page) position += page - in_line;
    c.position = position;
    position += c.width + (k + 1 < n ? gap : c.overhang);
  }
  // Columns past the widest output line are left out: no item may reach
  // beyond the line buffer.
  while (columns.size() > 1 && columns.back().position + columns.back().width + columns.back().overhang >
                                   kLayoutLineLimit) {
    columns.pop_back();
    position = columns.back().position + columns.back().width + columns.back().overhang;
  }
  // One more than the characters in the line, and never below the narrow width plus one unless the
  // line limit is smaller.
  const int line_width = std::min(std::max(position + 1, m.printer.narrow_width + 1), kLayoutLineLimit + 1);

  layout_builder b(s.p, m);
  // The builder counts columns from 1, the positions here from 0.
  auto at = [&](int column) { b.column = column + 1; };
  // Heading: the names, then the dashes under them.
  b.band = kBandHeading;
  for (const Column& c : columns) {
    at(c.position + c.name_indent);
    b.literal(c.field->name, 1);
  }
  at(0);
  b.add(kItemEndOfLine);
  for (const Column& c : columns) {
    at(c.position);
    b.literal("-", std::max(c.name_length, c.value_width));
  }
  at(0);
  b.add(kItemEndOfLine);
  // Body: the values.
  b.band = kBandBody;
  for (const Column& c : columns) {
    at(c.position + c.value_indent);
    b.add(kItemField).object = c.field;
  }
  at(0);
  b.add(kItemEndOfLine);
  const int width = line_width;
  m.output_line_width = static_cast<std::int16_t>(width);
  // A single list counts no body lines, though its body items are built as usual. The count must
  // be set before the subtotal band below, which derives its own lines from it.
  m.body_line_count = static_cast<std::int16_t>(single_list ? 0 : PhysicalLines(width, page));

  // Totals: under each totalled column a dash line and its total, marked
  // "*" in the subtotal band and "**" in the grand-total band.
  auto totals = [&](int band, const char* mark) {
    b.band = band;
    for (const Column& c : columns) {
      if (!c.subtotal) continue;
      at(c.position + c.value_indent);
      b.literal("-", c.value_width);
    }
    at(0);
    b.add(kItemEndOfLine);
    bool first = true;
    for (const Column& c : columns) {
      if (!c.subtotal) continue;
      at(c.position + c.value_indent);
      b.total_kind = band == kBandSubtotal ? kTotalSubtotal : kTotalTotal;
      b.total(c.field);
      // In a single list the first total carries no mark.
      if (!(single_list && first)) {
        at(c.position + c.value_indent + c.value_width + 1);
        b.literal(mark, 1);
      }
      first = false;
    }
    at(0);
    b.add(kItemEndOfLine);
  };
  const bool any_total = std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.subtotal; });
  if (break_field != nullptr) {
    b.band = kBandSubtotal;
    at(0);
    b.break_field(break_field);
    // The dash line and the total line each wrap as the body does, and one line more is counted: a
    // body of 2 lines gives 5. The break item must have been added just before, since
    // current_break is written through.
    b.current_break->band_lines = static_cast<std::int16_t>(single_list ? 1 : 2 * m.body_line_count + 1);
    if (any_total) totals(kBandSubtotal, "*");
    if (m.auto_sort_flag == 0) {
      b.finish_breaks(s.p.batch_flag);  // the break field becomes the sort key
    } else {
      // A sort statement decides the order; the report is made either
      // way, after the warning when the break field is not sorted on.
      b.pending_sort.clear();
      break_fields_sorted(s.p, m);
    }
  }
  // The grand total is a break item without a field. A break with no totalled column gets neither
  // totals nor this band.
  if (any_total && (break_field != nullptr || single_list)) {
    b.band = kBandGrandTotal;
    at(0);
    b.break_field(nullptr);
    totals(kBandGrandTotal, "**");
  }
  m.break_line_total = 0;
  for (const auto& brk : m.break_item_list) {
    // The sum ends at the first break item whose page_flag is not 1; items after it do not count,
    // whatever their flag.
    if (brk->page_flag != 1) break;
    m.break_line_total = static_cast<std::int16_t>(m.break_line_total + brk->band_lines);
  }
  b.allocate_line(width - 1);
  return 1;
}

namespace {

constexpr int kScreenPickColumns = 43;
constexpr int kHelpPickColumns = 32;
constexpr int kScreenBreakQuestion = 145;
constexpr int kQuestionBreak = 11;
constexpr int kScreenPickBreak = 44;
constexpr int kHelpPickBreak = 149;
constexpr int kScreenNoNumbers = 288;
constexpr int kScreenPickSubtotals = 46;
constexpr int kHelpPickSubtotals = 47;
constexpr int kScreenTitle = 147;
constexpr int kEntryTitle = 12;
constexpr int kScreenSubtitle = 148;
constexpr int kEntrySubtitle = 103;
constexpr int kFieldsNumbers = 1;

// A multiple pick that must mark one field at least: 1, -15, -10.
int PickSome(statement_text& t, int mode, int help) {
  rw_program& p = t.s.p;
  for (;;) {
    choice_list fields;
    build_field_choices(t, mode, fields);
    if (fields.empty()) return kLeave;
    const int r = pick_field(t, fields, kPickFieldsMany, help, true);
    if (r != 1) return r;
    // Confirming the list with nothing marked is not accepted: the step's pieces are dropped and
    // the list is built afresh. An empty list counts as leaving, so the loop cannot run without a
    // choice to make.
    if (!collect_picked_fields(fields, mode, -1).empty()) return 1;
    drop_pieces_from_step(t);
    p.display->show_screen(kScreenMarkOne);
    pause_for_key(p);
  }
}

}  // namespace

int class2_dialog(statement_text& t) {
  design_state& s = t.s;
  rw_program& p = s.p;
  const int code = s.m.statement_keyword;
  const bool printer = code == kPrintToPrinter || code == 94;
  int step = 1;
  // Each round drops the pieces of its step and later ones before writing anew, so going back
  // never leaves old words in the statement. Leaving goes from 2 to 1, 3 to 2, 4 to 3, 5 to 2 and
  // 6 to 5; only leaving step 1 ends the dialog.
  for (;;) {
    t.dialog_step = step;
    drop_pieces_from_step(t);
    int r = 1;
    switch (step) {
      case 1:
        p.display->show_screen(kScreenPickColumns);
        r = PickSome(t, kFieldsEvery, kHelpPickColumns);
        if (r != 1) return r;
        step = 2;
        break;
      case 2:
        p.display->show_screen(kScreenBreakQuestion);
        if (p.display->screen_choice(kQuestionBreak, true) == kLeave) {
          step = 1;
          break;
        }
        step = p.display->answer_word() == 0 ? 5 : 3;
        break;
      case 3: {
        append_keyword_piece(t, 38, true);
        p.display->show_screen(kScreenPickBreak);
        choice_list fields;
        build_field_choices(t, kFieldsEvery, fields);
        r = fields.empty() ? kLeave : pick_field(t, fields, kPickFieldOneAtOccurrence, kHelpPickBreak, true);
        if (r == kNoMemory) return r;
        if (r == kLeave) {
          step = 2;
          break;
        }
        append_keyword_piece(t, 9, true);
        step = 4;
        break;
      }
      case 4: {
        append_keyword_piece(t, kTotalSubtotal, true);
        choice_list numbers;
        build_field_choices(t, kFieldsNumbers, numbers);
        // Without numeric fields there is nothing to subtotal, so the user returns to the break
        // question, where the BREAK words already written are dropped.
        if (numbers.empty()) {
          p.display->show_screen(kScreenNoNumbers);
          pause_for_key(p);
          step = 2;
          break;
        }
        p.display->show_screen(kScreenPickSubtotals);
        r = PickSome(t, kFieldsNumbers, kHelpPickSubtotals);
        if (r == kNoMemory) return r;
        step = r == kLeave ? 3 : 5;
        break;
      }
      case 5:
      case 6: {
        // Titles are asked for printed output only; step 7 goes straight to the parse.
        if (!printer) {
          step = 7;
          break;
        }
        std::string text;
        p.display->show_screen(step == 5 ? kScreenTitle : kScreenSubtitle);
        r = s.prompts.ask_text(step == 5 ? kEntryTitle : kEntrySubtitle, -1, false, &text);
        if (r == kLeave) {
          step = step == 5 ? 2 : 5;
          break;
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        // An entry of blanks only is empty by now and writes no title words, so the title is
        // simply skipped.
        if (!text.empty()) {
          append_keyword_piece(t, step == 5 ? kTitleKeyword : kSubtitleKeyword, true);
          append_quoted_piece(t, text, true);
        }
        ++step;
        break;
      }
      default:
        // The written statement is read like a typed one: the keyword is consumed here, because
        // class2_parse expects to start behind it.
        rewind_statement_lines(t);
        read_token(t);
        return class2_parse(t);
    }
  }
}
