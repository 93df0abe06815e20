/*
 * Checks the mapping between code page 437 bytes, Unicode code points and UTF-8 text in both
 * directions. A table pins chosen glyphs, a loop over the bytes shows that no two from 1 to 255
 * share a glyph, and further tables cover whole strings and the decoder that reports one UTF-8
 * character at a time. The literal conversions are mostly checked with static_assert, so a wrong
 * one stops the build instead of failing a test.
 */
#include "platform/console/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace console {
namespace {

using namespace console::literals;

// Code points from the published IBM PC code page 437 table.
TEST(Cp437, GlyphsMatchThePublishedTable) {
  struct Case {
    // An int, so that a failure message shows a hex number; a std::uint8_t would be streamed as a
    // character.
    int byte;
    char32_t unicode;
  } const cases[] = {
      // single-line box
      {0xDA, U'┌'}, {0xBF, U'┐'}, {0xC0, U'└'}, {0xD9, U'┘'}, {0xC4, U'─'}, {0xB3, U'│'},
      {0xC3, U'├'}, {0xB4, U'┤'}, {0xC2, U'┬'}, {0xC1, U'┴'}, {0xC5, U'┼'},
      // double-line box
      {0xC9, U'╔'}, {0xBB, U'╗'}, {0xC8, U'╚'}, {0xBC, U'╝'}, {0xCD, U'═'}, {0xBA, U'║'},
      // mixed box pieces
      {0xB5, U'╡'}, {0xC6, U'╞'}, {0xD5, U'╒'}, {0xB8, U'╕'},
      // the Enter symbol's arrow head, and other graphic control codes
      {0x11, U'◄'}, {0x10, U'►'}, {0x01, U'☺'}, {0x1E, U'▲'}, {0x1F, U'▼'}, {0x7F, U'⌂'},
      // shades and blocks
      {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'}, {0xDB, U'█'}, {0xDC, U'▄'}, {0xDF, U'▀'},
      // letters and symbols
      {0x80, U'Ç'}, {0x82, U'é'}, {0x8E, U'Ä'}, {0x9C, U'£'}, {0x9E, U'₧'}, {0xA5, U'Ñ'},
      {0xE1, U'ß'}, {0xE6, U'µ'}, {0xF8, U'°'}, {0xFD, U'²'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
      // ASCII
      {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(c.byte)), c.unicode) << std::hex << c.byte;
    EXPECT_EQ(unicode_to_cp437(c.unicode), c.byte) << std::hex << c.byte;
  }
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndMapsBack) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shares the blank with 0x20: counted in, it would make the insert
  // fail at 32, and it could not map back, since U' ' gives 0x20.
  for (int b = 1; b < 256; ++b) {
    const char32_t u = cp437_to_unicode(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(seen.insert(u).second) << "glyph of byte " << b << " used twice";
    EXPECT_EQ(unicode_to_cp437(u), b);
  }
  EXPECT_EQ(cp437_to_unicode(0), U' ');  // a zero cell looks blank
}

TEST(Cp437, CompileTimeLiterals) {
  // The source literal holds twelve UTF-8 bytes, three for each glyph, and the view must shrink to
  // four.
  static_assert(cp437("◄──┘").view() == "\x11\xC4\xC4\xD9");
  static_assert(cp437("╔═╗").view() == "\xC9\xCD\xBB");
  static_assert(cp437("Total: 5°\r\n").view() == "Total: 5\xF8\r\n");
  static_assert("┌─┐"_cp437 == "\xDA\xC4\xBF");
  static_assert(cp437("").view().empty());
  // The literal form keeps static storage: a view taken here stays valid.
  std::string_view kept = "PRESS ◄──┘ TO CONTINUE"_cp437;
  EXPECT_EQ(kept, "PRESS \x11\xC4\xC4\xD9 TO CONTINUE");
}

TEST(Cp437, TypedTextKeepsWhatCp437HasAndDropsTheRest) {
  struct Case {
    std::string_view utf8;
    std::string_view cp437;
  } const cases[] = {
      {"abc", "abc"},
      {"café", "caf\x82"},
      {"5 €", "5 "},          // no euro sign in CP437
      {"a😀b", "ab"},          // outside the BMP
      {"x\xFFy", "xy"},        // invalid byte
      {"\xC0\xAFz", "z"},      // overlong '/'
      {"\xED\xA0\x80q", "q"},  // UTF-16 surrogate
      {"tail\xE2\x94", "tail"},  // cut-off character
      {"½ ±", "\xAB \xF1"},
  };
  // What has no CP437 byte leaves nothing in its place: "5 €" is five bytes of UTF-8 and gives "5
  // ", the space kept and the three bytes of the sign gone.
  for (const Case& c : cases) EXPECT_EQ(utf8_to_cp437(c.utf8), c.cp437) << c.utf8;
}

TEST(Cp437, ScreenTextShowsAsUtf8) {
  EXPECT_EQ(cp437_to_utf8("\x11\xC4\xC4\xD9"), "◄──┘");
  // The length is given because a view built from the bare literal would end at the zero byte.
  EXPECT_EQ(cp437_to_utf8(std::string_view("a\0b", 3)), "a b");
  EXPECT_EQ(cp437_to_utf8("\xC9\xCD\xBB"), "╔═╗");
}

TEST(Cp437, Utf8DecodingRejectsMalformedInput) {
  struct Case {
    std::string_view bytes;
    Utf8Step::Status status;
    char32_t code;
  } const cases[] = {
      {"A", Utf8Step::kOk, U'A'},
      {"\xC3\xA9", Utf8Step::kOk, U'é'},
      {"\xE2\x95\x90", Utf8Step::kOk, U'═'},
      {"\xF0\x9F\x98\x80", Utf8Step::kOk, U'😀'},
      {"\xC3", Utf8Step::kIncomplete, 0},
      {"\xE2\x95", Utf8Step::kIncomplete, 0},
      {"\x80", Utf8Step::kInvalid, 0},
      {"\xC1\xBF", Utf8Step::kInvalid, 0},          // overlong
      {"\xE0\x80\xAF", Utf8Step::kInvalid, 0},      // overlong
      {"\xED\xB0\x80", Utf8Step::kInvalid, 0},      // surrogate
      {"\xF4\x90\x80\x80", Utf8Step::kInvalid, 0},  // past U+10FFFF
      {"\xC3(", Utf8Step::kInvalid, 0},
  };
  for (const Case& c : cases) {
    const Utf8Step s = decode_utf8(c.bytes);
    EXPECT_EQ(s.status, c.status) << testing::PrintToString(c.bytes);
    // The code counts only for a decoded character; the 0 in the other rows is a filler and is not
    // compared.
    if (c.status == Utf8Step::kOk) {
      EXPECT_EQ(s.code, c.code);
    }
  }
}

}  // namespace
}  // namespace console
