/*
 * Turns text and amounts into fixed-position characters for a report line, mostly by walking an
 * edit mask. Text is taken left to right, straight into the destination. A number is first
 * rescaled to the mask's decimal places and spread into 20 digits, then laid down from right to
 * left in a work copy of the destination, which is moved left if it would overrun the room. The
 * plain decimal text needs no mask but shares the digit helpers and the configured decimal point.
 */
#include "reportwriter/run/editmask.h"

#include <cstring>
#include <string>

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The magnitude as exactly 20 digits with leading zeros.
void twenty_digits(const amount& v, char* out) {
  // Twenty digits hold the largest 64-bit magnitude, 18446744073709551615, so nothing is lost.
  std::uint64_t m = amount_magnitude(v);
  for (int i = 19; i >= 0; --i) {
    out[i] = static_cast<char>('0' + m % 10);
    m /= 10;
  }
}

// Gives 20 for zero, so 20 minus the result is the count of significant digits.
int first_significant(const char* digits) {
  int s = 0;
  while (s < 20 && digits[s] == '0') ++s;
  return s;
}

// Copies an output of `extent` positions built in `work` into the
// destination's room, moving it left by what does not fit.
int place_in_room(const std::string& work, int extent, char* destination, int room) {
  if (room <= 0) return 0;
  const int shift = extent > room ? extent - room : 0;
  const int count = extent - shift;
  std::memcpy(destination, work.data() + shift, static_cast<std::size_t>(count));
  return count;
}

}  // namespace

void format_text_by_mask(const char* source, int source_length, char* destination,
                         const char* mask) {
  int at = 0;
  // The blanks past the end also serve the look-ahead of "$": a final "0" sees a blank after it
  // and becomes "$".
  auto source_char = [&](int i) { return i < source_length ? source[i] : ' '; };
  for (int i = 0; mask[i] != '\0'; ++i) {
    const char m = mask[i];
    const char c = source_char(at);
    switch (m) {
      case 'A':
      case 'a':
        if (is_letter(c)) destination[i] = c;
        ++at;
        break;
      case 'X':
      case 'x':
        destination[i] = c;
        ++at;
        break;
      case '9':
        if (is_digit(c)) destination[i] = c;
        ++at;
        break;
      case '$':
        if (c == '0') {
          destination[i] = source_char(at + 1) == '0' ? ' ' : '$';
        } else {
          destination[i] = c;
        }
        ++at;
        break;
      default:
        destination[i] = m;
        break;
    }
  }
}

int format_number_by_mask(const amount& value, const field_node& field, const char* item_mask,
                          char* destination, int room) {
  const NumberFormat& format = configured_number_format();
  const char point = format.decimal_point;
  const char group = format.group_separator;

  int w = field.display_width;
  const int d = field.decimal_places;
  int p = w;
  const char* mask = item_mask;
  if (mask == nullptr && field.edit_mask && !field.edit_mask->empty()) {
    mask = field.edit_mask->c_str();
  }
  // An empty item mask is not null, so it has already kept the field's own mask out; from here on
  // it means plain digits.
  if (mask != nullptr && *mask == '\0') mask = nullptr;

  amount v = value;
  int places = d;
  int mask_length = 0;
  if (mask != nullptr) {
    mask_length = static_cast<int>(std::strlen(mask));
    w = mask_length;
    const char* at_point = std::strchr(mask, point);
    places = at_point != nullptr ? static_cast<int>(mask + mask_length - at_point - 1) : 0;
    // Rescaling comes before the digits are counted: 299 with two places under 99.9 becomes 29 and
    // shows as 2.9.
    for (int i = places; i < d; ++i) amount_div10(v);
    for (int i = d; i < places; ++i) amount_mul10(v);
    // p counts the positions that can take a digit, plus the point. Group and literal characters
    // are left out because n leaves them out too.
    p = 0;
    for (int i = 0; i < mask_length; ++i) {
      const char c = mask[i];
      if (c == 'z' || c == 'Z' || c == '*' || c == '$' || c == '9') ++p;
    }
    if (at_point != nullptr) ++p;
  }
  if (w < 0) w = 0;

  char digits[20];
  twenty_digits(v, digits);
  int s = first_significant(digits);
  const int n = 20 - s + (places > 0 ? 1 : 0);
  // 1234567 with two places has n = 8 against p = 5 for 99.99, so w grows from 5 to 8.
  if (n > p) w += n - p;
  const bool negative = amount_is_negative(v) && amount_magnitude(v) != 0;
  // Keeps one digit before the point: with two places s is at most 17, so zero still yields three
  // digits, 0.00.
  if (places > 0 && s > 20 - (places + 1)) s = 20 - (places + 1);
  if (s < 0) s = 0;
  if (w == 0) return 0;

  // The output is built in a copy of what the destination holds, so that the
  // positions the mask leaves unchanged keep it.
  const int extent = w + (negative ? 1 : 0);
  std::string work(static_cast<std::size_t>(extent), ' ');
  const int shown = room < extent ? room : extent;
  // Lines the held characters up with the right end of the work copy, since place_in_room applies
  // the same shift when it copies back.
  const int lead = extent - (shown > 0 ? shown : 0);
  if (shown > 0) std::memcpy(work.data() + lead, destination, static_cast<std::size_t>(shown));
  if (negative) work[static_cast<std::size_t>(w)] = '-';

  int index = 19;  // next digit to write, from the right
  int mask_at = mask_length - 1;
  bool dollar_placed = false;
  int written_places = 0;
  for (int pos = w - 1; pos >= 0; --pos) {
    char& out = work[static_cast<std::size_t>(pos)];
    if (pos == w - 1) {
      // The last digit always stands; it takes the mask's last character.
      out = digits[index--];
      --mask_at;
      ++written_places;
      if (mask == nullptr && places == 1 && pos > 0) {
        work[static_cast<std::size_t>(--pos)] = point;
      }
      continue;
    }
    const bool remain = index >= s;
    if (mask == nullptr) {
      if (!remain) break;
      out = digits[index--];
      ++written_places;
      if (places > 0 && written_places == places && pos > 0) {
        work[static_cast<std::size_t>(--pos)] = point;
      }
      continue;
    }
    // Positions gained by widening lie left of the mask's start and act as "9".
    const char m = mask_at >= 0 ? mask[mask_at] : '9';
    const char right = mask_at >= 0 && mask_at + 1 < mask_length ? mask[mask_at + 1] : '\0';
    --mask_at;
    if (m == ':' || m == '/' || m == '-') {
      out = m;
    } else if (m == point || m == group) {
      if (remain) out = m;
    } else if (remain) {
      out = digits[index--];
    } else if (m == 'z' || m == 'Z') {
      out = '0';
    } else if (m == '*') {
      out = '*';
    } else if (m == '$') {
      if (!dollar_placed) {
        dollar_placed = true;
        // With 234.56 under $$$,$$9.99 the first "$" past the digits stands left of a skipped
        // group character, so it moves one position right and leaves no gap.
        if (right == group) {
          work[static_cast<std::size_t>(pos + 1)] = '$';
        } else {
          out = '$';
        }
      }
    }
  }
  return place_in_room(work, extent, destination, room);
}

int amount_to_decimal_text(const amount& value, int places, char* destination, int width) {
  const char point = configured_number_format().decimal_point;
  char digits[20];
  twenty_digits(value, digits);
  const int s = first_significant(digits);
  const bool negative = amount_is_negative(value) && amount_magnitude(value) != 0;
  if (places < 0) places = 0;
  // At most 19 places keeps count within the 20 digits and the text within 22 positions.
  if (places > 19) places = 19;
  int count = 20 - s;
  if (count < places + 1) count = places + 1;
  const int n = count + (places > 0 ? 1 : 0) + (negative ? 1 : 0);
  const int total = width > n ? width : n;
  std::memset(destination, ' ', static_cast<std::size_t>(total));
  int pos = total - 1;
  for (int i = 0; i < count; ++i) {
    destination[pos--] = digits[19 - i];
    if (places > 0 && i + 1 == places) destination[pos--] = point;
  }
  if (negative) destination[pos] = '-';
  return total;
}
