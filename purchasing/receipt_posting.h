// Writing a receipt of one PO line: the serial numbers entered for it, the
// line with its received quantity (moved under "I" to wait for the
// inventory update, or with a "P" history copy beside it) and the order's
// amounts. The receipt task decides a receipt with DecideReceipt once the
// user has accepted it, and PostReceipt writes it.
//
// Files are the slots of the receipt's file set (ReceiptSlots).
//
// A caller may assume:
// - the whole receipt is decided before its first write and kept in a
//   journal (PORECV.J + company, in the PO data directory) until its last,
//   and FinishStoppedReceipt, called when the task starts, writes a receipt
//   a stop interrupted again as it was decided: killed at any write, the
//   receipt ends posted once, never twice or in part;
// - the serial numbers of a receipt are written with it, so a receipt that
//   is abandoned or stopped before it was decided leaves no serial record.

#ifndef HTA_PURCHASING_RECEIPT_POSTING_H_
#define HTA_PURCHASING_RECEIPT_POSTING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "purchasing/po_records.h"
#include "purchasing/pocommon.h"

namespace purchasing {

struct ReceiptSlots {
  int headers = 3;
  int lines = 4;
  int serial = 6;
};

// A serial number entered for a received unit, with its cost.
struct ReceivedUnit {
  std::string serial_number;
  double cost = 0;
};

// What the user accepted for a line: the quantity (receiving units), the
// item's unit cost at receipt, the comment, and the units' serial numbers
// (a serial line).
struct AcceptedReceipt {
  double quantity = 0;
  double cost = 0;
  std::string comment;
  std::vector<ReceivedUnit> units;
  // The line-by-line receipt rounds the order's amounts to 3 places; the
  // receipt of all lines does not.
  bool rounded = true;
};

// A receipt decided whole: every record as it must end up and every slot an
// added record takes.
struct ReceiptStep {
  std::int32_t line_at = 0;
  char from = line_state::kOpen;  // the line's letter before the receipt
  std::string line;               // the line after it
  std::int32_t copy_at = 0;       // 0: no history copy
  std::string copy;
  std::int32_t header_at = 0;
  std::string header;
  std::int32_t units_at = 0;  // the slot of the first PO serial record
  std::vector<std::string> units;
};

// The receipt of `accepted` on the line at `line_at` of the order whose
// header, as the task holds it, is `header` at `header_at`; `header` gets
// the order's new amounts.
ReceiptStep DecideReceipt(POState& po, std::int32_t line_at, const POLine& line, POHeader& header,
                          std::int32_t header_at, const AcceptedReceipt& accepted, const ReceiptSlots& slots = {});

// The line as the receipt leaves it.
POLine ReceivedLine(const ReceiptStep& step);

// Writes the receipt, journalled first.
void PostReceipt(POState& po, const ReceiptStep& step, const ReceiptSlots& slots = {});

// A serial-numbered unit of an order edited (its number or cost changed)
// or taken back (its PO serial record deleted, the line's received
// quantity and the order's amounts lowered by one selling unit).
struct SerialEditStep {
  std::int32_t unit_at = 0;
  std::string before;  // the PO serial record as the edit found it
  std::string after;   // as it becomes; empty when the unit is taken back
  std::int32_t line_at = 0;  // taking back: the line and the order after it
  std::string line;
  std::int32_t header_at = 0;
  std::string header;
};

// Writes the edit, journalled first (the receipt's journal).
void PostSerialEdit(POState& po, const SerialEditStep& step, const ReceiptSlots& slots = {});

// Writes the receipt or serial edit a stop interrupted, as it was decided,
// and removes its journal; true when there was one.
bool FinishStoppedReceipt(POState& po, const ReceiptSlots& slots = {});

}  // namespace purchasing

#endif  // HTA_PURCHASING_RECEIPT_POSTING_H_
