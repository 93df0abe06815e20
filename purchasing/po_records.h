// The records of the purchase-order files: the order header (POHEADER.D),
// the order line (POLINE.D) and the serial number of a received unit
// (POSERIAL.D); the options record is read by position (pocommon.h).
//
// A caller may assume: decoding never reads outside the record (a short
// record reads as blanks and zero bytes); Encode(Decode(r)) gives r back
// byte for byte for a record of the file's length; numbers go through the
// run-time's value codec. The open value of an order and of a line, which
// the vendor's amount on order and the item's quantity on order are kept
// in step with, are worked out here and only here.

#ifndef HTA_PURCHASING_PO_RECORDS_H_
#define HTA_PURCHASING_PO_RECORDS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/dates.h"

namespace purchasing {

inline constexpr std::int16_t kNoDate = runtime::kNoDate;
inline constexpr std::size_t kPOHeaderLength = 425;
inline constexpr int kMiscCosts = 4;

// Header status letters (position 10).
namespace po_status {
inline constexpr char kNew = 'N';
inline constexpr char kModified = 'M';
inline constexpr char kOpen = 'O';
inline constexpr char kUnused = 'X';
inline constexpr char kCancelled = 'V';
inline constexpr char kClosed = 'C';
}  // namespace po_status

struct POHeader {
  std::string Number;            // 1-6, right-aligned (key 1)
  std::int16_t OrderDate = kNoDate;  // 7-8
  char CreatedBy = 'R';          // 9: "R" on every order PO entry creates
  char Status = po_status::kNew;  // 10 (key 3)
  char PrintMark = ' ';          // 11: "P" printed, "N" changed since, blank not yet printed
  std::string VendorId;          // 12-17 (key 2)
  std::string ShipToName;        // 18-42
  std::array<std::string, 3> ShipToAddress;  // 43-117, 25 each
  std::string ShipToPostalCode;  // 118-127
  std::string ConfirmTo;         // 128-157
  std::string Purchaser;         // 158-187
  std::string PurchaserPhone;    // 188-207
  std::string FOB;               // 208-222
  std::string ShipVia;           // 223-237
  std::string Terms;             // 238-252
  std::int16_t ReceiveBy = kNoDate;  // 253-254
  char CertificationRequired = 'N';  // 255
  std::int16_t FirstReceiveBy = kNoDate;  // 256-257: as at the first saving
  double AmountOrdered = 0;      // 258-265
  double AmountReceived = 0;     // 266-273
  double AmountBackOrdered = 0;  // 274-281: 0 until receipts start
  double AmountUnsettled = 0;    // 282-289: received, not yet posted to A/P
  std::array<std::string, kMiscCosts> CostDescriptions;  // 290-329, 10 each
  std::array<double, kMiscCosts> CostAmounts{};          // 330-361
  std::array<double, kMiscCosts> CostsApplied{};         // 362-393: by receipts
  std::array<double, kMiscCosts> CostsPosted{};          // 394-425: by A/P posting

  // An order that can still be received, changed, cancelled or closed.
  bool Live() const;
  // What the order still has on order: the amount back-ordered when it is
  // above 0, else ordered - received, at least 0.
  double OpenValue() const;
  // What the order adds to its vendor's amount on order (vendor field 28):
  // its open value while it is live, and the goods received but not yet
  // posted to A/P, which A/P posting takes off.
  double VendorOnOrder() const;
};

POHeader DecodePOHeader(std::string_view record);
std::string EncodePOHeader(const POHeader& header);

// The order number as PO entry stores it: right-aligned in 6.
std::string PONumber(std::string_view number);

// ---- Lines -------------------------------------------------------------------------

inline constexpr std::size_t kPOLineLength = 160;

// Line states (position 1).
namespace line_state {
inline constexpr char kOpen = 'O';
inline constexpr char kReceived = 'I';  // waiting for the inventory update
inline constexpr char kPosted = 'P';    // history copy
inline constexpr char kCancelled = 'Z';  // copy kept when the order was cancelled
}  // namespace line_state

struct POLine {
  char State = line_state::kOpen;  // 1
  std::string Number;              // 2-7
  char PrintMark = 'O';            // 8: "O", "N"; "A", "C" set outside PO entry
  std::string Item;                // 9-27: type + department + item number
  std::string Description;         // 28-47
  char Stocked = 'N';              // 48: "Y" an inventory item
  std::string VendorId;            // 49-54
  std::string VendorItemNumber;    // 55-64
  std::string ReceivingUnit;       // 65-68
  std::string SellingUnit;         // 69-72
  float Ratio = 1;                 // 73-76: selling units per receiving unit
  double FirstUnitCost = 0;        // 77-84: as first ordered
  double UnitCost = 0;             // 85-92: per receiving unit
  double FirstQuantity = 0;        // 93-100
  double QuantityOrdered = 0;      // 101-108: receiving units
  double ReceiptUnitCost = 0;      // 109-116: the item's cost at receipt
  double QuantityReceived = 0;     // 117-124
  double Field125 = 0;             // 125-132: set outside these programs
  double QuantityPosted = 0;       // 133-140: posted to inventory
  std::string Comment;             // 141-160

  // Key 1: number + state; key 2: state + number; key 3: the item.
  std::string Key1() const;
  std::string Key2() const;
  std::string Key3() const;
  // A line of the order itself, not a history or cancellation copy.
  bool Current() const { return State == line_state::kOpen || State == line_state::kReceived; }
  // The selling units the line still adds to its item's quantity on order:
  // ordered - posted while its order is live, received - posted (goods
  // waiting for the update) once it is cancelled or closed.
  double ItemOnOrder(bool order_live) const;
};

POLine DecodePOLine(std::string_view record);
std::string EncodePOLine(const POLine& line);

// ---- Serial numbers of received units ----------------------------------------------

inline constexpr std::size_t kPOSerialLength = 58;

struct POSerial {
  std::string Item;          // 1-19
  std::string SerialNumber;  // 20-44 (key 2, unique)
  std::string Number;        // 45-50
  double UnitCost = 0;       // 51-58

  // Key 1: number + item (25).
  std::string Key1() const;
};

POSerial DecodePOSerial(std::string_view record);
std::string EncodePOSerial(const POSerial& serial);

}  // namespace purchasing

#endif  // HTA_PURCHASING_PO_RECORDS_H_
