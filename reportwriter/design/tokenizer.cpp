/*
 * Cuts statement lines into tokens and turns the tokens into field nodes, numbers, texts and
 * dates. Reading fetches a further line when the buffer is used up, so callers see one run of
 * tokens across lines. The statement text holds the shared state: the buffer, the current token
 * and the position of the next read; the literal parsers work on the token last read. Names are
 * resolved against the report model's field list first and then against the keywords and the
 * dictionary, and the model's current field is left pointing at the node found or added.
 */
#include "reportwriter/design/tokenizer.h"

#include <cctype>
#include <cstring>
#include <algorithm>
#include <vector>

#include "reportwriter/design/dictview.h"
#include "reportwriter/design/keyword.h"
#include "reportwriter/design/typedrecord.h"
#include "reportwriter/foundation/amount.h"
#include "reportwriter/foundation/datetime.h"
#include "reportwriter/foundation/recordindex.h"
#include "reportwriter/foundation/rwconsole.h"

namespace {

// Equals the 20 key characters plus six for the longest occurrence suffix, "#nn#nn".
constexpr int kFieldNameLength = 26;
constexpr int kFieldKeyLength = 20;

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\0'; }

// A plus sign ends a token but a minus sign does not: "A+B" gives "A" and "+B", while "A-B" stays
// whole.
bool IsDelimiter(char c) {
  switch (c) {
    case '.': case ';': case ' ': case ',': case '+': case '\0':
    case '\'': case '"': case '(': case '[': case ')': case ']':
      return true;
    default:
      return false;
  }
}

bool IsQuote(char c) { return c == '\'' || c == '"'; }
bool IsBracket(char c) { return c == '(' || c == '[' || c == ')' || c == ']'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The cast matters because toupper is undefined for negative values, which a plain char above 127
// may have.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

char DecimalPoint() { return configured_number_format().decimal_point; }
char DigitGroup() { return configured_number_format().group_separator; }

int BufferLength(const statement_text& t) { return static_cast<int>(t.buffer.size()); }

// Skips separators, fetching further lines at the end of the buffer: 1, or
// the fetch's result.
int SkipSeparators(statement_text& t) {
  for (;;) {
    // A negative position asks for a line first; used as it stands it would index in front of the
    // buffer.
    if (t.token_position < 0) {
      const int r = next_statement_line(t);
      if (r != 1) return r;
    }
    while (t.token_position < BufferLength(t) && IsSeparator(t.buffer[t.token_position])) {
      ++t.token_position;
    }
    if (t.token_position < BufferLength(t)) return 1;
    // The line just fetched may itself be blank, so the loop goes round again instead of returning
    // here.
    const int r = next_statement_line(t);
    if (r != 1) return r;
  }
}

// The answer depends on the current statement class, so that class must be set before tokens of
// the statement are read.
bool IsFillerWord(statement_text& t, const std::string& word) {
  keyword_node found;
  found.general = 0;
  if (keyword_find_or_add(t.s.keywords, word, found, kKeywordLookUp, t.s.m.statement_class) !=
      kKeywordFound) {
    return false;
  }
  return keyword_is_filler(found, t.s.m.statement_class);
}

// Gives -1 for a word the class does not know, so the code is read from the node only after a
// successful look-up.
int KeywordCodeInClass(statement_text& t, std::string_view word) {
  keyword_node found;
  found.general = 0;
  if (keyword_find_or_add(t.s.keywords, word, found, kKeywordLookUp, t.s.m.statement_class) !=
      kKeywordFound) {
    return -1;
  }
  return found.code;
}

// The occurrence part after a "#": exactly two digits, else -1.
int OccurrenceDigits(std::string_view name, size_t at) {
  // "07" gives 7. "00" gives 0, which parse_value refuses because occurrences count from 1.
  if (at + 2 > name.size() || !IsDigit(name[at]) || !IsDigit(name[at + 1])) return -1;
  return (name[at] - '0') * 10 + (name[at + 1] - '0');
}

void ClearTemplate(field_node& templ) { templ = field_node{}; }

}  // namespace

// Moves on to the next stored line, or reads a new one and stores it. Gives 1 with the buffer
// loaded and the position at 0, kLeave when the user leaves, and -1 when there is no further line.
int next_statement_line(statement_text& t) {
  design_state& s = t.s;
  // In source mode 1 nothing is ever read from the user: running out of stored lines is the end.
  // In other modes the stored lines are used up first.
  if (s.statement_source_mode == 1 || t.current_line + 1 < t.lines.size()) {
    if (t.current_line + 1 >= t.lines.size()) return -1;
    ++t.current_line;
    t.buffer = t.lines[t.current_line].text;
    t.token_position = 0;
    return 1;
  }
  // A statement typed or read on: one more line below it.
  int sources = 0;
  for (const auto& l : t.lines) sources = std::max(sources, l.source_line);
  if (sources >= 2 && !s.p.batch_flag && !s.m.stored_query_active) {
    scroll_rows_up(kStatementRow, kStatementLastRow);
  }
  statement_line_place place;
  place.row = kStatementLastRow;
  place.column = 0;
  place.length = kQueryLineLimit;
  place.fresh_line = true;
  place.help_page = t.error_help_page;
  const int r = read_statement_line(t, place, 0);
  if (r == kLeave) return kLeave;
  if (r != 1) return -1;
  // The new line is appended to the stored ones, so that the statement can be gone through again
  // from its lines; its source number follows the last one, starting at 1.
  query_text_line line;
  line.row = kStatementLastRow;
  line.column = 0;
  line.source_line = (t.lines.empty() ? 0 : t.lines.back().source_line) + 1;
  line.dialog_step = t.dialog_step;
  line.text = t.buffer;
  t.lines.push_back(std::move(line));
  t.current_line = t.lines.size() - 1;
  t.token_position = 0;
  return 1;
}

bool token_is_quoted(const statement_text& t) { return !t.token.empty() && IsQuote(t.token.front()); }

// Reads one token into the statement text, in upper case unless quoted, and passes over filler
// words. A full stop comes back as an ordinary token with result 1; next_token is the variant that
// turns it into an end.
int read_token(statement_text& t) {
  for (;;) {
    const int skipped = SkipSeparators(t);
    if (skipped != 1) return skipped;
    const std::string& b = t.buffer;
    const int length = BufferLength(t);
    int pos = t.token_position;
    t.token_start = pos;
    const char first = b[pos];
    const bool quoted = IsQuote(first);
    ++pos;
    // A stop followed by a digit starts a number, so ".5" is one token, while the stop in "A. B"
    // stands alone.
    const bool lone_stop = first == '.' && (pos >= length || !IsDigit(b[pos]));
    if (IsBracket(first) || (first == '.' && lone_stop)) {
      // A one-character token.
    } else if (quoted) {
      while (pos < length) {
        const char c = b[pos];
        if (IsQuote(c)) {
          // A doubled quote is text and not the end: 'IT''S' is read as one token, with both inner
          // quotes still in it. A text without a closing quote runs to the end of the line.
          if (pos + 1 < length && IsQuote(b[pos + 1])) {
            pos += 2;
            continue;
          }
          ++pos;  // the closing quote belongs to the token
          break;
        }
        ++pos;
      }
    } else {
      while (pos < length) {
        const char c = b[pos];
        // Must come before the delimiter test, which would cut numbers apart. With a point as
        // decimal sign, "12.5." gives "12.5" and then ".", because the last stop has no digit
        // after it.
        if ((c == DecimalPoint() || c == DigitGroup()) && pos + 1 < length && IsDigit(b[pos + 1])) {
          ++pos;
          continue;
        }
        if (IsDelimiter(c)) break;
        ++pos;
      }
    }
    // The position and the end cover the whole token even if the stored text is cut to
    // kTokenLength, so the cut-off rest is not read as a token of its own.
    t.token_position = pos;
    t.token_end = pos - 1;
    t.token = b.substr(static_cast<size_t>(t.token_start),
                       static_cast<size_t>(std::min(pos - t.token_start, kTokenLength)));
    if (t.token == ".") {
      // Text after the full stop on the same line is ignored.
      for (int i = pos; i < length; ++i) t.buffer[static_cast<size_t>(i)] = ' ';
      return 1;
    }
    if (!quoted) {
      for (char& c : t.token) c = Upper(c);
      // Quoted text skips this test, so a filler word in quotes is kept as a value.
      if (IsFillerWord(t, t.token)) continue;
    }
    return 1;
  }
}

int next_token(statement_text& t) {
  const int r = read_token(t);
  if (r == 1 && t.token == ".") return -1;
  return r;
}

// Goes back to the start of the last token so that the next read delivers it again. Filler words
// passed on the way to it are not read again.
void unread_token(statement_text& t) { t.token_position = t.token_start; }

// Reads a name that may contain one full stop, as in "CUST.NAME". Unlike read_token it keeps the
// case and does not drop filler words. A stop in first place is consumed and gives -1.
int read_name_token(statement_text& t) {
  const int skipped = SkipSeparators(t);
  if (skipped != 1) return skipped;
  const std::string& b = t.buffer;
  const int length = BufferLength(t);
  int pos = t.token_position;
  if (b[pos] == '.') {
    t.token_position = pos + 1;
    return -1;
  }
  t.token_start = pos;
  bool had_stop = false;
  while (pos < length) {
    const char c = b[pos];
    if (c == '.' && !had_stop) {
      had_stop = true;
      ++pos;
      continue;
    }
    // A second stop ends the name: "A.B.C" gives "A.B". If the first character is another
    // delimiter, such as "(", the token is empty and the position does not move, yet the result is
    // 1.
    if (IsDelimiter(c)) break;
    ++pos;
  }
  int end = pos;
  if (end > t.token_start && b[end - 1] == '.') --end;  // NAME. : the stop ends the statement
  t.token_position = pos;
  t.token_end = end - 1;
  t.token = b.substr(static_cast<size_t>(t.token_start),
                     static_cast<size_t>(std::min(end - t.token_start, kTokenLength)));
  return 1;
}

// --- Field look-up ----------------------------------------------------------

int find_or_add_field(report_model& m, std::string_view key, field_node& templ, int flag, int mode) {
  m.current_field = nullptr;
  for (const auto& node : m.field_list) {
    bool match = false;
    switch (mode) {
      case 0:
        match = std::string_view(node->name) == key;
        break;
      case 1:
        match = node->text_value != nullptr && *node->text_value == key;
        break;
      case 2:
        // Equal bytes are not enough, since "1.50" and "150" both hold 150; places and length tell
        // them apart. The size test keeps memcmp inside the key.
        match = node->value_kind == kValueNumberLiteral && key.size() >= sizeof(amount) &&
                std::memcmp(node->value.bytes, key.data(), sizeof(amount)) == 0 &&
                node->decimal_places == templ.decimal_places && node->length == templ.length;
        break;
      default:
        break;
    }
    // The occurrence numbers are part of the identity, so the template must carry them before the
    // call.
    if (!match || node->occurrence_index != templ.occurrence_index ||
        node->second_occurrence_index != templ.second_occurrence_index) {
      continue;
    }
    if (flag == 0) return kKeywordAmbiguous;
    templ = *node;
    m.current_field = node.get();
    return 1;
  }
  if (flag == 1) return kKeywordNotFound;
  m.current_field = new_field_node(m, key, templ, mode);
  return 1;
}

// Resolves a name in three steps: a field already in the list, then the run date keywords, then
// the dictionary. The first step makes a repeated name share its node and saves the dictionary
// read.
int parse_value(statement_text& t, std::string_view token, field_node& templ) {
  design_state& s = t.s;
  report_model& m = s.m;
  std::string name(token.substr(0, kFieldNameLength));
  templ.occurrence_index = 0;
  templ.second_occurrence_index = 0;
  const size_t hash = name.find('#');
  std::string plain = name;
  if (hash != std::string::npos) {
    plain = name.substr(0, hash);
    // "#nn" or "#nn#nn", two digits each, nothing after them.
    const int first = OccurrenceDigits(name, hash + 1);
    if (first < 1) return kKeywordNotFound;
    templ.occurrence_index = static_cast<std::int16_t>(first);
    // For "PAY#02#05" the first mark is at 3, so the second must be at 6 and the name must end at
    // 6 + 3 = 9.
    size_t after = hash + 3;
    if (after < name.size()) {
      if (name[after] != '#') return kKeywordNotFound;
      const int second = OccurrenceDigits(name, after + 1);
      if (second < 1 || after + 3 != name.size()) return kKeywordNotFound;
      templ.second_occurrence_index = static_cast<std::int16_t>(second);
    }
  }

  if (find_or_add_field(m, name, templ, 1, 0) == 1) {
    mark_file_used(s.p, m, m.current_field->owning_file);
    return 1;
  }

  const int code = KeywordCodeInClass(t, name);
  if (code == kKeywordRunDate || code == kKeywordRunDateToo) {
    field_node run_date;
    std::memcpy(run_date.name, name.data(), std::min(name.size(), sizeof run_date.name - 1));
    run_date.value_kind = kValueRunDate;
    run_date.data_type = 1;
    run_date.length = 8;
    run_date.display_width = 8;
    const char* picture = s.config.date_order == 1   ? "D2M2Y2"
                          : s.config.date_order == 2 ? "Y2M2D2"
                                                     : "M2D2Y2";
    std::memcpy(run_date.date_picture, picture, sizeof run_date.date_picture);
    // The run date text carries a four-digit year, so the century is kept.
    std::string digits;
    for (char c : s.run_date_text) {
      if (IsDigit(c)) digits.push_back(c);
    }
    int month = 0, day = 0, year = 0;
    // With eight digits "31122024" and date order 1 this gives day 31, month 12, year 2024. With
    // any other digit count day, month and year stay 0.
    if (digits.size() == 8) {
      auto number = [&](size_t at, size_t n) { return std::stoi(digits.substr(at, n)); };
      switch (s.config.date_order) {
        case 1: day = number(0, 2); month = number(2, 2); year = number(4, 4); break;
        case 2: year = number(0, 4); month = number(4, 2); day = number(6, 2); break;
        default: month = number(0, 2); day = number(2, 2); year = number(4, 4); break;
      }
    }
    date_to_day_number(month, day, full_year(year), run_date.value);
    templ = run_date;
    return find_or_add_field(m, name, templ, 0, 0);
  }

  // A field of the view: the fields work file by its first 20 characters.
  char key[kFieldEntryKeyBytes + 1] = {};
  // The key is taken from the name without its "#" suffix, since the dictionary holds a field once
  // for all its occurrences.
  std::memcpy(key, plain.data(), std::min<size_t>(plain.size(), kFieldKeyLength));
  std::uint32_t offset = 0;
  if (s.p.fields_work_handle <= 0 ||
      index_find(*s.p.dos, s.p.fields_work_handle, key, kFieldKeyLength, kFieldEntryKeyBytes,
                 kIndexExact, &offset) != kIndexFound) {
    return kKeywordNotFound;
  }
  typed_record_tails tails;
  char record[kTypedRecordBytes] = {};
  if (file_seek(*s.p.dos, s.p.dictionary_data_handle, offset, 0) < 0 ||
      typed_record_read(*s.p.dos, s.p.dictionary_data_handle, tails, record) != kTypedRecordRead ||
      record[0] != 'D') {
    internal_error(s.p, kPlaceFieldRecord, kIndexReadError);
  }
  // Kept aside because the template is filled anew from the dictionary record, and put back
  // afterwards.
  const std::int16_t first = templ.occurrence_index;
  const std::int16_t second = templ.second_occurrence_index;
  class1_node* value_list = nullptr;
  // Turns one item of a value list into a literal node, as a number if it reads as one and
  // otherwise as text. It uses a statement text of its own, so the caller's token and position
  // stay untouched. Flag 2 lets equal items share a node.
  auto read_item = [&](std::string_view item, int* result) -> field_node* {
    statement_text items(s);
    items.buffer = std::string(item);
    items.token = std::string(item);
    field_node value;
    int r = number_literal(items, value);
    if (r == 1) {
      r = find_or_add_field(m, std::string_view(reinterpret_cast<const char*>(value.value.bytes),
                                                sizeof(amount)),
                            value, 2, 2);
    } else {
      std::string text;
      text_literal(items, value, &text);
      r = find_or_add_field(m, text, value, 2, 1);
    }
    if (r != 1) {
      *result = r;
      return nullptr;
    }
    return m.current_field;
  };
  if (field_from_dictionary(m, record, tails, templ, &value_list, read_item) != 1) return kNoMemory;
  templ.occurrence_index = first;
  templ.second_occurrence_index = second;
  std::memset(templ.name, 0, sizeof templ.name);
  std::memcpy(templ.name, name.data(), std::min(name.size(), sizeof templ.name - 1));
  // Can only be tested once the record has supplied the limits: with 12 occurrences, "#13" is
  // refused. A name without a suffix has 0 here.
  if (first > templ.occurrences || second > templ.second_count) return kOccurrenceTooHigh;
  const int added = find_or_add_field(m, name, templ, 0, 0);
  if (added != 1) return added;
  // The list can be tied to its field only now: reading the items moved the current field, and the
  // field's own node exists only after the add above.
  if (value_list != nullptr) value_list->result = m.current_field;
  mark_file_used(s.p, m, m.current_field->owning_file);
  return 1;
}

// --- Literals ---------------------------------------------------------------

int number_literal(const statement_text& t, field_node& templ) {
  ClearTemplate(templ);
  templ.value_kind = kValueNumberLiteral;
  bool sign_seen = false;
  bool negative = false;
  bool point_seen = false;
  int digits = 0;
  std::uint64_t magnitude = 0;
  for (char c : t.token) {
    if (c == '+' || c == '-') {
      if (sign_seen) return kKeywordNotFound;
      sign_seen = true;
      negative = c == '-';
    } else if (c == DecimalPoint()) {
      if (point_seen) return kKeywordNotFound;
      point_seen = true;
      ++templ.length;
    } else if (c == DigitGroup()) {
      // Group separators belong to the whole part, so one behind the decimal point makes the token
      // no number.
      if (point_seen) return kKeywordNotFound;
    } else if (IsDigit(c)) {
      if (++digits > kLiteralDigitLimit) return kKeywordNotFound;
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
      ++templ.length;
      if (point_seen) ++templ.decimal_places;
    } else {
      return kKeywordNotFound;
    }
  }
  // Zero is never stored as negative, so "-0" and "0" have the same bytes and match in
  // find_or_add_field.
  templ.value = make_amount(negative && magnitude != 0, magnitude);
  templ.display_width = templ.length;
  return 1;
}

// Brings a number to a fixed count of decimal places. Surplus digits are cut off, not rounded:
// "1.239" with 2 decimals becomes 123.
int scaled_number_literal(const statement_text& t, field_node& templ, int decimals) {
  if (number_literal(t, templ) != 1) return kScaledNumberBad;
  bool negative = amount_is_negative(templ.value);
  std::uint64_t magnitude = amount_magnitude(templ.value);
  while (templ.decimal_places > decimals) {
    magnitude /= 10;
    --templ.decimal_places;
    --templ.length;
  }
  while (templ.decimal_places < decimals) {
    // Scaling up may not push the number past what an amount holds.
    if (magnitude > 922337203685477580ull) return kScaledNumberBad;
    magnitude *= 10;
    ++templ.decimal_places;
    ++templ.length;
  }
  // The sign is tested again because cutting can leave zero: "-0.004" with 2 decimals becomes
  // plain 0.
  templ.value = make_amount(negative && magnitude != 0, magnitude);
  return 1;
}

// Reads two whole numbers split by the decimal point: "12.3" gives 12 and 3. The second is no
// fraction, so "12.03" gives 3 as well. Signs are passed over.
int parse_size_pair(const statement_text& t, int* n, int* m) {
  *n = 0;
  *m = 0;
  bool point_seen = false;
  for (char c : t.token) {
    if (c == '+' || c == '-') continue;
    if (c == DecimalPoint()) {
      if (point_seen) return kKeywordNotFound;
      point_seen = true;
    } else if (c == DigitGroup()) {
      if (point_seen) return kKeywordNotFound;
    } else if (IsDigit(c)) {
      int& target = point_seen ? *m : *n;
      if (target > 9999) return kKeywordNotFound;  // no size has five digits
      target = target * 10 + (c - '0');
    } else {
      return kKeywordNotFound;
    }
  }
  return 1;
}

int text_literal(const statement_text& t, field_node& templ, std::string* text) {
  ClearTemplate(templ);
  templ.value_kind = kValueTextLiteral;
  templ.data_type = 0;
  const int length = static_cast<int>(t.token.size());
  const bool both = length >= 2 && IsQuote(t.token.front()) && IsQuote(t.token.back());
  // Room for the text and its end mark: 'ABC' with both quotes has 5 characters and needs 4, plain
  // ABC has 3 and also needs 4.
  const int size = both ? length - 1 : length + 1;
  std::vector<char> out(static_cast<size_t>(std::max(size, 1)), '\0');
  token_text(t.token, out.data(), static_cast<int>(out.size()));
  *text = std::string(out.data());
  templ.text_buffer_size = static_cast<std::int16_t>(size);
  templ.text_value = std::make_shared<std::string>(*text);
  templ.length = static_cast<std::int16_t>(text->size());
  return 1;
}

// Gives 1 if the name is neither a keyword nor a field of the view, and 0 if it is taken. Only the
// first 20 characters count, as in the fields' key, so longer names that differ later are the same
// here.
int is_free_name(statement_text& t, std::string_view name) {
  std::string word;
  for (size_t i = 0; i < name.size() && i < static_cast<size_t>(kFieldKeyLength); ++i) {
    word.push_back(Upper(name[i]));
  }
  const std::int16_t kept_class = t.s.m.statement_class;
  // The class is set aside for the look-ups and must be restored before leaving, as token reading
  // depends on it.
  t.s.m.statement_class = kClassNone;
  keyword_node found;
  found.general = 1;
  bool taken = keyword_find_or_add(t.s.keywords, word, found, kKeywordLookUp, kClassNone) == kKeywordFound;
  // The second look-up starts from a fresh node, without the general mark set for the first one
  // and without anything that look-up left behind.
  found = keyword_node{};
  taken = taken ||
          keyword_find_or_add(t.s.keywords, word, found, kKeywordLookUp, kClassNone) == kKeywordFound;
  t.s.m.statement_class = kept_class;
  if (!taken && t.s.p.fields_work_handle > 0) {
    char key[kFieldEntryKeyBytes + 1] = {};
    std::memcpy(key, word.data(), word.size());
    std::uint32_t offset = 0;
    taken = index_find(*t.s.p.dos, t.s.p.fields_work_handle, key, kFieldKeyLength,
                       kFieldEntryKeyBytes, kIndexExact, &offset) == kIndexFound;
  }
  return taken ? 0 : 1;
}

int date_literal(statement_text& t, field_node& templ) {
  ClearTemplate(templ);
  templ.value_kind = kValueNumberLiteral;
  templ.length = 8;
  templ.display_width = 8;
  // The callback builds its key when it is called, not here, so it uses the value the conversion
  // has put into the template by then. Equal dates share one node through flag 2.
  return token_to_date_value(t.token.c_str(), templ.data_type, templ.value, [&] {
    return find_or_add_field(t.s.m,
                             std::string_view(reinterpret_cast<const char*>(templ.value.bytes),
                                              sizeof(amount)),
                             templ, 2, 2);
  });
}
