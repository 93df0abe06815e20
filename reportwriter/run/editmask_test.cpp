#include "reportwriter/run/editmask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

amount Value(long long n) { return make_amount(n < 0, static_cast<std::uint64_t>(n < 0 ? -n : n)); }

// The text of a mask over a blank destination.
std::string Text(const std::string& source, const char* mask) {
  std::string out(std::strlen(mask), ' ');
  format_text_by_mask(source.data(), static_cast<int>(source.size()), out.data(), mask);
  return out;
}

// A number through a mask (or none) on a blank line of 30 positions; the
// line up to its last non-blank.
std::string Number(long long value, int places, const char* mask, int display_width = 10,
                   int room = 30) {
  field_node f;
  f.decimal_places = static_cast<std::int16_t>(places);
  f.display_width = static_cast<std::int16_t>(display_width);
  std::string line(30, ' ');
  format_number_by_mask(Value(value), f, mask, line.data(), room);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

TEST(TextMask, EachPictureCharacter) {
  struct Case {
    std::string source;
    const char* mask;
    std::string expected;
  } cases[] = {
      {"1234567890", "(999) 999-9999", "(123) 456-7890"},
      // A keeps letters only, 9 digits only; the positions they refuse stay.
      {"X1B2", "AA-99", "X - 2"},
      {"ab12", "aa99", "ab12"},
      {"a-b?", "XXXX", "a-b?"},
      // $: a "0" before another "0" is blanked, a last "0" becomes "$".
      {"0012", "$$$$", " $12"},
      {"1000", "$$$$", "1  $"},
      // A source shorter than the mask reads as blanks past its end.
      {"AB", "XXXX", "AB"},
  };
  for (const Case& c : cases) {
    std::string out = Text(c.source, c.mask);
    out.erase(out.find_last_not_of(' ') + 1);
    EXPECT_EQ(out, c.expected) << c.mask << " over " << c.source;
  }
}

TEST(NumberMask, PictureCharactersWithAndWithoutDigits) {
  struct Case {
    long long value;
    int places;
    const char* mask;
    std::string expected;
  } cases[] = {
      {123450, 2, "999,999.99", "  1,234.50"},
      {123450, 2, "ZZZ,ZZ9.99", "001,234.50"},
      {1234, 2, "$$$,$$9.99", "    $12.34"},
      // The "$" takes the place of the group character it suppresses.
      {23456, 2, "$$$,$$9.99", "   $234.56"},
      {123456, 2, "$$$,$$9.99", " $1,234.56"},
      {500, 2, "***,**9.99", "*** **5.00"},
      // Zero keeps one digit before the point.
      {0, 2, "999.99", "  0.00"},
      // ":", "/" and "-" stand whether or not digits remain.
      {123199, 0, "99/99/99", "12/31/99"},
      {930, 0, "99:99", " 9:30"},
      {5, 0, "99-99", "  - 5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Number(c.value, c.places, c.mask), c.expected) << c.mask << " for " << c.value;
  }
}

TEST(NumberMask, RescalingToTheMaskTruncates) {
  EXPECT_EQ(Number(299, 2, "99.9"), " 2.9");
  // A mask without a point drops every place.
  EXPECT_EQ(Number(1299, 2, "9999"), "  12");
  // A mask with more places than the field fills them with zeros.
  EXPECT_EQ(Number(125, 1, "99.999"), "12.500");
}

TEST(NumberMask, NegativesPutTheSignJustRightOfTheOutput) {
  EXPECT_EQ(Number(-123450, 2, "999,999.99"), "  1,234.50-");
  EXPECT_EQ(Number(-500, 2, "ZZ9.99"), "005.00-");
  // Negative zero and a value truncated to zero show no sign.
  EXPECT_EQ(Number(0, 2, "99.99"), " 0.00");
  amount negative_zero = make_amount(true, 0);
  field_node f;
  f.decimal_places = 2;
  std::string line(8, ' ');
  format_number_by_mask(negative_zero, f, "99.99", line.data(), 8);
  EXPECT_EQ(line, " 0.00   ");
  EXPECT_EQ(Number(-9, 2, "999"), "  0");
}

TEST(NumberMask, AWiderNumberWidensTheOutputToTheRight) {
  // Seven digits and a point against a mask of five positions.
  EXPECT_EQ(Number(1234567, 2, "99.99"), "12345.67");
  // The mask keeps its place at the right end; the digits it lacks take "9".
  EXPECT_EQ(Number(123456789, 0, "ZZ,ZZ9"), "123456,789");
}

TEST(NumberMask, AFieldAtTheRightMarginKeepsItsSignOnTheLine) {
  // The field's output ends at the last position of the line: the sign and
  // the last digit stay, the output moves left by the one position.
  field_node f;
  f.decimal_places = 2;
  std::string line = "ab      ";
  const int used = format_number_by_mask(Value(-1234), f, "999.99", line.data() + 2, 6);
  EXPECT_EQ(used, 6);
  EXPECT_EQ(line, "ab12.34-");
  // A positive value of the same field fits as it is.
  line = "ab      ";
  format_number_by_mask(Value(1234), f, "999.99", line.data() + 2, 6);
  EXPECT_EQ(line, "ab 12.34");
  // A number widened past the line's end keeps its right end.
  line = "ab      ";
  format_number_by_mask(Value(123456789), f, "999.99", line.data() + 2, 6);
  EXPECT_EQ(line, "ab567.89");
}

TEST(NumberMask, WithoutAMaskThePlacesOfTheField) {
  EXPECT_EQ(Number(123450, 2, nullptr, 10), "   1234.50");
  EXPECT_EQ(Number(-5, 1, nullptr, 6), "   0.5-");
  EXPECT_EQ(Number(42, 0, nullptr, 4), "  42");
  // The field's own mask serves when the item has none.
  field_node f;
  f.decimal_places = 2;
  f.edit_mask = std::make_shared<std::string>("ZZ9.99");
  std::string line(6, ' ');
  format_number_by_mask(Value(725), f, nullptr, line.data(), 6);
  EXPECT_EQ(line, "007.25");
  line.assign(6, ' ');
  format_number_by_mask(Value(725), f, "9999.9", line.data(), 6);
  EXPECT_EQ(line, "   7.2");
}

TEST(NumberMask, TheConfiguredPointAndGroupCharacters) {
  NumberFormat saved = configured_number_format();
  configured_number_format().decimal_point = ',';
  configured_number_format().group_separator = '.';
  EXPECT_EQ(Number(123450, 2, "999.999,99"), "  1.234,50");
  configured_number_format() = saved;
}

TEST(DecimalText, PlacesSignAndWidth) {
  struct Case {
    long long value;
    int places;
    int width;
    std::string expected;
  } cases[] = {
      {-1250, 2, 8, "  -12.50"},
      {5, 2, 6, "  0.05"},
      {0, 0, 3, "  0"},
      {123456, 0, 2, "123456"},
      // A negative value that fills the width still gets its sign.
      {-1250, 2, 5, "-12.50"},
  };
  for (const Case& c : cases) {
    char out[32];
    const int n = amount_to_decimal_text(Value(c.value), c.places, out, c.width);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), c.expected) << c.value;
  }
  char out[32];
  const int n = amount_to_decimal_text(make_amount(true, 0), 1, out, 4);
  EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), " 0.0");
}

}  // namespace
