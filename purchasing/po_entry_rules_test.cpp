#include "purchasing/po_entry_rules.h"

#include <gtest/gtest.h>

#include <utility>

#include "purchasing/pocommon.h"
#include "runtime/record_bytes.h"

namespace purchasing {
namespace {

std::string OptionsWith(std::int32_t next, std::int32_t last, std::int32_t follow_on) {
  runtime::RecordWriter w(kPOOptionsLength);
  w.Text(1, "PO", 2);
  w.Long(33, next);
  w.Long(37, last);
  w.Long(41, follow_on);
  return w.Done();
}

TEST(OrderNumbers, AdvanceThroughTheRangeAndPast999999) {
  struct Case {
    std::int32_t next, last, follow_on;
    std::int32_t used, then;
    const char* warning;
  } cases[] = {
      {1007, 0, 0, 1007, 1008, ""},          // no range: a range end of 0 means none
      {198, 199, 100, 198, 199, ""},
      {199, 199, 100, 199, 100, ""},         // the range's last number: the follow-on next
      {200, 199, 100, 200, 201, "086"},      // beyond the range
      {999999, 0, 0, 999999, 1, "087"},      // the numbering wraps
      {999998, 0, 0, 999998, 999999, ""},
  };
  for (const Case& c : cases) {
    const OrderNumbering n = ReadOrderNumbering(OptionsWith(c.next, c.last, c.follow_on));
    const AutomaticNumber a = TakeNumber(n);
    EXPECT_EQ(a.number, c.used) << c.next;
    EXPECT_EQ(a.next, c.then) << c.next;
    EXPECT_EQ(a.warning, c.warning) << c.next;
  }
}

TEST(OrderNumbers, AnAbandonedNumberGoesBackOnlyWhileItsFollowerIsUntaken) {
  struct Case {
    std::int32_t abandoned, next_now, last, follow_on;
    bool back;
  } cases[] = {
      {199, 100, 199, 100, true},    // the range's last number, nobody took 100
      {199, 101, 199, 100, false},   // another terminal took 100 meanwhile
      {999999, 1, 0, 0, true},
      {1008, 1009, 0, 0, true},
      {1008, 1010, 0, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GivesBack(c.abandoned, {c.next_now, c.last, c.follow_on}), c.back) << c.abandoned << " " << c.next_now;
  }
}

TEST(OrderNumbers, TheNextNumberIsWrittenIntoTheOptionsAndKeyedRightAligned) {
  std::string options = OptionsWith(199, 199, 100);
  const std::string before = options;
  WriteNextNumber(options, 100);
  EXPECT_EQ(ReadOrderNumbering(options).next, 100);
  EXPECT_EQ(options.substr(0, 32), before.substr(0, 32));
  EXPECT_EQ(options.substr(36), before.substr(36));
  EXPECT_EQ(OrderNumberText(42), "    42");
  EXPECT_EQ(PONumber("42"), "    42");
}

TEST(NewOrder, TakesTheOptionsDefaultsAndTheCompanysShipToWithEveryAmountZero) {
  runtime::RecordWriter w(OptionsWith(1, 0, 0));
  w.Char(25, 'Y');
  w.Text(45, "RECEIVING DOCK", 30);
  w.Text(75, "PAT BUYER", 30);
  w.Text(105, "DESTINATION", 15);
  w.Text(120, "UPS GROUND", 15);
  w.Text(135, "NET 30", 15);
  w.Text(150, "555-0100", 20);
  w.Text(170, "FREIGHT   INSURANCE HANDLING  DUTY", 40);
  NewOrderDefaults d{w.Done(), "      DEMO COMPANY       ", {"1 MAIN ST", "SUITE 2", "SPRINGFIELD"}};
  const POHeader h = NewOrderHeader("1008", "ACME01", 9000, d);
  const std::string record = EncodePOHeader(h);
  ASSERT_EQ(record.size(), kPOHeaderLength);
  const POHeader back = DecodePOHeader(record);
  EXPECT_EQ(back.Number, "  1008");
  EXPECT_EQ(back.CreatedBy, 'R');
  EXPECT_EQ(back.Status, 'N');
  EXPECT_EQ(back.PrintMark, ' ');
  EXPECT_EQ(back.ShipToName, runtime::PaddedText("DEMO COMPANY", 25));
  EXPECT_EQ(back.ShipToAddress[2], runtime::PaddedText("SPRINGFIELD", 25));
  EXPECT_EQ(back.ConfirmTo, runtime::PaddedText("RECEIVING DOCK", 30));
  EXPECT_EQ(back.Terms, runtime::PaddedText("NET 30", 15));
  EXPECT_EQ(back.PurchaserPhone, runtime::PaddedText("555-0100", 20));
  EXPECT_EQ(back.CertificationRequired, 'Y');
  EXPECT_EQ(back.CostDescriptions[0], "FREIGHT   ");
  EXPECT_EQ(back.CostDescriptions[3], "DUTY      ");
  EXPECT_EQ(back.ReceiveBy, kNoDate);
  EXPECT_EQ(back.FirstReceiveBy, kNoDate);
  // Every amount field holds the bytes of a zero double, not blanks.
  for (std::size_t at : {258u, 266u, 274u, 282u, 330u, 362u, 394u}) {
    EXPECT_EQ(record.substr(at - 1, 8), std::string(8, '\0')) << at;
  }
}

TEST(EntryFunctions, CancelledClosedAndUnusedOrdersAreRefused) {
  struct Case {
    EntryFunction f;
    char status;
    const char* message;
  } cases[] = {
      {EntryFunction::kEdit, 'V', "013"},   {EntryFunction::kCancel, 'V', "012"},
      {EntryFunction::kClose, 'V', "074"},  {EntryFunction::kCancel, 'C', "075"},
      {EntryFunction::kClose, 'C', "075"},  {EntryFunction::kEdit, 'C', ""},  // shown for viewing
      {EntryFunction::kEdit, 'X', "014"},   {EntryFunction::kClose, 'X', "014"},
      {EntryFunction::kEdit, 'N', ""},      {EntryFunction::kCancel, 'M', ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusRefusal(c.f, c.status), c.message) << static_cast<int>(c.f) << " " << c.status;
  }
}

TEST(OrderStatusLabel, ThePrintMarkTellsPrintedNewAndModifiedOrdersApart) {
  struct Case {
    char status, print_mark;
    const char* label;
  } cases[] = {
      {'N', 'P', "OPEN  (PRINTED)   "}, {'N', ' ', "NEW               "}, {'M', 'P', "MODIFIED (PRINTED)"},
      {'M', 'N', "MODIFIED          "}, {'O', 'P', "OPEN              "}, {'X', ' ', "UNUSED NUMBER     "},
      {'V', 'P', "CANCELLED         "}, {'C', 'P', "CLOSED            "},
  };
  for (const Case& c : cases) EXPECT_EQ(OrderStatusLabel(c.status, c.print_mark), c.label) << c.status << c.print_mark;
}

TEST(RunningAmounts, ALineCountsRoundedOnTheOrderAndUnroundedOnTheVendor) {
  const RunningAmounts a = AfterAdd({}, 3, 1.005, 12, true);
  EXPECT_DOUBLE_EQ(a.ordered, 3.01);
  EXPECT_DOUBLE_EQ(LineTotal(3, 1.005), 3.01);
  EXPECT_EQ(a.vendor_on_order, 3 * 1.005);
  EXPECT_NE(a.vendor_on_order, a.ordered);
  EXPECT_DOUBLE_EQ(a.item_on_order, 36);     // receiving units times the ratio
  EXPECT_EQ(a.back_ordered, 0);              // no receipts yet: stays 0
  const RunningAmounts non_stock = AfterAdd({100, 0, 0, 50, 7}, 2, 5, 1, false);
  EXPECT_EQ(non_stock.item_on_order, 7);
  EXPECT_DOUBLE_EQ(non_stock.vendor_on_order, 60);
}

TEST(RunningAmounts, EditingAndDeletingMoveByTheChangeAndNeverBelowZero) {
  // 10 at 2.00 with 4 received, once receipts started (back-ordered 12).
  RunningAmounts a{20, 8, 12, 12, 60};
  const RunningAmounts e = AfterEdit(a, 10, 2, 12, 2.5, 4, 6, true);
  EXPECT_DOUBLE_EQ(e.ordered, 30);
  EXPECT_DOUBLE_EQ(e.received, 10);
  EXPECT_DOUBLE_EQ(e.back_ordered, 12 + 8 * 2.5 - 6 * 2);
  EXPECT_DOUBLE_EQ(e.vendor_on_order, 22);
  EXPECT_DOUBLE_EQ(e.item_on_order, 72);
  // The vendor held less than the line's open value (another order was
  // posted): deleting leaves 0, not a negative amount on order.
  const RunningAmounts d = AfterDelete({20, 0, 0, 5, 3}, 10, 2, 0, 1, true);
  EXPECT_EQ(d.ordered, 0);
  EXPECT_EQ(d.vendor_on_order, 0);
  EXPECT_EQ(d.item_on_order, 0);
  // Before receipts the amount back-ordered stays 0 through edits too.
  EXPECT_EQ(AfterEdit({20, 0, 0, 20, 10}, 10, 2, 15, 2, 0, 1, true).back_ordered, 0);
}

// Order 1001's three lines (6 at 8.50, 10 at 6.25, 2 at 14.95) deleted
// one by one from its 143.40: the order is left at exactly 0, not at the
// fraction of a cent the unrounded products leave in doubles.
TEST(RunningAmounts, DeletingEveryLineLeavesTheOrderAtExactlyZero) {
  RunningAmounts a{143.40, 0, 0, 143.40, 0};
  for (const auto& [q, c] : {std::pair{6.0, 8.50}, std::pair{10.0, 6.25}, std::pair{2.0, 14.95}}) {
    a = AfterDelete(a, q, c, 0, 1, false);
  }
  EXPECT_EQ(a.ordered, 0);
  // An edit there and back leaves the order where it was, to the cent.
  const RunningAmounts e = AfterEdit(AfterEdit({3.01, 0, 0, 0, 0}, 3, 1.005, 7, 0.35, 0, 1, false), 7, 0.35, 3, 1.005,
                                     0, 1, false);
  EXPECT_EQ(e.ordered, 3.01);
}

TEST(RunningAmounts, APrintedOrderBecomesModifiedOnceAndItsKeyMovesOnce) {
  POHeader h;
  h.Status = po_status::kNew;
  h.PrintMark = 'P';
  EXPECT_TRUE(MarkLinesChanged(h));
  EXPECT_EQ(h.Status, 'M');
  EXPECT_EQ(h.PrintMark, 'N');
  EXPECT_FALSE(MarkLinesChanged(h));  // not printed again since
  EXPECT_EQ(h.Status, 'M');
  POHeader unprinted;
  EXPECT_FALSE(MarkLinesChanged(unprinted));
  EXPECT_EQ(unprinted.Status, 'N');
}

// Which items an automatic order takes, and how many stock units.
TEST(AutomaticOrders, AnItemIsOrderedUpToItsReorderQuantityWhenItsStockWithWhatIsOnOrderIsAtItsLevel) {
  struct Case {
    ReorderPoint p;
    double units;
  } cases[] = {
      {{4, 10, 25, 6}, 19},  // 4 + 6 = 10 is not above the level 10
      {{5, 10, 25, 6}, 0},   // 5 + 6 is above it
      {{0, 0, 0, 0}, 0},     // neither level nor quantity
      {{0, 10, 5, 5}, 0},    // the reorder quantity is on order already
      {{-3, 0, 8, 0}, 8},    // sold beyond the stock, no level: ordered
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnitsToReorder(c.p), c.units) << c.p.available << " on hand, level " << c.p.level;
  }
}

}  // namespace
}  // namespace purchasing
