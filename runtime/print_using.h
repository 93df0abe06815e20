// Report pictures: numbers and texts formatted by a picture, as the
// language's PRINT USING did. The report lines of every program go through
// here.
//
// A picture is literal text with fields in it. Fields:
//   #          a digit place; "," among the places before the point puts a
//              comma between every three digits (and is a place itself);
//              "." the decimal point, followed by the decimal places
//   -          right after a number field: the sign goes behind the number,
//              a blank when it is not negative ("########.##-")
//   $$         in front: two more places, a "$" printed just before the digits
//   **         in front: two more places, leading blanks filled with "*"
//   **$        in front: both, three more places ("**$#,###,###.##-")
//   !          a text field of one character
//   \  \       a text field as wide as from one backslash to the other, both
//              included ("\\" is 2 wide)
//   &          a text field of the whole text
//   _c         the character c itself ("_*")
// Every other character is printed as it stands ("##.###%").
//
// Numbers are rounded half away from zero to the field's decimal places, on
// their decimal digits (numbers.h: 16 significant digits for a double, 7 for a
// single), so 2.675 in "#.##" is "2.68". A number needs a sign place unless the
// field has its trailing "-". A field with a digit place before the point
// shows "0" for a value below 1 when there is room. A number too wide for its
// field is printed whole with "%" in front ("%123.46" in "##.##").
//
// Values fill the fields in order; when the picture ends with values left it
// starts again from its beginning; when the values run out, the literal text
// up to the next field is printed and formatting stops. A number for a text
// field or a text for a number field is run-time error 13; a picture without
// any field given a value, error 5.

#ifndef HTA_RUNTIME_PRINT_USING_H_
#define HTA_RUNTIME_PRINT_USING_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/numbers.h"

namespace runtime {

// A value for a picture: a number (its precision decides its digits) or a
// text. The constructors are implicit so that calls read like the report
// lines they make: FormatUsing("##,###.##-", {amount}).
class UsingValue {
 public:
  UsingValue(double v) : value_(Number{v, kDoubleDigits}) {}
  UsingValue(float v) : value_(Number{v, kSingleDigits}) {}
  UsingValue(std::int32_t v) : value_(Number{static_cast<double>(v), kDoubleDigits}) {}
  UsingValue(std::string_view v) : value_(std::string(v)) {}
  UsingValue(const char* v) : value_(std::string(v)) {}
  UsingValue(const std::string& v) : value_(v) {}

  struct Number {
    double value;
    int significant;
  };
  const std::variant<Number, std::string>& value() const { return value_; }

 private:
  std::variant<Number, std::string> value_;
};

std::string FormatUsing(std::string_view picture, std::initializer_list<UsingValue> values);

}  // namespace runtime

#endif  // HTA_RUNTIME_PRINT_USING_H_
