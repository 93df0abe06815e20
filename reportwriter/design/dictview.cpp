/*
 * Builds the report model's file chain from the records of one dictionary view and settles the
 * names of its files. Records are found through the index, read into one shared buffer and turned
 * into nodes by fixed column positions. load_dictionary_view runs its steps in an order they
 * depend on: files with their parts, the sorted field list, links, buffer sizes, placeholders,
 * company binding, then wildcard names. Leaving a prompt releases the chain, while a missing or
 * unreadable record ends the program through internal_error. pick_view walks the view records to
 * offer them as a list.
 */
#include "reportwriter/design/dictview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "reportwriter/design/startup.h"
#include "reportwriter/design/typedrecord.h"
#include "reportwriter/foundation/recordindex.h"
#include "reportwriter/foundation/textutil.h"
#include "reportwriter/run/sortfile.h"

namespace {

// A number of the record at 1-based positions [from, from + width).
int number_at(const char* record, int from, int width) {
  // Positions count from 1, so position 2 is record[1]. Direct subscripts further down count from
  // 0: r[56] is position 57.
  return text_to_int(record + from - 1, width);
}
std::int32_t long_at(const char* record, int from, int width) {
  return text_to_long(record + from - 1, width);
}
// Blank padding is cut from the right only, so leading blanks stay; a field of nothing but blanks
// gives an empty string.
std::string text_at(const char* record, int from, int width) {
  std::string t(record + from - 1, static_cast<std::size_t>(width));
  const std::size_t end = t.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : t.substr(0, end + 1);
}
// Hexadecimal digit pairs at [from, from + width) into out (at most
// width / 2 bytes); the count converted.
int hex_at(const char* record, int from, int width, unsigned char* out) {
  std::string t(record + from - 1, static_cast<std::size_t>(width));
  std::vector<unsigned char> bytes(static_cast<std::size_t>(width) + 1);
  const int n = hex_text_to_bytes(t.c_str(), bytes.data());
  // At most width / 2 bytes reach out, even if more were converted. Bytes of out past the
  // converted ones keep their old contents, which l_node_from_record relies on.
  std::memcpy(out, bytes.data(), static_cast<std::size_t>(std::min(n, width / 2)));
  return n;
}

// The key of a record type and a four-digit number: "V00012".
std::string record_key(char letter, int number) {
  // A letter, a fixed 0 and four digits make six characters. The remainder keeps a longer number
  // from lengthening the key: 12345 would give the key of 2345.
  char key[8];
  std::snprintf(key, sizeof key, "%c0%04d", letter, number % 10000);
  return key;
}

// The dictionary as the load reads it: records by key through the index.
struct dictionary_reader {
  design_state& s;
  typed_record_tails tails;
  // Both read_at and each leave the record here and its tails in `tails`, so the next read
  // replaces them; take what is needed before reading on.
  char record[kTypedRecordBytes + 1] = {};
  int failure_place;

  dos_file_layer& dos() { return *s.p.dos; }

  // Reads the record at offset into `record`.
  void read_at(std::uint32_t offset) {
    if (file_seek(dos(), s.p.dictionary_data_handle, offset, 0) < 0) {
      internal_error(s.p, failure_place, -2);
    }
    if (typed_record_read_or_stop(s.p, s.p.dictionary_data_handle, tails, record) !=
        kTypedRecordRead) {
      internal_error(s.p, failure_place, -2);
    }
  }

  // The offset of the first entry of the key: 1, or 0 when there is none.
  int find(const std::string& key, int mode, std::uint32_t* offset) {
    const int r = index_find(dos(), s.p.dictionary_index_handle, key.c_str(), kRecordKeyLength,
                             kRecordKeyLength, mode, offset);
    if (r == kIndexFound) return 1;
    if (r == kIndexNotFound) return 0;
    // An index failure is not reported as "no entry" but ends the program, so callers only have to
    // tell 1 from 0.
    internal_error(s.p, failure_place, r);
  }

  // Calls visit for every record filed under the key, in index order.
  void each(const std::string& key, const std::function<void(std::uint32_t offset)>& visit) {
    // The walk reads into a buffer of its own, so record and tails are copied here before visit
    // runs; visitors can then use them just as after read_at. The constant true lets the walk run
    // through all the entries.
    each_dictionary_record(s, key, failure_place,
                           [&](const char* r, const typed_record_tails& t, std::uint32_t o) {
                             std::memcpy(record, r, kTypedRecordBytes);
                             tails = t;
                             visit(o);
                             return true;
                           });
  }
};

void fill_file_from_f_record(design_state& s, file_node& f, const char* r) {
  f.file_id = static_cast<std::int16_t>(number_at(r, 2, 4));
  f.file_kind = static_cast<std::int16_t>(number_at(r, 11, 2));
  // Kind 45 gets two bytes more than the record states, so 100 becomes 102; the record buffer
  // below is sized from the raised length.
  f.record_length = static_cast<std::int16_t>(number_at(r, 6, 5) + (f.file_kind == 45 ? 2 : 0));
  hex_at(r, 13, 4, f.kind_code);
  f.dictionary_a = long_at(r, 17, 5);
  f.dictionary_b = static_cast<std::int16_t>(number_at(r, 22, 2));
  hex_at(r, 24, 20, f.kind_parameters);
  f.non_record_length = static_cast<std::int16_t>(number_at(r, 44, 4));
  f.dictionary_c = long_at(r, 48, 5);
  f.work_area_size = static_cast<std::int16_t>(number_at(r, 53, 2));
  f.generation_flag = 0;
  // 98 and 99 are not treated as sizes and get no work area. 97 is not excluded: it gets 97 bytes
  // here and also makes the view complex in step 9 of the load.
  if (f.work_area_size > 0 && f.work_area_size != 98 && f.work_area_size != 99) {
    f.work_area.assign(static_cast<std::size_t>(f.work_area_size), 0);
  }
  f.complex_file = r[56] == '1' ? 1 : 0;
  f.data_path = build_data_path(s, text_at(r, 58, 75));
  // The maximum with 0 keeps a negative length from turning into a huge unsigned size. A length of
  // 277 gives a buffer of 279 bytes.
  f.record_buffer.assign(static_cast<std::size_t>(std::max<int>(f.record_length, 0)) + 2, 0);
  if (f.file_kind == 8 || f.file_kind == 28) f.kind_work_block.assign(128, 0);
  if (f.file_kind == 20) f.kind_work_block.assign(4, 0);
}

r_node r_node_from_record(const char* r) {
  r_node n;
  n.part_length = static_cast<std::int16_t>(number_at(r, 6, 5));
  n.record_number = static_cast<std::int16_t>(number_at(r, 11, 2));
  n.part_value = long_at(r, 13, 5);
  n.part_type = static_cast<std::int16_t>(number_at(r, 18, 2));
  // The flags are single digits kept as their value, '1' as 1.
  n.flag1 = static_cast<std::uint8_t>(r[19] - '0');
  n.flag2 = static_cast<std::uint8_t>(r[20] - '0');
  std::memcpy(n.part_text, r + 21, sizeof n.part_text);
  return n;
}

k_node k_node_from_record(design_state& s, const char* r) {
  k_node k;
  k.part_code = static_cast<std::int16_t>(number_at(r, 6, 2));
  k.part_type = static_cast<std::int16_t>(number_at(r, 8, 2));
  k.key_number = static_cast<std::int16_t>(number_at(r, 10, 2));
  k.part_value = long_at(r, 12, 5);
  k.part_width = static_cast<std::int16_t>(number_at(r, 17, 2));
  k.part_flag = static_cast<std::int16_t>(number_at(r, 19, 2));
  k.part_position = long_at(r, 21, 5);
  k.part_length = static_cast<std::int16_t>(number_at(r, 26, 2));
  hex_at(r, 28, 20, k.part_bytes);
  k.part_length_copies[0] = k.part_length_copies[1] = k.part_length;
  // Each key part carries its own file name and gets the same QXDATA directory as the data file;
  // the load's placeholder search looks through these names too.
  k.key_file = build_data_path(s, text_at(r, 48, 75));
  return k;
}

l_node l_node_from_record(const char* r, const std::string& tail) {
  l_node l;
  l.parent_record_part = static_cast<std::int16_t>(number_at(r, 10, 2));
  l.child_position = long_at(r, 12, 5);
  l.child_length = static_cast<std::int16_t>(number_at(r, 17, 2));
  l.child_type = static_cast<std::int16_t>(number_at(r, 19, 2));
  l.link_kind = static_cast<std::int16_t>(number_at(r, 25, 2));
  l.flag1 = static_cast<std::uint8_t>(r[26] - '0');
  l.link_mode = static_cast<std::uint8_t>(r[27] - '0');
  l.flag3 = static_cast<std::uint8_t>(r[28] - '0');
  l.parent_position = long_at(r, 30, 5);
  l.parent_length = static_cast<std::int16_t>(number_at(r, 35, 2));
  l.parent_type = static_cast<std::int16_t>(number_at(r, 37, 2));
  l.third_position = long_at(r, 39, 5);
  l.third_length = static_cast<std::int16_t>(number_at(r, 44, 2));
  l.third_type = static_cast<std::int16_t>(number_at(r, 46, 2));
  l.constant_flag = static_cast<std::uint8_t>(r[47] - '0');
  {
    unsigned char text[11];
    // Blanks go in first because hex_at writes only the converted bytes, five at most from ten
    // digits. What stays blank is then trimmed from the end, so 414243 leaves just "ABC".
    std::memset(text, ' ', sizeof text);
    hex_at(r, 49, 10, text);
    text[10] = 0;
    trim_trailing_blanks(reinterpret_cast<char*>(text), 10);
    std::memcpy(l.constant_text, text, sizeof l.constant_text);
  }
  l.fourth_position = long_at(r, 59, 5);
  l.fourth_length = static_cast<std::int16_t>(number_at(r, 64, 2));
  l.fourth_type = static_cast<std::int16_t>(number_at(r, 66, 2));
  if (!tail.empty()) {
    std::vector<unsigned char> bytes(tail.size() + 1);
    const int n = hex_text_to_bytes(tail.c_str(), bytes.data());
    l.constant_bytes.assign(bytes.begin(), bytes.begin() + n);
    // The length is taken from the digits of the tail and is one more than their pairs: six digits
    // give 4.
    l.constant_length = static_cast<std::int16_t>(tail.size() / 2 + 1);
  }
  return l;
}

// Step 5: the key buffer, the complex flag of the file and its link buffer.
void size_file_buffers(design_state& s, file_node& f) {
  std::vector<std::pair<int, int>> widths;  // key number, total width
  bool any_flag = false;
  // The parts of one key are added up, as the buffer has to hold a whole key. Key 1 with width 6
  // and key 2 with widths 6 and 23 give a longest key of 29.
  for (const k_node& k : f.keys) {
    auto at = std::find_if(widths.begin(), widths.end(),
                           [&](const auto& w) { return w.first == k.key_number; });
    if (at == widths.end()) {
      widths.emplace_back(k.key_number, k.part_width);
    } else {
      at->second += k.part_width;
    }
    if (k.part_flag != 0) any_flag = true;
  }
  int longest = 0;
  for (const auto& w : widths) longest = std::max(longest, w.second);
  // One flagged part in any key of the file raises the length to at least 8: a flagged key of
  // width 4 gets length 8 and a buffer of 9 bytes.
  if (any_flag) longest = std::max(longest, 8);
  f.key_buffer_length = static_cast<std::int16_t>(longest);
  f.key_buffer.assign(static_cast<std::size_t>(longest) + 1, 0);

  // The flag is only raised here. The load clears it once before the first file, and from then on
  // a single file or link is enough to set it for the whole view.
  if (f.complex_file && f.work_area_size > 0) s.m.complex_view_flag = 1;

  int link = 0;
  for (const l_node& l : f.links) {
    int length = l.child_length;
    // In these two cases a fixed length replaces the one in the record: 6 for kind 6 with child
    // type 1, and 8 for kind 7 with child type 1 or 16.
    if (l.link_kind == 6 && l.child_type == 1) length = 6;
    if (l.link_kind == 7 && (l.child_type == 1 || l.child_type == 16)) length = 8;
    link += length;
    // A constant's text is added on top of the link's own length: 6 and "ABC" make 9. An empty
    // text adds nothing.
    if (l.constant_flag && l.constant_text[0] != 0) {
      link += static_cast<int>(std::strlen(l.constant_text));
    }
  }
  // The two extra bytes depend on the first link alone and are added once for the file, not once
  // for each link.
  if ((f.file_kind == 1 || f.file_kind == 22 || f.file_kind == 39) && !f.links.empty() &&
      f.links.front().link_kind == 5) {
    link += 2;
  }
  // For these kinds the link buffer may not be shorter than the longest key, so key_buffer_length
  // has to be settled before this point.
  if (f.file_kind == 6 || f.file_kind == 7 || f.file_kind == 25 || f.file_kind == 26) {
    link = std::max(link, static_cast<int>(f.key_buffer_length));
  }
  // A file without links still gets one byte, so link_buffer is never empty after the sizing.
  link = std::max(link, 1);
  f.link_buffer.assign(static_cast<std::size_t>(link), 0);
}

bool has_wildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// Step 3: the fields work file, every D record of the view's files.
void write_fields_work_file(design_state& s, dictionary_reader& dict,
                            const std::vector<int>& files) {
  sort_package pkg;
  pkg.dos = s.p.dos;
  pkg.arguments = s.p.arguments;
  pkg.batch_flag = s.p.batch_flag;
  // The sort's run files go where the "/W" switch says.
  std::string problem;
  if (sort_work_file_name(pkg, &problem) != 1) internal_error(s.p, kPlaceViewLoad, kNoMemory);
  sort_handle* sort = sort_open(pkg, 0, kFieldEntryBytes, 0,
                                kFieldEntryKeyBytes, false);
  if (sort == nullptr) internal_error(s.p, kPlaceViewLoad, kNoMemory);
  // Counted while the sort is fed, because the count stands in front of the entries and must be
  // known before the first of them is written.
  std::uint32_t count = 0;
  for (int file : files) {
    dict.each(record_key('D', file), [&](std::uint32_t offset) {
      const char* r = dict.record;
      const d_record_extras& x = dict.tails.d_extras;
      unsigned char entry[kFieldEntryBytes];
      // The order of the pieces matters, since the first 34 bytes are the sort key. r + 1 steps
      // over the record letter, so the name leads and decides the order first.
      std::memcpy(entry, r + 1, 20);       // the name
      std::memcpy(entry + 20, r + 28, 2);  // the data type
      std::memcpy(entry + 22, r + 42, 2);  // the occurrences
      auto put = [&](int at, const std::string& text, int width) {
        std::string t = text;
        // resize pads a short value with blanks and cuts a long one, so no value can shift the
        // columns behind it.
        t.resize(static_cast<std::size_t>(width), ' ');
        std::memcpy(entry + at, t.data(), static_cast<std::size_t>(width));
      };
      put(24, x.order_key, 3);
      put(27, x.second_count, 2);
      put(29, x.help_page, 4);
      entry[33] = static_cast<unsigned char>(r[44]);  // the date storage code
      // The offset lies behind the key bytes and takes no part in the sorting. The lowest byte
      // comes first: 0x0102 is stored as 02 01 00 00.
      for (int i = 0; i < 4; ++i) entry[34 + i] = static_cast<unsigned char>(offset >> (8 * i));
      if (sort_put(pkg, sort, entry) != 1) internal_error(s.p, kPlaceViewLoad, kNoMemory);
      ++count;
    });
  }
  // The head has room for 16 bits, so more than 65535 fields stop the load here, before the work
  // file is touched.
  if (count > 0xFFFF) internal_error(s.p, kPlaceViewLoad, kNoMemory);
  dos_file_layer& dos = *s.p.dos;
  const int h = s.p.fields_work_handle;
  auto write_or_stop = [&](const void* bytes, int n) {
    if (file_write(dos, h, bytes, n) != n) internal_error(s.p, kPlaceViewLoad, -3);
  };
  // Writing starts over at the beginning, on top of what an earlier load left. The file is not
  // shortened here, so a reader has to go by the count.
  if (file_seek(dos, h, 0, 0) < 0) internal_error(s.p, kPlaceViewLoad, -3);
  const unsigned char head[2] = {static_cast<unsigned char>(count & 0xFF),
                                 static_cast<unsigned char>(count >> 8)};
  write_or_stop(head, 2);
  unsigned char entry[kFieldEntryBytes];
  int got;
  while ((got = sort_get(pkg, sort, entry)) == kFieldEntryBytes) write_or_stop(entry, got);
  // The loop ends on any answer but a full entry. Only kSortEnd means that everything came out;
  // another answer is a failure of the sort.
  if (got != kSortEnd) internal_error(s.p, kPlaceViewLoad, got);
  file_commit(dos, &h);
}

int release_and_leave(design_state& s) {
  free_file_chain(s);
  return kLeave;
}

}  // namespace

void each_dictionary_record(
    design_state& s, const std::string& prefix, int place,
    const std::function<bool(const char* record, const typed_record_tails& tails,
                             std::uint32_t offset)>& visit) {
  dos_file_layer& dos = *s.p.dos;
  // The offsets first: a visit may itself search the index.
  std::vector<std::uint32_t> offsets;
  {
    // This hold lasts for the block alone and is given up before the records are read.
    // load_dictionary_view takes a hold of its own that covers the visits as well.
    index_read_hold hold(dos, s.p.dictionary_index_handle);
    if (hold.result() != 1) internal_error(s.p, place, kIndexReadError);
    std::uint32_t offset = 0;
    int r;
    // The first search finds the first key with the prefix, and kIndexNext steps on from there.
    // "V" takes in every view, a full key such as "R00002" only the parts of file 2. Running out
    // of entries is the normal end of the loop.
    for (int mode = kIndexFirst;
         (r = index_find(dos, s.p.dictionary_index_handle, prefix.c_str(), kRecordKeyLength,
                         kRecordKeyLength, mode, &offset)) == kIndexFound;
         mode = kIndexNext) {
      offsets.push_back(offset);
    }
    if (r != kIndexNotFound) internal_error(s.p, place, r);
  }
  typed_record_tails tails;
  char record[kTypedRecordBytes + 1] = {};
  for (std::uint32_t o : offsets) {
    if (file_seek(dos, s.p.dictionary_data_handle, o, 0) < 0 ||
        typed_record_read_or_stop(s.p, s.p.dictionary_data_handle, tails, record) !=
            kTypedRecordRead) {
      internal_error(s.p, place, -2);
    }
    if (!visit(record, tails, o)) return;
  }
}

std::string build_data_path(const design_state& s, std::string_view name) {
  if (s.env_qxdata.empty()) return std::string(name);
  std::string path = s.env_qxdata;
  const char last = path.back();
  // A drive such as "D:" must stay without a backslash: "D:VEND.D01" is in the drive's current
  // directory, while "D:\VEND.D01" would be in its root.
  if (last != '\\' && last != '/' && last != ':') path += '\\';
  path += name;
  return path;
}

void free_file_chain(design_state& s) { free_file_chain(s.m); }

int load_dictionary_view(design_state& s, int view_number) {
  dictionary_reader dict{s, {}, {}, kPlaceViewLoad};
  // Lives until the function returns, so it also spans the questions the user is asked in steps 6
  // to 8.
  index_read_hold hold(*s.p.dos, s.p.dictionary_index_handle);
  if (hold.result() != 1) internal_error(s.p, kPlaceViewLoad, kIndexReadError);

  // 1. The view and its file list.
  std::uint32_t offset = 0;
  if (dict.find(record_key('V', view_number), kIndexExact, &offset) != 1) {
    internal_error(s.p, kPlaceNoView, view_number);
  }
  dict.read_at(offset);
  const std::string list = dict.tails.v_list;
  // The old chain goes before the first new node is appended, so node pointers kept from an
  // earlier load are invalid from here on. The complex flag starts at 0 because the later steps
  // only raise it.
  free_file_chain(s);
  s.m.complex_view_flag = 0;
  std::vector<int> files;
  // Four digits name one file: "00010002" gives files 1 and 2, and this order becomes the order of
  // the chain. A remainder of fewer than four digits is passed over.
  for (std::size_t i = 0; i + 4 <= list.size(); i += 4) {
    files.push_back(text_to_int(list.c_str() + i, 4));
  }

  // 2. A node per file with its record parts and key parts.
  for (int id : files) {
    if (dict.find(record_key('F', id), kIndexExact, &offset) != 1) {
      internal_error(s.p, kPlaceNoFileRecord, id);
    }
    dict.read_at(offset);
    file_node& f = *append_file_node(s.m);
    fill_file_from_f_record(s, f, dict.record);
    int composed = 0;
    dict.each(record_key('R', id), [&](std::uint32_t) {
      r_node n = r_node_from_record(dict.record);
      // Each part starts where the one before it ended: lengths 100 and 37 give offsets 0 and 100
      // and a composed length of 137. The offsets therefore depend on the order in which the index
      // gives the R records.
      n.offset = static_cast<std::int16_t>(composed);
      composed += n.part_length;
      f.records.push_back(n);
    });
    f.composed_length = static_cast<std::int16_t>(composed);
    if (!f.records.empty()) f.composed_buffer.assign(static_cast<std::size_t>(composed) + 2, 0);
    dict.each(record_key('K', id), [&](std::uint32_t) {
      f.keys.push_back(k_node_from_record(s, dict.record));
    });
  }

  // 3. The fields work file.
  write_fields_work_file(s, dict, files);

  // 4. The links between the files.
  dict.each(record_key('L', view_number), [&](std::uint32_t) {
    const char* r = dict.record;
    const int child_id = number_at(r, 21, 4);
    file_node* child = nullptr;
    for (auto& f : s.m.file_chain) {
      if (f->file_id == child_id) child = f.get();
    }
    if (child == nullptr) internal_error(s.p, kPlaceLinkFile, child_id);
    l_node l = l_node_from_record(r, dict.tails.l_block);
    // Modes 0 and 3 leave `linked` as it is; one link with another mode is enough to set it for
    // the child.
    if (l.link_mode != 0 && l.link_mode != 3) child->linked = 1;
    if (l.link_kind == 10) s.m.complex_view_flag = 1;
    // Every link sets the child's parent anew, so with several links to one child the last record
    // decides.
    child->parent_file_id = static_cast<std::int16_t>(number_at(r, 6, 4));
    file_node* parent = nullptr;
    for (auto& f : s.m.file_chain) {
      if (f->file_id == child->parent_file_id) parent = f.get();
    }
    if (parent == nullptr) internal_error(s.p, kPlaceLinkParent, child->parent_file_id);
    // Part 0 names no part and needs no check. Any other number must belong to an R record of the
    // parent: part 3 of a parent without parts ends the program with codes 14 and 3.
    if (l.parent_record_part != 0 &&
        std::none_of(parent->records.begin(), parent->records.end(),
                     [&](const r_node& n) { return n.record_number == l.parent_record_part; })) {
      internal_error(s.p, kPlaceLinkParent, l.parent_record_part);
    }
    child->parent = parent;
    child->links.push_back(std::move(l));
  });

  // 5. Buffers.
  for (auto& f : s.m.file_chain) size_file_buffers(s, *f);

  // 6. The placeholders, in the configured order, each only when a name
  // holds it.
  auto any_name_holds = [&](char c) {
    for (auto& f : s.m.file_chain) {
      if (f->data_path.find(c) != std::string::npos) return true;
      for (const k_node& k : f->keys) {
        if (k.key_file.find(c) != std::string::npos) return true;
      }
    }
    return false;
  };
  auto ask_company = [&] { return any_name_holds('"') ? ask_company_code(s) : 1; };
  auto ask_number = [&] { return any_name_holds('#') ? ask_view_number(s) : 1; };
  // A question that no name calls for counts as answered with 1. Once the first question is left,
  // the second is not asked.
  if (s.config.number_before_company()) {
    if (ask_number() != 1 || ask_company() != 1) return release_and_leave(s);
  } else {
    if (ask_company() != 1 || ask_number() != 1) return release_and_leave(s);
  }

  // 7. The company binding.
  if (select_company(s) != 1) return release_and_leave(s);

  // 8. Wildcard names: the first asks, the later ones follow it.
  file_node* first_wild = nullptr;
  // Names can still change up to the company binding, so wildcards are looked for only now. Only
  // the first wildcard file is searched on disk; the later ones get names worked out from its
  // chosen members, and nothing here checks that those files exist.
  for (auto& f : s.m.file_chain) {
    if (!has_wildcards(f->data_path)) continue;
    s.m.complex_view_flag = 1;
    f->search_block.assign(43, 0);
    if (first_wild == nullptr) {
      if (pick_view_files(s, *f) != 1) return release_and_leave(s);
      first_wild = f.get();
    } else {
      derive_member_names(first_wild->members, first_wild->data_path, *f);
    }
  }

  // 9. What else makes the view complex.
  for (auto& f : s.m.file_chain) {
    if (f->file_kind == 20 || f->file_kind == 24 || f->file_kind == 33 ||
        f->work_area_size == 97) {
      s.m.complex_view_flag = 1;
    }
  }
  if (s.config.file_access_mode == 2 || s.config.file_access_mode == 3) {
    s.m.complex_view_flag = 1;
  }
  return 1;
}

std::string derive_member_name(std::string_view member, std::string_view first_pattern,
                               std::string_view pattern) {
  // What each wildcard of the first pattern took of the member.
  std::vector<std::string> taken;
  std::size_t at = 0;
  // Each wildcard adds one entry, even an empty one, so that the nth wildcard here meets the nth
  // of the other pattern. "PR1X.D05" against "PR?X.D*" gives "1" and "05", from which "PR?Y.K*"
  // makes "PR1Y.K05".
  for (std::size_t i = 0; i < first_pattern.size(); ++i) {
    const char c = first_pattern[i];
    if (c == '?') {
      taken.emplace_back(at < member.size() ? member.substr(at, 1) : std::string_view());
      if (at < member.size()) ++at;
    } else if (c == '*') {
      // The star stops at the first character equal to the one after it, upper and lower case
      // alike. At the end of the pattern the stop is a zero byte, so the star takes the rest of
      // the name.
      const char stop = i + 1 < first_pattern.size() ? first_pattern[i + 1] : '\0';
      std::size_t end = at;
      while (end < member.size() && char_to_upper(member[end]) != char_to_upper(stop)) ++end;
      taken.emplace_back(member.substr(at, end - at));
      at = end;
    } else if (at < member.size()) {
      // Plain characters are stepped over without being compared; the member is taken to match
      // first_pattern already.
      ++at;
    }
  }
  std::string name;
  std::size_t n = 0;
  for (const char c : pattern) {
    if (c == '?' || c == '*') {
      if (n < taken.size()) name += taken[n];
      ++n;
    } else {
      name += c;
    }
  }
  return name;
}

int derive_member_names(const choice_list& members, std::string_view first_pattern,
                        file_node& file) {
  // Members carry the first pattern's directory; match on the bare names.
  auto bare = [](std::string_view path) {
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
  };
  const std::string_view first_bare = bare(first_pattern);
  const std::string_view own = file.data_path;
  // The directory comes from this file's own pattern, not from the member. "C:\DATA\AP01VEND.D02"
  // is cut to its bare name, becomes "AP01INV.D02", and then gets the directory of `file` in
  // front.
  const std::size_t cut = own.find_last_of("\\/:");
  const std::string directory(cut == std::string_view::npos ? std::string_view()
                                                            : own.substr(0, cut + 1));
  const std::string own_bare(bare(own));
  choice_list derived;
  for (const auto& member : members) {
    // Names the user did not pick stay in the first file's list with selected 0, so they have to
    // be passed over here.
    if (!member->selected) continue;
    choice_node templ;
    templ.selected = 1;
    ordered_list_insert(derived,
                        directory + derive_member_name(bare(member->text), first_bare, own_bare),
                        templ);
  }
  for (auto& d : derived) d->selected = 1;
  file.members = std::move(derived);
  return 1;
}

int pick_view_files(design_state& s, file_node& file) {
  dos_file_layer& dos = *s.p.dos;
  dos_search_record search{};
  const std::string& pattern = file.data_path;
  // A pattern without a match shows the file-error screen and leaves; load_dictionary_view then
  // releases the whole chain.
  if (find_first_file(dos, &search, pattern, 0) != 1) {
    s.prompts.file_error(pattern, dos.last_dos_error);
    return kLeave;
  }
  choice_list found;
  do {
    choice_node templ;
    ordered_list_insert(found, reinterpret_cast<const char*>(search.bytes + kSearchNameAt), templ);
  } while (find_next_file(dos, &search) == 1);

  // A single match leaves nothing to choose, and without the setting every match is taken. The
  // prompt appears only for two or more names.
  if (found.size() == 1 || !s.config.wildcard_pick()) {
    for (auto& f : found) f->selected = 1;
  } else {
    pick_request request{kScreenViewFiles, 0, 3, true};
    const int r = s.prompts.pick(request, found);
    // Confirming with nothing marked counts as leaving, so an answer of 1 from this function means
    // at least one selected member.
    const bool any = std::any_of(found.begin(), found.end(),
                                 [](const auto& f) { return f->selected != 0; });
    if (r != 1 || !any) {
      ordered_list_release(found);
      return kLeave;
    }
  }
  const std::size_t cut = pattern.find_last_of("\\/:");
  if (cut != std::string::npos) {
    // Added after the pick, so that the list shows bare names. data_path keeps the pattern, which
    // the load still needs to derive the names of later wildcard files.
    for (auto& f : found) f->text = pattern.substr(0, cut + 1) + f->text;
  }
  file.members = std::move(found);
  return 1;
}

int pick_view(design_state& s) {
  choice_list views;
  each_dictionary_record(s, "V", kPlaceViewIndex,
                         [&](const char* r, const typed_record_tails&, std::uint32_t) {
                           choice_node templ;
                           // The list is ordered by name, so an entry's place says nothing about
                           // its view; the number travels in the entry's value.
                           templ.value = static_cast<std::int16_t>(number_at(r, 33, 4));
                           ordered_list_insert(views, text_at(r, 2, 30), templ);
                           return true;
                         });
  if (views.empty()) internal_error(s.p, kPlaceViewPick, -1);
  pick_request request{kScreenViewPick, kHelpViewPick, 2, false};
  const int r = s.prompts.pick(request, views);
  // Stays -16 when the prompt was not left but no entry is marked. Otherwise the first marked
  // entry decides, and its value is taken before the list is released.
  int result = -16;
  if (r == kLeave) {
    result = kLeave;
  } else {
    for (const auto& v : views) {
      if (v->selected) {
        result = v->value;
        break;
      }
    }
  }
  ordered_list_release(views);
  return result;
}
