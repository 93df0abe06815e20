#include "purchasing/apauto_due.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/dates.h"
#include "shared/aplib.h"

namespace purchasing {

namespace {

// Day `day` of the month, or the month's last day when it has fewer.
std::optional<std::int16_t> DayOfMonth(const runtime::CivilDate& month, int day) {
  for (int d = std::clamp(day, 1, 31); d >= 28; --d) {
    if (const std::optional<std::int16_t> n = runtime::CivilToDayNumber({month.year, month.month, d})) return n;
  }
  return runtime::CivilToDayNumber({month.year, month.month, std::max(day, 1)});
}

// Whether `month` lies on the schedule that made its last invoice in
// `last`: a whole number of intervals on, a year on when it is the same
// month.
bool OnSchedule(int last, int month, int interval) {
  int since = (month - last + 12) % 12;
  if (since == 0) since = 12;
  return since % interval == 0;
}

}  // namespace

int AutoInvoiceInterval(int frequency) {
  switch (frequency) {
    case 4: return 6;
    case 5: return 12;
    default: return frequency >= 1 ? frequency : 0;
  }
}

AutoInvoiceDue AutoInvoiceDueOn(const AutoInvoiceSchedule& s, std::int16_t starting_date) {
  AutoInvoiceDue d;
  d.last_month = s.last_month;
  d.count = s.count;
  if (starting_date == runtime::kNoDate) return d;
  const runtime::CivilDate start = runtime::DayNumberToCivil(starting_date);
  const int month = start.month;
  const int interval = AutoInvoiceInterval(s.frequency);
  if (interval == 0 || s.last_month < 0 || s.last_month > 12) return d;
  if (s.last_month == 0) {
    if (s.first_month == 0 || s.first_month != month) return d;
  } else {
    if (start.day > s.invoice_day) return d;
    if (s.count == s.duration / interval) return d;
    if (!OnSchedule(s.last_month, month, interval)) return d;
  }
  const std::optional<std::int16_t> invoice_date = DayOfMonth(start, s.invoice_day);
  if (!invoice_date) return d;
  d.due = true;
  d.last_month = month;
  d.count = s.count + 1;
  d.invoice_date = *invoice_date;
  d.discount = shared::FnRound2(s.amount * s.discount_percent / 100);
  if (std::fabs(d.discount) > 0.005 && s.discount_day != 0) {
    if (const std::optional<std::int16_t> discount_date = DayOfMonth(start, s.discount_day)) {
      d.discount_date = *discount_date;
    }
  }
  return d;
}

}  // namespace purchasing
