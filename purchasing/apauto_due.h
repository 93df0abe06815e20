// The due rule of the automatic invoices: whether an automatic-invoice
// record makes an invoice in a run for a starting date, and the dates and
// discount of that invoice.
//
// A record carries its schedule: the day of the month of its invoices, a
// frequency (every 1, 2, 3, 6 or 12 months), the month of its last invoice
// and the number made so far against a duration in months. An invoice is due
// in the run's month when that month lies on the schedule, the last
// invoice's month plus a whole number of intervals, so a month without a run
// (or with a run after the invoice day) does not stop the record for good:
// the next month on the schedule makes its invoice. A day past the end of a
// month (31 in April, 30 in February) dates the invoice on the month's last
// day.
//
// A caller may assume: the rule reads nothing and writes nothing; a record
// whose schedule cannot be worked out (no frequency, a month outside 1-12)
// or whose dates have no day number is not due.

#ifndef HTA_PURCHASING_APAUTO_DUE_H_
#define HTA_PURCHASING_APAUTO_DUE_H_

#include <cstdint>

namespace purchasing {

// The empty discount date of an automatic invoice.
inline constexpr std::int16_t kNoAutoDiscountDate = -18263;

// The fields of an automatic-invoice record the rule reads.
struct AutoInvoiceSchedule {
  double amount = 0;            // field 4
  int invoice_day = 1;          // field 5
  int discount_day = 0;         // field 6; 0: no discount date
  double discount_percent = 0;  // field 7
  int duration = 0;             // field 8, in months
  int first_month = 0;          // field 9; 0: none
  int frequency = 1;            // field 10: 1, 2, 3 months; 4 six; 5 twelve
  int last_month = 0;           // field 11; 0: no invoice made yet
  int count = 0;                // field 12: invoices made
};

// What the rule decides. When due, the record's fields 11, 12 and 32 take
// last_month, count and invoice_date.
struct AutoInvoiceDue {
  bool due = false;
  int last_month = 0;
  int count = 0;
  std::int16_t invoice_date = 0;
  double discount = 0;  // cents of amount x percent / 100
  std::int16_t discount_date = kNoAutoDiscountDate;
};

// The months between invoices of a frequency code: 6 for code 4, 12 for
// code 5, else the code itself; 0 (no schedule) for a code below 1.
int AutoInvoiceInterval(int frequency);

// The rule for a run whose starting date is `starting_date` (a day number):
// - no invoice made yet: due when the first month is the run's month;
// - else not due when the run's day lies after the invoice day, nor when
//   the count has reached the duration's number of intervals; due when the
//   run's month is the last invoice's month plus a whole number of
//   intervals (a year on for twelve months, or when the month is the same).
// The invoice is dated on the invoice day of the run's month, the discount
// date on the discount day when there is a discount of at least half a cent.
AutoInvoiceDue AutoInvoiceDueOn(const AutoInvoiceSchedule& s, std::int16_t starting_date);

}  // namespace purchasing

#endif  // HTA_PURCHASING_APAUTO_DUE_H_
