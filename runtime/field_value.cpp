/*
 * Turns field variables into screen text and typed text back into variables, steered by one table
 * of rules per type letter. Callers run CheckFieldValue first: the other functions fetch the
 * variable with std::get and dereference it, so a wrong kind would throw and a null pointer would
 * crash. FieldLength then settles the width, DisplayText and EditText render the value, and
 * StoreEditText validates typed text before it keeps it. For numbers StoreEditText calls
 * DisplayText to find out whether the value fits, so a change to the display also changes what is
 * accepted.
 */
#include "runtime/field_value.h"

#include <array>
#include <cmath>
#include <string>

#include "runtime/dates.h"
#include "runtime/error_trap.h"
#include "runtime/numbers.h"
#include "runtime/print_using.h"

namespace runtime {

namespace {

// Columns: letter, kind, decimals, upper_case, trailing_sign. A negative decimals count, as for O,
// selects free-form number text and switches off the check on typed decimals.
constexpr std::array<FieldRule, 12> kRules{{
    {'A', FieldKind::kText, 0, false, false},
    {'C', FieldKind::kText, 0, true, false},
    {'I', FieldKind::kPressEnter, 0, false, false},
    {'Y', FieldKind::kYesNo, 0, true, false},
    {'N', FieldKind::kWhole, 0, false, false},
    {'D', FieldKind::kDate, 0, false, false},
    {'B', FieldKind::kDate, 0, false, false},
    {'Q', FieldKind::kNumber, 2, false, false},
    {'V', FieldKind::kNumber, 4, false, false},
    {'R', FieldKind::kNumber, 3, false, false},
    {'S', FieldKind::kNumber, 2, false, true},
    {'O', FieldKind::kNumber, -1, false, false},
}};

// Widest number a field may hold: beyond 15 digits a double no longer holds
// every whole number, so such a value could not come back as typed.
constexpr double kLargestNumber = 1e15;

// Strips blanks only, not tabs. The result points into the caller's characters, so it must not
// outlive them.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Pads or cuts on the right: "AB" at length 4 gives "AB  ", "ABCDE" gives "ABCD". A negative
// length would turn into a huge size, so callers pass zero or more.
std::string Fit(std::string text, int length) {
  text.resize(static_cast<std::size_t>(length), ' ');
  return text;
}

// A number too wide becomes all asterisks instead of losing digits: "1234" at length 3 gives
// "***". StoreEditText searches for that asterisk to refuse a value.
std::string RightAligned(const std::string& text, int length) {
  const auto n = static_cast<std::size_t>(length);
  if (text.size() > n) return std::string(n, '*');
  return std::string(n - text.size(), ' ') + text;
}

// A text variable falls through to 0; CheckFieldValue keeps texts away from the number kinds.
double NumberOf(const FieldRef& value) {
  if (auto* p = std::get_if<std::int16_t*>(&value)) return **p;
  if (auto* p = std::get_if<std::int32_t*>(&value)) return **p;
  if (auto* p = std::get_if<double*>(&value)) return **p;
  return 0;
}

// The number as typed: "-1234.50" for 2 decimals; "" when it does not fit
// even a wide field.
std::string NumberEditText(const FieldRule& rule, double v) {
  if (rule.kind == FieldKind::kWhole) {
    // Written as a negated "less than" so that NaN is refused too, before llround would have to
    // convert it.
    if (!(std::fabs(v) < kLargestNumber)) return {};
    return std::to_string(std::llround(v));
  }
  // The string copy is made within the same expression, while the text that Trim points into still
  // exists.
  if (rule.decimals < 0) return std::string(Trim(NumberText(v)));
  // Builds a picture of 18 digit places plus the decimals. For two decimals, -1234.5 comes out
  // padded on the left and is trimmed to "-1234.50".
  std::string picture(18, '#');
  if (rule.decimals > 0) picture += "." + std::string(static_cast<std::size_t>(rule.decimals), '#');
  const std::string text = FormatUsing(picture, {v});
  // A leading "%" is how PRINT USING marks a number wider than its picture; it is reported as the
  // empty text, which DisplayText turns into asterisks.
  if (!text.empty() && text[0] == '%') return {};
  return std::string(Trim(text));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The names carry their article because they end the mismatch message, as in "field 3 (type Q) was
// given a text".
std::string KindName(const FieldRef& value) {
  if (std::holds_alternative<std::string*>(value)) return "a text";
  if (std::holds_alternative<std::int16_t*>(value)) return "a 16-bit integer";
  if (std::holds_alternative<std::int32_t*>(value)) return "a 32-bit integer";
  return "an 8-byte number";
}

}  // namespace

// The reference points into the static table and stays valid. RaiseError has to leave by throwing,
// since nothing is returned after it.
const FieldRule& RuleOf(char letter) {
  for (const FieldRule& r : kRules) {
    if (r.letter == letter) return r;
  }
  RaiseError(error::kIllegalFunctionCall, std::string("no field type ") + letter);
}

void CheckFieldValue(const FieldItem& item, const FieldRef& value, int index) {
  // Tested before anything else, whatever pointer type the variant holds, because no later step
  // looks for null.
  if (std::visit([](auto* p) { return p == nullptr; }, value)) {
    RaiseError(error::kIllegalFunctionCall, "field " + std::to_string(index) + " has no value variable");
  }
  const FieldRule& rule = RuleOf(item.type);
  const bool text = std::holds_alternative<std::string*>(value);
  const bool day = std::holds_alternative<std::int16_t*>(value);
  const bool eight = std::holds_alternative<double*>(value);
  bool ok = true;
  switch (rule.kind) {
    case FieldKind::kText:
      ok = text;
      break;
    case FieldKind::kPressEnter:
      // Any kind will do here: EditText and StoreEditText touch the variable only when it is a
      // text.
      break;
    case FieldKind::kYesNo:
      ok = text || day;
      break;
    case FieldKind::kWhole:
      ok = !text;
      break;
    case FieldKind::kDate:
      ok = day;
      break;
    case FieldKind::kNumber:
      // O takes any of the three number types, while the other number letters insist on a double,
      // which can hold their decimals.
      ok = item.type == 'O' ? !text : eight;
      break;
  }
  if (!ok) {
    RaiseError(error::kTypeMismatch, "field " + std::to_string(index) + " (type " + std::string(1, item.type) +
                                         ") was given " + KindName(value));
  }
}

// With item length 0, the text "ABC" gives 3, while an empty text or any number gives 1.
int FieldLength(const FieldItem& item, const FieldRef& value) {
  if (item.length > 0) return item.length;
  if (auto* p = std::get_if<std::string*>(&value)) return std::max<int>(1, static_cast<int>((*p)->size()));
  return 1;
}

std::string DisplayText(const FieldItem& item, const FieldRef& value, int length) {
  const FieldRule& rule = RuleOf(item.type);
  switch (rule.kind) {
    case FieldKind::kText:
      return Fit(*std::get<std::string*>(value), length);
    case FieldKind::kPressEnter:
      // Blanks stand in for the typed text, so a password held in the variable does not reach the
      // screen.
      return std::string(static_cast<std::size_t>(length), ' ');
    case FieldKind::kYesNo:
      return Fit(EditText(item, value, length), length);
    case FieldKind::kDate:
      return Fit(DateToText(*std::get<std::int16_t*>(value)), length);
    case FieldKind::kWhole:
    case FieldKind::kNumber: {
      const double v = NumberOf(value);
      // The sign gets a column of its own after the digits, blank when not negative, so amounts
      // line up. At length 8, -12.5 shows as "  12.50-" and 12.5 as "  12.50 ".
      if (rule.trailing_sign) {
        const std::string digits = NumberEditText(rule, std::fabs(v));
        if (digits.empty()) return std::string(static_cast<std::size_t>(length), '*');
        return RightAligned(digits + (v < 0 ? "-" : " "), length);
      }
      const std::string text = NumberEditText(rule, v);
      if (text.empty()) return std::string(static_cast<std::size_t>(length), '*');
      return RightAligned(text, length);
    }
  }
  // Each kind has returned above; this line answers for a value outside the enumeration.
  return std::string(static_cast<std::size_t>(length), ' ');
}

std::string EditText(const FieldItem& item, const FieldRef& value, int length) {
  const FieldRule& rule = RuleOf(item.type);
  switch (rule.kind) {
    case FieldKind::kText:
      return Fit(*std::get<std::string*>(value), length);
    case FieldKind::kPressEnter:
      if (auto* p = std::get_if<std::string*>(&value)) return Fit(**p, length);
      return std::string(static_cast<std::size_t>(length), ' ');
    case FieldKind::kYesNo: {
      // Any nonzero integer counts as yes, not just the -1 that StoreEditText writes.
      if (auto* p = std::get_if<std::int16_t*>(&value)) return **p != 0 ? "Y" : "N";
      const std::string& t = *std::get<std::string*>(value);
      if (t.empty()) return " ";
      // Looks at the first character alone and capitalises just y and n; another character is
      // shown as it is.
      const char c = t[0] == 'y' ? 'Y' : t[0] == 'n' ? 'N' : t[0];
      return std::string(1, c);
    }
    case FieldKind::kDate: {
      const std::string text = DateToText(*std::get<std::int16_t*>(value));
      // An empty date still offers its two slashes, so the digits have fixed places to be typed
      // into.
      return Trim(text).empty() ? "  /  /  " : text;
    }
    case FieldKind::kWhole:
    case FieldKind::kNumber:
      // A type S value is edited without the trailing sign column; StoreEditText accepts the minus
      // on either side.
      return NumberEditText(rule, NumberOf(value));
  }
  return {};
}

// Each refusal leaves the caller's variable with its former value. Texts, answers and dates are
// checked before they are written; numbers are written, tried on the display and put back if they
// do not fit.
std::optional<std::string> StoreEditText(const FieldItem& item, std::string_view text, int length,
                                         const FieldRef& value) {
  const FieldRule& rule = RuleOf(item.type);
  switch (rule.kind) {
    case FieldKind::kText: {
      std::string v = Fit(std::string(text), length);
      if (rule.upper_case) {
        // Changes the letters a to z only; accented characters keep their codes.
        for (char& c : v) {
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
      }
      *std::get<std::string*>(value) = v;
      return std::nullopt;
    }
    case FieldKind::kPressEnter:
      if (auto* p = std::get_if<std::string*>(&value)) **p = Fit(std::string(text), length);
      return std::nullopt;
    case FieldKind::kYesNo: {
      const std::string_view t = Trim(text);
      if (t != "Y" && t != "N" && t != "y" && t != "n") return "Please answer Y or N.";
      // Yes is stored in an integer as -1, the BASIC value for true, with all bits set.
      const bool yes = t == "Y" || t == "y";
      if (auto* p = std::get_if<std::int16_t*>(&value)) {
        **p = yes ? -1 : 0;
      } else {
        *std::get<std::string*>(value) = yes ? "Y" : "N";
      }
      return std::nullopt;
    }
    case FieldKind::kDate: {
      std::string digits;
      // Tells an untouched date from a wrong one: "  /  /  " leaves no characters and becomes
      // kNoDate, while "1 /  /  " leaves "1" and goes on to DateFromText.
      for (char c : text) {
        if (c != ' ' && c != '/') digits.push_back(c);
      }
      if (digits.empty()) {
        *std::get<std::int16_t*>(value) = kNoDate;
        return std::nullopt;
      }
      const std::optional<std::int16_t> day = DateFromText(text);
      if (!day) return std::string(text) + " is not a date. Type the date as MM/DD/YY.";
      *std::get<std::int16_t*>(value) = *day;
      return std::nullopt;
    }
    case FieldKind::kWhole:
    case FieldKind::kNumber: {
      std::string_view t = Trim(text);
      bool negative = false;
      // Removes one minus, from the front or else from the back. In "-5-" the second one is still
      // there and fails the character loop below.
      if (!t.empty() && t.front() == '-') {
        negative = true;
        t.remove_prefix(1);
      } else if (!t.empty() && t.back() == '-') {
        negative = true;
        t.remove_suffix(1);
      }
      int points = 0;
      int decimals = 0;
      bool any_digit = false;
      // For "12.345" this counts one point and three decimals, which a field with two decimals
      // then refuses.
      for (char c : t) {
        if (c == '.') {
          ++points;
        } else if (IsDigit(c)) {
          any_digit = true;
          if (points > 0) ++decimals;
        } else {
          return std::string(rule.kind == FieldKind::kWhole ? "Please type a whole number." : "Please type a number.");
        }
      }
      // Refuses "1.2.3" and a lone ".", but lets blank text through, which is stored as zero.
      if (points > 1 || (!any_digit && !t.empty())) return std::string("Please type a number.");
      if (rule.kind == FieldKind::kWhole && points > 0) return std::string("Please type a whole number.");
      if (rule.decimals >= 0 && decimals > rule.decimals) {
        return "At most " + std::to_string(rule.decimals) + " decimals, please.";
      }
      double v = any_digit ? NumberValue(t) : 0.0;
      if (negative) v = -v;
      if (!(std::fabs(v) < kLargestNumber)) return std::string("The number is too large.");
      if (auto* p = std::get_if<std::int16_t*>(&value)) {
        // Can still happen for type O, which sets no limit on decimals: "1.5" is a valid number
        // but does not go into an integer variable.
        if (v != std::floor(v)) return std::string("Please type a whole number.");
        // The range must be tested before the cast, because converting a double that the integer
        // type cannot hold is undefined.
        if (v < -32768 || v > 32767) return std::string("The number must lie from -32768 to 32767.");
        // DisplayText reads through the variable, so the new number has to be in place for the
        // trial. Typing 1234 into a field of length 3 shows "***", and the old number is put back.
        const std::int16_t before = **p;
        **p = static_cast<std::int16_t>(v);
        if (DisplayText(item, value, length).find('*') != std::string::npos) {
          **p = before;
          return std::string("The number is too large for this field.");
        }
        return std::nullopt;
      }
      if (auto* p = std::get_if<std::int32_t*>(&value)) {
        if (v != std::floor(v)) return std::string("Please type a whole number.");
        if (v < -2147483648.0 || v > 2147483647.0) return std::string("The number is too large.");
        const std::int32_t before = **p;
        **p = static_cast<std::int32_t>(v);
        if (DisplayText(item, value, length).find('*') != std::string::npos) {
          **p = before;
          return std::string("The number is too large for this field.");
        }
        return std::nullopt;
      }
      double& d = *std::get<double*>(value);
      const double before = d;
      d = v;
      // The width counts the decimals and, for S, the sign column: 99.99 needs six places in an S
      // field but five in a Q field.
      if (DisplayText(item, value, length).find('*') != std::string::npos) {
        d = before;
        return std::string("The number is too large for this field.");
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Takes the character unsigned, so the CP437 codes from 128 up count as printable in text fields.
bool TypableInField(const FieldRule& rule, unsigned char c) {
  switch (rule.kind) {
    case FieldKind::kText:
      return c >= 32 && c != 127;
    case FieldKind::kPressEnter:
      return c >= 32 && c != 127;
    case FieldKind::kYesNo:
      return c == 'Y' || c == 'y' || c == 'N' || c == 'n';
    case FieldKind::kWhole:
      return IsDigit(static_cast<char>(c)) || c == '-';
    case FieldKind::kDate:
      // Slashes cannot be typed; they come from the text EditText supplies.
      return IsDigit(static_cast<char>(c));
    case FieldKind::kNumber:
      // Compares with zero and not "greater than zero", so that O with its -1 also accepts a
      // point.
      return IsDigit(static_cast<char>(c)) || c == '-' || (c == '.' && rule.decimals != 0);
  }
  return false;
}

}  // namespace runtime
