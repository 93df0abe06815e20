// The figures of posting a received PO line to inventory: the stock
// quantity and unit cost of the receipt, the item's new cost by its costing
// method, the item master after the receipt, the "RCP" transaction and the
// line after it was posted. The inventory update task reads and writes the
// files; the arithmetic is here, so each costing method is checked on its
// own.
//
// A caller may assume:
// - an average cost is never made from a negative stock: a receipt into
//   stock below 0 that brings it above 0 takes the receipt's cost, and one
//   that leaves it at or below 0 keeps the cost;
// - the units on order never fall below 0.

#ifndef HTA_PURCHASING_INVENTORY_POSTING_H_
#define HTA_PURCHASING_INVENTORY_POSTING_H_

#include <cstdint>
#include <string_view>

#include "purchasing/po_records.h"
#include "shared/in_records.h"

namespace purchasing {

// The receipt a waiting line still has to post: q stock units at c each.
// `post` is false when there is nothing to post (q not above 0, a line not
// stocked, a factor not above 0); the line is then only copied.
struct LineReceiptFigures {
  double quantity = 0;   // q: (received - posted) x factor
  double unit_cost = 0;  // c: per stock unit
  bool post = false;
};
// `entered_cost`: the receipt-cost option (costs entered at receipt).
LineReceiptFigures ReceiptFigures(const POLine& line, bool entered_cost);

// The current cost of an average item with `on_hand` units at `cost` after
// a receipt of q at c.
double AverageCostAfter(double cost, double on_hand, double q, double c);

// The layer a LIFO or FIFO receipt adds: the units left of q once a
// negative stock is made good; a layer not above 0 is not added.
double LayerQuantity(double on_hand, double q);

// The item master after a receipt of q at c whose new current cost is
// `new_cost` and which adds `value` to the valuation (c x q, or the total
// cost of the serial units moved).
void ApplyReceiptToItem(shared::ItemMaster& item, double q, double c, double new_cost, double value);

// The "RCP" transaction of a receipt.
shared::InventoryTransaction ReceiptTransaction(const shared::ItemMaster& item, std::string_view generation,
                                                std::int16_t date, double q, double c);

// The line once its receipt of q stock units is posted: the posted
// quantity rises by q / factor (nothing when nothing was posted).
void AddPostedQuantity(POLine& line, double q);

}  // namespace purchasing

#endif  // HTA_PURCHASING_INVENTORY_POSTING_H_
