/*
 * Checks ComputeSalesTax against amounts worked out by hand. Small helpers build a tax code and
 * the running totals, and each test passes them in and compares the tax lines, their sum or the
 * invoice total. The cases go from one level with and without brackets to the county cap,
 * hand-entered tax, sums that fall on half a cent and a taxable amount of zero.
 */
#include "invoicing/sientry_tax.h"

#include <gtest/gtest.h>

#include "invoicing/arsilib.h"

namespace invoicing {
namespace {

// Each limit passed moves the tax on by a step: 34 cents are above 10 and 25 but not above 42,
// which gives 2 cents. The zeros after 91 mark the end of the limits in use.
constexpr std::array<std::int16_t, kBracketLimits> kSixPercentBrackets = {10, 25, 42, 58, 75, 91, 0, 0, 0, 0, 0};

// Starts from a decoded record of zero bytes and fills in the state level alone, so the expected
// sums rely on county and city adding no tax.
TaxCode StateOnly(float rate, bool brackets) {
  TaxCode t = DecodeTaxCode(std::string(kTaxCodeLength, '\0'));
  t.Levels[0].Rate = rate;
  t.Levels[0].Brackets = brackets;
  if (brackets) t.Levels[0].Limits = kSixPercentBrackets;
  return t;
}

// State 6 percent; county 1 percent up to 1000.00 taxable; city 0.5
// percent without a maximum.
TaxCode WithCountyMaximum() {
  TaxCode t = StateOnly(6.0F, false);
  t.Levels[1].Rate = 1.0F;
  // At 1 percent this holds the county tax to 1.0 * 1000 / 100 = 10.00.
  t.Levels[1].Maximum = 1000.0;
  t.Levels[2].Rate = 0.5F;
  return t;
}

// Taxable and net amount are given apart because the tax is worked out on the first and added to
// the second.
InvoiceTotals Taxable(double amount, double net) {
  InvoiceTotals t;
  t.TaxableAmount = amount;
  t.NetAmount = net;
  return t;
}

TEST(ComputeSalesTax, TheStateLevelWithAndWithoutBrackets) {
  struct Case {
    const char* what;
    double taxable;
    bool brackets;
    double level_tax;  // unrounded
    double line;       // the tax line stored
  } cases[] = {
      {"12.34 at 6 percent", 12.34, false, 0.7404, 0.74},
      {"12.34 with brackets: 0.72 on 12, 34 cents add 2 cents", 12.34, true, 0.74, 0.74},
      {"99 cents with brackets: the first zero limit, one step back: 5 cents", 0.99, true, 0.05, 0.05},
      {"10 cents with brackets: not above the first limit", 0.10, true, 0.0, 0.0},
      {"a credit memo of 12.34: the same tax with a minus sign", -12.34, false, -0.7404, -0.74},
      {"a credit memo with brackets", -12.34, true, -0.74, -0.74},
  };
  for (const Case& c : cases) {
    const SalesTaxResult r = ComputeSalesTax(StateOnly(6.0F, c.brackets), Taxable(c.taxable, c.taxable));
    // The unrounded tax is a binary product, so it is compared within a tolerance; the rounded
    // lines below must match as doubles.
    EXPECT_NEAR(r.LevelTax[0], c.level_tax, 1e-9) << c.what;
    EXPECT_DOUBLE_EQ(r.LineAmount[0], c.line) << c.what;
    EXPECT_DOUBLE_EQ(r.SalesTax, c.line) << c.what;
    EXPECT_DOUBLE_EQ(r.InvoiceTotal, RoundTo(c.taxable + c.line, 2)) << c.what;
  }
}

TEST(ComputeSalesTax, TheCountyMaximumCapsSalesAndCreditMemosAlike) {
  // 5000.00 taxable: state 300.00, county 50.00 capped at 10.00, city 25.00.
  const SalesTaxResult sale = ComputeSalesTax(WithCountyMaximum(), Taxable(5000.0, 5000.0));
  EXPECT_DOUBLE_EQ(sale.LineAmount[0], 300.0);
  EXPECT_DOUBLE_EQ(sale.LineAmount[1], 10.0);
  EXPECT_DOUBLE_EQ(sale.LineAmount[2], 25.0);
  EXPECT_DOUBLE_EQ(sale.InvoiceTotal, 5335.0);
  // The credit memo of the same sale refunds exactly what the sale charged.
  const SalesTaxResult memo = ComputeSalesTax(WithCountyMaximum(), Taxable(-5000.0, -5000.0));
  // The cap has to work on the absolute value: -50.00 is already less than 10.00, so a plain
  // minimum would let it through.
  EXPECT_DOUBLE_EQ(memo.LineAmount[1], -10.0);
  EXPECT_DOUBLE_EQ(memo.InvoiceTotal, -5335.0);
  // Below the maximum nothing is capped.
  EXPECT_DOUBLE_EQ(ComputeSalesTax(WithCountyMaximum(), Taxable(-500.0, -500.0)).LineAmount[1], -5.0);
}

TEST(ComputeSalesTax, HandEnteredTaxLinesJoinTheirLevelAndTheTotalIsTheSumOfTheLines) {
  InvoiceTotals t = Taxable(12.34, 20.0);
  t.TaxLineAmount = {0.25, 1.10, 0.0};
  const SalesTaxResult r = ComputeSalesTax(WithCountyMaximum(), t);
  // County 0.1234 + 1.10; city 0.0617.
  EXPECT_DOUBLE_EQ(r.LineAmount[0], 0.99);
  EXPECT_DOUBLE_EQ(r.LineAmount[1], 1.22);
  EXPECT_DOUBLE_EQ(r.LineAmount[2], 0.06);
  EXPECT_DOUBLE_EQ(r.SalesTax, 2.27);
  EXPECT_DOUBLE_EQ(r.InvoiceTotal, 22.27);
}

TEST(ComputeSalesTax, TheInvoiceTotalIsNetPlusTheTaxLinesStored) {
  // 5.25 at 6 percent is 0.315 (0.31499... in binary) and 0.25 was entered
  // by hand: the level's tax line is 0.56. Rounding the two parts apart
  // (0.32 + 0.25) would put 0.57 into the total, a cent more than the lines.
  struct Case {
    double taxable, hand, line;
  } cases[] = {{5.25, 0.25, 0.56}, {7.25, 0.25, 0.69}, {35.25, 0.01, 2.12}, {9.75, -0.01, 0.57}};
  // In decimal all four sums end on half a cent (0.565, 0.685, 2.125, 0.575), yet only 0.685 is
  // expected to go up. The binary remainder decides, so reordering the arithmetic can move a line
  // by a cent.
  for (const Case& c : cases) {
    InvoiceTotals t = Taxable(c.taxable, c.taxable);
    t.TaxLineAmount[0] = c.hand;
    const SalesTaxResult r = ComputeSalesTax(StateOnly(6.0F, false), t);
    EXPECT_DOUBLE_EQ(r.LineAmount[0], c.line) << c.taxable << " + " << c.hand;
    EXPECT_DOUBLE_EQ(r.SalesTax, c.line) << c.taxable << " + " << c.hand;
    EXPECT_DOUBLE_EQ(r.InvoiceTotal, RoundTo(c.taxable + c.line, 2)) << c.taxable << " + " << c.hand;
  }
}

TEST(ComputeSalesTax, NoTaxableAmountNoTax) {
  // With nothing taxable the net amount must still reach the invoice total.
  const SalesTaxResult r = ComputeSalesTax(WithCountyMaximum(), Taxable(0.0, 80.0));
  EXPECT_EQ(r.LineAmount, (std::array<double, kTaxLevels>{0, 0, 0}));
  EXPECT_DOUBLE_EQ(r.InvoiceTotal, 80.0);
}

}  // namespace
}  // namespace invoicing
