/*
 * Checks when a job's change amounts and its price change count as disagreeing, with differences
 * in either direction and on both sides of half a cent.
 */
#include "jobcost/jcchgrep.h"

#include <gtest/gtest.h>

namespace jobcost {
namespace {

TEST(JcChangeOrderTest, ThePriceChangeMayDifferByLessThanHalfACent) {
  struct Case {
    double amounts, change;
    bool reported;
  } const cases[] = {
      {8500.00, 8500.00, false}, {200.00, 200.004, false}, {200.00, 200.005, true},
      {200.005, 200.00, true},   {0.00, -0.01, true},      {1.10, 1.104, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PriceChangeDisagrees(c.amounts, c.change), c.reported) << c.amounts << " against " << c.change;
  }
}

}  // namespace
}  // namespace jobcost
