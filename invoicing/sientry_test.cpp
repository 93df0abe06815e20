/*
 * Checks the rules of invoice entry that can be worked out without a screen or a file: taking and
 * giving back invoice numbers, the defaults of a new header, the text of a tax rate, the
 * credit-limit warnings and the question about an earlier invoice of the same number. Most tests
 * run a table of cases through one function and name the failing case in the message. The credit
 * tests work in two stages, first the excess over the limit, then whether that excess warns.
 */
#include "invoicing/sientry.h"

#include <gtest/gtest.h>

#include <string>

namespace invoicing {
namespace {

// The number taken is compared with the end of the range before it is raised: 000099 restarts at
// 000001 when the range ends there, but becomes 000100 when it ends at 001999. The leading zeros
// must be kept, since the numbers are compared as text.
TEST(InvoiceNumbers, TheStoredNextNumberAdvancesOrRestartsAtTheRangesEnd) {
  struct Case {
    const char* taken;
    const char* range_last;
    const char* restart;
    const char* stored;
  } cases[] = {
      {"000099", "000099", "000001", "000001"},  // the range's last number: the restart number
      {"000099", "001999", "001000", "000100"},  // otherwise one more, six digits
      {"001999", "001999", "001000", "001000"},
      {"000009", "999999", "000001", "000010"},
      {"999998", "999999", "000001", "999999"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextStoredNumber(c.taken, c.range_last, c.restart), c.stored) << c.taken << " " << c.range_last;
  }
}

// What counts is whether the record still holds the value this terminal wrote, not whether it is
// one above the number taken; after a wrap those two differ. An empty stored_by_us means there is
// nothing to give back.
TEST(InvoiceNumbers, ANumberGoesBackOnlyWhileTheRecordHoldsWhatThisTerminalStored) {
  struct Case {
    const char* what;
    const char* stored_now;
    const char* stored_by_us;
    bool gives_back;
  } cases[] = {
      {"nobody took a number since", "001041", "001041", true},
      {"another user took the next number", "001042", "001041", false},
      // This terminal took the range's last number 001999 and stored the
      // restart number 001000; another user then took 001000 and stored
      // 001001. Giving 001999 back now would hand out 001000 twice after
      // the range wraps again.
      {"another user took the restart number after a wrap", "001001", "001000", false},
      {"a typed number took nothing from the record", "001041", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MayGiveBack(c.stored_now, c.stored_by_us), c.gives_back) << c.what;
}

TEST(InvoiceNumbers, ANewHeaderStartsWithTheDefaultsOfAnInvoiceBeingEntered) {
  // The first date fills the invoice, PO and ship dates, the second only the beginning date; two
  // different values show a mix-up.
  const InvoiceHeader h = NewInvoiceHeader("1040", "CREDIT MEMO", 27800, 27810);
  // The key is the type letter followed by the number padded with blanks to six places.
  EXPECT_EQ(h.Key1(), "C1040  ");
  EXPECT_EQ(h.DocumentType, 'C');
  EXPECT_EQ(h.Printed, 'N');
  EXPECT_EQ(h.InvoiceDate, 27800);
  EXPECT_EQ(h.PODate, 27800);
  EXPECT_EQ(h.ShipDate, 27800);
  EXPECT_EQ(h.BeginningDate, 27810);
  EXPECT_EQ(h.LastInvoiceDate, kNoDate);
  EXPECT_EQ(h.Status, 'A');
  EXPECT_EQ(h.Frequency, 'M');
  EXPECT_EQ(h.Periods, 1);
  EXPECT_EQ(h.CustomerId, std::string(6, ' '));
  const std::string record = EncodeInvoiceHeader(h);
  // ASSERT stops the test on a wrong length, because substr below throws when its start lies past
  // the end of the record.
  ASSERT_EQ(record.size(), kInvoiceHeaderLength);
  EXPECT_EQ(record.substr(342, 6), std::string(6, ' ')) << "positions 343-348 blank";
}

// Further decimals are cut off, not rounded: 12.3456 shows as 12.345, where rounding would give
// 12.346. A negative rate shows as zero.
TEST(InvoiceHeaderScreen, RatesShowWithThreeDecimalsInSixPlaces) {
  struct Case {
    float rate;
    const char* shown;
  } cases[] = {{6.0F, " 6.000"}, {7.25F, " 7.250"}, {0.0F, " 0.000"}, {-1.0F, " 0.000"}, {12.3456F, "12.345"}};
  for (const Case& c : cases) EXPECT_EQ(RateText(c.rate), c.shown) << c.rate;
}

Customer WithLimit(double limit, double balance, double unposted) {
  Customer c = NewInvoiceCustomer("ACME", "001");
  c.CreditLimit = limit;
  c.Balance = balance;
  c.Unposted = unposted;
  return c;
}

// The excess is balance + unposted + net + line + payments - limit, with payments negative: 500 +
// 100 + 300 + 150 - 1000 = 50. It is rounded to cents, as the last case shows: 50 + 0.004 - 0.01 =
// 49.994 becomes 49.99.
TEST(CreditLimit, WarningsAsTheInvoiceTakesTheCustomerOverItsLimit) {
  struct Case {
    const char* what;
    double limit, balance, unposted;
    double net, line, payments, saved_total;
    double line_excess;
    bool line_warns;
  } cases[] = {
      {"a limit of 0 is no limit", 0, 500, 0, 0, 100, 0, 0, 600, false},
      {"a limit of one cent is a limit", 0.01, 0, 0, 0, 100, 0, 0, 99.99, true},
      {"within the limit", 1000, 500, 100, 200, 100, 0, 0, -100, false},
      {"over it by the line", 1000, 500, 100, 300, 150, 0, 0, 50, true},
      {"payments on the invoice count against it", 1000, 500, 100, 300, 150, -100, 0, -50, false},
      {"a line of half a cent is no sale", 0.01, 0, 0, 50, 0.004, 0, 0, 49.99, false},
  };
  for (const Case& c : cases) {
    const Customer customer = WithLimit(c.limit, c.balance, c.unposted);
    const double excess = LineCreditExcess(customer, c.net, c.line, c.payments, c.saved_total);
    // The excess is worked out even where no warning may follow: a limit of 0 still gives 600, and
    // LineCreditWarns has to hold the warning back.
    EXPECT_DOUBLE_EQ(excess, c.line_excess) << c.what;
    EXPECT_EQ(LineCreditWarns(customer, c.line, excess, 'Y'), c.line_warns) << c.what;
    EXPECT_FALSE(LineCreditWarns(customer, c.line, excess, 'N')) << c.what << ": no credit check";
  }
}

TEST(CreditLimit, AnEditedInvoiceIsNotCountedTwiceWithTheTotals) {
  // The customer's unposted total holds this invoice's 400 already.
  const Customer c = WithLimit(1000, 500, 400);
  // With nothing saved before, 500 + 400 + 400 - 1000 = 300. Passing the saved 400 as the last
  // argument takes it out again and leaves -100.
  const double as_new = TotalCreditExcess(c, 400, 0, 0);
  EXPECT_DOUBLE_EQ(as_new, 300);
  const double edited = TotalCreditExcess(c, 400, 0, 400);
  EXPECT_DOUBLE_EQ(edited, -100);
  EXPECT_FALSE(TotalCreditWarns(c, 400, 0, edited, 'Y'));
  // The same invoice raised to 550 goes over by 50.
  const double raised = TotalCreditExcess(c, 550, 0, 400);
  // 500 + 400 + 550 - 400 - 1000 = 50: only the raise of 150 counts as new.
  EXPECT_DOUBLE_EQ(raised, 50);
  EXPECT_TRUE(TotalCreditWarns(c, 550, 0, raised, 'Y'));
  // A credit memo (nothing to pay) never warns; a limit of 0 never does.
  EXPECT_FALSE(TotalCreditWarns(c, -200, 0, 1000, 'Y'));
  // The excesses of 1000 and 1050 are passed in by hand, so that only the negative amount or the
  // zero limit can keep the warning away.
  EXPECT_FALSE(TotalCreditWarns(WithLimit(0, 500, 0), 550, 0, 1050, 'Y'));
  // A limit of one cent does count: 10 - 0.01 leaves an excess of 9.99.
  EXPECT_TRUE(TotalCreditWarns(WithLimit(0.01, 0, 0), 10, 0, TotalCreditExcess(WithLimit(0.01, 0, 0), 10, 0, 0), 'Y'));
}

// The two records differ only in the c_ fields, so it is the payment recorded there that silences
// the question. The second argument tells whether a record was found at all.
TEST(ARHistory, OnlyAnUnpaidEarlierInvoiceOfTheNumberIsQuestioned) {
  InvoiceHistoryRecord unpaid;
  unpaid.other_count = 1;
  InvoiceHistoryRecord paid;
  paid.other_count = 1;
  paid.c_count = 1;
  paid.c_amount = -1500;
  EXPECT_TRUE(HistoryWarns(unpaid, true));
  EXPECT_FALSE(HistoryWarns(paid, true));
  EXPECT_FALSE(HistoryWarns(InvoiceHistoryRecord{}, false)) << "no transactions of this number";
}

}  // namespace
}  // namespace invoicing
