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

struct KeySegment {
  uint16_t start = 1;   // 1-based position in the record
  uint16_t length = 0;
};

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

}  // namespace keyfile
