/*
 * Converts whole texts between CP437 and UTF-8 at run time, one character at a time, using the
 * table and the decoder of the header.
 */
#include "platform/console/cp437.h"

namespace console {

namespace detail {
void utf8_literal_has_character_outside_cp437() {}
}  // namespace detail

// The leading byte tells the length and each later byte carries six bits: U+2550 becomes E2 95 90.
// The code is not checked, so surrogates would be encoded too.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string cp437_to_utf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) append_utf8(out, cp437_to_unicode(static_cast<std::uint8_t>(c)));
  return out;
}

std::string utf8_to_cp437(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const Utf8Step step = decode_utf8(utf8);
    // Stopping here is also what ends the loop: this status has length 0, so nothing would be
    // removed from the text.
    if (step.status == Utf8Step::kIncomplete) break;  // cut-off tail: dropped
    if (step.status == Utf8Step::kOk) {
      const int byte = unicode_to_cp437(step.code);
      if (byte >= 0) out += static_cast<char>(byte);
    }
    // An invalid byte counts as length 1, so decoding resumes at the very next byte; a valid
    // character without a CP437 byte is skipped whole.
    utf8.remove_prefix(static_cast<std::size_t>(step.length));
  }
  return out;
}

}  // namespace console
