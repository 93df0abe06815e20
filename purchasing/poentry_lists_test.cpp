#include "purchasing/poentry_lists.h"

#include <gtest/gtest.h>

namespace purchasing {
namespace {

// A page holds what the spec's window holds inside its frame, in as many
// columns as it names; a key set in front moves nothing.
TEST(PickListPageRows, TheWindowOfTheSpecTimesItsColumns) {
  struct Case {
    const char* spec;
    int rows;
  } cases[] = {
      {"01Y000210225136502@@< Select Purchase Order >", 20},
      {"01Y000210225136501@@< Select Vendor >", 10},
      {"01Y000210708206201@@< Select An Inventory Item >", 12},
      {"{    }01Y000210708205801@@< Select An Item From Vendor ACME01>", 12},
      {"01Y000210125136504@@< Wide >", 36},  // more than a menu holds
      {"{    01Y0002", 12},                    // no spec to read
  };
  for (const Case& c : cases) EXPECT_EQ(PickListPageRows(c.spec), c.rows) << c.spec;
}

}  // namespace
}  // namespace purchasing
