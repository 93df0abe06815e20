/*
 * Checks a file definition, and derives from a record its key text and whether it belongs under a
 * key. CheckDefinition has to pass first, because the record readers go straight to the segments'
 * 1-based positions without bounds checks of their own. KeyApplies tests the conditions in one
 * record, KeyFromRecord builds the text, and FirstOnly reports a rule that one record alone cannot
 * settle, so the caller has to apply it. No state is shared between calls.
 */
#include "platform/keyfile/definition.h"

#include <chrono>
#include <cstdio>
#include <string_view>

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
      // A segment ends at start + length - 1: in a 20-byte record, start 18 with length 3 ends at
      // 20 and fits, length 4 does not. A kFirstOnly segment reads no record bytes but has to pass
      // this test too.
      if (seg.start < 1 || seg.length < 1 ||
          static_cast<uint32_t>(seg.start) + seg.length - 1 > def.record_length)
        return which + " has a segment outside the record";
      if (seg.form == SegmentForm::kDateKey && seg.length != 2)
        return which + " has a date segment that is not 2 bytes";
      if (seg.form == SegmentForm::kOnlyIf && seg.length != 1)
        return which + " has a condition on more than one byte";
      // The length is known to be nonzero here, so the remainder and the division cannot divide by
      // zero.
      if (seg.form == SegmentForm::kOneOf && (seg.values.empty() || seg.values.size() % seg.length != 0 ||
                                              seg.values.size() / seg.length > 255))
        return which + " has a list of values that does not fit its length";
      if (seg.form > SegmentForm::kOnlyIfFilled) return which + " has a segment of unknown form";
      total += KeyWidth(seg);
    }
    if (total > key.length) return which + " has segments longer than the key";
  }
  return {};
}

std::string DateKeyText(int16_t day_number) {
  if (day_number < 0) return std::string(6, ' ');
  using namespace std::chrono;
  const year_month_day ymd{sys_days{year{1950} / January / 1} + days{day_number}};
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02u%02u", static_cast<int>(ymd.year()) % 100,
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return std::string(text, 6);
}

std::string KeyFromRecord(const KeyDefinition& key, const std::string& record) {
  std::string out;
  out.reserve(key.length);
  for (const KeySegment& seg : key.segments) {
    if (KeyWidth(seg) == 0) continue;
    if (seg.form == SegmentForm::kDateKey) {
      // The day number is stored low byte first: 0x1F 0x00 is day 31 and gives "500201", while
      // 0xFF 0xFF is day -1 and gives blanks.
      const auto lo = static_cast<uint8_t>(record[seg.start - 1]);
      const auto hi = static_cast<uint8_t>(record[seg.start]);
      out += DateKeyText(static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8))));
    } else {
      out.append(record, seg.start - 1, seg.length);
    }
  }
  out.resize(key.length, ' ');
  return out;
}

bool KeyApplies(const KeyDefinition& key, const std::string& record) {
  if (key.segments.empty()) return false;
  for (const KeySegment& seg : key.segments) {
    if (seg.form == SegmentForm::kOnlyIf && static_cast<uint8_t>(record[seg.start - 1]) != seg.value) return false;
    // The search runs on past the segment, so its result is compared with the segment's end; npos
    // is larger than that end. With start 5 and length 2, only a nonzero byte at index 4 or 5
    // meets the condition.
    if (seg.form == SegmentForm::kOnlyIfSet &&
        record.find_first_not_of('\0', seg.start - 1) >= static_cast<size_t>(seg.start - 1 + seg.length))
      return false;
    if (seg.form == SegmentForm::kOnlyIfFilled &&
        record.find_first_not_of(' ', seg.start - 1) >= static_cast<size_t>(seg.start - 1 + seg.length))
      return false;
    if (seg.form == SegmentForm::kOneOf) {
      const std::string_view held(record.data() + seg.start - 1, seg.length);
      bool listed = false;
      for (size_t at = 0; at < seg.values.size() && !listed; at += seg.length)
        listed = std::string_view(seg.values).substr(at, seg.length) == held;
      if (!listed) return false;
    }
  }
  return true;
}

bool FirstOnly(const KeyDefinition& key) {
  for (const KeySegment& seg : key.segments)
    if (seg.form == SegmentForm::kFirstOnly) return true;
  return false;
}

}  // namespace keyfile
