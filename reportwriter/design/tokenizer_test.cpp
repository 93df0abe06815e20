/*
 * Checks how statement text is cut into tokens and how a token becomes a field node. The tests
 * share three objects of the base fixture: t_ holds the lines and the current token, m_ the field
 * list and current field, s_ the settings. Splitter tests append lines, rewind and then read;
 * literal tests skip the reader and set t_.token by hand. The second fixture loads a dictionary
 * view, so that names resolve to fields, and its results are read from m_.current_field, not from
 * the template.
 */
#include "reportwriter/design/tokenizer.h"

#include <gtest/gtest.h>

#include "reportwriter/design/dictview.h"
#include "reportwriter/design/statement_test_support.h"
#include "reportwriter/foundation/datetime.h"
#include "reportwriter/foundation/rwconsole.h"

namespace {

class TokenizerTest : public StatementTest {
 protected:
  // The tokens of a one-line dialog statement, joined by "|".
  std::string Tokens(const std::string& line, int statement_class = kClassNone) {
    // The class decides which filler words are dropped, so it is set before reading: IS vanishes
    // under kClassOutput but is a token under kClassSelection.
    m_.statement_class = static_cast<std::int16_t>(statement_class);
    free_statement_lines(t_);
    append_piece(t_, line, false);
    rewind_statement_lines(t_);
    std::string out;
    while (read_token(t_) == 1) out += (out.empty() ? "" : "|") + t_.token;
    return out;
  }
  // Makes the token the current one.
  void Token(const std::string& text) { t_.token = text; }

  // Turns an amount into a signed number for comparison. The cast fits the values here: 18 digits
  // stay below the 64-bit limit of about 9.2e18.
  static std::int64_t Value(const amount& a) {
    const auto magnitude = static_cast<std::int64_t>(amount_magnitude(a));
    return amount_is_negative(a) ? -magnitude : magnitude;
  }
};

TEST_F(TokenizerTest, TokensOfAStatementLine) {
  // Tokens are expected as t_.token holds them: words in upper case, quotes still in place and
  // doubled quotes still doubled.
  struct Case {
    const char* line;
    int statement_class;
    const char* tokens;
  } cases[] = {
      {"select amount, vendor.", kClassNone, "SELECT|AMOUNT|VENDOR|."},
      {"AMOUNT>=100", kClassNone, "AMOUNT>=100"},  // signs are no delimiters
      {"A+B", kClassNone, "A|+B"},                 // a plus sign ends a word and begins one
      {"VENDOR-NAME", kClassNone, "VENDOR-NAME"},
      {"1,234.56 .5 X", kClassNone, "1,234.56|.5|X"},
      {"(A)[B]", kClassNone, "(|A|)|[|B|]"},
      {"'it''s here' \"a, b.\"", kClassNone, "'it''s here'|\"a, b.\""},
      {"'never closed, at all", kClassNone, "'never closed, at all"},
      {"SORT X. MORE WORDS", kClassNone, "SORT|X|."},  // after the full stop: ignored
      {"PRINT AMOUNT IS TOTAL", kClassOutput, "PRINT|AMOUNT|TOTAL"},  // a filler word of the class
      {"SELECT AMOUNT IS 5", kClassSelection, "SELECT|AMOUNT|IS|5"},  // not a filler here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tokens(c.line, c.statement_class), c.tokens) << c.line;
  }
}

TEST_F(TokenizerTest, TheFullStopEndsTheStatementForNextToken) {
  append_piece(t_, "SORT X.", false);
  rewind_statement_lines(t_);
  EXPECT_EQ(next_token(t_), 1);
  EXPECT_EQ(next_token(t_), 1);
  EXPECT_EQ(t_.token, "X");
  // next_token reports the stop as an end, though read_token hands it out. It is still the last
  // token read, which is why unread_token can bring it back below.
  EXPECT_EQ(next_token(t_), -1);
  // The last token can be read again; then the dialog statement ends.
  unread_token(t_);
  EXPECT_EQ(read_token(t_), 1);
  EXPECT_EQ(t_.token, ".");
  EXPECT_EQ(read_token(t_), -1);
}

TEST_F(TokenizerTest, DialogPiecesAreReadAcrossLines) {
  append_piece(t_, "PRINT", false);
  append_piece(t_, std::string(70, 'Y'), false);  // a new source line
  rewind_statement_lines(t_);
  EXPECT_EQ(read_token(t_), 1);
  EXPECT_EQ(read_token(t_), 1);
  EXPECT_EQ(t_.token, std::string(70, 'Y'));
  EXPECT_EQ(t_.current_line, 1u);
  EXPECT_EQ(read_token(t_), -1);
}

TEST_F(TokenizerTest, ATypedStatementRunsOnToAFurtherLine) {
  // With this mode a statement without a full stop goes on with typed input, where the dialog
  // statement above just ended with -1. The keys are queued before a read runs out of text.
  s_.statement_source_mode = 2;
  append_piece(t_, "PRINT AMOUNT", false);
  rewind_statement_lines(t_);
  for (char c : std::string("VENDOR.")) display_->keys.push_back(c);
  display_->keys.push_back(kKeyEnter);
  std::string seen;
  while (next_token(t_) == 1) seen += t_.token + " ";
  EXPECT_EQ(seen, "PRINT AMOUNT VENDOR ");
  ASSERT_EQ(t_.lines.size(), 2u);
  EXPECT_EQ(t_.lines[1].source_line, 2);
  EXPECT_EQ(t_.lines[1].row, 17);
  EXPECT_EQ(t_.lines[1].column, 0);
  EXPECT_EQ(t_.lines[1].text, "VENDOR.");
  // Escape on the further line leaves.
  free_statement_lines(t_);
  append_piece(t_, "PRINT", false);
  rewind_statement_lines(t_);
  display_->keys.push_back(kKeyEscape);
  EXPECT_EQ(read_token(t_), 1);
  EXPECT_EQ(read_token(t_), kLeave);
}

TEST_F(TokenizerTest, NameTokensKeepTheirExtension) {
  struct Case {
    const char* line;
    int result;
    const char* token;
  } cases[] = {
      {"OUT.DAT", 1, "OUT.DAT"},
      {"out.dat more", 1, "out.dat"},  // no upper-casing
      {"OUT.", 1, "OUT"},               // the stop is consumed
      {" .", -1, ""},
  };
  for (const Case& c : cases) {
    free_statement_lines(t_);
    append_piece(t_, c.line, false);
    rewind_statement_lines(t_);
    // Cleared so that the row with result -1 is seen to leave the token empty, not to show an
    // earlier row's.
    t_.token.clear();
    EXPECT_EQ(read_name_token(t_), c.result) << c.line;
    EXPECT_EQ(t_.token, c.token) << c.line;
  }
  free_statement_lines(t_);
  append_piece(t_, "OUT. MORE", false);
  rewind_statement_lines(t_);
  ASSERT_EQ(read_name_token(t_), 1);
  // OUT took its stop with it, so MORE follows; a stop left behind would come back here as a
  // token.
  EXPECT_EQ(read_token(t_), 1);
  EXPECT_EQ(t_.token, "MORE");
}

TEST_F(TokenizerTest, NumberLiterals) {
  // Values are whole numbers without the point: 1,234.56 gives 123456 with 2 places. The length
  // counts digits and point but not commas or sign, so it is 7 there and 3 for -5.5.
  struct Case {
    const char* token;
    int result;
    std::int64_t value;
    int places;
    int length;
  } cases[] = {
      {"1,234.56", 1, 123456, 2, 7},
      {"12,3", 1, 123, 0, 3},
      {"-5.5", 1, -55, 1, 3},
      {"+7", 1, 7, 0, 1},
      {"999999999999999999", 1, 999999999999999999, 0, 18},  // the longest literal
      {"1.2.3", -16, 0, 0, 0},
      {"1.2,3", -16, 0, 0, 0},   // a digit group after the point
      {"--1", -16, 0, 0, 0},
      {"1-", 1, -1, 0, 1},       // the sign may stand anywhere once
      {"12A", -16, 0, 0, 0},
      {"12345678901234567890", -16, 0, 0, 0},  // 20 digits: refused, not wrapped
      {"1234567890123456789", -16, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Token(c.token);
    field_node f;
    EXPECT_EQ(number_literal(t_, f), c.result) << c.token;
    if (c.result != 1) continue;
    EXPECT_EQ(f.value_kind, kValueNumberLiteral);
    EXPECT_EQ(Value(f.value), c.value) << c.token;
    EXPECT_EQ(f.decimal_places, c.places) << c.token;
    EXPECT_EQ(f.length, c.length) << c.token;
    EXPECT_EQ(f.display_width, c.length) << c.token;
  }
}

TEST_F(TokenizerTest, ScaledNumbersAndSizePairs) {
  field_node f;
  Token("12.345");
  ASSERT_EQ(scaled_number_literal(t_, f, 2), 1);
  // Surplus decimals are cut, not rounded: 12.345 at two places is 1234, where rounding half up
  // would give 1235. Missing ones are filled with zeros, as 12 shows next.
  EXPECT_EQ(Value(f.value), 1234);
  EXPECT_EQ(f.decimal_places, 2);
  Token("12");
  ASSERT_EQ(scaled_number_literal(t_, f, 2), 1);
  EXPECT_EQ(Value(f.value), 1200);
  EXPECT_EQ(f.length, 4);
  Token("X");
  EXPECT_EQ(scaled_number_literal(t_, f, 2), kScaledNumberBad);
  Token("999999999999999999");
  EXPECT_EQ(scaled_number_literal(t_, f, 2), kScaledNumberBad);  // no room to scale

  int n = -1, m = -1;
  Token("12.2");
  ASSERT_EQ(parse_size_pair(t_, &n, &m), 1);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(m, 2);
  for (const char* bad : {"1.2.3", "1.2,0", "1A", "123456.1"}) {
    Token(bad);
    EXPECT_EQ(parse_size_pair(t_, &n, &m), -16) << bad;
  }
}

TEST_F(TokenizerTest, TextLiterals) {
  struct Case {
    const char* token;
    const char* text;
  } cases[] = {
      {"'ACME'", "ACME"},
      {"'O''NEIL'", "O'NEIL"},
      {"\"say \"\"hi\"\"\"", "say \"hi\""},
      {"'open to the end", "'open to the end"},  // not quoted at both ends: kept whole
  };
  for (const Case& c : cases) {
    Token(c.token);
    field_node f;
    std::string text;
    ASSERT_EQ(text_literal(t_, f, &text), 1);
    EXPECT_EQ(text, c.text) << c.token;
    EXPECT_EQ(f.value_kind, kValueTextLiteral);
    // The length is that of the finished text: 'O''NEIL' has nine characters as typed and six
    // here.
    EXPECT_EQ(f.length, static_cast<int>(text.size()));
  }
  // Found again by its text.
  Token("'ACME'");
  field_node f;
  std::string text;
  text_literal(t_, f, &text);
  // Flag 2 refuses neither a new nor a known text: the first call adds the node, the second must
  // return the same one. The list size of 1 also shows that text_literal itself adds nothing.
  ASSERT_EQ(find_or_add_field(m_, text, f, 2, 1), 1);
  field_node* first = m_.current_field;
  ASSERT_EQ(find_or_add_field(m_, text, f, 2, 1), 1);
  EXPECT_EQ(m_.current_field, first);
  EXPECT_EQ(m_.field_list.size(), 1u);
}

TEST_F(TokenizerTest, DateLiteralsReadTwoDigitYearsThroughTheWindow) {
  struct Case {
    const char* token;
    int month, day, year;
  } cases[] = {
      {"01/15/05", 1, 15, 2005},
      {"12/31/99", 12, 31, 1999},
      {"02/29/00", 2, 29, 2000},
  };
  // The row 02/29/00 also tests the century: 2000 had a 29 February, 1900 had none.
  for (const Case& c : cases) {
    Token(c.token);
    field_node f;
    ASSERT_EQ(date_literal(t_, f), 1) << c.token;
    amount expected;
    date_to_day_number(c.month, c.day, c.year, expected);
    // date_literal files the date in the model, so the result is the current field; its day number
    // must equal that of the four-digit year.
    EXPECT_EQ(Value(m_.current_field->value), Value(expected)) << c.token;
  }
}

// A view whose field MONTHLY repeats 5 times and GRID 3 x 4 times.
class ValueParserTest : public TokenizerTest {
 protected:
  void SetUp() override {
    TokenizerTest::SetUp();
    DictionaryRecord grid = Field("GRID", 1, 5);
    // GRID's two counts live apart: the first in the D record at offset 42, the second in the
    // extra fields. With 03 and 04 set, GRID#02#04 is in range and GRID#02#05 is not.
    grid.record.replace(42, 2, "03");
    grid.tails.d_extras.second_count = "04";
    LoadVendorView({Field("VENDOR-NAME", 1, 0), grid});
  }
};

TEST_F(ValueParserTest, FieldNamesWithOccurrences) {
  // Two refusals are told apart: a well-formed number above the count gives 36, as 09 does against
  // 5, while 00 or a malformed part gives -16.
  struct Case {
    const char* token;
    int result;
    int first, second;
  } cases[] = {
      {"VENDOR-NAME", 1, 0, 0},
      {"MONTHLY#03", 1, 3, 0},
      {"MONTHLY#05", 1, 5, 0},
      {"MONTHLY#09", kOccurrenceTooHigh, 0, 0},
      {"MONTHLY#00", -16, 0, 0},
      {"MONTHLY#0", -16, 0, 0},
      {"MONTHLY#-1", -16, 0, 0},
      {"MONTHLY#3", -16, 0, 0},
      {"MONTHLY#03X", -16, 0, 0},
      {"GRID#02#04", 1, 2, 4},
      {"GRID#02#05", kOccurrenceTooHigh, 0, 0},
      {"GRID#02#00", -16, 0, 0},
      {"NO-SUCH", -16, 0, 0},
  };
  for (const Case& c : cases) {
    field_node templ;
    EXPECT_EQ(parse_value(t_, c.token, templ), c.result) << c.token;
    if (c.result != 1) continue;
    ASSERT_NE(m_.current_field, nullptr);
    // The node's name keeps the occurrence part, so MONTHLY#03 and MONTHLY#05 are separate nodes
    // with their own indexes.
    EXPECT_STREQ(m_.current_field->name, c.token);
    EXPECT_EQ(m_.current_field->occurrence_index, c.first) << c.token;
    EXPECT_EQ(m_.current_field->second_occurrence_index, c.second) << c.token;
  }
  // A field named again is the same node.
  field_node templ;
  ASSERT_EQ(parse_value(t_, "MONTHLY#03", templ), 1);
  field_node* again = m_.current_field;
  const size_t count = m_.field_list.size();
  ASSERT_EQ(parse_value(t_, "MONTHLY#03", templ), 1);
  EXPECT_EQ(m_.current_field, again);
  EXPECT_EQ(m_.field_list.size(), count);
}

TEST_F(ValueParserTest, TheRunDateKeywordsGiveTheRunDate) {
  // Order 1 has to read the day first here: 15/01/2005 is 15 January. The expected value is built
  // with month, day, year, hence 1, 15.
  s_.config.date_order = 1;
  s_.run_date_text = "15/01/2005";
  for (const char* word : {"TODAY", "RUNDATE"}) {
    field_node templ;
    ASSERT_EQ(parse_value(t_, word, templ), 1) << word;
    const field_node& f = *m_.current_field;
    EXPECT_EQ(f.value_kind, kValueRunDate);
    EXPECT_EQ(f.length, 8);
    EXPECT_EQ(std::string(f.date_picture, 6), "D2M2Y2");
    amount expected;
    date_to_day_number(1, 15, 2005, expected);
    EXPECT_EQ(Value(f.value), Value(expected)) << word;
  }
}

TEST_F(ValueParserTest, FreeNamesAreNeitherKeywordsNorFields) {
  EXPECT_EQ(is_free_name(t_, "NET-PAY"), 1);
  // The lower-case spelling matches the view's VENDOR-NAME, so a new name cannot differ from a
  // field by case alone.
  EXPECT_EQ(is_free_name(t_, "vendor-name"), 0);
  EXPECT_EQ(is_free_name(t_, "SELECT"), 0);
  EXPECT_EQ(is_free_name(t_, "TODAY"), 0);
}

}  // namespace
