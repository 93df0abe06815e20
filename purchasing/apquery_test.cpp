/*
 * Checks the pure functions behind a vendor listing by comparing their results with expected
 * codes, generation lists and printed lines. The status and generation tests call their functions
 * with plain values. The printing tests share a fixture that first defines the field layouts of
 * slots 3, 6 and 7, because InitRecord and SetField are given that table. They then fill a record
 * field by field, hand it to PrintedInvoice or PrintedVendorBlock and compare slices at fixed
 * columns, so a shifted column shows up as a failure.
 */
#include "purchasing/apquery.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/share_block.h"
#include "runtime/value_codec.h"
#include "shared/ap_field_numbers.h"

namespace purchasing {
namespace {

TEST(VendorQueryStatus, InvoiceCodesFromOpenAmountPaymentsAndSelection) {
  struct Case {
    const char* what;
    // The rows fill InvoiceStanding by position, so reordering its members would silently change
    // what a case means. "SS" depends on amount to pay plus discount: 1638.17 + 33.43 = 1671.60,
    // the whole open amount.
    InvoiceStanding s;
    const char* code;
  } const cases[] = {
      {"settled by payments", {0.0, true, false, 0, 0}, "PD"},
      {"settled within half a cent", {0.004, true, false, 0, 0}, "PD"},
      {"nothing left, no payment (a zero invoice)", {0.0, false, false, 0, 0}, "NN"},
      {"open, no payment, not selected", {840.25, false, false, 0, 0}, "NN"},
      {"open after a payment, not selected", {440.25, true, false, 0, 0}, "PP"},
      {"selected for all of it", {1245.80, false, true, 1245.80, 0}, "SS"},
      {"selected for all of it net of the discount taken", {1671.60, false, true, 1638.17, 33.43}, "SS"},
      {"selected for part", {1245.80, false, true, 500.00, 0}, "SP"},
      {"a partly paid invoice selected for the rest", {440.25, true, true, 440.25, 0}, "SS"},
      {"a credit memo selected for all of it", {-150.00, false, true, -150.00, 0}, "SS"},
      {"a credit memo selected for part", {-150.00, false, true, -100.00, 0}, "SP"},
      {"selected with nothing to pay", {300.00, false, true, 0, 0}, "??"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's text
  // tells which one failed.
  for (const Case& c : cases) EXPECT_EQ(InvoiceStatusCode(c.s), c.code) << c.what;
}

TEST(VendorQueryStatus, DetailCodesByKindAndVoid) {
  EXPECT_EQ(DetailStatusCode('4', 'A'), "CK");
  EXPECT_EQ(DetailStatusCode('4', 'D'), "VC");
  EXPECT_EQ(DetailStatusCode('5', 'A'), "CR");
  EXPECT_EQ(DetailStatusCode('5', 'D'), "VR");
  // An unlisted kind still gives two characters, so the code column keeps its width.
  EXPECT_EQ(DetailStatusCode('1', 'A'), "  ");
}

TEST(VendorQueryGenerations, OnlyThePresentGenerationsOfTheRangeLowestFirst) {
  const std::set<int> present = {1, 2, 7};
  EXPECT_EQ(GenerationsToList(present, {0, 99}), (std::vector<int>{1, 2, 7})) << "all: ends with the highest";
  EXPECT_EQ(GenerationsToList(present, {2, 2}), (std::vector<int>{2}));
  EXPECT_EQ(GenerationsToList(present, {3, 6}), (std::vector<int>{})) << "none in the range";
  // 1 lies below the range and 3 to 50 hold only 7, so absent numbers leave no gaps in the result.
  EXPECT_EQ(GenerationsToList(present, {2, 50}), (std::vector<int>{2, 7}));
  EXPECT_EQ(GenerationsToList({}, {0, 99}), (std::vector<int>{}));
}

// GoogleTest builds a new fixture for each test, so the table is defined afresh and no test sees
// another's records.
class PrintedVendorQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    shared::DefineFieldsFile3(rt, table);
    shared::DefineFieldsFile6(rt, table);
    shared::DefineFieldsFile7(rt, table);
  }
  // Builds a slot 7 record. Both the A/P account and cash code 2 are filled whatever the kind, so
  // the printed line shows which of them the kind selects.
  std::string Detail(const char* kind, const char* status, const char* reference, double amount) {
    std::string d;
    shared::InitRecord(table, 7, d);
    shared::SetField(table, 7, shared::dtl::kKind, kind, d);
    shared::SetField(table, 7, shared::dtl::kStatus, status, d);
    shared::SetField(table, 7, shared::dtl::kReference, reference, d);
    shared::SetField(table, 7, shared::dtl::kAmount, runtime::MKD(amount), d);
    shared::SetField(table, 7, shared::dtl::kAPAccount, "200000", d);
    shared::SetField(table, 7, shared::dtl::kCashCode, "2", d);
    return d;
  }
  runtime::RunTimeShareBlock rt;
  shared::FieldTable table;
};

TEST_F(PrintedVendorQuery, AnInvoiceBlockShowsOnlyTheDistributionLinesUsedAndItsDetailIndented) {
  QueriedInvoice i;
  shared::InitRecord(table, 6, i.record);
  shared::SetField(table, 6, shared::inv::kNumber, "A-10455                ", i.record);
  shared::SetField(table, 6, shared::inv::kGross, runtime::MKD(1245.80), i.record);
  shared::SetField(table, 6, shared::inv::kFirstAccount, "610000", i.record);
  shared::SetField(table, 6, shared::inv::kFirstAmount, runtime::MKD(1000.00), i.record);
  // Account and amount fields run in parallel from their first numbers, so an offset of 3
  // addresses pair 4.
  shared::SetField(table, 6, shared::inv::kFirstAccount + 3, "620000", i.record);
  shared::SetField(table, 6, shared::inv::kFirstAmount + 3, runtime::MKD(245.80), i.record);
  i.status = "PP";
  i.details = {{Detail("4", "A", "00001001", -400.00), "CK"}, {Detail("5", "A", "CM-0012 ", 150.00), "CR"}};
  std::array<std::int32_t, 10> cash{};
  cash[2] = 101000;

  const std::vector<std::string> lines = PrintedInvoice(table, i, cash);
  // Two invoice lines plus two details make 4. ASSERT stops the test here, before the indexing
  // below could run past the end.
  ASSERT_EQ(lines.size(), 4u) << "no third line for distribution lines 7 and 8 unused";
  EXPECT_EQ(lines[0].substr(0, 20), "  A-10455           ");
  EXPECT_NE(lines[0].find("610000      1,000.00"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].substr(lines[0].size() - 6), "No  PP") << lines[0];
  EXPECT_EQ(lines[1].substr(54), "620000        245.80") << "pair 4 under pair 1: " << lines[1];
  EXPECT_EQ(lines[1].find(" 0.00"), std::string::npos) << "unused pairs are blank: " << lines[1];
  // 60 blanks and the 21 characters of label and account make the 81 compared.
  EXPECT_EQ(lines[2].substr(0, 81), std::string(60, ' ') + "CASH ACCOUNT # 101000") << "code 2's account";
  EXPECT_NE(lines[2].find("Chk #00001001"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find("400.00-  CK"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3].substr(0, 81), std::string(60, ' ') + " A/P ACCOUNT # 200000");
  EXPECT_NE(lines[3].find("CR"), std::string::npos) << lines[3];

  // Offset 7 is pair 8. Pair 7 stays empty, which shows that pair 8 alone brings out the third
  // line.
  shared::SetField(table, 6, shared::inv::kFirstAccount + 7, "630000", i.record);
  shared::SetField(table, 6, shared::inv::kFirstAmount + 7, runtime::MKD(5.00), i.record);
  i.details.clear();
  const std::vector<std::string> eight = PrintedInvoice(table, i, cash);
  ASSERT_EQ(eight.size(), 3u);
  EXPECT_EQ(eight[2].substr(0, 54), std::string(54, ' '));
  // A pair takes 20 columns and a gap of 2, so the blank pair 7 pushes pair 8 right by 22.
  EXPECT_EQ(eight[2].substr(54), std::string(22, ' ') + "630000          5.00") << "pair 8: " << eight[2];
}

TEST_F(PrintedVendorQuery, TheVendorBlockCarriesItsAmountsAndLastCheck) {
  std::string v;
  shared::InitRecord(table, 3, v);
  shared::SetField(table, 3, shared::vend::kId, "ACME01", v);
  shared::SetField(table, 3, shared::vend::kName, "Acme Office Supply       ", v);
  shared::SetField(table, 3, shared::vend::kBalance, runtime::MKD(2917.40), v);
  // The stored leading zeros are expected to disappear: "00001001" prints as 1001, right-aligned.
  shared::SetField(table, 3, shared::vend::kLastCheckNumber, "00001001", v);
  shared::SetField(table, 3, shared::vend::kLastCheckAmount, runtime::MKD(-12.5), v);
  shared::SetField(table, 3, 28, runtime::MKD(310.00), v);
  const std::vector<std::string> lines = PrintedVendorBlock(table, v);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[3].substr(0, 34), " ACME01  Acme Office Supply       ");
  EXPECT_NE(lines[3].find("No. :       1001"), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find("Amt.:        12.50-"), std::string::npos) << lines[4];
  EXPECT_NE(lines[5].find("Curr. Bal:      2,917.40 "), std::string::npos) << lines[5];
  EXPECT_NE(lines[6].find("Net Pending:        310.00"), std::string::npos) << lines[6];
}

}  // namespace
}  // namespace purchasing
