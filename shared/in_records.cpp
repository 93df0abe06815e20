/*
 * Converts the fixed-length records of the inventory files to structs and back, builds their key
 * texts and works out item quantities. Byte positions count from 1, and a decoder and its encoder
 * list the same positions, so a layout change has to be made in both. Numbers take 2 bytes as Int,
 * 4 as Single and 8 as Double, which fixes where the next field starts. Key parts are brought to
 * their full width before they are joined, so that a key lines up with the bytes stored in the
 * record. The functions share no state.
 */
#include "shared/in_records.h"

#include <algorithm>

#include "runtime/record_bytes.h"

namespace shared {

namespace {

using Reader = runtime::RecordReader;
using Writer = runtime::RecordWriter;

// Returns a string of its own, so callers may pass a view of a temporary.
std::string Padded(std::string_view text, std::size_t length) { return runtime::PaddedText(text, length); }

// Five singles in 20 bytes: from 159 they start at 159, 163, 167, 171 and 175 and end at 178. The
// list fills ItemQuantities in declaration order, so reordering its members would silently swap
// quantities.
ItemQuantities ReadQuantities(const Reader& in, std::size_t at) {
  return {in.Single(at), in.Single(at + 4), in.Single(at + 8), in.Single(at + 12), in.Single(at + 16)};
}

// Must keep the offsets of ReadQuantities; the period and year blocks both pass through this pair.
void WriteQuantities(Writer& out, std::size_t at, const ItemQuantities& q) {
  out.Single(at, q.Sold);
  out.Single(at + 4, q.Received);
  out.Single(at + 8, q.Returned);
  out.Single(at + 12, q.Adjusted);
  out.Single(at + 16, q.Components);
}

}  // namespace

// ---- Inventory options -------------------------------------------------------------

InventoryOptions DecodeInventoryOptions(std::string_view record) {
  const Reader in(record);
  InventoryOptions o;
  // Takes the whole record, the positions of the two named fields included, so that encoding can
  // restore what is not decoded separately.
  o.Rest = in.Text(1, kInventoryOptionsLength);
  o.GenerationCode = in.Text(23, 2);
  o.DefaultCostingMethod = in.Char(28);
  return o;
}

std::string EncodeInventoryOptions(const InventoryOptions& o) {
  // Rest goes down first and the named fields over it. A changed GenerationCode therefore wins
  // over the old characters still held in Rest.
  Writer out(Padded(o.Rest, kInventoryOptionsLength));
  out.Text(23, o.GenerationCode, 2);
  out.Char(28, o.DefaultCostingMethod);
  return out.Done();
}

// ---- Item master -------------------------------------------------------------------

std::string ItemKey(char type, std::string_view department, std::string_view item_number) {
  // 1 + 3 + 15 = 19 characters: type at 1, department at 2-4, item number at 5-19, the same places
  // as in the master record. A department shorter than 3 must be padded, or the item number would
  // move left.
  return std::string(1, type) + Padded(department, 3) + Padded(item_number, 15);
}

std::string ItemMaster::Key1() const { return ItemKey(ItemType, Department, ItemNumber); }
std::string ItemMaster::Key2() const { return Padded(VendorId, 6); }
// The same text as the first four characters of Key1.
std::string ItemMaster::Key3() const { return std::string(1, ItemType) + Padded(Department, 3); }

double ItemMaster::QuantityOnHand() const {
  // The cast makes the whole chain run in double; in single precision 16777216 + 1 stays 16777216.
  // With beginning 10, received 5, returned 1, adjusted -2, sold 3 and components 1 the result is
  // 10. Nothing stops it from going below zero.
  return static_cast<double>(BeginningQuantity) + Period.Received + Period.Returned + Period.Adjusted - Period.Sold -
         Period.Components;
}

// May be negative when more units are pending than are on hand.
double ItemMaster::UnitsAvailable() const { return QuantityOnHand() - UnitsPending; }

// Assigns every member, so none of the struct's defaults survives a decode.
ItemMaster DecodeItemMaster(std::string_view record) {
  const Reader in(record);
  ItemMaster m;
  m.ItemType = in.Char(1);
  m.Department = in.Text(2, 3);
  m.ItemNumber = in.Text(5, 15);
  m.ProductCode = in.Char(20);
  m.Location = in.Text(21, 8);
  m.Description = in.Text(29, 20);
  m.ExtendedDescription = in.Char(49);
  m.ReceivingUnit = in.Text(50, 4);
  m.SellingUnit = in.Text(54, 4);
  m.ConversionFactor = in.Single(58);
  m.VendorId = in.Text(62, 6);
  m.VendorItemNumber = in.Text(68, 10);
  m.NegativeAllowed = in.Char(78);
  m.CostingMethod = in.Char(79);
  m.ComponentItem = in.Char(80);
  m.CurrentCost = in.Double(81);
  m.Valuation = in.Double(89);
  m.LastCost = in.Double(97);
  // Three doubles at 105, 113 and 121; the last ends at 128, just before the reorder level.
  for (std::size_t k = 0; k < m.Prices.size(); ++k) m.Prices[k] = in.Double(105 + 8 * k);
  m.ReorderLevel = in.Single(129);
  m.ReorderQuantity = in.Single(133);
  m.ReorderReportDate = in.Int(137);
  m.BeginningQuantity = in.Single(139);
  m.PeriodSales = in.Double(143);
  m.PeriodCostOfSales = in.Double(151);
  m.Period = ReadQuantities(in, 159);
  m.UnitsPending = in.Single(179);
  m.YearSales = in.Double(183);
  m.YearCostOfSales = in.Double(191);
  m.Year = ReadQuantities(in, 199);
  m.TaxStatus = in.Char(219);
  // Thirteen singles: the last starts at 220 + 48 = 268 and ends at 271, next to the units on
  // order at 272.
  for (std::size_t k = 0; k < m.Quantities13.size(); ++k) m.Quantities13[k] = in.Single(220 + 4 * k);
  m.UnitsOnOrder = in.Single(272);
  // 276 + 21 - 1 = 296, the record length. These characters are carried along unread so that a
  // rewrite does not lose them.
  m.Tail = in.Text(276, 21);
  return m;
}

std::string EncodeItemMaster(const ItemMaster& m) {
  // Starts from a length and not from an old record, which works because the fields below cover
  // positions 1-296 without a gap. A field left out here would lose its stored value on the next
  // rewrite.
  Writer out(kItemMasterLength);
  out.Char(1, m.ItemType);
  out.Text(2, m.Department, 3);
  out.Text(5, m.ItemNumber, 15);
  out.Char(20, m.ProductCode);
  out.Text(21, m.Location, 8);
  out.Text(29, m.Description, 20);
  out.Char(49, m.ExtendedDescription);
  out.Text(50, m.ReceivingUnit, 4);
  out.Text(54, m.SellingUnit, 4);
  out.Single(58, m.ConversionFactor);
  out.Text(62, m.VendorId, 6);
  out.Text(68, m.VendorItemNumber, 10);
  out.Char(78, m.NegativeAllowed);
  out.Char(79, m.CostingMethod);
  out.Char(80, m.ComponentItem);
  out.Double(81, m.CurrentCost);
  out.Double(89, m.Valuation);
  out.Double(97, m.LastCost);
  for (std::size_t k = 0; k < m.Prices.size(); ++k) out.Double(105 + 8 * k, m.Prices[k]);
  out.Single(129, m.ReorderLevel);
  out.Single(133, m.ReorderQuantity);
  out.Int(137, m.ReorderReportDate);
  out.Single(139, m.BeginningQuantity);
  out.Double(143, m.PeriodSales);
  out.Double(151, m.PeriodCostOfSales);
  WriteQuantities(out, 159, m.Period);
  out.Single(179, m.UnitsPending);
  out.Double(183, m.YearSales);
  out.Double(191, m.YearCostOfSales);
  WriteQuantities(out, 199, m.Year);
  out.Char(219, m.TaxStatus);
  for (std::size_t k = 0; k < m.Quantities13.size(); ++k) out.Single(220 + 4 * k, m.Quantities13[k]);
  out.Single(272, m.UnitsOnOrder);
  out.Text(276, m.Tail, 21);
  return out.Done();
}

// ---- Costing layers ----------------------------------------------------------------

std::string CostingRecord::Key1() const { return Padded(Department, 3) + Padded(ItemNumber, 15) + Method; }

int CostingRecord::UsedLayers() const {
  // Counts used layers wherever they stand. The count is also the number of the last used layer
  // only as long as empty layers come after the used ones.
  return static_cast<int>(std::count_if(Layers.begin(), Layers.end(), [](const CostLayer& l) { return !l.Empty(); }));
}

CostingRecord DecodeCostingRecord(std::string_view record) {
  const Reader in(record);
  CostingRecord c;
  c.Department = in.Text(1, 3);
  c.ItemNumber = in.Text(4, 15);
  c.Method = in.Char(19);
  for (std::size_t k = 0; k < c.Layers.size(); ++k) {
    // The record stores four columns, not twelve layers in a row, so each field has its own base
    // and step. Layer 1 is read from 20, 44, 92 and 188; layer 12 from 42, 88, 180 and 199. The
    // values follow the member order of CostLayer.
    c.Layers[k] = {in.Int(20 + 2 * k), in.Single(44 + 4 * k), in.Double(92 + 8 * k), in.Char(188 + k)};
  }
  return c;
}

std::string EncodeCostingRecord(const CostingRecord& c) {
  Writer out(kCostingRecordLength);
  out.Text(1, c.Department, 3);
  out.Text(4, c.ItemNumber, 15);
  out.Char(19, c.Method);
  // Writes all twelve layers, empty ones too. Their kNoDate goes into the record, which is what
  // makes them read back as empty.
  for (std::size_t k = 0; k < c.Layers.size(); ++k) {
    out.Int(20 + 2 * k, c.Layers[k].Date);
    out.Single(44 + 4 * k, c.Layers[k].Quantity);
    out.Double(92 + 8 * k, c.Layers[k].UnitCost);
    out.Char(188 + k, c.Layers[k].Flag);
  }
  return out.Done();
}

// ---- Specific units available ------------------------------------------------------

SpecificUnit DecodeSpecificUnit(std::string_view record) {
  const Reader in(record);
  // Filled in member order: the serial number takes 20-44, the cost 45-52 and the status 53, the
  // last byte.
  return {in.Text(1, kItemKeyLength), in.Text(20, kSerialNumberLength), in.Double(45), in.Char(53)};
}

std::string EncodeSpecificUnit(const SpecificUnit& u) {
  Writer out(kSpecificUnitLength);
  out.Text(1, u.ItemKey, kItemKeyLength);
  out.Text(20, u.SerialNumber, kSerialNumberLength);
  out.Double(45, u.UnitCost);
  out.Char(53, u.Status);
  return out.Done();
}

// A search text must be as wide as the stored field of 25, so a shorter serial number is padded
// before it is compared.
std::string SerialNumberKey(std::string_view serial_number) { return Padded(serial_number, kSerialNumberLength); }

// ---- Transaction register ----------------------------------------------------------

std::string InventoryTransaction::Key1() const {
  // The item number is not part of the key, so transactions of different items in one department
  // and generation share it.
  return std::string(1, ItemType) + Padded(Department, 3) + Padded(GenerationCode, 2);
}
std::string InventoryTransaction::Key2() const {
  // The parts of Key1 with the generation moved to the front, which sorts the register by
  // generation first and keeps Key3 as its first two characters.
  return Padded(GenerationCode, 2) + std::string(1, ItemType) + Padded(Department, 3);
}
std::string InventoryTransaction::Key3() const { return Padded(GenerationCode, 2); }

InventoryTransaction DecodeTransaction(std::string_view record) {
  const Reader in(record);
  InventoryTransaction t;
  t.ItemType = in.Char(1);
  t.Department = in.Text(2, 3);
  t.ItemNumber = in.Text(5, 15);
  t.GenerationCode = in.Text(20, 2);
  // The date takes 22-23, so the code starts at 24; the two doubles at 31 and 39 bring the record
  // to its end at 46.
  t.Date = in.Int(22);
  t.Code = in.Text(24, 3);
  t.Quantity = in.Single(27);
  t.SecondAmount = in.Double(31);
  t.UnitCost = in.Double(39);
  return t;
}

std::string EncodeTransaction(const InventoryTransaction& t) {
  // The nine fields fill all 46 bytes, so nothing depends on what the writer starts with.
  Writer out(kTransactionLength);
  out.Char(1, t.ItemType);
  out.Text(2, t.Department, 3);
  out.Text(5, t.ItemNumber, 15);
  out.Text(20, t.GenerationCode, 2);
  out.Int(22, t.Date);
  out.Text(24, t.Code, 3);
  out.Single(27, t.Quantity);
  out.Double(31, t.SecondAmount);
  out.Double(39, t.UnitCost);
  return out.Done();
}

// ---- Extended descriptions ---------------------------------------------------------

std::string ExtendedDescription::Line(int n) const {
  return Padded(std::string_view(Padded(Text, 160)).substr(static_cast<std::size_t>(40 * (n - 1)), 40), 40);
}

ExtendedDescription DecodeExtendedDescription(std::string_view record) {
  const Reader in(record);
  // The text runs from 20 to 20 + 160 - 1 = 179, all four lines in one piece; Line cuts them
  // apart.
  return {in.Text(1, kItemKeyLength), in.Text(20, 160)};
}

std::string EncodeExtendedDescription(const ExtendedDescription& d) {
  Writer out(kExtendedDescriptionLength);
  out.Text(1, d.ItemKey, kItemKeyLength);
  out.Text(20, d.Text, 160);
  return out.Done();
}

// ---- Point-of-sale supplement ------------------------------------------------------

std::string SupplementalItem::Key2() const { return Padded(Description, 20); }
// Drops the type and department, 1 + 3 characters. Padding the key to 19 first matters because
// substr(4) throws on a string shorter than 4.
std::string SupplementalItem::Key3() const { return Padded(std::string_view(Padded(ItemKey, kItemKeyLength)).substr(4), 15); }

SupplementalItem DecodeSupplementalItem(std::string_view record) {
  const Reader in(record);
  SupplementalItem s;
  s.ItemKey = in.Text(1, kItemKeyLength);
  s.Description = in.Text(20, 20);
  // Four characters here, against three for the department inside the item key; the two are
  // separate fields.
  s.Department = in.Text(40, 4);
  s.Class = in.Text(44, 4);
  s.SubClass = in.Text(48, 4);
  for (std::size_t k = 0; k < s.Categories.size(); ++k) s.Categories[k] = in.Text(52 + 10 * k, 10);
  // Quantity and price alternate, 16 bytes a break: the first pair is at 102 and 110, the fifth at
  // 166 and 174, ending at 181.
  for (std::size_t k = 0; k < s.Breaks.size(); ++k) s.Breaks[k] = {in.Double(102 + 16 * k), in.Double(110 + 16 * k)};
  s.CityTax = in.Char(182);
  s.CountyTax = in.Char(183);
  s.StateTax = in.Char(184);
  s.PrintExtended = in.Char(185);
  s.SpecificUnit = in.Char(186);
  s.Tail = in.Text(187, 14);
  return s;
}

std::string EncodeSupplementalItem(const SupplementalItem& s) {
  Writer out(kSupplementalItemLength);
  out.Text(1, s.ItemKey, kItemKeyLength);
  out.Text(20, s.Description, 20);
  out.Text(40, s.Department, 4);
  out.Text(44, s.Class, 4);
  out.Text(48, s.SubClass, 4);
  for (std::size_t k = 0; k < s.Categories.size(); ++k) out.Text(52 + 10 * k, s.Categories[k], 10);
  // Unlike the costing layers, each break is stored whole, its price directly after its quantity.
  for (std::size_t k = 0; k < s.Breaks.size(); ++k) {
    out.Double(102 + 16 * k, s.Breaks[k].Quantity);
    out.Double(110 + 16 * k, s.Breaks[k].Price);
  }
  out.Char(182, s.CityTax);
  out.Char(183, s.CountyTax);
  out.Char(184, s.StateTax);
  out.Char(185, s.PrintExtended);
  out.Char(186, s.SpecificUnit);
  out.Text(187, s.Tail, 14);
  return out.Done();
}

SupplementalItem NewSupplementalItem(const ItemMaster& item) {
  SupplementalItem s;
  // The supplement gets the master's full 19-character key, which is what ties the two records
  // together.
  s.ItemKey = item.Key1();
  s.Description = Padded(item.Description, 20);
  // The members start as empty strings; setting them to blanks gives them their full stored width
  // before any encoding.
  s.Department = s.Class = s.SubClass = std::string(4, ' ');
  for (std::string& c : s.Categories) c = std::string(10, ' ');
  s.Breaks[0].Quantity = 1;
  s.PrintExtended = item.ExtendedDescription;
  // Derived once, from the costing method at this moment; a later change to the master does not
  // reach this copy.
  s.SpecificUnit = item.CostingMethod == costing::kSpecificUnit ? 'Y' : 'N';
  return s;
}

}  // namespace shared
