/*
 * Formats values by walking a picture from left to right, one piece at a time. PieceAt classifies
 * what stands at a position, and FormatUsing copies literals and hands fields to FormatNumber or
 * FormatText together with the next value. Numbers are rounded as strings of decimal digits before
 * sign, width and zero are decided, so those decisions see the printed value. No state is kept
 * between calls.
 */
#include "runtime/print_using.h"

#include <cmath>
#include <cstddef>

#include "runtime/error_trap.h"

namespace runtime {

namespace {

enum class FieldKind { kLiteral, kNumber, kText };

// One piece of a picture, starting at some position.
struct Piece {
  FieldKind kind = FieldKind::kLiteral;
  std::size_t length = 1;  // characters of the picture it takes
  char literal = 0;        // kLiteral: the character printed

  // kText: the width, or 0 for "&" (the whole text).
  std::size_t text_width = 0;

  // kNumber:
  bool asterisk_fill = false;
  bool dollar = false;
  bool commas = false;
  bool has_point = false;
  bool trailing_minus = false;
  std::size_t int_places = 0;  // characters before the point, the $ and * places included
  // Kept apart from int_places because only a real "#" before the point allows a leading "0";
  // "$$.##" has two places but no such digit.
  std::size_t int_digits = 0;  // "#" before the point
  int decimals = 0;
};

bool Has(std::string_view s, std::size_t i, char c) { return i < s.size() && s[i] == c; }

// Whether a number field's digits start at i ("#", or "." followed by "#").
bool DigitsStart(std::string_view s, std::size_t i) { return Has(s, i, '#') || (Has(s, i, '.') && Has(s, i + 1, '#')); }

// For "**$#,###.##-" the prefix gives 3 places and "#,###" 5 more, so int_places is 8, int_digits
// 4, decimals 2 and length 12.
Piece NumberField(std::string_view s, std::size_t start, std::size_t digits_at, bool asterisk, bool dollar) {
  Piece p;
  p.kind = FieldKind::kNumber;
  p.asterisk_fill = asterisk;
  p.dollar = dollar;
  std::size_t i = digits_at;
  p.int_places = digits_at - start;
  while (Has(s, i, '#') || Has(s, i, ',')) {
    if (s[i] == ',')
      p.commas = true;
    else
      ++p.int_digits;
    ++p.int_places;
    ++i;
  }
  // Only one point is taken, so in "##.##." the last one is printed as a literal.
  if (Has(s, i, '.')) {
    p.has_point = true;
    ++i;
    while (Has(s, i, '#')) {
      ++p.decimals;
      ++i;
    }
  }
  if (Has(s, i, '-')) {
    p.trailing_minus = true;
    ++i;
  }
  p.length = i - start;
  return p;
}

// Whatever fails to form a complete field falls through to the last lines and becomes a
// one-character literal: a backslash without a partner, a final "_", or "**" with no digit place
// after it. The piece is at least one character long, so the caller moves forward.
Piece PieceAt(std::string_view s, std::size_t i) {
  Piece p;
  const char c = s[i];
  if (c == '!') {
    p.kind = FieldKind::kText;
    p.text_width = 1;
    return p;
  }
  if (c == '&') {
    p.kind = FieldKind::kText;
    p.text_width = 0;
    return p;
  }
  if (c == '\\') {
    const std::size_t close = s.find('\\', i + 1);
    if (close != std::string_view::npos) {
      p.kind = FieldKind::kText;
      p.length = close - i + 1;
      p.text_width = p.length;
      return p;
    }
  }
  if (c == '_' && i + 1 < s.size()) {
    p.length = 2;
    p.literal = s[i + 1];
    return p;
  }
  if (s.substr(i, 3) == "**$" && DigitsStart(s, i + 3)) return NumberField(s, i, i + 3, true, true);
  if (s.substr(i, 2) == "**" && DigitsStart(s, i + 2)) return NumberField(s, i, i + 2, true, false);
  if (s.substr(i, 2) == "$$" && DigitsStart(s, i + 2)) return NumberField(s, i, i + 2, false, true);
  if (DigitsStart(s, i)) return NumberField(s, i, i, false, false);
  p.literal = c;
  return p;
}

// The digits of |value| x 10^decimals rounded half away from zero, without
// leading zeros ("" for 0).
std::string ScaledDigits(const DecimalDigits& d, int decimals) {
  if (d.digits.empty()) return {};
  const int count = static_cast<int>(d.digits.size());
  // The count of digits that survive. 2.675 has digits "2675" and point 1; with 2 decimals 3 are
  // kept, "267", and the following 5 rounds them to "268".
  const int keep = d.point + decimals;
  if (keep < 0) return {};
  // The first digit stands just behind the last printed place: 0.00005 with 4 decimals becomes
  // "1", while 0.004 with 2 decimals becomes "".
  if (keep == 0) return d.digits[0] >= '5' ? "1" : "";
  if (keep >= count) return d.digits + std::string(static_cast<std::size_t>(keep - count), '0');
  std::string kept = d.digits.substr(0, static_cast<std::size_t>(keep));
  if (d.digits[static_cast<std::size_t>(keep)] >= '5') {
    // Carries through trailing nines. 99.995 with 2 decimals keeps "9999", which turns to "0000"
    // and gains a leading 1: "10000".
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[i - 1];
  }
  return kept;
}

std::string GroupThousands(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: "1234567" gets one before the
    // 2 (6 left) and one before the 5 (3 left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string FormatNumber(const Piece& f, const UsingValue::Number& n) {
  // NaN and infinity have no decimal digits, so they are marked like a number that is too wide,
  // whatever the field's width.
  if (!std::isfinite(n.value)) return "%" + NumberText(n.value);
  const DecimalDigits d = ToDecimalDigits(n.value, n.significant);
  const std::string scaled = ScaledDigits(d, f.decimals);
  // The sign is decided after rounding, so -0.004 in a two-decimal field prints as zero without a
  // minus.
  const bool negative = d.negative && !scaled.empty();
  const std::size_t decimals = static_cast<std::size_t>(f.decimals);

  std::string whole;
  std::string fraction;
  if (scaled.size() > decimals) {
    whole = scaled.substr(0, scaled.size() - decimals);
    fraction = scaled.substr(scaled.size() - decimals);
  } else {
    // Puts back the zeros that the scaled digits lack: 0.05 with 2 decimals is "5" and becomes
    // "05".
    fraction = std::string(decimals - scaled.size(), '0') + scaled;
  }
  if (f.commas) whole = GroupThousands(whole);

  const std::string front = std::string(negative && !f.trailing_minus ? "-" : "") + (f.dollar ? "$" : "");
  std::string left = front + whole;
  // The zero is dropped when it would not fit: -0.5 in "#.##" has its only place taken by the
  // minus and prints "-.50".
  if (whole.empty() && f.int_digits > 0 && left.size() + 1 <= f.int_places) left += '0';
  const std::string right = (f.has_point ? "." + fraction : "") + (f.trailing_minus ? (negative ? "-" : " ") : "");
  // Only the part before the point can be too wide, since the rest always has exactly the length
  // its picture gives it.
  if (left.size() > f.int_places) return "%" + left + right;
  return std::string(f.int_places - left.size(), f.asterisk_fill ? '*' : ' ') + left + right;
}

std::string FormatText(const Piece& f, const std::string& text) {
  if (f.text_width == 0) return text;
  std::string out = text.substr(0, f.text_width);
  out.resize(f.text_width, ' ');
  return out;
}

}  // namespace

std::string FormatUsing(std::string_view picture, std::initializer_list<UsingValue> values) {
  std::string out;
  const UsingValue* next = values.begin();
  bool used_a_field = false;
  std::size_t i = 0;
  for (;;) {
    if (i >= picture.size()) {
      if (next == values.end()) break;
      // Without this check a picture that has no field would start again forever, never using up a
      // value.
      if (!used_a_field) {
        RaiseError(error::kIllegalFunctionCall, "the picture \"" + std::string(picture) + "\" has no field");
      }
      i = 0;  // values left: the picture starts again
      continue;
    }
    const Piece piece = PieceAt(picture, i);
    if (piece.kind == FieldKind::kLiteral) {
      out += piece.literal;
      i += piece.length;
      continue;
    }
    // Checked only on reaching a field, so the literals before it are already in the output.
    if (next == values.end()) break;
    const auto& value = next->value();
    if (piece.kind == FieldKind::kNumber) {
      if (!std::holds_alternative<UsingValue::Number>(value)) {
        RaiseError(error::kTypeMismatch, "a text for a number field of \"" + std::string(picture) + "\"");
      }
      out += FormatNumber(piece, std::get<UsingValue::Number>(value));
    } else {
      if (!std::holds_alternative<std::string>(value)) {
        RaiseError(error::kTypeMismatch, "a number for a text field of \"" + std::string(picture) + "\"");
      }
      out += FormatText(piece, std::get<std::string>(value));
    }
    used_a_field = true;
    ++next;
    i += piece.length;
  }
  return out;
}

}  // namespace runtime
