/*
 * Checks the rules of invoice lines as pure calculations, with no files or screen: records are
 * built in memory from blanks and the results compared with worked values. The first tests take a
 * line from its two-letter type to the totals it is posted to and back out of them. The middle
 * ones cover what is settled while a line is entered: amount, discount, stock limit, price text
 * and tax flag. The last ones turn a finished entry into a detail record, then pass a posting
 * through its journal text and back. The tests share no state, so their order does not matter.
 */
#include "invoicing/sientry_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace invoicing {
namespace {

// Decoding a record of blanks gives every field its blank value first, so a test depends on
// nothing beyond the three fields set here. The item stays blank, which is enough for HasItemKey
// because the type decides it.
InvoiceDetail Line(const std::string& type, double amount, char flag) {
  InvoiceDetail d = DecodeInvoiceDetail(std::string(kInvoiceDetailLength, ' '));
  d.LineType = type;
  d.Amount = amount;
  d.TaxFlag = flag;
  return d;
}

// The type table: the sign of the stored amount, the totals a line goes to,
// whether it carries key 2 and whether it moves inventory.
TEST(LineTypes, EachTypeHasItsSignTotalsItemKeyAndInventory) {
  struct Case {
    const char* type;
    int number;               // in the list of new lines (0: only in Edit)
    bool stored_negative;     // entered positive, stored negative
    bool item_key;            // key 2: item + product code + number
    bool inventory;           // units pending and serial status
    double taxable, exempt, payments, net;  // the totals of a line of 10.00 flagged "T"
    // Counted from 1, with 0 for a type that is no tax line: ST is level 1 and lands in
    // TaxLineAmount[0].
    int tax_level;
  } cases[] = {
      {"SA", 1, false, true, true, 10, 0, 0, 10, 0},   {"SS", 2, false, true, true, 10, 0, 0, 10, 0},
      {"RE", 3, false, true, true, 10, 0, 0, 10, 0},   {"RS", 4, false, true, true, 10, 0, 0, 10, 0},
      {"SN", 5, false, true, false, 10, 0, 0, 10, 0},  {"RN", 6, false, true, false, 10, 0, 0, 10, 0},
      {"PA", 7, true, false, false, 0, 0, 10, 0, 0},   {"CR", 8, true, false, false, 0, 0, 0, 10, 0},
      {"FR", 9, false, false, false, 10, 0, 0, 10, 0}, {"AD", 10, false, false, false, 0, 0, 0, 10, 0},
      {"MD", 11, false, false, false, 10, 0, 0, 10, 0}, {"MC", 12, true, false, false, 10, 0, 0, 10, 0},
      {"ST", 13, false, false, false, 0, 0, 0, 0, 1},  {"CO", 14, false, false, false, 0, 0, 0, 0, 2},
      {"CI", 15, false, false, false, 0, 0, 0, 0, 3},  {"CM", 16, false, false, false, 0, 0, 0, 0, 0},
      {"SC", 0, false, false, false, 0, 0, 0, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(LineTypeNumber(c.type, false), c.number);
    // The second argument admits the type that exists only in Edit: SC is 0 without it and 17, one
    // past the sixteen new-line types, with it.
    EXPECT_EQ(LineTypeNumber(c.type, true), c.number == 0 ? 17 : c.number);
    const LineTypeRules r = RulesOf(c.type);
    EXPECT_EQ(r.stored_negative, c.stored_negative);
    EXPECT_EQ(r.stocked, c.inventory);
    InvoiceDetail d = Line(c.type, 10, 'T');
    EXPECT_EQ(d.HasItemKey(), c.item_key);
    InvoiceTotals t;
    // Posting takes the amount with the sign it has. PA and MC are stored negative, yet 10 goes in
    // here as 10, so the sign must be settled before a line is posted.
    PostToTotals(t, d);
    EXPECT_DOUBLE_EQ(t.TaxableAmount, c.taxable);
    EXPECT_DOUBLE_EQ(t.ExemptAmount, c.exempt);
    EXPECT_DOUBLE_EQ(t.Payments, c.payments);
    EXPECT_DOUBLE_EQ(t.NetAmount, c.net);
    for (int level = 1; level <= kTaxLevels; ++level) {
      EXPECT_DOUBLE_EQ(t.TaxLineAmount[static_cast<std::size_t>(level - 1)], level == c.tax_level ? 10 : 0) << level;
    }
  }
  // "AS" straddles the neighbouring codes SA and SS, and "SASS" is both in a row: a plain
  // substring search of a joined list would accept them.
  for (const char* bad : {"", "S", "XX", "AS", "sa", "SASS"}) EXPECT_EQ(LineTypeNumber(bad, true), 0) << bad;
}

// A line posted and reversed leaves the totals as they were, whatever its
// flag: a freight line with a blank flag (a tax code with no freight flag)
// edited five times leaves the exempt total where one post put it.
TEST(RunningTotals, AFreightLineWithABlankFlagEditedFiveTimesLeavesTheExemptTotalUnchanged) {
  InvoiceTotals t;
  const InvoiceDetail freight = Line("FR", 12.50, ' ');
  PostToTotals(t, freight);
  for (int edit = 0; edit < 5; ++edit) {
    ReverseFromTotals(t, freight);
    PostToTotals(t, freight);
  }
  EXPECT_DOUBLE_EQ(t.ExemptAmount, 12.50);
  EXPECT_DOUBLE_EQ(t.TaxableAmount, 0);
  EXPECT_DOUBLE_EQ(t.NetAmount, 12.50);
  for (const char* type : {"SA", "RE", "MC", "PA", "ST", "AD", "CM"}) {
    for (char flag : {'T', 'E', ' '}) {
      InvoiceTotals u;
      // 7.25 is an exact binary fraction, so posting and reversing must return to exactly zero; a
      // comparison with 0 leaves practically no room for rounding.
      const InvoiceDetail d = Line(type, -7.25, flag);
      PostToTotals(u, d);
      ReverseFromTotals(u, d);
      EXPECT_DOUBLE_EQ(u.TaxableAmount + u.ExemptAmount + u.Payments + u.NetAmount + u.TaxLineAmount[0] + u.TaxLineAmount[1] + u.TaxLineAmount[2], 0)
          << type << " '" << flag << "'";
      // The sum above could hide a line posted to one total and reversed from another, such as
      // +7.25 exempt and -7.25 taxable, so the exempt total is also checked alone.
      EXPECT_DOUBLE_EQ(u.ExemptAmount, 0) << type << " '" << flag << "'";
    }
  }
}

TEST(ItemLines, QuantitiesPricesAndDiscountsComeOutAsOnTheInvoice) {
  // 10 percent off 3 at 19.99: 5.997 rounds to 6.00, the line is 53.97.
  EXPECT_DOUBLE_EQ(DiscountAmount(3, 10, 19.99), 6.00);
  EXPECT_DOUBLE_EQ(LineAmount(19.99, 3, 10), 53.97);
  // The price is taken to four decimals before the amount.
  EXPECT_DOUBLE_EQ(LineAmount(1.23456, 100, 0), 123.46);
  // A return of 3 at 14.95: negative quantity, negative amount.
  EXPECT_DOUBLE_EQ(LineAmount(14.95, -3, 0), -44.85);
  for (double ok : {0.0, 10.0, 99.99}) EXPECT_TRUE(DiscountAllowed(ok)) << ok;
  // 99.995 is refused although it is below 100, so the upper limit is tighter than "less than
  // 100".
  for (double bad : {-0.01, 100.0, 99.995}) EXPECT_FALSE(DiscountAllowed(bad)) << bad;
}

TEST(ItemLines, TheAvailableBalanceLimitsTheQuantityShippedUnlessNegativeQuantitiesAreAllowed) {
  shared::ItemMaster item;
  item.BeginningQuantity = 5;
  item.Period.Sold = 3;
  item.Period.Returned = 1;
  item.Period.Received = 2;
  item.Period.Adjusted = -1;
  item.Period.Components = 0.5F;
  item.UnitsPending = 0.5F;
  // 5 - 3 sold + 1 returned + 2 received - 1 adjusted - 0.5 used as components - 0.5 pending = 3.
  // The halves are exact in a float, so nothing is lost in the comparison.
  EXPECT_DOUBLE_EQ(AvailableBalance(item), 3);
  struct Case {
    const char* what;
    char type, negative;
    // The balance is passed in by the caller, who must add back what the line being edited already
    // holds: 1 + 5 = 6, and shipping 6 just fits, since an equal quantity does not exceed.
    double shipped, balance;
    bool exceeds;
  } cases[] = {
      {"5 with 3 available", 'P', 'N', 5, 3, true},
      {"5 with 3 available, negative quantities allowed", 'P', 'Y', 5, 3, false},
      {"an edit from 5 to 6 with 1 more available: the old 5 count", 'P', 'N', 6, 1 + 5, false},
      {"a return never meets the check", 'P', 'N', -3, 3, false},
      {"nothing shipped", 'P', 'N', 0, -2, false},
      {"a service item", 'S', 'N', 5, 3, false},
  };
  for (const Case& c : cases) {
    item.ItemType = c.type;
    item.NegativeAllowed = c.negative;
    // Only the type and the negative flag are taken from the item; its own balance of 3 would
    // refuse the edit to 6. With nothing shipped, 0 is above -2 and still passes: the check
    // applies to positive quantities only.
    EXPECT_EQ(ExceedsBalance(item, c.shipped, c.balance), c.exceeds) << c.what;
  }
}

TEST(ItemLines, APriceCodeShowsItsPriceToFourDecimalsCutNotRounded) {
  // The nearest double to 14.95 lies slightly below it, so cutting the raw value would give
  // 14.9499. The text is twelve characters wide, padded on the left.
  EXPECT_EQ(PriceText(14.95), "     14.9500");
  EXPECT_EQ(PriceText(1.23456789), "      1.2345");
  EXPECT_EQ(PriceText(0), "      0.0000");
  // A negative price shows as zero, not with a minus sign.
  EXPECT_EQ(PriceText(-2), "      0.0000");
  EXPECT_EQ(PriceText(123456.5), " 123456.5000") << "plain decimals, never an exponent";
}

TEST(ItemLines, TheTaxableFlagDefaultsFromTheTaxCodeAndTheItem) {
  TaxCode taxed = DecodeTaxCode(std::string(kTaxCodeLength, ' '));
  taxed.ExemptDefault = ' ';
  taxed.FreightFlag = ' ';
  TaxCode exempt = taxed;
  exempt.ExemptDefault = 'E';
  exempt.FreightFlag = 'T';
  EXPECT_EQ(DefaultTaxFlag("SA", taxed, 'T'), 'T');
  EXPECT_EQ(DefaultTaxFlag("SA", taxed, 'E'), 'E') << "an exempt item";
  EXPECT_EQ(DefaultTaxFlag("SA", exempt, 'T'), 'E') << "an exempt tax code";
  EXPECT_EQ(DefaultTaxFlag("SN", taxed, 'E'), 'T') << "a non-stocked line has no item flag";
  EXPECT_EQ(DefaultTaxFlag("MC", exempt, 'T'), 'E');
  EXPECT_EQ(DefaultTaxFlag("FR", taxed, 'T'), ' ') << "freight takes the tax code's freight flag";
  // Freight looks at the freight flag alone: this code's exempt default of 'E' does not reach it.
  EXPECT_EQ(DefaultTaxFlag("FR", exempt, 'T'), 'T');
  // A tax line is marked exempt whatever the code and item say, so tax is not charged on tax.
  EXPECT_EQ(DefaultTaxFlag("CO", taxed, 'T'), 'E');
  EXPECT_EQ(DefaultTaxFlag("AD", taxed, 'T'), ' ');
}

TEST(DetailRecord, NegativeAdjustmentFreightAndTaxLinesHaveTheirAccountsExchanged) {
  InvoiceHeader h = DecodeInvoiceHeader(std::string(kInvoiceHeaderLength, ' '));
  h.Number = "001040";
  h.CustomerId = "ACME";
  h.DocumentType = 'I';
  Distribution dist = DecodeDistribution(std::string(kDistributionLength, ' '));
  dist.Account1 = "111111";
  dist.Account2 = "222222";
  struct Case {
    const char* type;
    double amount;
    // True only for a negative amount on a type that is normally positive. MC and PA are stored
    // negative as a matter of course, so their sign is no reason to exchange, and a negative SA
    // keeps its order too.
    bool exchanged;
  } cases[] = {{"AD", -5, true}, {"AD", 5, false}, {"FR", -1, true}, {"ST", -0.5, true}, {"CO", -0.5, true},
               {"CI", -0.5, true}, {"MC", -2, false}, {"PA", -100, false}, {"SA", -3, false}};
  for (const Case& c : cases) {
    LineEntry e;
    e.type = c.type;
    e.amount = c.amount;
    e.item_id = "HDWHAMMER-16OZ";
    e.tax_flag = 'T';
    const InvoiceDetail d = BuildDetailRecord(e, h, dist);
    EXPECT_EQ(d.Account1, c.exchanged ? "222222" : "111111") << c.type << " " << c.amount;
    EXPECT_EQ(d.Account2, c.exchanged ? "111111" : "222222") << c.type << " " << c.amount;
    EXPECT_EQ(d.Key1(), "C001040");
  }
  LineEntry sale;
  sale.type = "RE";
  sale.item_id = "HDWHAMMER-16OZ";
  sale.ordered = sale.shipped = -3;
  sale.product_code = '1';
  sale.tax_flag = 'T';
  const InvoiceDetail r = BuildDetailRecord(sale, h, dist);
  EXPECT_EQ(r.Item, "PHDWHAMMER-16OZ    ");
  // Key 2 is the 19-character item (the leading letter and the ID padded to 18), the product code
  // and the six-digit number. The padding must stay, or the later parts would shift.
  EXPECT_EQ(r.Key2(), "PHDWHAMMER-16OZ    1001040");
  EXPECT_DOUBLE_EQ(r.QuantityShipped, -3);
  LineEntry tax;
  tax.type = "ST";
  tax.amount = 1.25;
  tax.tax_flag = 'T';
  // The flag 'T' and this product code are given on purpose: the built record must override both
  // for a tax line.
  tax.product_code = '9';
  const InvoiceDetail t = BuildDetailRecord(tax, h, dist);
  EXPECT_EQ(t.TaxFlag, 'E');
  EXPECT_EQ(t.ProductCode, ' ');
  LineEntry comment;
  comment.type = "CM";
  comment.text = "HELLO";
  const InvoiceDetail c = BuildDetailRecord(comment, h, dist);
  // A comment line posts nothing, so the distribution's accounts are left out and six blanks stand
  // in their place.
  EXPECT_EQ(c.Account1, "      ");
  EXPECT_EQ(c.TaxFlag, ' ');
}

TEST(LinePostings, APostingSurvivesTheJournalByteForByte) {
  LinePosting p;
  p.op = 'E';
  p.detail_at = 4321;
  p.item_keys = true;
  std::string old_record(kInvoiceDetailLength, ' ');
  old_record[0] = 'C';
  // A zero byte and a 0xFF inside the record would be cut or altered if the journal treated it as
  // plain text.
  old_record[100] = '\0';
  old_record[200] = '\xff';
  p.old_detail = old_record;
  p.new_detail = std::string(kInvoiceDetailLength, 'x');
  // One third has no finite decimal or binary form, so it returns equal only if the journal keeps
  // the float's exact value.
  p.items = {{296, 2.5F}, {592, -1.0F / 3.0F}};
  p.serials = {{53, 'C'}};
  // The added blanks stand for the padding of a fixed-size journal; the reader must stop at the
  // end of the text and ignore them.
  const std::optional<LinePosting> back = DecodeLinePosting(EncodeLinePosting(p) + std::string(100, ' '));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->op, 'E');
  EXPECT_EQ(back->detail_at, 4321);
  EXPECT_TRUE(back->item_keys);
  EXPECT_FALSE(back->repeating);
  EXPECT_EQ(back->old_detail, p.old_detail);
  EXPECT_EQ(back->new_detail, p.new_detail);
  ASSERT_EQ(back->items.size(), 2u);
  EXPECT_EQ(back->items[1].pending, -1.0F / 3.0F);
  ASSERT_EQ(back->serials.size(), 1u);
  EXPECT_EQ(back->serials[0].status, 'C');
  LinePosting add;
  add.detail_at = 9;
  add.new_detail = "y";
  const std::optional<LinePosting> added = DecodeLinePosting(EncodeLinePosting(add));
  ASSERT_TRUE(added);
  // An added line has no old record, and that must come back as empty, not as a placeholder or a
  // record of blanks.
  EXPECT_TRUE(added->old_detail.empty());
  // Refused in turn: no text, the invoice-number journal's text, a posting cut off before its end,
  // and one complete but with a letter where the record's place belongs. A half-written posting
  // must never be replayed.
  for (const char* bad : {"", "INVOICE ENTRY T001040", "INVOICE LINE A 12 CK - - 0", "INVOICE LINE A x CK - - 0 0 end"}) {
    EXPECT_FALSE(DecodeLinePosting(bad)) << bad;
  }
}

}  // namespace
}  // namespace invoicing
