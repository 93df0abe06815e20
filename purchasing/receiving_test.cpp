/*
 * Checks the receiving rules on records built in memory, comparing each result with numbers worked
 * out by hand. Line supplies a stocked line at unit cost 2.5, and tests override the fields they
 * depend on. Where receipts follow one another, the line returned by one call is the input of the
 * next. The tests of order amounts call StartReceiving first so that the back-ordered amount
 * begins at the ordered amount.
 */
#include "purchasing/receiving.h"

#include <gtest/gtest.h>

namespace purchasing {
namespace {

// Leaves the factor (Ratio) alone, so tests of serial units set it themselves.
POLine Line(double ordered, double received, double posted = 0) {
  POLine l;
  l.Number = PONumber("1003");
  l.Item = "PHARDWARE 1001";
  l.Stocked = 'Y';
  l.QuantityOrdered = ordered;
  l.QuantityReceived = received;
  l.QuantityPosted = posted;
  l.UnitCost = 2.5;
  return l;
}

TEST(Receiving, ProposesWhatIsStillToComeOrOne) {
  EXPECT_EQ(ProposedReceipt(Line(10, 4)), 6);
  EXPECT_EQ(ProposedReceipt(Line(10, 10)), 1);
  // Over-received by 2, so the remainder is -2 and the proposal falls back to 1.
  EXPECT_EQ(ProposedReceipt(Line(10, 12)), 1);
}

TEST(Receiving, ChecksReceiptsInTheirOrder) {
  struct Case {
    double ordered, received, posted, receipt;
    bool serial;
    ReceiptCheck expected;
  };
  // The serial row would pass the unposted test (5 - 0 - 1 = 4), so the serial flag alone refuses
  // it. The last two rows sit on either side of the limit: 5 received and 3 posted leave 2, so -2
  // ends at 0 and -3 at -1.
  const Case cases[] = {
      {10, 10, 0, 1, false, ReceiptCheck::kOverReceipt},  // "035" asked; Yes records 11
      {10, 4, 0, 6, false, ReceiptCheck::kAccepted},
      {10, 4, 0, 0, false, ReceiptCheck::kZero},
      {10, 5, 0, -1, true, ReceiptCheck::kNegativeSerial},
      {10, 5, 3, -2, false, ReceiptCheck::kAccepted},  // a return of what is not yet posted
      {10, 5, 3, -3, false, ReceiptCheck::kBeyondUnposted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckReceipt(Line(c.ordered, c.received, c.posted), c.receipt, c.serial), c.expected)
        << c.received << " " << c.receipt;
  }
  EXPECT_EQ(ReceiptCheckCode(ReceiptCheck::kBeyondUnposted), "089");
  EXPECT_EQ(ReceiptCheckCode(ReceiptCheck::kAccepted), "");
}

TEST(Receiving, OverReceiptAcceptedRecordsTheWholeQuantity) {
  // The line is already full; ReceiveOnLine makes no check of its own and books 10 + 1.
  const LineReceipt r = ReceiveOnLine(Line(10, 10), 1, 2.5, true);
  EXPECT_EQ(r.line.QuantityReceived, 11);
}

TEST(Receiving, StockedLineWaitsOnceAndKeepsWaitingOnASecondReceipt) {
  POLine l = Line(10, 0);
  const LineReceipt first = ReceiveOnLine(l, 4, 2.75, true);
  EXPECT_TRUE(first.to_waiting);
  EXPECT_EQ(first.line.State, line_state::kReceived);
  EXPECT_FALSE(first.history);
  EXPECT_EQ(first.line.ReceiptUnitCost, 2.75);

  // Starts from first.line, which already holds 4 units and the waiting state. Passing l again
  // would report a new move to waiting and a quantity of 3.
  const LineReceipt second = ReceiveOnLine(first.line, 3, 2.75, true);
  EXPECT_FALSE(second.to_waiting);  // keys already say "I"
  EXPECT_EQ(second.line.State, line_state::kReceived);
  EXPECT_FALSE(second.history);
  EXPECT_EQ(second.line.QuantityReceived, 7);
}

TEST(Receiving, NonStockedOrUninterfacedLineStaysOpenWithAHistoryCopyPerReceipt) {
  POLine services = Line(10, 0);
  services.Stocked = 'N';
  const LineReceipt once = ReceiveOnLine(services, 2, 2.5, true);
  ASSERT_TRUE(once.history);
  EXPECT_EQ(once.history->State, line_state::kPosted);
  EXPECT_EQ(once.history->QuantityReceived, 2);
  EXPECT_EQ(once.line.State, line_state::kOpen);
  // The second history copy carries the running total 2 + 3, not just the 3 of this receipt.
  const LineReceipt twice = ReceiveOnLine(once.line, 3, 2.5, true);
  ASSERT_TRUE(twice.history);
  EXPECT_EQ(twice.history->QuantityReceived, 5);
  EXPECT_FALSE(twice.to_waiting);

  // This line is stocked, so the inventory flag alone sends it down the history path.
  const LineReceipt no_inventory = ReceiveOnLine(Line(10, 0), 2, 2.5, false);
  EXPECT_TRUE(no_inventory.history);
  EXPECT_EQ(no_inventory.line.State, line_state::kOpen);
}

TEST(Receiving, OrderAmountsRoundLineByLineOnlyAndBackOrderStopsAtZero) {
  POHeader h;
  h.AmountOrdered = 100;
  StartReceiving(h);
  EXPECT_EQ(h.AmountBackOrdered, 100);

  POHeader partial = h;
  // 3 x 1.00049 is 3.00147, which rounds to 3.001 in all three amounts.
  AddReceiptToOrder(partial, 3, 1.00049, 1.00049, true);
  EXPECT_DOUBLE_EQ(partial.AmountReceived, 3.001);
  EXPECT_DOUBLE_EQ(partial.AmountUnsettled, 3.001);
  EXPECT_DOUBLE_EQ(partial.AmountBackOrdered, 100 - 3.001);

  POHeader all = h;
  AddReceiptToOrder(all, 3, 1.00049, 1.00049, false);
  EXPECT_DOUBLE_EQ(all.AmountReceived, 3 * 1.00049);

  // About 97 is still back-ordered here, so a receipt worth 200 would take it below zero without
  // the limit.
  AddReceiptToOrder(all, 200, 1, 1, false);
  EXPECT_EQ(all.AmountBackOrdered, 0);

  // Once something was received the back order is the order's own.
  POHeader later = partial;
  // 3.001 has been received, so StartReceiving must not reset the back-ordered amount to 100.
  StartReceiving(later);
  EXPECT_DOUBLE_EQ(later.AmountBackOrdered, partial.AmountBackOrdered);
}

TEST(Receiving, SerialUnitsFollowTheFactor) {
  POLine l = Line(10, 0);
  l.Ratio = 0.5F;
  // 0.5 x 3 is 1.5, and only the whole unit is asked for.
  EXPECT_EQ(SerialUnitsToEnter(l, 3), 1);
  l.Ratio = 12;
  EXPECT_EQ(SerialUnitsToEnter(l, 2), 24);
}

TEST(Receiving, TakingBackASerialUnitUndoesItsShareOfTheReceipt) {
  POLine l = Line(10, 0);
  l.Ratio = 0.5F;
  l.UnitCost = 8;
  POHeader h;
  h.AmountOrdered = 80;
  StartReceiving(h);
  // ReceiveOnLine also stores the receipt cost of 8, which TakeBackSerialUnit later uses to value
  // the unit. The receipt brings received to 32 and back-ordered to 48; taking back 1 / 0.5 = 2
  // receiving units moves 16 the other way, giving 16 and 64.
  const LineReceipt r = ReceiveOnLine(l, 4, 8, true);
  AddReceiptToOrder(h, 4, 8, 8, true);
  POLine received = r.line;
  ASSERT_TRUE(TakeBackSerialUnit(received, h));
  EXPECT_EQ(received.QuantityReceived, 2);  // one selling unit is 2 receiving units
  EXPECT_DOUBLE_EQ(h.AmountReceived, 16);
  EXPECT_DOUBLE_EQ(h.AmountUnsettled, 16);
  EXPECT_DOUBLE_EQ(h.AmountBackOrdered, 64);

  POLine broken = Line(10, 4);
  broken.Ratio = 0;
  // A copy, so that the comparison with h below shows the refused call left the amount alone.
  POHeader untouched = h;
  EXPECT_FALSE(TakeBackSerialUnit(broken, untouched));
  EXPECT_EQ(broken.QuantityReceived, 4);
  EXPECT_EQ(untouched.AmountReceived, h.AmountReceived);
}

TEST(Receiving, RemainderOfACostLeavesWhatAPAlreadyPosted) {
  POHeader h;
  h.CostDescriptions[0] = "FREIGHT";
  h.CostAmounts[0] = 100;
  h.CostsPosted[0] = 40;
  h.CostAmounts[2] = 25;  // nothing applied yet
  h.CostAmounts[3] = 10;
  h.CostsPosted[3] = 10;  // all posted: not outstanding
  ASSERT_TRUE(CostsOutstanding(h));
  // Cost 0 leaves 100 - 40 = 60 and cost 2 leaves 25, while costs 1 and 3 have no remainder and
  // are passed over.
  const std::vector<AppliedCost> applied = ApplyCostRemainders(h);
  ASSERT_EQ(applied.size(), 2U);
  EXPECT_EQ(applied[0].cost, 0);
  EXPECT_EQ(applied[0].amount, 60);
  EXPECT_EQ(h.CostsApplied[0], 60);  // pending: A/P posts 60, not 100
  EXPECT_EQ(applied[1].cost, 2);
  EXPECT_EQ(h.CostsApplied[2], 25);
  EXPECT_EQ(h.CostsApplied[3], 0);
  // Applied again: nothing more.
  EXPECT_TRUE(ApplyCostRemainders(h).empty());
  // Now that 60 is pending, 100 - 40 - 60 leaves nothing for the manual form.
  EXPECT_EQ(CostLeftToApply(h, 0), 0);

  POHeader manual;
  manual.CostAmounts[1] = 50;
  manual.CostsPosted[1] = 20;
  manual.CostsApplied[1] = 10;
  // The pending 10 counts against the limit too: 50 - 20 - 10.
  EXPECT_EQ(CostLeftToApply(manual, 1), 20);
  POHeader none;
  EXPECT_FALSE(CostsOutstanding(none));
}

}  // namespace
}  // namespace purchasing
