// POPOST: PODUTY2's task 4, "E - Enter A/P Invoices": the task's files,
// and the purchase-order side of the invoice entry (apentinv.h): the choice
// of an order whose goods were posted to inventory, the split of the amount
// due into goods and miscellaneous costs, and what each invoice does to its
// order (amounts posted, lines finished, the order closed and its items'
// quantities on order relieved).
//
// A caller may assume:
// - the order's amounts are worked out by pure functions (PostingAmountsOf,
//   OutstandingBalance, PostToOrder, ItemOnOrderAfterClose,
//   VendorOnOrderAfterClose), so the arithmetic is checked without files;
//   neither an item's quantity on order, the order's goods amount still to
//   post nor the vendor's amount on order ever becomes negative;
// - the writes are steps of the invoice's posting (po_posting.h), decided
//   before its first write; the lines of a finished or closed order are
//   taken one at a time after the invoice's own steps, so the journal stays
//   one page whatever the order holds.

#ifndef HTA_PURCHASING_POPOST_H_
#define HTA_PURCHASING_POPOST_H_

#include <array>
#include <cstdint>
#include <string>

#include "purchasing/po_posting.h"
#include "purchasing/po_records.h"
#include "purchasing/pocommon.h"

namespace purchasing {

struct InvoiceFiles;

// Indexes 0-5: the amount back-ordered, the goods amount to post, and the
// four miscellaneous costs.
using PostingAmounts = std::array<double, 6>;

inline constexpr std::size_t kVendorOnOrderField = 269;  // vendor field 28
inline constexpr std::size_t kItemOnOrderField = 272;    // item quantity on order
inline constexpr double kLargestAmountDue = 9999999.99;

// The PO options: position 29 inventory interfaced, position 30 receipts
// apply the miscellaneous costs.
inline bool CostsApplied(const POState& po) { return po.POOptions[29] == 'Y'; }

PostingAmounts PostingAmountsOf(const POHeader& header, bool costs_applied);
double OutstandingBalance(const POHeader& header);

// The header after an invoice posting `amounts`.
void PostToOrder(POHeader& header, const PostingAmounts& amounts, bool costs_applied);

// An item's quantity on order once a line of a closed order no longer
// counts: lowered by what the line did not receive (selling units), never
// below 0, and never raised by a line received beyond its order.
float ItemOnOrderAfterClose(float on_order, const POLine& line);
// The vendor's amount on order once the order is closed.
double VendorOnOrderAfterClose(double on_order, const POHeader& header);

// "Amount cannot be negative." / "Total Amount Due cannot exceed
// $9,999,999.99." for the window's amounts, or "".
std::string CheckAmountsDue(const PostingAmounts& amounts, int field_left);
std::string CheckTotalDue(const PostingAmounts& amounts);

// The order being invoiced, held across its invoices.
struct OrderInvoicing {
  POHeader header;
  std::int32_t header_at = 0;
  double balance = 0;
  PostingAmounts amounts{};
  std::string vendor;
  bool invoiced = false;  // an invoice was stored for it in this run
};

// Task 4's entry, called by the frame.
void EnterPayablesInvoices(POState& po);

// Asks for the order; -1 when the user leaves (F10, Shift-F10), 0 with the
// order chosen and its header locked in group 1.
std::int16_t SelectPurchaseOrder(POState& po, const InvoiceFiles& files, OrderInvoicing& order);

// The "Edit Amount Due" window over amounts 1-5; the new amount due.
double EditAmountDue(POState& po, PostingAmounts& amounts);

// Whether the order has items not yet received (status "C" already, or a
// current line short of its order or waiting for the update).
bool UnreceivedItems(POState& po, const InvoiceFiles& files, const OrderInvoicing& order);

// The steps that post an invoice of `order` (header and vendor amounts),
// and, after them, the order's lines: all of them finished and the order
// closed when `close`, else its "P" lines finished. `vendor_at` and
// `vendor_on_order` are the vendor's place and field 28 as read.
void UpdatePurchaseOrderSteps(POState& po, const InvoiceFiles& files, OrderInvoicing& order, bool close,
                              std::int32_t vendor_at, double vendor_on_order, Posting& p);

// The next line's steps of a posting's `then` ("close"/"finish" and the
// line positions), decided from the line and its item as they are now.
Posting OrderLineSteps(POState& po, const InvoiceFiles& files, std::int32_t order_at, const std::string& then);

// The rest of the order's balance given up: position 282 set to 0.
void ZeroPurchaseOrderBalance(POState& po, const InvoiceFiles& files, OrderInvoicing& order);

// The inventory generation code from the inventory options of `in_path`
// (opened alone in `slot`); empty after a reported failure.
std::string ReadInventoryGeneration(POState& po, int slot, const std::string& in_path);

}  // namespace purchasing

#endif  // HTA_PURCHASING_POPOST_H_
