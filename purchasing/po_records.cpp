/*
 * Converts the fixed-position records of purchase orders to structs and back, and works out their
 * keys and open values. Each Decode function has an Encode function with the same positions,
 * counted from 1, so a field moved in one must be moved in the other. The value methods use only
 * the fields of their own struct and read no file.
 */
#include "purchasing/po_records.h"

#include <algorithm>

#include "runtime/record_bytes.h"

namespace purchasing {

namespace {

using runtime::PaddedText;
using Reader = runtime::RecordReader;
using Writer = runtime::RecordWriter;

}  // namespace

// ---- Header --------------------------------------------------------------------------

std::string PONumber(std::string_view number) {
  // Cut to 6 first, so that the padding below cannot go negative. "12345678" becomes "123456",
  // "123  " becomes "   123", and an empty number becomes six blanks.
  std::string n(number.substr(0, std::min<std::size_t>(number.size(), 6)));
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return std::string(6 - n.size(), ' ') + n;
}

// Decided by exclusion, so a status letter outside po_status counts as live.
bool POHeader::Live() const {
  return Status != po_status::kCancelled && Status != po_status::kClosed && Status != po_status::kUnused;
}

// With 500 ordered and 200 received the result is 300; a back-ordered amount of 250 replaces that
// with 250. With 600 received it is 0, not -100.
double POHeader::OpenValue() const {
  if (AmountBackOrdered > 0) return AmountBackOrdered;
  return std::max(0.0, AmountOrdered - AmountReceived);
}

// The unsettled amount stands outside the Live test: an open value of 300 with 80 unsettled gives
// 380 while live, and still 80 once the order is cancelled or closed.
double POHeader::VendorOnOrder() const { return (Live() ? OpenValue() : 0.0) + AmountUnsettled; }

POHeader DecodePOHeader(std::string_view record) {
  const Reader in(record);
  POHeader h;
  h.Number = in.Text(1, 6);
  h.OrderDate = in.Int(7);
  h.CreatedBy = in.Char(9);
  h.Status = in.Char(10);
  h.PrintMark = in.Char(11);
  h.VendorId = in.Text(12, 6);
  h.ShipToName = in.Text(18, 25);
  // The three address lines start at 43, 68 and 93.
  for (std::size_t k = 0; k < 3; ++k) h.ShipToAddress[k] = in.Text(43 + 25 * k, 25);
  h.ShipToPostalCode = in.Text(118, 10);
  h.ConfirmTo = in.Text(128, 30);
  h.Purchaser = in.Text(158, 30);
  h.PurchaserPhone = in.Text(188, 20);
  h.FOB = in.Text(208, 15);
  h.ShipVia = in.Text(223, 15);
  h.Terms = in.Text(238, 15);
  h.ReceiveBy = in.Int(253);
  h.CertificationRequired = in.Char(255);
  h.FirstReceiveBy = in.Int(256);
  h.AmountOrdered = in.Double(258);
  h.AmountReceived = in.Double(266);
  h.AmountBackOrdered = in.Double(274);
  h.AmountUnsettled = in.Double(282);
  // The four arrays lie one after another rather than cost by cost: the second cost has its
  // description at 300 and its amounts at 338, 370 and 402. The last one ends at 425, the record
  // length, so a higher kMiscCosts would not fit.
  for (std::size_t k = 0; k < kMiscCosts; ++k) {
    h.CostDescriptions[k] = in.Text(290 + 10 * k, 10);
    h.CostAmounts[k] = in.Double(330 + 8 * k);
    h.CostsApplied[k] = in.Double(362 + 8 * k);
    h.CostsPosted[k] = in.Double(394 + 8 * k);
  }
  return h;
}

// The fields cover positions 1 to 425 without a gap, so no byte of the record is lost when it is
// decoded and written again.
std::string EncodePOHeader(const POHeader& h) {
  Writer out(kPOHeaderLength);
  out.Text(1, h.Number, 6);
  out.Int(7, h.OrderDate);
  out.Char(9, h.CreatedBy);
  out.Char(10, h.Status);
  out.Char(11, h.PrintMark);
  out.Text(12, h.VendorId, 6);
  out.Text(18, h.ShipToName, 25);
  for (std::size_t k = 0; k < 3; ++k) out.Text(43 + 25 * k, h.ShipToAddress[k], 25);
  out.Text(118, h.ShipToPostalCode, 10);
  out.Text(128, h.ConfirmTo, 30);
  out.Text(158, h.Purchaser, 30);
  out.Text(188, h.PurchaserPhone, 20);
  out.Text(208, h.FOB, 15);
  out.Text(223, h.ShipVia, 15);
  out.Text(238, h.Terms, 15);
  out.Int(253, h.ReceiveBy);
  out.Char(255, h.CertificationRequired);
  out.Int(256, h.FirstReceiveBy);
  out.Double(258, h.AmountOrdered);
  out.Double(266, h.AmountReceived);
  out.Double(274, h.AmountBackOrdered);
  out.Double(282, h.AmountUnsettled);
  for (std::size_t k = 0; k < kMiscCosts; ++k) {
    out.Text(290 + 10 * k, h.CostDescriptions[k], 10);
    out.Double(330 + 8 * k, h.CostAmounts[k]);
    out.Double(362 + 8 * k, h.CostsApplied[k]);
    out.Double(394 + 8 * k, h.CostsPosted[k]);
  }
  return out.Done();
}

// ---- Lines ---------------------------------------------------------------------------

std::string POLine::Key1() const { return PaddedText(Number, 6) + State; }
// State first, so that lines of one state stand together in this key. PaddedText keeps the number
// at its full width, without which the parts would not line up. LineKeys in po_posting.cpp builds
// the same keys from raw bytes.
std::string POLine::Key2() const { return State + PaddedText(Number, 6); }
std::string POLine::Key3() const { return PaddedText(Item, 19); }

// With 10 ordered, 6 received, 4 posted and a ratio of 12, a live order gives (10 - 4) * 12 = 72
// and a closed one (6 - 4) * 12 = 24. Unstocked lines and history or cancelled copies give 0.
double POLine::ItemOnOrder(bool order_live) const {
  if (Stocked != 'Y' || !Current()) return 0;
  return ((order_live ? QuantityOrdered : QuantityReceived) - QuantityPosted) * Ratio;
}

POLine DecodePOLine(std::string_view record) {
  const Reader in(record);
  POLine l;
  l.State = in.Char(1);
  l.Number = in.Text(2, 6);
  l.PrintMark = in.Char(8);
  l.Item = in.Text(9, 19);
  l.Description = in.Text(28, 20);
  l.Stocked = in.Char(48);
  l.VendorId = in.Text(49, 6);
  l.VendorItemNumber = in.Text(55, 10);
  l.ReceivingUnit = in.Text(65, 4);
  l.SellingUnit = in.Text(69, 4);
  // A single of 4 bytes among doubles of 8, which is why the next field starts at 77.
  l.Ratio = in.Single(73);
  l.FirstUnitCost = in.Double(77);
  l.UnitCost = in.Double(85);
  l.FirstQuantity = in.Double(93);
  l.QuantityOrdered = in.Double(101);
  l.ReceiptUnitCost = in.Double(109);
  l.QuantityReceived = in.Double(117);
  // Carried through unchanged, so that rewriting a line keeps the value it had.
  l.Field125 = in.Double(125);
  l.QuantityPosted = in.Double(133);
  l.Comment = in.Text(141, 20);
  return l;
}

std::string EncodePOLine(const POLine& l) {
  Writer out(kPOLineLength);
  out.Char(1, l.State);
  out.Text(2, l.Number, 6);
  out.Char(8, l.PrintMark);
  out.Text(9, l.Item, 19);
  out.Text(28, l.Description, 20);
  out.Char(48, l.Stocked);
  out.Text(49, l.VendorId, 6);
  out.Text(55, l.VendorItemNumber, 10);
  out.Text(65, l.ReceivingUnit, 4);
  out.Text(69, l.SellingUnit, 4);
  out.Single(73, l.Ratio);
  out.Double(77, l.FirstUnitCost);
  out.Double(85, l.UnitCost);
  out.Double(93, l.FirstQuantity);
  out.Double(101, l.QuantityOrdered);
  out.Double(109, l.ReceiptUnitCost);
  out.Double(117, l.QuantityReceived);
  out.Double(125, l.Field125);
  out.Double(133, l.QuantityPosted);
  out.Text(141, l.Comment, 20);
  return out.Done();
}

// ---- Serial numbers ------------------------------------------------------------------

std::string POSerial::Key1() const { return PaddedText(Number, 6) + PaddedText(Item, 19); }

POSerial DecodePOSerial(std::string_view record) {
  const Reader in(record);
  // Filled in the order the struct declares its fields. Three of them are strings, so swapping
  // them there would still compile but mix up their values.
  return {in.Text(1, 19), in.Text(20, 25), in.Text(45, 6), in.Double(51)};
}

// The item comes first in the record, while Key1 starts with the order number.
std::string EncodePOSerial(const POSerial& s) {
  Writer out(kPOSerialLength);
  out.Text(1, s.Item, 19);
  out.Text(20, s.SerialNumber, 25);
  out.Text(45, s.Number, 6);
  out.Double(51, s.UnitCost);
  return out.Done();
}

}  // namespace purchasing
