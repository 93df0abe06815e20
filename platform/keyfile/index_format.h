// The byte layout of the entries in an index file (one LMDB environment,
// one unnamed database, empty values). Shared by the engine and the rebuild.
//
//   [0x00] "definition"        -> the data file's header bytes (so the index
//                                 can be checked against its data file)
//   [k] key bytes [pos]        -> an entry of key k (1..8); pos is the record
//                                 position, 4 bytes big-endian, so that the
//                                 duplicates of a key sort by position
//   [0x00] "end"               -> the data file's length (8 bytes big-endian)
//                                 as of the last commit that extended it:
//                                 slots past it were written by calls that
//                                 never returned (killed before their commit)
//   [0xFF] [pos]               -> a free (deleted) slot at pos
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keyfile::index_format {

inline constexpr uint8_t kMetaTag = 0x00;
inline constexpr uint8_t kFreeTag = 0xFF;
inline constexpr std::string_view kMetaName = "definition";
// Large enough for any index of a 4 GiB data file; only address space.
inline constexpr size_t kMapSize = size_t{16} << 30;
inline constexpr unsigned kMaxReaders = 1024;

inline void PutPosition(std::string& out, uint32_t pos) {
  out.push_back(static_cast<char>(pos >> 24));
  out.push_back(static_cast<char>(pos >> 16));
  out.push_back(static_cast<char>(pos >> 8));
  out.push_back(static_cast<char>(pos));
}

inline uint32_t GetPosition(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline std::string MetaKey() {
  std::string k(1, static_cast<char>(kMetaTag));
  k.append(kMetaName);
  return k;
}

inline constexpr std::string_view kEndName = "end";

inline std::string EndKey() {
  std::string k(1, static_cast<char>(kMetaTag));
  k.append(kEndName);
  return k;
}

inline std::string EncodeEnd(uint64_t end) {
  std::string v;
  for (int shift = 56; shift >= 0; shift -= 8) v.push_back(static_cast<char>(end >> shift));
  return v;
}

// False when the value is not 8 bytes.
inline bool DecodeEnd(const void* data, size_t size, uint64_t* end) {
  if (size != 8) return false;
  const auto* p = static_cast<const unsigned char*>(data);
  *end = 0;
  for (int i = 0; i < 8; ++i) *end = (*end << 8) | p[i];
  return true;
}

// REQUIRES: key has the key's full length.
inline void EntryKey(std::string& out, int key_number, std::string_view key, uint32_t pos) {
  out.clear();
  out.push_back(static_cast<char>(key_number));
  out.append(key);
  PutPosition(out, pos);
}

inline void FreeKey(std::string& out, uint32_t pos) {
  out.clear();
  out.push_back(static_cast<char>(kFreeTag));
  PutPosition(out, pos);
}

}  // namespace keyfile::index_format
