// Fields of a fixed-length record by 1-based position, for the record
// codecs of the modules: text blank-padded, numbers through the value
// codecs (value_codec.h).
//
// A caller may assume: RecordReader never reads outside the record (text
// past its end reads as blanks, numbers as zero bytes); RecordWriter writes
// only the bytes of the field it is given. REQUIRES (writer): the field lies
// within the record.

#ifndef HTA_RUNTIME_RECORD_BYTES_H_
#define HTA_RUNTIME_RECORD_BYTES_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/value_codec.h"

namespace runtime {

class RecordReader {
 public:
  explicit RecordReader(std::string_view record) : r_(record) {}
  std::string Text(std::size_t position, std::size_t length, char fill = ' ') const {
    std::string out(length, fill);
    for (std::size_t i = 0; i < length && position - 1 + i < r_.size(); ++i) out[i] = r_[position - 1 + i];
    return out;
  }
  char Char(std::size_t position) const { return Text(position, 1)[0]; }
  std::int16_t Int(std::size_t position) const { return CVI(Text(position, 2, '\0')); }
  std::int32_t Long(std::size_t position) const { return CVL(Text(position, 4, '\0')); }
  float Single(std::size_t position) const { return CVS(Text(position, 4, '\0')); }
  double Double(std::size_t position) const { return CVD(Text(position, 8, '\0')); }

 private:
  std::string_view r_;
};

class RecordWriter {
 public:
  // A record of `length` blanks, or `start` as it stands.
  explicit RecordWriter(std::size_t length) : r_(length, ' ') {}
  explicit RecordWriter(std::string start) : r_(std::move(start)) {}
  void Text(std::size_t position, std::string_view value, std::size_t length) {
    std::string field(value.substr(0, std::min(value.size(), length)));
    field.resize(length, ' ');
    r_.replace(position - 1, length, field);
  }
  void Char(std::size_t position, char c) { r_[position - 1] = c; }
  void Bytes(std::size_t position, const std::string& bytes) { r_.replace(position - 1, bytes.size(), bytes); }
  void Int(std::size_t position, std::int16_t v) { Bytes(position, MKI(v)); }
  void Long(std::size_t position, std::int32_t v) { Bytes(position, MKL(v)); }
  void Single(std::size_t position, float v) { Bytes(position, MKS(v)); }
  void Double(std::size_t position, double v) { Bytes(position, MKD(v)); }
  std::string Done() { return std::move(r_); }

 private:
  std::string r_;
};

// `text` cut or blank-padded to `length`.
inline std::string PaddedText(std::string_view text, std::size_t length) {
  std::string out(text.substr(0, std::min(text.size(), length)));
  out.resize(length, ' ');
  return out;
}

}  // namespace runtime

#endif  // HTA_RUNTIME_RECORD_BYTES_H_
