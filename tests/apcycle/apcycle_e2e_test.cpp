// The payment cycle as a bookkeeper runs it on the demo company, each task
// from the AP menu: "S - Select Invoices For Payment" with an automatic
// selection, "H - Print Pre-Check Register", "P - Print A/P Checks", "K -
// Print Check Register", then "U - Update A/P Checks", and last "V - Void
// Checks" for one check. The files are read back after each session: every
// paid document carries its payment, the G/L transfers balance per check and
// in total, the vendors' balances moved by what was paid, and the void puts
// back exactly what its check took.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyfile/keyfile.h"
#include "runtime/dates.h"
#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/ap_field_numbers.h"
#include "shared/aplib_control.h"
#include "shared/aplib_fields.h"
#include "tests/support/ap_demo.h"
#include "tests/support/keyed_record.h"

namespace {

namespace fs = std::filesystem;
namespace dtl = shared::dtl;
namespace inv = shared::inv;
namespace vend = shared::vend;
using suite_test::Records;
using suite_test::ToAPTask;

// Selection: cash account 1, automatic, discounts dated in the week from the
// run date, everything due by 03/31/26; F10 at the vendor choice leaves for
// the AP menu.
const std::string kSelect = ToAPTask(7) + "{Enter}Y{Enter}{Enter}{Enter}03/31/26{Enter}{Enter}{F10}";
// Pre-check register to the assigned printer, at the run date.
const std::string kPreCheck = "H{Enter}{Enter}";
// Checks to the assigned printer: date and first number as offered, one
// alignment mask, no second one, the control form on check stock.
const std::string kPrintChecks = "P{Enter}{Enter}{Enter}{Enter}N{Enter}{Enter}";
const std::string kRegister = "K{Enter}";
const std::string kUpdate = ToAPTask(11) + "Y{Enter}";
// The AP menu back to MENU.RTM once the reports are out.
const std::string kLeave = "{Wait}{Esc}";

struct Document {
  std::string vendor, number;
  std::int32_t position = 0;
  double gross = 0, to_pay = 0, discount = 0;
};

class APCycleE2E : public suite_test::APDemoTest {
 protected:
  void SetUp() override {
    APDemoTest::SetUp();
    shared::DefineFieldsFile3(rt_, table_);
    shared::DefineFieldsFile6(rt_, table_);
    shared::DefineFieldsFile7(rt_, table_);
  }

  std::string Field(int slot, int field, const std::string& record) const {
    return shared::GetField(table_, slot, field, record);
  }
  double Amount(int slot, int field, const std::string& record) const {
    return runtime::CVD(Field(slot, field, record));
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  std::map<std::string, double> Balances() const {
    std::map<std::string, double> out;
    for (const auto& [key, r] : Records(APData() / "AP01VEND.D01", 1)) out[Trim(key)] = Amount(3, vend::kBalance, r);
    return out;
  }

  // The documents on the selection key.
  std::vector<Document> Selection() const {
    std::vector<Document> out;
    for (const auto& [key, r] : Records(APData() / "AP01INV.D01", 4)) {
      Document d;
      d.vendor = Trim(Field(6, inv::kVendor, r));
      d.number = Trim(Field(6, inv::kNumber, r));
      d.position = runtime::CVL(Field(6, inv::kOwnPosition, r));
      d.gross = Amount(6, inv::kGross, r);
      d.to_pay = Amount(6, inv::kAmountToPay, r);
      d.discount = Field(6, inv::kDiscountTaken, r) == "Y" ? Amount(6, inv::kDiscount, r) : 0.0;
      out.push_back(d);
    }
    return out;
  }

  // What is still open on the document at `position`: its gross plus its
  // active payment and credit lines, less the discounts its payments took.
  double Open(const Document& d) const {
    double open = d.gross;
    for (const auto& [key, r] : Records(APData() / "AP01DTL.D01", 1)) {
      if (runtime::CVL(Field(7, dtl::kLink, r)) != d.position || Field(7, dtl::kStatus, r) != "A") continue;
      open += Amount(7, dtl::kAmount, r);
      if (Field(7, dtl::kKind, r) == "4") open -= Amount(7, dtl::kDiscount, r);
    }
    return std::round(open * 100) / 100;
  }

  // A vendor's open credit (field 18, negative).
  double OpenCredit(const std::string& vendor) const {
    for (const auto& [key, r] : Records(APData() / "AP01VEND.D01", 1)) {
      if (Trim(key) == vendor) return Amount(3, vend::kOpenCredit, r);
    }
    return std::nan("");
  }

  // The available open credit of the AP control record (the vendor file's
  // control record: a 2-byte field, then the amount).
  double AvailableCredit() const {
    keyfile::File* vendors = nullptr;
    if (keyfile::Open((APData() / "AP01VEND.D01").string(), {}, &vendors) != keyfile::Status::kDone) {
      return std::nan("");
    }
    std::string control;
    const std::int32_t length = static_cast<std::int32_t>(keyfile::RecordLength(vendors));
    const bool read = keyfile::ReadRecord(vendors, static_cast<std::uint32_t>(shared::ControlRecordPosition(length)),
                                          &control) == keyfile::Status::kDone;
    keyfile::Close(vendors);
    return read ? runtime::CVD(control.substr(2, 8)) : std::nan("");
  }

  // The G/L transfers summed per reference, and in total (key "").
  std::map<std::string, double> Transfers() const {
    std::map<std::string, double> sums;
    for (const auto& [key, r] : Records(APData() / "AP01TGLT.D01", 1)) {
      const double amount = runtime::CVD(r.substr(42, 8));
      sums[r.substr(7, 8)] += amount;
      sums[""] += amount;
    }
    return sums;
  }

  runtime::RunTimeShareBlock rt_;
  shared::FieldTable table_;
};

TEST_F(APCycleE2E, SelectPrintUpdateThenVoidKeepTheBooksBalanced) {
  const std::map<std::string, double> before = Balances();

  // Select, list, print and register in one sitting.
  ASSERT_EQ(Hta(kSelect + kPreCheck + kPrintChecks + kRegister + kLeave), 0) << stderr_;
  const std::vector<Document> selected = Selection();
  ASSERT_EQ(selected.size(), 6u) << snapshots_;
  std::map<std::string, double> open_before;
  for (const Document& d : selected) open_before[d.number] = Open(d);

  // One active check-file record per selected document, for what it pays.
  std::map<std::string, std::string> check_of;  // vendor -> check number
  int active = 0;
  for (const auto& [key, r] : Records(APData() / "AP01CHKS.D01", 2)) {
    if (Field(7, dtl::kStatus, r) != "A") continue;
    ++active;
    check_of[Trim(Field(7, dtl::kVendor, r))] = Field(7, dtl::kReference, r);
  }
  EXPECT_EQ(active, 6);
  EXPECT_EQ(check_of.size(), 3u) << "one check each for Acme, Bright and Central";
  std::vector<std::string> printed;
  for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) printed.push_back(suite_test::ReadWholeFile(e.path()));
  auto printed_one = [&](const std::string& title) {
    return std::any_of(printed.begin(), printed.end(), [&](const std::string& p) { return p.find(title) != p.npos; });
  };
  EXPECT_TRUE(printed_one("*** End of Pre-Check Register ***"));
  EXPECT_TRUE(printed_one("*** End of Check Register ***"));
  EXPECT_TRUE(printed_one("Number Of Checks Written"));

  // Update.
  ASSERT_EQ(Hta(kUpdate + kLeave), 0) << stderr_;
  EXPECT_TRUE(Records(APData() / "AP01CHKS.D01", 1).empty()) << "the check file is empty again";
  EXPECT_TRUE(Records(APData() / "AP01INV.D01", 4).empty()) << "nothing is selected any more";
  std::map<std::string, double> paid;  // vendor -> paid + discounts taken
  for (const Document& d : selected) {
    EXPECT_NEAR(Open(d), 0.0, 0.005) << d.number << " is settled";
    paid[d.vendor] += d.to_pay + d.discount;
  }
  const std::map<std::string, double> posted = Transfers();
  for (const auto& [reference, sum] : posted) EXPECT_NEAR(sum, 0.0, 0.005) << "reference '" << reference << "'";
  const std::map<std::string, double> after = Balances();
  for (const auto& [vendor, amount] : paid) {
    EXPECT_NEAR(after.at(vendor), before.at(vendor) - amount, 0.005) << vendor;
  }
  EXPECT_NEAR(after.at("DELTAP"), before.at("DELTAP"), 0.005) << "Delta Paper's April invoices were not due";

  // Void Acme's check: the control report to disk, the vendor, its check
  // number, "Correct Check" and "Void This Check" answered yes.
  ASSERT_EQ(check_of.count("ACME01"), 1u);
  ASSERT_EQ(Hta(ToAPTask(12) + "D{Enter}VOIDS{Enter}ACME01{Enter}" + check_of["ACME01"] + "{Enter}{Enter}{Enter}{Esc}{F10}" + kLeave),
            0)
      << stderr_;
  for (const Document& d : selected) {
    if (d.vendor == "ACME01") {
      EXPECT_NEAR(Open(d), open_before[d.number], 0.005) << d.number << " is open again as before";
    } else {
      EXPECT_NEAR(Open(d), 0.0, 0.005) << d.number << " stays paid";
    }
  }
  const std::map<std::string, double> voided = Transfers();
  EXPECT_GT(Records(APData() / "AP01TGLT.D01", 1).size(), 0u);
  for (const auto& [reference, sum] : voided) EXPECT_NEAR(sum, 0.0, 0.005) << "reference '" << reference << "'";
  EXPECT_NEAR(Balances().at("ACME01"), before.at("ACME01"), 0.005) << "the discount taken is owed again too";
}

// Bright Electric's check applies its open credit memo CM-0012: the update
// takes the 150.00 off the vendor's open credit and the available open
// credit; voiding the check opens the memo again, and with it the credit.
TEST_F(APCycleE2E, VoidingACheckThatAppliedACreditGivesTheOpenCreditBack) {
  const double open_credit_before = OpenCredit("BRIGHT");
  const double available_before = AvailableCredit();
  ASSERT_NEAR(open_credit_before, -150.00, 0.005);
  ASSERT_NEAR(available_before, 150.00, 0.005);

  ASSERT_EQ(Hta(kSelect + kPrintChecks + kLeave), 0) << stderr_;
  std::string bright_check;
  for (const auto& [key, r] : Records(APData() / "AP01CHKS.D01", 2)) {
    if (Trim(Field(7, dtl::kVendor, r)) == "BRIGHT") bright_check = Field(7, dtl::kReference, r);
  }
  ASSERT_FALSE(bright_check.empty()) << snapshots_;
  ASSERT_EQ(Hta(kUpdate + kLeave), 0) << stderr_;
  EXPECT_NEAR(OpenCredit("BRIGHT"), 0.0, 0.005) << "the memo was applied";
  EXPECT_NEAR(AvailableCredit(), 0.0, 0.005);

  ASSERT_EQ(Hta(ToAPTask(12) + "D{Enter}VOIDS{Enter}BRIGHT{Enter}" + bright_check +
                    "{Enter}{Enter}{Enter}{Esc}{F10}" + kLeave),
            0)
      << stderr_;
  EXPECT_NEAR(OpenCredit("BRIGHT"), open_credit_before, 0.005) << snapshots_;
  EXPECT_NEAR(AvailableCredit(), available_before, 0.005);
  EXPECT_NEAR(Balances().at("BRIGHT"), 1316.00, 0.005) << "the vendor owes what it owed";
}

// The G/L transfers a real check update wrote, as "J - Create G/L Journal
// Entries" lists them: per account, under the checks' own references
// ("Ck 1001"), debits equal to credits.
TEST_F(APCycleE2E, TheJournalListShowsWhatTheUpdatePosted) {
  ASSERT_EQ(Hta(kSelect + kPrintChecks + kLeave), 0) << stderr_;
  ASSERT_EQ(Hta(kUpdate + kLeave), 0) << stderr_;
  std::set<std::string> references;
  double debits = 0;
  for (const auto& [key, r] : Records(APData() / "AP01TGLT.D01", 1)) {
    references.insert(r.substr(7, 8));
    const double amount = runtime::CVD(r.substr(42, 8));
    if (amount > 0) debits += amount;
  }
  // One per check of Acme, Bright and Central, numbered on from the demo's
  // last check.
  ASSERT_EQ(references, (std::set<std::string>{"Ck 1003 ", "Ck 1004 ", "Ck 1005 "}));

  for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) fs::remove(e.path());
  // Printer (the default), the entry date 03/31/26, L.
  Hta(ToAPTask(13) + "{Enter}{C-End}03/31/26{Enter}L");
  std::vector<std::string> spooled;
  for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) spooled.push_back(suite_test::ReadWholeFile(e.path()));
  ASSERT_EQ(spooled.size(), 1u) << snapshots_;
  const std::string& report = spooled.front();
  EXPECT_EQ(report.rfind("Date: 03/31/26", 0), 0u) << "the report is dated with the entry date";
  for (const std::string& reference : references) {
    EXPECT_NE(report.find(" A  " + reference + "  03/15/26"), std::string::npos) << reference << "\n" << report;
  }
  char total[64];
  std::snprintf(total, sizeof total, "Total:    %11.2f %11.2f", debits, debits);
  EXPECT_NE(report.find(total), std::string::npos) << "debits equal credits: " << report;
  suite_test::ExpectMatchesGolden(fs::path("apcycle") / "journal_list.txt", report);
}

// An invoice whose discount is more than is open on it (Central's
// CIF-880213: 440.25 open, 500.00 discount in the window): the discount
// taken is what is open, nothing is paid for it, no check is negative, and
// the update settles it with the G/L in balance.
TEST_F(APCycleE2E, ADiscountAboveWhatIsOpenSettlesTheInvoiceAndNoMore) {
  const std::string key = "CENTRL1" + std::string("CIF-880213") + std::string(13, ' ');
  suite_test::EditKeyedRecord(APData() / "AP01INV.D01", key, [&](std::string& r) {
    shared::SetField(table_, 6, inv::kDiscount, runtime::MKD(500.00), r);
    shared::SetField(table_, 6, inv::kDiscountDate, runtime::MKI(*runtime::DateFromText("03/20/26")), r);
  });
  ASSERT_EQ(Hta(kSelect + kPrintChecks + kLeave), 0) << stderr_;
  const std::vector<Document> selected = Selection();
  const auto cif = std::find_if(selected.begin(), selected.end(), [](const Document& d) { return d.number == "CIF-880213"; });
  ASSERT_NE(cif, selected.end()) << "its discount settles it: it is selected";
  EXPECT_NEAR(cif->to_pay, 0.0, 0.005);
  const double open = Open(*cif);
  EXPECT_NEAR(open, 440.25, 0.005);
  std::map<std::string, double> paid;  // check number -> what it pays (payment lines hold it negative)
  for (const auto& [k, r] : Records(APData() / "AP01CHKS.D01", 2)) {
    if (Field(7, dtl::kStatus, r) != "A") continue;
    paid[Field(7, dtl::kReference, r)] -= Amount(7, dtl::kAmount, r);
    if (Trim(Field(7, dtl::kVendor, r)) == "CENTRL") {
      EXPECT_NEAR(Amount(7, dtl::kDiscount, r), open, 0.005) << "the discount taken is what was open";
      EXPECT_NEAR(Amount(7, dtl::kAmount, r), 0.0, 0.005);
    }
  }
  for (const auto& [check, amount] : paid) EXPECT_GE(amount, 0.0) << "check " << check;
  // No check face shows a negative amount ("**********$30.00-").
  for (const auto& e : fs::directory_iterator(dir_ / "sys/SPOOL")) {
    const std::string printed = suite_test::ReadWholeFile(e.path());
    for (std::size_t at = printed.find("*$"); at != std::string::npos; at = printed.find("*$", at + 1)) {
      const std::size_t end = printed.find_first_not_of("0123456789,.", at + 2);
      EXPECT_NE(printed[end], '-') << printed.substr(at, end - at + 1);
    }
  }

  std::string central_check;
  for (const auto& [k, r] : Records(APData() / "AP01CHKS.D01", 2)) {
    if (Trim(Field(7, dtl::kVendor, r)) == "CENTRL") central_check = Field(7, dtl::kReference, r);
  }
  ASSERT_EQ(Hta(kUpdate + kLeave), 0) << stderr_;
  EXPECT_NEAR(Open(*cif), 0.0, 0.005) << "settled, not overpaid";
  for (const auto& [reference, sum] : Transfers()) EXPECT_NEAR(sum, 0.0, 0.005) << "reference '" << reference << "'";

  // Voided, it is open again as before, the G/L still in balance.
  ASSERT_EQ(Hta(ToAPTask(12) + "D{Enter}VOIDS{Enter}CENTRL{Enter}" + central_check + "{Enter}{Enter}{Enter}{Esc}{F10}" +
                kLeave),
            0)
      << stderr_;
  EXPECT_NEAR(Open(*cif), open, 0.005);
  for (const auto& [reference, sum] : Transfers()) EXPECT_NEAR(sum, 0.0, 0.005) << "reference '" << reference << "'";
}

}  // namespace
