#include "platform/keyfile/definition.h"

namespace keyfile {

std::string CheckDefinition(const FileDefinition& def) {
  if (def.record_length < 1 || def.record_length > kMaxRecordLength)
    return "record length must be 1 to " + std::to_string(kMaxRecordLength);
  if (def.keys.size() > static_cast<size_t>(kMaxKeys))
    return "at most " + std::to_string(kMaxKeys) + " keys";
  for (size_t k = 0; k < def.keys.size(); ++k) {
    const KeyDefinition& key = def.keys[k];
    const std::string which = "key " + std::to_string(k + 1);
    if (key.length < 1) return which + " has length 0";
    unsigned total = 0;
    for (const KeySegment& seg : key.segments) {
      if (seg.start < 1 || seg.length < 1 ||
          static_cast<uint32_t>(seg.start) + seg.length - 1 > def.record_length)
        return which + " has a segment outside the record";
      total += seg.length;
    }
    if (total > key.length) return which + " has segments longer than the key";
  }
  return {};
}

std::string KeyFromRecord(const KeyDefinition& key, const std::string& record) {
  std::string out;
  out.reserve(key.length);
  for (const KeySegment& seg : key.segments) out.append(record, seg.start - 1, seg.length);
  out.resize(key.length, ' ');
  return out;
}

}  // namespace keyfile
