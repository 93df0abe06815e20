// The stored number forms against bytes that other programs wrote: GnuCOBOL
// (packed, zoned in both sign conventions, big-endian and native binary),
// Free Pascal (the 6-byte real), Python's struct (IEEE) and Gnumeric (date
// serials); see testdata/README.md. The rest are published vectors.
#include "reportwriter/run/storedforms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reportwriter/foundation/datetime.h"
#include "reportwriter/foundation/dosfile_test_support.h"
#include "reportwriter/run/extract.h"
#include "reportwriter/run/fieldlocate.h"

namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/reportwriter/run/testdata/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const unsigned char* Bytes(const std::string& s, std::size_t at = 0) {
  return reinterpret_cast<const unsigned char*>(s.data()) + at;
}

long long Value(const amount& a) {
  const long long m = static_cast<long long>(amount_magnitude(a));
  return amount_is_negative(a) ? -m : m;
}

// The amount a field of that type, length and places makes of raw bytes in
// a file of that kind.
long long Extract(int type, int length, int places, const unsigned char* raw, int raw_length,
                  int kind = 25) {
  field_node f;
  f.data_type = static_cast<std::int16_t>(type);
  f.length = static_cast<std::int16_t>(length);
  f.decimal_places = static_cast<std::int16_t>(places);
  extract_field_value(f, raw, raw_length, kind);
  return Value(f.value);
}
long long Extract(int type, int length, int places, const std::string& raw, int kind = 25) {
  return Extract(type, length, places, Bytes(raw), static_cast<int>(raw.size()), kind);
}

// The values numbers.cob writes, one record each.
const long long kCobolValues[] = {0,       1,        -1,       120,
                                  -120,    12345,    -12345,   9999999,
                                  -9999999, 123456789012345678LL, -123456789012345678LL};

struct CobolField {
  const char* name;
  int offset;
  int type;
  int digits;
  bool is_signed;
};
// Offsets of numbers.cob's record; the widths come from our own width table,
// so that a wrong table entry shows as a wrong value.
const CobolField kCobolFields[] = {
    {"packed S9(5)", 0, 8, 5, true},    {"packed S9(6)", 3, 8, 6, true},
    {"packed 9(5)", 7, 8, 5, false},    {"zoned S9(3)", 10, 15, 3, true},
    {"zoned S9(7)", 13, 15, 7, true},   {"binary S9(5)", 20, 30, 5, true},
    {"binary S9(7)", 23, 30, 7, true},  {"binary S9(18)", 27, 30, 18, true},
    {"binary 9(5)", 35, 29, 5, false},  {"binary 9(8)", 38, 29, 8, false},
    {"binary 9(13)", 42, 29, 13, false}, {"comp-5 S9(7)", 48, 33, 7, true},
    {"comp-5 S9(18)", 52, 33, 18, true},
};

long long LowDigits(long long v, int digits, bool is_signed) {
  long long limit = 1;
  for (int i = 0; i < digits; ++i) limit *= 10;
  const long long magnitude = (v < 0 ? -v : v) % limit;
  return is_signed && v < 0 ? -magnitude : magnitude;
}

void CheckCobolFile(const std::string& name, int zoned_kind) {
  const std::string data = Fixture("storedforms/" + name);
  ASSERT_EQ(data.size(), 60u * std::size(kCobolValues));
  for (std::size_t r = 0; r < std::size(kCobolValues); ++r) {
    int next_offset_check = 0;
    for (const CobolField& c : kCobolFields) {
      field_node f;
      f.data_type = static_cast<std::int16_t>(c.type);
      f.length = static_cast<std::int16_t>(c.digits);
      const int width = field_type_width(f);
      EXPECT_GE(c.offset, next_offset_check) << c.name;
      next_offset_check = c.offset + width;
      const int kind = c.type == 15 ? zoned_kind : 25;
      // COMP-5 is native binary: COBOL keeps the low bytes of a value wider
      // than its digits, not the low digits.
      const long long expected =
          c.type == 33 ? (width == 4 ? static_cast<std::int32_t>(kCobolValues[r]) : kCobolValues[r])
                       : LowDigits(kCobolValues[r], c.digits, c.is_signed);
      EXPECT_EQ(Extract(c.type, c.digits, 0, Bytes(data, r * 60 + c.offset), width, kind), expected)
          << name << " " << c.name << " of " << kCobolValues[r];
    }
    EXPECT_EQ(next_offset_check, 60) << "the widths add up to the COBOL record";
  }
}

TEST(CobolForms, AsciiSignConventionAndBinaryWidths) {
  // "p"-"y" for a minus digit: the convention of file kinds 37, 18 and 31.
  CheckCobolFile("cobol-ascii.bin", 37);
}

TEST(CobolForms, EbcdicStyleSignConvention) {
  // "{" "A"-"I" and "}" "J"-"R": the convention of every kind without its own.
  CheckCobolFile("cobol-ebcdic.bin", 25);
}

TEST(PascalReal48, DecodesAsThePascalRunTimeDoes) {
  const std::string data = Fixture("storedforms/pascal-real48.bin");
  ASSERT_EQ(data.size() % 14, 0u);
  ASSERT_GE(data.size(), 14u * 9);
  for (std::size_t at = 0; at < data.size(); at += 14) {
    double pascal;
    std::memcpy(&pascal, data.data() + at + 6, 8);
    EXPECT_EQ(real48_to_double(Bytes(data, at)), pascal) << "entry " << at / 14;
  }
  // Through the extraction: 1234.5 with 2 places.
  EXPECT_EQ(Extract(32, 6, 2, Bytes(data, 4 * 14), 6), 123450);
}

TEST(PythonIeee, SinglesAndDoublesScaledToThePlaces) {
  const std::string data = Fixture("storedforms/python-ieee.bin");
  const long long expected[] = {10000, -10000, 100000, 5000, 12345625, -1250, 0, 999997500, 123400};
  ASSERT_EQ(data.size(), 12u * std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(Extract(4, 4, 4, Bytes(data, i * 12), 4), expected[i]) << "single " << i;
    EXPECT_EQ(Extract(5, 8, 4, Bytes(data, i * 12 + 4), 8), expected[i]) << "double " << i;
  }
  // Types 42 and 43 divide once more per place.
  EXPECT_EQ(Extract(43, 8, 2, Bytes(data, 4 * 12 + 4), 8), 1234);  // 1234.56 as 123456, then / 100
}

TEST(FloatVectors, MicrosoftBinaryAndHexadecimal) {
  struct Case {
    std::string raw;
    double value;
  } mbf[] = {
      {std::string("\x00\x00\x00\x81", 4), 1.0},
      {std::string("\x00\x00\x80\x81", 4), -1.0},
      {std::string("\x00\x00\x20\x84", 4), 10.0},
      {std::string("\x00\x00\x00\x00\x00\x00\x00\x81", 8), 1.0},
      {std::string("\x00\x00\x00\x00", 4), 0.0},
  };
  for (const Case& c : mbf) {
    EXPECT_EQ(mbf_to_double(Bytes(c.raw), static_cast<int>(c.raw.size())), c.value);
  }
  EXPECT_EQ(hex_float_value(Bytes(std::string("\x41\x10\x00\x00", 4)), 4), 1.0);
  EXPECT_EQ(hex_float_value(Bytes(std::string("\xC2\x76\xA0\x00", 4)), 4), -118.625);
  // Through the extraction, and a kind-49 file storing the bytes reversed.
  EXPECT_EQ(Extract(6, 4, 1, std::string("\x00\x00\x20\x84", 4)), 100);
  EXPECT_EQ(Extract(6, 4, 1, std::string("\x84\x20\x00\x00", 4), 49), 100);
  EXPECT_EQ(Extract(34, 4, 1, std::string("\x00\x00\x20\x84", 4)), 10);
  EXPECT_EQ(Extract(40, 4, 3, std::string("\xC2\x76\xA0\x00", 4)), -118625);
}

TEST(IntegerForms, WidthsByteOrdersAndBias) {
  struct Case {
    int type;
    int length;
    int places;
    int kind;
    std::string raw;
    long long expected;
  } cases[] = {
      {13, 1, 0, 25, "\xFF", 255},
      {2, 2, 0, 25, std::string("\xFE\xFF", 2), -2},
      // A worksheet's integer carries no places: 1234 with 2 places is 1234.00.
      {2, 2, 2, 4, std::string("\xD2\x04", 2), 123400},
      {2, 2, 2, 25, std::string("\xD2\x04", 2), 1234},
      {31, 2, 0, 25, std::string("\xFE\xFF", 2), 65534},
      {44, 2, 0, 25, std::string("\x01\x02", 2), 258},
      {3, 4, 0, 25, std::string("\xFF\xFF\xFF\xFF", 4), -1},
      {3, 4, 0, 25, "    ", 0},
      {14, 4, 0, 25, std::string("\x01\x00\x02\x00", 4), 65538},
      {22, 4, 0, 25, std::string("\x00\x00\x00\x80", 4), 0},
      {22, 4, 0, 25, std::string("\x01\x00\x00\x00", 4), -2147483647LL},
      {22, 4, 0, 25, std::string("\x64\x00\x00\x80", 4), 100},
      {26, 2, 0, 25, std::string("\xFE\xFF", 2), -2},
      {37, 4, 0, 25, std::string("\x01\x02\x03\x0D", 4), -123},
      {37, 3, 0, 25, std::string("\x04\x05\x06", 3), 456},
      // Zoned text by the file kind's convention.
      {15, 3, 0, 25, "12}", -120},
      {15, 3, 0, 25, "12{", 120},
      {15, 3, 0, 37, "12p", -120},
      {15, 3, 0, 15, "12@", -120},
      {15, 3, 0, 17, "12 ", -120},
      {15, 3, 0, 17, "12!", -121},
      {15, 3, 0, 47, "0123", -123},
      {15, 3, 0, 25, "   ", 0},
      // A worksheet label in a number column reads as digit text.
      {0, 6, 2, 4, std::string("12.50\0", 6), 1250},
      {0, 4, 2, 4, std::string("n/a\0", 4), 0},
      // Types without a conversion give 0.
      {45, 4, 0, 25, "1234", 0},
      {50, 4, 0, 25, "1234", 0},
      {0, 4, 0, 25, "1234", 0},
      // Digit text with the configured point, scaled.
      {1, 6, 2, 25, " 12.5 ", 1250},
      {1, 6, 2, 25, "      ", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Extract(c.type, c.length, c.places, c.raw, c.kind), c.expected)
        << "type " << c.type << " kind " << c.kind;
  }
}

TEST(IntegerForms, ARunningBalanceKeepsItsAmount) {
  field_node f;
  f.data_type = 11;
  f.value = make_amount(false, 42);
  extract_field_value(f, Bytes("12345678"), 8, 25);
  EXPECT_EQ(Value(f.value), 42);
}

TEST(DecimalReals, ThePointSitsWhereTheExponentSays) {
  // Type 38: sign and exponent (bias 64) in the first byte, BCD pairs after.
  EXPECT_EQ(Extract(38, 4, 2, std::string("\x43\x12\x34\x50", 4)), 12345);   // 123.450
  EXPECT_EQ(Extract(38, 4, 2, std::string("\xC1\x12\x34\x50", 4)), -123);    // -1.2345
  EXPECT_EQ(Extract(38, 4, 0, std::string("\x40\x50\x00\x00", 4)), 0);       // 0.5
  EXPECT_EQ(Extract(36, 10, 0, std::string("\x44\x12\x34\x50\x00\x00\x00\x00\x00\x00", 10)), 12345);
}

TEST(WordBitField, TheBitsAfterTheTopOffset) {
  EXPECT_EQ(word_bit_field(0xA5F0, 0, 4), 0xA);
  EXPECT_EQ(word_bit_field(0xA5F0, 4, 4), 0x5);
  EXPECT_EQ(word_bit_field(0xA5F0, 8, 8), 0xF0);
  EXPECT_EQ(word_bit_field(0xA5F0, 12, 8), 0);  // past the word: nothing
}

long long Day(int month, int day, int year) {
  amount a{};
  date_to_day_number(month, day, year, a);
  return Value(a);
}

long long ExtractDate(char code, int type, int length, const std::string& raw,
                      const char* picture = "Y2M2D2") {
  field_node f;
  f.value_kind = kValueDate;
  f.date_storage_code = code;
  f.data_type = static_cast<std::int16_t>(type);
  f.length = static_cast<std::int16_t>(length);
  std::memcpy(f.date_picture, picture, 6);
  extract_date_value(f, Bytes(raw), static_cast<int>(raw.size()), 25);
  return Value(f.value);
}

TEST(DateCodes, SpreadsheetSerialsFromGnumeric) {
  std::istringstream rows(Fixture("storedforms/gnumeric-serials.csv"));
  std::string line;
  std::getline(rows, line);  // heading
  int checked = 0;
  while (std::getline(rows, line)) {
    int year, month, day;
    long long serial;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d,%d,%lld", &year, &month, &day, &serial), 4);
    double as_double = static_cast<double>(serial) + 0.75;  // a time of day is dropped
    std::string raw(8, '\0');
    std::memcpy(raw.data(), &as_double, 8);
    EXPECT_EQ(ExtractDate('6', 5, 8, raw), Day(month, day, year)) << line;
    if (serial <= 32767) {
      std::string word(2, '\0');
      word[0] = static_cast<char>(serial & 0xFF);
      word[1] = static_cast<char>(serial >> 8);
      EXPECT_EQ(ExtractDate('6', 2, 2, word), Day(month, day, year)) << line;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(DateCodes, StoredLayouts) {
  // DOS date 0x1A6F: 15 March 1993.
  EXPECT_EQ(ExtractDate('5', 2, 2, std::string("\x6F\x1A", 2)), Day(3, 15, 1993));
  // The suite's own count from 1 January 1950, and its no-date value.
  EXPECT_EQ(ExtractDate('8', 2, 2, std::string("\x00\x00", 2)), Day(1, 1, 1950));
  EXPECT_EQ(ExtractDate('8', 2, 2, std::string("\x00\x00", 2)), kSuiteDayBase);
  EXPECT_EQ(ExtractDate('8', 2, 2, std::string("\x00\x80", 2)), 0);
  // Day, month, full year.
  EXPECT_EQ(ExtractDate('C', 4, 4, std::string("\x0F\x03\xC9\x07", 4)), Day(3, 15, 1993));
  // 999999 less YYMMDD, with the century of the suite's window.
  EXPECT_EQ(ExtractDate('D', 1, 6, "088884"), Day(11, 15, 1991));
  EXPECT_EQ(ExtractDate('D', 1, 6, "969884"), Day(1, 15, 2003));
  // A coded text date, and code '1' refusing a first byte that is no digit.
  EXPECT_EQ(ExtractDate('1', 1, 6, "930315"), Day(3, 15, 1993));
  EXPECT_EQ(ExtractDate('1', 1, 6, "X30315"), 0);
  // A date held as a packed number, read through the picture.
  EXPECT_EQ(ExtractDate('9', 8, 6, std::string("\x09\x30\x31\x5C", 4)), Day(3, 15, 1993));
  EXPECT_EQ(ExtractDate('9', 8, 6, std::string("\x09\x30\x31\x5D", 4)), 0);
  // A day count of 1 or less is no date.
  EXPECT_EQ(ExtractDate('6', 2, 2, std::string("\x01\x00", 2)), 0);
  EXPECT_EQ(ExtractDate('6', 3, 4, std::string("\x40\x00\x00\x00", 4)), 0);
}

TEST(StoredForms, PackedAndTwosComplement) {
  amount a{};
  packed_decimal_to_amount(Bytes(std::string("\x12\x34\x5D", 3)), 3, 5, a);
  EXPECT_EQ(Value(a), -12345);
  packed_decimal_to_amount(Bytes(std::string("\x12\x34\x5C", 3)), 3, 5, a);
  EXPECT_EQ(Value(a), 12345);
  // Never past the bytes there are.
  packed_decimal_to_amount(Bytes(std::string("\x12\x34", 2)), 2, 9, a);
  EXPECT_EQ(Value(a), 1234);
  twos_complement_to_amount(Bytes(std::string("\xFE\xFF", 2)), 2, a);
  EXPECT_EQ(Value(a), -2);
  amount kept = make_amount(false, 77);
  twos_complement_to_amount(Bytes(std::string(9, '\xFF')), 9, kept);
  EXPECT_EQ(Value(kept), 77);
  EXPECT_EQ(big_endian_to_long(Bytes(std::string("\x01\x02\x03", 3)), 3), 0x010203u);
}

TEST(StoredForms, KeyEncodingsSortAsTheirValues) {
  auto encode = [](long long v, int form, int width = 6) {
    unsigned char out[16] = {};
    const int n = encode_key_value(make_amount(v < 0, static_cast<std::uint64_t>(v < 0 ? -v : v)),
                                   out, width, form);
    return std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
  };
  EXPECT_EQ(encode(-1, kKeySortable16), std::string("\x7F\xFF", 2));
  EXPECT_EQ(encode(1, kKeySortable16), std::string("\x80\x01", 2));
  EXPECT_EQ(encode(42, kKeyDigits), "000042");
  EXPECT_EQ(encode(-2, kKeyInt16), std::string("\xFE\xFF", 2));
  EXPECT_EQ(encode(258, kKeyInt32), std::string("\x02\x01\x00\x00", 4));
  const long long ordered[] = {-2147483647LL, -70000, -1, 0, 1, 255, 256, 70000, 2147483647LL};
  for (std::size_t i = 1; i < std::size(ordered); ++i) {
    EXPECT_LT(encode(ordered[i - 1], kKeySortable32), encode(ordered[i], kKeySortable32))
        << ordered[i - 1] << " against " << ordered[i];
  }
}

TEST(StoredForms, DateKeys) {
  const amount day = make_amount(false, static_cast<std::uint64_t>(Day(3, 15, 1993)));
  unsigned char out[16] = {};
  key_date_form text;
  std::memcpy(text.picture, "Y4M2D2", 6);
  ASSERT_EQ(encode_key_value(day, out, 8, kKeyDate, text), 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), "19930315");
  ASSERT_EQ(encode_key_value(make_amount(false, 0), out, 8, kKeyDate, text), 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), "00000000");
  key_date_form bytes{'C', {}};
  ASSERT_EQ(encode_key_value(day, out, 4, kKeyDate, bytes), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), std::string("\x0F\x03\xC9\x07", 4));
  // The outside form reads back through the date code of the same letter.
  key_date_form outside{'B', {}};
  ASSERT_EQ(encode_key_value(day, out, 2, kKeyDate, outside), 2);
  EXPECT_EQ(ExtractDate('B', 2, 2, std::string(reinterpret_cast<char*>(out), 2)), Day(3, 15, 1993));
  encode_key_value(make_amount(false, 0), out, 2, kKeyDate, outside);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), std::string("\x00\x80", 2));
}

class SortedRecords : public DosLayerTest {};

TEST_F(SortedRecords, BinarySearchLeavesTheFileAtTheRecord) {
  // Five records of 8 bytes after a 4-byte header; the key is bytes 3-5.
  std::string data = "HEAD";
  for (const char* key : {"AAA", "BBB", "CCC", "DDD", "EEE"}) data += std::string("..") + key + "...";
  Write("c/HTA/SORTED.DAT", data);
  file_node file;
  file.record_length = 8;
  file.record_count = 5;
  file.data_offset = 4;
  file.keys.emplace_back();
  file.keys.back().part_position = 3;
  file.data_handle = static_cast<std::int16_t>(Open("SORTED.DAT", 0));
  for (int i = 0; i < 5; ++i) {
    const std::string key(3, static_cast<char>('A' + i));
    ASSERT_EQ(search_sorted_records(dos_, file, Bytes(key), 3), 1) << key;
    EXPECT_EQ(file_seek(dos_, file.data_handle, 0, 1), 4 + 8 * i) << key;
  }
  for (const char* absent : {"AAB", "000", "ZZZ"}) {
    EXPECT_EQ(search_sorted_records(dos_, file, Bytes(absent), 3), -16) << absent;
  }
  // A key reaching past the record is refused, not read.
  EXPECT_EQ(search_sorted_records(dos_, file, Bytes("CCC....."), 7), -16);
}

}  // namespace
