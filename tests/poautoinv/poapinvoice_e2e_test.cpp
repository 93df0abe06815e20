// PODUTY2.RTM's invoice entry in A/P mode (a hand-over block of module AP)
// on the demo company 01: invoices typed for a vendor on file, a pre-paid
// one with its payment, a vendor not on file, beginning balances, the
// control report of a run with typed and automatic invoices, and the vendor
// query of the PO menu listing what a run made.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/record_bytes.h"
#include "tests/poautoinv/ap_mode.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tests/support/other_terminal.h"
#include "tests/support/po_direct.h"
#include "tests/support/po_invariants.h"

namespace {

namespace fs = std::filesystem;
using poautoinv_test::kAutoRun;
using runtime::RecordReader;

constexpr std::size_t kVendorPurchases = 131;  // vendor field 8, year-to-date purchases
constexpr std::size_t kVendorBalance = 147;    // vendor field 10
constexpr std::size_t kVendorFiscal = 252;     // vendor field 25, its fiscal-year companion

// The options as proposed (no beginning balances, no automatic invoices),
// with no control report.
const std::string kPlainRun = "{Esc}{Enter}{Enter}{Enter}{Enter}";

// An invoice of ACME01's: its number, the amount, A/P code 1, not pre-paid,
// the whole amount to one account, accepted, not distributed to job cost.
std::string OneLineInvoice(const std::string& number, const std::string& amount, const std::string& account) {
  return number + "{Enter}{Enter}" + amount + "{Enter}{Enter}{Enter}{Enter}1{Enter}{Enter}N{Enter}" + account +
         "{Enter}{Enter}{F10}Y{Enter}{Enter}";
}

class POAPInvoiceE2E : public poautoinv_test::APModeTest {
 protected:
  std::vector<std::string> All(const std::string& base) {
    std::vector<std::string> out;
    for (const auto& [k, r] : suite_test::Records(AP(base), 1)) out.push_back(r);
    return out;
  }
  // The G/L transfers made since `before`: account, reference (8), amount.
  std::vector<std::string> NewTransfers(const std::vector<std::string>& before) {
    std::vector<std::string> out;
    for (const std::string& r : All("TGLT")) {
      if (std::find(before.begin(), before.end(), r) != before.end()) continue;
      char amount[32];
      std::snprintf(amount, sizeof amount, "%.2f", RecordReader(r).Double(43));
      out.push_back(r.substr(0, 6) + " " + r.substr(7, 8) + " " + amount);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string Tail() const { return snapshots_.substr(snapshots_.size() > 5000 ? snapshots_.size() - 5000 : 0); }
};

// Two invoices typed for ACME01 in one visit: each under its three keys at
// its own place, its G/L transfers summing to 0, the vendor owing both; a
// number the vendor already has is refused with 023 and nothing of it kept.
TEST_F(POAPInvoiceE2E, InvoicesTypedForAVendorAreStoredWithTheirTransfersAndTheVendorRaised) {
  const std::string vendor_before = Record("VEND", "ACME01");
  const std::vector<std::string> gl_before = All("TGLT");
  const std::size_t invoices_before = All("INV").size();
  const std::string headers_before = suite_test::ReadWholeFile(dir_ / "CO01/PO/POHEADER.D01");
  ASSERT_EQ(RunAP(kPlainRun + "ACME01{Enter}" +
                  "T-100{Enter}{Enter}250{Enter}{Enter}{Enter}{Enter}1{Enter}{Enter}N{Enter}"
                  "610000{Enter}150{Enter}620000{Enter}{Enter}{F10}Y{Enter}{Enter}" +
                  OneLineInvoice("T-101", "40", "610000") + "A-10455{Enter}{Enter}{Esc}{Esc}{F10}"),
            0)
      << stderr_ << Tail();

  ASSERT_EQ(All("INV").size(), invoices_before + 2) << Tail();
  const std::string t100 = Record("INV", "ACME011" + runtime::PaddedText("T-100", 23));
  ASSERT_FALSE(t100.empty()) << Tail();
  const RecordReader inv(t100);
  EXPECT_DOUBLE_EQ(inv.Double(33), 250.00);
  EXPECT_EQ(t100.substr(235, 1), "N") << "not a beginning balance";
  std::int64_t at = -1;
  for (const auto& [key, position] : suite_test::KeyEntries(AP("INV"), 1)) {
    if (key == "ACME011" + runtime::PaddedText("T-100", 23)) at = position;
  }
  EXPECT_EQ(inv.Long(224), at) << "its own place";
  bool due_key = false, date_key = false;
  for (const auto& [key, position] : suite_test::KeyEntries(AP("INV"), 2)) {
    due_key = due_key || (key == "1260414ACME01" && position == at);
  }
  for (const auto& [key, position] : suite_test::KeyEntries(AP("INV"), 3)) {
    date_key = date_key || (key == "ACME01260315" && position == at);
  }
  EXPECT_TRUE(due_key) << "due 30 days after 03/15/26";
  EXPECT_TRUE(date_key);

  EXPECT_EQ(NewTransfers(gl_before),
            (std::vector<std::string>{"200000 T-100    -250.00", "200000 T-101    -40.00", "610000 T-100    150.00",
                                      "610000 T-101    40.00", "620000 T-100    100.00"}));
  EXPECT_NEAR(RecordReader(Record("VEND", "ACME01")).Double(kVendorBalance),
              RecordReader(vendor_before).Double(kVendorBalance) + 290.00, 1e-9);
  EXPECT_EQ(RecordReader(Record("VEND", "ACME01")).Double(kVendorPurchases),
            RecordReader(vendor_before).Double(kVendorPurchases))
      << "ordinary invoices leave the year-to-date totals";
  EXPECT_EQ(suite_test::ReadWholeFile(dir_ / "CO01/PO/POHEADER.D01"), headers_before) << "no order is touched";
  EXPECT_FALSE(fs::exists(dir_ / "CO01/PO/POAUTO07.J01")) << "the journal is gone";

  // The session stopped at the refusal: the vendor's name beside its ID.
  RunAP(kPlainRun + "ACME01{Enter}A-10455{Enter}");
  EXPECT_TRUE(Shown("Acme Office Supply")) << Tail();
  EXPECT_TRUE(Shown("This invoice number is already on file for this vendor.")) << Tail();
}

// A pre-paid invoice with a discount: its payment line (type 4, the check,
// linked to the invoice) and the payment's transfers to the A/P, cash and
// discounts-taken accounts; the vendor owes nothing more.
TEST_F(POAPInvoiceE2E, APrepaidInvoiceRecordsItsPayment) {
  const std::string vendor_before = Record("VEND", "ACME01");
  const std::vector<std::string> gl_before = All("TGLT");
  const std::vector<std::string> details_before = All("DTL");
  ASSERT_EQ(RunAP(kPlainRun + "ACME01{Enter}" +
                  "T-200{Enter}{Enter}100{Enter}{Enter}{Enter}2{Enter}{Enter}1{Enter}{Enter}Y{Enter}1{Enter}"
                  "12345{Enter}610000{Enter}{Enter}{F10}Y{Enter}{Enter}{Esc}{Esc}{F10}"),
            0)
      << stderr_ << Tail();
  const std::string invoice = Record("INV", "ACME011" + runtime::PaddedText("T-200", 23));
  ASSERT_FALSE(invoice.empty()) << Tail();
  EXPECT_DOUBLE_EQ(RecordReader(invoice).Double(43), 2.00) << "the discount";

  std::vector<std::string> payments;
  for (const std::string& d : All("DTL")) {
    if (std::find(details_before.begin(), details_before.end(), d) == details_before.end()) payments.push_back(d);
  }
  ASSERT_EQ(payments.size(), 1u);
  const std::string& pay = payments[0];
  EXPECT_EQ(pay.substr(0, 6), "ACME01");
  EXPECT_EQ(pay.substr(6, 5), "T-200");
  EXPECT_EQ(RecordReader(pay).Long(30), RecordReader(invoice).Long(224)) << "linked to its invoice";
  EXPECT_NE(pay.find("4A00012345"), std::string::npos) << "type 4, the check number";

  EXPECT_EQ(NewTransfers(gl_before),
            (std::vector<std::string>{"100000 Ck 12345 -98.00", "200000 Ck 12345 100.00", "200000 T-200    -100.00",
                                      "450000 Ck 12345 -2.00", "610000 T-200    100.00"}));
  EXPECT_NEAR(RecordReader(Record("VEND", "ACME01")).Double(kVendorBalance),
              RecordReader(vendor_before).Double(kVendorBalance), 1e-9)
      << "owed and paid";
}

// An invoice split over two jobs: a job-cost transfer per line, each linked
// to the invoice's place and dated with it.
TEST_F(POAPInvoiceE2E, AnInvoiceDistributedToJobCostMakesItsTransfers) {
  ASSERT_EQ(RunAP(kPlainRun + "ACME01{Enter}" + poautoinv_test::kJobCostInvoice + "{Esc}{Esc}{F10}"), 0)
      << stderr_ << Tail();
  const std::string invoice = Record("INV", "ACME011" + runtime::PaddedText("K-1", 23));
  ASSERT_FALSE(invoice.empty()) << Tail();
  const std::vector<std::string> jc = All("JOBC");
  ASSERT_EQ(jc.size(), 2u) << Tail();
  EXPECT_EQ(jc[0].substr(33, 14), "10000101100   ");
  EXPECT_EQ(jc[1].substr(33, 14), "10000702ALL   ");
  EXPECT_DOUBLE_EQ(RecordReader(jc[0]).Double(50), 150.00);
  EXPECT_DOUBLE_EQ(RecordReader(jc[1]).Double(50), 50.00);
  for (const std::string& t : jc) {
    EXPECT_EQ(t.substr(0, 9), "ACME01K-1");
    EXPECT_EQ(RecordReader(t).Long(30), RecordReader(invoice).Long(224));
  }
}

// While another terminal holds ACME01 its invoices cannot be entered here;
// once it lets go they can.
TEST_F(POAPInvoiceE2E, AVendorAnotherTerminalHoldsIsNotTaken) {
  suite_test::OtherTerminalHolds other(AP("VEND"), "ACME01");
  RunAP(kPlainRun + "ACME01{Enter}");
  EXPECT_TRUE(Shown("Vendor ACME01 in use by another program.")) << Tail();
  other.LetGo();
  RunAP(kPlainRun + "ACME01{Enter}");
  EXPECT_TRUE(Shown("Invoice Number")) << "taken once the other terminal has let go";
}

// A vendor not on file is offered to be added; this program adds none, and
// nothing is written.
TEST_F(POAPInvoiceE2E, AVendorNotOnFileAddsNothing) {
  const std::string vendors = suite_test::ReadWholeFile(AP("VEND"));
  const std::string invoices = suite_test::ReadWholeFile(AP("INV"));
  RunAP(kPlainRun + "NOSUCH{Enter}");
  EXPECT_TRUE(Shown("NOT ON FILE - ADD (Y/N):")) << Tail();
  ASSERT_EQ(RunAP(kPlainRun + "NOSUCH{Enter}Y{Enter}{F10}"), 0) << stderr_;
  EXPECT_EQ(suite_test::ReadWholeFile(AP("VEND")), vendors);
  EXPECT_EQ(suite_test::ReadWholeFile(AP("INV")), invoices);
}

// Beginning balances: the 074 warning, the banner, a pre-paid one refused
// with 090; the invoice stored with its flag, no G/L transfer, and the
// vendor's balance and year-to-date purchases raised.
TEST_F(POAPInvoiceE2E, BeginningBalancesWriteNoTransfersAndRaiseTheYearToDateTotals) {
  const std::string vendor_before = Record("VEND", "ACME01");
  const std::string gl_before = suite_test::ReadWholeFile(AP("TGLT"));
  ASSERT_EQ(RunAP("{Esc}Y{Enter}Y{Enter}{Enter}{Enter}{Enter}ACME01{Enter}"
                  "BB-1{Enter}{Enter}500{Enter}{Enter}{Enter}{Enter}1{Enter}{Enter}Y{Enter}{Enter}N{Enter}"
                  "610000{Enter}{Enter}{F10}Y{Enter}{Enter}{Esc}{Esc}{F10}"),
            0)
      << stderr_ << Tail();
  const std::string invoice = Record("INV", "ACME011" + runtime::PaddedText("BB-1", 23));
  ASSERT_FALSE(invoice.empty()) << Tail();
  EXPECT_DOUBLE_EQ(RecordReader(invoice).Double(33), 500.00);
  EXPECT_EQ(invoice.substr(210, 1), "N") << "not pre-paid";
  EXPECT_EQ(invoice.substr(235, 1), "Y") << "a beginning balance";
  EXPECT_EQ(suite_test::ReadWholeFile(AP("TGLT")), gl_before) << "no G/L transfer";
  const std::string vendor_after = Record("VEND", "ACME01");
  const RecordReader before(vendor_before), after(vendor_after);
  EXPECT_NEAR(after.Double(kVendorBalance), before.Double(kVendorBalance) + 500.00, 1e-9);
  EXPECT_NEAR(after.Double(kVendorPurchases), before.Double(kVendorPurchases) + 500.00, 1e-9);
  EXPECT_NEAR(after.Double(kVendorFiscal), before.Double(kVendorFiscal) + 500.00, 1e-9);

  // Sessions stopped at the warning, and at the refusal under the banner.
  RunAP("{Esc}Y{Enter}");
  EXPECT_TRUE(Shown("You are about to enter beginning balances. No G/L transfer entries will be made for them."))
      << Tail();
  RunAP("{Esc}Y{Enter}Y{Enter}{Enter}{Enter}{Enter}ACME01{Enter}"
        "BB-2{Enter}{Enter}500{Enter}{Enter}{Enter}{Enter}1{Enter}{Enter}Y{Enter}");
  EXPECT_TRUE(Shown("* * Entering Beginning Balances * *")) << Tail();
  EXPECT_TRUE(Shown("Pre-paid invoices cannot be entered as beginning balances.")) << Tail();
  EXPECT_TRUE(Record("INV", "ACME011" + runtime::PaddedText("BB-2", 23)).empty());
}

// A run with the control report to disk: the typed invoice under "Add
// Invoice", then the month's automatic ones made on leaving under "Add Auto
// Invoice Invoice", and the totals of all three.
TEST_F(POAPInvoiceE2E, TheControlReportListsTypedAndAutomaticInvoicesUnderTheirTitles) {
  ASSERT_EQ(RunAP("D{Enter}APINV{Enter}{Enter}Y{Enter}{Enter}{Enter}{Enter}ACME01{Enter}" +
                  OneLineInvoice("T-300", "75.50", "610000") + "{Esc}{Esc}{F10}"),
            0)
      << stderr_ << Tail();
  std::vector<fs::path> reports;
  for (const auto& e : fs::directory_iterator(dir_ / "sys")) {
    if (e.path().filename().string().find("APINV") != std::string::npos) reports.push_back(e.path());
  }
  ASSERT_EQ(reports.size(), 1u) << Tail();
  const std::string report = suite_test::ReadWholeFile(reports[0]);
  const std::size_t typed = report.find("Add Invoice"), autos = report.find("Add Auto Invoice Invoice");
  ASSERT_NE(typed, std::string::npos) << report;
  ASSERT_NE(autos, std::string::npos) << report;
  EXPECT_LT(typed, report.find("T-300")) << report;
  EXPECT_LT(report.find("T-300"), autos) << report;
  EXPECT_LT(autos, report.find("01 Auto Inv. - 03/15/26")) << report;
  suite_test::ExpectMatchesGolden(fs::path("poautoinv") / "ap_mode_report.txt", report);
}

// After an A/P-mode run has made the automatic invoices, the PO menu's
// vendor query lists CENTRL's new one, open.
TEST_F(POAPInvoiceE2E, TheVendorQueryListsTheInvoicesARunMade) {
  ASSERT_EQ(RunAP(kAutoRun), 0) << stderr_;
  std::string keys = "{Enter}{C-End}03/15/26{Enter}";
  for (int i = 0; i < 6; ++i) keys += "{Down}";
  Hta(keys + "{Enter}A{F10}VCENTRL{Enter}{Enter}");
  const std::string listing = FirstWait("PODUTY2.RTM");
  const std::size_t line = listing.find("\n01 Auto Inv.");
  ASSERT_NE(line, std::string::npos) << listing;
  const std::string text = listing.substr(line + 1, listing.find('\n', line + 1) - line - 1);
  EXPECT_NE(text.find("125.00"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.find_last_not_of(' ') - 1, 2), "NN") << text;
}

}  // namespace
