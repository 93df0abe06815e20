// The rules of purchase-order entry that need no screen and no file: how an
// automatic order number advances and when an abandoned one is given back,
// the header of a new order, which statuses refuse which function, and how
// a change of a line moves the order's, the vendor's and the item's running
// amounts.
//
// A caller may assume: every function here is pure; amounts on order never
// go below 0; the header's amount ordered moves by rounded line totals and
// the vendor's amount on order by the unrounded products.

#ifndef HTA_PURCHASING_PO_ENTRY_RULES_H_
#define HTA_PURCHASING_PO_ENTRY_RULES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "purchasing/po_records.h"

namespace purchasing {

// ---- Order numbers ------------------------------------------------------------------

inline constexpr std::int32_t kLastOrderNumber = 999999;

// The numbering fields of the PO options record: next number (33-36), the
// range's last number (37-40; 0: no range) and the number that follows the
// range (41-44).
struct OrderNumbering {
  std::int32_t next = 0;
  std::int32_t last = 0;
  std::int32_t follow_on = 0;
};
OrderNumbering ReadOrderNumbering(std::string_view options);
void WriteNextNumber(std::string& options, std::int32_t next);

// The number the options give after `number` has been used: the follow-on
// number after the range's last number, 1 after 999999, else number + 1.
std::int32_t NumberAfter(std::int32_t number, const OrderNumbering& n);

// An automatic number: the number to use, what the options' next number
// becomes, and the warning the number field shows ("086" the number lies
// beyond the range's last number, "087" the numbering wraps past 999999,
// else empty).
struct AutomaticNumber {
  std::int32_t number = 0;
  std::int32_t next = 0;
  std::string warning;
};
AutomaticNumber TakeNumber(const OrderNumbering& n);

// Whether an abandoned automatic number goes back into the options: only
// while nobody has taken the number that followed it.
bool GivesBack(std::int32_t abandoned, const OrderNumbering& now);

// The number as the header file keys it: right-aligned in 6.
std::string OrderNumberText(std::int32_t number);

// ---- The header of a new order ---------------------------------------------------------

// What a new order takes from the options record and the company.
struct NewOrderDefaults {
  std::string options;  // the PO options record
  std::string company_name;
  std::string company_address[3];
};

// A new order: "R", status "N", no print mark, all amounts 0, no
// receive-by dates, the options' defaults and the company's ship-to. A
// number with no vendor is the placeholder that reserves the number.
POHeader NewOrderHeader(std::string_view number, std::string_view vendor_id, std::int16_t order_date,
                        const NewOrderDefaults& defaults);

// ---- Functions and statuses --------------------------------------------------------------

enum class EntryFunction { kAdd = 1, kEdit = 2, kCancel = 3, kClose = 4 };

// The POERROR message that refuses `f` on an order of `status`, or empty.
std::string_view StatusRefusal(EntryFunction f, char status);

// The label of an order's status on the order screen (18 characters): a
// new or modified order names whether it was printed (print mark "P").
std::string_view OrderStatusLabel(char status, char print_mark);

// ---- Running amounts -----------------------------------------------------------------------

// The amounts a change of a line moves.
struct RunningAmounts {
  double ordered = 0;       // header 258-265
  double received = 0;      // header 266-273
  double back_ordered = 0;  // header 274-281
  double vendor_on_order = 0;  // vendor 269-276
  double item_on_order = 0;    // item master 272-275 (selling units)
};

// A line of q units at c added (its total rounded to cents on the order,
// not on the vendor); `stocked` lines move the item by ratio x q.
RunningAmounts AfterAdd(RunningAmounts a, double q, double c, double ratio, bool stocked);
// A line's quantity and cost changed from q0, c0 to q1, c1 with r received.
RunningAmounts AfterEdit(RunningAmounts a, double q0, double c0, double q1, double c1, double r, double ratio,
                         bool stocked);
// A line of q units at c with r received deleted.
RunningAmounts AfterDelete(RunningAmounts a, double q, double c, double r, double ratio, bool stocked);

// A line's total as the order shows and counts it.
double LineTotal(double q, double c);

// The header after a change of its lines: a printed order becomes
// "modified", its print mark "N". True when the status letter changed
// (its key-3 entry moves then).
bool MarkLinesChanged(POHeader& header);

// ---- Automatic orders -------------------------------------------------------------------

// What an item needs for an automatic order, in selling (stock) units.
struct ReorderPoint {
  double available = 0;  // beginning + received + returned + adjusted - sold - components - pending
  double level = 0;      // reorder level
  double quantity = 0;   // reorder quantity
  double on_order = 0;   // quantity on order
};

// The stock units to order for an item at `p`, or 0 when it is not to be
// ordered: its stock with what is on order is above its reorder level, the
// reorder quantity is covered by what is on order already, or it has
// neither reorder level nor reorder quantity.
double UnitsToReorder(const ReorderPoint& p);

}  // namespace purchasing

#endif  // HTA_PURCHASING_PO_ENTRY_RULES_H_
