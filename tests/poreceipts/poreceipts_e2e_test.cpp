// The receipt task from MENU.RTM on the demo company 01: a partial receipt
// of order 1003 line by line, the refusals at its prompts, the receipt of
// all of 1002, and the inventory update of what was received.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "purchasing/po_records.h"
#include "runtime/other_program_test_util.h"
#include "runtime/text.h"
#include "shared/in_records.h"
#include "tests/poreceipts/receipt_files.h"
#include "tests/poreceipts/receipt_keys.h"
#include "tests/poupdate/update_keys.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;
namespace ls = purchasing::line_state;
using poreceipts_test::ToReceipts;
using purchasing::POHeader;
using purchasing::POLine;

class POReceiptsE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM"}; }

  fs::path PO(const char* name) const { return dir_ / "CO01/PO" / name; }
  fs::path IN(const char* name) const { return dir_ / "CO01/IN" / name; }

  POHeader Header(const std::string& order) { return poreceipts_test::OrderHeader(dir_, order); }
  std::vector<POLine> Lines(const std::string& order, const std::string& item) {
    return poreceipts_test::OrderLines(dir_, order, item);
  }
  std::string States(const std::string& order, const std::string& item) {
    std::string s;
    for (const POLine& l : Lines(order, item)) s += l.State;
    return s;
  }
  shared::ItemMaster Item(const std::string& key) {
    std::string padded = key;
    padded.resize(shared::kItemKeyLength, ' ');
    for (const auto& [k, record] : suite_test::Records(IN("IN01MST.D01"), 1)) {
      if (k == padded) return shared::DecodeItemMaster(record);
    }
    ADD_FAILURE() << key;
    return {};
  }
  bool Shown(const std::string& words) const {
    return suite_test::ScreenWords(snapshots_).find(words) != std::string::npos;
  }
};

// The envelopes (not stocked) stay open with a history copy of the receipt;
// the paper, already waiting, stays waiting with no copy; the order's
// amounts take both, rounded; the update then posts the paper's 4 cases.
TEST_F(POReceiptsE2E, PartialReceiptOfOrder1003ThenTheUpdatePostsWhatWaits) {
  ASSERT_EQ(Hta(poreceipts_test::EnvelopesReceived()), 0) << stderr_;
  const std::vector<POLine> envelopes = Lines("1003", "POFFENVELOPE");
  ASSERT_EQ(States("1003", "POFFENVELOPE"), "OP");
  EXPECT_EQ(envelopes[0].QuantityReceived, 2);
  EXPECT_EQ(envelopes[0].ReceiptUnitCost, 12.75);
  EXPECT_EQ(envelopes[1].QuantityReceived, 2) << "the copy is the line as received";
  POHeader h = Header("1003");
  EXPECT_DOUBLE_EQ(h.AmountReceived, 135.00 + 25.50);
  EXPECT_DOUBLE_EQ(h.AmountBackOrdered, 140.00 - 25.00);
  EXPECT_DOUBLE_EQ(h.AmountUnsettled, 135.00 + 25.50);

  // One more case of paper on the waiting line, at its own cost.
  ASSERT_EQ(Hta(ToReceipts() + "1003{Enter}P{Enter}1{Enter}{Enter}{Enter}{Enter}{Esc}{F10}"), 0) << stderr_;
  ASSERT_EQ(States("1003", "PPAPCOPY"), "I") << "a second receipt keeps it waiting, with no copy";
  EXPECT_EQ(Lines("1003", "PPAPCOPY")[0].QuantityReceived, 4);
  h = Header("1003");
  EXPECT_DOUBLE_EQ(h.AmountReceived, 160.50 + 45.00);
  EXPECT_DOUBLE_EQ(h.AmountBackOrdered, 115.00 - 45.00);

  const shared::ItemMaster before = Item("PPAPCOPY-PAPER");
  ASSERT_EQ(Hta(poupdate_test::ToUpdate() + "S1003{Enter}{Enter}{F10}"), 0) << stderr_;
  EXPECT_EQ(Item("PPAPCOPY-PAPER").QuantityOnHand(), before.QuantityOnHand() + 4 * 12);
  EXPECT_EQ(States("1003", "PPAPCOPY"), "OP");
  EXPECT_EQ(Lines("1003", "PPAPCOPY")[0].QuantityPosted, 4);
}

// Each refusal at a prompt shows its message (the session ends there) and
// leaves the files as they were.
TEST_F(POReceiptsE2E, BadInputAtThePromptsIsRefusedAndNothingIsWritten) {
  const auto lines_before = suite_test::Records(PO("POLINE.D01"), 1);
  const auto headers_before = suite_test::Records(PO("POHEADER.D01"), 1);
  struct Case {
    const char* keys;
    const char* shown;
  } cases[] = {
      {"9999{Enter}", "Purchase Order not found."},
      {"{F2}{Esc}9999{Enter}", "Purchase Order not found."},  // the order list left: the number again
      {"1006{Enter}", "This Purchase Order is closed or cancelled."},
      {"1003{Enter}P{Down}{Enter}0{Enter}", "The quantity received is zero."},
      // The paper has 3 received and none posted: 4 back is more than there is.
      {"1003{Enter}P{Enter}-4{Enter}", "More is taken back than has not yet been posted to inventory."},
      {"1003{Enter}P{Enter}3{Enter}", "More is being received than was ordered."},
      // Declined: the quantity is asked again, and Enter on it asks again.
      {"1003{Enter}P{Enter}3{Enter}N{Enter}{Enter}", "More is being received than was ordered."},
      {"1003{Enter}P{Down}{Enter}1{Enter}-1{Enter}", "The unit cost may not be negative."},
      {"1003{Enter}P{Down}{Enter}1{Enter}0{Enter}", "The unit cost is zero."},
      {"1003{Enter}P{Down}{Enter}1{Enter}{Enter}{Enter}N{Enter}{Esc}{Esc}{F10}", ""},  // not accepted
  };
  for (const Case& c : cases) {
    Hta(ToReceipts() + c.keys);
    EXPECT_NE(suite_test::ScreenWords(FirstWait("PODUTY1.RTM")).find(c.shown), std::string::npos)
        << c.keys << snapshots_;
    EXPECT_EQ(suite_test::Records(PO("POLINE.D01"), 1), lines_before) << c.keys;
    EXPECT_EQ(suite_test::Records(PO("POHEADER.D01"), 1), headers_before) << c.keys;
  }
}

// Receive remainder of 1002: the bulbs in full, waiting for the update,
// unrounded amounts; the serial numbers of the multimeters declined, so
// they stay open and no serial record is left.
TEST_F(POReceiptsE2E, ReceiveRemainderOf1002ReceivesEveryOutstandingLineThatNeedsNoSerialNumbers) {
  ASSERT_EQ(Hta(ToReceipts() + "1002{Enter}R{Enter}N{Enter}{Enter}{F10}"), 0) << stderr_;
  EXPECT_EQ(States("1002", "PELEBULB"), "I");
  EXPECT_EQ(Lines("1002", "PELEBULB")[0].QuantityReceived, 6);
  EXPECT_EQ(States("1002", "PELEMETER"), "O");
  EXPECT_EQ(Lines("1002", "PELEMETER")[0].QuantityReceived, 0);
  const POHeader h = Header("1002");
  EXPECT_DOUBLE_EQ(h.AmountReceived, 6 * 2.40);
  EXPECT_DOUBLE_EQ(h.AmountBackOrdered, 192.40 - 6 * 2.40);

  EXPECT_TRUE(suite_test::Records(PO("POSERIAL.D01"), 1).empty());

  // Nothing left but the meters: a second run receives nothing more.
  ASSERT_EQ(Hta(ToReceipts() + "1002{Enter}F{Enter}N{Enter}{Enter}{F10}"), 0) << stderr_;
  EXPECT_DOUBLE_EQ(Header("1002").AmountReceived, 6 * 2.40);
}

// Full receipt of 1002 with the meters' two serial numbers (one already in
// stock refused first, then one typed twice), then the update of every
// order: the meters go into the units available with their costs, and
// 1005's waiting hammers are posted too.
TEST_F(POReceiptsE2E, FullReceiptWithSerialNumbersThenTheUpdateOfAllOrders) {
  ASSERT_EQ(Hta(ToReceipts() + "1002{Enter}F{Enter}{Enter}DM-24101{Enter}{Enter}DM-24104{Enter}{Enter}DM-24104{Enter}"
                               "{Enter}DM-24105{Enter}90{Enter}{Enter}{F10}"),
            0)
      << stderr_;
  EXPECT_EQ(States("1002", "PELEMETER"), "I");
  EXPECT_EQ(Lines("1002", "PELEMETER")[0].QuantityReceived, 2);
  std::vector<std::string> on_order;
  for (const auto& [key, record] : suite_test::Records(PO("POSERIAL.D01"), 2)) {
    const purchasing::POSerial u = purchasing::DecodePOSerial(record);
    on_order.push_back(runtime::TrimRight(u.SerialNumber) + " " + std::to_string(static_cast<int>(u.UnitCost)));
  }
  EXPECT_EQ(on_order, (std::vector<std::string>{"DM-24104 89", "DM-24105 90"}));
  EXPECT_DOUBLE_EQ(Header("1002").AmountReceived, 192.40);
  EXPECT_NEAR(Header("1002").AmountBackOrdered, 0, 1e-9) << "the receipt of all lines does not round";

  ASSERT_EQ(Hta(poupdate_test::ToUpdate() + "A{Enter}{F10}"), 0) << stderr_;
  std::vector<std::string> in_stock;
  for (const auto& [key, record] : suite_test::Records(IN("IN01SERL.D01"), 2)) in_stock.push_back(runtime::TrimRight(key));
  EXPECT_EQ(in_stock, (std::vector<std::string>{"DM-24101", "DM-24102", "DM-24103", "DM-24104", "DM-24105"}));
  EXPECT_EQ(Item("PHDWHAMMER-16OZ").QuantityOnHand(), 16) << "1005's waiting hammers";
  for (const auto& [key, record] : suite_test::Records(PO("POLINE.D01"), 2)) EXPECT_NE(key[0], ls::kReceived) << key;
}

// The control report to the disk file RCPT: 1003's envelopes, then all of
// 1002 on a page of its own, the meters with their serial numbers.
TEST_F(POReceiptsE2E, TheControlReportListsEachReceiptByOrderAPageForEachOrder) {
  const std::string to_receipts = ToReceipts();
  ASSERT_EQ(Hta(to_receipts.substr(0, to_receipts.size() - std::string("{Esc}").size()) +
                "D{Enter}RCPT{Enter}1003{Enter}P{Down}{Enter}2{Enter}12.75{Enter}{Enter}{Enter}{Esc}"
                "1002{Enter}F{Enter}{Enter}DM-24104{Enter}{Enter}DM-24105{Enter}90{Enter}{Enter}{F10}"),
            0)
      << stderr_;
  const fs::path report = dir_ / "sys/PORCPT.$01";  // where the frame puts its disk reports
  ASSERT_TRUE(fs::exists(report)) << snapshots_;
  suite_test::ExpectMatchesGolden(fs::path("poreceipts") / "receipt_report.txt", suite_test::ReadWholeFile(report));
}

// Another terminal holding the inventory options alone, as the update of
// every order does, keeps receipts out before anything is offered; once it
// has left, the same receipt goes in.
TEST_F(POReceiptsE2E, ReceiptsAreRefusedWhileTheUpdateHoldsTheInventoryOptions) {
  const auto lines_before = suite_test::Records(PO("POLINE.D01"), 1);
  {
    const fs::path file = IN("INCOMP.D01");
    const runtime::testing::OtherProgram other(runtime::Installation{}, [file](runtime::RunTimeShareBlock&) {
      keyfile::File* f = nullptr;
      keyfile::OpenOptions options;
      options.mode = keyfile::OpenMode::kExclusive;
      return keyfile::Open(file.string(), options, &f) == keyfile::Status::kDone;
    });
    const std::string to_receipts = ToReceipts();
    Hta(to_receipts.substr(0, to_receipts.size() - std::string("{Esc}").size()));
    EXPECT_NE(suite_test::ScreenWords(FirstWait("PODUTY1.RTM"))
                  .find("The Inventory options file is in use by another program."),
              std::string::npos)
        << snapshots_;
    Hta(poreceipts_test::EnvelopesReceived());
    EXPECT_EQ(suite_test::Records(PO("POLINE.D01"), 1), lines_before);
  }
  ASSERT_EQ(Hta(poreceipts_test::EnvelopesReceived()), 0) << stderr_;
  EXPECT_EQ(States("1003", "POFFENVELOPE"), "OP");
}

}  // namespace
