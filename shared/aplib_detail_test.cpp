/*
 * Checks the two detail scans against amounts worked out by hand, on small detail files filled
 * through WriteDetailRecord. ScanInvoiceDetail finds its lines by the link alone, while
 * ScanDetailByDate needs a search first and then carries its place from call to call in
 * `position`.
 */
#include "shared/aplib_detail.h"

#include <gtest/gtest.h>

#include <vector>

#include "shared/ap_files_test_util.h"
#include "shared/aplib_writers.h"

namespace shared {
namespace {

class DetailScanTest : public testing::ApFilesTest {
 protected:
  void Write(const Line& l) { WriteDetailRecord(rt, table, kDetailSlot, DetailRecord(l), l.vendor, l.date, l.check); }
};

// An invoice with mixed detail lines, between the lines of two other
// invoices whose links sort just before and after its own.
TEST_F(DetailScanTest, ScanInvoiceDetailSumsPaymentsAndCreditsOfOneInvoice) {
  const std::int32_t link = 0x0500;
  const std::vector<Line> lines = {
      {"V001", "INV-1", link, '1', 'A', "", 100, 500.00, "400000", ' ', 0, "01"},          // distribution: not summed
      {"V001", "INV-1", link, '4', 'A', "1001", 101, 100.00, "400000", '1', 2.00, "01"},   // check 1001
      {"V001", "INV-1", link, '4', 'A', "1001", 102, 50.00, "400000", '1', 1.00, "01"},    // same check
      {"V001", "INV-1", link, '4', 'A', "1002", 103, 30.00, "400000", '1', 0.50, "00"},    // earlier generation
      {"V001", "INV-1", link, '5', 'A', "CM-7", 104, 20.00, "510000", ' ', 0.25, "01"},    // credit applied
      {"V001", "INV-1", link, '4', 'D', "1003", 105, 999.00, "400000", '1', 9.00, "01"},   // voided
      {"V001", "INV-0", link - 1, '4', 'A', "2001", 100, 7777.00, "400000", '1', 0, "01"},
      {"V001", "INV-2", link + 1, '4', 'A', "2002", 100, 8888.00, "400000", '1', 0, "01"},
  };
  for (const Line& l : lines) Write(l);

  // Row 3 needs more than 3 + 15 = 18 elements, so 20 leave room for the eight pairs.
  std::vector<double> distribution(20, 0.0);
  distribution[3] = 400000;  // row 3: pairs (account, amount) from element 3
  distribution[5] = 510000;
  InvoiceDetailTotals t;
  const double net = ScanInvoiceDetail(rt, table, link, "01", t, distribution, 3);
  // Payments of 180 less discounts of 3.50 plus credits of 20 give 196.50. The credit's own
  // discount of 0.25 goes to credit_discounts and leaves the net alone.
  EXPECT_DOUBLE_EQ(net, 100 + 50 + 30 - 2 - 1 - 0.5 + 20);
  EXPECT_DOUBLE_EQ(t.payments, 180);
  // Check 1001 has two lines but counts once; 1002 makes it 2, and the voided 1003 adds nothing.
  EXPECT_EQ(t.payment_checks, 2);
  EXPECT_DOUBLE_EQ(t.payment_discounts, -3.5);
  // The earlier sums are a part of the totals above: these 30.00 are in the 180 as well.
  EXPECT_DOUBLE_EQ(t.earlier_payments, 30);
  EXPECT_DOUBLE_EQ(t.earlier_payment_discounts, -0.5);
  EXPECT_DOUBLE_EQ(t.credits, 20);
  EXPECT_EQ(t.credit_checks, 1);
  EXPECT_DOUBLE_EQ(t.credit_discounts, 0.25);
  EXPECT_DOUBLE_EQ(t.earlier_credits, 0);
  EXPECT_DOUBLE_EQ(distribution[4], 0) << "credits go to the pair of their own account";
  EXPECT_DOUBLE_EQ(distribution[6], 20);
}

TEST_F(DetailScanTest, InvoiceWithoutLinesGivesZero) {
  InvoiceDetailTotals t;
  // The leftover 5 shows that the scan resets the totals itself. With table_row 0 the empty `none`
  // is allowed.
  t.payments = 5;
  std::vector<double> none;
  EXPECT_EQ(ScanInvoiceDetail(rt, table, 0x0500, "01", t, none, 0), 0) << "empty detail file";
  EXPECT_EQ(t.payments, 0);

  // Lines of other invoices on both sides of the link.
  Write({"V001", "INV-0", 0x04FF, '4', 'A', "2001", 100, 10.0, "400000", '1', 0, "01"});
  Write({"V001", "INV-2", 0x0501, '4', 'A', "2002", 100, 20.0, "400000", '1', 0, "01"});
  EXPECT_EQ(ScanInvoiceDetail(rt, table, 0x0500, "01", t, none, 0), 0);
  EXPECT_EQ(t.payments, 0);
  EXPECT_EQ(t.payment_checks, 0);
  // The scan of the last invoice runs into the end of the file.
  EXPECT_EQ(ScanInvoiceDetail(rt, table, 0x0501, "01", t, none, 0), 20);
}

TEST_F(DetailScanTest, ScanDetailByDateSumsOneCheckAndFindsTheVendorsNext) {
  Write({"V001", "INV-1", 0x0500, '4', 'A', "1001", 100, 100.00, "500000", '1', 2.00, "01"});
  Write({"V001", "INV-2", 0x0600, '4', 'A', "1001", 100, 50.00, "500000", '1', 0, "01"});
  Write({"V001", "INV-3", 0x0700, '4', 'A', "1001", 100, 25.00, "600000", '1', 0, "01"});
  Write({"V001", "INV-4", 0x0800, '4', 'D', "1002", 101, 30.00, "600000", '1', 1.00, "00"});
  Write({"V002", "INV-9", 0x0900, '4', 'A', "1003", 100, 70.00, "500000", '1', 0, "01"});

  // The search key has no kind or check number, so no key equals it and the search stops at the
  // vendor's first line with 105. That leaves SlotKey and the position as the scan requires them.
  ASSERT_EQ(Search(kDetailSlot, 2, "V001  "), 105);
  std::int32_t position = rt.Files.slots[kDetailSlot].SlotRecordPos;
  CheckDetail d;
  EXPECT_EQ(ScanDetailByDate(rt, table, position, 2, d), "4");
  EXPECT_EQ(d.check, "1001    ");
  EXPECT_EQ(d.count, 3);
  // 100 + 50 + 25 less the discount of 2 is 173. The account amounts below are before discount:
  // 150 and 25.
  EXPECT_DOUBLE_EQ(d.net, 173);
  EXPECT_DOUBLE_EQ(d.discount, 2);
  EXPECT_EQ(d.accounts[0], 500000);
  EXPECT_EQ(d.accounts[1], 600000);
  EXPECT_EQ(d.accounts[2], 0);
  EXPECT_DOUBLE_EQ(d.accounts[8], 150);
  EXPECT_DOUBLE_EQ(d.accounts[9], 25);
  EXPECT_FALSE(d.voided);
  ASSERT_NE(position, 0);

  // The same `d` goes in again, and count 1 with net 30 - 1 = 29 shows that its sums start afresh.
  // A voided line is still summed here, unlike in ScanInvoiceDetail, and is flagged.
  EXPECT_EQ(ScanDetailByDate(rt, table, position, 2, d), "4");
  EXPECT_EQ(d.check, "1002    ");
  EXPECT_EQ(d.count, 1);
  EXPECT_TRUE(d.voided);
  EXPECT_EQ(d.generation, "00");
  EXPECT_DOUBLE_EQ(d.net, 29);
  EXPECT_EQ(position, 0) << "the next check belongs to another vendor";
}

}  // namespace
}  // namespace shared
