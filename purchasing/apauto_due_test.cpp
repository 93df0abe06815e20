/*
 * Pins the due rule with a base record and small changes to it: Monthly builds a usable monthly
 * schedule, the tests alter the fields they are about, and dates go in and come out as text
 * through Day and Text. A table covers when an invoice is due and how it is dated, a second test
 * covers the discount, and a third the inputs that give no schedule or no run date.
 */
#include "purchasing/apauto_due.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/dates.h"

namespace purchasing {
namespace {

// The text must be a date that DateFromText accepts, because the optional is dereferenced without
// a test.
std::int16_t Day(const char* text) { return *runtime::DateFromText(text); }

std::string Text(std::int16_t day) { return runtime::DateToText(day); }

// A monthly record for 310.00 on the 15th, 2% discount on the 25th, for
// 12 months, its first invoice made in `last` (count 1).
AutoInvoiceSchedule Monthly(int last, int count = 1) {
  AutoInvoiceSchedule s;
  s.amount = 310.00;
  s.invoice_day = 15;
  s.discount_day = 25;
  s.discount_percent = 2;
  s.duration = 12;
  s.first_month = 1;
  s.frequency = 1;
  s.last_month = last;
  s.count = count;
  return s;
}

TEST(AutoInvoiceDue, TheScheduleTable) {
  struct Case {
    const char* what;
    AutoInvoiceSchedule s;
    const char* run;
    const char* invoice_date;  // nullptr: not due
    int last_month;
  };
  // Six-month steps over the base 12 months leave 12 / 6 = 2 invoices, so with a count of 1 there
  // is still one to make.
  AutoInvoiceSchedule half_yearly = Monthly(9);
  half_yearly.frequency = 4;
  AutoInvoiceSchedule done = Monthly(5, 12);  // twelve of twelve months made
  AutoInvoiceSchedule first = Monthly(0, 0);
  first.first_month = 4;
  AutoInvoiceSchedule month_end = Monthly(3);
  month_end.invoice_day = 31;
  // Needs the longer duration: 60 / 12 allows five invoices, while the base 12 months would allow
  // one, already made, and the duration rule would then hide the same-month case.
  AutoInvoiceSchedule yearly = Monthly(6);
  yearly.frequency = 5;
  yearly.duration = 60;
  AutoInvoiceSchedule every_two = Monthly(1);
  every_two.frequency = 2;
  const Case cases[] = {
      {"monthly, run on the 10th after last month's", Monthly(3), "04/10/26", "04/15/26", 4},
      {"monthly, run on the 20th: after the invoice day", Monthly(3), "04/20/26", nullptr, 3},
      {"monthly, run on the invoice day itself", Monthly(3), "04/15/26", "04/15/26", 4},
      {"a missed month: the next month on the schedule makes it", Monthly(3), "05/10/26", "05/15/26", 5},
      {"every six months after month 9: month 3", half_yearly, "03/01/27", "03/15/27", 3},
      {"every six months after month 9: not month 12", half_yearly, "12/01/26", nullptr, 9},
      {"every two months: not the month between", every_two, "02/01/26", nullptr, 1},
      {"every two months: a missed turn, then the next", every_two, "05/01/26", "05/15/26", 5},
      {"every twelve months: the same month a year on", yearly, "06/01/27", "06/15/27", 6},
      {"the duration reached", done, "06/01/26", nullptr, 5},
      {"the first invoice in its first month", first, "04/01/26", "04/15/26", 4},
      {"no first invoice outside its first month", first, "05/01/26", nullptr, 0},
      {"day 31 in April: the month's last day", month_end, "04/01/26", "04/30/26", 4},
  };
  for (const Case& c : cases) {
    const AutoInvoiceDue d = AutoInvoiceDueOn(c.s, Day(c.run));
    EXPECT_EQ(d.due, c.invoice_date != nullptr) << c.what;
    EXPECT_EQ(d.last_month, c.last_month) << c.what;
    if (c.invoice_date == nullptr) {
      // A record that is not due gets its own month and count back, so storing the result would
      // change nothing.
      EXPECT_EQ(d.count, c.s.count) << c.what << ": the record unchanged";
      continue;
    }
    EXPECT_EQ(Text(d.invoice_date), c.invoice_date) << c.what;
    EXPECT_EQ(d.count, c.s.count + 1) << c.what;
  }
}

TEST(AutoInvoiceDue, TheDiscountAndItsDate) {
  AutoInvoiceDue d = AutoInvoiceDueOn(Monthly(3), Day("04/10/26"));
  ASSERT_TRUE(d.due);
  // 310.00 x 2 / 100 = 6.20.
  EXPECT_DOUBLE_EQ(d.discount, 6.20);
  EXPECT_EQ(Text(d.discount_date), "04/25/26");

  // February's discount day 30 falls on its last day.
  AutoInvoiceSchedule s = Monthly(1);
  s.discount_day = 30;
  d = AutoInvoiceDueOn(s, Day("02/02/26"));
  ASSERT_TRUE(d.due);
  EXPECT_EQ(Text(d.discount_date), "02/28/26");

  // No discount, or no discount day: the empty discount date.
  s = Monthly(3);
  s.discount_percent = 0;
  d = AutoInvoiceDueOn(s, Day("04/10/26"));
  EXPECT_EQ(d.discount_date, kNoAutoDiscountDate);
  s = Monthly(3);
  s.discount_day = 0;
  d = AutoInvoiceDueOn(s, Day("04/10/26"));
  // The missing day takes away the date alone; the discount itself stays.
  EXPECT_DOUBLE_EQ(d.discount, 6.20);
  EXPECT_EQ(d.discount_date, kNoAutoDiscountDate);
}

TEST(AutoInvoiceDue, ARecordWithoutAScheduleIsNeverDue) {
  AutoInvoiceSchedule s = Monthly(3);
  s.frequency = 0;  // would divide the duration by nothing
  EXPECT_FALSE(AutoInvoiceDueOn(s, Day("04/10/26")).due);
  // Month 13 lies outside 0 to 12, so the rule stops before it counts months from it.
  s = Monthly(13);
  EXPECT_FALSE(AutoInvoiceDueOn(s, Day("04/10/26")).due);
  EXPECT_FALSE(AutoInvoiceDueOn(Monthly(3), runtime::kNoDate).due);
}

}  // namespace
}  // namespace purchasing
