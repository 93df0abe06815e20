/*
 * Ties three views of the same keys together: the console's key codes, the report writer's
 * numbering and the key names. The first two tests pin the codes by formula and scan code, and the
 * later ones pass codes through report_writer_key, key_name and key_from_name. Expected values are
 * mostly literal numbers, so renumbering a key shows up here even if the conversions still agree
 * with one another.
 */
#include "platform/console/keys.h"

#include <gtest/gtest.h>

namespace console {
namespace {

// The programs' key-code table: KEY(i) for the function-key rows.
TEST(Keys, FunctionKeyRowsFollowTheKeyCodeTable) {
  // F1 is left to the scan-code test below (256 + 0x3B = 315); here F10 is 10 + 314 = 324.
  for (int i = 2; i <= 10; ++i) EXPECT_EQ(key::kF1 + i - 1, i + 314) << "F" << i;
  for (int i = 13; i <= 22; ++i) EXPECT_EQ(key::kShiftF1 + i - 13, i + 327) << "KEY(" << i << ")";
  for (int i = 25; i <= 34; ++i) EXPECT_EQ(key::kAltF1 + i - 25, i + 335) << "KEY(" << i << ")";
  // The Ctrl codes, 350 to 359, lie between the Shift row (340 to 349) and the Alt row (360 to
  // 369), although the table lists Alt first.
  for (int i = 37; i <= 46; ++i) EXPECT_EQ(key::kCtrlF1 + i - 37, i + 313) << "KEY(" << i << ")";
}

// 256 + the PC keyboard scan code of each key.
TEST(Keys, ExtendedKeysAreScanCodesPlus256) {
  const struct {
    int code;
    int scan;
  } cases[] = {
      {key::kF1, 0x3B},        {key::kF10, 0x44},      {key::kShiftF10, 0x5D},
      {key::kShiftTab, 0x0F},  {key::kUp, 0x48},       {key::kDown, 0x50},
      {key::kLeft, 0x4B},      {key::kRight, 0x4D},    {key::kHome, 0x47},
      {key::kEnd, 0x4F},       {key::kPgUp, 0x49},     {key::kPgDn, 0x51},
      {key::kIns, 0x52},       {key::kDel, 0x53},      {key::kCtrlPgUp, 0x84},
      {key::kCtrlPgDn, 0x76},  {key::kCtrlLeft, 0x73}, {key::kCtrlRight, 0x74},
      {key::alt_letter('q'), 0x10}, {key::alt_letter('A'), 0x1E}, {key::alt_letter('z'), 0x2C},
      {key::alt_letter('N'), 0x31}, {key::alt_letter('I'), 0x17}, {key::alt_letter('R'), 0x13},
      {key::alt_letter('F'), 0x21}, {key::alt_letter('B'), 0x30}, {key::alt_letter('K'), 0x25},
  };
  for (const auto& c : cases) EXPECT_EQ(c.code, 256 + c.scan) << std::hex << c.scan;
  EXPECT_EQ(key::kShiftTab, 271);
  EXPECT_EQ(key::kCtrlPgUp, 388);
  EXPECT_EQ(key::alt_letter('1'), kNoKey);
}

// The two numberings overlap, so a code must be translated exactly once: console code 271 is
// Shift-Tab and becomes 284, while 271 as a result means the Right key.
TEST(Keys, ReportWriterCodes) {
  const struct {
    int code;
    int rw;
  } cases[] = {
      {key::kF1, 257},         {key::kF1 + 4, 261},       {key::kF10, 266},
      {key::kHome, 267},       {key::kUp, 268},           {key::kPgUp, 269},
      {key::kLeft, 270},       {key::kRight, 271},        {key::kEnd, 272},
      {key::kDown, 273},       {key::kPgDn, 274},         {key::kIns, 275},
      {key::kDel, 276},        {key::kCtrlLeft, 277},     {key::kCtrlRight, 278},
      {key::alt_letter('N'), 279}, {key::alt_letter('I'), 280}, {key::alt_letter('R'), 281},
      {key::alt_letter('F'), 282}, {key::alt_letter('B'), 283}, {key::kShiftTab, 284},
      {key::alt_letter('K'), 285},
      // characters as themselves
      {key::kEnter, 13},       {key::kEscape, 27},        {key::kBackspace, 8},
      {key::kTab, 9},          {'a', 'a'},                {16, 16},  {0xE0, 0xE0}, {255, 255},
      // keys the report writer does not know
      {key::kShiftF10, -1},    {key::kCtrlF1, -1},        {key::kAltF1, -1},
      {key::kCtrlPgUp, -1},    {key::alt_letter('A'), -1}, {0, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(report_writer_key(c.code), c.rw) << c.code;
}

TEST(Keys, NamesRoundTrip) {
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {13, "Enter"},   {27, "Esc"},      {9, "Tab"},         {8, "BS"},
      {' ', "Space"},  {271, "S-Tab"},   {324, "F10"},       {349, "S-F10"},
      {350, "C-F1"},   {369, "A-F10"},   {388, "C-PgUp"},    {305, "A-N"},
      {16, "C-P"},     {'x', "x"},       {0x82, "é"},        {0x11, "C-Q"},    {400, "#400"},
  };
  for (const auto& c : cases) {
    const std::string name = key_name(c.code);
    EXPECT_EQ(name, c.name);
    // Single characters, the # form and non-ASCII names are checked one way only. The cast matters
    // where char is signed: the first UTF-8 byte of é, 0xC3, would be negative there and pass as
    // ASCII.
    if (name.size() > 1 && name[0] != '#' && static_cast<unsigned char>(name[0]) < 0x80) {
      EXPECT_EQ(key_from_name(name), c.code) << name;
    }
  }
  EXPECT_EQ(key_from_name("s-f10"), 349);
  EXPECT_EQ(key_from_name("F11"), std::nullopt);
  EXPECT_EQ(key_from_name(""), std::nullopt);
}

}  // namespace
}  // namespace console
