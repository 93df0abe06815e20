// POINVRTN: the inventory routines of the purchase-order programs.
//
// AddCostLayer puts a receipt into an item's twelve costing layers (LIFO and
// FIFO items); PostSerialUnits moves the serial-numbered units received on
// an order line from the PO serial file into the units available;
// SerialNumberFree tells where a serial number is already recorded; and
// ShowItemDetail shows an item's figures in a window during PO entry.
//
// Files are reached through the slots the PO file set opens (InventorySlots
// gives the places of the usual set; a caller with another set passes its
// own). A caller may assume:
// - a receipt never loses a unit: when all twelve layers are in use the last
//   two stored layers always become one (the weighted cost, or the later
//   layer's cost when their quantities add up to 0), whatever their costs;
// - PostSerialUnits moves at most the number of units the caller asks for,
//   so two lines of one order with the same item each take their own units;
//   a unit it moves is never left in both files after a failed write.

#ifndef HTA_PURCHASING_POINVRTN_H_
#define HTA_PURCHASING_POINVRTN_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "purchasing/po_records.h"
#include "purchasing/pocommon.h"
#include "shared/in_records.h"

namespace purchasing {

// The slots of the PO serial and inventory files in the PO file set.
struct InventorySlots {
  int serial = 6;     // POSERIAL.D
  int master = 7;     // item master
  int costing = 8;    // costing layers
  int available = 9;  // specific units available
  int sold = 10;      // specific units sold
};

// ---- Costing layers -------------------------------------------------------------------

// The layers of a costing record after a receipt of `quantity` at
// `unit_cost` dated `date`, for method `method` ("L" or "F"): when all
// twelve are in use, stored layers 11 and 12 become one (flag "Y"; weighted
// cost, or layer 12's cost when the combined quantity is 0); the receipt
// (flag "N") joins them and the used layers are ordered by date, the newest
// first for "L", the oldest first for "F", empty layers last. Layers of one
// date keep the order they were received in as the method consumes them:
// for "L" the receipt comes before a stored layer of its date, for "F"
// after it.
std::array<shared::CostLayer, shared::kCostLayers> LayersAfterReceipt(
    char method, const std::array<shared::CostLayer, shared::kCostLayers>& layers, std::int16_t date,
    double quantity, double unit_cost);

// Finds the costing record of `costing_key` (department + item number +
// method, 19) in the costing slot, puts the receipt in at the run date and
// rewrites it; result := the unit cost of layer 1. A missing record shows
// "040" and a failed rewrite "Error encountered while writing costing
// record."; result is then unchanged and the record as it was. Returns true
// when the record was rewritten.
bool AddCostLayer(POState& po, std::string_view costing_key, double quantity, double unit_cost, double& result,
                  const InventorySlots& slots = {});

// The costing record a receipt leaves, decided as AddCostLayer decides it
// (with its messages) but not written: where the record is, its new bytes
// and the unit cost of its layer 1. Empty when AddCostLayer would leave
// the record as it was.
struct CostLayerReceipt {
  std::int32_t position = 0;
  std::string record;
  double cost = 0;
};
std::optional<CostLayerReceipt> DecideCostLayer(POState& po, std::string_view costing_key, double quantity,
                                                double unit_cost, const InventorySlots& slots = {});

// ---- Serial numbers --------------------------------------------------------------------

inline constexpr std::int16_t kSerialFree = 0;
inline constexpr std::int16_t kSerialOnOrder = 1;      // on a PO serial record
inline constexpr std::int16_t kSerialInStock = 2;      // among the units available
inline constexpr std::int16_t kSerialSold = 3;         // among the units sold

// Where `serial_number` is recorded. The PO serial file is looked at only
// with `show` (the check of a number being entered); with `show` the place
// found is also reported ("041", "042", "043").
std::int16_t SerialNumberFree(POState& po, std::string_view serial_number, bool show,
                              const InventorySlots& slots = {});

// Moves the PO serial records of `line_key` (order number + item key, 25),
// at most `wanted` of them, into the units available (status "A"). A unit
// whose number is already in stock or sold stays where it is, and "084" is
// shown once at the end. count, total := the units moved and the sum of
// their costs; last_cost := the cost of the last one moved (unchanged when
// none moved).
void PostSerialUnits(POState& po, std::string_view line_key, std::int16_t wanted, double& last_cost,
                     std::int16_t& count, double& total, const InventorySlots& slots = {});

// The PO serial records PostSerialUnits would move, chosen by the same
// rules (with "084" shown once) but not moved: their positions in the PO
// serial file, in the order they are taken.
std::vector<std::int32_t> SerialUnitsToPost(POState& po, std::string_view line_key, std::int16_t wanted,
                                            const InventorySlots& slots = {});

// The unit a PO serial record becomes among the units available.
shared::SpecificUnit AvailableUnit(const POSerial& serial);

// ---- Item detail -----------------------------------------------------------------------

// The window of an item's figures; waits for Enter (other keys are
// refused) and closes. The record is not written.
void ShowItemDetail(POState& po, const shared::ItemMaster& item);

}  // namespace purchasing

#endif  // HTA_PURCHASING_POINVRTN_H_
