// The definition of a keyed data file: its record length and its keys.
//
// A key is a fixed number of bytes compared as unsigned bytes. Its entries
// are kept by the programs themselves; the segments say which record bytes
// the key is made of, so that the index can be derived again from the
// records (the rebuild). Segments that add up to less than the key length
// leave the rest of the key blank; a key without segments gets no entries
// from a rebuild.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keyfile {

inline constexpr int kMaxKeys = 8;
inline constexpr int kMaxKeyLength = 255;
inline constexpr uint32_t kMaxRecordLength = 65535;

// How a segment's record bytes appear in the key.
enum class SegmentForm : uint8_t {
  kBytes = 0,    // the bytes as stored
  kDateKey = 1,  // a 2-byte day number (day 0 = 1 January 1950) as six
                 // digits year, month, day; blanks before day 0
  kOnlyIf = 2,   // no key characters: the record gets an entry under the
                 // key only when its byte at `start` is `value`
  kOnlyIfSet = 3,  // no key characters: only when its `length` bytes at
                   // `start` are not all zero (a date or amount that is set)
  kOneOf = 4,      // no key characters: only when its `length` bytes at
                   // `start` are one of `values` (each `length` long)
  kFirstOnly = 5,  // no key characters, no record bytes: the key holds one
                   // entry per key value, that of the record that came first
  kOnlyIfFilled = 6,  // no key characters: only when its `length` bytes at
                      // `start` are not all blanks (a text field that is filled)
};

struct KeySegment {
  uint16_t start = 1;   // 1-based position in the record
  uint16_t length = 0;  // record bytes taken (2 for a date key)
  SegmentForm form = SegmentForm::kBytes;
  uint8_t value = 0;    // kOnlyIf: the byte the record must hold
  std::string values;   // kOneOf: the values the record may hold, one after another
};

// The characters a segment gives the key: its length, or 6 for a date key.
inline unsigned KeyWidth(const KeySegment& seg) {
  switch (seg.form) {
    case SegmentForm::kDateKey: return 6;
    case SegmentForm::kOnlyIf:
    case SegmentForm::kOnlyIfSet:
    case SegmentForm::kOneOf:
    case SegmentForm::kFirstOnly:
    case SegmentForm::kOnlyIfFilled: return 0;
    default: return seg.length;
  }
}

// The six characters year, month, day (two digits each) of a day number
// counted from day 0 = 1 January 1950; six blanks for a day before day 0,
// which has no two-digit year of its own (the empty date among them).
std::string DateKeyText(int16_t day_number);

struct KeyDefinition {
  uint8_t length = 0;
  bool duplicates = false;
  uint8_t type = 0;     // kept for the programs that create files; opaque here
  std::vector<KeySegment> segments;
};

struct FileDefinition {
  uint32_t record_length = 0;
  uint16_t file_value = 0;     // the suite's file-kind tag (102-112, 159 ...)
  uint16_t node_size = 2048;   // opaque: kept as the creator gave it
  uint8_t key_attribute = 0;   // opaque: kept as the creator gave it
  std::vector<KeyDefinition> keys;
};

// Byte position of the control record: the first slot boundary at or after
// byte 128. The file header lives before it; adds never hand it out.
inline uint32_t ControlPosition(uint32_t record_length) {
  return ((record_length + 127) / record_length) * record_length;
}

// Empty when the definition is usable, else what is wrong with it.
std::string CheckDefinition(const FileDefinition& def);

// The key of a record built from the key's segments, blank-padded to the key
// length. REQUIRES: the definition passed CheckDefinition and the record has
// the record length.
std::string KeyFromRecord(const KeyDefinition& key, const std::string& record);

// Whether the record gets an entry under the key: the key has segments and
// the record meets every condition (kOnlyIf, kOnlyIfSet, kOneOf).
bool KeyApplies(const KeyDefinition& key, const std::string& record);

// Whether the key holds one entry per key value (a kFirstOnly segment): of
// several records with one value, only one is indexed under it.
bool FirstOnly(const KeyDefinition& key);

}  // namespace keyfile
