/*
 * Converts the stored bytes of the current record's fields into amounts and day numbers.
 * extract_record_values walks the field list and sends each number or date field to its extractor,
 * which checks that the record is there, copies the raw bytes to a small buffer and passes them on
 * with the file kind. The data type selects the number conversion and the storage code selects the
 * date conversion; some date codes first go through the number conversion. A value is cleared
 * before it is converted, so input that cannot be read mostly ends as zero. The configured base
 * year and decimal point are shared settings read along the way.
 */
#include "reportwriter/run/extract.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "reportwriter/foundation/datetime.h"
#include "reportwriter/foundation/textutil.h"
#include "reportwriter/run/fieldlocate.h"
#include "reportwriter/run/storedforms.h"

namespace {

// The most bytes taken from a field; longer ones are cut. It also sizes the local text buffers, so
// an index up to n - 1 fits them.
constexpr int kRawBytes = 21;

// True for n = 0 as well, so a test for blanks also turns away a field without bytes.
bool all_blank(const unsigned char* raw, int n) {
  for (int i = 0; i < n; ++i) {
    if (raw[i] != ' ') return false;
  }
  return true;
}

// Built byte by byte, so neither the host's byte order nor the alignment of raw matters.
std::uint32_t le32(const unsigned char* raw) {
  return static_cast<std::uint32_t>(raw[0]) | static_cast<std::uint32_t>(raw[1]) << 8 |
         static_cast<std::uint32_t>(raw[2]) << 16 | static_cast<std::uint32_t>(raw[3]) << 24;
}
std::uint16_t le16(const unsigned char* raw) {
  return static_cast<std::uint16_t>(raw[0] | raw[1] << 8);
}

// Undoes the scaling of double_to_amount for types whose stored number already counts the smallest
// unit: 12345.0 with two places becomes 1234500 and then 12345 again, which shows as 123.45.
void divide_per_place(amount& a, int places) {
  for (int i = 0; i < places; ++i) amount_div10(a);
}

// A double through decimal text, scaled to the field's places.
void double_to_amount(double v, const field_node& f, amount& out) {
  char text[32];
  // The text is rounded to the field's places here and holds at most 20 characters, well within
  // the buffer.
  const int n = float_to_decimal_text(v, f.length, f.decimal_places, text);
  text_to_scaled_amount(text, n, f.decimal_places, out);
}

// The last (kind 47: first) character of zoned text turned into its digit;
// true when the sign is minus.
bool decode_overpunch(unsigned char* text, int n, int kind) {
  // Works in place, so the caller must pass its own copy of the bytes. A character that no case
  // lists stays as it is and counts as plus.
  if (n <= 0) return false;
  if (kind == 47) {
    unsigned char& c = text[0];
    // For this kind a leading "0" means minus and stays a zero digit. Otherwise the digit is
    // stored one too high: "5" reads as 4 and "A" as 9.
    if (c == '0') return true;
    c = c == 'A' ? '9' : static_cast<unsigned char>(c - 1);
    return false;
  }
  unsigned char& c = text[n - 1];
  switch (kind) {
    case 37: case 18: case 31:
      // "12s" becomes "123" with a minus, as "s" is three past "p".
      if (c >= 'p' && c <= 'y') { c = static_cast<unsigned char>('0' + (c - 'p')); return true; }
      return false;
    case 15:
      if (c >= '@' && c <= 'I') { c = static_cast<unsigned char>('0' + (c - '@')); return true; }
      return false;
    case 17:
      if (c == '{') { c = '0'; return false; }
      if (c == '}' || c == ' ') { c = '0'; return true; }
      if (c >= 'J' && c <= 'R') { c = static_cast<unsigned char>('1' + (c - 'J')); return true; }
      if (c >= '!' && c <= ')') { c = static_cast<unsigned char>('1' + (c - '!')); return true; }
      return false;
    default:
      // Both signs are coded here: "12C" gives 123 and "12L" gives -123, while the braces stand
      // for a zero of either sign.
      if (c == '{') { c = '0'; return false; }
      if (c >= 'A' && c <= 'I') { c = static_cast<unsigned char>('1' + (c - 'A')); return false; }
      if (c == '}') { c = '0'; return true; }
      if (c >= 'J' && c <= 'R') { c = static_cast<unsigned char>('1' + (c - 'J')); return true; }
      return false;
  }
}

// Decimal reals: BCD digit pairs after a byte of sign (bit 7) and a decimal
// point position (bits 0-6, or the whole byte for type 41) over a bias.
void decimal_real_to_amount(const unsigned char* raw, int n, int bias, bool binary_exponent,
                            int digit_limit, const field_node& f, amount& out) {
  if (n < 2) return;
  const int exponent = binary_exponent ? raw[0] : raw[0] & 0x7F;
  const bool negative = !binary_exponent && (raw[0] & 0x80) != 0;
  std::string digits;
  for (int i = 1; i < n; ++i) {
    // A half byte above 9 is held at 9 so that the text contains digits only.
    digits += static_cast<char>('0' + std::min(raw[i] >> 4, 9));
    digits += static_cast<char>('0' + std::min(raw[i] & 0x0F, 9));
  }
  // The number of digits before the point. With bias 64, the bytes 41 12 34 (hex) give exponent
  // 65, so point is 1 and the text is 1.234.
  int point = exponent - bias;
  std::string text;
  if (point <= 0) {
    text = "0" + std::string(1, configured_number_format().decimal_point) +
           std::string(static_cast<std::size_t>(std::min(-point, 40)), '0') + digits;
  } else {
    if (point > static_cast<int>(digits.size())) {
      // A full raw buffer gives 20 bytes of two digits, 40 in all, so digits is never longer than
      // 40 and this subtraction cannot go below zero.
      digits.append(static_cast<std::size_t>(std::min(point, 40)) - digits.size(), '0');
      point = std::min(point, 40);
    }
    text = digits.substr(0, static_cast<std::size_t>(point)) +
           configured_number_format().decimal_point + digits.substr(static_cast<std::size_t>(point));
  }
  // Cut to the type's limit of digits: the leading zeros of the whole part do
  // not count.
  std::size_t first = text.find_first_not_of('0');
  if (first == std::string::npos) first = text.size();
  int kept = 0;
  std::size_t end = first;
  while (end < text.size() && kept < digit_limit) {
    if (text[end] != configured_number_format().decimal_point) ++kept;
    ++end;
  }
  text.erase(end);
  text_to_scaled_amount(text.data(), static_cast<int>(text.size()), f.decimal_places, out);
  // The text carries no sign, so the one from the first byte is applied last.
  if (negative) out = make_amount(true, amount_magnitude(out));
}

// A field with record number 0, or of type 11, needs only the file to have a record. Others need
// their own record part present, and a number not in the list counts as absent.
bool record_part_present(const file_node& file, const field_node& field) {
  if (file.record_present == 0) return false;
  if (field.record_number == 0 || field.data_type == 11) return true;
  for (const r_node& r : file.records) {
    if (r.record_number == field.record_number) return r.present != 0;
  }
  return false;
}

// The field's raw bytes into a blank-filled work buffer; their count.
int fetch_raw(rw_program& p, report_model& m, const field_node& field, unsigned char* raw,
              int* kind) {
  std::memset(raw, ' ', kRawBytes);
  const located_field at = locate_field(p, m, field);
  *kind = at.file_kind;
  // With no data located the count is 0, while kind is already set and raw is all blanks.
  if (at.data == nullptr) return 0;
  const int n = std::min(at.length, kRawBytes);
  std::memcpy(raw, at.data, static_cast<std::size_t>(n));
  return n;
}

}  // namespace

// Returns a reference to the one stored setting, so callers can assign through it. Zero means no
// base year; only dates of data type 17 use it.
int& configured_base_year() {
  static int base_year = 0;
  return base_year;
}

// The last byte is the exponent, and the top bit of the byte before it is the sign, standing where
// the mantissa's implied leading 1 would be. The bytes 00 00 20 84 (hex) give 1.25 times 2 to the
// power 132 - 129, which is 10. Lengths other than 4 and 8 give 0.
double mbf_to_double(const unsigned char* raw, int n) {
  if (n != 4 && n != 8) return 0;
  const int exponent = raw[n - 1];
  if (exponent == 0) return 0;
  const bool negative = (raw[n - 2] & 0x80) != 0;
  std::uint64_t mantissa = raw[n - 2] & 0x7F;
  for (int i = n - 3; i >= 0; --i) mantissa = mantissa << 8 | raw[i];
  const int bits = n == 4 ? 23 : 55;
  const double v = std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa), -bits), exponent - 129);
  return negative ? -v : v;
}

// The same scheme with the exponent in the first byte and a 39-bit mantissa ending in the sixth.
// It reads six bytes without being told a length, so the caller must have checked for them.
double real48_to_double(const unsigned char* raw) {
  const int exponent = raw[0];
  if (exponent == 0) return 0;
  const bool negative = (raw[5] & 0x80) != 0;
  std::uint64_t mantissa = raw[5] & 0x7F;
  for (int i = 4; i >= 1; --i) mantissa = mantissa << 8 | raw[i];
  const double v = std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa), -39), exponent - 129);
  return negative ? -v : v;
}

// The exponent counts powers of 16 over 64, and the remaining bytes are a fraction without an
// implied 1. The bytes 42 64 (hex) give 100/256 times 16 squared, which is 100.
double hex_float_value(const unsigned char* raw, int n) {
  if (n < 2) return 0;
  long double fraction = 0;
  // Starts at the last byte so that each one is divided by 256 once for every place it stands
  // after the exponent.
  for (int i = n - 1; i >= 1; --i) fraction = (fraction + raw[i]) / 256.0L;
  const long double v = std::ldexp(fraction, 4 * ((raw[0] & 0x7F) - 64));
  return static_cast<double>((raw[0] & 0x80) != 0 ? -v : v);
}

int float_to_decimal_text(double value, int /*length*/, int places, char* out) {
  places = std::clamp(places, 0, 18);
  // From 1e18 up the whole part would need 19 digits or more; such values, infinities and NaN
  // become 0. It also keeps the printed text shorter than the buffer.
  if (!std::isfinite(value) || std::fabs(value) >= 1e18) value = 0;
  char text[64];
  int n = std::snprintf(text, sizeof text, "%.*f", places, value);
  if (n < 0) n = 0;
  if (n > 20) n = 20;  // the places past 20 characters are dropped
  for (int i = 0; i < n; ++i) {
    out[i] = text[i] == '.' ? configured_number_format().decimal_point : text[i];
  }
  return n;
}

void reverse_bytes(unsigned char* raw, int n) {
  if (n > 1) std::reverse(raw, raw + n);
}

// The offset counts from the most significant bit: offset 4 and width 4 of 0xABCD shift right by 8
// and give 0xB. A range that does not fit in the 16 bits gives 0.
int word_bit_field(std::uint16_t word, int offset, int width) {
  if (offset < 0 || width <= 0 || offset + width > 16) return 0;
  return (word >> (16 - offset - width)) & ((1 << width) - 1);
}

// Writes f.value only when a conversion takes place, so the caller must clear it first. Short,
// blank or unconverted input leaves it as it was.
void extract_field_value(field_node& f, const unsigned char* source, int raw_length,
                         int file_kind) {
  unsigned char raw[kRawBytes];
  std::memset(raw, ' ', sizeof raw);
  const int n = std::clamp(raw_length, 0, kRawBytes);
  // The local copy lets the sign decoding and the byte reversal change the bytes without touching
  // the source.
  if (n > 0) std::memcpy(raw, source, static_cast<std::size_t>(n));
  const bool blank = all_blank(raw, n);
  amount& out = f.value;
  switch (f.data_type) {
    case 0:
      // A worksheet label met by a number field reads as digit text.
      if (file_kind == 4 && !blank) {
        int length = 0;
        while (length < n && raw[length] != 0) ++length;
        text_to_scaled_amount(reinterpret_cast<const char*>(raw), length, f.decimal_places, out);
      }
      break;
    case 1: case 25:
      if (!blank) text_to_scaled_amount(reinterpret_cast<const char*>(raw), n, f.decimal_places, out);
      break;
    case 15: case 20: case 23:
      if (!blank) {
        // The sign has to be decoded first, because it shares a character with a digit that
        // text_to_amount must be able to read.
        const bool minus = decode_overpunch(raw, n, file_kind);
        text_to_amount(reinterpret_cast<const char*>(raw), n, out);
        if (minus) out = make_amount(true, amount_magnitude(out));
      }
      break;
    case 37: {
      if (n == 0) break;
      char text[kRawBytes];
      // Only the low half of each byte counts, so 31 32 3D (hex) becomes "12-". In the last byte
      // 13 means minus, 0 to 9 is one more digit and anything else is plus.
      for (int i = 0; i + 1 < n; ++i) text[i] = static_cast<char>('0' + (raw[i] & 0x0F) % 10);
      const int last = raw[n - 1] & 0x0F;
      text[n - 1] = last == 13 ? '-' : last <= 9 ? static_cast<char>('0' + last) : '+';
      text_to_amount(text, n, out);
      break;
    }
    case 13:
      if (n >= 1) out = make_amount(false, raw[0]);
      break;
    case 2: case 18: case 21:
      if (n >= 2) {
        amount_from_int(static_cast<std::int16_t>(le16(raw)), out);
        // Here the stored integer counts whole units, while the amount counts the field's smallest
        // place: 12 with two places becomes 1200.
        if (f.data_type == 2 && file_kind == 4) {
          for (int i = 0; i < f.decimal_places; ++i) amount_mul10(out);
        }
      }
      break;
    case 31:
      if (n >= 2) out = make_amount(false, le16(raw));
      break;
    case 44:
      if (n >= 2) out = make_amount(false, big_endian_to_long(raw, 2));
      break;
    case 3:
      // Four spaces are an empty field here, not the number 538976288 that their bits would give.
      if (n >= 4 && !blank) amount_from_long(static_cast<std::int32_t>(le32(raw)), out);
      break;
    case 14:
      if (n >= 4 && !blank) {
        // The high word comes first, though each word is little-endian: 01 00 02 00 (hex) gives
        // 65538.
        const std::uint32_t v = static_cast<std::uint32_t>(le16(raw)) << 16 | le16(raw + 2);
        amount_from_long(static_cast<std::int32_t>(v), out);
      }
      break;
    case 22:
      if (n >= 4 && !blank && f.no_print == 0) {
        const std::uint32_t v = le32(raw);
        // The sign bit is stored inverted, so 0x80000001 is 1 and 0x7FFFFFFF is -1. A stored 0
        // counts as no value rather than as the lowest integer.
        if (v != 0) amount_from_long(static_cast<std::int32_t>(v ^ 0x80000000u), out);
      }
      break;
    case 33:
      le_binary_to_amount(raw, std::min(n, 8), kSignedLittleEndian, out);
      break;
    case 29:
      be_binary_to_amount(raw, std::min(n, 8), 29, out);
      break;
    case 30:
      be_binary_to_amount(raw, std::min(n, 8), kSignedBigEndian, out);
      break;
    case 8:
      packed_decimal_to_amount(raw, n, f.length, out);
      break;
    case 26:
      if (!blank) twos_complement_to_amount(raw, n, out);
      break;
    case 4: case 42:
      if (n >= 4 && !blank) {
        float v;
        std::memcpy(&v, raw, 4);
        double_to_amount(v, f, out);
        if (f.data_type == 42) divide_per_place(out, f.decimal_places);
      }
      break;
    case 5: case 43:
      if (n >= 8 && !blank) {
        double v;
        std::memcpy(&v, raw, 8);
        double_to_amount(v, f, out);
        if (f.data_type == 43) divide_per_place(out, f.decimal_places);
      }
      break;
    case 6: case 34: case 7: case 35: {
      const int size = f.data_type == 6 || f.data_type == 34 ? 4 : 8;
      if (n >= size && !blank) {
        // This file kind holds the bytes in the opposite order; mbf_to_double expects the exponent
        // last.
        if (file_kind == 49) reverse_bytes(raw, size);
        double_to_amount(mbf_to_double(raw, size), f, out);
        if (f.data_type == 34 || f.data_type == 35) divide_per_place(out, f.decimal_places);
      }
      break;
    }
    case 32:
      if (n >= 6 && !blank) double_to_amount(real48_to_double(raw), f, out);
      break;
    case 36:
      // The three decimal real forms differ in bias, byte count and digit limit. Type 41 uses its
      // whole first byte as the exponent and therefore never gives a negative value.
      if (!blank) decimal_real_to_amount(raw, std::min(n, 10), 63, false, 18, f, out);
      break;
    case 38: case 39:
      if (!blank) decimal_real_to_amount(raw, std::min(n, f.data_type == 38 ? 4 : 8), 64, false, 14, f, out);
      break;
    case 41:
      if (!blank) decimal_real_to_amount(raw, n, 127, true, 16, f, out);
      break;
    case 40:
      if (n >= 2) double_to_amount(hex_float_value(raw, n), f, out);
      break;
    default:
      break;  // no conversion: text types and 45-50
  }
}

namespace {

// Month, day and year of a coded date, or false for no date.
bool coded_date(const field_node& f, char code, const char* data, int length, int& month,
                int& day, int& year) {
  decode_date(code, data, length, f.date_picture, month, day, year);
  return !(month == 0 && day == 0 && year == 0);
}

}  // namespace

// A value of 0 stands for no date, and a code that finds nothing usable leaves it so. Most codes
// only fill in month, day and year for the shared check and conversion at the end; codes 6, 8 and
// B set a day number directly.
void extract_date_value(field_node& f, const unsigned char* raw, int n, int file_kind) {
  f.value = make_amount(false, 0);
  int month = 0, day = 0, year = 0;
  bool have = false;
  const char code = f.date_storage_code;
  switch (code) {
    case '1': case '2': case '3': case '7':
      if (n == 0) break;
      if (code == '1' && raw[0] != ' ' && !(raw[0] >= '0' && raw[0] <= '9')) break;
      have = coded_date(f, code, reinterpret_cast<const char*>(raw), n, month, day, year);
      break;
    case '4': case 'Y': case '9': {
      // Converts through a copy so that the field keeps its own data type and decimal places.
      // Codes 4 and 9 force a type, while Y uses the field's own.
      field_node number = f;
      number.value = make_amount(false, 0);
      if (code == '4') number.data_type = 6;
      if (code == '9') number.data_type = 8;
      number.decimal_places = 0;
      extract_field_value(number, raw, n, file_kind);
      if (amount_is_negative(number.value)) break;
      const int width = std::clamp<int>(f.length, 1, 20);
      char digits[20];
      std::uint64_t v = amount_magnitude(number.value);
      // Restores leading zeros that a number cannot hold: 70425 in a field of length 6 becomes
      // "070425", ready to be decoded as text. Digits beyond the width are dropped from the left.
      for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + v % 10);
        v /= 10;
      }
      have = coded_date(f, '1', digits, width, month, day, year);
      break;
    }
    case '5':
      if (n >= 2 && !all_blank(raw, 2)) {
        const std::uint16_t w = le16(raw);
        // The word packs seven bits of year from 1980, four of month and five of day: 0x0021 is
        // day 1 of month 1 in 1980.
        year = (w >> 9) + 1980;
        month = (w >> 5) & 0x0F;
        day = w & 0x1F;
        have = w != 0;
      }
      break;
    case '6': {
      long long count = 0;
      if (f.data_type == 2 && n >= 2) {
        count = static_cast<std::int16_t>(le16(raw));
      } else if (f.data_type == 5 && n >= 8) {
        double v;
        std::memcpy(&v, raw, 8);
        // The floor drops a fraction of a day, and the range test keeps the conversion to an
        // integer defined.
        if (std::isfinite(v) && std::fabs(v) < 3e6) count = static_cast<long long>(std::floor(v));
      }
      if (count > 1) f.value = make_amount(false, static_cast<std::uint64_t>(count - 1));
      return;
    }
    case '8':
    case 'B':
      if (n >= 2) {
        const std::int16_t v = static_cast<std::int16_t>(le16(raw));
        // -32768 is taken as no date, as is a sum that is not positive.
        if (v != -32768 && v + kSuiteDayBase > 0) {
          f.value = make_amount(false, static_cast<std::uint64_t>(v + kSuiteDayBase));
          // With a base year the day number is taken apart again, so that the end of the function
          // can add the base to the year and convert it back.
          if (f.data_type == 17 && configured_base_year() != 0) {
            day_number_to_date(f.value, month, day, year);
            have = true;
            break;
          }
        }
      }
      // Without a base year the day number set above is already final.
      if (!have) return;
      break;
    case 'C':
      if (n >= 4) {
        day = raw[0];
        month = raw[1];
        year = le16(raw + 2);
        have = !(day == 0 && month == 0 && year == 0);
      }
      break;
    case 'D': {
      if (n == 0 || all_blank(raw, n)) break;
      amount stored = make_amount(false, 0);
      text_to_amount(reinterpret_cast<const char*>(raw), std::min(n, 6), stored);
      // The date is stored as its difference from 999999: 009876 gives 990123, which is year 99,
      // month 1, day 23.
      const long long yymmdd = 999999 - static_cast<long long>(amount_magnitude(stored));
      if (yymmdd <= 0 || yymmdd > 999999) break;
      year = static_cast<int>(yymmdd / 10000);  // the suite's window decides the century
      month = static_cast<int>(yymmdd / 100 % 100);
      day = static_cast<int>(yymmdd % 100);
      have = true;
      break;
    }
    default:
      break;
  }
  if (!have) return;
  // Only the plain ranges are tested, so a day past the end of a shorter month still reaches
  // date_to_day_number.
  if (month < 1 || month > 12 || day < 1 || day > 31) return;
  // The century is settled before the base year is added; the other order would hand full_year a
  // different year.
  year = full_year(year);
  if (f.data_type == 17) year += configured_base_year();
  date_to_day_number(month, day, year, f.value);
}

void extract_number(rw_program& p, report_model& m, field_node& field) {
  // Type 11 keeps its present value: it is not cleared here, and extract_field_value has no
  // conversion for it.
  if (field.data_type != 11) field.value = make_amount(false, 0);
  if (field.owning_file <= 0) return;
  // REQUIRES: a positive owning_file must be one that find_run_file can find, since the result is
  // dereferenced at once.
  const file_node& file = *find_run_file(p, file_chain_head(m), field.owning_file);
  if (!record_part_present(file, field)) return;
  unsigned char raw[kRawBytes];
  int kind = 0;
  const int n = fetch_raw(p, m, field, raw, &kind);
  if (n == 0 && field.data_type != 11) return;
  extract_field_value(field, raw, n, kind);
}

void extract_date(rw_program& p, report_model& m, field_node& field) {
  // A field that fails this test returns before the clearing below and so keeps its value.
  if (!field_is_file_field(field.owning_file, field.value_kind, field.date_storage_code,
                           field.data_type)) {
    return;
  }
  field.value = make_amount(false, 0);
  const file_node& file = *find_run_file(p, file_chain_head(m), field.owning_file);
  if (!record_part_present(file, field)) return;
  unsigned char raw[kRawBytes];
  int kind = 0;
  const int n = fetch_raw(p, m, field, raw, &kind);
  extract_date_value(field, raw, n, kind);
}

// Fields of other value kinds are left alone. The record must be in place before the call, because
// both extractors read whatever the file nodes hold at that moment.
void extract_record_values(rw_program& p, report_model& m) {
  for (auto& node : m.field_list) {
    if (node->value_kind == kValueNumber) {
      extract_number(p, m, *node);
    } else if (node->value_kind == kValueDate) {
      extract_date(p, m, *node);
    }
  }
}
