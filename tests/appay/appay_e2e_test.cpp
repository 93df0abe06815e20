// The payment selection end to end: hta starts MENU.RTM on the demo
// company, the key script picks "S - Select Invoices For Payment" in the AP
// menu, and APDUTY2.RTM runs the set-up, the automatic selection and the
// vendor work on a copy of the demo files. Screens and the printed control
// report are compared with golden files (SUITE_UPDATE_GOLDEN=1 rewrites
// them from the run instead).

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "runtime/chaining.h"
#include "runtime/value_codec.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;
using suite_test::Records;

// Company 01, run date 03/15/26, module AP, "S - Select Invoices For
// Payment" (the eighth entry of the task menu).
const std::string kToSelection = suite_test::ToAPTask(7);

class AppayE2E : public suite_test::APDemoTest {};

// Record fields the tests read, as (offset, length) in their records.
struct Cut {
  std::size_t at, length;
};
namespace invf {
constexpr Cut kNumber{6, 23}, kType{31, 1}, kDiscount{42, 8}, kCashCode{165, 1}, kSelectionDate{166, 2},
    kAmountToPay{168, 8}, kDiscountTaken{176, 1};
}
namespace vendf {
constexpr Cut kBalance{146, 8}, kLastCheck{154, 8}, kLastCheckAmount{164, 8}, kDiscounts{174, 8}, kMarked{182, 8},
    kCreditApplied{190, 8}, kOpenCredit{198, 8};
}

std::string Field(const std::string& record, Cut c) { return record.substr(c.at, c.length); }
double Amount(const std::string& record, Cut c) { return runtime::CVD(Field(record, c)); }
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The amount shown right of `label` on a screen snapshot (NaN when absent).
double ShownAmount(const std::string& screen, const std::string& label) {
  const std::size_t at = screen.find(label);
  if (at == std::string::npos) return std::nan("");
  return std::stod(screen.substr(at + label.size(), 12));
}

// Automatic selection: cash account 1, due by 03/31/26, discounts dated
// 03/15/26 to 03/22/26.
const std::string kAutoSelection = kToSelection + "{Enter}Y{Enter}{Enter}{Enter}03/31/26{Enter}{Enter}";
// Leaving the run: F10 at the vendor choice, Escape in the AP menu, F10 in
// MENU.RTM.
const std::string kLeave = "{F10}{Esc}{F10}";

TEST_F(AppayE2E, AutomaticSelectionTakesExactlyTheDueDocumentsAndShowsTheirTotals) {
  Hta(kAutoSelection);
  const std::string screen = FirstWait();
  ASSERT_NE(screen.find("Select Vendors"), std::string::npos) << snapshots_;
  suite_test::ExpectMatchesGolden(fs::path("appay") / "auto_selection.snap", screen);

  // Due by the cut-off, or a discount dated in the window (ACME01's
  // A-10502, due in April, for its discount); never the type 2 document nor
  // Delta Paper's April invoices. Only A-10502's discount date lies in the
  // window; A-10455's lies before it.
  struct Want {
    std::string number;
    double amount;
    std::string discount_taken;
  } const want[] = {
      {"A-10455", 1245.80, "N"},    {"A-10502", 1638.17, "Y"}, {"BE-2026-0031", 980.00, "N"},
      {"BE-2026-0047", 486.00, "N"}, {"CM-0012", -150.00, "N"}, {"CIF-880213", 440.25, "N"},
  };
  const auto invoices = Records(dir_ / "CO01/AP/AP01INV.D01", 1);
  ASSERT_FALSE(invoices.empty());
  double marked = 0, discounts = 0, credits = 0;
  std::vector<std::string> selected;
  for (const auto& [key, record] : invoices) {
    if (runtime::CVI(Field(record, invf::kSelectionDate)) == 0) continue;
    selected.push_back(Trim(Field(record, invf::kNumber)));
    const double amount = Amount(record, invf::kAmountToPay);
    const double discount = Field(record, invf::kDiscountTaken) == "Y" ? Amount(record, invf::kDiscount) : 0.0;
    if (Field(record, invf::kType) == "3") {
      credits -= amount;
    } else {
      marked += amount + discount;
      discounts += discount;
    }
    EXPECT_EQ(Field(record, invf::kCashCode), "1") << key;
  }
  std::vector<std::string> expected;
  for (const Want& w : want) expected.push_back(w.number);
  EXPECT_EQ(selected, expected);
  for (const Want& w : want) {
    for (const auto& [key, record] : invoices) {
      if (Trim(Field(record, invf::kNumber)) != w.number) continue;
      EXPECT_NEAR(Amount(record, invf::kAmountToPay), w.amount, 0.005) << w.number;
      EXPECT_EQ(Field(record, invf::kDiscountTaken), w.discount_taken) << w.number;
    }
  }
  EXPECT_EQ(Records(dir_ / "CO01/AP/AP01INV.D01", 4).size(), std::size(want)) << "one selection-key entry each";

  // The totals on the screen are the sums over the selected documents.
  EXPECT_NEAR(ShownAmount(screen, "Invoices Marked To Pay:"), marked, 0.005);
  EXPECT_NEAR(ShownAmount(screen, "Discounts Taken.......:"), discounts, 0.005);
  EXPECT_NEAR(ShownAmount(screen, "Applied Open Credits..:"), credits, 0.005);
  EXPECT_NEAR(ShownAmount(screen, "Cash Requirements.....:"), marked - discounts - credits, 0.005);
}

// All vendors, one after the other: each action menu says whose documents
// it acts on, and its items show no help numbers.
TEST_F(AppayE2E, TheVendorActionsNameTheVendorWorkedOn) {
  Hta(kAutoSelection + "A");
  std::string screen = FirstWait();
  ASSERT_NE(screen.find("Select Action"), std::string::npos) << snapshots_;
  EXPECT_NE(screen.find("Vendor: ACME01 - Acme Office Supply"), std::string::npos) << screen;
  EXPECT_NE(screen.find("S - Skip Vendor "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("<307>"), std::string::npos) << screen;
  // Skipping ACME01 on a fresh copy (the run above left its selection).
  fs::remove_all(dir_);
  SetUp();
  Hta(kAutoSelection + "AS");
  screen = FirstWait();
  EXPECT_NE(screen.find("Vendor: BRIGHT - Bright Electric Co."), std::string::npos) << screen;
  EXPECT_EQ(screen.find("ACME01"), std::string::npos) << "the previous vendor's line is gone: " << screen;
}

// The pre-check register with nothing selected says so and leaves no spool
// file behind; Shift-F10 at its output choice goes back to the main menu,
// Escape to the AP menu.
TEST_F(AppayE2E, APreCheckRegisterWithNothingSelectedPrintsNothing) {
  constexpr int kPreCheckRegister = 8;
  Hta(suite_test::ToAPTask(kPreCheckRegister) + "1{Enter}");
  EXPECT_NE(FirstWait().find("There are no invoices selected for payment."), std::string::npos) << snapshots_;
  Hta(suite_test::ToAPTask(kPreCheckRegister) + "1{Enter}{Enter}");
  EXPECT_NE(FirstWait().find("Program Selections"), std::string::npos) << snapshots_;
  const fs::path spool = dir_ / "sys/SPOOL";
  EXPECT_TRUE(!fs::exists(spool) || fs::is_empty(spool)) << "an empty print job was left";

  Hta(suite_test::ToAPTask(kPreCheckRegister) + "{S-F10}");
  EXPECT_EQ(FirstWait(), "") << FirstWait();
  EXPECT_NE(FirstWait("MENU.RTM"), "") << snapshots_;
  Hta(suite_test::ToAPTask(kPreCheckRegister) + "{Esc}");
  EXPECT_NE(FirstWait().find("Program Selections"), std::string::npos) << snapshots_;
}

TEST_F(AppayE2E, APartialPaymentAndAHoldChangeTheRunTotals) {
  // ACME01: A-10455 paid in part (500.00 of 1245.80); BRIGHT held: all of
  // its documents marked not to pay, its credit memo included.
  Hta(kAutoSelection + "SACME01{Enter}I{Enter}P500{Enter}{Enter}{Esc}{Esc}{Enter}N{Esc}{Esc}");
  const std::string screen = FirstWait();
  ASSERT_NE(screen.find("Select Vendors"), std::string::npos) << snapshots_;
  // Before: marked 4823.65, discounts 33.43, credits 150.00.
  const double marked = 4823.65 - 1245.80 + 500.00 - 980.00 - 486.00;
  EXPECT_NEAR(ShownAmount(screen, "Invoices Marked To Pay:"), marked, 0.005) << screen;
  EXPECT_NEAR(ShownAmount(screen, "Discounts Taken.......:"), 33.43, 0.005);
  EXPECT_NEAR(ShownAmount(screen, "Applied Open Credits..:"), 0.00, 0.005);
  EXPECT_NEAR(ShownAmount(screen, "Cash Requirements.....:"), marked - 33.43, 0.005);

  for (const auto& [key, record] : Records(dir_ / "CO01/AP/AP01VEND.D01", 1)) {
    if (key.starts_with("ACME01")) {
      EXPECT_NEAR(Amount(record, vendf::kMarked), 500.00 + 1671.60, 0.005);
      EXPECT_NEAR(Amount(record, vendf::kDiscounts), 33.43, 0.005);
    }
    if (key.starts_with("BRIGHT")) {
      EXPECT_NEAR(Amount(record, vendf::kMarked), 0, 0.005);
      EXPECT_NEAR(Amount(record, vendf::kCreditApplied), 0, 0.005);
    }
  }
  for (const auto& [key, record] : Records(dir_ / "CO01/AP/AP01INV.D01", 1)) {
    const std::string number = Trim(Field(record, invf::kNumber));
    if (number == "A-10455") {
      EXPECT_NEAR(Amount(record, invf::kAmountToPay), 500.00, 0.005);
    }
    if (key.starts_with("BRIGHT")) {
      EXPECT_EQ(runtime::CVI(Field(record, invf::kSelectionDate)), 0) << number;
    }
  }
}

// A negative partial payment of an invoice is refused: it would pay the
// vendor less than nothing and raise what the invoice owes. The selection
// keeps the amount it had.
TEST_F(AppayE2E, ANegativePartialPaymentOfAnInvoiceIsRefused) {
  const std::string to_amount = kAutoSelection + "SACME01{Enter}I{Enter}P-5{Enter}";
  Hta(to_amount);
  EXPECT_NE(suite_test::ScreenWords(FirstWait()).find("must lie between zero and the open amount"),
            std::string::npos)
      << snapshots_;

  fs::remove_all(dir_);
  SetUp();
  // Whatever the box or prompt, Enter then leaving the amount, the invoice,
  // the vendor and the run.
  ASSERT_EQ(Hta(to_amount + "{Enter}{Esc}{Esc}{Esc}{Esc}" + kLeave), 0) << stderr_;
  for (const auto& [key, record] : Records(dir_ / "CO01/AP/AP01INV.D01", 1)) {
    if (Trim(Field(record, invf::kNumber)) != "A-10455") continue;
    EXPECT_NEAR(Amount(record, invf::kAmountToPay), 1245.80, 0.005) << snapshots_;
  }
  for (const auto& [key, record] : Records(dir_ / "CO01/AP/AP01VEND.D01", 1)) {
    if (key.starts_with("ACME01")) {
      EXPECT_NEAR(Amount(record, vendf::kMarked), 1245.80 + 1671.60, 0.005);
    }
  }
}

TEST_F(AppayE2E, AManualCheckPostsItsPaymentAndPrintsTheControlReport) {
  // CENTRL: a check of 440.25, number 1500, paying CIF-880213 (open
  // 840.25 less a payment of 400.00); the report goes to printer 1.
  ASSERT_EQ(Hta(kAutoSelection + "SCENTRL{Enter}M{Enter}440.25{Enter}03/15/26{Enter}1500{F10}{Enter}{Enter}M{Esc}"
                                 "Y{Enter}{Esc}{Esc}" + kLeave),
            0)
      << stderr_;
  std::vector<fs::path> spool;
  if (fs::exists(dir_ / "sys/SPOOL")) {
    for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) spool.push_back(e.path());
  }
  ASSERT_EQ(spool.size(), 1u) << snapshots_;
  std::string report = suite_test::ReadWholeFile(spool[0]);
  std::string visible;
  for (char c : report) {
    if (c == '\r') continue;
    visible += c == '\f' ? std::string("<FF>\n") : std::string(1, c);
  }
  suite_test::ExpectMatchesGolden(fs::path("appay") / "manual_check_report.txt", visible);

  // The payment line in the invoice detail file.
  bool found = false;
  for (const auto& [key, record] : Records(dir_ / "CO01/AP/AP01DTL.D01", 1)) {
    if (record.substr(35, 8) != "00001500") continue;
    found = true;
    EXPECT_EQ(Trim(record.substr(6, 23)), "CIF-880213");
    EXPECT_EQ(record.substr(33, 2), "4A") << "an active payment";
    EXPECT_DOUBLE_EQ(runtime::CVD(record.substr(45, 8)), -440.25);
  }
  EXPECT_TRUE(found) << "no payment line for check 1500";
  EXPECT_TRUE(Records(dir_ / "CO01/AP/AP01CHKS.D01", 1).empty()) << "the line went through the check file";

  // Vendor: balance down by the check, last check recorded, selection
  // totals cleared.
  for (const auto& [key, record] : Records(dir_ / "CO01/AP/AP01VEND.D01", 1)) {
    if (!key.starts_with("CENTRL")) continue;
    EXPECT_NEAR(Amount(record, vendf::kBalance), 640.25 - 440.25, 0.005);
    EXPECT_EQ(Field(record, vendf::kLastCheck), "00001500");
    EXPECT_NEAR(Amount(record, vendf::kLastCheckAmount), 440.25, 0.005);
    EXPECT_NEAR(Amount(record, vendf::kMarked), 0, 0.005);
    EXPECT_NEAR(Amount(record, vendf::kDiscounts), 0, 0.005);
    EXPECT_NEAR(Amount(record, vendf::kCreditApplied), 0, 0.005);
  }

  // The G/L transfers: A/P debited, cash credited, summing to 0.
  const auto transfers = Records(dir_ / "CO01/AP/AP01TGLT.D01", 1);
  ASSERT_EQ(transfers.size(), 2u);
  double sum = 0;
  for (const auto& [key, record] : transfers) {
    EXPECT_EQ(record.substr(7, 8), "Ck 1500 ");
    sum += runtime::CVD(record.substr(42, 8));
  }
  EXPECT_NEAR(sum, 0, 1e-9);
  EXPECT_EQ(transfers[0].second.substr(0, 6) + transfers[1].second.substr(0, 6), "100000200000");
}

TEST_F(AppayE2E, ALaterRunOffersToWorkFromTheEarlierSelection) {
  ASSERT_EQ(Hta(kAutoSelection + kLeave), 0) << stderr_;
  Hta(kToSelection);
  EXPECT_NE(FirstWait().find("Work From Selection Made 03/15/26 (Y/N): N"), std::string::npos) << snapshots_;

  // "Y", then F10 and accept: the selection is kept with its totals.
  Hta(kToSelection + "Y{Enter}{F10}{Enter}");
  const std::string screen = FirstWait();
  ASSERT_NE(screen.find("Select Vendors"), std::string::npos) << snapshots_;
  EXPECT_NEAR(ShownAmount(screen, "Invoices Marked To Pay:"), 4823.65, 0.005) << screen;
  EXPECT_NEAR(ShownAmount(screen, "Cash Requirements.....:"), 4640.22, 0.005);
  EXPECT_EQ(Records(dir_ / "CO01/AP/AP01INV.D01", 4).size(), 6u);
}

TEST_F(AppayE2E, SetUpRefusesACashCodeWithoutAccountAndADiscountWindowBackwards) {
  // Cash account code 3 has no account: the message, then the AP menu.
  Hta(kToSelection + "3{Enter}");
  EXPECT_NE(FirstWait().find("This cash account code has no cash account."), std::string::npos) << snapshots_;
  Hta(kToSelection + "3{Enter}{Enter}");
  EXPECT_NE(FirstWait().find("Program Selections"), std::string::npos) << snapshots_;

  // An ending discount date before the beginning date is refused and the
  // cursor stays on it.
  Hta(kToSelection + "{Enter}Y{Enter}{Enter}03/01/26{Enter}");
  EXPECT_NE(FirstWait().find("The ending discount date may not come before the beginning discount date."),
            std::string::npos)
      << snapshots_;
  EXPECT_TRUE(Records(dir_ / "CO01/AP/AP01INV.D01", 4).empty()) << "nothing selected";
}

TEST_F(AppayE2E, ASecondRunWhilePrintedChecksWaitForTheUpdateIsRefused) {
  // A printed check's payment line, still active, in the check file.
  keyfile::File* checks = nullptr;
  ASSERT_EQ(keyfile::Open((dir_ / "CO01/AP/AP01CHKS.D01").string(), {}, &checks), keyfile::Status::kDone);
  std::string line(75, ' ');
  std::uint32_t position = 0;
  line.replace(0, 6, "ACME01");
  line.replace(6, 7, "A-10455");
  line[33] = '4';
  line[34] = 'A';
  line.replace(35, 8, "00001002");
  ASSERT_EQ(keyfile::AddRecord(checks, line, 1, line.substr(0, 29), &position), keyfile::Status::kDone);
  keyfile::Close(checks);

  Hta(kToSelection);
  const std::string screen = FirstWait();
  EXPECT_NE(screen.find("Checks have been printed but not updated."), std::string::npos) << snapshots_;
  EXPECT_EQ(screen.find("Cash Account Code:"), std::string::npos) << "the set-up must not start";
  EXPECT_TRUE(Records(dir_ / "CO01/AP/AP01INV.D01", 4).empty()) << "nothing selected";
}

}  // namespace
