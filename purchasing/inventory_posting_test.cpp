/*
 * Checks the posting arithmetic on records built in memory, without data files. The first tests
 * call the cost and layer helpers directly; the later ones chain calls as a posting does, so each
 * step sees the record the previous one changed.
 */
#include "purchasing/inventory_posting.h"

#include <gtest/gtest.h>

namespace purchasing {
namespace {

TEST(InventoryPosting, AverageCostTable) {
  struct Case {
    double cost, on_hand, q, c, expected;
  };
  const Case cases[] = {
      {2.00, 10, 10, 3.00, 2.50},
      {4.00, -10, 10, 1.00, 4.00},  // stock comes back to 0: the cost stays
      {5.00, -8, 10, 1.00, 1.00},   // was -15 when averaged over a negative stock
      {5.00, -20, 10, 1.00, 5.00},  // still below 0
      {0.00, 0, 6, 1.25, 1.25},
  };
  // First row: (2.00 x 10 + 10 x 3.00) / 20 = 2.50. Third row: -8 + 10 leaves 2 units, all from
  // the receipt, so its cost of 1.00 is taken.
  for (const Case& k : cases) {
    EXPECT_DOUBLE_EQ(AverageCostAfter(k.cost, k.on_hand, k.q, k.c), k.expected) << k.on_hand << " " << k.q;
  }
}

TEST(InventoryPosting, LayersOnlyForWhatIsLeftAfterANegativeStock) {
  EXPECT_EQ(LayerQuantity(-4, 10), 6);
  EXPECT_EQ(LayerQuantity(-12, 10), -2);  // not above 0: no layer
  EXPECT_EQ(LayerQuantity(3, 10), 10);
}

TEST(InventoryPosting, FiguresInStockUnitsByFactor) {
  POLine l;
  l.Stocked = 'Y';
  l.Ratio = 12;
  l.QuantityReceived = 2;
  l.UnitCost = 24;
  l.ReceiptUnitCost = 36;
  // Two received at a factor of 12 make 24 stock units, and 24 / 12 gives a unit cost of 2; the
  // entered cost gives 36 / 12 = 3.
  const LineReceiptFigures line_cost = ReceiptFigures(l, false);
  EXPECT_TRUE(line_cost.post);
  EXPECT_EQ(line_cost.quantity, 24);
  EXPECT_EQ(line_cost.unit_cost, 2);
  EXPECT_EQ(ReceiptFigures(l, true).unit_cost, 3);
  // Posting 24 stock units adds 24 / 12 = 2 to the line, which leaves nothing for the next call.
  AddPostedQuantity(l, line_cost.quantity);
  EXPECT_EQ(l.QuantityPosted, 2);
  EXPECT_FALSE(ReceiptFigures(l, false).post);  // all posted

  POLine non_stock = l;
  non_stock.Stocked = 'N';
  // The copy was already fully posted; resetting this leaves the stocked flag as the only reason
  // not to post.
  non_stock.QuantityPosted = 0;
  EXPECT_FALSE(ReceiptFigures(non_stock, false).post);
  POLine no_factor = non_stock;
  no_factor.Stocked = 'Y';
  no_factor.Ratio = 0;
  EXPECT_FALSE(ReceiptFigures(no_factor, false).post);
  AddPostedQuantity(no_factor, 5);
  EXPECT_EQ(no_factor.QuantityPosted, 0);
}

TEST(InventoryPosting, ItemMasterAfterAReceipt) {
  shared::ItemMaster item;
  item.ItemType = 'P';
  item.Department = "HDW";
  item.ItemNumber = "1001";
  item.CostingMethod = shared::costing::kAverage;
  item.BeginningQuantity = 10;
  item.CurrentCost = 2;
  item.Valuation = 20;
  item.UnitsOnOrder = 5;
  // The cost must be taken before the receipt is applied, while 10 units are still on hand at 2.
  const double cost = AverageCostAfter(item.CurrentCost, item.QuantityOnHand(), 8, 3);
  ApplyReceiptToItem(item, 8, 3, cost, 8 * 3);
  EXPECT_EQ(item.QuantityOnHand(), 18);
  EXPECT_DOUBLE_EQ(item.CurrentCost, (20.0 + 24.0) / 18.0);
  EXPECT_EQ(item.LastCost, 3);
  EXPECT_EQ(item.Valuation, 44);
  EXPECT_EQ(item.UnitsOnOrder, 0);  // 5 on order, 8 received

  const shared::InventoryTransaction t = ReceiptTransaction(item, "01", 1234, 8, 3);
  // Encoding and decoding again shows that the fields survive the stored record form.
  const shared::InventoryTransaction back = shared::DecodeTransaction(shared::EncodeTransaction(t));
  EXPECT_EQ(back.Code, "RCP");
  EXPECT_EQ(back.Key1(), t.Key1());
  EXPECT_EQ(back.Quantity, 8);
  EXPECT_EQ(back.SecondAmount, 0);
  EXPECT_EQ(back.UnitCost, 3);
  EXPECT_EQ(back.Date, 1234);
  EXPECT_EQ(back.GenerationCode, "01");
}

}  // namespace
}  // namespace purchasing
