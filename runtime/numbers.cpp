/*
 * Turns numbers into the programs' decimal text and reads such text back. ToDecimalDigits does the
 * rounding and yields bare digits with the place of the point; DecimalText lays these out as plain
 * digits or with an exponent, and the floating-point NumberText overloads choose its digit count
 * and letter. NumberValue goes the other way, and like Cint and Clng it reports a value out of
 * range through RaiseError.
 */
#include "runtime/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/error_trap.h"

namespace runtime {

namespace {

// The text of a finite number with `significant` digits and `exponent_letter`.
std::string DecimalText(double value, int significant, char exponent_letter) {
  // NaN and infinity come first because ToDecimalDigits gives them no digits, which below would
  // read as " 0".
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) {
    // What the old run-time showed for a value that had overflowed.
    return std::string(value < 0 ? "-" : " ") + "1.797693134862316D+308";
  }
  const DecimalDigits d = ToDecimalDigits(value, significant);
  std::string text(1, d.negative ? '-' : ' ');
  if (d.digits.empty()) return text + "0";

  const int count = static_cast<int>(d.digits.size());
  // The point falls inside or right after the digits: 12.3 is "123" with point 2; 1200 is "12"
  // with point 4 and gets two zeros.
  if (d.point > 0 && d.point <= significant) {
    if (count <= d.point) {
      text += d.digits;
      text.append(static_cast<std::size_t>(d.point - count), '0');
    } else {
      text += d.digits.substr(0, static_cast<std::size_t>(d.point));
      text += '.';
      text += d.digits.substr(static_cast<std::size_t>(d.point));
    }
    return text;
  }
  // Zeros after the point count as places: 1e-16 has 15 zeros and 1 digit, which just fits 16;
  // 1e-17 needs 17 and goes on to the exponent form.
  if (d.point <= 0 && -d.point + count <= significant) {
    text += '.';
    text.append(static_cast<std::size_t>(-d.point), '0');
    text += d.digits;
    return text;
  }
  text += d.digits[0];
  if (count > 1) {
    text += '.';
    text += d.digits.substr(1);
  }
  // point belongs to the form 0.ddd, the exponent to d.dd, hence one less: 1e16 has point 17 and
  // gives "D+16".
  const int exponent = d.point - 1;
  char tail[16];
  std::snprintf(tail, sizeof tail, "%c%c%02d", exponent_letter, exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  return text + tail;
}

std::string LastCharacters(std::string text, int width) {
  if (width < 0) RaiseError(error::kIllegalFunctionCall, "negative width " + std::to_string(width));
  const std::size_t w = static_cast<std::size_t>(width);
  return text.size() <= w ? text : text.substr(text.size() - w);
}

}  // namespace

DecimalDigits ToDecimalDigits(double value, int significant) {
  DecimalDigits d;
  if (value == 0.0 || !std::isfinite(value)) return d;
  d.negative = value < 0.0;
  // "%.*e" rounds the exact binary value correctly: "d.ddddde+XX".
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, std::fabs(value));
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits += *p;
  }
  // For 12.5 at 16 digits the buffer holds 1.250000000000000e+01; atoi reads 1, so point is 2, and
  // dropping the zeros leaves "125".
  d.point = std::atoi(p + 1) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

std::string NumberText(double value) { return DecimalText(value, kDoubleDigits, 'D'); }

std::string NumberText(float value) { return DecimalText(value, kSingleDigits, 'E'); }

std::string NumberText(std::int32_t value) { return (value < 0 ? "" : " ") + std::to_string(value); }

double NumberValue(std::string_view text) {
  std::string s;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n') s += c;
  }
  // The longest prefix that is a number, in the form strtod reads: the
  // exponent letter D becomes E, and nothing else (no hexadecimal, no "inf").
  std::string number;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    number += s[i++];
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    number += s[i++];
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      number += s[i++];
      digits = true;
    }
  }
  if (!digits) return 0.0;
  // An exponent counts only with a digit after its letter and sign, so "1E" reads as 1.
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::string exponent = "E";
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    const std::size_t first_digit = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') exponent += s[j++];
    if (j > first_digit) number += exponent;
  }
  const double value = std::strtod(number.c_str(), nullptr);
  if (std::isinf(value)) RaiseError(error::kOverflow, "the number " + number + " is too large");
  return value;
}

std::int16_t Cint(double value) {
  const double r = std::nearbyint(value);
  // The rounded value is tested, so 32767.4 passes and 32767.5, which rounds to 32768, does not.
  // NaN fails both comparisons, hence the negated test.
  if (!(r >= -32768.0 && r <= 32767.0)) RaiseError(error::kOverflow, NumberText(value) + " is not a 2-byte integer");
  return static_cast<std::int16_t>(r);
}

std::int32_t Clng(double value) {
  const double r = std::nearbyint(value);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
    RaiseError(error::kOverflow, NumberText(value) + " is not a 4-byte integer");
  }
  return static_cast<std::int32_t>(r);
}

std::string ZeroPad(std::int16_t n, int width) {
  // -5 with width 4 makes "0000-5", of which the last four are "00-5". A negative width adds no
  // zeros and is refused in LastCharacters.
  return LastCharacters(std::string(width > 0 ? static_cast<std::size_t>(width) : 0, '0') + std::to_string(n), width);
}

std::string ZeroPadNumber(double x, int width) {
  return LastCharacters(std::string(width > 0 ? static_cast<std::size_t>(width) : 0, '0') + NumberText(x).substr(1),
                        width);
}

}  // namespace runtime
