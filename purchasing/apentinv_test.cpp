/*
 * Checks the invoice screen's rules without opening a file. Most tests start from an invoice that
 * passes, change a few values and run one item's rule, or the whole screen with item 0, then look
 * at the message, the next item and the values the rule wrote back into the invoice. Chart and
 * check-number lookups are stood in for by small functions in the rules, so each test builds its
 * own state and they can run in any order.
 */
#include "purchasing/apentinv.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shared/aplib.h"

namespace purchasing {
namespace {

// A day number, so whole days can be added: plus 30 is 04/14/26.
constexpr std::int16_t kMarch15 = 27833;  // 03/15/26

InvoiceRules Rules(bool po_mode = true) {
  InvoiceRules r;
  r.po_mode = po_mode;
  // Code 1 alone gets an account here. The other codes stay 0, which the cases below rely on for
  // "013" (A/P code 2) and "022" (cash code 3).
  r.ap_accounts[1] = 200000;
  r.cash_accounts[1] = 100000;
  r.gl.interfaced = true;
  r.gl.account_length = '6';
  r.account_exists = [](std::int32_t account) { return account == 610000 || account == 630000; };
  r.check_used = [](std::int16_t cash_code, double check) { return cash_code == 1 && check == 1001; };
  return r;
}

// An invoice of 100.00 on 03/15/26, due in 30 days, to A/P account 1,
// distributed whole to 610000.
InvoiceValues Invoice() {
  InvoiceValues v;
  v.date = kMarch15;
  // The reference must equal the amount, or purchase-order mode refuses the amount with "064". A
  // case that changes the amount to reach a later rule of item 2 has to change both.
  v.amount = v.reference = 100;
  v.due = kMarch15 + 30;
  v.ap_code = 1;
  v.accounts[0] = 610000;
  v.amounts[0] = 100;
  return v;
}

TEST(InvoiceEntry, ItemRulesRefuseWithTheirMessages) {
  struct Case {
    const char* what;
    int item;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(InvoiceValues&);
    bool po_mode;
    std::string message;
  };
  const Case cases[] = {
      {"a typed amount due in purchase-order mode", 2, [](InvoiceValues& v) { v.amount = 90; }, true, "064"},
      {"a typed amount due in A/P mode", 2, [](InvoiceValues& v) { v.amount = 90; }, false, ""},
      {"a negative amount due", 2, [](InvoiceValues& v) { v.amount = v.reference = -5; }, true, "065"},
      {"an amount with a negative discount", 2, [](InvoiceValues& v) { v.discount = -1; }, true, "086"},
      {"a due date before the invoice date", 3, [](InvoiceValues& v) { v.due = kMarch15 - 1; }, true, "071"},
      {"discount of exactly 100 %", 4, [](InvoiceValues& v) { v.discount_percent = 100; }, true, "068"},
      {"a negative discount %", 4, [](InvoiceValues& v) { v.discount_percent = -1; }, true, "068"},
      {"amount 0 with a discount of 0", 5, [](InvoiceValues& v) { v.amount = 0; }, false, "067"},
      {"amount 0 with a negative discount", 5, [](InvoiceValues& v) { v.amount = 0; v.discount = -3; }, false, ""},
      {"a discount as large as the amount", 5, [](InvoiceValues& v) { v.discount = 100; }, true, "067"},
      {"a negative discount on an amount", 5, [](InvoiceValues& v) { v.discount = -2; }, true, "087"},
      {"a discount date on the invoice date", 6, [](InvoiceValues& v) { v.discount = 2; v.discount_date = kMarch15; },
       true, "062"},
      {"a discount date after the due date", 6,
       [](InvoiceValues& v) { v.discount = 2; v.discount_date = kMarch15 + 31; }, true, "063"},
      {"an A/P code without an account", 7, [](InvoiceValues& v) { v.ap_code = 2; }, true, "013"},
      {"a pre-paid invoice without a cash account", 10, [](InvoiceValues& v) { v.prepaid = "Y"; v.cash_code = 3; },
       true, "022"},
      {"a pre-paid invoice without a check number", 11, [](InvoiceValues& v) { v.prepaid = "Y"; v.cash_code = 1; },
       true, "075"},
      {"a check number used already", 11,
       [](InvoiceValues& v) { v.prepaid = "Y"; v.cash_code = 1; v.check = 1001; }, true, "076"},
      {"an account not in the chart", 12, [](InvoiceValues& v) { v.accounts[0] = 620000; }, true, "014"},
      {"an account of the wrong length", 12, [](InvoiceValues& v) { v.accounts[0] = 61000; }, true,
       "Invalid account length.  The valid account length is 6."},
      {"an account with no amount", 13, [](InvoiceValues& v) { v.amounts[0] = 0; }, true, "093"},
  };
  for (const Case& c : cases) {
    // A fresh invoice for each case, because validation writes derived values into it and they
    // would leak into the next case.
    InvoiceValues v = Invoice();
    c.change(v);
    const ItemCheck check = ValidateInvoiceItem(Rules(c.po_mode), v, c.item, Leaving::kOn);
    EXPECT_EQ(check.message, c.message) << c.what;
    // A refusal keeps the cursor on the refused item. Accepted cases move on, so their next item
    // is not compared here.
    if (!c.message.empty()) {
      EXPECT_EQ(check.next, c.item) << c.what;
    }
  }
}

TEST(InvoiceEntry, TheWholeInvoiceMustBeDistributedToTheCent) {
  InvoiceValues v = Invoice();
  v.accounts[1] = 630000;
  v.amounts[0] = 60;
  v.amounts[1] = 39.99;
  // 60 + 39.99 leaves one cent of the 100.00 undistributed. The cursor goes to item 13, the first
  // line's amount, although the second line holds the odd cent.
  const ItemCheck gap = ValidateInvoiceItem(Rules(), v, 0, Leaving::kAll);
  EXPECT_EQ(gap.message, "015");
  EXPECT_EQ(gap.next, 13);
  v.amounts[1] = 40;
  EXPECT_TRUE(ValidateInvoiceItem(Rules(), v, 0, Leaving::kAll).valid());
  // A check number another invoice paid is refused on the whole screen too.
  v.prepaid = "Y";
  // Code 1 has a cash account and the check number is not 0, so "022" and "075" do not come up
  // before the used-number rule.
  v.cash_code = 1;
  v.check = 1001;
  EXPECT_EQ(ValidateInvoiceItem(Rules(), v, 0, Leaving::kAll).message, "076");
}

TEST(InvoiceEntry, DiscountPercentSetsTheDiscountAmount) {
  InvoiceValues v = Invoice();
  v.amount = v.reference = 123.45;
  v.discount_percent = 99.99;
  EXPECT_TRUE(ValidateInvoiceItem(Rules(), v, 4, Leaving::kOn).valid());
  // 123.45 * 99.99 / 100 is 123.437655, which rounds to 123.44, still a cent below the amount and
  // so not refused by item 5 as too large.
  EXPECT_DOUBLE_EQ(v.discount, shared::FnRound2(123.45 * 99.99 / 100));
  // The amount gives the percentage back, and the discount date follows.
  const ItemCheck on = ValidateInvoiceItem(Rules(), v, 5, Leaving::kOn);
  EXPECT_TRUE(on.valid());
  EXPECT_EQ(on.next, 6);
  // The date was still the empty one, so it is set to ten days after the invoice date, 03/25/26.
  EXPECT_EQ(v.discount_date, kMarch15 + 10);
  v.discount = 0;
  EXPECT_EQ(ValidateInvoiceItem(Rules(), v, 5, Leaving::kOn).next, 7) << "no discount: no discount date";
}

TEST(InvoiceEntry, LeavingTheAmountDueSetsTheDueDate) {
  InvoiceValues v = Invoice();
  // The empty date is what lets the rule fill in its own due date of 30 days.
  v.due = kEmptyAPDate;
  ASSERT_TRUE(ValidateInvoiceItem(Rules(), v, 2, Leaving::kOn).valid());
  EXPECT_EQ(v.due, kMarch15 + 30);
  // A due date typed already stays on the whole screen's check.
  v.due = kMarch15 + 45;
  ASSERT_TRUE(ValidateInvoiceItem(Rules(), v, 0, Leaving::kAll).valid());
  EXPECT_EQ(v.due, kMarch15 + 45);
}

TEST(InvoiceEntry, ADistributionLineProposesWhatIsLeft) {
  InvoiceValues v = Invoice();
  v.amounts[0] = 70;
  v.accounts[1] = 630000;
  // Item 14 is the second line's account. Its amount is still 0, so leaving the account fills in
  // 100 - 70 = 30.
  ASSERT_TRUE(ValidateInvoiceItem(Rules(), v, 14, Leaving::kOn).valid());
  EXPECT_DOUBLE_EQ(v.amounts[1], 30);
}

TEST(InvoiceEntry, TypesAndPrepaidReferences) {
  EXPECT_EQ(InvoiceType(0, -5), "2");
  // A zero amount is not enough for type "2"; the discount must be negative as well.
  EXPECT_EQ(InvoiceType(0, 0), "1");
  EXPECT_EQ(InvoiceType(10, 0), "1");
  EXPECT_EQ(PrepaidReference(12345), "Ck 12345");
  EXPECT_EQ(PrepaidReference(123456), "123456");
}

}  // namespace
}  // namespace purchasing
