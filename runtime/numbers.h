// The decimal text of numbers, and the number conversions built on it.
//
// The programs round, store and show numbers through one text form, the one
// their language wrote for a number (STR$), and this is its only
// implementation:
//  - a leading blank for a value not below 0, "-" for a negative one;
//  - no "0" in front of the point for a value below 1 (" .5", "-.25");
//  - no trailing zeros, and no point for a whole number (" 12", " 12.3");
//  - at most 16 significant digits for a double and 7 for a single, so that
//    binary noise does not show: 0.1 + 0.2 is " .3";
//  - plain digits while all of them fit in 16 (7) digit places, counting the
//    zeros after the point: 1e-16 is " .0000000000000001"; otherwise an
//    exponent, "D" for doubles, "E" for singles: " 1D-17", " 1.234567890123457D+16",
//    " 1E+07".
// Doubles are rounded to 16 significant digits correctly (half to even on the
// exact binary value), then trailing zeros are dropped.
//
// The decimal digits behind that text (DecimalDigits) are also what the
// report pictures (print_using.h) round and print.

#ifndef HTA_RUNTIME_NUMBERS_H_
#define HTA_RUNTIME_NUMBERS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

inline constexpr int kDoubleDigits = 16;
inline constexpr int kSingleDigits = 7;

// |value| as significant digits and the place of the point: |value| =
// 0.<digits> x 10^point. digits has no trailing zeros and is empty for 0 (then
// point is 0). Example: 12.5 gives {"125", 2}; 0.004 gives {"4", -2}.
struct DecimalDigits {
  std::string digits;
  int point = 0;
  bool negative = false;
};

// REQUIRES: 1 <= significant <= 17. A value that is not finite has no
// digits; the callers show such values themselves.
DecimalDigits ToDecimalDigits(double value, int significant);

// The decimal text of a number (rules above).
std::string NumberText(double value);
std::string NumberText(float value);
std::string NumberText(std::int32_t value);

// The value of a text as the language's VAL read it: blanks, tabs and line
// feeds are skipped wherever they stand, then an optional sign, digits with
// at most one point and an optional exponent (E or D) are read as far as
// they go. A text that does not begin with a number gives 0. A value too
// large for a double is run-time error 6.
double NumberValue(std::string_view text);

// Rounding to the nearest integer, halves to the even one, as CINT and CLNG;
// run-time error 6 when the result does not fit (and for NaN).
std::int16_t Cint(double value);
std::int32_t Clng(double value);

// The last `width` characters of `width` zeros followed by the digits of n; a
// negative n keeps its minus sign in front of its digits: ZeroPad(7, 2) "07",
// ZeroPad(123, 2) "23", ZeroPad(-5, 4) "00-5". Only the last digits are kept
// because the fields these fill have a fixed width; callers keep values
// inside it.
std::string ZeroPad(std::int16_t n, int width);

// The same for a double, using its decimal text without the sign position: a
// negative value loses its sign and a fraction keeps its point:
// ZeroPadNumber(12.5, 6) "0012.5".
std::string ZeroPadNumber(double x, int width);

}  // namespace runtime

#endif  // HTA_RUNTIME_NUMBERS_H_
