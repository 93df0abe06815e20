/*
 * Pins down the number texts and conversions with tables of inputs and exact expected results. The
 * double and float tables go through NumberText, whose overload is chosen by the type of the
 * table's field; further tests cover NumberValue, the way from text back to value, the integer
 * conversions and zero padding. Cases that must fail run through ErrorOf, which turns the trapped
 * error into a number to compare.
 */
#include "runtime/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "runtime/error_trap.h"

namespace runtime {
namespace {

// Gives 0 when the call returns normally, so a missing error shows as a mismatch; an exception of
// another type passes through and fails the test.
int ErrorOf(auto call) {
  try {
    call();
  } catch (const ErrorTrap& e) {
    return e.number();
  }
  return 0;
}

TEST(NumberTextTest, DoublesAsTheProgramsRoundAndShowThem) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, " 0"},
      {-0.0, " 0"},
      {1.0, " 1"},
      {-1.0, "-1"},
      {0.5, " .5"},  // no leading zero
      {-0.25, "-.25"},
      {0.125, " .125"},
      {12.3, " 12.3"},
      {-1234.5, "-1234.5"},
      // The amount-text examples: the digits the rounding starts from.
      {12.345, " 12.345"},
      {12.0000001, " 12.0000001"},
      {12.996, " 12.996"},
      {-2.125, "-2.125"},
      {2.124, " 2.124"},
      // The rounding rule takes the whole part from this text: |x| * 10^n + .5
      // for ROUND(2.125, 2), ROUND(12.3449, 2) and ROUND(1.005, 2). The last
      // is 100.99999999999999 in binary; 16 digits make it 101.
      {2.125 * 100 + 0.5, " 213"},
      {12.3449 * 100 + 0.5, " 1234.99"},
      {1.005 * 100 + 0.5, " 101"},
      // 16 significant digits hide binary noise.
      {0.1 + 0.2, " .3"},
      {1.0 / 3.0, " .3333333333333333"},
      {2.0 / 3.0, " .6666666666666666"},
      // Plain digits while they fit in 16 places, the exponent form beyond.
      {1234567890123456.0, " 1234567890123456"},
      {1e16, " 1D+16"},
      {12345678901234567.0, " 1.234567890123457D+16"},
      {1e-16, " .0000000000000001"},
      {1e-17, " 1D-17"},
      {-2.5e-20, "-2.5D-20"},
      {1e300, " 1D+300"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

// Seven digits set the limits here: 1e-7f needs seven places after the point and stays plain,
// 1e-8f needs eight and takes the exponent.
TEST(NumberTextTest, SinglesHaveSevenDigitsAndTheLetterE) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {5.65f, " 5.65"},
      {1234567.0f, " 1234567"},
      {1e7f, " 1E+07"},
      {1e-7f, " .0000001"},
      {1e-8f, " 1E-08"},
      {-0.0625f, "-.0625"},
      {12345678.0f, " 1.234568E+07"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberTextTest, IntegersAndValuesThatAreNotNumbers) {
  EXPECT_EQ(NumberText(53), " 53");
  EXPECT_EQ(NumberText(-5), "-5");
  // A 16-bit integer is promoted to int and so takes the integer overload, not a floating one.
  EXPECT_EQ(NumberText(static_cast<std::int16_t>(0)), " 0");
  // Bytes of a damaged record can hold these; they must print, not crash.
  EXPECT_EQ(NumberText(std::numeric_limits<double>::infinity()), " 1.797693134862316D+308");
  EXPECT_EQ(NumberText(std::nan("")), " NaN");
}

// Reading stops at the first character that cannot continue the number: "3.25.7" ends at its
// second point, "1.5d+2x" at the x. Blanks do not stop it, so "1 2" is 12.
TEST(NumberValueTest, ReadsAsMuchOfANumberAsTheTextHolds) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {" 12", 12},           {"-3", -3},       {"  -3", -3}, {"1 2", 12},
      {"12AB", 12},          {"AB", 0},        {"", 0},      {"-", 0},
      {".5", 0.5},           {"+7", 7},        {"02", 2},    {"1D3", 1000},
      {"1E-2", 0.01},        {"1.5d+2x", 150}, {"1E", 1},    {"3.25.7", 3.25},
      {" 1234.99", 1234.99},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberValue(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ErrorOf([] { NumberValue("1E400"); }), error::kOverflow);
}

TEST(NumberValueTest, ReadsBackEveryTextOfAValueWithSixteenDigitsOrFewer) {
  // The values are ones that sixteen digits restore exactly. 0.1 + 0.2 would not do: its text is "
  // .3", which reads back as a different double.
  for (double v : {0.0, 1.0, -1.0, 0.5, 12.345, -2.125, 1234567890123456.0, 1e-16, 1e-17, 1e16, 1e300, 0.3}) {
    EXPECT_EQ(NumberValue(NumberText(v)), v) << NumberText(v);
  }
}

TEST(IntegerConversionTest, RoundsHalvesToEvenAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(Cint(2.5), 2);
  EXPECT_EQ(Cint(3.5), 4);
  EXPECT_EQ(Cint(-2.5), -2);
  EXPECT_EQ(Cint(2.4999), 2);
  EXPECT_EQ(Cint(32767.4), 32767);
  // A tie that goes to the even -32768 and so still fits, unlike 32767.5 below, whose even
  // neighbour is 32768.
  EXPECT_EQ(Cint(-32768.5), -32768);
  EXPECT_EQ(ErrorOf([] { Cint(32767.5); }), error::kOverflow);
  EXPECT_EQ(ErrorOf([] { Cint(-32769.0); }), error::kOverflow);
  EXPECT_EQ(ErrorOf([] { Cint(std::nan("")); }), error::kOverflow);
  EXPECT_EQ(Clng(2147483647.4), 2147483647);
  EXPECT_EQ(ErrorOf([] { Clng(2147483647.5); }), error::kOverflow);
}

TEST(ZeroPadTest, KeepsTheLastDigitsOfTheWidth) {
  EXPECT_EQ(ZeroPad(7, 2), "07");
  EXPECT_EQ(ZeroPad(123, 2), "23");
  EXPECT_EQ(ZeroPad(-5, 4), "00-5");
  EXPECT_EQ(ZeroPad(0, 6), "000000");
  // Width 0 is allowed and gives no characters; only a negative width is an error.
  EXPECT_EQ(ZeroPad(9, 0), "");
  EXPECT_EQ(ZeroPadNumber(12.5, 6), "0012.5");
  EXPECT_EQ(ZeroPadNumber(-12.5, 6), "0012.5");
  EXPECT_EQ(ZeroPadNumber(0.5, 4), "00.5");
  EXPECT_EQ(ZeroPadNumber(123456.0, 4), "3456");
  EXPECT_EQ(ErrorOf([] { ZeroPad(1, -1); }), error::kIllegalFunctionCall);
}

}  // namespace
}  // namespace runtime
