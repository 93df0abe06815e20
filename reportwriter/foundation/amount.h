// The report writer's number: an 8-byte sign-magnitude integer, and its
// arithmetic.
//
// Every number the report writer handles (money, quantities, counts, day
// numbers, times of day, totals) is an `amount`. The layout is fixed because
// amounts are copied byte for byte into field nodes, sort records and stored
// queries: four 16-bit words, least significant word first, each word
// little-endian, the magnitude in bits 0-62 and the sign in bit 63 (bit 7 of
// the eighth byte). A decimal scale is never stored; the caller knows how many
// places a value carries.
//
// What a caller may rely on:
// - Sign and magnitude are independent: negative zero exists, is carried
//   through, and compares below positive zero.
// - Nothing detects overflow: a result keeps the low 63 bits of its magnitude.
// - A zero divisor gives a zero quotient and a zero remainder, not an error.
// - Every output argument may be the same object as an input.
// - The values in use lie within eighteen decimal digits either side of zero.
#ifndef REPORTWRITER_FOUNDATION_AMOUNT_H_
#define REPORTWRITER_FOUNDATION_AMOUNT_H_

#include <cstdint>

struct amount {
  unsigned char bytes[8];
};
static_assert(sizeof(amount) == 8, "an amount is stored as exactly 8 bytes");

// The number-format characters the text conversions read. The report
// writer's start-up sets them from its configuration; only one character of
// each is used.
struct NumberFormat {
  char leading_symbol = '$';
  char group_separator = ',';
  char decimal_point = '.';
};

// The settings of this run. Start-up writes them once; the conversions below
// read them unless a caller passes its own.
NumberFormat& configured_number_format();

// Codes of the two's-complement kinds of the binary conversions; any other
// kind reads the bytes as unsigned.
inline constexpr int kSignedLittleEndian = 33;
inline constexpr int kSignedBigEndian = 30;

// Plain access to the two halves of an amount, for code that builds or
// inspects values directly. `magnitude` is taken modulo 2^63.
bool amount_is_negative(const amount& a);
std::uint64_t amount_magnitude(const amount& a);
amount make_amount(bool negative, std::uint64_t magnitude);

// --- Construction and conversion back -------------------------------------

// out := n. -32768 gives magnitude 32768.
void amount_from_int(std::int16_t n, amount& out);
void amount_from_long(std::int32_t n, amount& out);

// The low 16 (32) bits of the magnitude, negated when a is negative. a is
// left unchanged.
std::int16_t amount_to_int(const amount& a);
std::int32_t amount_to_long(const amount& a);

// Writes exactly `width` characters into dst and no terminator: the decimal
// digits right-aligned (only the low `width` digits when there are more), a
// "-" just left of them when a is negative and room is left, `fill` in the
// rest. Zero is the one digit "0".
// REQUIRES: dst has room for width characters.
void amount_to_text(const amount& a, char* dst, int width, char fill);

// --- Arithmetic ------------------------------------------------------------

// out := a + b. Opposite signs with equal magnitudes give positive zero.
void amount_add(const amount& a, const amount& b, amount& out);

// out := b - a: the SECOND operand minus the first.
void amount_sub(const amount& a, const amount& b, amount& out);

// out := a x b, negative when the signs differ (so a zero product can be
// negative zero); the magnitude keeps the low 63 bits of the exact product.
void amount_mul(const amount& a, const amount& b, amount& out);

// quotient := dividend / divisor truncated toward zero, negative when the
// signs differ; remainder := |dividend| mod |divisor|, never negative. A zero
// divisor gives quotient 0 (signed by the same rule) and remainder 0.
// REQUIRES: quotient and remainder are different objects.
void amount_divmod(const amount& divisor, const amount& dividend,
                   amount& quotient, amount& remainder);

// -1, 0 or 1 as a is less than, equal to or greater than b.
int amount_cmp(const amount& a, const amount& b);

// Divides the magnitude by 10 in place, sign kept; returns the digit 0-9
// that was the remainder.
int amount_div10(amount& a);

// Multiplies the magnitude by 10 in place, sign kept.
void amount_mul10(amount& a);

// The same operations against a 16-bit integer; the integer comes first in
// the in-place forms.
int amount_compare_int(const amount& a, std::int16_t n);
void amount_add_int(std::int16_t n, amount& a);  // a := a + n
void amount_sub_int(std::int16_t n, amount& a);  // a := a - n
void amount_mul_int(std::int16_t n, amount& a);  // a := n x a

// --- Text and binary input -------------------------------------------------

// Decimal integer text of `length` characters to an amount. Leading blanks,
// tabs and leading symbols are skipped; a "-" or "+" may follow; then digits,
// with group separators ignored, up to the first other character. A "-" that
// stops the scan makes the value negative, as does a leading one ("-0" and
// "-" give negative zero). A length of 0 or less leaves out unchanged.
void text_to_amount(const char* text, int length, amount& out,
                    const NumberFormat& format = configured_number_format());

// As text_to_amount for text with a decimal point, giving the value scaled by
// 10^places: missing places are filled with zeros, further decimals are
// dropped (not rounded) and end the scan. With places 2, "12.5" gives 1250
// and "1,234.567" gives 123456.
void text_to_scaled_amount(
    const char* text, int length, int places, amount& out,
    const NumberFormat& format = configured_number_format());

// A binary integer of n bytes (little-endian or big-endian) to an amount:
// two's complement for the signed kind of that byte order, unsigned
// otherwise. n above 8 leaves out unchanged. With 8 bytes the top bit of an
// unsigned value lands in the sign, as the amount has no room for it.
void le_binary_to_amount(const unsigned char* data, int n, int kind,
                         amount& out);
void be_binary_to_amount(const unsigned char* data, int n, int kind,
                         amount& out);

#endif  // REPORTWRITER_FOUNDATION_AMOUNT_H_
