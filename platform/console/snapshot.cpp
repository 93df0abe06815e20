/*
 * Turns the screen buffer into text in two ways. render_snapshot builds a string with heading,
 * cursor line, rows and an optional attribute grid; render_plain_lines fills a caller's buffer
 * with the rows alone. Both trim rows through last_non_blank, so they agree on where a row ends.
 */
#include "platform/console/snapshot.h"

#include <array>
#include <cstdio>

#include "platform/console/cp437.h"

namespace console {

namespace {

// Letters for attributes other than 07, in the order they are handed out.
// Past the last one every further attribute shows as '~'.
constexpr std::string_view kAttributeLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&*+-/:<=>?@^_";
constexpr char kOtherAttributes = '~';

int last_non_blank(const Screen& s, int row) {
  int last = -1;
  for (int c = 0; c < kCols; ++c) {
    const std::uint8_t ch = s.at(row, c).ch;
    // Byte 0 counts as blank like a space, and the attribute is ignored: a coloured blank at the
    // row's end shows only in the attribute grid. An empty row gives -1, so the callers' loops do
    // not run.
    if (ch != ' ' && ch != 0) last = c;
  }
  return last;
}

std::string hex2(int v) {
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
  return buf;
}

}  // namespace

std::string render_snapshot(const Screen& s, std::string_view heading, bool with_attributes) {
  std::string out = "=== ";
  out += heading;
  out += " ===\n";
  out += "cursor " + std::to_string(s.cursor_row) + "," + std::to_string(s.cursor_col) +
         (s.cursor_visible ? " visible" : " hidden") +
         (s.cursor_shape == CursorShape::kLarge ? " large" : " underline") + "\n";
  for (int r = 0; r < kRows; ++r) {
    const int last = last_non_blank(s, r);
    for (int c = 0; c <= last; ++c) append_utf8(out, cp437_to_unicode(s.at(r, c).ch));
    out += '\n';
  }
  if (!with_attributes) return out;

  std::array<char, 256> letter{};
  letter[kAttrNormal] = '.';
  std::string legend = " .=07";
  std::size_t handed_out = 0;
  std::string grid;
  for (int r = 0; r < kRows; ++r) {
    int last = -1;
    for (int c = 0; c < kCols; ++c) {
      if (s.at(r, c).attr != kAttrNormal) last = c;
    }
    for (int c = 0; c <= last; ++c) {
      const Attribute a = s.at(r, c).attr;
      // Zero means no letter has been given yet. The first 0F cell takes A and adds " A=0F" to the
      // legend; later 0F cells reuse the A.
      if (letter[a] == 0) {
        if (handed_out < kAttributeLetters.size()) {
          letter[a] = kAttributeLetters[handed_out++];
          legend += " ";
          legend += letter[a];
          legend += "=" + hex2(a);
        } else {
          letter[a] = kOtherAttributes;
        }
      }
      grid += letter[a];
    }
    grid += '\n';
  }
  if (handed_out == kAttributeLetters.size()) legend += " ~=others";
  out += "attributes" + legend + "\n" + grid;
  return out;
}

std::size_t render_plain_lines(const Screen& s, char* out, std::size_t capacity) {
  std::size_t n = 0;
  // Bytes past the capacity are dropped, so n stops there; kPlainLinesCapacity leaves room for
  // whole lines.
  auto put = [&](char c) {
    if (n < capacity) out[n++] = c;
  };
  for (int r = 0; r < kRows; ++r) {
    const int last = last_non_blank(s, r);
    for (int c = 0; c <= last; ++c) {
      const char32_t u = cp437_to_unicode(s.at(r, c).ch);
      // Every CP437 glyph lies below U+10000: at most three UTF-8 bytes.
      if (u < 0x80) {
        put(static_cast<char>(u));
      } else if (u < 0x800) {
        put(static_cast<char>(0xC0 | (u >> 6)));
        put(static_cast<char>(0x80 | (u & 0x3F)));
      } else {
        // Encoded by hand because appending to a string could allocate. Byte 0xCD is U+2550 and
        // becomes E2 95 90.
        put(static_cast<char>(0xE0 | (u >> 12)));
        put(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        put(static_cast<char>(0x80 | (u & 0x3F)));
      }
    }
    put('\r');
    put('\n');
  }
  return n;
}

}  // namespace console
