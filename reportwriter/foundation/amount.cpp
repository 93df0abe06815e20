/*
 * Does arithmetic, comparison and text and binary conversion on 8-byte sign-magnitude integers.
 * The arithmetic unpacks its operands with split into a sign flag and a 63-bit magnitude, works on
 * plain unsigned 64-bit integers, and packs the answer with store_signed. Operands are copied into
 * locals before a result is written, which is what lets an output be the same object as an input.
 * The 16-bit forms build a temporary amount and call the general operation. The text scanners
 * collect digits as a positive value and apply the sign last.
 */
#include "reportwriter/foundation/amount.h"

namespace {

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kMagnitudeMask = kSignBit - 1;

// Combines the bytes by arithmetic from the highest index down, so the result does not depend on
// the host's byte order.
std::uint64_t load(const amount& a) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | a.bytes[i];
  return v;
}

void store(std::uint64_t v, amount& out) {
  for (int i = 0; i < 8; ++i) {
    out.bytes[i] = static_cast<unsigned char>(v & 0xFF);
    v >>= 8;
  }
}

// Results are computed on bare magnitudes; the result's sign is written last,
// over bit 63, which is how a magnitude that reached 2^63 loses its top bit.
void store_signed(bool negative, std::uint64_t magnitude, amount& out) {
  store((magnitude & kMagnitudeMask) | (negative ? kSignBit : 0), out);
}

struct Parts {
  bool negative;
  std::uint64_t magnitude;
};

// Negative zero comes out as {true, 0}, so callers must decide the sign of a zero result
// themselves.
Parts split(const amount& a) {
  const std::uint64_t v = load(a);
  return {(v & kSignBit) != 0, v & kMagnitudeMask};
}

int compare_magnitudes(std::uint64_t a, std::uint64_t b) {
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The shared front of the two text scanners. Skips blanks, tabs and leading
// symbols; returns false when nothing is left. Otherwise takes an optional
// sign and leaves i at the first character after it.
bool skip_to_number(const char* text, int length, const NumberFormat& format,
                    int& i, int& sign) {
  i = 0;
  while (i < length && (text[i] == ' ' || text[i] == '\t' ||
                        text[i] == format.leading_symbol)) {
    ++i;
  }
  // Must come before the read of text[i]. A sign in the last position still returns true with i ==
  // length, which is how "-" becomes negative zero.
  if (i >= length) return false;
  if (text[i] == '-') {
    // Written only for a minus, so the caller must start sign at 1.
    sign = -1;
    ++i;
  } else if (text[i] == '+') {
    ++i;
  }
  return true;
}

// Needs a non-negative value: 12 and '3' give 120, then 123, but adding a digit to a negative
// amount would shrink its magnitude.
void append_digit(amount& value, char digit) {
  amount_mul10(value);
  amount_add_int(static_cast<std::int16_t>(digit - '0'), value);
}

}  // namespace

// The object is created on the first call and shared from then on; changes made through the
// reference affect later conversions that use the default.
NumberFormat& configured_number_format() {
  static NumberFormat format;
  return format;
}

bool amount_is_negative(const amount& a) { return split(a).negative; }

std::uint64_t amount_magnitude(const amount& a) { return split(a).magnitude; }

amount make_amount(bool negative, std::uint64_t magnitude) {
  amount a;
  store_signed(negative, magnitude, a);
  return a;
}

void amount_from_int(std::int16_t n, amount& out) {
  amount_from_long(n, out);
}

void amount_from_long(std::int32_t n, amount& out) {
  // Widened first because -(-2147483648) does not fit in 32 bits.
  const std::int64_t wide = n;
  store_signed(n < 0, static_cast<std::uint64_t>(n < 0 ? -wide : wide), out);
}

std::int16_t amount_to_int(const amount& a) {
  const Parts p = split(a);
  std::uint16_t low = static_cast<std::uint16_t>(p.magnitude);
  // Unsigned negation wraps modulo 2^16: -70000 has low bits 4464 and gives -4464.
  if (p.negative) low = static_cast<std::uint16_t>(0u - low);
  return static_cast<std::int16_t>(low);
}

std::int32_t amount_to_long(const amount& a) {
  const Parts p = split(a);
  std::uint32_t low = static_cast<std::uint32_t>(p.magnitude);
  if (p.negative) low = 0u - low;
  return static_cast<std::int32_t>(low);
}

void amount_to_text(const amount& a, char* dst, int width, char fill) {
  if (width <= 0) return;
  const Parts p = split(a);
  std::uint64_t rest = p.magnitude;
  int pos = width - 1;
  // A do loop, so that zero still writes one digit. Digits are written from the right, and high
  // digits that do not fit are dropped.
  do {
    dst[pos--] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 && pos >= 0);
  if (pos >= 0 && p.negative) dst[pos--] = '-';
  while (pos >= 0) dst[pos--] = fill;
}

void amount_add(const amount& a, const amount& b, amount& out) {
  const Parts x = split(a);
  const Parts y = split(b);
  if (x.negative == y.negative) {
    // Two 63-bit magnitudes cannot overflow 64 bits; only bit 63 is lost when storing. The shared
    // sign is kept, so -0 + -0 stays -0.
    store_signed(x.negative, x.magnitude + y.magnitude, out);
    return;
  }
  // With opposite signs the smaller magnitude is taken from the larger, so the unsigned
  // subtraction cannot wrap. For -3 + 10 the default branch stores +7.
  switch (compare_magnitudes(x.magnitude, y.magnitude)) {
    case 0:
      store_signed(false, 0, out);
      break;
    case 1:
      store_signed(x.negative, x.magnitude - y.magnitude, out);
      break;
    default:
      store_signed(y.negative, y.magnitude - x.magnitude, out);
      break;
  }
}

void amount_sub(const amount& a, const amount& b, amount& out) {
  const Parts x = split(a);
  const Parts y = split(b);
  if (x.negative != y.negative) {
    // Here b - a moves away from zero on b's side: a = -3, b = 10 gives 13.
    store_signed(y.negative, x.magnitude + y.magnitude, out);
    return;
  }
  switch (compare_magnitudes(x.magnitude, y.magnitude)) {
    case 0:
      store_signed(false, 0, out);
      break;
    case -1:
      store_signed(y.negative, y.magnitude - x.magnitude, out);
      break;
    default:
      // a lies further from zero than b, so the result takes the opposite sign: a = 10, b = 3
      // gives -7.
      store_signed(!x.negative, x.magnitude - y.magnitude, out);
      break;
  }
}

void amount_mul(const amount& a, const amount& b, amount& out) {
  const Parts x = split(a);
  const Parts y = split(b);
  // Unsigned 64-bit multiplication keeps exactly the low 64 bits of the
  // product, which is what the long multiplication stores.
  store_signed(x.negative != y.negative, x.magnitude * y.magnitude, out);
}

void amount_divmod(const amount& divisor, const amount& dividend,
                   amount& quotient, amount& remainder) {
  const Parts d = split(divisor);
  const Parts n = split(dividend);
  const bool negative = d.negative != n.negative;
  if (d.magnitude == 0) {
    store_signed(negative, 0, quotient);
    store_signed(false, 0, remainder);
    return;
  }
  store_signed(negative, n.magnitude / d.magnitude, quotient);
  // The remainder drops the dividend's sign: -23 by 7 gives -3 and 2, so quotient x divisor +
  // remainder does not rebuild a negative dividend.
  store_signed(false, n.magnitude % d.magnitude, remainder);
}

int amount_cmp(const amount& a, const amount& b) {
  const Parts x = split(a);
  const Parts y = split(b);
  if (x.negative != y.negative) return x.negative ? -1 : 1;
  const int c = compare_magnitudes(x.magnitude, y.magnitude);
  // Among negatives the larger magnitude is the smaller value: for -10 and -2, c is 1 and the
  // result -1.
  return x.negative ? -c : c;
}

int amount_div10(amount& a) {
  const Parts p = split(a);
  store_signed(p.negative, p.magnitude / 10, a);
  return static_cast<int>(p.magnitude % 10);
}

void amount_mul10(amount& a) {
  const Parts p = split(a);
  store_signed(p.negative, p.magnitude * 10, a);
}

int amount_compare_int(const amount& a, std::int16_t n) {
  amount b;
  amount_from_int(n, b);
  return amount_cmp(a, b);
}

void amount_add_int(std::int16_t n, amount& a) {
  amount b;
  amount_from_int(n, b);
  amount_add(a, b, a);
}

void amount_sub_int(std::int16_t n, amount& a) {
  amount b;
  amount_from_int(n, b);
  // b goes first because amount_sub subtracts its first operand from its second.
  amount_sub(b, a, a);
}

void amount_mul_int(std::int16_t n, amount& a) {
  amount b;
  amount_from_int(n, b);
  amount_mul(b, a, a);
}

void text_to_amount(const char* text, int length, amount& out,
                    const NumberFormat& format) {
  if (length <= 0) return;
  amount value;
  amount_from_int(0, value);
  int sign = 1;
  int i = 0;
  // Text with only blanks and symbols stores positive zero, unlike a length of 0, which stores
  // nothing.
  if (!skip_to_number(text, length, format, i, sign)) {
    out = value;
    return;
  }
  for (; i < length; ++i) {
    const char c = text[i];
    if (c == format.group_separator) continue;
    if (!is_digit(c)) break;
    append_digit(value, c);
  }
  // Sets the sign rather than flipping it, so "-5-" is still negative.
  if (i < length && text[i] == '-') sign = -1;
  amount_mul_int(static_cast<std::int16_t>(sign), value);
  out = value;
}

void text_to_scaled_amount(const char* text, int length, int places,
                           amount& out, const NumberFormat& format) {
  if (length <= 0) return;
  amount value;
  amount_from_int(0, value);
  int sign = 1;
  int i = 0;
  if (!skip_to_number(text, length, format, i, sign)) {
    out = value;
    return;
  }
  bool after_point = false;
  int places_given = 0;
  for (; i < length; ++i) {
    const char c = text[i];
    if (c == format.decimal_point) {
      if (after_point) break;
      after_point = true;
      continue;
    }
    if (c == format.group_separator) continue;
    if (!is_digit(c)) break;
    if (after_point) {
      // Stops on the surplus digit, so a minus after it is not seen: "1.234-" with 2 places gives
      // 123, while "1.23-" gives -123.
      if (places_given >= places) break;
      ++places_given;
    }
    append_digit(value, c);
  }
  if (i < length && text[i] == '-') sign = -1;
  // "12.5" with 2 places arrives as 125 with one place given, and one more multiplication makes
  // 1250.
  for (; places_given < places; ++places_given) amount_mul10(value);
  amount_mul_int(static_cast<std::int16_t>(sign), value);
  out = value;
}

namespace {

// `bytes` holds the n stored bytes in little-endian order.
void binary_to_amount(const unsigned char* le_bytes, int n, bool signed_kind,
                      amount& out) {
  std::uint64_t value = 0;
  for (int i = n - 1; i >= 0; --i) value = (value << 8) | le_bytes[i];
  // The n > 0 test keeps an empty input from reading le_bytes[-1]. In the mask below, 8 bytes are
  // a separate case because shifting a 64-bit value by 64 is undefined.
  if (signed_kind && n > 0 && (le_bytes[n - 1] & 0x80) != 0) {
    // Two's-complement negation over the n stored bytes only: the bytes
    // above them stay zero, so FE FF becomes magnitude 2.
    const std::uint64_t modulus_mask =
        n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    store_signed(true, (0 - value) & modulus_mask, out);
    return;
  }
  // Plain store, not store_signed, so bit 63 of an 8-byte value is kept and becomes the sign.
  store(value, out);
}

}  // namespace

void le_binary_to_amount(const unsigned char* data, int n, int kind,
                         amount& out) {
  if (n > 8) return;
  if (n < 0) n = 0;
  binary_to_amount(data, n, kind == kSignedLittleEndian, out);
}

void be_binary_to_amount(const unsigned char* data, int n, int kind,
                         amount& out) {
  // Must precede the copy below, since le holds only 8 bytes.
  if (n > 8) return;
  if (n < 0) n = 0;
  unsigned char le[8] = {};
  for (int i = 0; i < n; ++i) le[i] = data[n - 1 - i];
  binary_to_amount(le, n, kind == kSignedBigEndian, out);
}
