// Invoice detail scans: the payment history of an invoice summed from the
// invoice detail file, and one check's detail lines summed for the check
// registers and the void task.
//
// Both scans work on the accounts payable file slots: 6 invoices, 7 invoice
// detail. Detail lines are found through the detail file's keys:
//   key 1  link (the invoice's record position, 4 bytes) + date as YYMMDD
//   key 2  vendor ID + kind + check number + code (field 10)
//   key 3  vendor ID + date as YYMMDD + kind + check number
// Only kinds "4" (payment) and "5" (credit applied) are summed; lines of
// other kinds are passed over. A line with status "D" (voided) counts in no
// total of ScanInvoiceDetail.
//
// A caller may assume: a status the scans do not expect from the keyed file
// goes to ErrorReport (aplib.h), which does not return.

#ifndef HTA_SHARED_APLIB_DETAIL_H_
#define HTA_SHARED_APLIB_DETAIL_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shared/ap_field_numbers.h"
#include "shared/aplib_fields.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

// The sum of the eight distribution amounts (fields 17 to 24) of an invoice
// record.
double SumAmountFields(const FieldTable& table, std::string_view invoice_record);

// What ScanInvoiceDetail sums over an invoice's active detail lines.
// "Earlier" sums count lines written in another accounts payable data
// generation than the current one.
struct InvoiceDetailTotals {
  double payments = 0;
  std::int16_t payment_checks = 0;   // distinct checks among the payment lines
  double payment_discounts = 0;      // minus the discounts taken on payments
  double credits = 0;
  std::int16_t credit_checks = 0;
  double earlier_payments = 0;
  double earlier_payment_discounts = 0;  // minus, as payment_discounts
  double earlier_credits = 0;
  double credit_discounts = 0;
};

// Sums the detail lines of the invoice at record position `link` and returns
// the invoice's net applied amount: payments and credits, less the discounts
// of the payments. Every total starts at 0; an invoice without lines gives 0.
// When `table_row` p is not 0, each credit line adds its amount to the first
// of the 8 pairs (account at p + 2i, amount at p + 2i + 1) of `distribution`
// whose account equals the line's G/L account. `generation` is the current
// data generation (2 characters). Leaves slot 7 as the current slot.
// REQUIRES: table_row is 0 or distribution has more than table_row + 15
// elements (else run-time error 9).
double ScanInvoiceDetail(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::int32_t link,
                         std::string_view generation, InvoiceDetailTotals& totals, std::span<double> distribution,
                         int table_row);

// One check's detail lines as ScanDetailByDate sums them. `accounts` holds 8
// G/L accounts (elements 0-7) and the amounts posted to each (8-15).
struct CheckDetail {
  std::string invoice;     // of the last line
  std::string check;
  std::int16_t date = 0;
  double net = 0;          // amounts less discounts
  std::int16_t count = 0;  // lines read
  double discount = 0;
  std::array<double, 16> accounts{};
  std::string code;        // field 10 of the last line
  bool voided = false;     // the last line has status "D"
  std::string generation;  // of the last line
};

// Sums the lines that share the key of the detail line at `position` under
// `key_number` (one check of one vendor, by key 2 or 3) and returns the last
// line's kind ("4" or "5"; empty when no line was read). position := the
// first line of the vendor's next check under that key, or 0 when there is
// none.
// REQUIRES: slot 7's SlotKey holds the key of the line at `position` under
// `key_number` (as the search or the previous scan left it).
std::string ScanDetailByDate(runtime::RunTimeShareBlock& rt, const FieldTable& table, std::int32_t& position,
                             std::int16_t key_number, CheckDetail& detail);

}  // namespace shared

#endif  // HTA_SHARED_APLIB_DETAIL_H_
