// The rules of receiving goods against a purchase order: what a receipt of
// a line proposes and refuses, what it does to the line and to the order's
// amounts, how the order's miscellaneous costs are applied, and what taking
// back a serial-numbered unit undoes. The receipt task's screens call these;
// they touch no file.
//
// A caller may assume:
// - a stocked line with inventory interfaced waits for the inventory update
//   under "I" from its first receipt on, and a second receipt keeps it there
//   with no history copy; any other line stays "O" and gains one "P" copy
//   per receipt;
// - the order's amounts move with every receipt and with every unit taken
//   back, by the same rule, so a unit taken back leaves them as before its
//   receipt;
// - applying a cost never makes its pending amount more than what is left
//   of it after A/P posting (entered - posted), so A/P never posts a cost
//   twice.

#ifndef HTA_PURCHASING_RECEIVING_H_
#define HTA_PURCHASING_RECEIVING_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "purchasing/po_records.h"

namespace purchasing {

// The receipt offered for a line: what is still to come, or 1 when nothing
// is.
double ProposedReceipt(const POLine& line);

// What the receipt check found, in the order the checks are made.
enum class ReceiptCheck {
  kAccepted,
  kOverReceipt,     // "035": more than ordered, asked yes/no
  kZero,            // "037"
  kNegativeSerial,  // "085": serial units are not taken back here
  kBeyondUnposted,  // "089": more taken back than not yet posted to inventory
};
ReceiptCheck CheckReceipt(const POLine& line, double receipt, bool serial_line);
// The POERROR number of a finding; empty for kAccepted.
std::string_view ReceiptCheckCode(ReceiptCheck check);

// The order as the receipt task takes it: before anything was received the
// amount back-ordered is the amount ordered.
void StartReceiving(POHeader& header);

// A line after a receipt of `receipt` receiving units whose item cost
// `cost` each.
struct LineReceipt {
  POLine line;
  bool to_waiting = false;       // its status keys move from "O" to "I"
  std::optional<POLine> history;  // the "P" copy to add
};
LineReceipt ReceiveOnLine(const POLine& line, double receipt, double cost, bool inventory_interfaced);

// The order's amounts after a receipt: received and not yet posted to A/P
// rise by cost x receipt, back-ordered falls by receipt x the line's unit
// cost, not below 0. The line-by-line receipt rounds the three to 3
// places; the receipt of all lines does not.
void AddReceiptToOrder(POHeader& header, double receipt, double cost, double line_unit_cost, bool rounded);

// The serial numbers a receipt of `receipt` receiving units asks for: the
// whole selling units in it.
std::int16_t SerialUnitsToEnter(const POLine& line, double receipt);

// Taking back one serial-numbered unit (its serial record deleted): the
// line's received quantity falls by one selling unit (1 / factor receiving
// units) and the order's amounts with it, by the line-by-line rule. A
// factor not above 0 changes nothing and returns false.
bool TakeBackSerialUnit(POLine& line, POHeader& header);

// ---- Miscellaneous costs ---------------------------------------------------------

// What is left of cost k (0-3) to be applied: entered - posted - pending,
// at least 0. The manual form accepts at most this.
double CostLeftToApply(const POHeader& header, int k);

// A cost the remainder form applied: its number (0-3) and the amount the
// report names (entered - posted).
struct AppliedCost {
  int cost = 0;
  double amount = 0;
};
// Whether any cost is outstanding (entered - posted above 0).
bool CostsOutstanding(const POHeader& header);
// Applies the remainder of every outstanding cost: its pending amount
// becomes entered - posted.
std::vector<AppliedCost> ApplyCostRemainders(POHeader& header);

}  // namespace purchasing

#endif  // HTA_PURCHASING_RECEIVING_H_
