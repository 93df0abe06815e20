// Screen attributes: the PC text-mode attribute byte of each cell.
//
// Bits 0-2 are the foreground colour, bit 3 its intensity, bits 4-6 the
// background colour and bit 7 blink. The programs' three looks are fixed
// values (normal, highlighted, warning = blinking); the report writer uses
// any of the 16 x 8 colour combinations. On a terminal with few colours every
// attribute is shown through monochrome_attribute(), the rule of the PC's
// monochrome adapter.
#pragma once

#include <cstdint>

namespace console {

using Attribute = std::uint8_t;

// The 16 CGA colours in attribute order. Backgrounds use only the first 8.
enum Colour : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

inline constexpr Attribute kAttrNormal = 0x07;       // light grey on black
inline constexpr Attribute kAttrHighlighted = 0x0F;  // white on black
inline constexpr Attribute kAttrWarning = 0x87;      // blinking normal
inline constexpr Attribute kAttrWarningHighlighted = 0x8F;
inline constexpr Attribute kAttrReverse = 0x70;  // black on light grey

// REQUIRES: background < 8 (bit 7 of the byte is blink, not intensity).
constexpr Attribute make_attribute(Colour foreground, Colour background, bool blink = false) {
  return static_cast<Attribute>((foreground & 0x0F) | ((background & 0x07) << 4) |
                                (blink ? 0x80 : 0));
}
constexpr Colour foreground_of(Attribute a) { return static_cast<Colour>(a & 0x0F); }
constexpr Colour background_of(Attribute a) { return static_cast<Colour>((a >> 4) & 0x07); }
constexpr bool blinks(Attribute a) { return (a & 0x80) != 0; }

// The attribute a monochrome display shows for `a`: a white foreground
// (colour bits 7) or a black background gives normal video, anything else
// reverse video; intensity and blink are kept.
constexpr Attribute monochrome_attribute(Attribute a) {
  const bool normal = (a & 0x07) == 0x07 || (a & 0x70) == 0;
  return static_cast<Attribute>((a & 0x88) | (normal ? 0x07 : 0x70));
}

}  // namespace console
