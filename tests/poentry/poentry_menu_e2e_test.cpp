// PO entry from MENU.RTM on the demo: hta starts the menu, the key script
// picks company 01's PO module and "Enter/Change Purchase Orders", and the
// user adds order 1008 for ACME01; the company's files are read back after
// the session.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "purchasing/po_entry_files.h"
#include "purchasing/pocommon.h"
#include "runtime/file_table.h"
#include "runtime/record_bytes.h"
#include "runtime/share_block.h"
#include "shared/in_records.h"
#include "tests/support/ap_demo.h"
#include "tests/support/po_entry_files.h"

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

  struct Files {
    POHeader header;
    std::vector<std::string> header_keys2, lines;
    double acme_on_order = 0;
    float hammer_on_order = 0;
    std::int32_t next = 0;
    std::size_t modified = 0, order_lines = 0;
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
  // A non-stock line: 2 chair mats at 25.00.
  keys += "P{Enter}OFFCHAIR-MAT{Enter}{Enter}CHAIR MAT{Enter}CM-1{Enter}2{Enter}25{Enter}{Enter}{Enter}{Enter}{Enter}"
          "{Enter}";
  // Adding ends, no miscellaneous costs; the next order (1009) is left at
  // its vendor, the function menu closed, the PO menu left.
  keys += "{F10}{Enter}{Esc}{F10}{Esc}{F10}";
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
}

TEST_F(POEntryFromTheMenu, ALineAddedToPrintedOrder1002MarksItModified) {
  const Files before = Read("1002");
  ASSERT_EQ(before.header.PrintMark, 'P');
  std::string keys = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}AE";
  keys += "1002{Enter}{Enter}" + HeaderAsProposed();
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

}  // namespace
