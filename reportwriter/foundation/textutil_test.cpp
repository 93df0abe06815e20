/*
 * Checks the text helpers against tables of cases: numbers to text and back, hex decoding,
 * trimming, comparing, character scans, delimited fields and the file-field test. A table test
 * feeds its rows through one loop and names the failing row in the message where the value alone
 * would not show it. Output buffers are mostly filled with '#' first, so that an assertion can
 * tell a byte the call wrote from one it left alone. The tests share no state and can run in any
 * order.
 */
#include "reportwriter/foundation/textutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(TextUtil, PaddedNumbersKeepTheirLowDigits) {
  struct Case {
    std::uint32_t value;
    int width;
    char fill;
    const char* expected;
  };
  // A number too wide for its field loses digits on the left, so 1991 in two places reads 91. Zero
  // still shows one digit, and a width of 0 writes nothing.
  const Case cases[] = {
      {7, 3, '0', "007"},   {1991, 2, ' ', "91"},   {0, 2, ' ', " 0"},
      {65535, 5, ' ', "65535"}, {42, 6, '*', "****42"}, {5, 0, ' ', ""},
  };
  for (const Case& c : cases) {
    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    // The table holds 32-bit values but the call takes 16 bits, so a row above 65535 would be cut
    // by this cast before the function saw it.
    unsigned_to_padded_text(static_cast<std::uint16_t>(c.value), buffer, c.width, c.fill);
    EXPECT_EQ(c.expected, std::string(buffer, static_cast<std::size_t>(c.width)));
    // The byte behind the field must still be '#': a caller can write a number into the middle of
    // a line, but has to carry the width itself.
    EXPECT_EQ('#', buffer[c.width]) << "no terminator";
  }
  // Ten digits for the largest 32-bit value, plus a zero byte on which the string comparison can
  // end.
  char buffer[11] = {};
  long_to_padded_text(4294967295u, buffer, 10, ' ');
  EXPECT_STREQ("4294967295", buffer);
  long_to_padded_text(1234567, buffer, 4, ' ');
  // Only four bytes are compared, because digits of the previous call may still follow them in the
  // buffer.
  EXPECT_EQ("4567", std::string(buffer, 4));
}

TEST(TextUtil, LeftAlignedNumbers) {
  struct UnsignedCase {
    std::uint16_t value;
    int maximum;
    const char* expected;
  };
  // Unlike the padded form, these calls must end the text with a NUL, or the '#' filling would
  // show up in the comparison. The maximum counts digits and again keeps the low ones: 65535 in
  // four is 5535.
  const UnsignedCase unsigned_cases[] = {
      {65535, 4, "5535"}, {65535, 9, "65535"}, {0, 3, "0"}, {12, 0, ""},
  };
  for (const UnsignedCase& c : unsigned_cases) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    unsigned_to_text(c.value, buffer, c.maximum);
    EXPECT_STREQ(c.expected, buffer);
  }

  struct IntCase {
    std::int16_t value;
    int width;
    const char* expected;
  };
  // The width counts digits only and the minus sign comes on top: -12345 in width 3 gives -345, so
  // a buffer needs width + 2 bytes with the NUL.
  const IntCase int_cases[] = {
      {-25, 5, "-25"}, {903, 4, "903"}, {-32768, 7, "-32768"},
      {12345, 4, "2345"}, {-12345, 3, "-345"}, {0, 4, "0"},
  };
  for (const IntCase& c : int_cases) {
    char buffer[10];
    std::memset(buffer, '#', sizeof buffer);
    int_to_text(c.value, buffer, c.width);
    EXPECT_STREQ(c.expected, buffer) << c.value;
  }
}

TEST(TextUtil, TextToIntegers) {
  struct Case {
    const char* text;
    int length;
    std::int16_t as_int;
    std::int32_t as_long;
  };
  // Leading blanks and tabs are skipped, one sign is taken, and the scan ends at the first
  // character that is no digit; without digits the answer is 0. The 16-bit form keeps the low 16
  // bits: 70000 - 65536 = 4464, and -2147483648 leaves 0.
  const Case cases[] = {
      {"  -12x", 6, -12, -12},
      {"+", 1, 0, 0},
      {"\t+7", 3, 7, 7},
      {"1234", 2, 12, 12},     // the length bounds the scan
      {"1234", 0, 0, 0},
      {"x12", 3, 0, 0},
      {"- 5", 3, 0, 0},        // the sign must touch the digits
      {"70000", 5, 4464, 70000},  // no overflow check: the 16-bit form wraps
      {"-2147483648", 11, 0, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.as_int, text_to_int(c.text, c.length)) << '"' << c.text << '"';
    EXPECT_EQ(c.as_long, text_to_long(c.text, c.length)) << '"' << c.text << '"';
  }
}

TEST(TextUtil, HexPairsBecomeBytes) {
  struct Case {
    const char* text;
    std::string expected;
  };
  // Expected strings carry explicit lengths because a decoded 00 would otherwise end them.
  // Decoding stops at the first character that is not hex, so the 45 behind the blank is not
  // reached.
  const Case cases[] = {
      {"1b45", std::string("\x1B\x45", 2)},
      {"1B4", std::string("\x1B", 1)},           // a lone digit is dropped
      {"0D0Ag", std::string("\x0D\x0A", 2)},
      {"1B00 45", std::string("\x1B\x00", 2)},   // 00 is a byte like any other
      {"", std::string()},
      {"zz", std::string()},
  };
  for (const Case& c : cases) {
    unsigned char out[8];
    std::memset(out, '#', sizeof out);
    const int n = hex_text_to_bytes(c.text, out);
    EXPECT_EQ(c.expected, std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n)))
        << c.text;
    // The closing zero is not part of the count n, so the output needs one byte more than the
    // number of pairs.
    EXPECT_EQ(0, out[n]) << "terminated";
  }
}

TEST(TextUtil, TrimTrailingBlanks) {
  struct Case {
    const char* field;  // the field's bytes, then the buffer's spare byte
    int length;
    std::string expected;  // the buffer afterwards, up to length + 1 bytes
  };
  // At most one byte changes: the one after the last nonblank becomes NUL and later blanks stay,
  // as in "AB  ", where only index 2 is overwritten.
  const Case cases[] = {
      {"AB  #", 4, std::string("AB\0 #", 5)},
      {"    #", 4, std::string("\0   #", 5)},
      {"ABCD#", 4, std::string("ABCD\0", 5)},   // the NUL lands past the field
      {"AB\0 #", 4, std::string("AB\0 #", 5)},  // a NUL met first: unchanged
      {" A  #", 4, std::string(" A\0 #", 5)},
      {"AB  #", 0, std::string("AB  #", 5)},
  };
  for (const Case& c : cases) {
    char buffer[5];
    // Copied by count, since a row may hold a NUL inside its five bytes.
    std::memcpy(buffer, c.field, 5);
    trim_trailing_blanks(buffer, c.length);
    EXPECT_EQ(c.expected, std::string(buffer, 5));
  }
}

TEST(TextUtil, ComparisonsAreUnsignedAndCaseBlindOnlyForAscii) {
  struct Case {
    std::string a, b;
    int bytes, nocase;
  };
  // The bracket row guards the case folding: clearing bit 0x20 in every byte would make [ (0x5B)
  // and { (0x7B) equal. In the row after it, signed characters would put 0x80 before 0x7F.
  const Case cases[] = {
      {"abc", "ABD", 1, -1},
      {"abc", "ABC", 1, 0},
      {"ABC", "abd", -1, -1},
      {"a[", "A{", 1, -1},                  // [ and { are not letters
      {"\x80", "\x7F", 1, 1},               // bytes compare unsigned
      {std::string("a\0b", 3), std::string("A\0c", 3), 1, -1},  // NUL is no end
      {"\x84", "\x8E", -1, -1},             // PC-set letters keep their case
      {"same", "same", 0, 0},
  };
  for (const Case& c : cases) {
    // One length serves both sides, so the two strings of a row must be equally long.
    const int n = static_cast<int>(c.a.size());
    EXPECT_EQ(c.bytes, compare_bytes(c.a.data(), c.b.data(), n)) << c.a << " " << c.b;
    EXPECT_EQ(c.nocase, compare_text_nocase(c.a.data(), c.b.data(), n)) << c.a << " " << c.b;
  }
  EXPECT_EQ(0, compare_bytes("abc", "abd", 2));
}

TEST(TextUtil, CaseAndCharacterScans) {
  char text[] = "mixed Case 9\x84z";
  text_to_upper(text);
  EXPECT_STREQ("MIXED CASE 9\x84Z", text);
  EXPECT_EQ('A', char_to_upper('a'));
  EXPECT_EQ('{', char_to_upper('{'));
  EXPECT_EQ('\x81', char_to_upper('\x81'));

  EXPECT_EQ(0, has_other_char("    ", 4, ' '));
  EXPECT_EQ(1, has_other_char("   x", 4, ' '));
  EXPECT_EQ(0, has_other_char("   x", 3, ' '));

  const char* path = "C:\\DATA\\QUERY.DAT";
  EXPECT_EQ(path + 7, find_last_char(path, '\\'));
  EXPECT_EQ(nullptr, find_last_char(path, '/'));
  // Here the helper differs from strrchr, which would return the address of the terminator.
  EXPECT_EQ(nullptr, find_last_char(path, '\0'));

  std::int16_t a = 3;
  std::int16_t b = -9;
  swap_ints(a, b);
  EXPECT_EQ(-9, a);
  EXPECT_EQ(3, b);
}

TEST(TextUtil, DelimitedFields) {
  struct Case {
    const char* line;
    const char* separator;
    int field;
    const char* expected;  // null: no such field (length 0)
  };
  // Fields count from 1. A comma in front of a field is skipped only when it is not the separator
  // itself, so "a,,c" still has an empty second field.
  const Case cases[] = {
      {"a,\"b,c\",d", ",", 1, "a"},
      {"a,\"b,c\",d", ",", 2, "b,c"},
      {"a,\"b,c\",d", ",", 3, "d"},
      {"a,\"b,c\",d", ",", 4, nullptr},
      {"a,\"b,c\",d", nullptr, 2, "b,c"},   // no separator given: a comma
      {"a,\"b,c\",d", "", 3, "d"},
      {"\"x;y\";z", ";", 1, "x;y"},
      {"\"x;y\";z", ";", 2, "z"},
      {"1\t,,2\t3", "\t", 2, "2"},          // commas skipped in front of a field
      {"1,\r\n2", ",", 2, "2"},             // so are CR and LF
      {"a,,c", ",", 2, ""},
      {"\"open,ended", ",", 1, "open,ended"},
      {"", ",", 1, nullptr},
      {"a\"b\"c", "\"", 2, "c"},            // a closing quote separates when it is the separator
  };
  for (const Case& c : cases) {
    const char* p = c.line;
    // No row expects -1, so a call that never sets the length is noticed.
    int length = -1;
    const int returned =
        delimited_field(&p, c.separator, static_cast<int>(std::strlen(c.line)), c.field, &length);
    EXPECT_EQ(returned, length);
    // A missing field and an empty one both come back with length 0, so the length alone does not
    // tell them apart.
    const std::string expected = c.expected ? c.expected : "";
    EXPECT_EQ(expected, std::string(p, static_cast<std::size_t>(length)))
        << '"' << c.line << "\" field " << c.field;
  }
  // The line length bounds the search.
  const char* line = "a,b,c";
  const char* p = line;
  int length = -1;
  // Three bytes cover "a,b": field 2 ends at the limit, and field 3 is missing although the string
  // goes on.
  delimited_field(&p, ",", 3, 2, &length);
  EXPECT_EQ("b", std::string(p, static_cast<std::size_t>(length)));
  p = line;
  delimited_field(&p, ",", 3, 3, &length);
  EXPECT_EQ(0, length);
}

TEST(TextUtil, FieldIsFileField) {
  struct Case {
    int owning_file, value_kind;
    char date_storage_code;
    int data_type, expected;
  };
  // With a nonzero owning file, kind 1 passes, kind 2 depends on the storage code and kind 0 on
  // the data type. The rows for kinds 3, 4 and 8 expect 0.
  const Case cases[] = {
      {3, 1, ' ', 8, 1},   {0, 1, ' ', 8, 0},   {3, 2, '1', 16, 1},
      {3, 2, '4', 16, 0},  {3, 0, ' ', 0, 1},   {3, 0, ' ', 12, 0},
      {3, 3, ' ', 1, 0},   {3, 4, ' ', 16, 0},  {3, 8, ' ', 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected,
              field_is_file_field(c.owning_file, c.value_kind, c.date_storage_code, c.data_type))
        << "file " << c.owning_file << " kind " << c.value_kind << " code "
        << c.date_storage_code << " type " << c.data_type;
  }
}

}  // namespace
