// Runs the fuzz target's body over a fixed set of damaged files, so that the
// normal test run exercises it too (the open-ended search is `make fuzz`).
#include <gtest/gtest.h>

#include <random>

#include "platform/keyfile/keyfile_fuzz.cpp"

namespace {

TEST(DamagedFileTest, FixedCorpusOfDamagedDataAndIndexFiles) {
  std::vector<std::string> inputs = {
      std::string("\0", 1),
      std::string("\1", 1),
      std::string("\0HTKF", 5),
      std::string("\1HTKF\1\2\0\0\x18\0\0\0", 12),
      std::string("\0HTKF\1\x09\0\0\x18\0\0\0", 12),  // too many keys
      std::string("\2\0\0\xff\1\0\xff", 7),            // the index's first meta page
      std::string("\2\0\x10\xff\4\x10\x55", 7),        // the second meta page
  };
  std::mt19937 rng(7);
  for (int i = 0; i < 60; ++i) {
    std::string in(1, static_cast<char>(i % 3));
    const int n = std::uniform_int_distribution<int>(1, 60)(rng);
    for (int j = 0; j < n; ++j) in.push_back(static_cast<char>(rng()));
    inputs.push_back(in);
  }
  for (const std::string& in : inputs)
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(in.data()), in.size()), 0);
}

}  // namespace
