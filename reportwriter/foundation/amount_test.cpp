/*
 * Tests the amount module in two ways: random operands are checked against exact 128-bit
 * arithmetic, and tables of chosen cases pin the edge rules. Expected values come from A, which
 * packs the bytes itself, and Same compares the stored bytes, so positive and negative zero count
 * as different results. The random tests use fixed seeds, so a failing run can be repeated with
 * the same operands. Many outputs are filled beforehand with a value the case does not expect, so
 * that an operation which writes nothing fails.
 */
#include "reportwriter/foundation/amount.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The 128-bit reference arithmetic is a compiler extension; __extension__
// keeps the pedantic build quiet about it.
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

constexpr std::uint64_t kLow63 = (std::uint64_t{1} << 63) - 1;

// Builds the stored bytes directly, so that the tests pin the layout rather
// than trust the module's own packing.
amount A(bool negative, std::uint64_t magnitude) {
  amount a;
  const std::uint64_t raw =
      (magnitude & kLow63) | (negative ? std::uint64_t{1} << 63 : 0);
  for (int i = 0; i < 8; ++i) a.bytes[i] = static_cast<unsigned char>(raw >> (8 * i));
  return a;
}

// Negates in unsigned arithmetic, so even the lowest long long has a defined magnitude. An integer
// cannot carry a negative zero, so A(0) is always the positive one.
amount A(long long v) {
  return A(v < 0, v < 0 ? 0 - static_cast<std::uint64_t>(v)
                        : static_cast<std::uint64_t>(v));
}

// Needs the two-argument form, because the integer expression -0 is just 0.
const amount kMinusZero = A(true, 0);

// Prints the sign even for positive values, so a failure message tells "+0" from "-0".
std::string show(const amount& a) {
  std::uint64_t raw = 0;
  for (int i = 7; i >= 0; --i) raw = (raw << 8) | a.bytes[i];
  const bool neg = (raw >> 63) != 0;
  std::string text(neg ? "-" : "+");
  text += std::to_string(raw & kLow63);
  return text;
}

::testing::AssertionResult Same(const amount& expected, const amount& got) {
  // Compares bytes rather than calling amount_cmp, so the check does not lean on the code under
  // test.
  if (std::memcmp(expected.bytes, got.bytes, 8) == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "expected " << show(expected) << ", got " << show(got);
}

// Negative zero becomes plain 0 here, so a test that uses the exact value must supply the sign of
// a zero result separately.
i128 exact_of(bool neg, std::uint64_t mag) {
  return neg ? -static_cast<i128>(mag) : static_cast<i128>(mag);
}

// What an amount holding an exact result looks like: the magnitude's low 63
// bits, the sign of the value (or the given zero sign).
amount expected_amount(i128 value, bool sign_if_zero) {
  // The sign is taken from the exact value before the magnitude is cut. For -2^62 + -2^62 the
  // exact sum is -2^63, whose low 63 bits are 0, so the expected amount is negative zero.
  const bool neg = value < 0 || (value == 0 && sign_if_zero);
  const u128 mag = value < 0 ? static_cast<u128>(-value) : static_cast<u128>(value);
  return A(neg, static_cast<std::uint64_t>(mag) & kLow63);
}

// Keeps sign and magnitude apart so that negative zero survives, which a single 128-bit integer
// would lose.
struct Operand {
  bool neg;
  std::uint64_t mag;
};

// Operands from several size classes, so that zeros, small numbers, the
// 18-digit range in use and full 63-bit magnitudes (where sums and products
// wrap) all come up often.
Operand random_operand(std::mt19937_64& rng) {
  const bool neg = (rng() & 1) != 0;
  std::uint64_t mag = 0;
  switch (rng() % 7) {
    case 0:
      mag = 0;
      break;
    case 1:
      mag = rng() % 1000;
      break;
    case 2:
      mag = rng() % 1000000000000000000ULL;
      break;
    case 3:
      mag = rng() & kLow63;
      break;
    case 4: {
      // k runs from 0 to 62, and the next line picks 2^k - 1, 2^k or 2^k + 1, the places where
      // carries and borrows cross bits and bytes.
      const int k = static_cast<int>(rng() % 63);
      mag = ((std::uint64_t{1} << k) + (rng() % 3) - 1) & kLow63;
      break;
    }
    case 5:
      mag = rng() & 0xFFFFFFFFULL;
      break;
    default:
      // One of the four largest magnitudes, 2^63 - 4 to 2^63 - 1, so that adding even a small
      // number of the same sign can wrap.
      mag = kLow63 - rng() % 4;
      break;
  }
  return {neg, mag};
}

int reference_cmp(const Operand& a, const Operand& b) {
  const i128 x = exact_of(a.neg, a.mag);
  const i128 y = exact_of(b.neg, b.mag);
  if (x != y) return x < y ? -1 : 1;
  // The exact values tie at zero, so only the sign flags can order the two operands.
  if (x == 0 && a.neg != b.neg) return a.neg ? -1 : 1;  // -0 < +0
  return 0;
}

TEST(AmountReference, RandomTableAgainst128BitIntegers) {
  // The fixed seed gives the same operand sequence on every run.
  std::mt19937_64 rng(0x51A7E5EEDULL);
  for (int i = 0; i < 150000; ++i) {
    const Operand p = random_operand(rng);
    const Operand q = random_operand(rng);
    const amount a = A(p.neg, p.mag);
    const amount b = A(q.neg, q.mag);
    const i128 x = exact_of(p.neg, p.mag);
    const i128 y = exact_of(q.neg, q.mag);
    // The assertions stream this text only when they fail, so the strings are not built for the
    // passing iterations.
    const auto where = [&] {
      std::string text("a=");
      text += show(a);
      text += " b=";
      text += show(b);
      return text + ": ";
    };

    amount out;
    amount_add(a, b, out);
    // Same signs keep their sign even for -0 + -0; opposite signs cancel to +0.
    ASSERT_TRUE(Same(expected_amount(x + y, p.neg && q.neg), out)) << where() << "add";

    amount_sub(a, b, out);  // b - a
    // Zeros of opposite signs keep b's sign; equal signs cancel to +0.
    ASSERT_TRUE(Same(expected_amount(y - x, p.neg != q.neg && q.neg), out))
        << where() << "sub";

    amount_mul(a, b, out);
    {
      // The full product needs up to 126 bits. It is formed exactly and then cut to 63, which
      // checks the module's wrapping 64-bit multiplication independently.
      const u128 product = static_cast<u128>(p.mag) * q.mag;
      ASSERT_TRUE(Same(A(p.neg != q.neg, static_cast<std::uint64_t>(product) & kLow63), out))
          << where() << "mul";
    }

    amount quotient;
    amount remainder;
    // The first argument is the divisor, so p, not q, decides whether this is a division by zero.
    amount_divmod(a, b, quotient, remainder);  // b / a
    // The reference must branch here too, since y / x with x equal to 0 is undefined.
    if (p.mag == 0) {
      ASSERT_TRUE(Same(A(p.neg != q.neg, 0), quotient)) << where() << "div by zero";
      ASSERT_TRUE(Same(A(0), remainder)) << where() << "div by zero";
    } else {
      const i128 qt = y / x;  // truncates toward zero
      const i128 rm = y % x;
      // The sign comes from the operands because the exact quotient cannot show it when it is
      // zero: 3 / -7 is 0 exactly but must be stored as negative zero.
      ASSERT_TRUE(Same(A(p.neg != q.neg, static_cast<std::uint64_t>(qt < 0 ? -qt : qt)), quotient))
          << where() << "quotient";
      // C++ gives the remainder the dividend's sign, -23 % 7 being -2, while the module returns
      // the magnitude 2, hence the absolute value.
      ASSERT_TRUE(Same(A(false, static_cast<std::uint64_t>(rm < 0 ? -rm : rm)), remainder))
          << where() << "remainder";
    }

    ASSERT_EQ(reference_cmp(p, q), amount_cmp(a, b)) << where() << "cmp";

    // amount_div10 works in place, so it gets a copy and a stays usable for the checks that
    // follow.
    amount scaled = a;
    ASSERT_EQ(static_cast<int>(p.mag % 10), amount_div10(scaled)) << where();
    ASSERT_TRUE(Same(A(p.neg, p.mag / 10), scaled)) << where() << "div10";
    scaled = a;
    amount_mul10(scaled);
    // Ten times a 63-bit magnitude can need 67 bits, so the reference multiplies in 128 bits
    // before cutting.
    ASSERT_TRUE(Same(A(p.neg, static_cast<std::uint64_t>(static_cast<u128>(p.mag) * 10) & kLow63), scaled))
        << where() << "mul10";

    const std::uint32_t low32 = static_cast<std::uint32_t>(p.mag);
    // The negation is done on the unsigned value so that it wraps instead of overflowing.
    ASSERT_EQ(static_cast<std::int32_t>(p.neg ? 0u - low32 : low32), amount_to_long(a)) << where();
  }
}

TEST(AmountReference, OutputMayBeAnInput) {
  std::mt19937_64 rng(77);
  using Op = void (*)(const amount&, const amount&, amount&);
  const Op ops[] = {amount_add, amount_sub, amount_mul};
  for (int i = 0; i < 20000; ++i) {
    const Operand p = random_operand(rng);
    const Operand q = random_operand(rng);
    const amount a = A(p.neg, p.mag);
    const amount b = A(q.neg, q.mag);
    for (Op op : ops) {
      // The result with a separate output is the reference; the same operation is then repeated
      // with the output placed over the first input and over the second.
      amount fresh;
      op(a, b, fresh);
      amount first = a;
      op(first, b, first);
      ASSERT_TRUE(Same(fresh, first)) << show(a) << " " << show(b);
      amount second = b;
      op(a, second, second);
      ASSERT_TRUE(Same(fresh, second)) << show(a) << " " << show(b);
    }
    amount q_fresh;
    amount r_fresh;
    amount_divmod(a, b, q_fresh, r_fresh);
    amount divisor = a;
    amount dividend = b;
    // Both outputs land on inputs at once, the quotient on the divisor and the remainder on the
    // dividend. This fails if the divisor is read again after the quotient has been stored.
    amount_divmod(divisor, dividend, divisor, dividend);
    ASSERT_TRUE(Same(q_fresh, divisor));
    ASSERT_TRUE(Same(r_fresh, dividend));
  }
}

TEST(AmountReference, TextRoundTripOverTheValuesInUse) {
  std::mt19937_64 rng(2024);
  for (int i = 0; i < 20000; ++i) {
    const bool neg = (rng() & 1) != 0;
    // Every tenth value is below 100, so zeros and short texts turn up often. The others stay
    // below 10^18, so at most 18 digits and a sign must fit in the 20 characters.
    const std::uint64_t mag = (i % 10 == 0) ? rng() % 100 : rng() % 1000000000000000000ULL;
    const amount a = A(neg, mag);
    char text[20];
    amount_to_text(a, text, 20, ' ');
    const std::string digits = std::to_string(mag);
    // The padding is what remains after the digits and an optional minus. With the limits above it
    // is at least one blank, so the length cannot go below zero.
    const std::string expected = std::string(20 - digits.size() - (neg ? 1 : 0), ' ') +
                                 (neg ? "-" : "") + digits;
    ASSERT_EQ(expected, std::string(text, 20));
    amount back = A(123);
    // Passes a default-built format so that the result does not depend on the shared configured
    // one. The text " -0" must come back as negative zero.
    text_to_amount(text, 20, back, NumberFormat{});
    ASSERT_TRUE(Same(a, back)) << expected;
  }
}

TEST(Amount, StoredLayoutIsLowWordFirstWithSignInTopBit) {
  amount a;
  amount_from_long(-0x01020304, a);
  // The magnitude bytes appear in reverse order of the hex literal, and 0x80 in the last byte is
  // the sign alone, as the magnitude's upper bytes are zero.
  const unsigned char expected[8] = {0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0x80};
  EXPECT_EQ(0, std::memcmp(expected, a.bytes, 8));
  EXPECT_TRUE(Same(A(true, 0x01020304), make_amount(true, 0x01020304)));
  EXPECT_TRUE(amount_is_negative(kMinusZero));
  EXPECT_EQ(0x01020304u, amount_magnitude(a));
}

TEST(Amount, SignRulesOfTheArithmetic) {
  struct Case {
    const char* what;
    void (*op)(const amount&, const amount&, amount&);
    amount a, b, expected;
  };
  // In the last two rows the exact results are 2^64 and 2^63. Both have zeros in their low 63
  // bits, so the expected value is +0 and no carry may show up as a minus sign.
  const Case cases[] = {
      {"+5 + -5 is +0", amount_add, A(5), A(-5), A(0)},
      {"-0 + -0 is -0", amount_add, kMinusZero, kMinusZero, kMinusZero},
      {"-0 + +0 is +0", amount_add, kMinusZero, A(0), A(0)},
      {"-3 + 10 is 7", amount_add, A(-3), A(10), A(7)},
      {"sub(3, 10) is 10 - 3", amount_sub, A(3), A(10), A(7)},
      {"sub(10, 3) is 3 - 10", amount_sub, A(10), A(3), A(-7)},
      {"sub(-4, -4) is +0", amount_sub, A(-4), A(-4), A(0)},
      {"sub(+0, -0) keeps the sign of -0", amount_sub, A(0), kMinusZero, kMinusZero},
      {"-4 x 0 is -0", amount_mul, A(-4), A(0), kMinusZero},
      {"-4 x -0 is +0", amount_mul, A(-4), kMinusZero, A(0)},
      {"2^62 x 4 keeps the low 63 bits", amount_mul, A(std::int64_t{1} << 62), A(4), A(0)},
      {"2^62 + 2^62 wraps", amount_add, A(std::int64_t{1} << 62), A(std::int64_t{1} << 62), A(0)},
  };
  for (const Case& c : cases) {
    // 999 is not an expected value in the table, so an output left untouched is noticed.
    amount out = A(999);
    c.op(c.a, c.b, out);
    EXPECT_TRUE(Same(c.expected, out)) << c.what;
  }
}

TEST(Amount, DivisionSignsAndZeroDivisor) {
  struct Case {
    amount divisor, dividend, quotient, remainder;
  };
  // 23 is 3 x 7 + 2, so the first three rows differ only in the quotient's sign while the
  // remainder stays 2. The zero-divisor rows show that the quotient is still signed by comparing
  // both signs, also when the divisor is negative zero.
  const Case cases[] = {
      {A(7), A(-23), A(-3), A(2)},
      {A(-7), A(-23), A(3), A(2)},
      {A(-7), A(23), A(-3), A(2)},
      {A(7), A(3), A(0), A(3)},
      {A(-7), A(3), kMinusZero, A(3)},
      {A(0), A(-23), kMinusZero, A(0)},
      {A(0), A(23), A(0), A(0)},
      {kMinusZero, A(23), kMinusZero, A(0)},
  };
  for (const Case& c : cases) {
    // No row expects 1 as quotient or remainder, so both outputs must really be written.
    amount q = A(1);
    amount r = A(1);
    amount_divmod(c.divisor, c.dividend, q, r);
    EXPECT_TRUE(Same(c.quotient, q)) << show(c.dividend) << " / " << show(c.divisor);
    EXPECT_TRUE(Same(c.remainder, r)) << show(c.dividend) << " / " << show(c.divisor);
  }
}

TEST(Amount, ComparisonOrdersNegativeZeroBelowZero) {
  EXPECT_EQ(-1, amount_cmp(kMinusZero, A(0)));
  EXPECT_EQ(1, amount_cmp(A(0), kMinusZero));
  EXPECT_EQ(0, amount_cmp(kMinusZero, kMinusZero));
  EXPECT_EQ(-1, amount_cmp(A(-10), A(-2)));
  EXPECT_EQ(1, amount_cmp(A(-2), A(-10)));
  // The integer 0 converts to positive zero, so negative zero compares below it and not equal to
  // it.
  EXPECT_EQ(-1, amount_compare_int(kMinusZero, 0));
  EXPECT_EQ(0, amount_compare_int(A(-32768), -32768));
  // 40000 does not fit in 16 bits. Cutting it to an int16_t would give -25536 and the opposite
  // answer, so the integer has to be widened instead.
  EXPECT_EQ(1, amount_compare_int(A(40000), 32767));
}

TEST(Amount, IntegerFormsPutTheIntegerFirst) {
  // The steps build on each other: 10 - 3 is 7, 7 - 10 is -3, and -3 x -2 is 6.
  amount a = A(10);
  amount_sub_int(3, a);
  EXPECT_TRUE(Same(A(7), a));
  amount_add_int(-10, a);
  EXPECT_TRUE(Same(A(-3), a));
  amount_mul_int(-2, a);
  EXPECT_TRUE(Same(A(6), a));
  a = A(0);
  // Multiplying by -1 flips the sign of zero as well; the text scanners depend on this to turn
  // "-0" into negative zero.
  amount_mul_int(-1, a);
  EXPECT_TRUE(Same(kMinusZero, a));
  a = A(5);
  // Unlike the multiplication above, a subtraction that cancels gives positive zero.
  amount_sub_int(5, a);
  EXPECT_TRUE(Same(A(0), a));
}

TEST(Amount, IntegerConversions) {
  amount a;
  amount_from_int(-32768, a);
  EXPECT_TRUE(Same(A(-32768), a));
  // Written as a subtraction because 2147483648 does not fit in a 32-bit int, so the minimum
  // cannot be spelled as one negated int literal.
  amount_from_long(-2147483647 - 1, a);
  EXPECT_TRUE(Same(A(-2147483648LL), a));

  struct Case {
    amount a;
    std::int16_t as_int;
    std::int32_t as_long;
  };
  // 70000 - 65536 is 4464, the low 16 bits, and the negative row negates that after the cut.
  // 0x1234567890 keeps its last four hex digits as a 16-bit value and its last eight as a 32-bit
  // one.
  const Case cases[] = {
      {A(70000), 4464, 70000},
      {A(-70000), -4464, -70000},
      {A(-32768), -32768, -32768},
      {A(0x1234567890LL), 0x7890, 0x34567890},
      {kMinusZero, 0, 0},
  };
  for (const Case& c : cases) {
    const amount before = c.a;
    EXPECT_EQ(c.as_int, amount_to_int(c.a)) << show(c.a);
    EXPECT_EQ(c.as_long, amount_to_long(c.a)) << show(c.a);
    EXPECT_TRUE(Same(before, c.a)) << "the argument keeps its sign";
  }
}

TEST(Amount, ToTextWritesExactlyTheWidth) {
  struct Case {
    amount a;
    int width;
    char fill;
    const char* expected;
  };
  // The sign gives way to digits: -12345 fills all 5 places and loses its minus, and -7 in width 1
  // prints "7". Too many digits lose the high ones, so 123456 in width 3 prints "456".
  const Case cases[] = {
      {A(42), 5, ' ', "   42"},      {A(-42), 5, ' ', "  -42"},
      {A(-12345), 5, ' ', "12345"},  {kMinusZero, 3, ' ', " -0"},
      {A(0), 1, ' ', "0"},           {A(123456), 3, ' ', "456"},
      {A(-7), 4, '*', "**-7"},       {A(-7), 2, '0', "-7"},
      {A(-7), 1, ' ', "7"},          {A(0), 0, ' ', ""},
  };
  for (const Case& c : cases) {
    // Must be longer than the largest width in the table, 5, because buffer[c.width] is read after
    // the call.
    char buffer[12];
    // '#' is not used as a fill by any case, so a changed byte past the width can be recognised.
    std::memset(buffer, '#', sizeof buffer);
    amount_to_text(c.a, buffer, c.width, c.fill);
    // The length is passed explicitly because amount_to_text writes no terminator.
    EXPECT_EQ(std::string(c.expected), std::string(buffer, static_cast<std::size_t>(c.width)));
    EXPECT_EQ('#', buffer[c.width]) << "nothing written past the width";
  }
}

TEST(Amount, TextToAmount) {
  NumberFormat dollars;
  NumberFormat continental;
  continental.leading_symbol = 'F';
  // The dot and comma swap roles, so "1.234.567" reads as one grouped integer, where the dollar
  // format would stop at the first dot.
  continental.group_separator = '.';
  continental.decimal_point = ',';
  struct Case {
    const char* text;
    const NumberFormat* format;
    amount expected;
  };
  // Covers what ends a scan: a letter, a decimal point or a trailing minus. "-" has a sign but no
  // digits and gives negative zero, while "  $" runs out of text before a sign and gives positive
  // zero.
  const Case cases[] = {
      {"  $1,234-", &dollars, A(-1234)},
      {"12a3", &dollars, A(12)},
      {"\t-56", &dollars, A(-56)},
      {"+56", &dollars, A(56)},
      {"-0", &dollars, kMinusZero},
      {"-", &dollars, kMinusZero},
      {"  $", &dollars, A(0)},
      {"12.50", &dollars, A(12)},
      {"F 1.234.567", &continental, A(1234567)},
      {"999999999999999999", &dollars, A(999999999999999999LL)},
  };
  for (const Case& c : cases) {
    amount out = A(77);
    text_to_amount(c.text, static_cast<int>(std::strlen(c.text)), out, *c.format);
    EXPECT_TRUE(Same(c.expected, out)) << '"' << c.text << '"';
  }
  // The length bounds the scan: the trailing minus is outside it.
  amount out = A(77);
  text_to_amount("123-", 3, out, dollars);
  EXPECT_TRUE(Same(A(123), out));
  // out still holds 123 from the call before, and that is the value checked as unchanged.
  text_to_amount("123", 0, out, dollars);
  EXPECT_TRUE(Same(A(123), out)) << "a length of 0 leaves out unchanged";
}

TEST(Amount, TextToScaledAmount) {
  NumberFormat dollars;
  NumberFormat continental;
  continental.group_separator = '.';
  continental.decimal_point = ',';
  struct Case {
    const char* text;
    int places;
    const NumberFormat* format;
    amount expected;
  };
  // In "1.2.3" the second point ends the scan with 12 and one place given, so one zero is added
  // and the result is 120. With 0 places the 9 of "12.9" already ends the scan. "$ 1,000." has no
  // decimals and is padded by three zeros to 1000000.
  const Case cases[] = {
      {"12.5", 2, &dollars, A(1250)},
      {"-3", 2, &dollars, A(-300)},
      {"1,234.567", 2, &dollars, A(123456)},
      {"1.2.3", 2, &dollars, A(120)},
      {"-.5", 2, &dollars, A(-50)},
      {".5", 2, &dollars, A(50)},
      {"12.5-", 2, &dollars, A(-1250)},
      {"1.234-", 2, &dollars, A(123)},  // the digit beyond the places ends it
      {"12.9", 0, &dollars, A(12)},
      {"$ 1,000.", 3, &dollars, A(1000000)},
      {"-0.00", 2, &dollars, kMinusZero},
      {"1.234,5", 2, &continental, A(123450)},
  };
  for (const Case& c : cases) {
    amount out = A(77);
    text_to_scaled_amount(c.text, static_cast<int>(std::strlen(c.text)), c.places, out,
                          *c.format);
    EXPECT_TRUE(Same(c.expected, out)) << '"' << c.text << "\" places " << c.places;
  }
}

TEST(Amount, ConfiguredFormatIsTheDefault) {
  NumberFormat& format = configured_number_format();
  // A copy, not a reference, so that it keeps the old characters while the shared object is
  // changed.
  const NumberFormat saved = format;
  format.group_separator = '\'';
  amount out;
  // With the apostrophe as separator it is skipped and gives 1000. The default argument is
  // evaluated at each call, so the change takes effect at once.
  text_to_amount("1'000", 5, out);
  EXPECT_TRUE(Same(A(1000), out));
  // Puts the shared format back, since tests that run later in the same process would otherwise
  // see the apostrophe. The next call checks this: the scan now stops at the apostrophe and gives
  // 1.
  format = saved;
  text_to_amount("1'000", 5, out);
  EXPECT_TRUE(Same(A(1), out));
}

TEST(Amount, BinaryIntegers) {
  struct Case {
    std::vector<unsigned char> le;
    int kind_le;
    amount expected;
  };
  // 00 80 is the 16-bit minimum, whose negation within two bytes is again 0x8000, giving magnitude
  // 32768. Eight bytes of FF negate to 1. The empty row has no top byte to test for a sign and
  // must give positive zero.
  const Case cases[] = {
      {{0xFE, 0xFF}, kSignedLittleEndian, A(-2)},
      {{0xFE, 0xFF}, 0, A(65534)},
      {{0xFE, 0x7F}, kSignedLittleEndian, A(0x7FFE)},
      {{0x00, 0x80}, kSignedLittleEndian, A(-32768)},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, kSignedLittleEndian, A(-1)},
      {{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, kSignedLittleEndian,
       A(true, 0x7FFFFFFFFFFFFFFFULL)},
      {{0x2A}, kSignedLittleEndian, A(42)},
      {{0xD6}, kSignedLittleEndian, A(-42)},
      {{}, kSignedLittleEndian, A(0)},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.le.size());
    amount out = A(77);
    le_binary_to_amount(c.le.data(), n, c.kind_le, out);
    EXPECT_TRUE(Same(c.expected, out)) << "little-endian, " << n << " bytes";

    // The same value with its bytes reversed, so each row checks both byte orders against one
    // expected amount.
    std::vector<unsigned char> be(c.le.rbegin(), c.le.rend());
    // The signed code has to be translated, because each conversion recognises only its own; 0
    // stays 0 and means unsigned in both.
    const int kind_be = c.kind_le == kSignedLittleEndian ? kSignedBigEndian : 0;
    out = A(77);
    be_binary_to_amount(be.data(), n, kind_be, out);
    EXPECT_TRUE(Same(c.expected, out)) << "big-endian, " << n << " bytes";
  }
  // Each byte order has its own signed code.
  const unsigned char ff_fe[2] = {0xFF, 0xFE};
  amount out;
  // The little-endian code is not the signed one for this function, so FF FE is read as unsigned
  // 65534 instead of -2.
  be_binary_to_amount(ff_fe, 2, kSignedLittleEndian, out);
  EXPECT_TRUE(Same(A(0xFFFE), out));
  // More than 8 bytes leave out unchanged.
  const unsigned char nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  out = A(77);
  le_binary_to_amount(nine, 9, kSignedLittleEndian, out);
  EXPECT_TRUE(Same(A(77), out));
}

}  // namespace
