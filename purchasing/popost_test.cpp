/*
 * Checks the order arithmetic on records built in memory, so no file or screen is involved. Most
 * cases start from the same order, goods 119.40 and freight 18.50, and change a copy before
 * working out amounts, posting them or closing the order. Money and quantities are compared with a
 * floating tolerance, while exact zeros and message texts are compared as they are.
 */
#include "purchasing/popost.h"

#include <gtest/gtest.h>

namespace purchasing {
namespace {

// Order 1004 of the demo: goods 119.40 received and not yet settled, its
// freight 18.50 applied by the receipt.
POHeader Order() {
  POHeader h;
  h.Number = PONumber("1004");
  h.AmountOrdered = h.AmountReceived = 119.40;
  h.AmountUnsettled = 119.40;
  h.CostAmounts[0] = 18.50;
  h.CostsApplied[0] = 18.50;
  return h;
}

TEST(POPosting, AmountsOfAnOrderFollowOption30) {
  const POHeader h = Order();
  // 119.40 of goods unsettled plus 18.50 of freight makes 137.90.
  EXPECT_DOUBLE_EQ(OutstandingBalance(h), 137.90);
  const PostingAmounts applied = PostingAmountsOf(h, true);
  EXPECT_DOUBLE_EQ(applied[1], 119.40);
  EXPECT_DOUBLE_EQ(applied[2], 18.50);
  POHeader posted = h;
  posted.CostsPosted[0] = 6;
  // With 6.00 of the 18.50 freight posted, 12.50 is left.
  EXPECT_DOUBLE_EQ(PostingAmountsOf(posted, false)[2], 12.50) << "the cost less what A/P has posted";
}

TEST(POPosting, PostingAnInvoiceMovesTheOrdersAmounts) {
  POHeader applied = Order();
  PostToOrder(applied, PostingAmountsOf(applied, true), true);
  EXPECT_EQ(applied.AmountUnsettled, 0);
  EXPECT_DOUBLE_EQ(applied.CostsPosted[0], 18.50);
  EXPECT_EQ(applied.CostsApplied[0], 0);

  POHeader entered = Order();
  PostToOrder(entered, PostingAmountsOf(entered, false), false);
  EXPECT_DOUBLE_EQ(entered.CostsPosted[0], 18.50);
  EXPECT_DOUBLE_EQ(entered.CostsApplied[0], 18.50) << "without option 30 only the posted amounts rise";

  // More than the goods still to post never takes the order below 0.
  POHeader over = Order();
  PostingAmounts more{};
  more[1] = 200;
  PostToOrder(over, more, true);
  EXPECT_EQ(over.AmountUnsettled, 0);
}

TEST(POPosting, ClosingNeverTakesAQuantityOrAmountOnOrderBelowZero) {
  POLine short_line;
  short_line.QuantityOrdered = 10;
  short_line.QuantityReceived = 4;
  short_line.Ratio = 12;
  // The line is short 10 - 4 = 6 receiving units, or 72 selling units at ratio 12, so 100 falls to
  // 28; from 50 it would reach -22.
  EXPECT_FLOAT_EQ(ItemOnOrderAfterClose(100, short_line), 28);
  EXPECT_FLOAT_EQ(ItemOnOrderAfterClose(50, short_line), 0) << "the result, not only the difference, is held at 0";
  POLine over_received = short_line;
  over_received.QuantityReceived = 12;
  EXPECT_FLOAT_EQ(ItemOnOrderAfterClose(30, over_received), 30) << "an over-receipt raises nothing";

  POHeader h = Order();
  h.AmountBackOrdered = 40;
  EXPECT_DOUBLE_EQ(VendorOnOrderAfterClose(100, h), 60);
  EXPECT_DOUBLE_EQ(VendorOnOrderAfterClose(10, h), 0);
  h.AmountBackOrdered = 0;
  h.AmountReceived = 100;
  // With nothing back-ordered the relief is ordered less received, 119.40 - 100 = 19.40.
  EXPECT_DOUBLE_EQ(VendorOnOrderAfterClose(50, h), 30.60);
}

TEST(POPosting, TheAmountDueWindowsLimits) {
  PostingAmounts a{};
  a[1] = 9999999.99;
  EXPECT_EQ(CheckTotalDue(a), "");
  a[1] = 9999990.00;
  a[2] = 10.00;
  // The two amounts make 10,000,000.00, one cent over the limit.
  EXPECT_EQ(CheckTotalDue(a), "Total Amount Due cannot exceed $9,999,999.99.");
  a[3] = -1;
  EXPECT_EQ(CheckAmountsDue(a, 3), "Amount cannot be negative.");
  // Amount 3 is still -1, but leaving field 2 does not report it.
  EXPECT_EQ(CheckAmountsDue(a, 2), "");
}

}  // namespace
}  // namespace purchasing
