#include "purchasing/poentry_vendor.h"

#include <gtest/gtest.h>

namespace purchasing {
namespace {

TEST(VendorAccount, TypedAccountsAreDigitsOfTheCompanysLength) {
  struct Case {
    const char* typed;
    int length;
    const char* stored;
    bool refused;
  } cases[] = {
      {"123", 5, "12300", false},    // two short: zeros appended
      {"12345", 5, "12345", false},
      {"1234", 6, "123400", false},
      {"1234", 5, "", true},         // one short: the length is told
      {"1234567", 6, "", true},
      {"12A", 5, "", false},         // not digits: blanked
      {"", 5, "", false},            // blank: asked for by its own message
  };
  for (const Case& c : cases) {
    std::string refusal;
    EXPECT_EQ(VendorAccount(c.typed, c.length, refusal), c.stored) << c.typed;
    EXPECT_EQ(!refusal.empty(), c.refused) << c.typed;
  }
  std::string refusal;
  VendorAccount("1234", 5, refusal);
  EXPECT_NE(refusal.find("The valid account length is 5."), std::string::npos);
}

TEST(Refused1099, TypesAndBoxesOfA1099Vendor) {
  struct Case {
    char vendor, type, box;
    bool final;
    const char* code;
  } cases[] = {
      {'Y', 'I', '2', false, "026"},  // type I takes box 1 only
      {'Y', 'I', '1', true, ""},
      {'Y', 'X', '1', false, "025"},
      {'Y', 'M', '4', false, "026"},
      {'Y', 'M', ' ', false, ""},     // still being typed
      {'Y', 'M', ' ', true, "026"},   // at F10: a 1099 vendor needs its box
      {'Y', ' ', '1', true, "025"},
      {'N', 'X', '9', true, ""},      // not a 1099 vendor: nothing asked
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Refused1099(c.vendor, c.type, c.box, c.final), c.code) << c.type << c.box;
  }
}

}  // namespace
}  // namespace purchasing
