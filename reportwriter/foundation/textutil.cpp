/*
 * Converts numbers to digits and back, compares and trims texts, and cuts fields out of delimited
 * lines. The number writers share two helpers, one filling a field from the right and one packing
 * digits to the left, and both decimal readers share scan_decimal, so a change there reaches both
 * widths. Upper-casing, hex digits and the caseless comparison go through char_to_upper. No state
 * is kept between calls, and text results go into buffers the caller provides.
 */
#include "reportwriter/foundation/textutil.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Works from the last digit leftwards, so a narrow field loses the high digits: 1234 in width 3
// gives "234", and 7 with fill '0' gives "007". The body runs once before the test, so that 0
// still yields a digit.
void padded_digits(std::uint32_t value, char* dst, int width, char fill) {
  int pos = width - 1;
  if (pos < 0) return;
  do {
    dst[pos--] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && pos >= 0);
  while (pos >= 0) dst[pos--] = fill;
}

// Left-aligned low digits of value, at most max_digits of them; returns the
// number written. No terminator.
int left_digits(std::uint32_t value, char* dst, int max_digits) {
  // Ten places hold the largest 32-bit value, 4294967295.
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  // The digits lie lowest first, so cutting the count drops the high ones: 12345 with a maximum of
  // 3 gives "345".
  if (count > max_digits) count = max_digits < 0 ? 0 : max_digits;
  for (int i = 0; i < count; ++i) dst[i] = reversed[count - 1 - i];
  return count;
}

// The shared scan of text_to_int and text_to_long, in unsigned arithmetic so
// that an overlong number wraps instead of overflowing.
std::uint32_t scan_decimal(const char* text, int length, bool& negative) {
  negative = false;
  if (length <= 0) return 0;
  int i = 0;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < length && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint32_t value = 0;
  for (; i < length && is_digit(text[i]); ++i) {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  return value;
}

int hex_value(char c) {
  c = char_to_upper(c);
  if (is_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only for bytes already known to differ; equal ones would give -1.
int sign_of_difference(unsigned char a, unsigned char b) {
  return a > b ? 1 : -1;
}

}  // namespace

void unsigned_to_padded_text(std::uint16_t value, char* dst, int width,
                             char fill) {
  padded_digits(value, dst, width, fill);
}

void long_to_padded_text(std::uint32_t value, char* dst, int width,
                         char fill) {
  padded_digits(value, dst, width, fill);
}

void unsigned_to_text(std::uint16_t value, char* dst, int maximum_length) {
  const int max_digits = maximum_length < 6 ? maximum_length : 6;
  dst[left_digits(value, dst, max_digits)] = '\0';
}

void int_to_text(std::int16_t value, char* dst, int width) {
  const int max_digits = width < 7 ? width : 7;
  // Widened first, because -32768 has no positive counterpart in 16 bits.
  std::int32_t wide = value;
  if (wide < 0) {
    *dst++ = '-';
    wide = -wide;
  }
  dst[left_digits(static_cast<std::uint32_t>(wide), dst, max_digits)] = '\0';
}

std::int16_t text_to_int(const char* text, int length) {
  bool negative = false;
  // The cast keeps the low 16 bits: "70000" becomes 4464. Negating in unsigned arithmetic lets
  // "-32768" come out right.
  std::uint16_t v = static_cast<std::uint16_t>(scan_decimal(text, length, negative));
  if (negative) v = static_cast<std::uint16_t>(0u - v);
  return static_cast<std::int16_t>(v);
}

std::int32_t text_to_long(const char* text, int length) {
  bool negative = false;
  std::uint32_t v = scan_decimal(text, length, negative);
  if (negative) v = 0u - v;
  return static_cast<std::int32_t>(v);
}

int hex_text_to_bytes(const char* text, unsigned char* out) {
  int count = 0;
  for (;;) {
    const int high = hex_value(text[0]);
    if (high < 0) break;
    // text[1] is read only after text[0] proved to be a digit and so not the NUL, which keeps the
    // scan inside the text. "4A6" gives the single byte 4A.
    const int low = hex_value(text[1]);
    if (low < 0) break;
    out[count++] = static_cast<unsigned char>(high * 16 + low);
    text += 2;
  }
  out[count] = 0;
  return count;
}

void trim_trailing_blanks(char* text, int length) {
  if (length <= 0) return;
  int i = length - 1;
  while (i >= 0 && text[i] == ' ') --i;
  if (i >= 0 && text[i] == '\0') return;
  // "AB" and two blanks stop at i = 1, so the NUL goes to 2; an all-blank field ends with i = -1
  // and the NUL at 0.
  text[i + 1] = '\0';
}

int compare_bytes(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    // Where char is signed, bytes from 128 up would otherwise sort below the letters.
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return sign_of_difference(x, y);
  }
  return 0;
}

int compare_text_nocase(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(char_to_upper(a[i]));
    const auto y = static_cast<unsigned char>(char_to_upper(b[i]));
    if (x != y) return sign_of_difference(x, y);
  }
  return 0;
}

void text_to_upper(char* text) {
  for (; *text != '\0'; ++text) *text = char_to_upper(*text);
}

char char_to_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int has_other_char(const char* text, int n, char c) {
  for (int i = 0; i < n; ++i) {
    if (text[i] != c) return 1;
  }
  return 0;
}

const char* find_last_char(const char* text, char c) {
  const char* found = nullptr;
  for (; *text != '\0'; ++text) {
    if (*text == c) found = text;
  }
  return found;
}

char* find_last_char(char* text, char c) {
  return const_cast<char*>(find_last_char(static_cast<const char*>(text), c));
}

void swap_ints(std::int16_t& a, std::int16_t& b) {
  const std::int16_t t = a;
  a = b;
  b = t;
}

int delimited_field(const char** line, const char* separator, int length,
                    int field_number, int* field_length) {
  const char sep =
      (separator != nullptr && separator[0] != '\0') ? separator[0] : ',';
  const char* p = *line;
  const char* const end = length > 0 ? p + length : p;

  // Step over the fields in front of the wanted one.
  bool quoted = false;
  // In a,"b,c",d the comma inside the quotes is not counted, so for field 3 the second counted
  // comma leaves p on the d.
  for (int passed = 0; passed < field_number - 1 && p < end; ++p) {
    if (*p == '"') {
      // With the quote itself as separator, a closing quote ends a field. For field 2 of "a","b"
      // the comma after it is then skipped below, and the value is b.
      if (quoted && sep == '"') ++passed;
      quoted = !quoted;
    } else if (*p == sep && !quoted) {
      ++passed;
    }
  }

  // With a comma as separator, commas must stay here, or an empty field would take the value of
  // the next one.
  while (p < end &&
         (*p == '\r' || *p == '\n' || (sep != ',' && *p == ','))) {
    ++p;
  }
  if (p >= end) {
    *line = p;
    *field_length = 0;
    return 0;
  }

  quoted = false;
  if (*p == '"') {
    quoted = true;
    ++p;
  }
  *line = p;
  const char* q = p;
  for (; q < end; ++q) {
    if (*q == '"') {
      if (quoted) break;
      quoted = true;
    } else if (*q == sep && !quoted) {
      break;
    }
  }
  *field_length = static_cast<int>(q - p);
  return *field_length;
}

int field_is_file_field(int owning_file, int value_kind,
                        char date_storage_code, int data_type) {
  // Without an owning file the other arguments do not matter.
  if (owning_file == 0) return 0;
  switch (value_kind) {
    case 1:
      return 1;
    case 2:
      return date_storage_code != '4' ? 1 : 0;
    case 0:
      return data_type != 12 ? 1 : 0;
    default:
      return 0;
  }
}
