// The layout of the screen library: the index qxtran.idx and the screen
// records of qxtran.dat (doc/screenlib.md). The reader (screenlib.h) and
// the tool that builds the library (tools/screenlib) both go through here,
// so that the layout is written down once.
//
// qxtran.idx: the screen count N (16-bit), then N 32-bit offsets into
// qxtran.dat, screen 0 first; kNoScreenOffset marks a number the library
// leaves out. All numbers are little-endian.
//
// A record: type (byte), row1, col1, row2, col2 (bytes), the image length L
// (16-bit), the image (L bytes, coded as saved screen areas, screenarea.h),
// then by type:
//   help page (1):  previous page, next page (16-bit each, 0 = none)
//   entry (2):      box rectangle (4 bytes), entry field (8 bytes)
//   item list (3, and any other value): box rectangle (4 bytes), the item
//                   count M (byte), M items of 16 bytes
// A box rectangle with row2 = col2 = 0 frames nothing.
#ifndef REPORTWRITER_FOUNDATION_SCREENRECORD_H_
#define REPORTWRITER_FOUNDATION_SCREENRECORD_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reportwriter/foundation/screenarea.h"

inline constexpr int kScreenHelpPage = 1;
inline constexpr int kScreenEntry = 2;
inline constexpr int kScreenItemList = 3;

inline constexpr std::uint32_t kNoScreenOffset = 0xFFFFFFFF;

// Item kinds.
inline constexpr int kItemPlain = 0;
inline constexpr int kItemWithEntry = 1;  // has its own entry field
inline constexpr int kItemFinish = 2;     // ends the choice with result 10

// Input kinds of an entry field.
inline constexpr int kInputText = 1;
inline constexpr int kInputNumeric = 2;
inline constexpr int kInputByEntryMode = 3;  // numeric or text as the entry-mode word says

inline constexpr std::size_t kScreenHeaderSize = 7;
inline constexpr std::size_t kEntryFieldSize = 8;
inline constexpr std::size_t kScreenItemSize = 16;

struct entry_field {
  std::uint16_t prompt_screen = 0;  // shown before editing when non-zero
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  std::uint8_t maximum_length = 0;
  std::uint8_t input_kind = 0;
  std::uint16_t help_page = 0;  // 0 = none
  friend bool operator==(const entry_field&, const entry_field&) = default;
};

struct screen_item {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  std::uint8_t length = 0;  // cells highlighted
  std::uint8_t kind = kItemPlain;
  std::uint16_t help_page = 0;
  entry_field field;      // kind kItemWithEntry
  std::int16_t value = 0;  // stored into answer_word when chosen
  // Not in the file: set by a caller that wants no reverse-video highlight.
  bool no_highlight = false;
  friend bool operator==(const screen_item&, const screen_item&) = default;
};

struct screen_box {
  std::uint8_t row1 = 0;
  std::uint8_t col1 = 0;
  std::uint8_t row2 = 0;
  std::uint8_t col2 = 0;
  bool present() const { return !(row2 == 0 && col2 == 0); }
  friend bool operator==(const screen_box&, const screen_box&) = default;
};

struct screen_record {
  std::uint8_t type = kScreenItemList;
  screen_area rect;
  std::vector<std::uint8_t> image;
  std::uint16_t previous_page = 0;  // help pages
  std::uint16_t next_page = 0;
  screen_box box;     // entry and item-list screens
  entry_field field;  // entry screens
  std::vector<screen_item> items;  // item-list screens
};

// The type a record is read as: any value but 1 and 2 is an item list.
inline int screen_kind(int type) {
  return type == kScreenHelpPage || type == kScreenEntry ? type : kScreenItemList;
}

// The header: type, rectangle, image length. False when the rectangle does
// not lie on the 80 x 25 screen with its corners in order.
bool parse_screen_header(const std::uint8_t bytes[kScreenHeaderSize], screen_record& out,
                         std::size_t& image_length);

// Bytes of the part after the image: the fixed part (for an item list the
// box and the item count), and the whole part once the count is known.
std::size_t screen_trailer_fixed_size(int type);
std::size_t screen_trailer_size(int type, std::uint8_t item_count);

// Reads the part after the image. REQUIRES: `bytes` holds
// screen_trailer_size(out.type, item count) bytes.
void parse_screen_trailer(const std::uint8_t* bytes, screen_record& out);

entry_field parse_entry_field(const std::uint8_t bytes[kEntryFieldSize]);
screen_item parse_screen_item(const std::uint8_t bytes[kScreenItemSize]);

// The record's bytes as they stand in qxtran.dat.
// REQUIRES: image.size() <= 65535 and items.size() <= 255.
std::vector<std::uint8_t> serialize_screen_record(const screen_record& r);

// qxtran.idx from an offset table, and back. parse_screen_index gives false
// when the bytes are shorter than the count says or the count is 0.
std::vector<std::uint8_t> serialize_screen_index(const std::vector<std::uint32_t>& offsets);
bool parse_screen_index(const std::uint8_t* bytes, std::size_t size,
                        std::vector<std::uint32_t>& offsets);

#endif  // REPORTWRITER_FOUNDATION_SCREENRECORD_H_
