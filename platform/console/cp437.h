// Code page 437: the character set of every text the programs hold.
//
// Screen cells, record fields and program literals are single CP437 bytes.
// This file maps them to Unicode for the terminal and back for typed text,
// and turns UTF-8 source literals into CP437 at compile time, so that code
// can write the Enter symbol and box lines as they look:
//
//   constexpr auto kEnterSymbol = console::cp437("◄──┘");   // 0x11 0xC4 0xC4 0xD9
//   using namespace console::literals;
//   std::string_view frame = "╔═╗"_cp437;                  // static storage
//
// A literal holding a character that CP437 lacks does not compile.
//
// The mapping is the one the PC text screen shows: 0x01-0x1F and 0x7F are the
// graphic characters (☺ ... ▼, ⌂), 0x80-0xFF the accented letters, box lines,
// Greek letters and symbols, 0xFF the no-break space. 0x00 shows as a blank.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// The glyph of each byte, as a Unicode code point. Entry 0 is U+0020: a cell
// holding 0 looks blank.
inline constexpr std::array<char32_t, 256> kCp437ToUnicode = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

constexpr char32_t cp437_to_unicode(std::uint8_t byte) { return kCp437ToUnicode[byte]; }

// The byte for a code point, or -1 when CP437 has none. ASCII (U+0000-U+007F)
// maps to itself, so control characters in literals ("\r\n") stay as they
// are; the graphic characters (◄ ...) map to their bytes 0x01-0x1F and 0x7F.
constexpr int unicode_to_cp437(char32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  for (int b = 1; b < 256; ++b) {
    if (b >= 0x20 && b < 0x7F) continue;
    if (kCp437ToUnicode[b] == code) return b;
  }
  return -1;
}

// One step of UTF-8 decoding from the front of `text`.
struct Utf8Step {
  enum Status { kOk, kIncomplete, kInvalid } status;
  char32_t code;  // kOk only
  int length;     // bytes the character takes (kOk) or to skip (kInvalid: 1)
};

// Decodes the character at the front of `text`. kIncomplete when the text
// ends inside a character that may still be completed (or is empty);
// kInvalid for a byte that starts no valid character (overlong forms,
// surrogates and values past U+10FFFF included).
constexpr Utf8Step decode_utf8(std::string_view text) {
  if (text.empty()) return {Utf8Step::kIncomplete, 0, 0};
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) return {Utf8Step::kOk, b0, 1};
  int length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, code = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, code = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, code = b0 & 0x07, minimum = 0x10000;
  } else {
    return {Utf8Step::kInvalid, 0, 1};
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= text.size()) return {Utf8Step::kIncomplete, 0, 0};
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return {Utf8Step::kInvalid, 0, 1};
    code = (code << 6) | (b & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {Utf8Step::kInvalid, 0, 1};
  }
  return {Utf8Step::kOk, code, length};
}

// Appends the UTF-8 form of `code`.
void append_utf8(std::string& out, char32_t code);

// The UTF-8 text a CP437 text shows as (each byte's glyph, 0 as a blank).
std::string cp437_to_utf8(std::string_view cp437);

// UTF-8 text as CP437; characters CP437 lacks and invalid bytes are dropped.
std::string utf8_to_cp437(std::string_view utf8);

// A CP437 text made at compile time by cp437().
template <std::size_t N>
struct Cp437Literal {
  char bytes[N] = {};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {bytes, size}; }
  constexpr operator std::string_view() const { return view(); }
};

namespace detail {
// Called only when a literal cannot be converted; being not constexpr, it
// stops compilation at the offending call with this name in the message.
void utf8_literal_has_character_outside_cp437();
}  // namespace detail

// The CP437 bytes of a UTF-8 literal. REQUIRES: every character of the
// literal exists in CP437 (enforced at compile time).
template <std::size_t N>
consteval Cp437Literal<N> cp437(const char (&utf8)[N]) {
  Cp437Literal<N> out;
  std::string_view text(utf8, N - 1);
  while (!text.empty()) {
    const Utf8Step step = decode_utf8(text);
    const int byte = step.status == Utf8Step::kOk ? unicode_to_cp437(step.code) : -1;
    if (byte < 0) detail::utf8_literal_has_character_outside_cp437();
    out.bytes[out.size++] = static_cast<char>(byte);
    text.remove_prefix(static_cast<std::size_t>(step.length));
  }
  return out;
}

namespace detail {
template <std::size_t N>
struct Utf8Source {
  char text[N] = {};
  consteval Utf8Source(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};
template <Utf8Source S>
inline constexpr auto kCp437Of = cp437(S.text);
}  // namespace detail

namespace literals {
// "╔═╗"_cp437: the CP437 bytes of the literal as a string_view into static
// storage, so it may be kept anywhere.
template <detail::Utf8Source S>
constexpr std::string_view operator""_cp437() {
  return detail::kCp437Of<S>.view();
}
}  // namespace literals

}  // namespace console
