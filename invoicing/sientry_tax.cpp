// The sales tax of invoice entry, the totals display and the question
// whether the invoice is complete.
#include "invoicing/sientry_tax.h"

#include <cmath>

#include "invoicing/arsilib.h"
#include "invoicing/sicommon.h"
#include "invoicing/sientry.h"
#include "platform/console/keys.h"
#include "runtime/field_input.h"
#include "runtime/share_block.h"

namespace invoicing {

namespace {

double Sign(double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }

}  // namespace

int TaxableCents(double taxable) {
  const double cents = RoundTo(taxable, 2);
  return static_cast<int>(std::lround(std::fabs(RoundTo(cents - std::trunc(cents), 2) * 100)));
}

double CapLevelTax(const TaxLevel& level, std::size_t index, double amount) {
  // The county and city maximum taxable amounts limit a refund as they
  // limit a charge: a credit memo gives back no more than the sale took.
  if (index == 0 || level.Maximum <= 0) return amount;
  const double cap = static_cast<double>(level.Rate) * level.Maximum / 100;
  return std::fabs(amount) > cap ? Sign(amount) * cap : amount;
}

SalesTaxResult ComputeSalesTax(const TaxCode& tax, const InvoiceTotals& totals) {
  SalesTaxResult out;
  const double taxable = totals.TaxableAmount;
  for (std::size_t l = 0; l < kTaxLevels; ++l) {
    const TaxLevel& level = tax.Levels[l];
    const double base = level.Brackets ? std::fabs(std::trunc(taxable)) : std::fabs(taxable);
    double amount = RoundTo(base / 100, 4) * RoundTo(static_cast<double>(level.Rate), 3);
    if (level.Brackets) amount += BracketCents(level, TaxableCents(taxable)) / 100.0;
    amount = CapLevelTax(level, l, amount * Sign(taxable));
    out.LevelTax[l] = amount;
    // The level's tax line carries the computed tax and the tax entered by
    // hand, rounded once; the sales tax is the sum of those lines, so that
    // the header's total is what its lines add up to.
    out.LineAmount[l] = ROUND(amount + totals.TaxLineAmount[l], 2);
    out.SalesTax = ROUND(out.SalesTax, 2) + out.LineAmount[l];
  }
  out.InvoiceTotal = ROUND(totals.NetAmount + out.SalesTax, 2);
  return out;
}

TotalsChoice ShowTotalsAndAsk(SIState& si, const EntryValues& v, const InvoiceTotals& totals, SalesTaxResult& tax) {
  runtime::RunTimeShareBlock& rt = si.rt;
  tax = ComputeSalesTax(v.tax, totals);
  if (!v.repeating) {
    const double excess = TotalCreditExcess(v.customer, tax.InvoiceTotal, totals.Payments, v.SavedTotal);
    if (TotalCreditWarns(v.customer, tax.InvoiceTotal, totals.Payments, excess, si.Options.CreditCheck)) {
      ShowCreditWarning(si, v.customer, excess);
    }
  }
  double net = ROUND(totals.NetAmount, 2);
  runtime::FieldListInput(rt, "[M1755L]NET AMOUNT:[H]<Q006612!", {&net});
  double shown_tax = ROUND(tax.SalesTax, 3);
  double payments = ROUND(totals.Payments, 2);
  double total = ROUND(tax.InvoiceTotal + totals.Payments, 2);
  runtime::FieldListInput(rt, "[M1862L]TAX:[M1957L]PAYMENTS:[M2060]TOTAL:[H]<Q186612Q196612Q206612!",
                          {&shown_tax, &payments, &total});
  rt.ScreenScriptVar.fill("");
  rt.ScreenScriptVar[0] = "[M2001S50M2001L]INVOICE COMPLETE (Y/N):[H]<Y{5678}002501171>";
  rt.ScreenOption = 0;
  rt.YesNoAnswer = -1;
  runtime::InputYesNoField(rt);
  using console::key::function_key;
  const std::int16_t key = rt.InputKeyCode;
  if (key == function_key(5)) return TotalsChoice::kListLines;
  if (key == function_key(6)) return TotalsChoice::kAddLines;
  if (key == function_key(7)) return TotalsChoice::kEditLines;
  if (key == function_key(8)) return TotalsChoice::kDeleteLines;
  if (key != 0 || rt.YesNoAnswer == 0) return TotalsChoice::kBack;
  return TotalsChoice::kSave;
}

}  // namespace invoicing
