// SIAUTO: repeating invoices. A repeating invoice is a template (header in
// SIRINV.D, lines in SIRDET.D) with a frequency, the periods still to
// invoice, a beginning date and the date and number of the last invoice
// made from it.
//
// ProcessRepeatingInvoices turns every template due on the chosen invoice
// date into a current invoice (SIINV.D, SIDET.D): it ships what inventory
// can supply, recomputes the line amounts and the sales tax, raises the
// customer's unposted total and prints the "Process Automatic Invoices
// Control Report". ListRepeatingInvoices prints the "Repeating Invoices
// List" of the active templates.
//
// What a caller may rely on:
//  - Each template is decided whole before its first write (number, lines,
//    tax, the items' units pending, the customer's unposted total), the
//    decision is kept in a journal beside the invoice files (SIAUTO.J +
//    company), then written: the invoice header, its lines, the items, the
//    template advanced, the customer. A run stopped at any write (a killed
//    process, a failed write) finishes that template the next time the
//    processing starts, before anything else; the templates already done
//    are no longer due, so running the processing again on the same date
//    invoices each due template exactly once and ends in the files of an
//    uninterrupted run (doc/check-update.md).
//  - An invoice number in use in SIINV.D is never given again, the restart
//    number of the numbering range included; when the whole range is used
//    the processing stops before its next template with a message.
//  - The customer, item and A/R options records are locked while each is
//    updated; a record another program holds is waited for with a message.
//  - A failed write shows the file error and ends in the program
//    selections (the error trap of the driver).
//
// REQUIRES for both: the invoicing file set opened for processing or
// listing (OpenInvoicingFiles with invoice kind 0 or 3).

#ifndef HTA_INVOICING_SIAUTO_H_
#define HTA_INVOICING_SIAUTO_H_

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "invoicing/si_records.h"
#include "invoicing/si_state.h"

namespace invoicing {

// The least number of days between two invoices of a frequency letter
// (W 7, T 14, M 28, B 59, Q 90, S 180, A 365), 0 for another letter.
int FrequencyDays(char frequency);
// The word the list shows for it ("MONTHLY"), blank for another letter.
std::string_view FrequencyWord(char frequency);

// Whether template `t` is due on `date`: active, begun, periods left, and
// at least its frequency's days after its last invoice (never invoiced:
// due). A template of an unknown frequency is never due.
bool TemplateDue(const InvoiceHeader& t, std::int16_t date);

// The sales tax of the processing for a taxable amount: per level the rate
// on the amount (its whole part for a bracket level, whose bracket cents
// are added), signed as the amount, the county and city levels capped at
// rate * maximum / 100 in absolute value (a credit memo refunds no more
// than the sale charged), as invoice entry caps them; each rounded to cents.
struct RepeatingTax {
  std::array<double, kTaxLevels> level{};
  double total = 0;
};
RepeatingTax RepeatingSalesTax(const TaxCode& tax, double taxable);

// The invoice numbering range of the A/R options (last 0: no end).
struct NumberRange {
  std::int32_t last = 0;
  std::int32_t restart = 0;
};
// The first number from `candidate` on that `in_use` does not name; past
// the range's last number the search goes on from the restart number. None
// when every number of the range is in use.
std::optional<std::int32_t> NextFreeNumber(std::int32_t candidate, const NumberRange& range,
                                           const std::function<bool(std::int32_t)>& in_use);

void ProcessRepeatingInvoices(SIState& si);
void ListRepeatingInvoices(SIState& si);

}  // namespace invoicing

#endif  // HTA_INVOICING_SIAUTO_H_
