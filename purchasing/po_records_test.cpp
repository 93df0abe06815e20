/*
 * Checks purchase-order records at two levels. Random bytes must survive decoding and encoding,
 * and known field values must appear at fixed offsets. The last test leaves encoding aside and
 * compares the on-order figures of header and line structs with amounts worked out by hand.
 */
#include "purchasing/po_records.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/random_record_test_util.h"
#include "runtime/value_codec.h"

namespace purchasing {
namespace {

using runtime::testing::RandomRecord;

// Starting from bytes instead of a struct means that a byte range which no field carries shows up
// as a difference.
TEST(PORecords, HeadersLinesAndSerialsComeBackByteForByte) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const std::string h = RandomRecord(kPOHeaderLength, seed);
    EXPECT_EQ(EncodePOHeader(DecodePOHeader(h)), h) << seed;
    const std::string l = RandomRecord(kPOLineLength, seed);
    EXPECT_EQ(EncodePOLine(DecodePOLine(l)), l) << seed;
    const std::string s = RandomRecord(kPOSerialLength, seed);
    EXPECT_EQ(EncodePOSerial(DecodePOSerial(s)), s) << seed;
  }
}

TEST(PORecords, FieldsSitAtTheirPositions) {
  POHeader h;
  h.Number = PONumber("1003");
  h.VendorId = "BRIGHT";
  h.AmountUnsettled = 2.5;
  h.CostDescriptions[3] = "DUTY";
  h.CostsPosted[3] = 1;
  const std::string r = EncodePOHeader(h);
  // The number is right-aligned in six characters, so the four digits get two leading blanks.
  EXPECT_EQ(r.substr(0, 6), "  1003");
  EXPECT_EQ(r.substr(6, 2), runtime::MKI(kNoDate));
  EXPECT_EQ(r.substr(8, 3), "RN ");
  EXPECT_EQ(r.substr(11, 6), "BRIGHT");
  // 2.5 is the double 0x4004000000000000, stored low byte first. The explicit length 8 is needed
  // because the literal begins with zero bytes.
  EXPECT_EQ(r.substr(281, 8), std::string("\x00\x00\x00\x00\x00\x00\x04\x40", 8));
  // The index counts from 0: 289 + 3 * 10 = 319.
  EXPECT_EQ(r.substr(319, 10), "DUTY      ");
  EXPECT_EQ(r.substr(417, 8), std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8));

  POLine l;
  l.State = line_state::kReceived;
  l.Number = h.Number;
  l.Item = "PELEBULB-60W";
  l.Ratio = 12;
  l.QuantityPosted = 2.5;
  l.Comment = "rush";
  const std::string b = EncodePOLine(l);
  EXPECT_EQ(b.substr(0, 8), "I  1003O");
  // Key 1 puts the number before the state letter and key 2 the letter before the number.
  EXPECT_EQ(l.Key1(), "  1003I");
  EXPECT_EQ(l.Key2(), "I  1003");
  EXPECT_EQ(l.Key3(), "PELEBULB-60W       ");
  EXPECT_EQ(b.substr(72, 4), std::string("\x00\x00\x40\x41", 4));
  EXPECT_EQ(b.substr(132, 8), std::string("\x00\x00\x00\x00\x00\x00\x04\x40", 8));
  EXPECT_EQ(b.substr(140, 20), "rush                ");
}

// What an order keeps on order for its vendor and a line for its item,
// through an order's life.
TEST(PORecords, OpenValuesThroughAnOrdersLife) {
  const struct {
    const char* when;
    char status;
    double ordered, received, back_ordered, unsettled;
    double open, vendor;
  } cases[] = {
      {"new", 'N', 100, 0, 0, 0, 100, 100},
      {"partly received", 'O', 100, 40, 60, 40, 60, 100},
      {"received, not yet invoiced", 'O', 100, 100, 0, 100, 0, 100},
      {"cancelled with goods to invoice", 'V', 100, 40, 60, 40, 60, 40},
      {"closed and invoiced", 'C', 100, 100, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    POHeader h;
    h.Status = c.status;
    h.AmountOrdered = c.ordered;
    h.AmountReceived = c.received;
    h.AmountBackOrdered = c.back_ordered;
    h.AmountUnsettled = c.unsettled;
    // Open value fits ordered less received: 100 - 40 = 60. The vendor figure adds the unsettled
    // 40 to make 100, but a cancelled order keeps only the 40.
    EXPECT_EQ(h.OpenValue(), c.open) << c.when;
    EXPECT_EQ(h.VendorOnOrder(), c.vendor) << c.when;
  }
  POLine l;
  l.Stocked = 'Y';
  l.Ratio = 12;
  l.QuantityOrdered = 5;
  l.QuantityReceived = 2;
  l.QuantityPosted = 1;
  // Three units are still to come and one is posted: (5 - 2 + 1) * 12 = 48. With false only the
  // posted unit counts, 1 * 12.
  EXPECT_EQ(l.ItemOnOrder(true), 48);
  EXPECT_EQ(l.ItemOnOrder(false), 12) << "the received units waiting for the update";
  l.State = line_state::kPosted;
  EXPECT_EQ(l.ItemOnOrder(true), 0) << "a history copy holds nothing on order";
  l.State = line_state::kOpen;
  l.Stocked = 'N';
  EXPECT_EQ(l.ItemOnOrder(true), 0);
}

}  // namespace
}  // namespace purchasing
