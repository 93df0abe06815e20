/*
 * Turns option records, order headers and plain amounts into new values, reading and writing no
 * files itself. Numbering starts from the three fields decoded out of the options record; taking a
 * number and testing whether an abandoned one may return share one successor rule, so the two
 * cannot disagree. The amount functions receive their running totals by value, apply one line's
 * change and hand back the new set, with the order's three amounts rounded last. The caller
 * therefore has to pass current totals and store the result. Header marking is the exception, as
 * it changes the caller's header in place.
 */
#include "purchasing/po_entry_rules.h"

#include <algorithm>

#include "purchasing/pocommon.h"
#include "runtime/record_bytes.h"

namespace purchasing {

namespace {

// Strips blanks only, at both ends; text that is empty or all blanks gives an empty string.
std::string Trimmed(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  const std::size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

// ---- Order numbers ------------------------------------------------------------------

OrderNumbering ReadOrderNumbering(std::string_view options) {
  const runtime::RecordReader in(options);
  // Positions count from 1, and each number takes four bytes.
  return {in.Long(33), in.Long(37), in.Long(41)};
}

void WriteNextNumber(std::string& options, std::int32_t next) {
  // A short record is filled with blanks to full length first, so the write at 33 lands inside it;
  // a longer one keeps its extra bytes.
  if (options.size() < kPOOptionsLength) options.resize(kPOOptionsLength, ' ');
  runtime::RecordWriter out(std::move(options));
  out.Long(33, next);
  options = out.Done();
}

std::int32_t NumberAfter(std::int32_t number, const OrderNumbering& n) {
  // The range end is matched exactly and before the wrap. With last 199 and follow-on 100, 199
  // gives 100, but 200 is already past the end and simply gives 201.
  if (n.last != 0 && number == n.last) return n.follow_on;
  if (number + 1 > kLastOrderNumber) return 1;
  return number + 1;
}

AutomaticNumber TakeNumber(const OrderNumbering& n) {
  AutomaticNumber a;
  a.number = n.next;
  a.next = NumberAfter(n.next, n);
  // A warning does not stop the number from being used. The range warning takes precedence when
  // both conditions hold.
  if (n.last != 0 && n.next > n.last) {
    a.warning = "086";
  } else if (n.next + 1 > kLastOrderNumber) {
    a.warning = "087";
  }
  return a;
}

// The follower is worked out from the options as they stand now, so a range changed since the
// number was taken also affects the answer.
bool GivesBack(std::int32_t abandoned, const OrderNumbering& now) { return now.next == NumberAfter(abandoned, now); }

std::string OrderNumberText(std::int32_t number) { return PONumber(std::to_string(number)); }

// ---- The header of a new order ---------------------------------------------------------

POHeader NewOrderHeader(std::string_view number, std::string_view vendor_id, std::int16_t order_date,
                        const NewOrderDefaults& d) {
  const runtime::RecordReader o(d.options);
  POHeader h;
  h.Number = PONumber(number);
  h.OrderDate = order_date;
  h.CreatedBy = 'R';
  h.Status = po_status::kNew;
  h.PrintMark = ' ';
  h.VendorId = runtime::PaddedText(vendor_id, 6);
  // Leading blanks in the stored company name are dropped before padding, so the ship-to name
  // starts at the left edge.
  h.ShipToName = runtime::PaddedText(Trimmed(d.company_name), 25);
  for (std::size_t k = 0; k < 3; ++k) h.ShipToAddress[k] = runtime::PaddedText(d.company_address[k], 25);
  h.ShipToPostalCode = std::string(10, ' ');
  h.ConfirmTo = o.Text(45, 30);
  h.Purchaser = o.Text(75, 30);
  h.FOB = o.Text(105, 15);
  h.ShipVia = o.Text(120, 15);
  h.Terms = o.Text(135, 15);
  h.PurchaserPhone = o.Text(150, 20);
  // Any value other than 'Y', a blank included, is stored as 'N'.
  h.CertificationRequired = o.Char(25) == 'Y' ? 'Y' : 'N';
  for (std::size_t k = 0; k < kMiscCosts; ++k) h.CostDescriptions[k] = o.Text(170 + 10 * k, 10);
  h.ReceiveBy = kNoDate;
  h.FirstReceiveBy = kNoDate;
  return h;
}

// ---- Functions and statuses --------------------------------------------------------------

std::string_view StatusRefusal(EntryFunction f, char status) {
  switch (status) {
    case po_status::kCancelled:
      if (f == EntryFunction::kEdit) return "013";
      if (f == EntryFunction::kCancel) return "012";
      if (f == EntryFunction::kClose) return "074";
      return {};
    // Editing a closed order is not refused here, which lets it be opened for viewing.
    case po_status::kClosed:
      if (f == EntryFunction::kCancel || f == EntryFunction::kClose) return "075";
      return {};
    case po_status::kUnused:
      return "014";
    default:
      return {};
  }
}

std::string_view OrderStatusLabel(char status, char print_mark) {
  const bool printed = print_mark == 'P';
  switch (status) {
    case po_status::kNew: return printed ? "OPEN  (PRINTED)   " : "NEW               ";
    case po_status::kModified: return printed ? "MODIFIED (PRINTED)" : "MODIFIED          ";
    case po_status::kOpen: return "OPEN              ";
    case po_status::kUnused: return "UNUSED NUMBER     ";
    case po_status::kCancelled: return "CANCELLED         ";
    case po_status::kClosed: return "CLOSED            ";
    default: return "                  ";
  }
}

// ---- Running amounts -----------------------------------------------------------------------

double LineTotal(double q, double c) { return ROUND(q * c, 2); }

namespace {

// The order's amounts are money and stay in cents: a change by unrounded
// products (an edit, a deletion) leaves no fraction of a cent behind, so
// the deletion of every line leaves exactly 0.
RunningAmounts InCents(RunningAmounts a) {
  a.ordered = ROUND(a.ordered, 2);
  a.received = ROUND(a.received, 2);
  a.back_ordered = ROUND(a.back_ordered, 2);
  return a;
}

}  // namespace

RunningAmounts AfterAdd(RunningAmounts a, double q, double c, double ratio, bool stocked) {
  const double total = LineTotal(q, c);
  a.ordered += total;
  // A back-ordered amount of 0 means receipts have not started, so the new line leaves it at 0;
  // once it is positive, the line's full value joins it.
  if (a.back_ordered > 0) a.back_ordered = std::max(0.0, a.back_ordered + q * c);
  a.vendor_on_order = std::max(0.0, a.vendor_on_order + q * c);
  if (stocked) a.item_on_order = std::max(0.0, a.item_on_order + ratio * q);
  return InCents(a);
}

RunningAmounts AfterEdit(RunningAmounts a, double q0, double c0, double q1, double c1, double r, double ratio,
                         bool stocked) {
  // Going from 10 at 2.00 to 12 at 2.50 with 4 received, ordered rises by 30 - 20 = 10, received
  // by 10 - 8 = 2 and back-ordered by 20 - 12 = 8.
  a.ordered += q1 * c1 - q0 * c0;
  a.received += r * c1 - r * c0;
  if (a.back_ordered > 0) a.back_ordered = std::max(0.0, a.back_ordered + (q1 - r) * c1 - (q0 - r) * c0);
  a.vendor_on_order = std::max(0.0, a.vendor_on_order + q1 * c1 - q0 * c0);
  if (stocked) a.item_on_order = std::max(0.0, a.item_on_order + (q1 - q0) * ratio);
  return InCents(a);
}

RunningAmounts AfterDelete(RunningAmounts a, double q, double c, double r, double ratio, bool stocked) {
  // The order loses the line's whole value, the other amounts only its unreceived part: for 10 at
  // 2.00 with 4 received, ordered falls by 20 but back-ordered and the vendor by 12.
  a.ordered = std::max(0.0, a.ordered - q * c);
  a.back_ordered = std::max(0.0, a.back_ordered - (q - r) * c);
  a.vendor_on_order = std::max(0.0, a.vendor_on_order - (q - r) * c);
  if (stocked) a.item_on_order = std::max(0.0, a.item_on_order - (q - r) * ratio);
  return InCents(a);
}

bool MarkLinesChanged(POHeader& header) {
  if (header.PrintMark != 'P') return false;
  header.PrintMark = 'N';
  // Compared before the status is overwritten, or the move would never be seen. A reprinted order
  // already modified loses its print mark but returns false, since its key stays put.
  const bool moved = header.Status != po_status::kModified;
  header.Status = po_status::kModified;
  return moved;
}

double UnitsToReorder(const ReorderPoint& p) {
  if (p.level == 0 && p.quantity == 0) return 0;
  // Stock equal to the level still orders: 4 available and 6 on order against level 10 passes, and
  // a reorder quantity of 25 then gives 25 - 6 = 19. With 5 available the result is 0.
  if (p.level - p.on_order < p.available) return 0;
  const double units = p.quantity - p.on_order;
  return units > 0 ? units : 0;
}

}  // namespace purchasing
