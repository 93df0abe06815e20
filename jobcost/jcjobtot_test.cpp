// The amounts the totals and estimate reports compute of a line: the
// difference percentage and the estimate's calculated cost and billing.

#include <gtest/gtest.h>

#include "jobcost/jcestrep.h"
#include "jobcost/jcjobtot.h"

namespace {

TEST(JcTotalsAmountsTest, TheDifferencePercentage) {
  struct Case {
    double actual, estimate;
    float expected;
  } const cases[] = {
      {0, 500, -100.0f},       // nothing spent yet on an estimate of 500
      {550, 500, 10.0f},
      {387, 0, 0.0f},          // no estimate: no percentage
      {15000, 1000, 999.0f},   // held to 999
      {-15000, 1000, -999.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(jobcost::DifferencePercent(c.actual, c.estimate), c.expected) << c.actual << " on " << c.estimate;
  }
}

TEST(JcTotalsAmountsTest, CategoriesByLetter) {
  EXPECT_EQ(jobcost::CategoryIndex('L'), 1);
  EXPECT_EQ(jobcost::CategoryIndex('S'), 4);
  EXPECT_EQ(jobcost::CategoryIndex('O'), 5);
  EXPECT_EQ(jobcost::CategoryIndex(' '), 5) << "any other letter is OTHER";
  EXPECT_STREQ(jobcost::CategoryTitle(5), "OTHER");
}

TEST(JcTotalsAmountsTest, AnEstimateWithoutUnitCostIsCalculatedAtNothing) {
  jobcost::JobTotal t;
  t.EstimatedUnits = 4;
  t.EstimatedDollars = 18000;
  const jobcost::TotalAmounts none = jobcost::EstimateAmounts(t, 0, 150);
  EXPECT_EQ(none.v[2], 0) << "calculated cost";
  EXPECT_EQ(none.v[3], 600) << "billing: rate x units";
  const jobcost::TotalAmounts costed = jobcost::EstimateAmounts(t, 22.5, 0);
  EXPECT_EQ(costed.v[2], 90);
  EXPECT_EQ(costed.v[1], 18000);
}

}  // namespace
