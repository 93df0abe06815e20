/*
 * Works out what a receipt, or its reversal, does to an order line and its header, using nothing
 * but the records passed in. CheckReceipt judges a quantity but changes nothing, and ReceiveOnLine
 * books any quantity it is given, so the check has to come first. ReceiveOnLine returns a changed
 * copy, while AddReceiptToOrder updates the header in place. StartReceiving belongs before the
 * first AddReceiptToOrder, which lowers the back-ordered amount from whatever it holds.
 */
#include "purchasing/receiving.h"

#include <algorithm>
#include <cmath>

#include "purchasing/pocommon.h"

namespace purchasing {

double ProposedReceipt(const POLine& line) {
  const double remaining = line.QuantityOrdered - line.QuantityReceived;
  return remaining > 0 ? remaining : 1;
}

ReceiptCheck CheckReceipt(const POLine& line, double receipt, bool serial_line) {
  // The receipt > 0 test lets a line already over-received, say 12 of 10, take back 1 without
  // being reported as over-received at 11.
  if (receipt > 0 && line.QuantityReceived + receipt > line.QuantityOrdered) return ReceiptCheck::kOverReceipt;
  if (receipt == 0) return ReceiptCheck::kZero;
  if (receipt < 0 && serial_line) return ReceiptCheck::kNegativeSerial;
  if (receipt < 0 && line.QuantityReceived - line.QuantityPosted + receipt < 0) return ReceiptCheck::kBeyondUnposted;
  return ReceiptCheck::kAccepted;
}

std::string_view ReceiptCheckCode(ReceiptCheck check) {
  switch (check) {
    case ReceiptCheck::kOverReceipt: return "035";
    case ReceiptCheck::kZero: return "037";
    case ReceiptCheck::kNegativeSerial: return "085";
    case ReceiptCheck::kBeyondUnposted: return "089";
    case ReceiptCheck::kAccepted: break;
  }
  return {};
}

void StartReceiving(POHeader& header) {
  if (header.AmountReceived == 0) header.AmountBackOrdered = header.AmountOrdered;
}

LineReceipt ReceiveOnLine(const POLine& line, double receipt, double cost, bool inventory_interfaced) {
  LineReceipt out{line, false, std::nullopt};
  out.line.QuantityReceived += receipt;
  out.line.ReceiptUnitCost = cost;
  if (inventory_interfaced && line.Stocked == 'Y') {
    // Goods of a stock item wait for the inventory update, which makes the
    // history copy when it posts them.
    out.to_waiting = line.State != line_state::kReceived;
    out.line.State = line_state::kReceived;
  } else {
    // Copied after the quantity and cost are set, so the history shows the line's running total.
    POLine copy = out.line;
    copy.State = line_state::kPosted;
    out.history = copy;
    out.line.State = line_state::kOpen;
  }
  return out;
}

void AddReceiptToOrder(POHeader& header, double receipt, double cost, double line_unit_cost, bool rounded) {
  const auto amount = [rounded](double x) { return rounded ? ROUND(x, 3) : x; };
  const double value = amount(cost * receipt);
  header.AmountReceived += value;
  header.AmountBackOrdered = std::max(0.0, header.AmountBackOrdered - amount(receipt * line_unit_cost));
  header.AmountUnsettled += value;
}

std::int16_t SerialUnitsToEnter(const POLine& line, double receipt) {
  return static_cast<std::int16_t>(std::floor(static_cast<double>(line.Ratio) * receipt));
}

bool TakeBackSerialUnit(POLine& line, POHeader& header) {
  // Written as a negation so that a NaN factor is refused along with zero and negative ones.
  if (!(line.Ratio > 0)) return false;
  const double back = 1.0 / static_cast<double>(line.Ratio);
  line.QuantityReceived -= back;
  AddReceiptToOrder(header, -back, line.ReceiptUnitCost, line.UnitCost, true);
  return true;
}

double CostLeftToApply(const POHeader& header, int k) {
  const auto i = static_cast<std::size_t>(k);
  return std::max(0.0, header.CostAmounts[i] - header.CostsPosted[i] - header.CostsApplied[i]);
}

bool CostsOutstanding(const POHeader& header) {
  for (std::size_t i = 0; i < kMiscCosts; ++i) {
    // Pending amounts are not subtracted: a cost applied in full stays outstanding until it is
    // posted.
    if (header.CostAmounts[i] - header.CostsPosted[i] > 0) return true;
  }
  return false;
}

std::vector<AppliedCost> ApplyCostRemainders(POHeader& header) {
  std::vector<AppliedCost> applied;
  for (std::size_t i = 0; i < kMiscCosts; ++i) {
    const double rest = header.CostAmounts[i] - header.CostsPosted[i];
    if (rest > 0 && header.CostsApplied[i] < rest) {
      // Replaces the pending amount: entered 100, posted 40 and pending 10 give 60, not 70.
      header.CostsApplied[i] = rest;
      applied.push_back({static_cast<int>(i), rest});
    }
  }
  return applied;
}

}  // namespace purchasing
