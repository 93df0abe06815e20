// Blank trimming of the fixed-width texts the programs cut from records and
// the hand-over block (the BASIC LTRIM$/RTRIM$ of the run-time).

#ifndef HTA_RUNTIME_TEXT_H_
#define HTA_RUNTIME_TEXT_H_

#include <string>
#include <string_view>

namespace runtime {

// `s` without its trailing blanks.
inline std::string TrimRight(std::string_view s) {
  const std::size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

// `s` without leading and trailing blanks.
inline std::string TrimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : TrimRight(s.substr(first));
}

}  // namespace runtime

#endif  // HTA_RUNTIME_TEXT_H_
