/*
 * Pins the inventory record layouts down to single bytes, so that a change which moves a field,
 * alters its number format or breaks a key fails here. A random round trip first shows that
 * decoding loses nothing. The later tests fill a struct by hand, encode it and compare the text
 * and little-endian numbers with literals. Others cover the quantity sums, the values of a new
 * supplement and records shorter than their layout. The tests share no state and can run in any
 * order.
 */
#include "shared/in_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/random_record_test_util.h"

namespace shared {
namespace {

// The bytes at 1-based `position` as hex pairs.
std::string Hex(const std::string& record, std::size_t position, std::size_t length) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    // The cast keeps bytes from 80 hex up from turning negative and indexing before `digits`. `at`
    // throws on a record that is too short, so the test fails instead of reading past the end.
    const auto b = static_cast<unsigned char>(record.at(position - 1 + i));
    if (i > 0) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

using runtime::testing::RandomRecord;

// Every byte of every layout survives a decode and encode, whatever the
// bytes (numbers with any bits, positions the programs never read).
TEST(InventoryRecords, EveryLayoutGivesItsRecordBackByteForByte) {
  struct Case {
    const char* file;
    std::size_t length;
    std::string (*round_trip)(const std::string&);
  };
  // The lambdas capture nothing, which is what lets them convert to the plain function pointer in
  // `Case`.
  const Case cases[] = {
      {"options", kInventoryOptionsLength, [](const std::string& r) { return EncodeInventoryOptions(DecodeInventoryOptions(r)); }},
      {"item master", kItemMasterLength, [](const std::string& r) { return EncodeItemMaster(DecodeItemMaster(r)); }},
      {"costing", kCostingRecordLength, [](const std::string& r) { return EncodeCostingRecord(DecodeCostingRecord(r)); }},
      {"units available", kSpecificUnitLength, [](const std::string& r) { return EncodeSpecificUnit(DecodeSpecificUnit(r)); }},
      {"transaction", kTransactionLength, [](const std::string& r) { return EncodeTransaction(DecodeTransaction(r)); }},
      {"extended description", kExtendedDescriptionLength,
       [](const std::string& r) { return EncodeExtendedDescription(DecodeExtendedDescription(r)); }},
      {"supplement", kSupplementalItemLength, [](const std::string& r) { return EncodeSupplementalItem(DecodeSupplementalItem(r)); }},
  };
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      const std::string record = RandomRecord(c.length, seed);
      const std::string again = c.round_trip(record);
      // The length is asserted first and ends the test, since a byte comparison of records of
      // different size would say little.
      ASSERT_EQ(again.size(), c.length) << c.file;
      EXPECT_EQ(again, record) << c.file << " seed " << seed;
    }
  }
}

// Byte checks against Python's struct ('<f', '<d', '<h') at the layout's
// positions.
TEST(InventoryRecords, ItemMasterFieldsSitAtTheirPositions) {
  ItemMaster m;
  m.ItemType = 'P';
  m.Department = "PAP";
  m.ItemNumber = "COPY-PAPER";
  m.Description = "Copy paper, ream";
  m.ReceivingUnit = "CASE";
  m.SellingUnit = "REAM";
  m.ConversionFactor = 12;
  m.VendorId = "DELTAP";
  m.CostingMethod = costing::kAverage;
  m.CurrentCost = 3.75;
  m.ReorderQuantity = 25;
  // The date is stored as a signed 16-bit number. `kNoDate` has to come out as 00 80 below, which
  // read little-endian is 8000 hex, or -32768.
  m.ReorderReportDate = kNoDate;
  m.Period.Received = 6;
  // 0.1 has no exact binary form, so CD CC CC 3D also shows that the value is stored in single
  // precision.
  m.UnitsOnOrder = 0.1f;
  const std::string r = EncodeItemMaster(m);
  ASSERT_EQ(r.size(), 296u);
  // The key is 1 + 3 + 15 characters; the ten of COPY-PAPER are filled with five blanks. `substr`
  // counts from 0 while `Hex` counts from 1, so offset 49 below is position 50.
  EXPECT_EQ(r.substr(0, 19), "PPAPCOPY-PAPER     ");
  EXPECT_EQ(r.substr(49, 8), "CASEREAM");
  EXPECT_EQ(Hex(r, 58, 4), "00 00 40 41");
  EXPECT_EQ(r.substr(61, 6), "DELTAP");
  EXPECT_EQ(r[78], 'A');
  EXPECT_EQ(Hex(r, 81, 8), "00 00 00 00 00 00 0E 40");
  EXPECT_EQ(Hex(r, 133, 4), "00 00 C8 41");
  EXPECT_EQ(Hex(r, 137, 2), "00 80");
  EXPECT_EQ(Hex(r, 163, 4), "00 00 C0 40");
  EXPECT_EQ(Hex(r, 272, 4), "CD CC CC 3D");
  EXPECT_EQ(m.Key1(), "PPAPCOPY-PAPER     ");
  EXPECT_EQ(m.Key2(), "DELTAP");
  EXPECT_EQ(m.Key3(), "PPAP");
}

TEST(InventoryRecords, OnHandAndAvailableFromThePeriodFigures) {
  ItemMaster m;
  m.BeginningQuantity = 5;
  m.Period = {.Sold = 4, .Received = 7, .Returned = 1, .Adjusted = -2, .Components = 1};
  // 5 at the beginning - 4 sold + 7 received + 1 returned - 2 adjusted - 1 used as component = 6.
  EXPECT_EQ(m.QuantityOnHand(), 6);
  m.UnitsPending = 2.5f;
  EXPECT_EQ(m.UnitsAvailable(), 3.5);
  m.Year = {.Sold = 100, .Received = 100, .Returned = 0, .Adjusted = 0, .Components = 0};
  EXPECT_EQ(m.QuantityOnHand(), 6) << "the year's figures are not the period's";
}

TEST(InventoryRecords, CostingLayerKSitsAtItsOffsets) {
  CostingRecord c;
  c.Department = "ELE";
  c.ItemNumber = "WIRE-12GA";
  c.Method = costing::kLIFO;
  // The layers are stored as four parallel arrays, not one after the other: 12 dates of 2 bytes
  // from position 20, 12 quantities of 4 from 44, 12 costs of 8 from 92 and 12 flags from 188,
  // which ends at 199. Filling the first and last layer checks both ends of every array.
  c.Layers[0] = {27834, 10, 2.5, 'N'};
  c.Layers[11] = {27834, 6, 19.95, 'Y'};
  const std::string r = EncodeCostingRecord(c);
  ASSERT_EQ(r.size(), 199u);
  EXPECT_EQ(c.Key1(), "ELEWIRE-12GA      L");
  EXPECT_EQ(r.substr(0, 19), c.Key1());
  // 27834 is 6CBA hex, stored low byte first.
  EXPECT_EQ(Hex(r, 20, 2), "BA 6C");
  EXPECT_EQ(Hex(r, 22, 2), "00 80") << "layer 2 empty";
  EXPECT_EQ(Hex(r, 20 + 2 * 11, 2), "BA 6C");
  EXPECT_EQ(Hex(r, 44 + 4 * 11, 4), "00 00 C0 40");
  EXPECT_EQ(Hex(r, 92, 8), "00 00 00 00 00 00 04 40");
  EXPECT_EQ(Hex(r, 92 + 8 * 11, 8), "33 33 33 33 33 F3 33 40");
  EXPECT_EQ(r.substr(187, 12), "NNNNNNNNNNNY");
  // The used layers have ten empty ones between them, so a count that stopped at the first gap
  // would give 1.
  EXPECT_EQ(c.UsedLayers(), 2);
  EXPECT_TRUE(DecodeCostingRecord(r).Layers[5].Empty());
}

TEST(InventoryRecords, ANewSupplementFollowsTheRecipeByteForByte) {
  ItemMaster m;
  m.ItemType = 'P';
  m.Department = "ELE";
  m.ItemNumber = "METER-DMM";
  m.Description = "Digital multimeter";
  m.ExtendedDescription = 'Y';
  m.CostingMethod = costing::kSpecificUnit;
  const std::string r = EncodeSupplementalItem(NewSupplementalItem(m));
  ASSERT_EQ(r.size(), 200u);
  // 19 key + 20 short description + 62 blanks puts the double 1.0 at position 102; 72 zero bytes,
  // three zero digits, two flags and 14 blanks then make up 200. The explicit length 8 is needed
  // because the literal starts with a NUL, which would otherwise end the string at once.
  const std::string expected = "PELEMETER-DMM      " + std::string("Digital multimeter  ") + std::string(62, ' ') +
                               std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8) + std::string(72, '\0') + "000" +
                               "Y" + "Y" + std::string(14, ' ');
  EXPECT_EQ(r, expected);
  EXPECT_EQ(Hex(r, 102, 8), "00 00 00 00 00 00 F0 3F");

  m.CostingMethod = costing::kFIFO;
  m.ExtendedDescription = 'N';
  const SupplementalItem s = NewSupplementalItem(m);
  EXPECT_EQ(s.PrintExtended, 'N');
  EXPECT_EQ(s.SpecificUnit, 'N');
  EXPECT_EQ(s.Key2(), "Digital multimeter  ");
  EXPECT_EQ(s.Key3(), "METER-DMM      ");
}

TEST(InventoryRecords, TransactionKeysAndTheReceiptRecord) {
  InventoryTransaction t;
  t.ItemType = 'P';
  t.Department = "HDW";
  t.ItemNumber = "HAMMER-16OZ";
  t.GenerationCode = "01";
  t.Date = 27834;
  t.Code = std::string(kReceiptTransaction);
  t.Quantity = 6;
  t.UnitCost = 2.5;
  const std::string r = EncodeTransaction(t);
  ASSERT_EQ(r.size(), 46u);
  EXPECT_EQ(r.substr(0, 21), "PHDWHAMMER-16OZ    01");
  EXPECT_EQ(Hex(r, 22, 2), "BA 6C");
  EXPECT_EQ(r.substr(23, 3), "RCP");
  EXPECT_EQ(Hex(r, 27, 4), "00 00 C0 40");
  // The field between quantity and unit cost is not set above and has to encode as zero.
  EXPECT_EQ(Hex(r, 31, 8), "00 00 00 00 00 00 00 00");
  EXPECT_EQ(Hex(r, 39, 8), "00 00 00 00 00 00 04 40");
  // The same parts in two orders: key 1 leads with type and department, key 2 with the generation
  // code.
  EXPECT_EQ(t.Key1(), "PHDW01");
  EXPECT_EQ(t.Key2(), "01PHDW");
  EXPECT_EQ(t.Key3(), "01");
}

TEST(InventoryRecords, ShortRecordsReadAsBlanksAndZeros) {
  // Four bytes hold just the type and the department. Text beyond the end decodes to blanks of
  // full field width and numbers to 0.
  const ItemMaster m = DecodeItemMaster("PHDW");
  EXPECT_EQ(m.Department, "HDW");
  EXPECT_EQ(m.ItemNumber, std::string(15, ' '));
  EXPECT_EQ(m.CurrentCost, 0);
  EXPECT_EQ(m.UnitsOnOrder, 0);
  const SpecificUnit u = DecodeSpecificUnit("PELEMETER-DMM      SN-1001");
  EXPECT_EQ(u.SerialNumber, SerialNumberKey("SN-1001"));
  EXPECT_EQ(u.UnitCost, 0);
  EXPECT_EQ(u.Status, ' ');
  // Both fields go in short and come back at full width. Lines count from 1 and are 40 wide: 12
  // characters of text and 28 blanks.
  const ExtendedDescription d = DecodeExtendedDescription(EncodeExtendedDescription({"PELEMETER-DMM", "Auto-ranging"}));
  EXPECT_EQ(d.ItemKey, "PELEMETER-DMM      ");
  EXPECT_EQ(d.Line(1), "Auto-ranging" + std::string(28, ' '));
  EXPECT_EQ(d.Line(4), std::string(40, ' '));
}

}  // namespace
}  // namespace shared
