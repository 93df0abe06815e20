// Records of random bytes, for the round-trip tests of the record codecs:
// every byte value in every position, numbers with any bits.

#ifndef HTA_RUNTIME_RANDOM_RECORD_TEST_UTIL_H_
#define HTA_RUNTIME_RANDOM_RECORD_TEST_UTIL_H_

#include <random>
#include <string>

namespace runtime::testing {

// The same bytes for the same seed.
inline std::string RandomRecord(std::size_t length, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string r(length, '\0');
  for (char& c : r) c = static_cast<char>(byte(gen));
  return r;
}

}  // namespace runtime::testing

#endif  // HTA_RUNTIME_RANDOM_RECORD_TEST_UTIL_H_
