// The sales tax and totals of the invoice being entered: the tax of the
// three levels of the header's tax code (state, county, city) on the
// taxable amount, with the cents brackets and the county and city maximum
// taxable amounts; the totals shown when the user leaves the line screen;
// and the "INVOICE COMPLETE" question.
//
// A caller may assume: ComputeSalesTax reads nothing but its arguments; the
// tax it adds into SalesTax for a level is exactly the amount of the tax
// line the save stores for that level (LineAmount), so the header total
// is always the sum of the lines on file. A credit memo's county and city
// tax is capped as a sale's is, on its absolute value.

#ifndef HTA_INVOICING_SIENTRY_TAX_H_
#define HTA_INVOICING_SIENTRY_TAX_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "invoicing/si_records.h"
#include "invoicing/si_state.h"

namespace invoicing {

struct EntryValues;

// The running totals of the invoice being entered: worked out from its live
// lines when an invoice is opened (TotalsOfLines; 0 for a new one) and
// moved by every line posted or reversed on the line screen. TaxLineAmount
// holds the tax lines entered by hand, per level (state, county, city).
struct InvoiceTotals {
  double TaxableAmount = 0;
  double ExemptAmount = 0;
  double Payments = 0;  // negative
  double NetAmount = 0;
  std::array<double, kTaxLevels> TaxLineAmount{};
};

struct SalesTaxResult {
  std::array<double, kTaxLevels> LevelTax{};   // computed, unrounded
  std::array<double, kTaxLevels> LineAmount{};  // the tax line of the level, rounded to cents
  double SalesTax = 0;      // the sum of the three tax lines
  double InvoiceTotal = 0;  // net amount + sales tax, rounded to cents (without payments)
};

// The tax of each level on the taxable amount: the rate on the amount
// (on its whole part when the level has a bracket table, whose cents for
// the amount's cents are added), signed as the amount, the county and
// city levels capped at rate * maximum / 100 in absolute value; each
// level's tax line is that tax plus the level's hand-entered tax lines,
// rounded to cents.
SalesTaxResult ComputeSalesTax(const TaxCode& tax, const InvoiceTotals& totals);

// The steps of the tax rule that repeating-invoice processing shares with
// invoice entry. TaxableCents: the cents a bracket table is looked up with,
// the fraction of the taxable amount rounded to cents, as whole cents
// (0-99, taken absolute). CapLevelTax: the signed tax of level `index`
// (0 state, 1 county, 2 city) held to rate * maximum / 100 in absolute
// value when the county or city level has a maximum taxable amount; the
// state level and a level without a maximum are returned as they are.
int TaxableCents(double taxable);
double CapLevelTax(const TaxLevel& level, std::size_t index, double amount);

// What the user chose at "INVOICE COMPLETE (Y/N)".
enum class TotalsChoice {
  kSave,        // Yes
  kBack,        // No or a special key: back to the line mode the user came from
  kListLines,   // F5
  kAddLines,    // F6
  kEditLines,   // F7
  kDeleteLines  // F8
};

// The totals step after the line screen: the sales tax computed, the
// credit-limit warning with the totals (current invoices), the net
// amount, tax, payments and total shown in rows 17-20, and the question
// "INVOICE COMPLETE (Y/N)". `tax` := the tax computed, for the save.
TotalsChoice ShowTotalsAndAsk(SIState& si, const EntryValues& v, const InvoiceTotals& totals, SalesTaxResult& tax);

}  // namespace invoicing

#endif  // HTA_INVOICING_SIENTRY_TAX_H_
