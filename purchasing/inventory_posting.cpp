/*
 * Works out what a receipt does to an item and its PO line, changing only the records passed in.
 * ReceiptFigures comes first; its quantity and cost feed the costing helpers, whose result goes to
 * ApplyReceiptToItem, and AddPostedQuantity finally turns stock units back into line units.
 */
#include "purchasing/inventory_posting.h"

#include <algorithm>

namespace purchasing {

LineReceiptFigures ReceiptFigures(const POLine& line, bool entered_cost) {
  LineReceiptFigures f;
  const double factor = line.Ratio;
  // Written as a negation so that a NaN factor is turned away too, before the division below.
  if (!(factor > 0)) return f;
  f.quantity = (line.QuantityReceived - line.QuantityPosted) * factor;
  f.unit_cost = (entered_cost ? line.ReceiptUnitCost : line.UnitCost) / factor;
  f.post = f.quantity > 0 && line.Stocked == 'Y';
  return f;
}

double AverageCostAfter(double cost, double on_hand, double q, double c) {
  const double after = on_hand + q;
  if (after <= 0) return cost;
  // Stock was short but ends above 0, so every unit left came from this receipt.
  if (on_hand < 0) return c;
  return (cost * on_hand + q * c) / after;
}

double LayerQuantity(double on_hand, double q) { return on_hand < 0 ? q + on_hand : q; }

void ApplyReceiptToItem(shared::ItemMaster& item, double q, double c, double new_cost, double value) {
  item.CurrentCost = new_cost;
  item.LastCost = c;
  // This raises the quantity on hand, so callers must work out new_cost beforehand.
  item.Period.Received = static_cast<float>(item.Period.Received + q);
  item.Valuation += value;
  item.UnitsOnOrder = static_cast<float>(std::max(0.0, item.UnitsOnOrder - q));
}

shared::InventoryTransaction ReceiptTransaction(const shared::ItemMaster& item, std::string_view generation,
                                                std::int16_t date, double q, double c) {
  shared::InventoryTransaction t;
  t.ItemType = item.ItemType;
  t.Department = item.Department;
  t.ItemNumber = item.ItemNumber;
  t.GenerationCode = std::string(generation);
  t.Date = date;
  t.Code = std::string(shared::kReceiptTransaction);
  t.Quantity = static_cast<float>(q);
  t.SecondAmount = 0;
  t.UnitCost = c;
  return t;
}

void AddPostedQuantity(POLine& line, double q) {
  if (q > 0 && line.Ratio > 0) line.QuantityPosted += q / static_cast<double>(line.Ratio);
}

}  // namespace purchasing
