/*
 * Checks the due and margin percentages on one job changed step by step, so an expectation depends
 * on the assignments before it.
 */
#include "jobcost/jcinqrep.h"

#include <gtest/gtest.h>

namespace jobcost {
namespace {

TEST(JcInquiryTest, PercentagesOfTheJobAndItsDifferences) {
  Job j;
  j.Payments = 500;
  EXPECT_EQ(DuePercent(j), 0) << "no billings: 0 whatever the payments";
  // (2000 - 500) / 2000 leaves 75 percent due.
  j.Billings = 2000;
  EXPECT_DOUBLE_EQ(DuePercent(j), 75);
  j.Billings = 0.01;
  j.Payments = 1000;
  EXPECT_EQ(DuePercent(j), -999) << "held to 999 with its sign";
  EXPECT_EQ(MarginPercent(j), 0) << "no revised price";
  j.RevisedPrice = 0.0001;
  j.TotalCost = 5000;
  EXPECT_EQ(MarginPercent(j), -9999999.99);
  j.RevisedPrice = 1000;
  j.TotalCost = 250;
  EXPECT_DOUBLE_EQ(MarginPercent(j), 75);
}

}  // namespace
}  // namespace jobcost
