// The receipt details from MENU.RTM on the demo company 01: lines added at
// receipt time, the serial-number edit, the order by vendor and its list,
// the order view and the line detail, the miscellaneous costs applied.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "purchasing/po_records.h"
#include "runtime/record_bytes.h"
#include "runtime/text.h"
#include "shared/in_records.h"
#include "tests/poreceipts/receipt_files.h"
#include "tests/poreceipts/receipt_keys.h"
#include "tests/support/ap_demo.h"
#include "tests/support/hta_session.h"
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

}  // namespace
