// PODUTY2.RTM's invoice entry in A/P mode (a hand-over block of module AP,
// which no PO menu writes) on the demo company 01: the run options, and the
// automatic invoices of DELTAP and CENTRL for March made when the user
// leaves the vendor ID.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "runtime/dates.h"
#include "runtime/record_bytes.h"
#include "tests/poautoinv/ap_mode.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"
#include "tests/support/po_direct.h"
#include "tests/support/po_invariants.h"

namespace {

namespace fs = std::filesystem;
using runtime::RecordReader;

constexpr std::size_t kVendorBalance = 147;  // vendor field 10

using poautoinv_test::kAutoRun;

class POAutoInvoiceE2E : public poautoinv_test::APModeTest {};

// The invoices of the month with their keys and own place, G/L transfers
// that balance, the vendors owing them and the records' schedules moved on;
// a second run makes nothing more.
TEST_F(POAutoInvoiceE2E, TheMonthsAutomaticInvoicesAreMadeOnceWithTheirTransfersAndVendorTotals) {
  const double deltap_before = RecordReader(Record("VEND", "DELTAP")).Double(kVendorBalance);
  const double centrl_before = RecordReader(Record("VEND", "CENTRL")).Double(kVendorBalance);
  const std::size_t gl_before = Keyed("TGLT").size();
  const std::size_t invoices_before = Keyed("INV").size();
  ASSERT_EQ(RunAP(kAutoRun), 0) << stderr_ << snapshots_;

  const std::string deltap = Record("INV", "DELTAP1" + runtime::PaddedText("01 Auto Inv. - 03/15/26", 23));
  const std::string centrl = Record("INV", "CENTRL1" + runtime::PaddedText("01 Auto Inv. - 03/10/26", 23));
  ASSERT_FALSE(deltap.empty()) << stderr_ << snapshots_.substr(snapshots_.size() > 6000 ? snapshots_.size() - 6000 : 0);
  ASSERT_FALSE(centrl.empty());
  EXPECT_EQ(Keyed("INV").size(), invoices_before + 2);
  EXPECT_DOUBLE_EQ(RecordReader(deltap).Double(33), 310.00);
  EXPECT_DOUBLE_EQ(RecordReader(centrl).Double(33), 125.00);
  // Each invoice holds its own place and is found by due and invoice date.
  for (const auto& [key, at] : suite_test::KeyEntries(AP("INV"), 1)) {
    if (key.starts_with("DELTAP1") && key.find("Auto Inv.") != std::string::npos) {
      EXPECT_EQ(RecordReader(deltap).Long(224), at);
    }
  }
  bool due_key = false, date_key = false;
  for (const auto& [key, at] : suite_test::KeyEntries(AP("INV"), 2)) due_key = due_key || key == "1260310CENTRL";
  for (const auto& [key, at] : suite_test::KeyEntries(AP("INV"), 3)) date_key = date_key || key == "DELTAP260315";
  EXPECT_TRUE(due_key);
  EXPECT_TRUE(date_key);

  // Two G/L transfers each, the A/P account credited and the distribution
  // debited, summing to 0.
  const auto gl = Keyed("TGLT");
  ASSERT_EQ(gl.size(), gl_before + 4);
  double sum = 0;
  std::vector<std::string> made;
  for (const auto& [key, r] : gl) {
    const std::string description = r.substr(17, 25);
    // The descriptions as the 25 characters of the record hold them.
    if (description == "A/P Entered Auto Invoices" || description == "A/P Auto Invoice Distribu") {
      sum += RecordReader(r).Double(43);
      made.push_back(r.substr(0, 6) + " " + r.substr(7, 8));
    }
  }
  EXPECT_NEAR(sum, 0, 1e-9);
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"200000 01 Auto ", "200000 01 Auto ", "610000 01 Auto ", "630000 01 Auto "}));

  EXPECT_NEAR(RecordReader(Record("VEND", "DELTAP")).Double(kVendorBalance), deltap_before + 310.00, 1e-9);
  EXPECT_NEAR(RecordReader(Record("VEND", "CENTRL")).Double(kVendorBalance), centrl_before + 125.00, 1e-9);
  EXPECT_FALSE(fs::exists(dir_ / "CO01/PO/POAUTO07.J01")) << "the journal is gone";
  // The records' schedules: last made in March (field 11), one made (12),
  // its date (32).
  for (const auto& [id, date] : {std::pair{"DELTAP01", "03/15/26"}, std::pair{"CENTRL01", "03/10/26"}}) {
    const std::string r = Record("AUTO", id);
    ASSERT_EQ(r.size(), 295u) << id;
    EXPECT_EQ(r.substr(37, 3), "003") << id;
    EXPECT_EQ(r.substr(40, 4), "0001") << id;
    EXPECT_EQ(RecordReader(r).Int(184), runtime::DateFromText(date).value()) << id;
  }

  // A second run the same month makes nothing and changes no data file.
  std::vector<std::string> before;
  for (const char* base : {"INV", "TGLT", "VEND", "AUTO", "JOBC"}) before.push_back(suite_test::ReadWholeFile(AP(base)));
  ASSERT_EQ(RunAP(kAutoRun), 0) << stderr_;
  std::size_t i = 0;
  for (const char* base : {"INV", "TGLT", "VEND", "AUTO", "JOBC"}) {
    EXPECT_EQ(suite_test::ReadWholeFile(AP(base)), before[i++]) << base;
  }
}

// While another terminal has the A/P options file open the run cannot take
// it alone: "109", and nothing is made.
TEST_F(POAutoInvoiceE2E, AnotherTerminalInTheOptionsFileStopsTheRunWith109) {
  keyfile::File* held = nullptr;
  ASSERT_EQ(keyfile::Open((dir_ / "CO01/AP/APCOMP.D01").string(), {}, &held), keyfile::Status::kDone);
  const std::size_t invoices_before = Keyed("INV").size();
  const std::string autos_before = suite_test::ReadWholeFile(AP("AUTO"));
  RunAP(kAutoRun);
  keyfile::Close(held);
  EXPECT_TRUE(Shown("The Accounts Payable options file is in use by another program.")) << snapshots_;
  EXPECT_EQ(Keyed("INV").size(), invoices_before);
  EXPECT_EQ(suite_test::ReadWholeFile(AP("AUTO")), autos_before);
}

}  // namespace
