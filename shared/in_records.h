// The records of the inventory files as the purchase-order and invoicing
// programs read and write them: the inventory options (INCOMP.D), the item
// master (MST.D), the costing layers (COST.D), the specific units available
// (SERL.D), the transaction register (TRAN.D), the extended descriptions
// (EXD.D) and the point-of-sale supplement (SUP.D). The specific units sold
// (TRK.D) are written by the inventory programs; these programs only look
// a serial number up in them, by key 2.
//
// A caller may assume: decoding never reads outside the record (a short
// record reads as blanks and zero bytes); Encode(Decode(r)) gives r back
// byte for byte for a record of the file's length, the positions these
// programs do not read included; numbers go through the run-time's value
// codec (MKI/CVI, MKS/CVS, MKD/CVD), so every bit of a single or double is
// kept. Quantity on hand and units available are worked out here and only
// here.

#ifndef HTA_SHARED_IN_RECORDS_H_
#define HTA_SHARED_IN_RECORDS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/dates.h"

namespace shared {

inline constexpr std::int16_t kNoDate = runtime::kNoDate;

// ---- Inventory options (INCOMP.D + company, key "IN") ----------------------

inline constexpr std::size_t kInventoryOptionsLength = 128;

struct InventoryOptions {
  std::string GenerationCode = "01";   // 23-24: part of every inventory file name
  char DefaultCostingMethod = 'A';     // 28: given to a new product item
  std::string Rest = "IN" + std::string(kInventoryOptionsLength - 2, ' ');  // the key and every other position, kept
};

InventoryOptions DecodeInventoryOptions(std::string_view record);
std::string EncodeInventoryOptions(const InventoryOptions& options);

// ---- Item master (IN + generation + MST.D + company) -----------------------

inline constexpr std::size_t kItemMasterLength = 296;
inline constexpr std::size_t kItemKeyLength = 19;  // type + department + item number

// Costing methods (master position 79).
namespace costing {
inline constexpr char kStandard = 'S';
inline constexpr char kAverage = 'A';
inline constexpr char kLIFO = 'L';
inline constexpr char kFIFO = 'F';
inline constexpr char kSpecificUnit = 'U';
}  // namespace costing

// The quantities of a period (period to date at 159-178, year through the
// last period at 199-218; the period's also has units pending at 179).
struct ItemQuantities {
  float Sold = 0;
  float Received = 0;
  float Returned = 0;
  float Adjusted = 0;
  float Components = 0;  // used as components
};

struct ItemMaster {
  char ItemType = 'P';            // 1: "P" product, "S" service
  std::string Department;         // 2-4
  std::string ItemNumber;         // 5-19
  char ProductCode = ' ';         // 20: A-Z, 0-9 or blank
  std::string Location;           // 21-28
  std::string Description;        // 29-48
  char ExtendedDescription = 'N';  // 49: "Y" an EXD record is kept
  std::string ReceivingUnit = "EACH";  // 50-53
  std::string SellingUnit = "EACH";    // 54-57
  float ConversionFactor = 1;     // 58-61: selling units per receiving unit
  std::string VendorId;           // 62-67
  std::string VendorItemNumber;   // 68-77
  char NegativeAllowed = 'N';     // 78
  char CostingMethod = costing::kStandard;  // 79
  char ComponentItem = 'S';       // 80: "S", "C" or "N" (no point-of-sale data)
  double CurrentCost = 0;         // 81-88
  double Valuation = 0;           // 89-96: total cost of the units on hand
  double LastCost = 0;            // 97-104: last cost per unit
  std::array<double, 3> Prices{};  // 105-128: prices A, B, C
  float ReorderLevel = 0;         // 129-132
  float ReorderQuantity = 0;      // 133-136
  std::int16_t ReorderReportDate = kNoDate;  // 137-138
  float BeginningQuantity = 0;    // 139-142: at the start of the period
  double PeriodSales = 0;         // 143-150
  double PeriodCostOfSales = 0;   // 151-158
  ItemQuantities Period;          // 159-178
  float UnitsPending = 0;         // 179-182: on invoices not yet updated
  double YearSales = 0;           // 183-190
  double YearCostOfSales = 0;     // 191-198
  ItemQuantities Year;            // 199-218
  char TaxStatus = 'T';           // 219: "T" taxable, "E" exempt
  std::array<float, 13> Quantities13{};  // 220-271: the inventory programs'
  float UnitsOnOrder = 0;         // 272-275
  std::string Tail = std::string(21, ' ');  // 276-296: the inventory programs'

  // Key 1: type + department + item number (19); key 2: the vendor id (6);
  // key 3: type + department (4), which only the first item added to a
  // department carries.
  std::string Key1() const;
  std::string Key2() const;
  std::string Key3() const;

  // Beginning + received + returned + adjusted - sold - used as
  // components, all of the period.
  double QuantityOnHand() const;
  // Quantity on hand - units pending.
  double UnitsAvailable() const;
};

ItemMaster DecodeItemMaster(std::string_view record);
std::string EncodeItemMaster(const ItemMaster& item);

// The 19-character item key of a type, department and item number.
std::string ItemKey(char type, std::string_view department, std::string_view item_number);

// ---- Costing layers (IN + generation + COST.D + company) -------------------

inline constexpr std::size_t kCostingRecordLength = 199;
inline constexpr int kCostLayers = 12;

struct CostLayer {
  std::int16_t Date = kNoDate;  // kNoDate: an empty layer
  float Quantity = 0;
  double UnitCost = 0;
  char Flag = 'N';  // "N" as received, "Y" two layers combined

  bool Empty() const { return Date == kNoDate; }
};

// Layer 1 is consumed first: the newest for LIFO, the oldest for FIFO;
// empty layers follow the used ones.
struct CostingRecord {
  std::string Department;      // 1-3
  std::string ItemNumber;      // 4-18
  char Method = costing::kFIFO;  // 19: "L" or "F"
  std::array<CostLayer, kCostLayers> Layers;  // dates 20-43, quantities 44-91, costs 92-187, flags 188-199

  // Department + item number + method (19; the item type is not in it).
  std::string Key1() const;
  int UsedLayers() const;
};

CostingRecord DecodeCostingRecord(std::string_view record);
std::string EncodeCostingRecord(const CostingRecord& costing);

// ---- Specific units available (IN + generation + SERL.D + company) ---------

inline constexpr std::size_t kSpecificUnitLength = 53;
inline constexpr std::size_t kSerialNumberLength = 25;

struct SpecificUnit {
  std::string ItemKey;       // 1-19 (key 1, several units per item)
  std::string SerialNumber;  // 20-44 (key 2, unique)
  double UnitCost = 0;       // 45-52
  char Status = 'A';         // 53: "A" available, "C" on an invoice not yet updated
};

SpecificUnit DecodeSpecificUnit(std::string_view record);
std::string EncodeSpecificUnit(const SpecificUnit& unit);

// The key-2 search text of a serial number in the units available and the
// units sold (TRK.D, whose key 2 is the serial number alone).
std::string SerialNumberKey(std::string_view serial_number);

// ---- Transaction register (IN + generation + TRAN.D + company) -------------

inline constexpr std::size_t kTransactionLength = 46;
inline constexpr std::string_view kReceiptTransaction = "RCP";  // a receipt from a purchase order

struct InventoryTransaction {
  char ItemType = 'P';         // 1
  std::string Department;      // 2-4
  std::string ItemNumber;      // 5-19
  std::string GenerationCode;  // 20-21
  std::int16_t Date = kNoDate;  // 22-23
  std::string Code;            // 24-26
  float Quantity = 0;          // 27-30: selling units
  double SecondAmount = 0;     // 31-38: 0 on receipts
  double UnitCost = 0;         // 39-46

  // Key 1: type + department + generation (6); key 2: generation + type +
  // department (6); key 3: the generation (2), one entry per generation.
  std::string Key1() const;
  std::string Key2() const;
  std::string Key3() const;
};

InventoryTransaction DecodeTransaction(std::string_view record);
std::string EncodeTransaction(const InventoryTransaction& transaction);

// ---- Extended descriptions (IN + generation + EXD.D + company) -------------

inline constexpr std::size_t kExtendedDescriptionLength = 179;

struct ExtendedDescription {
  std::string ItemKey;  // 1-19 (key 1)
  std::string Text;     // 20-179: four lines of 40

  // Line 1-4 of the text (40 characters).
  std::string Line(int n) const;
};

ExtendedDescription DecodeExtendedDescription(std::string_view record);
std::string EncodeExtendedDescription(const ExtendedDescription& description);

// ---- Point-of-sale supplement (IN + generation + SUP.D + company) ----------

inline constexpr std::size_t kSupplementalItemLength = 200;
inline constexpr int kPriceBreaks = 5;
inline constexpr int kCategories = 5;

struct PriceBreak {
  double Quantity = 0;
  double Price = 0;
};

struct SupplementalItem {
  std::string ItemKey;      // 1-19 (key 1)
  std::string Description;  // 20-39 (key 2): the master's
  std::string Department;   // 40-43: point-of-sale department
  std::string Class;        // 44-47
  std::string SubClass;     // 48-51
  std::array<std::string, kCategories> Categories;  // 52-101, 10 each
  std::array<PriceBreak, kPriceBreaks> Breaks;      // 102-181, quantity then price
  char CityTax = '0';       // 182: tax-table codes
  char CountyTax = '0';     // 183
  char StateTax = '0';      // 184
  char PrintExtended = 'N';  // 185
  char SpecificUnit = 'N';  // 186
  std::string Tail = std::string(14, ' ');  // 187-200

  // Key 2: the description (20); key 3: the item number, positions 5-19 of
  // the item key (15).
  std::string Key2() const;
  std::string Key3() const;
};

SupplementalItem DecodeSupplementalItem(std::string_view record);
std::string EncodeSupplementalItem(const SupplementalItem& item);

// The supplement of a new item: its key and description, blank point-of-sale
// department, class, sub-class and categories, a first break of quantity 1
// at price 0 and the other breaks 0, tax codes "000" ("0" also for an
// exempt item), the master's extended-description flag for printing, and
// "Y" as the specific-unit flag for costing method "U".
SupplementalItem NewSupplementalItem(const ItemMaster& item);

}  // namespace shared

#endif  // HTA_SHARED_IN_RECORDS_H_
