/*
 * Holds the codecs to written-out bytes, to exact round trips and to an error on short input.
 * Integers are checked in both directions against the same bytes, so a mistake made alike in an MK
 * and its CV still shows. Where comparing floating values would prove nothing, as with NaN or
 * negative zero, the tests compare bits or bytes.
 */
#include "runtime/value_codec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "runtime/error_trap.h"

namespace runtime {
namespace {

// Appends one character at a time so that zero bytes are kept; a string built from a plain literal
// would end at the first one.
std::string Bytes(std::initializer_list<unsigned> list) {
  std::string s;
  for (unsigned b : list) s += static_cast<char>(b);
  return s;
}

TEST(ValueCodecTest, TwoByteIntegersAreLittleEndian) {
  // The limits and -1 cover the sign bit. Two blanks are 0x2020, which is 8224.
  const struct {
    std::int16_t value;
    std::string bytes;
  } cases[] = {
      {0, Bytes({0x00, 0x00})},
      {1, Bytes({0x01, 0x00})},
      {-1, Bytes({0xFF, 0xFF})},
      {300, Bytes({0x2C, 0x01})},
      {32767, Bytes({0xFF, 0x7F})},
      {-32768, Bytes({0x00, 0x80})},
      {8224, "  "},  // what a blank hand-over block holds at a handle position
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MKI(c.value), c.bytes) << c.value;
    EXPECT_EQ(CVI(c.bytes), c.value) << c.value;
  }
}

TEST(ValueCodecTest, FourByteIntegersAreLittleEndian) {
  // 0x12345678 has four different bytes, so any swap of them shows.
  const struct {
    std::int32_t value;
    std::string bytes;
  } cases[] = {
      {277, Bytes({0x15, 0x01, 0x00, 0x00})},  // the vendor control record's position
      {-2, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
      {0x12345678, Bytes({0x78, 0x56, 0x34, 0x12})},
      {std::numeric_limits<std::int32_t>::min(), Bytes({0x00, 0x00, 0x00, 0x80})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MKL(c.value), c.bytes) << c.value;
    EXPECT_EQ(CVL(c.bytes), c.value) << c.value;
  }
}

TEST(ValueCodecTest, SinglesAndDoublesAreIeeeLittleEndian) {
  EXPECT_EQ(MKS(1.0f), Bytes({0x00, 0x00, 0x80, 0x3F}));
  EXPECT_EQ(MKS(-2.5f), Bytes({0x00, 0x00, 0x20, 0xC0}));
  EXPECT_EQ(MKD(1.0), Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  EXPECT_EQ(MKD(0.1), Bytes({0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}));
  // Exact equality is right here, since the round trip does no arithmetic.
  EXPECT_EQ(CVD(MKD(-1234.56)), -1234.56);

  // Payroll control records are written as the bytes 0, 0, 0, 128: a single
  // negative zero, which must come back as exactly those bytes.
  const std::string zero_fields = Bytes({0x00, 0x00, 0x00, 0x80});
  // Negative zero compares equal to zero, so only the sign bit tells them apart.
  EXPECT_TRUE(std::signbit(CVS(zero_fields)));
  EXPECT_EQ(MKS(CVS(zero_fields)), zero_fields);
}

TEST(ValueCodecTest, FloatingBitsSurviveARoundTripWhateverTheyAre) {
  // Record bytes are not always numbers (a position kept in a single, a
  // corrupt field); the codec must carry the bits, never normalise them.
  for (std::uint32_t bits : {0x7FC00001u, 0xFF800000u, 0x00000001u, 0x3F800000u}) {
    // The patterns are a NaN with a payload, negative infinity, the smallest subnormal and 1.0.
    // They are compared as integers because a NaN is not equal even to itself.
    const std::string bytes = MKL(static_cast<std::int32_t>(bits));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(CVS(bytes)), bits);
    EXPECT_EQ(MKS(CVS(bytes)), bytes);
  }
  for (std::uint64_t bits : {0x7FF8000000000001ull, 0x8000000000000000ull, 0x0000000000000001ull}) {
    // The low half goes first, so the two four-byte pieces together form one little-endian
    // eight-byte value.
    const std::string bytes =
        MKL(static_cast<std::int32_t>(bits & 0xFFFFFFFF)) + MKL(static_cast<std::int32_t>(bits >> 32));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(CVD(bytes)), bits);
    EXPECT_EQ(MKD(CVD(bytes)), bytes);
  }
}

TEST(ValueCodecTest, ReadsTheFirstBytesOfALongerTextAndRefusesAShorterOne) {
  EXPECT_EQ(CVI(Bytes({0x2C, 0x01, 0x41, 0x42})), 300);
  EXPECT_EQ(CVL(MKL(-7) + "rest of the record"), -7);

  // Gives 0 when nothing is thrown, so a missing error fails the comparison below.
  const auto number_of = [](auto call) {
    try {
      call();
    } catch (const ErrorTrap& e) {
      return static_cast<int>(e.number());
    }
    return 0;
  };
  // Three of these texts are exactly one byte too short, the edge of the length check; the CVS
  // case is empty.
  EXPECT_EQ(number_of([] { CVI("x"); }), error::kIllegalFunctionCall);
  EXPECT_EQ(number_of([] { CVL("abc"); }), error::kIllegalFunctionCall);
  EXPECT_EQ(number_of([] { CVS(""); }), error::kIllegalFunctionCall);
  EXPECT_EQ(number_of([] { CVD("1234567"); }), error::kIllegalFunctionCall);
}

}  // namespace
}  // namespace runtime
