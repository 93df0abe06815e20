// The vendor query end to end: from MENU.RTM on demo company 01 to the PO
// menu, "V - Query A/P Vendors" chained from PODUTY1.RTM to PODUTY2.RTM,
// the vendor screen, the listing of the vendor's invoices with their status
// codes and the printed query.

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "tests/support/ap_demo.h"
#include "tests/support/data_files.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"
#include "tests/support/keyed_record.h"

namespace {

namespace fs = std::filesystem;

using suite_test::CountOf;
using suite_test::ScreenWords;

// Company 01, run date 03/15/26, module PO, entry "A" of PODUTY1 (PO
// entry, its function menu left with F10), then the PO menu's "V", which
// chains to PODUTY2.RTM.
std::string ToVendorQuery() {
  std::string keys = "{Enter}{C-End}03/15/26{Enter}";
  for (int i = 0; i < 6; ++i) keys += "{Down}";
  return keys + "{Enter}A{F10}V";
}

class POVendorE2E : public suite_test::APDemoTest {
 protected:
  std::vector<std::string> AlsoReal() const override { return {"PODUTY1.RTM", "PODUTY2.RTM"}; }
  std::string Screen() const { return ScreenWords(FirstWait("PODUTY2.RTM")); }
};

// The spool files of the installation's printer 1, in name order.
std::vector<std::string> Spooled(const fs::path& dir) {
  std::vector<std::string> out;
  if (!fs::exists(dir / "sys/SPOOL")) return out;
  std::vector<fs::path> names;
  for (const auto& e : fs::directory_iterator(dir / "sys/SPOOL")) names.push_back(e.path());
  std::sort(names.begin(), names.end());
  for (const fs::path& p : names) out.push_back(suite_test::ReadWholeFile(p));
  return out;
}

// The listing line of invoice `number` on a screen, or empty.
std::string LineOf(const std::string& screen, const std::string& number) {
  const std::size_t at = screen.find("\n" + number);
  if (at == std::string::npos) return {};
  return screen.substr(at + 1, screen.find('\n', at + 1) - at - 1);
}

// The status code at the end of a listing line.
std::string CodeOf(const std::string& line) {
  const std::size_t end = line.find_last_not_of(' ');
  return end == std::string::npos || end < 1 ? std::string() : line.substr(end - 1, 2);
}

// The automatic selection of the AP payment cycle (cash account 1, due by
// 03/31/26); ACME01's A-10455 then paid in part (500.00) and BRIGHT held,
// all of its documents marked not to pay.
const std::string kSelectionRun =
    suite_test::ToAPTask(7) + "{Enter}Y{Enter}{Enter}{Enter}03/31/26{Enter}{Enter}" +
    "SACME01{Enter}I{Enter}P500{Enter}{Enter}{Esc}{Esc}{Enter}N{Esc}{Esc}{F10}{Esc}{F10}";

// The vendor's A/P options made to keep history, and ACME01's older
// invoice A-10455 carried from generation 00: two generations on file.
void MakeTwoGenerations(const fs::path& ap) {
  suite_test::EditKeyedRecord(ap / "APCOMP.D01", "AP", [](std::string& r) { r[21] = 'Y'; });
  suite_test::EditKeyedRecord(ap / "AP01INV.D01", "ACME011A-10455                ",
                              [](std::string& r) { r.replace(221, 2, "00"); });
}

TEST_F(POVendorE2E, TheVendorScreenThenItsInvoicesAndTheNextVendorsInTurn) {
  Hta(ToVendorQuery());
  EXPECT_NE(Screen().find("Vendor ID.............:"), std::string::npos) << snapshots_ << stderr_;

  Hta(ToVendorQuery() + "ACME01{Enter}");
  suite_test::ExpectMatchesGolden("povendor/acme01_vendor.txt", FirstWait("PODUTY2.RTM"));
  const std::string vendor = Screen();
  for (const char* text : {"Acme Office Supply", "1200 Commerce Drive", "217-555-0142", "Current Balance.......:",
                           "2917.40", "Pending...............:", "'P' to print a copy."}) {
    EXPECT_NE(vendor.find(text), std::string::npos) << text << "\n" << vendor;
  }

  // Enter lists the current generation's invoices, both still open without
  // payment.
  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}");
  const std::string acme = FirstWait("PODUTY2.RTM");
  EXPECT_NE(acme.find("Current Generation 01"), std::string::npos) << snapshots_;
  EXPECT_EQ(CodeOf(LineOf(acme, "A-10455")), "NN") << acme;
  EXPECT_EQ(CodeOf(LineOf(acme, "A-10502")), "NN") << acme;
  EXPECT_NE(acme.find("End Of Invoices..."), std::string::npos) << acme;

  // The next vendor is proposed: Enter takes BRIGHT, its credit memo among
  // its open documents; then CENTRL, whose January freight is partly paid
  // by check 1001.
  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}{Enter}{Enter}{Enter}");
  const std::string bright = FirstWait("PODUTY2.RTM");
  EXPECT_NE(bright.find("BRIGHT Bright Electric Co."), std::string::npos) << snapshots_;
  for (const char* number : {"BE-2026-0031", "BE-2026-0047", "CM-0012"}) {
    EXPECT_EQ(CodeOf(LineOf(bright, number)), "NN") << number << "\n" << bright;
  }
  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}");
  const std::string central = FirstWait("PODUTY2.RTM");
  const std::string freight = LineOf(central, "CIF-880213");
  EXPECT_EQ(CodeOf(freight), "PP") << central;
  const std::string check = LineOf(central, " Chk #00001001");
  EXPECT_EQ(CodeOf(check), "CK") << central;
  EXPECT_NE(check.find("-400.00"), std::string::npos) << check;
  EXPECT_LT(central.find(freight), central.find(check)) << "the payment under its invoice";
  EXPECT_EQ(CodeOf(LineOf(central, "CIF-880377-SUP")), "NN") << central;
}

TEST_F(POVendorE2E, AFullScreenWaitsAndTheListingGoesOnOnTheNext) {
  // Delta Paper's sixteen deliveries: eleven fit under the heading.
  Hta(ToVendorQuery() + "DELTAP{Enter}{Enter}");
  const std::string first = FirstWait("PODUTY2.RTM");
  EXPECT_NE(first.find("Screen Full..."), std::string::npos) << snapshots_;
  EXPECT_NE(LineOf(first, "DP-5011"), "") << first;
  EXPECT_EQ(LineOf(first, "DP-5012"), "") << first;
  Hta(ToVendorQuery() + "DELTAP{Enter}{Enter}{Enter}");
  const std::string second = FirstWait("PODUTY2.RTM");
  EXPECT_EQ(LineOf(second, "DP-5011"), "") << second;
  EXPECT_NE(LineOf(second, "DP-5012"), "") << second;
  EXPECT_NE(LineOf(second, "DP-5016"), "") << second;
  EXPECT_NE(second.find("End Of Invoices..."), std::string::npos) << second;
}

TEST_F(POVendorE2E, AQueryOnTheScreenStoppedAtItsFirstPageReturnsToTheVendorID) {
  Hta(ToVendorQuery() + "DELTAP{Enter}P{Enter}S{Enter}");
  EXPECT_NE(FirstWait("PODUTY2.RTM").find("Report on screen  -  page 1"), std::string::npos) << snapshots_;
  Hta(ToVendorQuery() + "DELTAP{Enter}P{Enter}S{Enter}{Esc}");
  const std::string after = FirstWait("PODUTY2.RTM");
  EXPECT_NE(after.find("Vendor ID.............: ACME01"), std::string::npos) << "the first after the last\n"
                                                                               << snapshots_;
  EXPECT_EQ(after.find("Report on screen"), std::string::npos) << after;
}

TEST_F(POVendorE2E, AfterASelectionRunTheSelectedInvoicesShowTheirSelection) {
  ASSERT_EQ(Hta(kSelectionRun), 0) << stderr_;
  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}");
  const std::string acme = FirstWait("PODUTY2.RTM");
  EXPECT_EQ(CodeOf(LineOf(acme, "A-10455")), "SP") << "500.00 of 1245.80\n" << snapshots_;
  EXPECT_EQ(CodeOf(LineOf(acme, "A-10502")), "SS") << "all of it, net of its discount\n" << acme;
  Hta(ToVendorQuery() + "BRIGHT{Enter}{Enter}");
  EXPECT_EQ(CodeOf(LineOf(FirstWait("PODUTY2.RTM"), "BE-2026-0031")), "NN") << "held";
  Hta(ToVendorQuery() + "CENTRL{Enter}{Enter}");
  const std::string central = FirstWait("PODUTY2.RTM");
  EXPECT_EQ(CodeOf(LineOf(central, "CIF-880213")), "SS") << "the rest after the payment\n" << central;
  EXPECT_EQ(CodeOf(LineOf(central, " Chk #00001001")), "CK") << central;
}

TEST_F(POVendorE2E, PPrintsTheQueryOnPrinterOne) {
  Hta(ToVendorQuery() + "CENTRL{Enter}P{Enter}{Enter}");
  const std::vector<std::string> spooled = Spooled(dir_);
  ASSERT_EQ(spooled.size(), 1u) << snapshots_;
  suite_test::ExpectMatchesGolden("povendor/centrl_query.txt", spooled.front());
  const std::string& report = spooled.front();
  for (const char* text : {"Purchase Order Query Vendor for Current Generation", " CENTRL  Central Illinois Freight",
                           "CIF-880213", "CASH ACCOUNT # 100000", "*** End of Purchase Order Query Vendor ***"}) {
    EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
  }
  // After the copy the next vendor is proposed.
  EXPECT_NE(FirstWait("PODUTY2.RTM").find("Vendor ID.............: DELTAP"), std::string::npos) << snapshots_;
}

TEST_F(POVendorE2E, WithHistoryKeptAllGenerationsAreListedUpToTheHighest) {
  MakeTwoGenerations(APData());
  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}");
  EXPECT_NE(Screen().find("Select Transactions"), std::string::npos) << snapshots_;

  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}A");
  const std::string older = FirstWait("PODUTY2.RTM");
  EXPECT_NE(older.find("Generation 00"), std::string::npos) << snapshots_;
  EXPECT_NE(LineOf(older, "A-10455"), "") << older;
  EXPECT_EQ(LineOf(older, "A-10502"), "") << older;
  EXPECT_NE(older.find("No more for this generation..."), std::string::npos) << older;

  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}A{Enter}");
  const std::string current = FirstWait("PODUTY2.RTM");
  EXPECT_NE(current.find("Current Generation 01"), std::string::npos) << snapshots_;
  EXPECT_NE(LineOf(current, "A-10502"), "") << current;
  EXPECT_NE(current.find("End Of Invoices..."), std::string::npos) << "01 is the highest on file\n" << current;

  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}A{Enter}{Enter}");
  EXPECT_NE(FirstWait("PODUTY2.RTM").find("Vendor ID.............: BRIGHT"), std::string::npos)
      << "no generation after the highest\n" << snapshots_;

  // C lists the current generation only.
  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}C");
  const std::string only = FirstWait("PODUTY2.RTM");
  EXPECT_EQ(LineOf(only, "A-10455"), "") << only;
  EXPECT_NE(LineOf(only, "A-10502"), "") << only;

  // The printed query has a part per generation.
  Hta(ToVendorQuery() + "ACME01{Enter}P{Enter}A{Enter}{Enter}");
  const std::vector<std::string> spooled = Spooled(dir_);
  ASSERT_EQ(spooled.size(), 1u) << snapshots_;
  const std::string& report = spooled.front();
  const std::size_t g0 = report.find("Purchase Order Query Vendor for Generation 00");
  const std::size_t g1 = report.find("Purchase Order Query Vendor for Generation 01");
  ASSERT_NE(g0, std::string::npos) << report;
  ASSERT_NE(g1, std::string::npos) << report;
  EXPECT_LT(g0, report.find("A-10455"));
  EXPECT_LT(report.find("A-10455"), g1);
  EXPECT_LT(g1, report.find("A-10502"));
}

TEST_F(POVendorE2E, ARangeWhoseBeginningLiesAboveItsEndingIsRefused) {
  MakeTwoGenerations(APData());
  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}R05{Enter}03{Enter}");
  EXPECT_NE(Screen().find("The beginning generation may not be greater than the ending generation."),
            std::string::npos)
      << snapshots_;
  // Asked again: 00 to 00 lists the older generation alone.
  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}R05{Enter}03{Enter}{Enter}00{Enter}00{Enter}");
  const std::string older = FirstWait("PODUTY2.RTM");
  EXPECT_NE(LineOf(older, "A-10455"), "") << snapshots_;
  EXPECT_NE(older.find("End Of Invoices..."), std::string::npos) << older;
  // Escape goes back to the choice of transactions.
  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}R{Esc}");
  EXPECT_NE(Screen().find("Select Transactions"), std::string::npos) << snapshots_;
}

TEST_F(POVendorE2E, AVendorNotOnFileAndTheWayBackToThePOMenu) {
  Hta(ToVendorQuery() + "ZZZ{Enter}");
  EXPECT_NE(Screen().find("Vendor not on file."), std::string::npos) << snapshots_;
  Hta(ToVendorQuery() + "{F10}");
  EXPECT_NE(FirstWait("PODUTY2.RTM").find("Purchase Order Program Selections"), std::string::npos) << snapshots_;
  // Escape at the listing's prompt goes back to the vendor ID.
  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}{Esc}");
  EXPECT_NE(Screen().find("Vendor ID.............: ACME01"), std::string::npos) << snapshots_;
  EXPECT_EQ(Screen().find("End Of Invoices"), std::string::npos) << snapshots_;
}

TEST_F(POVendorE2E, TheQueryChangesNoDataFile) {
  MakeTwoGenerations(APData());
  const auto before = suite_test::DataFiles(dir_);
  ASSERT_FALSE(before.empty());
  // Keys typed ahead of a print would stop it: the run ends with the copy.
  Hta(ToVendorQuery() + "ACME01{Enter}{Enter}A{Enter}{Enter}CENTRL{Enter}P{Enter}C{Enter}");
  EXPECT_EQ(Spooled(dir_).size(), 1u) << snapshots_;
  const auto after = suite_test::DataFiles(dir_);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
}

}  // namespace
