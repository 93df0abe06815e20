/*
 * Turns a file definition into the header bytes at the front of a data file, and back. The layout
 * is an 18-byte fixed part, then each key followed by its segments, then a CRC-32 of all that
 * precedes it, then zeros up to the control record. EncodeHeader and DecodeHeader have to agree on
 * every offset and form flag, so a change to one needs the same change in the other. The decoder
 * works on a local copy and hands it over only once the checksum and CheckDefinition have passed.
 */
#include "platform/keyfile/header.h"

#include <array>
#include <cstring>
#include <utility>

namespace keyfile {
namespace {

constexpr char kMagic[4] = {'H', 'T', 'K', 'F'};
constexpr uint8_t kVersion = 1;
// Magic 4, version 1, key count 1, two zero bytes, record length 4, file value 2, node size 2, key
// attribute 1 and a zero byte make 18.
constexpr size_t kFixedPart = 18;

void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
uint32_t Get16(const std::string& s, size_t at) {
  // The casts through uint8_t matter where char is signed: without them a byte of 0x80 or more
  // would spread ones into the higher bits.
  return static_cast<uint8_t>(s[at]) | (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8);
}
uint32_t Get32(const std::string& s, size_t at) { return Get16(s, at) | (Get16(s, at + 2) << 16); }

std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int b = 0; b < 8; ++b) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

}  // namespace

// The common reflected CRC-32, as in zlib: "123456789" gives 0xCBF43926. The table is built on the
// first call and kept.
uint32_t Crc32(const void* data, size_t size) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Expects a definition that passed CheckDefinition, since a kOneOf segment of length 0 would
// divide by zero. Returns an empty string when the header does not fit before the control record;
// with 20-byte records that leaves 140 bytes, checksum included.
std::string EncodeHeader(const FileDefinition& def) {
  std::string h(kMagic, sizeof kMagic);
  h.push_back(static_cast<char>(kVersion));
  h.push_back(static_cast<char>(def.keys.size()));
  Put16(h, 0);
  Put32(h, def.record_length);
  Put16(h, def.file_value);
  Put16(h, def.node_size);
  h.push_back(static_cast<char>(def.key_attribute));
  h.push_back(0);
  for (const KeyDefinition& key : def.keys) {
    h.push_back(static_cast<char>(key.length));
    h.push_back(key.duplicates ? 1 : 0);
    h.push_back(static_cast<char>(key.type));
    h.push_back(static_cast<char>(key.segments.size()));
    for (const KeySegment& seg : key.segments) {
      // The form rides in the top bits of the length, which stays below 256:
      // 0x8000 a date key, 0x4000 a condition with its byte in the low bits,
      // 0x2000 a "bytes set" condition with its length in the low bits,
      // 0x1000 a list of values with its length in the low bits (the count
      // of values and the values follow), 0x0800 one entry per key value,
      // 0x0400 a "not blank" condition with its length in the low bits.
      Put16(h, seg.start);
      switch (seg.form) {
        case SegmentForm::kDateKey: Put16(h, static_cast<uint16_t>(0x8000 | seg.length)); break;
        case SegmentForm::kOnlyIf: Put16(h, static_cast<uint16_t>(0x4000 | seg.value)); break;
        case SegmentForm::kOnlyIfSet: Put16(h, static_cast<uint16_t>(0x2000 | seg.length)); break;
        case SegmentForm::kOneOf:
          // The only form longer than 4 bytes: three values of 2 bytes take 4 + 2 + 6 = 12.
          Put16(h, static_cast<uint16_t>(0x1000 | seg.length));
          Put16(h, static_cast<uint32_t>(seg.values.size() / seg.length));
          h += seg.values;
          break;
        case SegmentForm::kFirstOnly: Put16(h, 0x0800); break;
        case SegmentForm::kOnlyIfFilled: Put16(h, static_cast<uint16_t>(0x0400 | seg.length)); break;
        default: Put16(h, seg.length); break;
      }
    }
  }
  // Taken before the padding is added, so the zeros up to the control record are not covered.
  Put32(h, Crc32(h.data(), h.size()));
  const uint32_t area = ControlPosition(def.record_length);
  if (h.size() > area || def.keys.size() > 255) return {};
  h.resize(area, '\0');
  return h;
}

bool DecodeHeader(const std::string& bytes, FileDefinition* def, std::string* why) {
  auto fail = [why](const char* text) {
    if (why) *why = text;
    return false;
  };
  if (bytes.size() < kFixedPart + 4) return fail("file too short for a header");
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return fail("not a keyed data file");
  if (static_cast<uint8_t>(bytes[4]) != kVersion) return fail("unknown header version");
  FileDefinition d;
  const size_t n = static_cast<uint8_t>(bytes[5]);
  d.record_length = Get32(bytes, 8);
  d.file_value = static_cast<uint16_t>(Get16(bytes, 12));
  d.node_size = static_cast<uint16_t>(Get16(bytes, 14));
  d.key_attribute = static_cast<uint8_t>(bytes[16]);
  if (n > static_cast<size_t>(kMaxKeys)) return fail("too many keys in header");
  size_t at = kFixedPart;
  for (size_t k = 0; k < n; ++k) {
    if (at + 4 > bytes.size()) return fail("header cut short");
    KeyDefinition key;
    key.length = static_cast<uint8_t>(bytes[at]);
    const uint8_t dups = static_cast<uint8_t>(bytes[at + 1]);
    if (dups > 1) return fail("bad duplicates flag in header");
    key.duplicates = dups == 1;
    key.type = static_cast<uint8_t>(bytes[at + 2]);
    const size_t segs = static_cast<uint8_t>(bytes[at + 3]);
    at += 4;
    for (size_t s = 0; s < segs; ++s) {
      if (at + 4 > bytes.size()) return fail("header cut short");
      const auto start = static_cast<uint16_t>(Get16(bytes, at));
      const auto length = static_cast<uint16_t>(Get16(bytes, at + 2));
      // Tested on its own because it moves on by more than the 4 bytes the other forms take. A
      // width of 0 gets through here, but CheckDefinition refuses it later.
      if ((length & 0xF000) == 0x1000) {
        const size_t width = length & 0xFF;
        if (at + 6 > bytes.size()) return fail("header cut short");
        const size_t count = Get16(bytes, at + 4);
        if (at + 6 + count * width > bytes.size()) return fail("header cut short");
        KeySegment seg{start, static_cast<uint16_t>(width), SegmentForm::kOneOf};
        seg.values = bytes.substr(at + 6, count * width);
        key.segments.push_back(std::move(seg));
        at += 6 + count * width;
        continue;
      }
      if (length == 0x0800) {
        // The length is set to 1 because CheckDefinition refuses a segment of length 0.
        key.segments.push_back({start, 1, SegmentForm::kFirstOnly});
        at += 4;
        continue;
      }
      if ((length & 0xFF00) == 0x0400) {
        key.segments.push_back({start, static_cast<uint16_t>(length & 0xFF), SegmentForm::kOnlyIfFilled});
        at += 4;
        continue;
      }
      if ((length & 0x8000) != 0) {
        key.segments.push_back({start, static_cast<uint16_t>(length & 0x3FFF), SegmentForm::kDateKey});
      } else if ((length & 0x4000) != 0) {
        key.segments.push_back({start, 1, SegmentForm::kOnlyIf, static_cast<uint8_t>(length & 0xFF)});
      } else if ((length & 0x2000) != 0) {
        key.segments.push_back({start, static_cast<uint16_t>(length & 0xFF), SegmentForm::kOnlyIfSet});
      } else {
        // Flag bits that match no form count as length: 0x0200 reads as 512, which CheckDefinition
        // refuses because a key has at most 255 bytes.
        key.segments.push_back({start, length});
      }
      at += 4;
    }
    d.keys.push_back(std::move(key));
  }
  if (at + 4 > bytes.size()) return fail("header cut short");
  // The checksum's place is known only after the keys are parsed, so the loop above works on
  // unverified bytes and has to check each bound itself.
  if (Get32(bytes, at) != Crc32(bytes.data(), at)) return fail("header checksum mismatch");
  // This has to come before ControlPosition, which divides by the record length; a length of 0 is
  // refused here.
  const std::string problem = CheckDefinition(d);
  if (!problem.empty()) {
    if (why) *why = "bad definition in header: " + problem;
    return false;
  }
  if (at + 4 > ControlPosition(d.record_length)) return fail("header overlaps the control record");
  *def = std::move(d);
  return true;
}

}  // namespace keyfile
