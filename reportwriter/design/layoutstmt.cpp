/*
 * Turns the words of a layout statement into the report model's lists of items, breaks, totals and
 * footing fields, starting from empty lists on each pass. LayoutOnce reads one token at a time and
 * treats it as a literal, a number, a keyword or a field; Keyword and PlaceValue then append items
 * through layout_builder, whose band, column, last item and current break carry the context from
 * token to token. finish_breaks must wait for the last token, because it needs all the pending
 * sort keys and line counts, and allocate_line must wait until the page width is settled.
 * parse_layout_statement repeats the pass after a correction, or hands the error back when it is
 * not interactive.
 */
#include "reportwriter/design/layoutstmt.h"

#include <algorithm>

#include "reportwriter/design/keyword.h"
#include "reportwriter/design/operands.h"
#include "reportwriter/design/sortstmt.h"
#include "reportwriter/design/tokenizer.h"
#include "reportwriter/foundation/prompts.h"

namespace {

constexpr int kPageLengthLimit = 999;
// Five digits hold the sum in ReadNumber to 99999, so it cannot overflow before the range check.
constexpr int kNumberDigitLimit = 5;

// Decides the default kind in total(). A date is not numeric here, so a date without a kind word
// keeps its value and is not summed.
bool IsNumericField(const field_node& f) {
  return f.value_kind == kValueNumber || f.value_kind == kValueComputed ||
         f.value_kind == kValueNumberLiteral;
}

// Amounts take 8 bytes, other values their length plus one. Dates follow the amounts for totals
// and footings, but a break's previous value passes false and keeps a date at its length plus one.
int BufferSize(const field_node& f, bool dates_too) {
  const bool amount_sized = f.value_kind == kValueNumber || f.value_kind == kValueComputed ||
                            (dates_too && f.value_kind == kValueDate);
  return amount_sized ? 8 : f.length + 1;
}

// The item kind alone tells what the object pointer refers to, so the two must be changed
// together. Literals, breaks and line controls give null, which is how the width and mask keywords
// refuse them.
field_node* ItemField(const layout_item* item) {
  if (item == nullptr) return nullptr;
  switch (item->item_kind) {
    case kItemField:
    case kItemSlice:
      return static_cast<field_node*>(item->object);
    case kItemTotal:
      return static_cast<total_item*>(item->object)->field;
    case kItemFooting:
      return static_cast<footing_field*>(item->object)->field;
    default:
      return nullptr;
  }
}

// The state of one pass of the layout statement besides the builder's.
struct Pass {
  int numbers = 0;  // numbers read in a row before a literal
  int repeat = 1;
  bool first_break = true;
  bool percent_seen = false;
  // Highest 1-based column reached, so the characters used are one less.
  int widest = 1;
};

// The next token as a whole number from low to high: 1, -15, or the syntax
// error.
int ReadNumber(statement_text& t, int low, int high, int* out) {
  const int r = next_token(t);
  if (r == kLeave) return kLeave;
  // The end of the statement also lands here, so a keyword that lacks its number is a syntax
  // error.
  if (r != 1 || t.token.empty() || t.token.size() > kNumberDigitLimit) return kLayoutSyntaxError;
  int n = 0;
  for (char c : t.token) {
    // Signs and decimal points fail here too, so a negative number never reaches the range check.
    if (c < '0' || c > '9') return kLayoutSyntaxError;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return kLayoutSyntaxError;
  *out = n;
  return 1;
}

// The field of a system value keyword (run date, time, page number, record
// count), found or added under the keyword's word.
field_node* SystemValue(statement_text& t, int code) {
  report_model& m = t.s.m;
  if (code == kKeywordRunDate || code == kKeywordRunDateToo) {
    return value_operand(t) == 1 ? m.current_field : nullptr;
  }
  field_node templ;
  switch (code) {
    case 62:
      templ.value_kind = kValueTime;
      templ.length = templ.display_width = 6;
      break;
    case 41:
      templ.value_kind = kValuePageNumber;
      templ.length = templ.display_width = 4;
      break;
    // The value is the amount 1, so adding it up over the records gives their count.
    default:  // 98, the count of records
      templ.value_kind = kValueNumberLiteral;
      templ.length = templ.display_width = 5;
      templ.value = make_amount(false, 1);
      break;
  }
  return find_or_add_field(m, t.token, templ, 2, 0) == 1 ? m.current_field : nullptr;
}

// A value placed by band: a field value, a total or a footing field.
int PlaceValue(layout_builder& b, field_node* field) {
  // Heading and body bands print the value itself, while the total bands attach it to a break and
  // the footing gives it a buffer of its own. The column moves on by the display width; a later
  // width or mask keyword corrects it.
  switch (b.band) {
    case kBandHeading:
    case kBandSubHeading:
    case kBandBody:
      b.add(kItemField).object = field;
      break;
    case kBandSubtotal:
    case kBandGrandTotal:
      // A total is stored in the list of the current break, so without a break it has nowhere to
      // go.
      if (b.current_break == nullptr) return kLayoutSyntaxError;
      b.total(field);
      break;
    case kBandFooting: {
      auto footing = std::make_unique<footing_field>();
      footing->field = field;
      footing->value_buffer.assign(static_cast<size_t>(BufferSize(*field, true)), '\0');
      // The raw pointer is taken before the move; the object stays at the same address once the
      // list owns it.
      b.add(kItemFooting).object = footing.get();
      b.m.footing_field_list.push_back(std::move(footing));
      break;
    }
    default:
      return kLayoutSyntaxError;
  }
  b.column += field->display_width;
  return 1;
}

// The slices of the wrapped columns still to print, one per column, at the
// end of a line.
void SliceWrappedColumns(layout_builder& b) {
  // A wrap of step 10 and count 3 leaves next_start 11 and remaining 2. The first line end adds a
  // slice starting at 11, the second one starting at 21, and the entry is then removed. The slice
  // takes its stored column, not the builder's, which still stands at the end of the old line.
  auto& list = b.m.repeat_column_list;
  for (auto& rc : list) {
    if (rc->remaining <= 0) continue;
    layout_item& slice = b.add(kItemSlice);
    slice.object = rc->field;
    slice.column = rc->column;
    slice.width = rc->step;
    slice.count = rc->next_start;
    rc->next_start = static_cast<std::int16_t>(rc->next_start + rc->step);
    --rc->remaining;
  }
  // Finished entries are erased after the loop, so the iteration above stays valid.
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& rc) { return rc->remaining <= 0; }),
             list.end());
}

// Slices not yet placed are given up at a new band, break or page, so they do not run into the
// lines of the next one.
void DropWrappedColumns(layout_builder& b) { release_repeat_columns(b.m); }

// One keyword of the layout: 1, -10, -15, or the syntax error.
int Keyword(statement_text& t, layout_builder& b, Pass& pass, int code) {
  report_model& m = t.s.m;
  int n = 0;
  int r = 0;
  auto enter_band = [&](int band) {
    DropWrappedColumns(b);
    b.band = band;
    b.total_kind = 0;
    b.column = 1;
  };
  switch (code) {
    case 48: case 93: case 29: case 103: case 79:
      return 1;
    case 22:
      enter_band(kBandHeading);
      return 1;
    case 126:
      enter_band(kBandSubHeading);
      return 1;
    case 12:
      enter_band(kBandBody);
      m.body_line_count = 1;
      return 1;
    case kTotalSubtotal:
      // The word has two uses: outside its band it opens the band, inside it picks the kind of the
      // next total.
      if (b.band == kBandSubtotal) {
        b.total_kind = kTotalSubtotal;
      } else {
        enter_band(kBandSubtotal);
      }
      return 1;
    case kTotalTotal:
      if (b.band == kBandGrandTotal) {
        // A percent kind already chosen is kept, so the percent word followed by this one still
        // gives a percent total.
        if (b.total_kind != kTotalPercent) b.total_kind = kTotalTotal;
        return 1;
      }
      // The closing lines must be flagged before break_field appends its item, since close_group
      // looks only at the tail of the list.
      if (b.band == kBandSubtotal) b.close_group();
      enter_band(kBandGrandTotal);
      // This band gets its break at once, with no field, so its totals have an owner.
      b.break_field(nullptr);
      return 1;
    case 125:
      enter_band(kBandFooting);
      m.footing_line_count = 1;
      return 1;
    case kTotalAverage: case kTotalPercent: case kTotalHours:
      b.total_kind = code;
      if (code == kTotalPercent) pass.percent_seen = true;
      return 1;
    case 38: {
      if (b.band != kBandSubHeading && b.band != kBandSubtotal) return kLayoutSyntaxError;
      DropWrappedColumns(b);
      r = next_token(t);
      if (r == kLeave) return kLeave;
      if (r != 1) return kLayoutSyntaxError;
      r = value_operand(t);
      // Kept apart from a syntax error, because parse_layout_statement offers a correction only
      // for the latter.
      if (r == kNoMemory) return kNoMemory;
      if (r != 1) return kLayoutSyntaxError;
      // The first break has no group before it to close.
      if (!pass.first_break) b.close_group();
      pass.first_break = false;
      b.break_field(m.current_field);
      b.column = 1;
      return 1;
    }
    case kKeywordRunDate: case kKeywordRunDateToo: case 62: case 41: case 98: {
      field_node* value = SystemValue(t, code);
      if (value == nullptr) return kNoMemory;
      // The record count can become a total, so it goes through the band rules; the other system
      // values are plain field items in whatever band is current.
      if (code == 98) return PlaceValue(b, value);
      b.add(kItemField).object = value;
      b.column += value->display_width;
      return 1;
    }
    case 40:
      b.add(kItemNewPage);
      DropWrappedColumns(b);
      b.count_lines(1);
      b.column = 1;
      return 1;
    case 55: {
      r = ReadNumber(t, 1, kLayoutLineLimit, &n);
      if (r != 1) return r;
      b.add(kItemSkipLines).count = static_cast<std::int16_t>(n);
      // Counts one line more than the number skipped: a skip of 2 adds 3.
      b.count_lines(n + 1);
      b.column = 1;
      return 1;
    }
    case 37:
      b.add(kItemEndOfLine);
      // The slices follow the end-of-line item, which puts them on the next line.
      SliceWrappedColumns(b);
      b.count_lines(1);
      b.column = 1;
      return 1;
    case 70:
      // Zero is refused because LayoutOnce takes a page width of 0 as not given; the page length
      // works the same way.
      r = ReadNumber(t, 1, kLayoutLineLimit, &n);
      if (r == 1) m.page_width = static_cast<std::int16_t>(n);
      return r;
    case 27:
      r = ReadNumber(t, 1, kPageLengthLimit, &n);
      if (r == 1) m.page_length = static_cast<std::int16_t>(n);
      return r;
    case 114:
      r = ReadNumber(t, 0, kLayoutLineLimit, &n);
      if (r == 1) m.layout_margin = static_cast<std::int16_t>(n);
      return r;
    case 102: {
      if (ItemField(b.item) == nullptr) return kLayoutSyntaxError;
      r = ReadNumber(t, 1, kLayoutLineLimit, &n);
      if (r != 1) return r;
      // Takes back the old width before adding the new one. A field of width 10 at column 1 leaves
      // the column at 11; a width of 12 moves it to 13.
      b.column -= item_width(*b.item);
      b.item->width = static_cast<std::int16_t>(n);
      b.column += n;
      return 1;
    }
    case 104: {
      if (ItemField(b.item) == nullptr) return kLayoutSyntaxError;
      r = next_token(t);
      if (r == kLeave) return kLeave;
      if (r != 1 || !token_is_quoted(t)) return kLayoutSyntaxError;
      char mask[kTokenLength + 1] = {};
      token_text(t.token, mask, sizeof mask);
      // Measured before the mask changes the width. A mask can widen the item but not narrow it:
      // an 11-character mask on a width of 12 leaves 12.
      const int before = item_width(*b.item);
      b.item->edit_mask = mask;
      const int after = std::max(before, static_cast<int>(b.item->edit_mask.size()));
      b.item->width = static_cast<std::int16_t>(after);
      b.column += after - before;
      return 1;
    }
    case 127: {
      field_node* field = ItemField(b.item);
      // Only a plain field can wrap; totals, footings and items already turned into slices are
      // refused.
      if (field == nullptr || b.item->item_kind != kItemField) return kLayoutSyntaxError;
      int step = 0;
      r = ReadNumber(t, 1, kLayoutLineLimit, &step);
      if (r != 1) return r;
      r = ReadNumber(t, 1, kLayoutLineLimit, &n);
      if (r != 1) return r;
      auto rc = std::make_unique<repeat_column>();
      // Steps back from the column after the item to its 0-based start: with width 25 and column
      // 26 this gives 0. It must come before the width is replaced by the step.
      rc->column = static_cast<std::int16_t>(b.column - 1 - item_width(*b.item));
      rc->step = static_cast<std::int16_t>(step);
      rc->next_start = static_cast<std::int16_t>(step + 1);
      rc->field = field;
      // The item itself becomes the first slice, starting at character 1, so one fewer is left for
      // later lines. A count of 1 adds none.
      rc->remaining = static_cast<std::int16_t>(n - 1);
      b.item->item_kind = kItemSlice;
      b.item->width = static_cast<std::int16_t>(step);
      b.item->count = 1;
      b.item->column = rc->column;
      m.repeat_column_list.push_back(std::move(rc));
      return 1;
    }
    case 61:
    case 118:
      if (b.item == nullptr) return kLayoutSyntaxError;
      (code == 61 ? b.item->flag_a : b.item->flag_b) = 1;
      return 1;
    case 73:
      // Ignored without an error unless the last item is a total, so an earlier total is not
      // changed by mistake.
      if (b.item != nullptr && b.item->item_kind == kItemTotal && b.current_total != nullptr) {
        b.current_total->reset = 1;
      }
      return 1;
    case 121:
      // Subtotal breaks added later inherit the cleared flag, and finish_breaks stops its line sum
      // at the first break without it.
      if (b.current_break != nullptr) b.current_break->page_flag = 0;
      return 1;
    default:
      return kLayoutSyntaxError;
  }
}

// One pass over the statement: 1, -10, -15, or the syntax error.
int LayoutOnce(statement_text& t) {
  design_state& s = t.s;
  report_model& m = s.m;
  rw_program& p = s.p;
  p.leave_confirmation_flag = true;
  // Frees what an earlier layout or a failed pass left, so a repeated pass does not add its items
  // twice.
  release_graph_items(m);
  release_footing_fields(m);
  release_layout(p, m);
  release_break_items(m);
  t.error_field_mode = 99;
  t.error_help_page = 0;
  m.page_width = m.page_length = m.layout_margin = 0;
  m.body_line_count = m.footing_line_count = m.break_line_total = 0;
  layout_builder b(p, m);
  Pass pass;
  for (;;) {
    // Taken before each token, so the end of a line is recorded before a line keyword sets the
    // column back to 1.
    pass.widest = std::max(pass.widest, b.column);
    if (b.column - 1 > kLayoutLineLimit) return kLayoutSyntaxError;  // past the widest line
    int r = next_token(t);
    if (r == kLeave) return kLeave;
    if (r != 1) break;
    // Tested before digits, so a quoted number is printed as text.
    if (token_is_quoted(t)) {
      char text[kTokenLength + 1] = {};
      token_text(t.token, text, sizeof text);
      const int length = static_cast<int>(std::string_view(text).size());
      const int count = pass.numbers == 2 ? pass.repeat : 1;
      // Checked before the item is made: 'AB' repeated 200 times needs 400 columns and is refused.
      if (b.column - 1 + length * count > kLayoutLineLimit) return kLayoutSyntaxError;
      b.literal(text, count);
      b.column += length * count;
      pass.numbers = 0;
      continue;
    }
    if (!t.token.empty() && t.token.front() >= '0' && t.token.front() <= '9') {
      // Puts the token back so that ReadNumber can read it with its digit and range checks.
      unread_token(t);
      int n = 0;
      r = ReadNumber(t, 1, kLayoutLineLimit, &n);
      if (r != 1) return r;
      // The first number is the column, the second the repeat count, and a third is an error. For
      // 1 40 '-' the text starts at column 1, repeats 40 times and leaves the column at 41.
      if (pass.numbers == 0) {
        b.column = n;
        pass.numbers = 1;
      } else if (pass.numbers == 1) {
        pass.repeat = n;
        pass.numbers = 2;
      } else {
        return kLayoutSyntaxError;
      }
      continue;
    }
    pass.numbers = 0;
    // Keywords are tried before fields, so a field that shares a keyword's name is read as the
    // keyword.
    const int code = token_keyword_code(t);
    if (code >= 0) {
      r = Keyword(t, b, pass, code);
      if (r != 1) return r;
      continue;
    }
    r = value_operand(t);
    if (r == kNoMemory) return kNoMemory;
    if (r != 1) return kLayoutSyntaxError;
    r = PlaceValue(b, m.current_field);
    if (r != 1) return r;
    // A kind word holds for one field: after an average of one field, the next gets the default
    // kind.
    b.total_kind = 0;
  }

  // Percent totals make the sorted file invalid even when the sort keys have not changed.
  if (pass.percent_seen) m.sorted_file_valid = 0;
  b.finish_breaks(p.batch_flag);
  m.output_destination = kOutputPrinter;
  const int used = pass.widest - 1;
  // With printer widths of 80 and 132, 94 used columns choose 132.
  if (m.page_width == 0) {
    m.page_width = used > m.printer.narrow_width ? m.printer.wide_width : m.printer.narrow_width;
  }
  // This also catches a chosen default that is too small, such as 200 used columns on a width of
  // 132.
  if (used > m.page_width) return kLayoutSyntaxError;  // items past the page's right edge
  if (m.page_length == 0) m.page_length = m.printer.printer_page_length;
  b.allocate_line(m.page_width);
  return 1;
}

void ReleaseLayoutLists(rw_program& p, report_model& m) {
  release_footing_fields(m);
  release_layout(p, m);
  release_break_items(m);
}

}  // namespace

int item_width(const layout_item& item) {
  if (item.width > 0) return item.width;
  const field_node* f = ItemField(&item);
  return f == nullptr ? 0 : f->display_width;
}

// Stores the column 0-based and does not advance it; callers do that. The new item becomes the
// target of the width, mask and flag keywords, and callers must set the object that its kind calls
// for.
layout_item& layout_builder::add(int kind) {
  auto node = std::make_unique<layout_item>();
  node->item_kind = static_cast<std::int16_t>(kind);
  node->band = static_cast<std::uint8_t>(band);
  node->column = static_cast<std::int16_t>(column - 1);
  node->count = 1;
  item = node.get();
  m.band_list.push_back(std::move(node));
  return *item;
}

layout_item& layout_builder::literal(std::string_view text, int count) {
  layout_item& it = add(kItemLiteral);
  it.literal = std::string(text);
  // A text of several characters is stored one wider than its length, so six characters give 7.
  // The builder's column moves by the text length, not by this width.
  it.width = static_cast<std::int16_t>(text.size() == 1 ? 1 : text.size() + 1);
  it.count = static_cast<std::int16_t>(count);
  return it;
}

// The field may be null only in the grand-total band, as the other bands size a buffer from it.
// The break list and the sort keys run in opposite orders: sub-headings A then B give breaks B, A
// and keys A, B, and so do subtotals B then A.
layout_item& layout_builder::break_field(field_node* field) {
  layout_item& it = add(kItemBreak);
  auto brk = std::make_unique<break_item>();
  brk->field = field;
  brk->band = static_cast<std::uint8_t>(band);
  break_item* made = brk.get();
  if (band == kBandGrandTotal) {
    brk->page_flag = 0;
    brk->band_lines = 0;
    m.break_item_list.push_back(std::move(brk));
  } else {
    brk->band_lines = 1;
    brk->sub_heading_lines = band == kBandSubHeading ? 1 : 0;
    brk->previous_value.assign(static_cast<size_t>(BufferSize(*field, false)), '\0');
    if (band == kBandSubHeading) {
      m.break_item_list.insert(m.break_item_list.begin(), std::move(brk));
    } else {
      // The first break gets the flag; a later one copies its predecessor, so a cleared flag
      // carries on down the list.
      brk->page_flag = m.break_item_list.empty() ? 1 : m.break_item_list.back()->page_flag;
      m.break_item_list.push_back(std::move(brk));
    }
    // The break field must be sorted on: subtotal breaks first.
    const bool known = std::any_of(pending_sort.begin(), pending_sort.end(),
                                   [&](const sort_key& k) { return k.field == field; });
    // A field that breaks in both a sub-heading and a subtotal gets one key, in the place its
    // first use gave it.
    if (!known) {
      sort_key key{field, kSortAscending};
      if (band == kBandSubtotal) {
        pending_sort.insert(pending_sort.begin(), key);
      } else {
        pending_sort.push_back(key);
      }
    }
  }
  it.object = made;
  current_break = made;
  return it;
}

// Needs a current break, which PlaceValue checks first. Without a kind word a number becomes a
// subtotal or total by band; a text stays at kind 0 and gets a buffer to hold its value.
layout_item& layout_builder::total(field_node* field) {
  layout_item& it = add(kItemTotal);
  auto node = std::make_unique<total_item>();
  node->field = field;
  int kind = total_kind;
  if (kind == 0 && IsNumericField(*field)) kind = band == kBandSubtotal ? kTotalSubtotal : kTotalTotal;
  node->total_kind = static_cast<std::int16_t>(kind);
  if (kind == kTotalSubtotal || kind == kTotalTotal) link_total_to_condition(m, *node);
  if (kind == 0) node->value_buffer.assign(static_cast<size_t>(BufferSize(*field, true)), '\0');
  current_total = node.get();
  it.object = node.get();
  current_break->totals.push_back(std::move(node));
  return it;
}

// Heading and grand-total lines are not counted.
void layout_builder::count_lines(int n) {
  switch (band) {
    case kBandBody:
      m.body_line_count = static_cast<std::int16_t>(m.body_line_count + n);
      break;
    case kBandFooting:
      m.footing_line_count = static_cast<std::int16_t>(m.footing_line_count + n);
      break;
    case kBandSubtotal:
      if (current_break != nullptr) current_break->band_lines = static_cast<std::int16_t>(current_break->band_lines + n);
      break;
    case kBandSubHeading:
      if (current_break != nullptr) {
        current_break->sub_heading_lines = static_cast<std::int16_t>(current_break->sub_heading_lines + n);
      }
      break;
    default:
      break;
  }
}

// Walks back from the end over line controls only. After a total, an end of line and a skip, the
// last two are flagged and the walk stops at the total.
void layout_builder::close_group() {
  for (auto it = m.band_list.rbegin(); it != m.band_list.rend(); ++it) {
    if ((*it)->item_kind != kItemEndOfLine && (*it)->item_kind != kItemSkipLines) break;
    (*it)->flag_a = 1;
  }
}

// Run this once per build: it adds to the break line total and turns the sub-heading counts into
// running sums in place, so a second call would count them again.
void layout_builder::finish_breaks(bool batch) {
  if (!pending_sort.empty()) {
    if (m.auto_sort_flag != 0) {
      // A sort statement decides the order: its keys must hold the breaks.
      bool missing = false;
      for (const sort_key& k : pending_sort) {
        missing = missing || std::none_of(m.sort_key_list.begin(), m.sort_key_list.end(),
                                          [&](const auto& s) { return s->field == k.field; });
      }
      // The layout is accepted either way; a batch run skips the warning because it waits for a
      // key.
      if (missing && !batch) {
        p.display->show_screen(kScreenBreakNotSorted);
        pause_for_key(p);
      }
    } else {
      // Equal fields and directions in equal order leave the key list and the sorted file as they
      // are, so repeating a layout does not force a new sort.
      bool same = pending_sort.size() == m.sort_key_list.size();
      for (size_t i = 0; same && i < pending_sort.size(); ++i) {
        same = m.sort_key_list[i]->field == pending_sort[i].field &&
               m.sort_key_list[i]->direction == pending_sort[i].direction;
      }
      if (!same) {
        m.sort_key_list.clear();
        // The class is switched while the files of the keys are marked as used, then put back for
        // the statement being parsed.
        const std::int16_t kept_class = m.statement_class;
        m.statement_class = 3;
        for (const sort_key& k : pending_sort) {
          m.sort_key_list.push_back(std::make_unique<sort_key>(k));
          mark_file_used(p, m, k.field->owning_file);
        }
        m.statement_class = kept_class;
        m.sorted_file_valid = 0;
      }
    }
    pending_sort.clear();
  }
  for (const auto& brk : m.break_item_list) {
    if (brk->page_flag != 1) break;
    m.break_line_total = static_cast<std::int16_t>(m.break_line_total + brk->band_lines);
  }
  // Each break ends up with its own sub-heading lines plus those of the breaks before it: counts
  // of 1 and 2 become 1 and 3.
  int running = 0;
  for (const auto& brk : m.break_item_list) {
    running += brk->sub_heading_lines;
    brk->sub_heading_lines = static_cast<std::int16_t>(running);
  }
}

void layout_builder::allocate_line(int page_width) {
  m.output_line_width = static_cast<std::int16_t>(page_width + 1);
  m.output_line.assign(static_cast<size_t>(page_width + 1), ' ');
}

// Success, lack of memory and leaving end the loop. A syntax error goes back to the caller or,
// when interactive, to a correction, after which the whole statement is parsed again.
int parse_layout_statement(statement_text& t, int interactive) {
  for (;;) {
    const int r = LayoutOnce(t);
    if (r == 1 || r == kNoMemory || r == kLeave) return r;
    if (interactive == 0) {
      // The editor's text is reported by the editor; the query keeps no
      // half-built layout.
      ReleaseLayoutLists(t.s.p, t.s.m);
      return r;
    }
    if (correct_and_restart(t, r) == kLeave) {
      ReleaseLayoutLists(t.s.p, t.s.m);
      return kLeave;
    }
  }
}
