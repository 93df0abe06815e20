/*
 * Loads numbered screens from a library, paints them and runs the choosing, text entry and help
 * paging on them. Opening a library sets up a table of offsets and a read function; load() uses
 * both to fill the library's single current screen, and the calls that show or ask start with it.
 * Showing a help page in the middle of a choice replaces that current screen, so code that runs on
 * afterwards works from copies. Once a library is open, a bad number, a short read or lack of
 * memory goes through fail(), not through a return code.
 */
#include "reportwriter/foundation/screenlib.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "reportwriter/foundation/dosfile.h"
#include "reportwriter/foundation/filename.h"
#include "reportwriter/foundation/lineedit.h"
#include "reportwriter/foundation/rwconsole.h"

screen_library_failure::screen_library_failure(int c1, int c2)
    : std::runtime_error("screen library failure, code 1: " + std::to_string(c1) +
                         ", code 2: " + std::to_string(c2)),
      code1(c1),
      code2(c2) {}

namespace {

using namespace console::rw_key;

constexpr int kF2 = kF1 + 1;

// The handler is called first and may leave in its own way. If it returns, the exception is
// thrown, so callers can count on fail() not coming back.
[[noreturn]] void fail(screen_library& lib, int code1, int code2) {
  if (lib.internal_error) lib.internal_error(code1, code2);
  throw screen_library_failure(code1, code2);
}

void read_exact(screen_library& lib, std::uint64_t offset, std::uint8_t* out, std::size_t count) {
  // An empty image or item list is valid, so nothing is read for it and no failure can arise.
  if (count == 0) return;
  // The sum is formed in 64 bits so that it cannot wrap, and the limit keeps the offset within the
  // 32 bits it is cast to below.
  if (!lib.read_data || offset + count > kNoScreenOffset) fail(lib, kScreenFailurePlace, kFailureRead);
  const int got = lib.read_data(static_cast<std::uint32_t>(offset), out, static_cast<int>(count));
  if (got != static_cast<int>(count)) fail(lib, kScreenFailurePlace, kFailureRead);
}

// Reads screen n into the current screen.
void load(screen_library& lib, int n) {
  if (n < 0 || n >= static_cast<int>(lib.offsets.size()) ||
      lib.offsets[static_cast<std::size_t>(n)] == kNoScreenOffset) {
    fail(lib, kScreenNumberPlace, n);
  }
  std::uint64_t at = lib.offsets[static_cast<std::size_t>(n)];
  // The record is built in a local and moved into the library only when every part has been read,
  // so a failure leaves the previous screen and its number as they were.
  screen_record r;
  try {
    std::uint8_t header[kScreenHeaderSize];
    read_exact(lib, at, header, sizeof header);
    at += sizeof header;
    std::size_t image_length = 0;
    if (!parse_screen_header(header, r, image_length)) fail(lib, kScreenFailurePlace, kFailureRead);
    r.image.resize(image_length);
    read_exact(lib, at, r.image.data(), image_length);
    at += image_length;

    const std::size_t fixed = screen_trailer_fixed_size(r.type);
    std::vector<std::uint8_t> trailer(fixed);
    read_exact(lib, at, trailer.data(), fixed);
    at += fixed;
    if (screen_kind(r.type) == kScreenItemList) {
      // The last byte of the fixed part is the item count, so the full trailer size is known only
      // after a first read. The second read fills in the rest behind the bytes already there.
      const std::uint8_t count = trailer[fixed - 1];
      trailer.resize(screen_trailer_size(r.type, count));
      read_exact(lib, at, trailer.data() + fixed, trailer.size() - fixed);
    }
    parse_screen_trailer(trailer.data(), r);
  } catch (const std::bad_alloc&) {
    fail(lib, kScreenFailurePlace, kFailureNoMemory);
  }
  lib.current = std::move(r);
  lib.current_number = n;
}

void paint(const screen_record& r) {
  restore_screen_rect(r.rect.row1, r.rect.col1, r.rect.row2, r.rect.col2, r.image.data(),
                      static_cast<int>(r.image.size()));
}

void frame(const screen_box& b, int style, int colour) {
  draw_box(b.row1, b.col1, b.row2, b.col2, style, colour);
}

// The screen's own entry field, or an item's: kScreenTextEntered or
// kScreenEscape.
int take_entry(screen_library& lib, const entry_field& field) {
  // A fresh buffer is made each time, so text from an earlier entry does not show up in this one.
  alloc_entry_buffer(lib, field.maximum_length + 1);
  return edit_text_field(lib, field, lib.entry_text, false, 0) == kEditEntered ? kScreenTextEntered
                                                                             : kScreenEscape;
}

// Item movement: never wraps; the current item when there is none that way.
int item_up(const std::vector<screen_item>& items, int cur) {
  const screen_item& c = items[static_cast<std::size_t>(cur)];
  for (int i = cur - 1; i >= 0; --i) {
    const screen_item& it = items[static_cast<std::size_t>(i)];
    if (it.column == c.column && it.row < c.row) return i;
  }
  for (int i = cur - 1; i >= 0; --i) {
    if (items[static_cast<std::size_t>(i)].column < c.column) return i;
  }
  return cur;
}

// The mirror image of item_up: from (3,10) in that list Down goes to (2,40), the head of the next
// column.
int item_down(const std::vector<screen_item>& items, int cur) {
  const screen_item& c = items[static_cast<std::size_t>(cur)];
  const int n = static_cast<int>(items.size());
  for (int i = cur + 1; i < n; ++i) {
    const screen_item& it = items[static_cast<std::size_t>(i)];
    if (it.column == c.column && it.row > c.row) return i;
  }
  for (int i = cur + 1; i < n; ++i) {
    if (items[static_cast<std::size_t>(i)].column > c.column) return i;
  }
  return cur;
}

// Stays within the row: unlike Up and Down, there is no second search elsewhere.
int item_left(const std::vector<screen_item>& items, int cur) {
  const screen_item& c = items[static_cast<std::size_t>(cur)];
  for (int i = cur - 1; i >= 0; --i) {
    const screen_item& it = items[static_cast<std::size_t>(i)];
    if (it.row == c.row && it.column < c.column) return i;
  }
  return cur;
}

int item_right(const std::vector<screen_item>& items, int cur) {
  const screen_item& c = items[static_cast<std::size_t>(cur)];
  const int n = static_cast<int>(items.size());
  for (int i = cur + 1; i < n; ++i) {
    const screen_item& it = items[static_cast<std::size_t>(i)];
    if (it.row == c.row && it.column > c.column) return i;
  }
  return cur;
}

// Inverting is its own undo, so the same call turns the bar on and off. Calls for an item must
// therefore come in pairs.
void toggle_highlight(const screen_item& it) {
  if (!it.no_highlight) invert_cells(it.row, it.column, it.length);
}

// The choice loop of an item-list screen.
int choose_item(screen_library& lib, int n, const std::vector<screen_item>& items, int start) {
  if (items.empty()) {
    // A screen without items: only Enter, Escape (and F2 on screen 0) end it.
    for (;;) {
      const int key = read_key_code();
      if (key == kKeyEscape) return kScreenEscape;
      if (key == kKeyEnter) return kScreenChosen;
      if (key == kF2 && n == 0) return kScreenMenuSwitch;
    }
  }
  // The empty list has to be dealt with before this, because the upper limit would be -1, below
  // the lower one.
  int cur = std::clamp(start, 0, static_cast<int>(items.size()) - 1);
  bool highlighted = false;
  for (;;) {
    const screen_item& it = items[static_cast<std::size_t>(cur)];
    // After help, an escaped entry or an unused key the loop comes back with the bar still on;
    // without the flag a second call would turn it off.
    if (!highlighted) toggle_highlight(it);
    highlighted = true;
    // Set again on each pass, since help or text entry may have left the cursor somewhere else.
    set_cursor(it.row, it.column);
    const int key = read_key_code();
    int to = cur;
    if (key == kUp) {
      to = item_up(items, cur);
    } else if (key == kDown) {
      to = item_down(items, cur);
    } else if (key == kLeft) {
      to = item_left(items, cur);
    } else if (key == kRight) {
      to = item_right(items, cur);
    } else if (key == kKeyEscape) {
      return kScreenEscape;
    } else if (key == kF2) {
      if (n == 0) return kScreenMenuSwitch;
    } else if (key == console_settings().help_key) {
      if (it.help_page != 0) show_help_pages(lib, it.help_page);
    } else if (key == kKeyEnter) {
      // Set before any text entry, so it names the item when text is entered, and it stays set if
      // the entry is escaped.
      lib.answer_word = it.value;
      if (it.kind == kItemWithEntry) {
        // Escape in the entry field only goes back to choosing; it does not leave the screen.
        if (take_entry(lib, it.field) == kScreenTextEntered) return kScreenTextEntered;
      } else {
        return it.kind == kItemFinish ? kScreenFinishItem : kScreenChosen;
      }
    }
    if (to != cur) {
      toggle_highlight(it);
      highlighted = false;
      cur = to;
    }
  }
}

}  // namespace

// --- Opening --------------------------------------------------------------

int screen_library_open(screen_library& lib, dos_file_layer& dos, std::string_view data_name,
                        std::string_view index_name) {
  // Returns 1 on success, -4 when either file cannot be opened and -2 when the index cannot be
  // read or parsed. The library already open is closed only after both files are open and the
  // index is parsed, so a failed call leaves it usable.
  const int index = open_on_path(dos, index_name, kOpenRead | kOpenBinary);
  if (index < 0) return -4;
  // The count is a 16-bit word, so an index never needs more than this.
  constexpr std::size_t kLargestIndex = 2 + 65535 * 4;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  int got = 0;
  // The limit is 2 + 65535 * 4 = 262142 bytes, which 64 full chunks reach; a larger file is not
  // read to its end.
  while (bytes.size() < kLargestIndex && (got = file_read(dos, index, chunk, sizeof chunk)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  const bool read_failed = bytes.size() < kLargestIndex && got < 0;
  file_close(dos, index);
  std::vector<std::uint32_t> offsets;
  if (read_failed || !parse_screen_index(bytes.data(), bytes.size(), offsets)) return -2;

  const int data = open_on_path(dos, data_name, kOpenRead | kOpenBinary);
  if (data < 0) return -4;
  screen_library_close(lib);
  lib.dos = &dos;
  lib.data_handle = data;
  lib.offsets = std::move(offsets);
  // The file layer is captured by reference and the handle by value, so the layer must outlive the
  // library or its closing.
  lib.read_data = [&dos, data](std::uint32_t offset, std::uint8_t* out, int count) {
    if (file_seek(dos, data, offset, 0) != static_cast<std::int64_t>(offset)) return -1;
    return file_read(dos, data, out, count);
  };
  return 1;
}

// Clears the offsets and the read function as well, so a later load fails on the screen number.
// The current screen is kept.
void screen_library_close(screen_library& lib) {
  if (lib.dos && lib.data_handle > 0) file_close(*lib.dos, lib.data_handle);
  lib.dos = nullptr;
  lib.data_handle = 0;
  lib.offsets.clear();
  lib.read_data = nullptr;
}

bool screen_library_from_bytes(screen_library& lib, std::vector<std::uint8_t> index,
                               std::vector<std::uint8_t> data) {
  std::vector<std::uint32_t> offsets;
  // Parsed before the old library is closed, so a bad index changes nothing.
  if (!parse_screen_index(index.data(), index.size(), offsets)) return false;
  screen_library_close(lib);
  lib.offsets = std::move(offsets);
  // The read function shares ownership of the bytes, which live as long as it or a copy of it
  // does.
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
  lib.read_data = [bytes](std::uint32_t offset, std::uint8_t* out, int count) {
    // Past the end it gives 0 or a short count, as a file would, and read_exact turns that into a
    // failure.
    if (offset >= bytes->size()) return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(count), bytes->size() - offset);
    std::memcpy(out, bytes->data() + offset, n);
    return static_cast<int>(n);
  };
  return true;
}

// --- Showing --------------------------------------------------------------

void show_screen(screen_library& lib, int n) {
  load(lib, n);
  paint(lib.current);
  // Only a help page sets the neighbours; after any other screen those of the last page still
  // stand.
  if (screen_kind(lib.current.type) == kScreenHelpPage) {
    lib.help_previous = lib.current.previous_page;
    lib.help_next = lib.current.next_page;
  }
}

// Leaves the help neighbours alone, whatever kind of screen is painted.
void show_screen_image(screen_library& lib, int n) {
  load(lib, n);
  paint(lib.current);
}

void load_screen_definition(screen_library& lib, int n) { load(lib, n); }

void screen_rect(screen_library& lib, int n, screen_rect_block& out) {
  load(lib, n);
  const screen_area& r = lib.current.rect;
  out.row1 = static_cast<std::uint8_t>(r.row1);
  out.col1 = static_cast<std::uint8_t>(r.col1);
  out.row2 = static_cast<std::uint8_t>(r.row2);
  out.col2 = static_cast<std::uint8_t>(r.col2);
  out.save_size = static_cast<std::uint16_t>(save_screen_rect_size(r.row1, r.col1, r.row2, r.col2));
}

// --- Choosing and entering ------------------------------------------------

int ask_on_screen(screen_library& lib, int n) { return screen_choice(lib, n, 0, true); }

int screen_choice(screen_library& lib, int n, int start, bool repaint) {
  load(lib, n);
  if (repaint) paint(lib.current);
  const int kind = screen_kind(lib.current.type);
  // A help page has nothing to choose, so this returns without waiting for a key.
  if (kind == kScreenHelpPage) return kScreenChosen;

  // Kept here: a help or prompt screen shown while choosing replaces the
  // current screen.
  const screen_box box = lib.current.box;
  const entry_field field = lib.current.field;
  const std::vector<screen_item> items = lib.current.items;

  if (box.present()) frame(box, 1, kColourActiveFrame);
  const int result = kind == kScreenEntry ? take_entry(lib, field) : choose_item(lib, n, items, start);
  if (box.present()) frame(box, 0, kColourNormalText);
  return result;
}

// A screen without an entry field counts as escaped and is not painted. With keep, the text
// already in the buffer is edited further, so it must have been allocated large enough for this
// field.
int screen_text_entry(screen_library& lib, int n, bool keep, int flags) {
  load(lib, n);
  if (screen_kind(lib.current.type) != kScreenEntry) return kScreenEscape;
  const screen_box box = lib.current.box;
  const entry_field field = lib.current.field;
  paint(lib.current);
  if (box.present()) frame(box, 1, kColourActiveFrame);
  if (!keep) alloc_entry_buffer(lib, field.maximum_length + 1);
  const int result = edit_text_field(lib, field, lib.entry_text, keep, flags);
  if (box.present()) frame(box, 0, kColourNormalText);
  return result;
}

void show_entry_screen_text(screen_library& lib, int n, std::string_view text) {
  load(lib, n);
  paint(lib.current);
  // Screens of other kinds are still painted; they just get no text.
  if (screen_kind(lib.current.type) != kScreenEntry) return;
  const entry_field& f = lib.current.field;
  write_text_at(f.row, f.column, kColourNormalText, text.substr(0, f.maximum_length));
}

void put_screen_field(screen_library& lib, int n, int value, std::string_view text) {
  load(lib, n);
  if (screen_kind(lib.current.type) != kScreenItemList) return;
  for (const screen_item& it : lib.current.items) {
    // One column is left free after the item: at column 10 with length 5 it covers 10 to 14, and
    // the text starts at 16. The loop does not stop at the first match, so items that share a
    // value all get the text. The screen itself is not repainted.
    if (it.value == value) write_text_at(it.row, it.column + it.length + 1, kColourNormalText, text);
  }
}

// Calling this twice with the same value takes the highlight off again. Unlike the choice loop, it
// ignores no_highlight.
void highlight_screen_field(screen_library& lib, int n, int value) {
  load(lib, n);
  for (const screen_item& it : lib.current.items) {
    if (it.value == value) invert_cells(it.row, it.column, it.length);
  }
}

// Only the rectangle of the frame screen is saved, so pages and page hints have to lie inside it
// for Escape to bring back everything underneath.
void show_help_pages(screen_library& lib, int page) {
  screen_rect_block b;
  screen_rect(lib, lib.help_frame_screen, b);
  std::vector<std::uint8_t> saved;
  try {
    saved.resize(b.save_size);
  } catch (const std::bad_alloc&) {
    fail(lib, kScreenFailurePlace, kFailureNoMemory);
  }
  // The coded length can be shorter than the buffer, and the restore needs exactly this many
  // bytes.
  const int length =
      save_screen_rect(b.row1, b.col1, b.row2, b.col2, saved.data(), static_cast<int>(saved.size()));

  int shown = page;
  for (;;) {
    // The frame is painted again for each page, which covers the old page and its hints. The page
    // must come second, because the lines below look at the current screen to learn its kind and
    // neighbours.
    show_screen(lib, lib.help_frame_screen);
    show_screen(lib, shown);
    // A screen that is no help page has no neighbours, whatever the last
    // page had.
    const bool is_page = screen_kind(lib.current.type) == kScreenHelpPage;
    const int previous = is_page ? lib.help_previous : 0;
    const int next = is_page ? lib.help_next : 0;
    if (previous != 0 && lib.previous_page_screen != 0) show_screen_image(lib, lib.previous_page_screen);
    if (next != 0 && lib.next_page_screen != 0) show_screen_image(lib, lib.next_page_screen);

    int to = 0;
    // A neighbour of 0 means there is no page that way; the key then leaves the loop waiting, just
    // as an unused key does.
    while (to == 0) {
      const int key = read_key_code();
      if (key == kKeyEscape) {
        restore_screen_rect(b.row1, b.col1, b.row2, b.col2, saved.data(), length);
        return;
      }
      if (key == kPgUp || key == kUp) to = previous;
      if (key == kPgDn || key == kDown) to = next;
    }
    shown = to;
  }
}

void alloc_entry_buffer(screen_library& lib, int size) {
  lib.entry_text.clear();
  // A size of 0 or less becomes 1, which also keeps a negative number from turning into a huge one
  // in the cast below.
  lib.entry_capacity = std::max(size, 1);
  try {
    lib.entry_text.reserve(static_cast<std::size_t>(lib.entry_capacity));
  } catch (const std::bad_alloc&) {
    fail(lib, kScreenFailurePlace, kFailureNoMemory);
  }
}
