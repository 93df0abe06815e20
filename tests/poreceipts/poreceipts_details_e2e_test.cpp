// The receipt details from MENU.RTM on the demo company 01: lines added at
// receipt time, the serial-number edit, the order by vendor and its list,
// the order view and the line detail, the miscellaneous costs applied.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "purchasing/po_records.h"
#include "runtime/file_table.h"
#include "runtime/other_program_test_util.h"
#include "runtime/record_bytes.h"
#include "runtime/text.h"
#include "shared/in_records.h"
#include "tests/poreceipts/receipt_files.h"
#include "tests/poreceipts/receipt_keys.h"
#include "tests/poupdate/update_keys.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/po_entry_files.h"
#include "tests/support/po_invariants.h"

namespace {

namespace fs = std::filesystem;
using poreceipts_test::ToReceipts;
using purchasing::POHeader;
using purchasing::POLine;

class POReceiptDetails : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM"}; }
  // Whatever the receipts did, the orders, vendors and items still agree.
  void TearDown() override {
    EXPECT_EQ(suite_test::PurchasingInvariantProblems(dir_), "");
    APDemoTest::TearDown();
  }

  fs::path PO(const char* name) const { return dir_ / "CO01/PO" / name; }

  POHeader Header(const std::string& order) { return poreceipts_test::OrderHeader(dir_, order); }
  std::vector<POLine> Lines(const std::string& order, const std::string& item) {
    return poreceipts_test::OrderLines(dir_, order, item);
  }
  double VendorOnOrder(const std::string& id) {
    for (const auto& [key, record] : suite_test::Records(dir_ / "CO01/AP/AP01VEND.D01", 1)) {
      if (key == id) return runtime::RecordReader(record).Double(269);
    }
    ADD_FAILURE() << id;
    return 0;
  }
  float ItemOnOrder(const std::string& item) {
    std::string padded = item;
    padded.resize(shared::kItemKeyLength, ' ');
    for (const auto& [key, record] : suite_test::Records(dir_ / "CO01/IN/IN01MST.D01", 1)) {
      if (key == padded) return shared::DecodeItemMaster(record).UnitsOnOrder;
    }
    ADD_FAILURE() << item;
    return 0;
  }
  bool Shown(const std::string& words) const {
    return suite_test::ScreenWords(snapshots_).find(words) != std::string::npos;
  }
};

// Four tape measures the order did not list, added with F6 in the partial
// receipt of 1003 and received at once: the order is "M"odified under its
// status key, ordered and back-ordered rise by the line, DELTAP has the
// line on order until A/P takes the receipt, the tape's units on order
// rise, and the line waits for the update marked as added.
TEST_F(POReceiptDetails, AnItemAddedAtReceiptCountsOnTheOrderTheVendorAndTheItem) {
  const POHeader before = Header("1003");
  const double deltap = VendorOnOrder("DELTAP");
  const float tape = ItemOnOrder("PHDWTAPE-25FT");
  ASSERT_EQ(Hta(ToReceipts() + "1003{Enter}P{F6}P{Enter}HDWTAPE-25FT{Enter}"
                               "{Enter}{Enter}4{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"  // the line, ACCEPT
                               "{Enter}{Enter}{Enter}{Enter}"  // its receipt: 4 at 6.25, ACCEPT
                               "{Esc}{F10}"),
            0)
      << stderr_;
  const std::vector<POLine> added = Lines("1003", "PHDWTAPE");
  ASSERT_EQ(added.size(), 1u) << suite_test::ScreenWords(snapshots_);
  EXPECT_EQ(added[0].State, purchasing::line_state::kReceived);
  EXPECT_EQ(added[0].PrintMark, 'A');
  EXPECT_EQ(added[0].Stocked, 'Y');
  EXPECT_EQ(added[0].QuantityOrdered, 4);
  EXPECT_EQ(added[0].QuantityReceived, 4);
  EXPECT_EQ(added[0].UnitCost, 6.25);
  const POHeader after = Header("1003");
  EXPECT_EQ(after.Status, purchasing::po_status::kModified);
  EXPECT_EQ(after.PrintMark, before.PrintMark);
  EXPECT_DOUBLE_EQ(after.AmountOrdered, before.AmountOrdered + 25.00);
  EXPECT_DOUBLE_EQ(after.AmountReceived, before.AmountReceived + 25.00);
  EXPECT_DOUBLE_EQ(after.AmountBackOrdered, before.AmountBackOrdered);
  EXPECT_DOUBLE_EQ(VendorOnOrder("DELTAP"), deltap + 25.00);
  EXPECT_FLOAT_EQ(ItemOnOrder("PHDWTAPE-25FT"), tape + 4);
}

// 1002 received in full, the meters as DM-24104 at 89 and DM-24105 at 90.
std::string MetersReceived() {
  return ToReceipts() + "1002{Enter}F{Enter}{Enter}DM-24104{Enter}{Enter}DM-24105{Enter}90{Enter}{Enter}{F10}";
}

// F7 on the meters' receipt quantity: the first unit listed.
std::string FirstMeterUnit() { return ToReceipts() + "1002{Enter}P{Enter}{F7}{Enter}"; }

// The order's serial numbers with their costs, by serial number (key 2).
std::vector<std::string> Units(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& [key, record] : suite_test::Records(dir / "CO01/PO/POSERIAL.D01", 2)) {
    const purchasing::POSerial u = purchasing::DecodePOSerial(record);
    out.push_back(runtime::TrimRight(key) + " " + runtime::TrimRight(u.SerialNumber) + " " +
                  std::to_string(static_cast<int>(u.UnitCost)));
  }
  return out;
}

// DM-24104 renumbered DM-24110 at 88 (the key of its number moved with
// it), then taken back: its record goes with both keys, the meters count
// one received, and the order's amounts fall by the unit as received.
TEST_F(POReceiptDetails, ASerialNumberChangedThenTakenBackLeavesTheLineAndOrderAsIfNeverReceived) {
  ASSERT_EQ(Hta(MetersReceived()), 0) << stderr_;
  const POHeader received = Header("1002");
  ASSERT_EQ(Units(dir_), (std::vector<std::string>{"DM-24104 DM-24104 89", "DM-24105 DM-24105 90"}));

  ASSERT_EQ(Hta(FirstMeterUnit() + "{C-End}DM-24110{Enter}88{Enter}{Esc}{Esc}{Esc}{F10}"), 0) << stderr_;
  EXPECT_EQ(Units(dir_), (std::vector<std::string>{"DM-24105 DM-24105 90", "DM-24110 DM-24110 88"}));
  EXPECT_EQ(Lines("1002", "PELEMETER")[0].QuantityReceived, 2) << "a new number is no unit taken back";
  EXPECT_DOUBLE_EQ(Header("1002").AmountReceived, received.AmountReceived);

  ASSERT_EQ(Hta(FirstMeterUnit() + "{F8}Y{Enter}{Esc}{Esc}{Esc}{F10}"), 0) << stderr_;
  EXPECT_EQ(Units(dir_), (std::vector<std::string>{"DM-24105 DM-24105 90"}));
  EXPECT_EQ(suite_test::Records(dir_ / "CO01/PO/POSERIAL.D01", 1).size(), 1u) << "its order key went too";
  const std::vector<POLine> meters = Lines("1002", "PELEMETER");
  ASSERT_EQ(meters.size(), 1u);
  EXPECT_EQ(meters[0].QuantityReceived, 1);
  EXPECT_EQ(meters[0].State, purchasing::line_state::kReceived);
  const POHeader after = Header("1002");
  EXPECT_DOUBLE_EQ(after.AmountReceived, received.AmountReceived - 89.00);
  EXPECT_DOUBLE_EQ(after.AmountUnsettled, received.AmountUnsettled - 89.00);
  EXPECT_NEAR(after.AmountBackOrdered, received.AmountBackOrdered + 89.00, 1e-9);
}

// Each refusal at the new prompts shows its message (the session ends
// there) and leaves the order, its lines and its units as they were.
TEST_F(POReceiptDetails, BadInputAtTheAddAndSerialEditPromptsIsRefusedAndNothingIsWritten) {
  ASSERT_EQ(Hta(MetersReceived()), 0) << stderr_;
  const auto lines_before = suite_test::Records(PO("POLINE.D01"), 1);
  const auto headers_before = suite_test::Records(PO("POHEADER.D01"), 1);
  const auto units_before = suite_test::Records(PO("POSERIAL.D01"), 1);
  const std::string add = ToReceipts() + "1003{Enter}P{F6}P{Enter}";
  // A non-stock widget: description, vendor item, quantity, cost, units,
  // ratio and comment.
  const std::string widget = add + "OFFWIDGET{Enter}{Enter}Widget{Enter}";
  struct Case {
    std::string keys;
    const char* shown;
  } cases[] = {
      {add + "HDWTAPE-25FT{Enter}{Enter}{Enter}0{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}",
       "The quantity must be greater than zero."},
      {widget + "{Enter}2{Enter}3{Enter}EACH{Enter}EACH{Enter}1{Enter}{Enter}", "The vendor item number is missing."},
      {widget + "W-1{Enter}2{Enter}3{Enter}EACH{Enter}EACH{Enter}0{Enter}{Enter}",
       "The conversion factor must be greater than zero."},
      {widget + "W-1{Enter}2{Enter}-3{Enter}EACH{Enter}EACH{Enter}1{Enter}{Enter}", "The unit cost may not be negative."},
      {add + "OFFWIDGET{Enter}N{Enter}", "The item was neither added to Inventory nor entered as a non-stock item."},
      {FirstMeterUnit() + "{C-End}{Enter}", "A serial number must be entered."},
      {FirstMeterUnit() + "{C-End}DM-24105{Enter}", "This serial number is already on a Purchase Order."},
      {FirstMeterUnit() + "{Enter}0{Enter}", "The cost of the unit must be greater than zero."},
      {FirstMeterUnit() + "{F8}{Enter}{Esc}{Esc}{Esc}{F10}", ""},  // the take-back declined
      {ToReceipts() + "{Enter}NOBODY{Enter}", "There are no Purchase Orders for this vendor."},
  };
  for (const Case& c : cases) {
    Hta(c.keys);
    EXPECT_NE(suite_test::ScreenWords(FirstWait("PODUTY1.RTM")).find(c.shown), std::string::npos)
        << c.keys << snapshots_;
    EXPECT_EQ(suite_test::Records(PO("POLINE.D01"), 1), lines_before) << c.keys;
    EXPECT_EQ(suite_test::Records(PO("POHEADER.D01"), 1), headers_before) << c.keys;
    EXPECT_EQ(suite_test::Records(PO("POSERIAL.D01"), 1), units_before) << c.keys;
  }
}

// A blank order number leads to the vendor: BRIGHT picked from the
// vendors with orders, then 1002 from its orders, and its remainder
// received. F2 at the number lists the orders from the number typed.
TEST_F(POReceiptDetails, TheOrderIsFoundThroughItsVendorOrFromTheListOfOrders) {
  // Each list as the session leaves it waiting.
  const auto list_at = [&](const std::string& keys) {
    Hta(ToReceipts() + keys);
    return suite_test::ScreenWords(FirstWait("PODUTY1.RTM"));
  };
  std::string shown = list_at("{Enter}{F2}");
  EXPECT_NE(shown.find("Select Vendor"), std::string::npos) << shown;
  EXPECT_NE(shown.find("ACME01 DELTAP"), std::string::npos) << shown;
  shown = list_at("{Enter}{Enter}{Down}{Enter}");
  EXPECT_NE(shown.find("Select Purchase Order"), std::string::npos) << shown;
  EXPECT_NE(shown.find("1002 1006"), std::string::npos) << "BRIGHT's orders only\n" << shown;
  EXPECT_EQ(shown.find("1003"), std::string::npos) << shown;
  shown = list_at("{Enter}DELTAP{Enter}");
  EXPECT_NE(shown.find("1003"), std::string::npos) << shown;
  shown = list_at("1003{F2}");
  EXPECT_NE(shown.find("1003 - DELTAP"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("1002 - BRIGHT"), std::string::npos) << "the list starts at the number typed\n" << shown;

  ASSERT_EQ(Hta(ToReceipts() + "{Enter}{Enter}{Down}{Enter}{Enter}R{Enter}N{Enter}{Enter}{F10}"), 0) << stderr_;
  EXPECT_EQ(Lines("1002", "PELEBULB")[0].QuantityReceived, 6);
  // A special key on the vendor's orders asks for the vendor again, one
  // there for the number.
  ASSERT_EQ(Hta(ToReceipts() + "{Enter}DELTAP{Enter}{Esc}{Esc}1003{F2}{Enter}P{Down}{Enter}2{Enter}{Enter}{Enter}{Enter}"
                               "{Esc}{F10}"),
            0)
      << stderr_;
  EXPECT_EQ(Lines("1003", "POFFENVELOPE")[0].QuantityReceived, 2);
}

// F2 on the function menu shows the order's lines, an added one marked;
// F2 on the receipt quantity the line's detail, which only Enter closes.
TEST_F(POReceiptDetails, TheOrderViewAndTheLineDetailShowTheLines) {
  ASSERT_EQ(Hta(ToReceipts() + "1003{Enter}P{F6}P{Enter}HDWTAPE-25FT{Enter}{Enter}{Enter}4{Enter}{Enter}{Enter}{Enter}"
                               "{Enter}{Enter}{Enter}{Esc}{Esc}{F10}"),
            0)
      << stderr_;
  Hta(ToReceipts() + "1003{Enter}{F2}");
  const std::string view = suite_test::ScreenWords(FirstWait("PODUTY1.RTM"));
  for (const char* shown : {"1. P PAPCOPY-PAPER 5.00 45.0000 225.00", "2. P OFFENVELOPE-10 4.00 12.5000 50.00",
                            "3. P HDWTAPE-25FT * 4.00 6.2500 25.00", "Screen #: 1"}) {
    EXPECT_NE(view.find(shown), std::string::npos) << shown << "\n" << view;
  }

  Hta(ToReceipts() + "1003{Enter}P{Down}{Enter}{F2}{Esc}X");
  const std::string detail = suite_test::ScreenWords(FirstWait("PODUTY1.RTM"));
  EXPECT_NE(detail.find("LINE ITEM DETAIL"), std::string::npos) << "Escape and a letter leave it open\n" << detail;
  EXPECT_NE(detail.find("OFFENVELOPE-10 4.00 12.5000 50.00"), std::string::npos) << detail;
  EXPECT_NE(detail.find("STOCKED: NO"), std::string::npos) << detail;
  Hta(ToReceipts() + "1003{Enter}P{Down}{Enter}{F2}{Enter}");
  EXPECT_EQ(suite_test::ScreenWords(FirstWait("PODUTY1.RTM")).find("LINE ITEM DETAIL"), std::string::npos)
      << "Enter closes it" << snapshots_;
}

// F2 at the item lists the order vendor's items: BRIGHT's switch picked
// takes its description, units, factor and cost (factor x current cost)
// from the item master.
TEST_F(POReceiptDetails, AnItemPickedFromTheVendorsItemsBringsItsFigures) {
  ASSERT_EQ(Hta(ToReceipts() + "1002{Enter}P{F6}P{Enter}{F2}{Down}{Down}{Enter}{Enter}{Enter}3{Enter}{Enter}{Enter}"
                               "{Enter}{Enter}{Enter}{Enter}{Esc}{Esc}{F10}"),
            0)
      << stderr_;
  const std::vector<POLine> added = Lines("1002", "PELESWITCH");
  ASSERT_EQ(added.size(), 1u) << suite_test::ScreenWords(snapshots_);
  EXPECT_EQ(runtime::TrimRight(added[0].Description), "Switch, 3-way");
  EXPECT_EQ(runtime::TrimRight(added[0].VendorItemNumber), "BE-S3W");
  EXPECT_EQ(added[0].QuantityOrdered, 3);
  EXPECT_DOUBLE_EQ(added[0].UnitCost, 4.50);
  EXPECT_EQ(added[0].QuantityReceived, 0) << "its receipt was left";
}

// Another terminal holds DELTAP (its amount on order changing there): the
// add asks to try again, and given up writes nothing; once the other has
// let go the same add goes in.
TEST_F(POReceiptDetails, AnAddWhileAnotherTerminalHoldsTheVendorWaitsOrWritesNothing) {
  const std::string add = ToReceipts() + "1003{Enter}P{F6}P{Enter}HDWTAPE-25FT{Enter}{Enter}{Enter}4{Enter}{Enter}"
                                         "{Enter}{Enter}{Enter}{Enter}{Enter}";
  const auto lines_before = suite_test::Records(PO("POLINE.D01"), 1);
  const double deltap = VendorOnOrder("DELTAP");
  {
    const fs::path root = dir_;
    runtime::testing::OtherProgram other(runtime::Installation{}, [root](runtime::RunTimeShareBlock& rt) {
      purchasing::POState po(rt);
      if (!suite_test::OpenPOEntryFiles(root, po).empty()) return false;
      runtime::FileSlotEntry& s = rt.Files.slots[5];
      rt.Files.FileSlot = 5;
      s.SlotKeyNumber = 1;
      s.SlotKey = "DELTAP";
      rt.Files.IsamOpCode = 1;
      runtime::IsamOperation(rt);
      return rt.StatusWord == 0 && runtime::RecordInUseCheck(rt, 2);
    });
    Hta(add);
    EXPECT_NE(suite_test::ScreenWords(FirstWait("PODUTY1.RTM")).find("Vendor DELTAP is being updated by another program."),
              std::string::npos)
        << snapshots_;
    ASSERT_EQ(Hta(add + "N{Enter}{Esc}{Esc}{Esc}{F10}"), 0) << stderr_;
    EXPECT_EQ(suite_test::Records(PO("POLINE.D01"), 1), lines_before);
    EXPECT_EQ(Header("1003").Status, purchasing::po_status::kOpen);
  }
  ASSERT_EQ(Hta(add + "{Esc}{Esc}{F10}"), 0) << stderr_;
  EXPECT_EQ(Lines("1003", "PHDWTAPE").size(), 1u);
  EXPECT_DOUBLE_EQ(VendorOnOrder("DELTAP"), deltap + 25.00);
}

// The full receipt of 1002 with the meters' serial numbers and the tape
// measures it did not list, then the update of every order: the tapes go
// into stock and off the units on order the add put there, and nothing
// waits any more.
TEST_F(POReceiptDetails, AnAddedLineReceivedWithTheWholeOrderIsPostedByTheUpdate) {
  const float tape_on_order = ItemOnOrder("PHDWTAPE-25FT");
  ASSERT_EQ(Hta(ToReceipts() + "1002{Enter}F{Enter}{Enter}DM-24104{Enter}{Enter}DM-24105{Enter}90{Enter}"
                               "Y{Enter}P{Enter}HDWTAPE-25FT{Enter}{Enter}{Enter}4{Enter}{Enter}{Enter}{Enter}{Enter}"
                               "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}N{Enter}{F10}"),
            0)
      << stderr_;
  ASSERT_EQ(Lines("1002", "PHDWTAPE").size(), 1u);
  EXPECT_EQ(Lines("1002", "PHDWTAPE")[0].State, purchasing::line_state::kReceived);
  EXPECT_EQ(Header("1002").Status, purchasing::po_status::kModified);
  EXPECT_FLOAT_EQ(ItemOnOrder("PHDWTAPE-25FT"), tape_on_order + 4);

  ASSERT_EQ(Hta(poupdate_test::ToUpdate() + "A{Enter}{F10}"), 0) << stderr_;
  const std::vector<POLine> tape = Lines("1002", "PHDWTAPE");
  ASSERT_EQ(tape.size(), 2u) << "the line open again and its posted copy";
  EXPECT_EQ(tape[0].State, purchasing::line_state::kOpen);
  EXPECT_EQ(tape[0].QuantityPosted, 4);
  EXPECT_FLOAT_EQ(ItemOnOrder("PHDWTAPE-25FT"), tape_on_order);
  for (const auto& [key, record] : suite_test::Records(PO("POLINE.D01"), 2)) {
    EXPECT_NE(key[0], purchasing::line_state::kReceived) << key;
  }
}

// 1003 given a freight of 100.00, 40.00 of it already posted to A/P by an
// earlier invoice: the fixture of the miscellaneous-cost forms.
void FreightOn1003(const fs::path& dir) {
  const fs::path file = dir / "CO01/PO/POHEADER.D01";
  for (const auto& [key, at] : suite_test::KeyEntries(file, 1)) {
    if (key != purchasing::PONumber("1003")) continue;
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open(file.string(), {}, &f), keyfile::Status::kDone);
    std::string record;
    ASSERT_EQ(keyfile::ReadRecord(f, static_cast<std::uint32_t>(at), &record), keyfile::Status::kDone);
    POHeader h = purchasing::DecodePOHeader(record);
    h.CostAmounts[0] = 100.00;
    h.CostsPosted[0] = 40.00;
    ASSERT_EQ(keyfile::WriteRecord(f, static_cast<std::uint32_t>(at), purchasing::EncodePOHeader(h)),
              keyfile::Status::kDone);
    keyfile::Close(f);
  }
}

// The row of `screen` that shows `words`, or empty.
std::string RowWith(const std::string& screen, const std::string& words) {
  std::size_t at = screen.find(words);
  if (at == std::string::npos) return {};
  const std::size_t begin = screen.rfind('\n', at) + 1;
  return screen.substr(begin, screen.find('\n', at) - begin);
}

// Every question the receipts and the update ask in a window of their own
// is written inside that window's frame, each of its lines (the answer's
// line last) on a row of its own: none lands over the order's figures
// beside the window or under its frame.
TEST_F(POReceiptDetails, TheReceiptQuestionsAreAskedInsideTheirWindows) {
  FreightOn1003(dir_);
  const std::string receipts = ToReceipts();
  struct Case {
    std::string keys;
    std::vector<const char*> lines;
  } cases[] = {
      // First: later cases receive all of 1003 (the paper then asks about
      // receiving more than was ordered).
      {receipts + "1003{Enter}P{Enter}1{Enter}{Enter}{Enter}{Enter}{Esc}",
       {"Do you want to apply any of the miscellaneous", "costs? (Y/N):"}},
      {receipts + "1003{Enter}F",
       {"Preparing to record the receipt of all outstanding", "line items for this Purchase Order.",
        "Do you want to continue? (Y/N):"}},
      {receipts + "1003{Enter}F{Enter}",
       {"Do you want to record the receipt of items not", "on the original Purchase Order? (Y/N):"}},
      {receipts + "1003{Enter}F{Enter}N{Enter}",
       {"This Purchase Order has outstanding miscellaneous costs.",
        "Apply the remainder of each outstanding cost? (Y/N):"}},
      {receipts + "1003{Enter}F{Enter}N{Enter}N{Enter}", {"Do you want to manually apply these costs? (Y/N):"}},
      {receipts + "1002{Enter}R{Enter}",
       {"Preparing to process the receipt of an item", "set up for specific unit costing.",
        "2 serial number(s) must be entered.", "Do you wish to continue? (Y/N):"}},
      {receipts + "1003{Enter}P{F6}P{Enter}NOSUCHITEM{Enter}", {"Treat This Item As A Non-Stock Item? (Y/N):"}},
      {poupdate_test::ToUpdate() + "A",
       {"Preparing to post all outstanding line items", "to Inventory for ALL open Purchase Orders.",
        "Do you wish to continue? (Y/N):"}},
  };
  for (const Case& c : cases) {
    Hta(c.keys);
    const std::string screen = FirstWait("PODUTY1.RTM");
    std::size_t last_row = 0;
    for (const char* line : c.lines) {
      const std::size_t at_in_screen = screen.find(line);
      if (at_in_screen == std::string::npos) {
        ADD_FAILURE() << c.keys << " " << line << " not shown\n" << screen;
        continue;
      }
      const std::size_t row_begin = screen.rfind('\n', at_in_screen) + 1;
      EXPECT_GT(row_begin, last_row) << c.keys << " " << line << ": on the row of the line before it";
      last_row = row_begin;
      const std::string row = RowWith(screen, line);
      const std::size_t at = row.find(line);
      EXPECT_LT(row.find("│"), at) << c.keys << "\n" << row;
      const std::size_t right = row.rfind("│");
      EXPECT_TRUE(right != std::string::npos && right > at) << c.keys << "\n" << row;
    }
  }
}

// The manual form after a partial receipt takes at most what is left of a
// cost after A/P (60.00 of 100.00): 70.00 is refused, 25.00 applied. The
// receipt of all lines then adds the tape measures as an item the order
// did not list, and the remainder form makes the pending freight the 60.00
// A/P has still to post (not the 100.00 entered, which A/P would post on
// top of its 40.00); the control report shows the added line and the
// freight applied.
TEST_F(POReceiptDetails, TheCostFormsApplyAtMostWhatAPHasNotPosted) {
  FreightOn1003(dir_);
  // One case of paper, then 70.00 of the freight: refused (the session
  // ends at the message, the receipt written, the cost not).
  Hta(ToReceipts() + "1003{Enter}P{Enter}1{Enter}{Enter}{Enter}{Enter}{Esc}{Enter}70{Enter}");
  EXPECT_NE(suite_test::ScreenWords(FirstWait("PODUTY1.RTM")).find("AT MOST 60.00 IS LEFT TO APPLY."), std::string::npos)
      << snapshots_;
  ASSERT_EQ(Hta(ToReceipts() + "1003{Enter}P{Down}{Enter}2{Enter}{Enter}{Enter}{Enter}{Esc}{Enter}70{Enter}{Enter}"
                               "25{Enter}{Enter}{F10}"),
            0)
      << stderr_;
  POHeader h = Header("1003");
  EXPECT_DOUBLE_EQ(h.CostsApplied[0], 25.00);
  EXPECT_DOUBLE_EQ(h.CostsPosted[0], 40.00);
  EXPECT_EQ(Lines("1003", "PPAPCOPY")[0].QuantityReceived, 4);

  const std::string to_receipts = ToReceipts();
  ASSERT_EQ(Hta(to_receipts.substr(0, to_receipts.size() - std::string("{Esc}").size()) +
                "D{Enter}RCPT{Enter}1003{Enter}F{Enter}"
                "Y{Enter}P{Enter}HDWTAPE-25FT{Enter}{Enter}{Enter}4{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
                "{Enter}{Enter}{Enter}{Enter}N{Enter}"  // its receipt, no more items
                "{Enter}{F10}"),                        // the remainder of each cost
            0)
      << stderr_;
  h = Header("1003");
  EXPECT_DOUBLE_EQ(h.CostsApplied[0], 60.00);
  ASSERT_EQ(Lines("1003", "PHDWTAPE").size(), 1u);
  EXPECT_EQ(Lines("1003", "PHDWTAPE")[0].QuantityReceived, 4);
  const fs::path report = dir_ / "sys/PORCPT.$01";
  ASSERT_TRUE(fs::exists(report)) << snapshots_;
  suite_test::ExpectMatchesGolden(fs::path("poreceipts") / "receipt_report_costs.txt", suite_test::ReadWholeFile(report));
}

}  // namespace
