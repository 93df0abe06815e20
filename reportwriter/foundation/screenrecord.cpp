/*
 * Converts screen records and the screen index between structs and their byte form, with every 16-
 * and 32-bit number stored low byte first. A record is a header, then the image, then a trailer
 * whose layout screen_kind picks from the type byte. Reading goes in that order:
 * parse_screen_header sets the type and image length, and parse_screen_trailer relies on that type
 * already being in the record. The serializers write the same layouts, so a change to a field's
 * place or width must be made in the parser, the serializer and the size functions together.
 */
#include "reportwriter/foundation/screenrecord.h"

namespace {

std::uint16_t word_at(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void put_word(std::vector<std::uint8_t>& out, std::uint16_t w) {
  out.push_back(static_cast<std::uint8_t>(w & 0xFF));
  out.push_back(static_cast<std::uint8_t>(w >> 8));
}

void put_entry_field(std::vector<std::uint8_t>& out, const entry_field& f) {
  put_word(out, f.prompt_screen);
  out.push_back(f.row);
  out.push_back(f.column);
  out.push_back(f.maximum_length);
  out.push_back(f.input_kind);
  put_word(out, f.help_page);
}

void put_box(std::vector<std::uint8_t>& out, const screen_box& b) {
  out.push_back(b.row1);
  out.push_back(b.col1);
  out.push_back(b.row2);
  out.push_back(b.col2);
}

screen_box box_at(const std::uint8_t* p) { return screen_box{p[0], p[1], p[2], p[3]}; }

}  // namespace

// Fills out even when it returns false, which happens when the rectangle is reversed or reaches
// past the console. The image length is passed on unchecked.
bool parse_screen_header(const std::uint8_t bytes[kScreenHeaderSize], screen_record& out,
                         std::size_t& image_length) {
  out.type = bytes[0];
  out.rect = screen_area{bytes[1], bytes[2], bytes[3], bytes[4]};
  image_length = word_at(bytes + 5);
  return out.rect.row1 <= out.rect.row2 && out.rect.col1 <= out.rect.col2 &&
         out.rect.row2 < console::kRows && out.rect.col2 < console::kCols;
}

// For an item list the fixed part ends with the item count byte at offset 4, which
// screen_trailer_size needs to give the whole length.
std::size_t screen_trailer_fixed_size(int type) {
  switch (screen_kind(type)) {
    case kScreenHelpPage:
      return 4;
    case kScreenEntry:
      return 4 + kEntryFieldSize;
    default:
      return 4 + 1;
  }
}

std::size_t screen_trailer_size(int type, std::uint8_t item_count) {
  const std::size_t fixed = screen_trailer_fixed_size(type);
  // Three items, for example, take 5 + 3 * 16 = 53 bytes.
  return screen_kind(type) == kScreenItemList ? fixed + item_count * kScreenItemSize : fixed;
}

entry_field parse_entry_field(const std::uint8_t bytes[kEntryFieldSize]) {
  entry_field f;
  f.prompt_screen = word_at(bytes);
  f.row = bytes[2];
  f.column = bytes[3];
  f.maximum_length = bytes[4];
  f.input_kind = bytes[5];
  f.help_page = word_at(bytes + 6);
  return f;
}

screen_item parse_screen_item(const std::uint8_t bytes[kScreenItemSize]) {
  screen_item item;
  item.row = bytes[0];
  item.column = bytes[1];
  item.length = bytes[2];
  item.kind = bytes[3];
  item.help_page = word_at(bytes + 4);
  item.field = parse_entry_field(bytes + 6);
  // The cast restores the sign: stored bytes FF FF give -1.
  item.value = static_cast<std::int16_t>(word_at(bytes + 14));
  return item;
}

// The caller must supply screen_trailer_size bytes, as no length is checked here. Fields of the
// other kinds keep their earlier values.
void parse_screen_trailer(const std::uint8_t* bytes, screen_record& out) {
  out.items.clear();
  switch (screen_kind(out.type)) {
    case kScreenHelpPage:
      out.previous_page = word_at(bytes);
      out.next_page = word_at(bytes + 2);
      return;
    case kScreenEntry:
      out.box = box_at(bytes);
      out.field = parse_entry_field(bytes + 4);
      return;
    default: {
      out.box = box_at(bytes);
      const int count = bytes[4];
      for (int i = 0; i < count; ++i) {
        out.items.push_back(parse_screen_item(bytes + 5 + i * kScreenItemSize));
      }
      return;
    }
  }
}

// The image may hold at most 65535 bytes and the list 255 items, because both counts are cut to
// their stored width.
std::vector<std::uint8_t> serialize_screen_record(const screen_record& r) {
  std::vector<std::uint8_t> out;
  out.push_back(r.type);
  out.push_back(static_cast<std::uint8_t>(r.rect.row1));
  out.push_back(static_cast<std::uint8_t>(r.rect.col1));
  out.push_back(static_cast<std::uint8_t>(r.rect.row2));
  out.push_back(static_cast<std::uint8_t>(r.rect.col2));
  put_word(out, static_cast<std::uint16_t>(r.image.size()));
  out.insert(out.end(), r.image.begin(), r.image.end());
  switch (screen_kind(r.type)) {
    case kScreenHelpPage:
      put_word(out, r.previous_page);
      put_word(out, r.next_page);
      break;
    case kScreenEntry:
      put_box(out, r.box);
      put_entry_field(out, r.field);
      break;
    default:
      put_box(out, r.box);
      out.push_back(static_cast<std::uint8_t>(r.items.size()));
      for (const screen_item& item : r.items) {
        out.push_back(item.row);
        out.push_back(item.column);
        out.push_back(item.length);
        out.push_back(item.kind);
        put_word(out, item.help_page);
        put_entry_field(out, item.field);
        put_word(out, static_cast<std::uint16_t>(item.value));
      }
      break;
  }
  return out;
}

std::vector<std::uint8_t> serialize_screen_index(const std::vector<std::uint32_t>& offsets) {
  std::vector<std::uint8_t> out;
  put_word(out, static_cast<std::uint16_t>(offsets.size()));
  for (std::uint32_t o : offsets) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(o >> shift));
  }
  return out;
}

// On false the offsets are left empty. A zero count is refused, and bytes beyond the counted
// entries are ignored: a count of 3 needs at least 2 + 3 * 4 = 14 bytes.
bool parse_screen_index(const std::uint8_t* bytes, std::size_t size,
                        std::vector<std::uint32_t>& offsets) {
  offsets.clear();
  if (size < 2) return false;
  const std::size_t count = word_at(bytes);
  if (count == 0 || size < 2 + count * 4) return false;
  offsets.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bytes + 2 + i * 4;
    // Each byte is widened to unsigned before shifting, since a top byte of 0x80 or more would
    // otherwise shift into the sign bit of an int.
    offsets.push_back(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                      (static_cast<std::uint32_t>(p[2]) << 16) |
                      (static_cast<std::uint32_t>(p[3]) << 24));
  }
  return true;
}
