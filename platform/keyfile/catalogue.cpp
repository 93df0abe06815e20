/*
 * Turns the catalogue's text into file definitions and creates data files from them by name. Text
 * goes from ParseCatalogue, which splits it into lines and words, to ParseLine for one file and on
 * to ParseSegments for the makeup of one key; the first error stops the whole parse. Lookups go
 * through Catalogue(), which parses the compiled-in table at its first call and keeps the result
 * for the life of the process, so the entries that FindInCatalogue points to stay valid.
 */
#include "platform/keyfile/catalogue.h"

#include <cctype>
#include <charconv>
#include <sstream>
#include <utility>

#include "platform/keyfile/header.h"
#include "platform/keyfile/keyfile.h"

namespace keyfile {
namespace {

// Takes the string only as a whole: an empty one, a sign, a blank or a trailing character ("12x")
// makes it fail, as does a value above max. *out is written only on success.
bool ToNumber(const std::string& s, unsigned long max, unsigned long* out) {
  unsigned long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v > max) return false;
  *out = v;
  return true;
}

// Splits at "+" and tries the forms in order, the conditions with "=" before the plain
// start.length, because a list condition contains a dot as well. A key of "-" succeeds with no
// segments; any other text must give at least one.
bool ParseSegments(const std::string& text, std::vector<KeySegment>* out) {
  if (text == "-") return true;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, '+')) {
    if (part == "first") {
      // One entry per key value: the first record of each value keeps it.
      out->push_back({1, 1, SegmentForm::kFirstOnly});
      continue;
    }
    const size_t equals = part.find('=');
    const size_t list_dot = part.find('.');
    // A dot before the "=" marks a list: "10.2=SA" has its dot at 2 and its "=" at 4. In "34=4"
    // there is no dot, and npos is larger than any position, so it falls through to the
    // single-character form, as "34=." does too.
    if (equals != std::string::npos && list_dot < equals) {
      // start.n=A,B,...: only records whose n bytes at start are one of the
      // values (each n characters) get the key.
      unsigned long at = 0, width = 0;
      if (!ToNumber(part.substr(0, list_dot), 65535, &at) ||
          !ToNumber(part.substr(list_dot + 1, equals - list_dot - 1), 255, &width) || width == 0)
        return false;
      KeySegment seg{static_cast<uint16_t>(at), static_cast<uint16_t>(width), SegmentForm::kOneOf};
      std::stringstream values(part.substr(equals + 1));
      for (std::string v; std::getline(values, v, ',');) {
        // The values are stored end to end without separators, SA,SS as "SASS", so each must have
        // exactly the stated width for the list to be divided again.
        if (v.size() != width) return false;
        seg.values += v;
      }
      if (seg.values.empty()) return false;
      out->push_back(std::move(seg));
      continue;
    }
    if (equals != std::string::npos) {
      // start=c: only records holding the character c at start get the key.
      unsigned long at = 0;
      // Exactly one character may follow the "=". It cannot be "+" or a blank, since the text has
      // already been split at those.
      if (!ToNumber(part.substr(0, equals), 65535, &at) || part.size() != equals + 2) return false;
      out->push_back({static_cast<uint16_t>(at), 1, SegmentForm::kOnlyIf, static_cast<uint8_t>(part[equals + 1])});
      continue;
    }
    const size_t dot = part.find('.');
    unsigned long start = 0, length = 0;
    // A part without a dot ends here, an empty one (from "1.2++3.4") included, so part.back()
    // below has a character to look at.
    if (dot == std::string::npos || !ToNumber(part.substr(0, dot), 65535, &start)) return false;
    if (part.substr(dot + 1) == "D") {
      // The length counts record bytes, here 2, not the six characters the date adds to the key.
      out->push_back({static_cast<uint16_t>(start), 2, SegmentForm::kDateKey});
      continue;
    }
    if (part.back() == '!') {
      // start.length!: only records whose bytes there are not all zero.
      if (!ToNumber(part.substr(dot + 1, part.size() - dot - 2), 255, &length)) return false;
      out->push_back({static_cast<uint16_t>(start), static_cast<uint16_t>(length), SegmentForm::kOnlyIfSet});
      continue;
    }
    if (part.back() == '~') {
      // start.length~: only records whose bytes there are not all blanks.
      if (!ToNumber(part.substr(dot + 1, part.size() - dot - 2), 255, &length)) return false;
      out->push_back({static_cast<uint16_t>(start), static_cast<uint16_t>(length), SegmentForm::kOnlyIfFilled});
      continue;
    }
    if (!ToNumber(part.substr(dot + 1), 255, &length)) return false;
    out->push_back({static_cast<uint16_t>(start), static_cast<uint16_t>(length)});
  }
  return !out->empty();
}

bool ParseLine(const std::vector<std::string>& t, CatalogueEntry* e, std::string* why) {
  auto yes_no = [](const std::string& s) { return s == "Y" || s == "N"; };
  unsigned long n = 0;
  if (t.size() < 3) return (*why = "too few fields"), false;
  e->pattern = t[0];
  if (!ToNumber(t[1], kMaxRecordLength, &n)) return (*why = "bad record length"), false;
  e->definition.record_length = static_cast<uint32_t>(n);
  if (!ToNumber(t[2], 65535, &n)) return (*why = "bad file value"), false;
  e->definition.file_value = static_cast<uint16_t>(n);
  size_t i = 3;
  // The attribute is optional and recognised by what follows it: if the word after t[3] is Y or N,
  // t[3] is already the first key's length. In "355 0 12 7 N 1.7" the word after 12 is 7, so 12 is
  // the attribute and the keys start one word later.
  if (t.size() > i + 1 && !yes_no(t[i + 1])) {
    if (!ToNumber(t[i], 255, &n)) return (*why = "bad key attribute"), false;
    e->definition.key_attribute = static_cast<uint8_t>(n);
    ++i;
  }
  while (i < t.size()) {
    if (i + 2 >= t.size()) return (*why = "key needs length, Y or N, and segments"), false;
    KeyDefinition key;
    if (!ToNumber(t[i], kMaxKeyLength, &n) || n == 0) return (*why = "bad key length"), false;
    key.length = static_cast<uint8_t>(n);
    if (!yes_no(t[i + 1])) return (*why = "duplicates must be Y or N"), false;
    key.duplicates = t[i + 1] == "Y";
    if (!ParseSegments(t[i + 2], &key.segments)) return (*why = "bad segments " + t[i + 2]), false;
    e->definition.keys.push_back(std::move(key));
    i += 3;
    if (i < t.size()) {
      if (t[i] != "|") return (*why = "keys are separated by |"), false;
      ++i;
    }
  }
  const std::string problem = CheckDefinition(e->definition);
  if (!problem.empty()) return (*why = problem), false;
  // The encoded header is thrown away; encoding it here makes a definition too large for the
  // header fail with its line number instead of when a file is created.
  if (EncodeHeader(e->definition).empty()) return (*why = "definitions do not fit in the header"), false;
  return true;
}

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A catalogue name against a file name (both upper case).
bool NameMatches(std::string_view pattern, std::string_view name) {
  if (pattern.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const bool match = pattern[i] == '?' ? std::isalnum(static_cast<unsigned char>(name[i])) != 0
                                         : pattern[i] == name[i];
    if (!match) return false;
  }
  return true;
}

}  // namespace

// Entries are added to what *out already holds, and those read before a bad line stay there. Blank
// and comment lines count towards the number reported. why may be null.
bool ParseCatalogue(std::string_view text, std::vector<CatalogueEntry>* out, std::string* why) {
  std::stringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::stringstream words(line);
    std::vector<std::string> t;
    for (std::string w; words >> w;) t.push_back(w);
    if (t.empty() || t[0][0] == '#') continue;
    CatalogueEntry e;
    std::string reason;
    if (!ParseLine(t, &e, &reason)) {
      if (why) *why = "line " + std::to_string(number) + ": " + reason;
      return false;
    }
    out->push_back(std::move(e));
  }
  return true;
}

const std::vector<CatalogueEntry>& Catalogue() {
  // The table is never freed, so references and pointers into it hold even during program exit. A
  // table that fails to parse leaves it empty, and every lookup then finds nothing.
  static const std::vector<CatalogueEntry>* table = [] {
    auto* v = new std::vector<CatalogueEntry>;
    std::string why;
    if (!ParseCatalogue(kCatalogueTable, v, &why)) v->clear();  // the tests catch a bad table
    return v;
  }();
  return *table;
}

const CatalogueEntry* FindInCatalogue(const std::string& data_file_name) {
  const size_t slash = data_file_name.find_last_of("/\\");
  const std::string name = Upper(data_file_name.substr(slash == std::string::npos ? 0 : slash + 1));
  // The first line that matches wins, so two patterns that fit the same name would depend on their
  // order in the table. Only the name is put in upper case, so a pattern in lower case would not
  // be found.
  for (const CatalogueEntry& e : Catalogue()) {
    if (NameMatches(e.pattern, name)) return &e;
  }
  return nullptr;
}

Status CreateFromCatalogue(const std::string& data_path) {
  const CatalogueEntry* e = FindInCatalogue(data_path);
  if (e == nullptr) {
    SetLastErrorDetail(data_path + " is not in the file catalogue");
    return Status::kBadArgument;
  }
  return Create(data_path, e->definition);
}

}  // namespace keyfile
