// The A/P invoice entry of PODUTY2 from MENU.RTM on the demo company 01:
// order 1004 invoiced and closed, its refusals, a partial invoice with the
// rest given up, an order that cannot be posted, and two terminals.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "purchasing/po_records.h"
#include "runtime/record_bytes.h"
#include "shared/in_records.h"
#include "tests/poinvoice/invoice_keys.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/other_terminal.h"
#include "tests/support/po_invariants.h"

namespace {

namespace fs = std::filesystem;
using poinvoice_test::Order1004Invoiced;
using poinvoice_test::ToInvoices;
using purchasing::POHeader;
using runtime::RecordReader;

constexpr std::size_t kVendorBalance = 147;  // vendor field 10
constexpr std::size_t kVendorOnOrder = 269;  // vendor field 28

class POInvoiceE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM", "PODUTY2.RTM"}; }

  fs::path AP(const std::string& base) const { return dir_ / "CO01/AP" / ("AP01" + base + ".D01"); }
  fs::path PO(const char* name) const { return dir_ / "CO01/PO" / name; }

  POHeader Header(const std::string& order) {
    for (const auto& [key, record] : suite_test::Records(PO("POHEADER.D01"), 1)) {
      if (key == purchasing::PONumber(order)) return purchasing::DecodePOHeader(record);
    }
    ADD_FAILURE() << order;
    return {};
  }
  std::string Vendor(const std::string& id) {
    for (const auto& [key, record] : suite_test::Records(AP("VEND"), 1)) {
      if (key == id) return record;
    }
    ADD_FAILURE() << id;
    return {};
  }
  // The states of the order's lines, in key-2 order.
  std::string States(const std::string& order) {
    std::string s;
    for (const auto& [key, record] : suite_test::Records(PO("POLINE.D01"), 2)) {
      if (key.substr(1, 6) == purchasing::PONumber(order)) s += key[0];
    }
    return s;
  }
  std::vector<std::string> All(const std::string& base) {
    std::vector<std::string> out;
    for (const auto& [key, record] : suite_test::Records(AP(base), 1)) out.push_back(record);
    return out;
  }
  shared::ItemMaster Item(const std::string& key) {
    for (const auto& [k, record] : suite_test::Records(dir_ / "CO01/IN/IN01MST.D01", 1)) {
      if (k == runtime::PaddedText(key, shared::kItemKeyLength)) return shared::DecodeItemMaster(record);
    }
    ADD_FAILURE() << key;
    return {};
  }
  bool Shown(const std::string& words) const {
    return suite_test::ScreenWords(snapshots_).find(words) != std::string::npos;
  }
};

// The whole posting of order 1004: the invoice with its three keys and its
// own position, G/L transfers that balance, two job-cost transfers, the
// vendor's balance up and its amount on order down by the goods, the
// header's amounts moved, and the order closed with every line finished.
TEST_F(POInvoiceE2E, Order1004IsInvoicedDistributedToJobCostAndClosed) {
  const std::string vendor_before = Vendor("BRIGHT");
  const auto gl_before = All("TGLT").size();
  ASSERT_EQ(Hta(Order1004Invoiced("D{Enter}INVC{Enter}")), 0) << stderr_;

  // The invoice, under its keys, holding its own place in the file.
  std::string invoice;
  std::int64_t invoice_at = 0;
  for (const auto& [key, at] : suite_test::KeyEntries(AP("INV"), 1)) {
    if (key == "BRIGHT1" + runtime::PaddedText("INV-1004", 23)) invoice_at = at;
  }
  ASSERT_NE(invoice_at, 0) << snapshots_.substr(snapshots_.size() - 4000);
  for (const auto& [key, record] : suite_test::Records(AP("INV"), 1)) {
    if (key == "BRIGHT1" + runtime::PaddedText("INV-1004", 23)) invoice = record;
  }
  const RecordReader inv(invoice);
  EXPECT_EQ(inv.Long(224), invoice_at);
  EXPECT_DOUBLE_EQ(inv.Double(33), 137.90);
  bool due_key = false, date_key = false;
  for (const auto& [key, at] : suite_test::KeyEntries(AP("INV"), 2)) due_key = due_key || (key == "1260414BRIGHT" && at == invoice_at);
  for (const auto& [key, at] : suite_test::KeyEntries(AP("INV"), 3)) date_key = date_key || (key == "BRIGHT260315" && at == invoice_at);
  EXPECT_TRUE(due_key);
  EXPECT_TRUE(date_key);

  // G/L transfers: the A/P account credited, goods and freight debited.
  const std::vector<std::string> gl = All("TGLT");
  ASSERT_EQ(gl.size(), gl_before + 3);
  double sum = 0;
  std::vector<std::string> accounts;
  for (std::size_t i = gl_before; i < gl.size(); ++i) {
    sum += RecordReader(gl[i]).Double(43);
    accounts.push_back(gl[i].substr(0, 6) + ":" + std::to_string(RecordReader(gl[i]).Double(43)));
  }
  EXPECT_NEAR(sum, 0, 1e-9);
  EXPECT_EQ(accounts, (std::vector<std::string>{"200000:-137.900000", "610000:119.400000", "630000:18.500000"}));

  // Job-cost transfers linked to the invoice.
  const std::vector<std::string> jc = All("JOBC");
  ASSERT_EQ(jc.size(), 2u);
  EXPECT_EQ(jc[0].substr(33, 14), "10000101100   ");
  EXPECT_EQ(jc[1].substr(33, 14), "10000702ALL   ");
  EXPECT_DOUBLE_EQ(RecordReader(jc[0]).Double(50), 100.00);
  EXPECT_DOUBLE_EQ(RecordReader(jc[1]).Double(50), 37.90);
  EXPECT_EQ(RecordReader(jc[0]).Long(30), invoice_at);

  // The vendor: owed the invoice, the goods no longer on order.
  const std::string vendor = Vendor("BRIGHT");
  EXPECT_NEAR(RecordReader(vendor).Double(kVendorBalance), RecordReader(vendor_before).Double(kVendorBalance) + 137.90,
              1e-9);
  EXPECT_NEAR(RecordReader(vendor).Double(kVendorOnOrder),
              std::max(0.0, RecordReader(vendor_before).Double(kVendorOnOrder) - 119.40), 1e-9);

  // The order: nothing left to post, the freight posted, closed.
  const POHeader h = Header("1004");
  EXPECT_EQ(h.AmountUnsettled, 0);
  EXPECT_EQ(h.CostsApplied[0], 0);
  EXPECT_DOUBLE_EQ(h.CostsPosted[0], 18.50);
  EXPECT_EQ(h.Status, 'C');
  std::int64_t header_at = 0;
  for (const auto& [key, at] : suite_test::KeyEntries(PO("POHEADER.D01"), 1)) {
    if (key == "  1004") header_at = at;
  }
  std::string status_keys;
  for (const auto& [key, at] : suite_test::KeyEntries(PO("POHEADER.D01"), 3)) {
    if (at == header_at) status_keys += key;
  }
  EXPECT_EQ(status_keys, "C");
  EXPECT_EQ(States("1004"), "XXXX");
  EXPECT_EQ(suite_test::PurchasingInvariantProblems(dir_), "");

  const fs::path report = dir_ / "sys/POINVC.$01";
  ASSERT_TRUE(fs::exists(report)) << snapshots_;
  suite_test::ExpectMatchesGolden(fs::path("poinvoice") / "invoice_report.txt", suite_test::ReadWholeFile(report));
}

// F2 in the job-cost lines lists the job-cost masters: the first job, its
// first phase (kept by cost code) and the first cost code are taken from the
// lists, and the whole invoice goes to that one line.
TEST_F(POInvoiceE2E, TheJobCostLinesTakeTheirCodesFromTheLists) {
  ASSERT_EQ(Hta(ToInvoices() + "1004{Enter}INV-1004{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}1{Enter}{Enter}{Enter}"
                "610000{Enter}119.40{Enter}630000{Enter}{Enter}{F10}Y{Enter}"
                "Y{Enter}{Enter}{F2}{Enter}{Enter}{F2}{Enter}{Enter}{F2}{Enter}{Enter}{Enter}{F10}Y{Enter}{Enter}{F10}"),
            0)
      << stderr_;
  const std::string words = suite_test::ScreenWords(snapshots_);
  const std::vector<std::string> jc = All("JOBC");
  ASSERT_EQ(jc.size(), 1u) << words;
  EXPECT_EQ(jc[0].substr(33, 14), "10000101100   ");
  EXPECT_DOUBLE_EQ(RecordReader(jc[0]).Double(50), 137.90);
}

// Part of the order invoiced (50.00 of the goods, no freight) and the
// order kept open: its posted lines finished; leaving the invoice number
// then asks whether to give up the rest.
TEST_F(POInvoiceE2E, APartialInvoiceKeepsTheOrderAndLeavingAsksToGiveUpTheRest) {
  const std::string partial = ToInvoices() +
                              "1004{Enter}INV-A{Enter}{Enter}{F7}50{Enter}0{F10}{Enter}{Enter}{Enter}{Enter}1{Enter}"
                              "{Enter}{Enter}610000{Enter}{Enter}{F10}Y{Enter}{Enter}N{Enter}";
  Hta(partial + "{Esc}");  // ends at the question
  EXPECT_TRUE(Shown("You have not posted the entire outstanding balance to A/P.")) << snapshots_;
  EXPECT_DOUBLE_EQ(Header("1004").AmountUnsettled, 69.40) << "the goods not yet invoiced";
  EXPECT_EQ(States("1004"), "OOXX") << "the posted lines are finished, the order stays open";

}

// The question answered Yes on the first invoice.
TEST_F(POInvoiceE2E, GivingUpTheRestSetsTheGoodsStillToPostToZero) {
  ASSERT_EQ(Hta(ToInvoices() + "1004{Enter}INV-A{Enter}{Enter}{F7}50{Enter}0{F10}{Enter}{Enter}{Enter}{Enter}1{Enter}"
                "{Enter}{Enter}610000{Enter}{Enter}{F10}Y{Enter}{Enter}N{Enter}{Esc}Y{Enter}{F10}"),
            0)
      << stderr_;
  const POHeader h = Header("1004");
  EXPECT_EQ(h.AmountUnsettled, 0);
  EXPECT_DOUBLE_EQ(h.CostsApplied[0], 18.50) << "the freight was not invoiced";
  EXPECT_EQ(h.Status, 'O');
}

// Orders that cannot be posted: each refusal says why, by its balance.
TEST_F(POInvoiceE2E, AnOrderWithoutPostedLinesIsRefusedByItsBalance) {
  struct Case {
    const char* order;
    const char* message;
  };
  const Case cases[] = {
      {"1003", "There are no outstanding line items to post to Account Payable."},
      {"1001", "An outstanding balance does not exist for this purchase order."},
  };
  for (const Case& c : cases) {
    Hta(ToInvoices() + c.order + "{Enter}");  // ends at the message
    EXPECT_TRUE(Shown(c.message)) << c.order;
  }
  Hta(ToInvoices() + "1004{Enter}INV-1{Enter}{Enter}100{Enter}");
  EXPECT_TRUE(Shown("In purchase order mode the amount due is changed with F7 only."));
}

// While another terminal posts order 1004 (its header held), this one is
// refused the order; once the other lets go, it is taken.
TEST_F(POInvoiceE2E, TwoTerminalsCannotPostTheSameOrderAtOnce) {
  suite_test::OtherTerminalHolds other(PO("POHEADER.D01"), purchasing::PONumber("1004"));
  Hta(ToInvoices() + "1004{Enter}");
  EXPECT_TRUE(Shown("Purchase Order 1004 in use by another program.")) << snapshots_;
  other.LetGo();
  Hta(ToInvoices() + "1004{Enter}");
  EXPECT_TRUE(Shown("Invoice Number")) << "taken once the other terminal has let go";
}

// The largest invoice one posting holds: eight distribution lines, a
// pre-paid payment with a discount (three more G/L transfers, the payment
// line) and four job-cost lines, stored whole with the order closed.
TEST_F(POInvoiceE2E, ThePostingOfTheLargestInvoiceIsStoredWhole) {
  const auto gl_before = All("TGLT").size();
  const auto details_before = All("DTL").size();
  ASSERT_EQ(Hta(ToInvoices() + "1004{Enter}INV-BIG{Enter}{Enter}{Enter}{Enter}{Enter}1{Enter}{Enter}1{Enter}{Enter}"
                "Y{Enter}1{Enter}12345{Enter}"
                "610000{Enter}20{Enter}620000{Enter}20{Enter}630000{Enter}20{Enter}650000{Enter}20{Enter}"
                "100000{Enter}20{Enter}101000{Enter}20{Enter}201000{Enter}10{Enter}450000{Enter}{Enter}Y{Enter}"
                "Y{Enter}{Enter}100001{Enter}01{Enter}100{Enter}30{Enter}100007{Enter}02{Enter}{Enter}30{Enter}"
                "100004{Enter}03{Enter}{Enter}30{Enter}100003{Enter}04{Enter}{Enter}{Enter}{Enter}{Enter}{F10}"),
            0)
      << stderr_;
  const std::vector<std::string> gl = All("TGLT");
  ASSERT_EQ(gl.size(), gl_before + 12) << suite_test::ScreenWords(snapshots_);
  double sum = 0;
  std::set<std::string> payment_references;
  for (std::size_t i = gl_before; i < gl.size(); ++i) {
    sum += RecordReader(gl[i]).Double(43);
    if (gl[i].find("Payments") != std::string::npos || gl[i].find("Cash") != std::string::npos) {
      payment_references.insert(gl[i].substr(7, 8));
    }
  }
  EXPECT_NEAR(sum, 0, 1e-9);
  EXPECT_EQ(payment_references, (std::set<std::string>{"Ck 12345"}));
  EXPECT_EQ(All("DTL").size(), details_before + 1);
  EXPECT_EQ(All("JOBC").size(), 4u);
  EXPECT_EQ(Header("1004").Status, 'C');
  EXPECT_FALSE(fs::exists(PO("POINV01.J01")));
}

// The whole road of an order: entered (3 hammers at 8.50 and 5.00 of
// freight), received in full with its freight applied, posted to inventory,
// invoiced and closed. Stock rises by the hammers; the item's quantity on
// order and the vendor's amount on order are back where they started; the
// vendor owes the invoice and the G/L transfers balance.
TEST_F(POInvoiceE2E, AnOrderEnteredReceivedUpdatedInvoicedAndClosedLeavesEverythingBalanced) {
  const std::string road = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}";
  std::string header;
  for (int f = 0; f < 14; ++f) header += "{Enter}";
  const shared::ItemMaster hammer_before = Item("PHDWHAMMER-16OZ");
  const std::string acme_before = Vendor("ACME01");
  const auto gl_before = All("TGLT").size();

  ASSERT_EQ(Hta(road + "AAACME01{Enter}{Enter}" + header +
                "P{Enter}HDWHAMMER-16OZ{Enter}{Enter}{Enter}3{Enter}8.50{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
                "{F10}Y{Enter}FREIGHT{Enter}5{Enter}{F10}{Enter}{Esc}{F10}{Esc}{F10}"),
            0)
      << stderr_;
  ASSERT_EQ(Header("1008").VendorId, "ACME01");
  ASSERT_EQ(Hta(road + "R{Esc}1008{Enter}F{Enter}{Enter}{Enter}{F10}"), 0) << stderr_;
  ASSERT_EQ(Hta(road + "U{Esc}S1008{Enter}{Enter}{F10}"), 0) << stderr_;
  ASSERT_EQ(States("1008"), "OP") << "received and posted to inventory";
  ASSERT_EQ(Hta(ToInvoices() + "1008{Enter}INV-1008{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}1{Enter}{Enter}{Enter}"
                "610000{Enter}25.50{Enter}630000{Enter}{Enter}{F10}Y{Enter}{Enter}{Enter}{F10}"),
            0)
      << stderr_;

  const POHeader h = Header("1008");
  EXPECT_EQ(h.Status, 'C');
  EXPECT_EQ(h.AmountUnsettled, 0);
  EXPECT_DOUBLE_EQ(h.CostsPosted[0], 5.00);
  EXPECT_EQ(States("1008"), "XX");
  const shared::ItemMaster hammer = Item("PHDWHAMMER-16OZ");
  EXPECT_FLOAT_EQ(hammer.UnitsOnOrder, hammer_before.UnitsOnOrder);
  EXPECT_DOUBLE_EQ(hammer.QuantityOnHand(), hammer_before.QuantityOnHand() + 3);
  const std::string acme = Vendor("ACME01");
  EXPECT_NEAR(RecordReader(acme).Double(kVendorOnOrder), RecordReader(acme_before).Double(kVendorOnOrder), 1e-9);
  EXPECT_NEAR(RecordReader(acme).Double(kVendorBalance), RecordReader(acme_before).Double(kVendorBalance) + 30.50, 1e-9);
  const std::vector<std::string> gl = All("TGLT");
  ASSERT_EQ(gl.size(), gl_before + 3);
  double sum = 0;
  for (std::size_t i = gl_before; i < gl.size(); ++i) sum += RecordReader(gl[i]).Double(43);
  EXPECT_NEAR(sum, 0, 1e-9);
  EXPECT_EQ(suite_test::PurchasingInvariantProblems(dir_), "");
}

}  // namespace
