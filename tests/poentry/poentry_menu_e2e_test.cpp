// PO entry from MENU.RTM on the demo: hta starts the menu, the key script
// picks company 01's PO module and "Enter/Change Purchase Orders", and the
// user adds order 1008 for ACME01; the company's files are read back after
// the session.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "purchasing/po_entry_files.h"
#include "purchasing/pocommon.h"
#include "runtime/file_table.h"
#include "runtime/record_bytes.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/in_records.h"
#include "tests/support/ap_demo.h"
#include "tests/support/po_entry_files.h"
#include "tests/support/po_invariants.h"

namespace {

using namespace purchasing;

// Company 01, run date 03/15/26, module PO (the seventh), task A, then the
// function menu's A.
std::string ToAdd() { return "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}AA"; }

// The 13 header fields and ACCEPT taken as proposed.
std::string HeaderAsProposed() {
  std::string keys;
  for (int f = 0; f < 13; ++f) keys += "{Enter}";
  return keys + "{Enter}";
}

class POEntryFromTheMenu : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM"}; }
  // Whatever the scenario did, the company's orders, vendors and items
  // still agree.
  void TearDown() override {
    EXPECT_EQ(suite_test::PurchasingInvariantProblems(dir_), "");
    APDemoTest::TearDown();
  }

  struct Files {
    POHeader header;
    std::vector<std::string> header_keys2, lines;
    double acme_on_order = 0;
    float hammer_on_order = 0;
    std::int32_t next = 0;
    std::size_t modified = 0, order_lines = 0, cancelled = 0, closed = 0;
    std::vector<std::string> open_lines, cancelled_lines, received_lines;
    float tape_on_order = 0;
    double bright_on_order = 0;
    float bulb_on_order = 0;
  };
  Files Read(const std::string& number = "1008") {
    runtime::RunTimeShareBlock rt;
    POState po(rt);
    Files f;
    EXPECT_EQ(suite_test::OpenPOEntryFiles(dir_, po), "");
    auto record = [&](int slot, const std::string& k) {
      runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
      rt.Files.FileSlot = static_cast<std::int16_t>(slot);
      s.SlotKeyNumber = 1;
      s.SlotKey = k;
      rt.Files.IsamOpCode = 1;
      runtime::IsamOperation(rt);
      if (rt.StatusWord != 0) return std::string();
      runtime::RecordRead(rt);
      return s.SlotRecord;
    };
    f.header = DecodePOHeader(record(po_slot::kHeaders, PONumber(number)));
    f.modified = suite_test::KeysUnder(rt, po_slot::kHeaders, 3, "M").size();
    f.order_lines = suite_test::KeysUnder(rt, po_slot::kLines, 1, PONumber(number)).size();
    f.bright_on_order = runtime::RecordReader(record(po_slot::kVendors, "BRIGHT")).Double(269);
    f.bulb_on_order =
        shared::DecodeItemMaster(record(po_slot::kItems, runtime::PaddedText("PELEBULB-60W", 19))).UnitsOnOrder;
    f.header_keys2 = suite_test::KeysUnder(rt, po_slot::kHeaders, 2, "ACME01");
    f.lines = suite_test::KeysUnder(rt, po_slot::kLines, 3, "P");
    f.acme_on_order = runtime::RecordReader(record(po_slot::kVendors, "ACME01")).Double(269);
    f.hammer_on_order =
        shared::DecodeItemMaster(record(po_slot::kItems, runtime::PaddedText("PHDWHAMMER-16OZ", 19))).UnitsOnOrder;
    f.next = ReadOrderNumbering(record(po_slot::kOptions, "PO")).next;
    f.cancelled = suite_test::KeysUnder(rt, po_slot::kHeaders, 3, "V").size();
    f.closed = suite_test::KeysUnder(rt, po_slot::kHeaders, 3, "C").size();
    f.open_lines = suite_test::KeysUnder(rt, po_slot::kLines, 1, PONumber(number) + "O");
    f.cancelled_lines = suite_test::KeysUnder(rt, po_slot::kLines, 1, PONumber(number) + "Z");
    f.received_lines = suite_test::KeysUnder(rt, po_slot::kLines, 1, PONumber(number) + "I");
    f.tape_on_order =
        shared::DecodeItemMaster(record(po_slot::kItems, runtime::PaddedText("PHDWTAPE-25FT", 19))).UnitsOnOrder;
    runtime::CloseFiles(rt);
    return f;
  }
};

TEST_F(POEntryFromTheMenu, Order1008ForACME01WithAStockedAndANonStockLine) {
  const Files before = Read();
  ASSERT_EQ(before.next, 1008);
  std::string keys = ToAdd() + "ACME01{Enter}{Enter}" + HeaderAsProposed();
  // A stocked line: 3 hammers at 1.005.
  keys += "P{Enter}HDWHAMMER-16OZ{Enter}{Enter}{Enter}3{Enter}1.005{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
  // A non-stock line: 2 chair mats at 25.00, not added to the item master.
  keys += "P{Enter}OFFCHAIR-MAT{Enter}N{Enter}{Enter}CHAIR MAT{Enter}CM-1{Enter}2{Enter}25{Enter}{Enter}{Enter}{Enter}{Enter}"
          "{Enter}";
  // Adding ends; FREIGHT 25.00 on the cost screen; the next order (1009)
  // is left at its vendor, the function menu closed, the PO menu left.
  keys += "{F10}Y{Enter}FREIGHT{Enter}25{Enter}{F10}{Enter}{Esc}{F10}{Esc}{F10}";
  ASSERT_EQ(Hta(keys), 0) << stderr_;
  const Files after = Read();
  EXPECT_EQ(after.header.Number, "  1008") << suite_test::ScreenWords(snapshots_);
  EXPECT_EQ(after.header.VendorId, "ACME01");
  EXPECT_EQ(after.header.Status, 'N');
  EXPECT_DOUBLE_EQ(after.header.AmountOrdered, 3.01 + 50.00);
  EXPECT_EQ(after.header_keys2.size(), before.header_keys2.size() + 1);
  EXPECT_EQ(after.lines.size(), before.lines.size() + 2);
  EXPECT_DOUBLE_EQ(after.acme_on_order, before.acme_on_order + 3 * 1.005 + 50.00);
  EXPECT_FLOAT_EQ(after.hammer_on_order, before.hammer_on_order + 3);
  EXPECT_EQ(after.next, 1009) << "1009 was taken and given back";
  EXPECT_EQ(after.header.CostDescriptions[0], "FREIGHT   ");
  EXPECT_DOUBLE_EQ(after.header.CostAmounts[0], 25.00);
}

TEST_F(POEntryFromTheMenu, ALineAddedToPrintedOrder1002MarksItModified) {
  const Files before = Read("1002");
  ASSERT_EQ(before.header.PrintMark, 'P');
  std::string keys = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}AE";
  keys += "1002{Enter}{Enter}" + HeaderAsProposed() + "{F6}";
  keys += "P{Enter}ELEBULB-60W{Enter}{Enter}{Enter}4{Enter}2.40{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
  keys += "{F10}{Enter}{Esc}{F10}{Esc}{F10}";
  ASSERT_EQ(Hta(keys), 0) << stderr_;
  const Files after = Read("1002");
  EXPECT_EQ(after.header.Status, 'M') << suite_test::ScreenWords(snapshots_);
  EXPECT_EQ(after.header.PrintMark, 'N');
  EXPECT_EQ(after.modified, before.modified + 1) << "key 3 moved from N to M";
  EXPECT_EQ(after.order_lines, before.order_lines + 1);
  EXPECT_DOUBLE_EQ(after.header.AmountOrdered, before.header.AmountOrdered + 9.60);
  EXPECT_DOUBLE_EQ(after.bright_on_order, before.bright_on_order + 4 * 2.40);
  EXPECT_FLOAT_EQ(after.bulb_on_order, before.bulb_on_order + 4);
}

// Company 01, run date 03/15/26, module PO, task A: the function menu.
std::string ToFunctions() { return "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}A"; }

TEST_F(POEntryFromTheMenu, Cancelling1001KeepsZCopiesAndTakesBackWhatWasOnOrder) {
  const Files before = Read("1001");
  ASSERT_EQ(before.open_lines.size(), 3u);
  // The cancel question answered yes; the next number field left.
  ASSERT_EQ(Hta(ToFunctions() + "X1001{Enter}Y{Enter}{Esc}{F10}{Esc}{F10}"), 0) << stderr_;
  const Files after = Read("1001");
  EXPECT_EQ(after.header.Status, 'V') << suite_test::ScreenWords(snapshots_);
  EXPECT_EQ(after.cancelled, before.cancelled + 1) << "key 3 follows the status";
  EXPECT_TRUE(after.open_lines.empty());
  EXPECT_EQ(after.cancelled_lines.size(), 3u);
  // 6 hammers at 8.50, 10 tapes at 6.25 and the non-stock organizer: the
  // order's 143.40 leaves ACME01's amount on order, never below 0.
  EXPECT_DOUBLE_EQ(after.acme_on_order, std::max(0.0, before.acme_on_order - 143.40));
  EXPECT_FLOAT_EQ(after.hammer_on_order, std::max(0.0f, before.hammer_on_order - 6));
  EXPECT_FLOAT_EQ(after.tape_on_order, std::max(0.0f, before.tape_on_order - 10));
}

// The line fields of an edit: description, vendor item number, quantity
// `q`, unit cost, units, ratio, comment, ACCEPT.
std::string LineWithQuantity(const std::string& q) {
  return "{Enter}{Enter}" + q + "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
}

// After the lines: the listing left, no miscellaneous costs, the next
// number field, the function menu, the PO menu and MENU.RTM left.
const char* kLinesDone = "{F10}{Enter}{Esc}{F10}{Esc}{F10}";

TEST_F(POEntryFromTheMenu, EditingALineMovesTheOrderTheVendorAndTheItemByTheDifference) {
  const Files before = Read("1001");
  // Line 2, the tapes: 10 at 6.25 become 12.
  ASSERT_EQ(Hta(ToFunctions() + "E1001{Enter}{Enter}" + HeaderAsProposed() + "{F7}2{Enter}" + LineWithQuantity("12") +
                kLinesDone),
            0)
      << stderr_;
  const Files after = Read("1001");
  EXPECT_DOUBLE_EQ(after.header.AmountOrdered, before.header.AmountOrdered + 2 * 6.25)
      << suite_test::ScreenWords(snapshots_);
  EXPECT_DOUBLE_EQ(after.acme_on_order, before.acme_on_order + 2 * 6.25);
  EXPECT_FLOAT_EQ(after.tape_on_order, before.tape_on_order + 2);
  EXPECT_FLOAT_EQ(after.hammer_on_order, before.hammer_on_order);
  EXPECT_EQ(after.open_lines.size(), 3u);
}

TEST_F(POEntryFromTheMenu, DeletingAllLinesOf1001TakesBackItsOpenValue) {
  const Files before = Read("1001");
  // "A" at the line number, the warning answered yes: the lines section
  // ends by itself.
  ASSERT_EQ(Hta(ToFunctions() + "E1001{Enter}{Enter}" + HeaderAsProposed() + "{F8}A{Enter}{Enter}" +
                "{Enter}{Esc}{F10}{Esc}{F10}"),
            0)
      << stderr_;
  const Files after = Read("1001");
  EXPECT_TRUE(after.open_lines.empty()) << suite_test::ScreenWords(snapshots_);
  EXPECT_DOUBLE_EQ(after.header.AmountOrdered, 0);
  EXPECT_DOUBLE_EQ(after.acme_on_order, std::max(0.0, before.acme_on_order - 143.40));
  EXPECT_FLOAT_EQ(after.hammer_on_order, std::max(0.0f, before.hammer_on_order - 6));
  EXPECT_FLOAT_EQ(after.tape_on_order, std::max(0.0f, before.tape_on_order - 10));
  EXPECT_TRUE(after.cancelled_lines.empty()) << "a deletion keeps no copies";
}

// The paper of order 1003 was received and waits for the inventory update:
// neither an edit nor a deletion may touch it.
TEST_F(POEntryFromTheMenu, AReceivedLineCannotBeEditedOrDeleted) {
  for (const std::string action : {"{F7}1{Enter}", "{F8}1{Enter}{Enter}"}) {
    const Files before = Read("1003");
    Hta(ToFunctions() + "E1003{Enter}{Enter}" + HeaderAsProposed() + action);
    const Files after = Read("1003");
    EXPECT_NE(suite_test::ScreenWords(snapshots_).find("It cannot be changed or deleted"), std::string::npos) << action;
    EXPECT_EQ(after.received_lines.size(), 1u) << action;
    EXPECT_DOUBLE_EQ(after.header.AmountOrdered, before.header.AmountOrdered) << action;
  }
}

// Freight of 25.00 on order 1001 through the cost screen (its listing
// left at once), and a cost of order 1004 lowered below the 18.50 its
// receipt applied, which is refused and leaves the order as it was.
TEST_F(POEntryFromTheMenu, MiscellaneousCostsAreKeptAndMayNotFallBelowWhatWasApplied) {
  ASSERT_EQ(Hta(ToFunctions() + "E1001{Enter}{Enter}" + HeaderAsProposed() +
                "{F10}Y{Enter}FREIGHT{Enter}25{Enter}{F10}{Enter}{Esc}{F10}{Esc}{F10}"),
            0)
      << stderr_;
  const Files freight = Read("1001");
  EXPECT_EQ(freight.header.CostDescriptions[0], "FREIGHT   ") << suite_test::ScreenWords(snapshots_);
  EXPECT_DOUBLE_EQ(freight.header.CostAmounts[0], 25.00);

  const Files before = Read("1004");
  ASSERT_DOUBLE_EQ(before.header.CostsApplied[0], 18.50);
  Hta(ToFunctions() + "E1004{Enter}{Enter}" + HeaderAsProposed() + "{F10}Y{Enter}{Enter}10{Enter}{F10}");
  EXPECT_NE(suite_test::ScreenWords(snapshots_).find("may not be less than what receipts have applied"),
            std::string::npos);
  EXPECT_DOUBLE_EQ(Read("1004").header.CostAmounts[0], before.header.CostAmounts[0]);
}

// F6 at the order date of new order 1008 for BRIGHT: the bulbs (level
// 10, quantity 25, 4 on hand and 6 on order: 19) and the 3-way switches
// (6 on hand, level 8: 12) are ordered, the wire and the multimeters have
// stock enough; no review, so the add function starts again and its next
// number is left.
TEST_F(POEntryFromTheMenu, AnAutomaticOrderForBRIGHTTakesItsTwoItemsAtTheirReorderLevel) {
  const Files before = Read("1008");
  ASSERT_EQ(Hta(ToFunctions() + "ABRIGHT{Enter}{F6}{Enter}N{Enter}{Esc}{F10}{Esc}{F10}"), 0) << stderr_;
  const Files after = Read("1008");
  EXPECT_EQ(after.header.VendorId, "BRIGHT") << suite_test::ScreenWords(snapshots_);
  EXPECT_EQ(after.header.Status, 'N');
  EXPECT_EQ(after.open_lines.size(), 2u);
  EXPECT_DOUBLE_EQ(after.header.AmountOrdered, 19 * 2.40 + 12 * 4.50);
  EXPECT_DOUBLE_EQ(after.bright_on_order, before.bright_on_order + 19 * 2.40 + 12 * 4.50)
      << "the vendor's amount on order counts the automatic lines";
  EXPECT_FLOAT_EQ(after.bulb_on_order, before.bulb_on_order + 19);
}

// The record of company 01's PO entry slot `slot` under key 1 `key`, empty
// when there is none.
std::string RecordOf(const std::filesystem::path& dir, int slot, const std::string& key) {
  runtime::RunTimeShareBlock rt;
  POState po(rt);
  EXPECT_EQ(suite_test::OpenPOEntryFiles(dir, po), "");
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  s.SlotKeyNumber = 1;
  s.SlotKey = key;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  std::string record;
  if (rt.StatusWord == 0) {
    runtime::RecordRead(rt);
    record = s.SlotRecord;
  }
  runtime::CloseFiles(rt);
  return record;
}

// A vendor record of company 01 by id, empty when there is none.
std::string VendorRecord(const std::filesystem::path& dir, const std::string& id) {
  return RecordOf(dir, po_slot::kVendors, id);
}

// A vendor id the vendor file does not hold, added from the vendor field
// of a new order: with ACCEPT the vendor is written at the file's 277
// characters with its account padded to the company's six digits; F8 at
// ACCEPT leaves no record.
TEST_F(POEntryFromTheMenu, AVendorAddedDuringEntryIsKeptOnlyWhenAccepted) {
  // Name, three address lines, postal code, telephone, contact, account
  // "6100" (two digits short: Office Supplies, 610000, in the chart), then
  // the two flags, the federal id and the four amounts as proposed.
  std::string dialog = "{Enter}NEW VENDOR{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}6100{Enter}";
  // The 1099 type and box are passed over: the vendor is no 1099 vendor.
  for (int f = 0; f < 7; ++f) dialog += "{Enter}";
  // Undone with F8 at ACCEPT; then the same id accepted. The order date is
  // left, the next number's vendor field too.
  ASSERT_EQ(Hta(ToFunctions() + "ANEWV01{Enter}" + dialog + "{F8}{Esc}{F10}{Esc}{F10}"), 0) << stderr_;
  EXPECT_EQ(VendorRecord(dir_, "NEWV01"), "") << suite_test::ScreenWords(snapshots_);
  ASSERT_EQ(Hta(ToFunctions() + "ANEWV01{Enter}" + dialog + "{Enter}{Esc}{Esc}{F10}{Esc}{F10}"), 0) << stderr_;
  const std::string v = VendorRecord(dir_, "NEWV01");
  ASSERT_EQ(v.size(), 277u) << suite_test::ScreenWords(snapshots_);
  EXPECT_EQ(v.substr(6, 10), "NEW VENDOR");
  EXPECT_EQ(v.substr(245, 6), "610000");
  EXPECT_DOUBLE_EQ(runtime::RecordReader(v).Double(269), 0);
}

// DELTAP's copy paper is received in cases of 12 reams and counted in
// reams: with 10 reams on hand, the 60 of the open order on order, level
// 80 and reorder quantity 180, the automatic order takes the 120 reams
// still wanted as 10 cases at 12 x 3.75 a case, and the paper's quantity
// on order grows by the 120 reams, not by 120 cases.
TEST_F(POEntryFromTheMenu, AnAutomaticOrderOrdersCasesOfAnItemCountedInReams) {
  {
    runtime::RunTimeShareBlock rt;
    POState po(rt);
    ASSERT_EQ(suite_test::OpenPOEntryFiles(dir_, po), "");
    runtime::FileSlotEntry& s = rt.Files.slots[po_slot::kItems];
    rt.Files.FileSlot = po_slot::kItems;
    s.SlotKeyNumber = 1;
    s.SlotKey = runtime::PaddedText("PPAPCOPY-PAPER", 19);
    rt.Files.IsamOpCode = 1;
    runtime::IsamOperation(rt);
    ASSERT_EQ(rt.StatusWord, 0);
    runtime::RecordRead(rt);
    shared::ItemMaster m = shared::DecodeItemMaster(s.SlotRecord);
    ASSERT_EQ(m.ConversionFactor, 12);
    m.BeginningQuantity = 10;
    m.Period = {};
    m.UnitsPending = 0;
    ASSERT_FLOAT_EQ(m.UnitsOnOrder, 60);
    m.ReorderLevel = 80;
    m.ReorderQuantity = 180;
    runtime::RecordWriteAt(rt, s.SlotHandle, s.SlotRecordPos, shared::EncodeItemMaster(m));
    ASSERT_EQ(rt.StatusWord, 0);
    runtime::CloseFiles(rt);
  }
  const double deltap_before = runtime::RecordReader(VendorRecord(dir_, "DELTAP")).Double(269);
  ASSERT_EQ(Hta(ToFunctions() + "ADELTAP{Enter}{F6}{Enter}N{Enter}{Esc}{F10}{Esc}{F10}"), 0) << stderr_;
  const Files after = Read("1008");
  ASSERT_EQ(after.open_lines.size(), 1u) << suite_test::ScreenWords(snapshots_);
  EXPECT_DOUBLE_EQ(after.header.AmountOrdered, 10 * 45.00);
  EXPECT_DOUBLE_EQ(runtime::RecordReader(VendorRecord(dir_, "DELTAP")).Double(269), deltap_before + 450.00);
  runtime::RunTimeShareBlock rt;
  POState po(rt);
  ASSERT_EQ(suite_test::OpenPOEntryFiles(dir_, po), "");
  const std::vector<std::int32_t> lines = OrderLinePositions(po, "1008");
  ASSERT_EQ(lines.size(), 1u);
  const std::optional<POLine> line = ReadOrderLine(po, lines[0]);
  ASSERT_TRUE(line);
  EXPECT_DOUBLE_EQ(line->QuantityOrdered, 10);
  EXPECT_DOUBLE_EQ(line->UnitCost, 45.00);
  EXPECT_EQ(line->ReceivingUnit, "CASE");
  runtime::FileSlotEntry& s = rt.Files.slots[po_slot::kItems];
  rt.Files.FileSlot = po_slot::kItems;
  s.SlotKeyNumber = 1;
  s.SlotKey = runtime::PaddedText("PPAPCOPY-PAPER", 19);
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  runtime::RecordRead(rt);
  EXPECT_FLOAT_EQ(shared::DecodeItemMaster(s.SlotRecord).UnitsOnOrder, 60 + 120);
  runtime::CloseFiles(rt);
}

// Order 1003's unsettled received amount set to `unsettled` (the demo
// holds 135.00 not yet posted to A/P), its vendor's amount on order with it.
void SetUnsettled(const std::filesystem::path& dir, const std::string& number, double unsettled) {
  runtime::RunTimeShareBlock rt;
  POState po(rt);
  ASSERT_EQ(suite_test::OpenPOEntryFiles(dir, po), "");
  std::int32_t at = 0;
  std::optional<POHeader> h = FindOrder(po, number, at);
  ASSERT_TRUE(h);
  const double change = unsettled - h->AmountUnsettled;
  h->AmountUnsettled = unsettled;
  runtime::FileSlotEntry& s = rt.Files.slots[po_slot::kHeaders];
  runtime::RecordWriteAt(rt, s.SlotHandle, at, EncodePOHeader(*h));
  ASSERT_EQ(rt.StatusWord, 0);
  // The vendor's amount on order counts what is not settled.
  runtime::FileSlotEntry& v = rt.Files.slots[po_slot::kVendors];
  rt.Files.FileSlot = po_slot::kVendors;
  v.SlotKeyNumber = 1;
  v.SlotKey = h->VendorId;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  ASSERT_EQ(rt.StatusWord, 0);
  runtime::RecordRead(rt);
  std::string vendor = v.SlotRecord;
  vendor.replace(268, 8, runtime::MKD(runtime::RecordReader(vendor).Double(269) + change));
  runtime::RecordWriteAt(rt, v.SlotHandle, v.SlotRecordPos, vendor);
  ASSERT_EQ(rt.StatusWord, 0);
  runtime::CloseFiles(rt);
}

// Closes that are refused leave the order as it was: goods received but
// not settled with A/P ("082"), and received goods still waiting for the
// inventory update ("079"), whatever is answered about lines not received
// in full.
TEST_F(POEntryFromTheMenu, ClosingOrder1003IsRefusedWhileItsReceiptsAreNotPosted) {
  struct Case {
    double unsettled;
    const char* words;
  } cases[] = {
      {135.00, "It cannot be closed yet."},
      {0.0, "Received goods must be posted to Inventory before the Purchase Order can be closed."},
  };
  for (const Case& c : cases) {
    SetUnsettled(dir_, "1003", c.unsettled);
    const Files before = Read("1003");
    // The script ends at the refusal, so that its screen is snapshotted;
    // the session then ends on the keys of a used-up script.
    Hta(ToFunctions() + "C1003{Enter}Y{Enter}");
    const Files after = Read("1003");
    EXPECT_NE(suite_test::ScreenWords(snapshots_).find(c.words), std::string::npos) << c.unsettled;
    EXPECT_EQ(after.header.Status, before.header.Status);
    EXPECT_EQ(after.closed, before.closed);
    EXPECT_EQ(after.received_lines.size(), 1u);
  }
}

TEST_F(POEntryFromTheMenu, ClosingPrintedOrder1002AfterYesToNotReceivedInFull) {
  const Files before = Read("1002");
  ASSERT_EQ(Hta(ToFunctions() + "C1002{Enter}Y{Enter}{Enter}Y{Enter}{Esc}{F10}{Esc}{F10}"), 0) << stderr_;
  const Files after = Read("1002");
  EXPECT_EQ(after.header.Status, 'C') << suite_test::ScreenWords(snapshots_);
  EXPECT_EQ(after.closed, before.closed + 1);
  EXPECT_EQ(after.order_lines, before.order_lines) << "a close keeps the lines";
  EXPECT_DOUBLE_EQ(after.bright_on_order, std::max(0.0, before.bright_on_order - 192.40));
  EXPECT_FLOAT_EQ(after.bulb_on_order, std::max(0.0f, before.bulb_on_order - 6));
}


// Another terminal as a child process with its own open file set: it does
// `work` on company 01's files, tells the test it is done, and keeps its
// locks until it is let go.
class OtherTerminal {
 public:
  template <class Work>
  OtherTerminal(const std::filesystem::path& dir, Work work) {
    if (pipe(to_child_) != 0 || pipe(to_parent_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      runtime::RunTimeShareBlock rt;
      POState po(rt);
      if (!suite_test::OpenPOEntryFiles(dir, po).empty()) _exit(90);
      if (!work(po)) _exit(91);
      char c = 'h';
      if (write(to_parent_[1], &c, 1) != 1 || read(to_child_[0], &c, 1) != 1) _exit(92);
      runtime::CloseFiles(rt);
      _exit(0);
    }
    char c = 0;
    ready_ = read(to_parent_[0], &c, 1) == 1;
  }
  bool Ready() const { return ready_; }
  // Lets go of its locks and ends; its exit status.
  int Finish() {
    if (pid_ <= 0) return -1;
    if (write(to_child_[1], "g", 1) != 1) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~OtherTerminal() { Finish(); }

 private:
  int to_child_[2] = {-1, -1}, to_parent_[2] = {-1, -1};
  pid_t pid_ = 0;
  bool ready_ = false;
};

// The PO options record found in its slot (the slot stands on it).
bool SeekPOOptions(runtime::RunTimeShareBlock& rt) {
  runtime::FileSlotEntry& s = rt.Files.slots[po_slot::kOptions];
  rt.Files.FileSlot = po_slot::kOptions;
  s.SlotKeyNumber = 1;
  s.SlotKey = "PO";
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  return rt.StatusWord == 0;
}

// While another terminal holds the options record, "Add" takes no number
// and goes back to the function menu, where the next choice (cancelling
// order 1001) is taken as a function.
TEST_F(POEntryFromTheMenu, AddingWhileAnotherTerminalHoldsTheOptionsReturnsToTheFunctionMenu) {
  OtherTerminal other(dir_, [](POState& po) {
    return SeekPOOptions(po.rt) && runtime::RecordInUseCheck(po.rt, po_lock::kOrder);
  });
  ASSERT_TRUE(other.Ready());
  const Files before = Read("1001");
  ASSERT_EQ(Hta(ToFunctions() + "AX1001{Enter}Y{Enter}{Esc}{F10}{Esc}{F10}"), 0) << stderr_;
  EXPECT_EQ(other.Finish(), 0);
  const Files after = Read("1008");
  EXPECT_EQ(after.next, before.next) << "no number taken";
  EXPECT_EQ(after.header.Number, "      ") << "no order 1008";
  EXPECT_EQ(Read("1001").header.Status, 'V') << suite_test::ScreenWords(snapshots_);
}

// Two terminals adding with automatic numbers: the other has taken 1008
// and holds it unsaved; this terminal's order for ACME01 is 1009.
TEST_F(POEntryFromTheMenu, TwoTerminalsAddingWithAutomaticNumbersGetDifferentNumbers) {
  OtherTerminal other(dir_, [](POState& po) {
    AutomaticNumber n;
    std::int32_t at = 0;
    return TakeAutomaticNumber(po, n) == NumberOutcome::kTaken && n.number == 1008 &&
           ReserveOrderNumber(po, OrderNumberText(n.number), at) == 0;
  });
  ASSERT_TRUE(other.Ready());
  std::string keys = ToAdd() + "ACME01{Enter}{Enter}" + HeaderAsProposed();
  keys += "P{Enter}HDWHAMMER-16OZ{Enter}{Enter}{Enter}3{Enter}8.50{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
  keys += "{F10}{Enter}{Esc}{F10}{Esc}{F10}";
  ASSERT_EQ(Hta(keys), 0) << stderr_;
  EXPECT_EQ(other.Finish(), 0);
  const Files mine = Read("1009");
  EXPECT_EQ(mine.header.VendorId, "ACME01") << suite_test::ScreenWords(snapshots_);
  EXPECT_EQ(mine.open_lines.size(), 1u);
  const Files theirs = Read("1008");
  EXPECT_EQ(theirs.header.Number, "  1008");
  EXPECT_EQ(theirs.header.VendorId, "      ") << "the other terminal's order is still its own";
  EXPECT_EQ(theirs.order_lines, 0u);
}

// The roads to an order to edit: F2 at the number, or no number and its
// vendor typed or picked from the orders' vendors, then one of that
// vendor's orders; bad input on the way (a list left, a vendor without
// orders, a cancelled order) asks again. The order found is the one whose
// ship-to name the edit changes.
TEST_F(POEntryFromTheMenu, AnOrderToEditIsFoundByNumberListOrByItsVendor) {
  const std::string e = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}AE";
  std::string edit = "{Enter}PICKED{Enter}";
  for (int f = 1; f < 13; ++f) edit += "{Enter}";
  edit += "{Enter}{F10}{Enter}{Esc}{F10}{Esc}{F10}";
  struct Case {
    const char* road;
    const char* to_message;  // the road up to a refusal, whose words are shown
    const char* keys;        // the rest of the road
    const char* order;
    const char* words;
  } cases[] = {
      {"F2 at the number, the second order", "", "{F2}{Down}{Enter}", "1002", ""},
      {"BRIGHT typed, its first order", "", "{Enter}BRIGHT{Enter}{Enter}", "1002", ""},
      {"BRIGHT typed, its second order", "", "{Enter}BRIGHT{Enter}{Down}{Enter}", "1004", ""},
      {"BRIGHT picked from the orders' vendors", "", "{Enter}{F2}{Down}{Down}{Enter}{Enter}", "1002", ""},
      {"a list left, a vendor without orders, then the number typed", "{F2}{Esc}{Enter}NOSUCH{Enter}",
       "{Enter}{Esc}1004{Enter}", "1004", "There are no Purchase Orders for this vendor."},
      {"cancelled 1005 of ACME01 refused, then the number typed", "{Enter}ACME01{Enter}{End}{Enter}",
       "{Enter}1002{Enter}", "1002", "This Purchase Order has been cancelled and cannot be edited."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    const std::string before_1005 = Read("1005").header.ShipToName;
    if (*c.words != '\0') {
      // The script ends at the refusal, so that its screen is kept.
      Hta(e + c.to_message);
      EXPECT_NE(suite_test::ScreenWords(snapshots_).find(c.words), std::string::npos)
          << suite_test::ScreenWords(snapshots_);
    }
    ASSERT_EQ(Hta(e + c.to_message + c.keys + edit), 0) << stderr_;
    EXPECT_EQ(Read(c.order).header.ShipToName, runtime::PaddedText("PICKED", 25)) << suite_test::ScreenWords(snapshots_);
    EXPECT_EQ(Read("1005").header.ShipToName, before_1005) << "the cancelled order is never edited";
    // The next road starts from orders as the demo has them.
    runtime::RunTimeShareBlock rt;
    POState po(rt);
    ASSERT_EQ(suite_test::OpenPOEntryFiles(dir_, po), "");
    std::int32_t at = 0;
    std::optional<POHeader> h = FindOrder(po, c.order, at);
    ASSERT_TRUE(h);
    h->ShipToName = "";
    runtime::RecordWriteAt(rt, rt.Files.slots[po_slot::kHeaders].SlotHandle, at, EncodePOHeader(*h));
    runtime::CloseFiles(rt);
  }
}

// The line's item picked from lists: F2 or no number lists the order
// vendor's items, Shift-F2 every item of the type typed; an item of
// another type than typed is refused. The vendor of the new order is
// typed, picked with F2, or picked because none was typed.
TEST_F(POEntryFromTheMenu, ALinesItemIsPickedFromTheVendorsItemsOrFromAllOfItsType) {
  struct Case {
    const char* road;
    const char* vendor;
    const char* to_message;  // the item up to a refusal, whose words are shown
    const char* item;        // the rest of the item
    const char* stored;
    const char* words;
  } cases[] = {
      {"F2: ACME01's first item", "ACME01{Enter}", "", "P{Enter}{F2}{Enter}", "PHDWHAMMER-16OZ", ""},
      {"no number: ACME01's second item", "{F2}{Enter}", "", "P{Enter}{Enter}{Down}{Enter}", "PHDWTAPE-25FT", ""},
      {"Shift-F2: the first of all products", "{Enter}{Enter}", "", "P{Enter}{S-F2}{Enter}", "PELEBULB-60W", ""},
      {"a product picked for a service line, then as a product", "ACME01{Enter}", "S{Enter}{F2}{Enter}",
       "{Enter}{Esc}P{Enter}{F2}{Enter}", "PHDWHAMMER-16OZ", "This item's type does not match the item type entered."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    const std::string to_lines = ToAdd() + c.vendor + "{Enter}" + HeaderAsProposed();
    if (*c.words != '\0') {
      // The script ends at the refusal, so that its screen is kept.
      Hta(to_lines + c.to_message);
      EXPECT_NE(suite_test::ScreenWords(snapshots_).find(c.words), std::string::npos)
          << suite_test::ScreenWords(snapshots_);
    }
    const Files before = Read();
    std::string keys = to_lines + c.to_message + c.item;
    keys += "{Enter}{Enter}2{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
    keys += "{F10}{Enter}{Esc}{F10}{Esc}{F10}";
    ASSERT_EQ(Hta(keys), 0) << stderr_;
    const Files after = Read(OrderNumberText(before.next));
    EXPECT_EQ(after.header.VendorId, "ACME01") << suite_test::ScreenWords(snapshots_);
    ASSERT_EQ(after.open_lines.size(), 1u) << suite_test::ScreenWords(snapshots_);
    runtime::RunTimeShareBlock rt;
    POState po(rt);
    ASSERT_EQ(suite_test::OpenPOEntryFiles(dir_, po), "");
    const std::optional<POLine> line = ReadOrderLine(po, OrderLinePositions(po, OrderNumberText(before.next))[0]);
    runtime::CloseFiles(rt);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Item, runtime::PaddedText(c.stored, 19));
    EXPECT_EQ(line->Stocked, 'Y');
    EXPECT_DOUBLE_EQ(line->QuantityOrdered, 2);
  }
}

// The add-vendor dialog's account and 1099 fields: the account typed or
// picked from the chart (F2, or none typed; F10 without one is refused
// with "031"), the 1099 type and box passed
// over for a vendor that is no 1099 vendor and taken for one (also when
// the user goes back up to the 1099 flag), a type "I" with box "2"
// refused with "026" and the box taken again.
TEST_F(POEntryFromTheMenu, TheAddVendorDialogsAccountAnd1099Fields) {
  const std::string amounts = "{Enter}{Enter}{Enter}{Enter}";
  struct Case {
    const char* road;
    const char* id;
    std::string keys;  // from the account to the last amount
    const char* account;
    char is1099, type, box;
    const char* words;
  } cases[] = {
      {"no 1099 vendor: type and box passed over", "NEWV01", "6100{Enter}{Enter}{Enter}12-3456789{Enter}" + amounts,
       "610000", 'N', ' ', ' ', ""},
      {"a 1099 vendor of type A, box 1", "NEWV02", "6100{Enter}{Enter}Y{Enter}A{Enter}1{Enter}12-3456789{Enter}" + amounts,
       "610000", 'Y', 'A', '1', ""},
      {"back up from the federal id to the 1099 flag", "NEWV03",
       "6100{Enter}{Enter}{Enter}{Up}Y{Enter}A{Enter}7{Enter}12-3456789{Enter}" + amounts, "610000", 'Y', 'A', '7', ""},
      {"type I box 2 refused, box 1 taken", "NEWV04",
       "6100{Enter}{Enter}Y{Enter}I{Enter}2{Enter}12-3456789{Enter}" + amounts + "|{Enter}1{Enter}{Enter}" + amounts,
       "610000", 'Y', 'I', '1', "a 1099 type I takes box 1."},
      {"F2 at the account: the chart's first account", "NEWV05", "{F2}{Enter}{Enter}{Enter}{Enter}12-3456789{Enter}" +
       amounts, "100000", 'N', ' ', ' ', ""},
      {"no account: the chart, its third account", "NEWV06",
       "{Enter}{Enter}{Enter}12-3456789{Enter}" + amounts + "{Down}{Down}{Enter}{Enter}{Enter}{Enter}{Enter}" + amounts,
       "200000", 'N', ' ', ' ', ""},
      {"F10 without an account refused, then typed", "NEWV07",
       "{F10}|{Enter}6100{Enter}{Enter}{Enter}12-3456789{Enter}" + amounts, "610000", 'N', ' ', ' ',
       "A G/L account number must be entered."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    const std::string to_account = "{Enter}NEW VENDOR{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
    // A refusal's words are seen in a session of their own, under another
    // id, whose script ends at the refusal ("|" in the keys).
    const std::size_t bar = c.keys.find('|');
    std::string keys = c.keys;
    if (bar != std::string::npos) {
      Hta(ToFunctions() + "AM" + std::string(c.id).substr(1) + "{Enter}" + to_account + keys.substr(0, bar));
      EXPECT_NE(suite_test::ScreenWords(snapshots_).find(c.words), std::string::npos)
          << suite_test::ScreenWords(snapshots_);
      keys.erase(bar, 1);
    }
    ASSERT_EQ(Hta(ToFunctions() + "A" + c.id + "{Enter}" + to_account + keys + "{Enter}{Esc}{Esc}{F10}{Esc}{F10}"), 0)
        << stderr_;
    const std::string v = VendorRecord(dir_, c.id);
    ASSERT_EQ(v.size(), 277u) << suite_test::ScreenWords(snapshots_);
    EXPECT_EQ(v.substr(245, 6), c.account);
    EXPECT_EQ(v[206], c.is1099);
    EXPECT_EQ(v[207], c.type);
    EXPECT_EQ(v[208], c.box);
    EXPECT_EQ(v.substr(209, 11), "12-3456789 ");
  }
}

// A line's item that the item master does not hold: added there through
// the add-item dialog (a LIFO product ZZZNEWWIDGET at 2.50, 10 on hand) and
// ordered as a stocked line; the dialog abandoned, which orders nothing;
// or declined and ordered as a non-stock line.
TEST_F(POEntryFromTheMenu, AnItemNotOnFileIsAddedToTheMasterOrOrderedAsNonStock) {
  std::string dialog = "{Enter}NEW WIDGET{Enter}";
  for (int f = 2; f <= 10; ++f) dialog += "{Enter}";
  dialog += "L{Enter}{Enter}2.50{Enter}{F10}{Enter}10{F10}{Enter}";
  dialog += "{F10}{Enter}{Enter}";  // company 01 keeps point-of-sale data
  const std::string stocked = "{Enter}WN-1{Enter}5{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
  const std::string non_stock = "WIDGET{Enter}WN-1{Enter}5{Enter}2.50{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
  struct Case {
    const char* road;
    const char* item;  // department and number
    std::string keys;  // from the add question
    bool on_file;      // the item master holds the item afterwards
    std::size_t lines;
    char stocked;
  } cases[] = {
      {"added through the dialog", "ZZZNEWWIDGET", "{Enter}" + dialog + stocked, true, 1, 'Y'},
      {"the dialog abandoned", "ZZZWIDGET-2", "{Enter}{Enter}NEW WIDGET{F10}{Enter}10{F8}", false, 0, ' '},
      {"not added, a non-stock line", "ZZZWIDGET-3", "N{Enter}{Enter}" + non_stock, false, 1, 'N'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    const Files before = Read();
    const std::string number = OrderNumberText(before.next);
    ASSERT_EQ(Hta(ToAdd() + "ACME01{Enter}{Enter}" + HeaderAsProposed() + "P{Enter}" + c.item + "{Enter}" + c.keys +
                  "{F10}{Enter}{Esc}{F10}{Esc}{F10}"),
              0)
        << stderr_;
    const Files after = Read(number);
    ASSERT_EQ(after.open_lines.size(), c.lines) << suite_test::ScreenWords(snapshots_);
    runtime::RunTimeShareBlock rt;
    POState po(rt);
    ASSERT_EQ(suite_test::OpenPOEntryFiles(dir_, po), "");
    const std::string key = runtime::PaddedText("P" + std::string(c.item), 19);
    const std::vector<std::string> item = suite_test::KeysUnder(rt, po_slot::kItems, 1, key);
    EXPECT_EQ(item.size(), c.on_file ? 1u : 0u);
    if (c.lines == 1) {
      const std::optional<POLine> line = ReadOrderLine(po, OrderLinePositions(po, number)[0]);
      ASSERT_TRUE(line);
      EXPECT_EQ(line->Item, key);
      EXPECT_EQ(line->Stocked, c.stocked);
      EXPECT_DOUBLE_EQ(line->QuantityOrdered, 5);
      EXPECT_DOUBLE_EQ(line->UnitCost, 2.50);
    }
    runtime::CloseFiles(rt);
    if (c.on_file) {
      EXPECT_FLOAT_EQ(shared::DecodeItemMaster(RecordOf(dir_, po_slot::kItems, key)).UnitsOnOrder, 5);
    }
  }
}

// Company 02 keeps no inventory: a line's item is asked whether it is a
// non-stock item (Y: non-stock, N: stocked, with ratio 1 and no item to
// change), and the item lists are refused with "054".
TEST_F(POEntryFromTheMenu, WithoutInventoryTheUserTellsStockedFromNonStockAndListsAreRefused) {
  const std::string to_add = "{Down}{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Enter}AA";  // company 02: AP, JC, PO
  const std::string line = "WIDGET{Enter}WN-1{Enter}5{Enter}2.50{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
  struct Case {
    const char* road;
    const char* number;
    std::string keys;  // from the line's type
    char stocked;
  } cases[] = {
      {"non-stock", "2001", "P{Enter}WIDGET-1{Enter}{Enter}" + line, 'N'},
      {"stocked", "2002", "P{Enter}WIDGET-2{Enter}N{Enter}" + line, 'Y'},
      {"F2 refused, then typed", "2003", "P{Enter}{F2}{Enter}{S-F2}{Enter}{Enter}{Enter}WIDGET-3{Enter}{Enter}" + line,
       'N'},
  };
  const std::string header = "{Enter}ACME01{Enter}{Enter}" + HeaderAsProposed();
  // The refusal's words, in a session whose script ends at it.
  Hta(to_add + "1999" + header + "P{Enter}{F2}");
  EXPECT_NE(suite_test::ScreenWords(snapshots_).find("Lookups need the Inventory module."), std::string::npos)
      << suite_test::ScreenWords(snapshots_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    ASSERT_EQ(Hta(to_add + c.number + header + c.keys + "{F10}{Enter}{Esc}{F10}{Esc}{F10}"), 0) << stderr_;
    runtime::RunTimeShareBlock rt;
    POState po(rt);
    ASSERT_EQ(suite_test::OpenPOEntryFiles(dir_, po, "02"), "");
    const std::vector<std::int32_t> at = OrderLinePositions(po, c.number);
    ASSERT_EQ(at.size(), 1u) << suite_test::ScreenWords(snapshots_);
    const std::optional<POLine> l = ReadOrderLine(po, at[0]);
    runtime::CloseFiles(rt);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Stocked, c.stocked);
    EXPECT_FLOAT_EQ(l->Ratio, 1);
    EXPECT_DOUBLE_EQ(l->QuantityOrdered, 5);
  }
}

// The options' next number names an order already on file (unused number
// 1007): "005", then CONTINUE takes the number after it for the new order,
// or returns to the function menu with 1007 passed over.
TEST_F(POEntryFromTheMenu, AnAutomaticNumberAlreadyOnFileAsksToContinue) {
  struct Case {
    const char* answer;
    std::int32_t next;       // the options' next number afterwards
    const char* vendor1008;  // order 1008's vendor afterwards
  } cases[] = {
      {"N{Enter}", 1008, "      "},
      {"{Enter}", 1009, "ACME01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    {
      runtime::RunTimeShareBlock rt;
      POState po(rt);
      ASSERT_EQ(suite_test::OpenPOEntryFiles(dir_, po), "");
      std::string options = RecordOf(dir_, po_slot::kOptions, "PO");
      WriteNextNumber(options, 1007);
      ASSERT_TRUE(SeekPOOptions(rt));
      const runtime::FileSlotEntry& s = rt.Files.slots[po_slot::kOptions];
      runtime::RecordWriteAt(rt, s.SlotHandle, s.SlotRecordPos, options);
      ASSERT_EQ(rt.StatusWord, 0);
      runtime::CloseFiles(rt);
    }
    const std::string order = std::string(c.answer) == "{Enter}" ? "ACME01{Enter}{Enter}" + HeaderAsProposed() +
                                                                       "{F10}{Enter}{Esc}"
                                                                 : "";
    ASSERT_EQ(Hta(ToAdd() + "{Enter}" + c.answer + order + "{F10}{Esc}{F10}"), 0) << stderr_;
    const Files after = Read("1008");
    EXPECT_EQ(after.next, c.next) << suite_test::ScreenWords(snapshots_);
    EXPECT_EQ(after.header.VendorId, c.vendor1008);
    EXPECT_EQ(Read("1007").header.Status, po_status::kUnused);
  }
}

// F2 in a stocked line's fields shows the item's figures beside their
// labels, as the item master holds them.
TEST_F(POEntryFromTheMenu, F2InAStockedLineShowsTheItemsFiguresFromTheItemMaster) {
  const std::string record = RecordOf(dir_, po_slot::kItems, runtime::PaddedText("PHDWHAMMER-16OZ", 19));
  ASSERT_FALSE(record.empty());
  const shared::ItemMaster item = shared::DecodeItemMaster(record);
  // The demo's item has every figure of the window's top rows set, so a
  // value left out or put on the wrong row shows.
  ASSERT_NE(runtime::TrimRight(item.VendorId), "");
  ASSERT_NE(runtime::TrimRight(item.VendorItemNumber), "");
  ASSERT_GT(item.LastCost, 0);

  // The script ends in the window: its snapshot is the screen while it waits
  // for Enter.
  Hta(ToAdd() + "ACME01{Enter}{Enter}" + HeaderAsProposed() + "P{Enter}HDWHAMMER-16OZ{Enter}{F2}");
  const std::size_t start = snapshots_.find("INVENTORY ITEM DETAIL");
  ASSERT_NE(start, std::string::npos) << suite_test::ScreenWords(snapshots_);
  const std::string window = suite_test::ScreenWords(snapshots_.substr(start, snapshots_.find("\n===", start) - start));
  auto number = [](double value, int decimals) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return std::string(text);
  };
  auto words = [](const std::string& text) { return suite_test::ScreenWords(runtime::TrimRight(text)); };
  const std::string rows[] = {
      "DESCRIPTION: " + words(item.Description) + " VENDOR: " + words(item.VendorId) +
          " VENDOR ITEM #: " + words(item.VendorItemNumber),
      "REC UNIT: " + words(item.ReceivingUnit) + " SELL UNIT: " + words(item.SellingUnit) +
          " RATIO (CONVERSION FACTOR): " + number(item.ConversionFactor, 2),
      "CURRENT COST...: " + number(item.CurrentCost, 4) + " LAST COST / UNIT.........: " + number(item.LastCost, 4),
      "REORDER LEVEL..: " + number(item.ReorderLevel, 2) + " REORDER QUANTITY.........: " +
          number(item.ReorderQuantity, 2),
      "UNITS AVAILABLE FOR SALE: " + number(item.UnitsAvailable(), 2) + " UNITS ALREADY ON ORDER: " +
          number(item.UnitsOnOrder, 2),
  };
  for (const std::string& row : rows) EXPECT_NE(window.find(row), std::string::npos) << row << "\n" << window;
}

// A line's figure refused on ACCEPT of its fields is asked again in its own
// field: what the user types next corrects that figure and leaves the
// description as the item gave it.
TEST_F(POEntryFromTheMenu, ARefusedLineFigureIsAskedAgainInItsOwnField) {
  struct Case {
    const char* name;
    const char* fields;  // after the item number: the fields, the message, the correction, ACCEPT
    double quantity, cost;
    float ratio;
  } cases[] = {
      {"quantity 0", "{Enter}{Enter}0{Enter}8.50{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}3{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}",
       3, 8.50, 1},
      {"unit cost 0", "{Enter}{Enter}3{Enter}0{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}8.50{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}",
       3, 8.50, 1},
      {"ratio 0", "{Enter}{Enter}3{Enter}8.50{Enter}{Enter}{Enter}0{Enter}{Enter}{Enter}2{Enter}{Enter}{Enter}", 3, 8.50, 2},
  };
  int order = 1008;
  for (const Case& c : cases) {
    Hta(ToAdd() + "ACME01{Enter}{Enter}" + HeaderAsProposed() + "P{Enter}HDWHAMMER-16OZ{Enter}" + c.fields +
        "{F10}{Enter}{Esc}{F10}{Esc}{F10}");
    std::vector<POLine> lines;
    for (const auto& [key, record] : suite_test::Records(dir_ / "CO01/PO/POLINE.D01", 1)) {
      if (key.substr(0, 6) == PONumber(std::to_string(order))) lines.push_back(DecodePOLine(record));
    }
    ASSERT_EQ(lines.size(), 1u) << c.name << suite_test::ScreenWords(snapshots_);
    EXPECT_EQ(runtime::TrimRight(lines[0].Description), "Claw hammer 16 oz") << c.name;
    EXPECT_DOUBLE_EQ(lines[0].QuantityOrdered, c.quantity) << c.name;
    EXPECT_DOUBLE_EQ(lines[0].UnitCost, c.cost) << c.name;
    EXPECT_FLOAT_EQ(lines[0].Ratio, c.ratio) << c.name;
    ++order;
  }
}

}  // namespace
