/*
 * Compiles a line-based dictionary source of files, fields, views and links into fixed-width typed
 * records and an index to them. compile_dictionary parses the whole source first: a file or view
 * line becomes the current one, and the field, files and link lines after it attach to it. Key
 * definitions and record lengths come from the file catalogue, and AP field places from the shared
 * field tables. Only when everything has passed its checks does the writer append the records,
 * noting each one's offset, and finish by writing the index from those offsets.
 */
#include "tools/ddmaster/ddsource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "platform/keyfile/catalogue.h"
#include "reportwriter/design/typedrecord.h"
#include "reportwriter/foundation/recordindex.h"
#include "shared/aplib_fields.h"

namespace ddmaster {

namespace {

// Storage of a field: the report writer's data type, its date storage code
// and the length it is given when the source names none.
struct storage {
  const char* word;
  int data_type;
  // Copied as it stands into the field's D record; blank for a storage that is no date.
  char date_code;
  // The places a field has unless its source line says places=; only double starts with 2.
  int places;
};
// Field definitions keep pointers into this table, which lives as long as the program.
constexpr storage kStorages[] = {
    {"text", 0, ' ', 0},
    {"digits", 1, ' ', 0},
    {"double", 5, ' ', 2},
    {"day", 16, '8', 0},  // a 2-byte day number, day 0 = 1 January 1950
    {"position", 3, ' ', 0},
    {"integer", 2, ' ', 0},  // a 2-byte signed integer (the run-time's MKI)
};

// Null for a word not in the table; callers that pass a word from the source must test for it.
const storage* storage_of_word(std::string_view w) {
  for (const storage& s : kStorages) {
    if (w == s.word) return &s;
  }
  return nullptr;
}

// The AP field tables' type letters.
const storage* storage_of_letter(char letter) {
  // Never null, because the words used here are all in the table; a letter without a case of its
  // own counts as text.
  switch (letter) {
    case 'N': return storage_of_word("digits");
    case 'Q': return storage_of_word("double");
    case 'D': return storage_of_word("day");
    case 'L': return storage_of_word("position");
    default: return storage_of_word("text");
  }
}

// start counts from 1, and length is that of one occurrence, not of the whole repeated stretch.
struct field_def {
  std::string name;
  int start = 0;
  int length = 0;
  const storage* kind = nullptr;
  int places = 0;
  int occurs = 0;  // 2-99: the field repeats, its occurrences side by side
};

struct file_def {
  int id = 0;
  std::string name;
  int kind = 25;  // a keyed data file of the suite's engine
  keyfile::FileDefinition definition;
  std::vector<field_def> fields;
};

// parent and child are file ids, and both must be listed in the view before the link line.
struct link_def {
  int parent = 0;
  int child = 0;
  int parent_start = 0, parent_length = 0;
  int child_start = 0, child_length = 0;
  int data_type = 0;  // the link field's storage: 0 a text link
};

struct view_def {
  int number = 0;
  std::string name;
  std::vector<int> files;
  std::vector<link_def> links;
};

// Splits at any white space, so a word cannot contain a blank, and a blank line gives an empty
// list.
std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  std::string t;
  while (in >> t) w.push_back(t);
  return w;
}

// Takes unsigned digits only, and at most six, so stoi cannot overflow. On false *n keeps its
// value, which leaves a default in place.
bool number_of(const std::string& t, int* n) {
  if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789") != std::string::npos) return false;
  *n = std::stoi(t);
  return true;
}

// "6.12" gives 6 and 12. A missing side or a second dot fails, but *a may already be set by then.
bool pair_of(const std::string& t, int* a, int* b) {
  const std::size_t dot = t.find('.');
  return dot != std::string::npos && number_of(t.substr(0, dot), a) && number_of(t.substr(dot + 1), b);
}

// The AP field tables as (start, length, type letter) per slot and field.
bool ap_field(int slot, int field, int* start, int* length, char* letter) {
  const std::string label = "FieldsFile" + std::to_string(slot);
  for (const runtime::DataTable& table : shared::FieldLayoutTables()) {
    if (table.label != label) continue;
    std::istringstream in{std::string(table.text)};
    std::string line;
    // Tables give only lengths, so a start is the sum of those before it: lengths 6, 10 and 8 put
    // the third field at 17.
    int position = 1;
    for (int n = 1; std::getline(in, line); ++n) {
      // A line without a comma or with no positive length ends the search as not found.
      const std::size_t comma = line.find(',');
      if (comma == std::string::npos) return false;
      const int len = std::stoi(line.substr(0, comma));
      if (len <= 0) return false;
      if (n == field) {
        *start = position;
        *length = len;
        *letter = line[comma + 1];
        return true;
      }
      position += len;
    }
  }
  return false;
}

// A sample data file name the catalogue knows the file by: the company,
// number and generation placeholders read as digits.
std::string catalogue_sample(std::string name) {
  // Each placeholder character becomes one 0, so the name keeps its length: AP__INV.D## is looked
  // up as AP00INV.D00.
  for (char& c : name) {
    if (c == '"' || c == '_' || c == '#') c = '0';
  }
  return name;
}

std::string key_file_name(const std::string& data_name) {
  std::string k = data_name;
  // AP01INV.D01 becomes AP01INV.K01; a name without ".D" is returned unchanged.
  const std::size_t dot = k.rfind(".D");
  if (dot != std::string::npos) k[dot + 1] = 'K';
  return k;
}

// Fixed-width pieces of a record.
std::string digits(long value, int width) {
  // digits(7, 4) gives 0007. A value with too many digits keeps its leading ones, so callers must
  // stay within the width, as ids up to 9999 do in four places.
  char b[32];
  std::snprintf(b, sizeof b, "%0*ld", width, value);
  return std::string(b).substr(0, static_cast<std::size_t>(width));
}
std::string padded(const std::string& t, int width) {
  std::string p = t.substr(0, static_cast<std::size_t>(width));
  p.resize(static_cast<std::size_t>(width), ' ');
  return p;
}

// Appends to the caller's dictionary by reference and collects the directory on the side until
// finish.
struct writer {
  compiled_dictionary& out;
  library_dir dir;

  void put(const std::string& in_memory, const typed_record_tails& tails) {
    char record[kTypedRecordBytes + 1];
    // Blanks fill whatever the text does not reach, and the copy is limited to the buffer, so a
    // longer text is cut.
    std::memset(record, ' ', sizeof record);
    std::memcpy(record, in_memory.data(), std::min(in_memory.size(), sizeof record));
    int result = 0;
    const std::string written = typed_record_written_form(tails, record, &result);
    // The offset is the size of the data before this record is appended; swapping these two steps
    // would make each entry point past its record.
    library_dir_insert(dir, record, static_cast<std::uint32_t>(out.data.size()));
    out.data += written;
  }

  void finish() {
    out.data += '\x1A';
    const std::size_t n = dir.nodes.size();
    // The index starts with the entry count, low byte first: 300 entries give 2C 01. Each entry is
    // then its key and a four-byte offset in the same order, so 0x12345 is stored as 45 23 01 00.
    out.index = {static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8)};
    for (const library_dir_node& e : dir.nodes) {
      out.index.insert(out.index.end(), e.key, e.key + kRecordKeyLength);
      for (int i = 0; i < 4; ++i) out.index.push_back(static_cast<std::uint8_t>(e.offset >> (8 * i)));
    }
  }
};

// Emits one F record, then a K record for each key segment that has a width, then a D record for
// each field in source order.
void write_file(writer& w, const file_def& f) {
  typed_record_tails none;
  w.put("F" + digits(f.id, 4) + digits(static_cast<long>(f.definition.record_length), 5) +
            digits(f.kind, 2) + "0000" + "00000" + "00" + std::string(20, '0') + "0000" + "00000" +
            "00" + "00" + "0" + f.name,
        none);
  const std::string keys = key_file_name(f.name);
  for (std::size_t k = 0; k < f.definition.keys.size(); ++k) {
    const keyfile::KeyDefinition& key = f.definition.keys[k];
    int part = 0;
    for (const keyfile::KeySegment& seg : key.segments) {
      const unsigned width = keyfile::KeyWidth(seg);
      // Skipped before part is counted, so the part numbers of a key run on without a gap.
      if (width == 0) continue;
      ++part;
      // Part type 1 marks the part a key begins with; the part value is
      // where the part lies in the record. Every part is searched as the
      // text the key file holds (a date key holds its day as digits).
      const int type = part == 1 ? 1 : 2;
      w.put("K" + digits(f.id, 4) + digits(part, 2) + digits(type, 2) + digits(static_cast<long>(k + 1), 2) +
                digits(seg.start, 5) + digits(width, 2) + "00" + digits(seg.start, 5) + digits(seg.length, 2) +
                std::string(20, '0') + keys,
            none);
    }
  }
  for (const field_def& d : f.fields) {
    typed_record_tails tails;
    // Only a repeating field carries an element size; a single one has occurs 0 and empty tails.
    if (d.occurs > 0) tails.d_extras.element_size = digits(d.length, 4);
    w.put("D" + padded(d.name, 20) + " " + digits(f.id, 4) + "00" + digits(d.kind->data_type, 2) +
              digits(d.start, 5) + digits(d.length, 4) + digits(d.places, 2) + "0" + digits(d.occurs, 2) +
              std::string(1, d.kind->date_code) + std::string(6, ' ') + "00" + "00",
          tails);
  }
}

void write_view(writer& w, const view_def& v) {
  typed_record_tails tails;
  // The file ids follow each other without separators, four digits each: files 3 and 6 give
  // 00030006.
  for (int id : v.files) tails.v_list += digits(id, 4);
  w.put("V" + padded(v.name, 30) + " " + digits(v.number, 4) + "    " +
            digits(static_cast<long>(v.files.size()), 4),
        tails);
  for (const link_def& l : v.links) {
    typed_record_tails none;
    // The child's field twice: where its key is searched, and the child's
    // own value that the run compares with the parent's.
    w.put("L" + digits(v.number, 4) + digits(l.parent, 4) + "00" + digits(l.child_start, 5) +
              digits(l.child_length, 2) + digits(l.data_type, 2) + digits(l.child, 4) + "01" + "0" +
              "1" + "0" + digits(l.parent_start, 5) + digits(l.parent_length, 2) +
              digits(l.data_type, 2) + digits(l.child_start, 5) + digits(l.child_length, 2) +
              digits(l.data_type, 2) + "0" + std::string(10, ' ') + "00000" + "00" + "00" + "00",
          none);
  }
}

}  // namespace

// On failure *problem names the source line and the reason, and *out is untouched, since it is
// only reset once all checks have passed.
bool compile_dictionary(std::string_view source, compiled_dictionary* out, std::string* problem) {
  // A map keeps its elements in place as others are added, so file stays valid, and the files are
  // written in id order whatever the source order.
  std::map<int, file_def> files;
  std::vector<view_def> views;
  file_def* file = nullptr;
  view_def* view = nullptr;
  std::istringstream in{std::string(source)};
  std::string line;
  int number = 0;
  std::vector<std::pair<int, int>> named_files;  // line, file id: views may come first
  auto fail = [&](const std::string& why) {
    *problem = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    const std::size_t hash = line.find('#');
    // A '#' starts a comment only where it begins a word: file names hold
    // the number placeholder.
    if (hash != std::string::npos && (hash == 0 || line[hash - 1] == ' ')) line.resize(hash);
    const std::vector<std::string> w = words_of(line);
    if (w.empty()) continue;
    if (w[0] == "file") {
      if (w.size() < 3) return fail("file wants an id and a name");
      file_def f;
      // The upper limit is what the four-digit id columns of the records can hold.
      if (!number_of(w[1], &f.id) || f.id < 1 || f.id > 9999) return fail("bad file id " + w[1]);
      if (files.count(f.id)) return fail("file " + w[1] + " given twice");
      f.name = w[2];
      if (f.name.size() > 75) return fail("a file name holds at most 75 characters");
      // kind= is the only option a file line takes; without it the kind stays 25.
      for (std::size_t i = 3; i < w.size(); ++i) {
        if (w[i].rfind("kind=", 0) != 0 || !number_of(w[i].substr(5), &f.kind)) {
          return fail("unknown word " + w[i]);
        }
      }
      const keyfile::CatalogueEntry* entry = keyfile::FindInCatalogue(catalogue_sample(f.name));
      if (entry == nullptr) return fail(f.name + " is not in the file catalogue");
      f.definition = entry->definition;
      // Points at the map's own copy, because f ends with this branch. Clearing view makes a
      // following files or link line an error.
      file = &(files[f.id] = f);
      view = nullptr;
    } else if (w[0] == "field") {
      if (file == nullptr) return fail("a field outside a file");
      field_def d;
      if (w.size() < 4) return fail("field wants a name and where it lies");
      d.name = w[1];
      if (d.name.size() > 20) return fail("a field name holds at most 20 characters");
      std::size_t next = 4;
      if (w[2] == "ap") {
        int slot = 0, n = 0;
        char letter = ' ';
        if (!pair_of(w[3], &slot, &n) || !ap_field(slot, n, &d.start, &d.length, &letter)) {
          return fail("no AP field " + w[3]);
        }
        d.kind = storage_of_letter(letter);
      } else if (w[2] == "at") {
        if (w.size() < 5 || !pair_of(w[3], &d.start, &d.length) || d.start < 1 || d.length < 1) {
          return fail("at wants start.length and a storage");
        }
        d.kind = storage_of_word(w[4]);
        if (d.kind == nullptr) return fail("unknown storage " + w[4]);
        // The storage word is used up here, so options start one word later than in the ap form.
        next = 5;
      } else {
        return fail("a field lies at start.length or is an ap slot.field");
      }
      // Set before the options are read, so that a places= word can replace it.
      d.places = d.kind->places;
      for (; next < w.size(); ++next) {
        if (w[next].rfind("occurs=", 0) == 0) {
          if (!number_of(w[next].substr(7), &d.occurs) || d.occurs < 2 || d.occurs > 99) {
            return fail("occurs wants a count from 2 to 99");
          }
        } else if (w[next].rfind("places=", 0) != 0 || !number_of(w[next].substr(7), &d.places)) {
          return fail("unknown word " + w[next]);
        }
      }
      if (w[2] == "ap" && d.occurs > 0) {
        // Each occurrence is an AP field of its own in the tables: they must
        // follow one another, all of the first one's length and storage.
        int slot = 0, n = 0;
        char letter = ' ';
        // The results need no test here, because the same word was already resolved above.
        pair_of(w[3], &slot, &n);
        ap_field(slot, n, &d.start, &d.length, &letter);
        // With a first field at 40 of length 6, the next ones must start at 46, 52 and so on.
        for (int k = 1; k < d.occurs; ++k) {
          int start = 0, length = 0;
          char other = ' ';
          if (!ap_field(slot, n + k, &start, &length, &other) || start != d.start + k * d.length ||
              length != d.length || other != letter) {
            return fail("AP fields " + w[3] + " on are no " + std::to_string(d.occurs) + " equal fields");
          }
        }
      }
      // All occurrences count: start 101, length 8 and occurs 3 reach byte 124, which must not
      // exceed the record length.
      const int span = d.length * std::max(d.occurs, 1);
      if (static_cast<std::uint32_t>(d.start + span - 1) > file->definition.record_length) {
        return fail(d.name + " lies outside the record");
      }
      file->fields.push_back(d);
    } else if (w[0] == "view") {
      view_def v;
      if (w.size() < 3 || !number_of(w[1], &v.number) || v.number < 1 || v.number > 9999) {
        return fail("view wants a number and a name");
      }
      // Words are joined again with one blank, so wider gaps in the source do not survive in the
      // name.
      for (std::size_t i = 2; i < w.size(); ++i) v.name += (i > 2 ? " " : "") + w[i];
      if (v.name.size() > 30) return fail("a view name holds at most 30 characters");
      for (const view_def& o : views) {
        if (o.number == v.number) return fail("view " + w[1] + " given twice");
      }
      views.push_back(v);
      // Taken anew after each push_back, because a growing vector may move its elements; only the
      // latest view is pointed to.
      view = &views.back();
      file = nullptr;
    } else if (w[0] == "files") {
      if (view == nullptr) return fail("files outside a view");
      for (std::size_t i = 1; i < w.size(); ++i) {
        int id = 0;
        if (!number_of(w[i], &id)) return fail("no file " + w[i]);
        view->files.push_back(id);
        // Whether the id exists is decided after the whole source is read, so its line number is
        // kept for the message.
        named_files.emplace_back(number, id);
      }
    } else if (w[0] == "link") {
      if (view == nullptr) return fail("a link outside a view");
      link_def l;
      if (w.size() < 5 || w.size() > 6 || !number_of(w[1], &l.parent) || !number_of(w[2], &l.child) ||
          !pair_of(w[3], &l.parent_start, &l.parent_length) ||
          !pair_of(w[4], &l.child_start, &l.child_length)) {
        return fail("link wants parent, child, parent start.length, child start.length");
      }
      // Without the sixth word the link keeps data type 0, text.
      if (w.size() == 6) {
        const storage* st = storage_of_word(w[5]);
        if (st == nullptr) return fail("unknown storage " + w[5]);
        l.data_type = st->data_type;
      }
      auto in_view = [&](int id) {
        for (int f : view->files) {
          if (f == id) return true;
        }
        return false;
      };
      // This also ties link ids to the check below, since every id in the view's list is in
      // named_files.
      if (!in_view(l.parent) || !in_view(l.child)) return fail("a link between files of another view");
      view->links.push_back(l);
    } else {
      return fail("unknown word " + w[0]);
    }
  }
  for (const auto& [at, id] : named_files) {
    if (!files.count(id)) {
      // Puts the line count back to where the id was named; otherwise the message would give the
      // last line of the source.
      number = at;
      return fail("no file " + std::to_string(id));
    }
  }
  *out = compiled_dictionary{};
  writer wr{*out, {}};
  for (const view_def& v : views) write_view(wr, v);
  for (const auto& [id, f] : files) write_file(wr, f);
  // Has to come last: it closes the data with its end byte and builds the index from the complete
  // directory.
  wr.finish();
  return true;
}

}  // namespace ddmaster
