/*
 * Converts the fixed-length records of the receivables and invoicing files to structs and back,
 * and builds the key strings that go with them. Each decoder copies the whole record into raw and
 * then reads the fields at 1-based byte positions; its encoder starts from that raw copy and
 * writes the same fields at the same positions. The two position lists of a record must therefore
 * be changed together, since a field moved in one alone would be written over other data. Key
 * methods pad each text part to its full width, so short values still line up with the bytes in
 * the record.
 */
#include "invoicing/si_records.h"

#include "runtime/record_bytes.h"

namespace invoicing {

namespace {

using Reader = runtime::RecordReader;
using Writer = runtime::RecordWriter;

// The record as read, cut or blank-padded to the file's length: the start
// every encoder writes its fields over.
Writer Start(const std::string& raw, std::size_t length) {
  // A struct that was never decoded has an empty raw, so its record starts as all blanks and
  // positions without a field go out blank. A record longer than the file's length loses its tail
  // here.
  std::string start = raw.substr(0, std::min(raw.size(), length));
  start.resize(length, ' ');
  return Writer(std::move(start));
}

// Keys are the record's bytes: every part at its full length.
std::string Pad(std::string_view text, std::size_t length) { return runtime::PaddedText(text, length); }

// Five descriptions of 11 bytes start at 117, 128, 139, 150 and 161, and the last ends at 171,
// just before the percents at 172.
constexpr std::size_t kTermsDescriptionsAt = 117;
// The dates lie 18 bytes apart but take only 2 bytes each. The 16 bytes after each of the first
// three have no field and survive only through raw.
constexpr std::size_t kCustomerDatesAt[4] = {203, 221, 239, 257};

// The three tax levels: flag, description, rate, maximum (0 = the state,
// which has none), bracket limits.
constexpr struct {
  // Positions are 1-based, so 0 can stand for an absent maximum. The limits of a level take 22
  // bytes: those of the last level run from 222 to 243, which is where the record ends.
  std::size_t flag, description, rate, maximum, limits;
} kLevels[kTaxLevels] = {{7, 10, 30, 0, 66}, {8, 88, 108, 112, 144}, {9, 166, 186, 190, 222}};

}  // namespace

// ---- A/R options -------------------------------------------------------------------

AROptions DecodeAROptions(std::string_view record) {
  const Reader in(record);
  AROptions o;
  // This is an owned copy of the full input, taken before any field is read, so the struct does
  // not depend on the caller's buffer. The encoder needs it for the bytes that have no field.
  o.raw = std::string(record);
  o.Key = in.Text(1, 2);
  o.Value3 = in.Text(3, 8);
  o.Value11 = in.Text(11, 8);
  o.Value20 = in.Char(20);
  o.Value21 = in.Char(21);
  o.Generation = in.Text(23, 2);
  o.Value25 = in.Text(25, 2);
  for (std::size_t k = 0; k < 4; ++k) o.ServiceChargeRates[k] = in.Single(101 + 4 * k);
  for (std::size_t k = 0; k < kTermsCodes; ++k) {
    o.TermsDescriptions[k] = in.Text(kTermsDescriptionsAt + 11 * k, 11);
    // The three numeric tables follow one another without a gap: percents of 4 bytes at 172-191,
    // then 2-byte days at 192-201 and 202-211. A larger kTermsCodes would make them overlap.
    o.TermsPercents[k] = in.Single(172 + 4 * k);
    o.TermsDays1[k] = in.Int(192 + 2 * k);
    o.TermsDays2[k] = in.Int(202 + 2 * k);
  }
  o.AutomaticNumbers = in.Char(212);
  o.NextNumber = in.Text(213, 6);
  o.RangeLast = in.Text(219, 6);
  o.RangeRestart = in.Text(225, 6);
  o.Interfaced = in.Char(232);
  o.CreditCheck = in.Char(233);
  o.Printed = in.Char(237);
  o.Print238 = in.Char(238);
  o.Print239 = in.Char(239);
  o.MenuReturn = in.Char(242);
  o.WideCustomerList = in.Char(245);
  o.Print248 = in.Char(248);
  o.Print249 = in.Char(249);
  o.Print251 = in.Char(251);
  return o;
}

std::string EncodeAROptions(const AROptions& o) {
  // Bytes 19, 22 and 27-100 are among those without a field, so they come from o.raw. A caller who
  // changes settings should alter a decoded struct; a fresh one would blank those bytes.
  Writer out = Start(o.raw, kAROptionsLength);
  out.Text(1, o.Key, 2);
  out.Text(3, o.Value3, 8);
  out.Text(11, o.Value11, 8);
  out.Char(20, o.Value20);
  out.Char(21, o.Value21);
  out.Text(23, o.Generation, 2);
  out.Text(25, o.Value25, 2);
  for (std::size_t k = 0; k < 4; ++k) out.Single(101 + 4 * k, o.ServiceChargeRates[k]);
  for (std::size_t k = 0; k < kTermsCodes; ++k) {
    out.Text(kTermsDescriptionsAt + 11 * k, o.TermsDescriptions[k], 11);
    out.Single(172 + 4 * k, o.TermsPercents[k]);
    out.Int(192 + 2 * k, o.TermsDays1[k]);
    out.Int(202 + 2 * k, o.TermsDays2[k]);
  }
  out.Char(212, o.AutomaticNumbers);
  out.Text(213, o.NextNumber, 6);
  out.Text(219, o.RangeLast, 6);
  out.Text(225, o.RangeRestart, 6);
  out.Char(232, o.Interfaced);
  out.Char(233, o.CreditCheck);
  out.Char(237, o.Printed);
  out.Char(238, o.Print238);
  out.Char(239, o.Print239);
  out.Char(242, o.MenuReturn);
  out.Char(245, o.WideCustomerList);
  out.Char(248, o.Print248);
  out.Char(249, o.Print249);
  out.Char(251, o.Print251);
  return out.Done();
}

// ---- Customers ---------------------------------------------------------------------

Customer DecodeCustomer(std::string_view record) {
  const Reader in(record);
  Customer c;
  c.raw = std::string(record);
  c.Id = in.Text(1, 6);
  c.Name = in.Text(7, 25);
  for (std::size_t k = 0; k < 3; ++k) c.Address[k] = in.Text(32 + 25 * k, 25);
  c.Zip = in.Text(107, 10);
  c.Telephone = in.Text(117, 12);
  c.HasShipTos = in.Char(129);
  c.AccountType = in.Char(130);
  c.CustomerClass = in.Char(131);
  c.ServiceCharge = in.Char(132);
  c.TermsCode = in.Char(133);
  c.TaxCode = in.Text(134, 3);
  c.Contact = in.Text(137, 25);
  c.Salesperson = in.Text(162, 8);
  c.Dunning = in.Char(170);
  c.CreditLimit = in.Double(171);
  c.Unposted = in.Double(187);
  c.Balance = in.Double(195);
  // Stepping through the position table is needed because the dates are not adjacent; k = 1 reads
  // bytes 221-222, not 205-206.
  for (std::size_t k = 0; k < 4; ++k) c.Dates[k] = in.Int(kCustomerDatesAt[k]);
  c.PrintStatements = in.Char(315);
  c.PrintInvoices = in.Char(316);
  c.DiscountPercent = in.Double(453);
  return c;
}

std::string EncodeCustomer(const Customer& c) {
  // Only the named fields are replaced. Stretches such as 179-186 and 317-452 go back as they were
  // decoded, including the zero bytes NewInvoiceCustomer puts there.
  Writer out = Start(c.raw, kCustomerLength);
  out.Text(1, c.Id, 6);
  out.Text(7, c.Name, 25);
  for (std::size_t k = 0; k < 3; ++k) out.Text(32 + 25 * k, c.Address[k], 25);
  out.Text(107, c.Zip, 10);
  out.Text(117, c.Telephone, 12);
  out.Char(129, c.HasShipTos);
  out.Char(130, c.AccountType);
  out.Char(131, c.CustomerClass);
  out.Char(132, c.ServiceCharge);
  out.Char(133, c.TermsCode);
  out.Text(134, c.TaxCode, 3);
  out.Text(137, c.Contact, 25);
  out.Text(162, c.Salesperson, 8);
  out.Char(170, c.Dunning);
  out.Double(171, c.CreditLimit);
  out.Double(187, c.Unposted);
  out.Double(195, c.Balance);
  for (std::size_t k = 0; k < 4; ++k) out.Int(kCustomerDatesAt[k], c.Dates[k]);
  out.Char(315, c.PrintStatements);
  out.Char(316, c.PrintInvoices);
  out.Double(453, c.DiscountPercent);
  return out.Done();
}

Customer NewInvoiceCustomer(std::string_view id, std::string_view first_tax_code) {
  // The record is laid out as bytes first and then decoded, so that raw carries the zero bytes
  // into EncodeCustomer. Setting fields on a plain Customer would leave blanks in the positions
  // without a field.
  std::string record(kCustomerLength, ' ');
  // The range is inclusive and 1-based, hence p - 1. It covers the amounts, the dates and also 315
  // and 316, so PrintStatements and PrintInvoices become code 0 here, not the struct's default
  // 'Y'. Bytes 453-460, the discount percent, stay blank.
  for (std::size_t p = 171; p <= 452; ++p) record[p - 1] = '\0';
  Customer c = DecodeCustomer(record);
  // These assignments must follow the decoding, which has replaced the struct's defaults with what
  // the prepared bytes hold. Fields not set here keep the decoded value: Dunning, for one, is a
  // blank and not 'N'.
  c.Id = std::string(id);
  c.HasShipTos = 'N';
  c.AccountType = 'R';
  c.CustomerClass = 'A';
  c.ServiceCharge = '1';
  c.TermsCode = '1';
  c.TaxCode = first_tax_code.empty() ? std::string("001") : std::string(first_tax_code);
  // The zero bytes decoded as day number 0, which differs from kNoDate, so all four dates are set
  // explicitly.
  c.Dates = {kNewCustomerDate, kNewCustomerDate, kNewCustomerDate, kNewCustomerDate};
  return c;
}

// ---- Ship-to addresses ---------------------------------------------------------------

std::string ShipTo::Key() const { return Pad(CustomerId, 6) + Pad(ShipToId, 6); }

ShipTo DecodeShipTo(std::string_view record) {
  const Reader in(record);
  ShipTo s;
  s.raw = std::string(record);
  s.CustomerId = in.Text(1, 6);
  s.ShipToId = in.Text(7, 6);
  s.Name = in.Text(13, 25);
  for (std::size_t k = 0; k < 3; ++k) s.Address[k] = in.Text(38 + 25 * k, 25);
  s.Zip = in.Text(113, 10);
  s.Telephone = in.Text(123, 12);
  return s;
}

std::string EncodeShipTo(const ShipTo& s) {
  // The fields cover all 134 bytes without a gap, so for a decoded record every byte is written
  // from a field.
  Writer out = Start(s.raw, kShipToLength);
  out.Text(1, s.CustomerId, 6);
  out.Text(7, s.ShipToId, 6);
  out.Text(13, s.Name, 25);
  for (std::size_t k = 0; k < 3; ++k) out.Text(38 + 25 * k, s.Address[k], 25);
  out.Text(113, s.Zip, 10);
  out.Text(123, s.Telephone, 12);
  return out.Done();
}

// ---- Sales-tax codes ----------------------------------------------------------------

TaxCode DecodeTaxCode(std::string_view record) {
  const Reader in(record);
  TaxCode t;
  t.raw = std::string(record);
  t.Code = in.Text(1, 3);
  t.Status = in.Char(4);
  t.ExemptDefault = in.Char(5);
  t.FreightFlag = in.Char(6);
  for (std::size_t k = 0; k < kTaxLevels; ++k) {
    TaxLevel& level = t.Levels[k];
    // Any character other than 'Y' becomes false, and the character itself is then known only from
    // raw, which EncodeTaxCode looks at again.
    level.Brackets = in.Char(kLevels[k].flag) == 'Y';
    level.Description = in.Text(kLevels[k].description, 20);
    level.Rate = in.Single(kLevels[k].rate);
    // The first level has no maximum in the record, so its position 0 must not reach the reader;
    // 0.0 means no maximum.
    level.Maximum = kLevels[k].maximum != 0 ? in.Double(kLevels[k].maximum) : 0.0;
    for (std::size_t b = 0; b < kBracketLimits; ++b) level.Limits[b] = in.Int(kLevels[k].limits + 2 * b);
  }
  return t;
}

// The result is the index of the first limit that is at least cents, so the limits must ascend.
// With limits 10, 30, 50 and then 0, 10 cents gives 0, 11 gives 1, 30 gives 1 and 50 gives 2.
int BracketCents(const TaxLevel& level, int cents) {
  std::size_t i = 0;  // the table's limit i + 1
  while (i < kBracketLimits && level.Limits[i] > 0 && level.Limits[i] < cents) ++i;
  // All eleven limits are in use and cents is above the last one; the index is held at 10 so that
  // it stays inside the table.
  if (i == kBracketLimits) {
    i = kBracketLimits - 1;
  } else if (level.Limits[i] == 0 && i > 0) {
    // The scan ran onto the 0 that ends the table, so it steps back to the last real limit: 51
    // cents with limits 10, 30, 50 stops at index 3 and gives 2. An empty table stops at index 0
    // and gives 0 without stepping back.
    --i;
  }
  return static_cast<int>(i);
}

std::string EncodeTaxCode(const TaxCode& t) {
  Writer out = Start(t.raw, kTaxCodeLength);
  out.Text(1, t.Code, 3);
  out.Char(4, t.Status);
  out.Char(5, t.ExemptDefault);
  out.Char(6, t.FreightFlag);
  for (std::size_t k = 0; k < kTaxLevels; ++k) {
    const TaxLevel& level = t.Levels[k];
    // A flag other than "Y" as read stays as it was.
    if (level.Brackets) {
      out.Char(kLevels[k].flag, 'Y');
    } else if (Reader(t.raw).Char(kLevels[k].flag) == 'Y') {
      // The flag is written only when a 'Y' in the record has been switched off. A blank or other
      // character stays, which also means that a tax code built from nothing keeps blank flags for
      // levels without brackets.
      out.Char(kLevels[k].flag, 'N');
    }
    out.Text(kLevels[k].description, level.Description, 20);
    out.Single(kLevels[k].rate, level.Rate);
    // A Maximum set on the first level is not stored, because the record has no place for it.
    if (kLevels[k].maximum != 0) out.Double(kLevels[k].maximum, level.Maximum);
    for (std::size_t b = 0; b < kBracketLimits; ++b) out.Int(kLevels[k].limits + 2 * b, level.Limits[b]);
  }
  return out.Done();
}

// ---- G/L distribution codes ------------------------------------------------------------

std::string Distribution::Key() const { return Pad(TransactionType, 2) + ProductCode; }

Distribution DecodeDistribution(std::string_view record) {
  const Reader in(record);
  Distribution d;
  d.raw = std::string(record);
  d.TransactionType = in.Text(1, 2);
  d.ProductCode = in.Char(3);
  d.Description = in.Text(4, 20);
  d.Account1 = in.Text(24, 6);
  d.Account2 = in.Text(30, 6);
  return d;
}

std::string EncodeDistribution(const Distribution& d) {
  // Bytes 36-38 have no field and come from d.raw.
  Writer out = Start(d.raw, kDistributionLength);
  out.Text(1, d.TransactionType, 2);
  out.Char(3, d.ProductCode);
  out.Text(4, d.Description, 20);
  out.Text(24, d.Account1, 6);
  out.Text(30, d.Account2, 6);
  return out.Done();
}

// ---- A/R transactions -----------------------------------------------------------------

std::string ARTransaction::Key1() const {
  // The widths 6, 6, 2 and 4 match bytes 1-18 of the record in order. ACME, 001040, 01 and 0001
  // give "ACME  001040010001"; without the padding the parts would shift and the key would not
  // match the stored bytes.
  return Pad(CustomerId, 6) + Pad(InvoiceNumber, 6) + Pad(KeyRest, 2) + Pad(Number, 4);
}

ARTransaction DecodeARTransaction(std::string_view record) {
  const Reader in(record);
  ARTransaction t;
  t.raw = std::string(record);
  t.CustomerId = in.Text(1, 6);
  t.InvoiceNumber = in.Text(7, 6);
  t.KeyRest = in.Text(13, 2);
  t.Number = in.Text(15, 4);
  t.Sequence = in.Int(22);
  t.Amount = in.Double(30);
  t.Reference = in.Text(38, 10);
  t.Flag = in.Char(56);
  return t;
}

std::string EncodeARTransaction(const ARTransaction& t) {
  Writer out = Start(t.raw, kARTransactionLength);
  out.Text(1, t.CustomerId, 6);
  out.Text(7, t.InvoiceNumber, 6);
  out.Text(13, t.KeyRest, 2);
  out.Text(15, t.Number, 4);
  out.Int(22, t.Sequence);
  out.Double(30, t.Amount);
  out.Text(38, t.Reference, 10);
  out.Char(56, t.Flag);
  return out.Done();
}

// ---- Invoice headers -------------------------------------------------------------------

std::string InvoiceHeader::Key1() const { return Flag + Pad(Number, 6); }
// The number is not part of this key, so several invoices of one customer share it. Customer ACME
// with flag C gives "CACME  ".
std::string InvoiceHeader::Key2() const { return Flag + Pad(CustomerId, 6); }
// The customer comes before the number here, although the record holds the number first, so this
// key is not one stretch of the record. Flag C, ACME and 001040 give "CACME  001040".
std::string InvoiceHeader::RepeatingKey1() const { return Flag + Pad(CustomerId, 6) + Pad(Number, 6); }

InvoiceHeader DecodeInvoiceHeader(std::string_view record) {
  const Reader in(record);
  InvoiceHeader h;
  h.raw = std::string(record);
  h.Flag = in.Char(1);
  h.Number = in.Text(2, 6);
  h.DocumentType = in.Char(8);
  h.Printed = in.Char(9);
  h.InvoiceDate = in.Int(10);
  h.CustomerId = in.Text(12, 6);
  h.SoldToName = in.Text(18, 25);
  for (std::size_t k = 0; k < 3; ++k) h.SoldToAddress[k] = in.Text(43 + 25 * k, 25);
  h.SoldToZip = in.Text(118, 10);
  h.ShipToName = in.Text(128, 25);
  for (std::size_t k = 0; k < 3; ++k) h.ShipToAddress[k] = in.Text(153 + 25 * k, 25);
  h.ShipToZip = in.Text(228, 10);
  h.PONumber = in.Text(238, 14);
  h.PODate = in.Int(252);
  h.ShipDate = in.Int(254);
  h.ShippedVia = in.Text(256, 28);
  h.Salesman = in.Text(284, 8);
  h.TermsCode = in.Char(292);
  h.JobOrder = in.Text(293, 6);
  h.TaxCode = in.Text(299, 3);
  h.Taxable = in.Double(302);
  h.Exempt = in.Double(310);
  h.Payments = in.Double(318);
  h.Net = in.Double(326);
  h.Total = in.Double(334);
  h.Status = in.Char(342);
  h.Field343 = in.Text(343, 6);
  h.Frequency = in.Char(349);
  h.Periods = in.Int(350);
  h.BeginningDate = in.Int(352);
  h.LastInvoiceDate = in.Int(354);
  return h;
}

std::string EncodeInvoiceHeader(const InvoiceHeader& h) {
  // The fields fill all 355 bytes without a gap, so widening one moves every position after it,
  // here and in DecodeInvoiceHeader.
  Writer out = Start(h.raw, kInvoiceHeaderLength);
  out.Char(1, h.Flag);
  out.Text(2, h.Number, 6);
  out.Char(8, h.DocumentType);
  out.Char(9, h.Printed);
  out.Int(10, h.InvoiceDate);
  out.Text(12, h.CustomerId, 6);
  out.Text(18, h.SoldToName, 25);
  for (std::size_t k = 0; k < 3; ++k) out.Text(43 + 25 * k, h.SoldToAddress[k], 25);
  out.Text(118, h.SoldToZip, 10);
  out.Text(128, h.ShipToName, 25);
  for (std::size_t k = 0; k < 3; ++k) out.Text(153 + 25 * k, h.ShipToAddress[k], 25);
  out.Text(228, h.ShipToZip, 10);
  out.Text(238, h.PONumber, 14);
  out.Int(252, h.PODate);
  out.Int(254, h.ShipDate);
  out.Text(256, h.ShippedVia, 28);
  out.Text(284, h.Salesman, 8);
  out.Char(292, h.TermsCode);
  out.Text(293, h.JobOrder, 6);
  out.Text(299, h.TaxCode, 3);
  out.Double(302, h.Taxable);
  out.Double(310, h.Exempt);
  out.Double(318, h.Payments);
  out.Double(326, h.Net);
  out.Double(334, h.Total);
  out.Char(342, h.Status);
  out.Text(343, h.Field343, 6);
  out.Char(349, h.Frequency);
  out.Int(350, h.Periods);
  out.Int(352, h.BeginningDate);
  out.Int(354, h.LastInvoiceDate);
  return out.Done();
}

// ---- Invoice details -------------------------------------------------------------------

std::string InvoiceDetail::Key1() const { return Flag + Pad(Number, 6); }
// A string is built for whatever line type the detail has, so callers must ask HasItemKey first.
// The flag is not included, and the three parts make 26 bytes: 19, 1 and 6.
std::string InvoiceDetail::Key2() const { return Pad(Item, 19) + ProductCode + Pad(Number, 6); }
// This has the same parts as the header's repeating key, so all lines of a repeating invoice share
// one key with their header.
std::string InvoiceDetail::RepeatingKey1() const { return Flag + Pad(CustomerId, 6) + Pad(Number, 6); }

bool InvoiceDetail::HasItemKey() const {
  // An empty or one-letter type has no item key.
  if (LineType.size() != 2) return false;
  // Entries are two letters and a comma, so steps of 3 land on the start of each type. Searching
  // the list as plain text would also accept "A,", which straddles two entries. The last start is
  // 15, where 15 + 2 equals the list's length of 17.
  for (std::size_t at = 0; at + 2 <= kItemKeyLineTypes.size(); at += 3) {
    if (kItemKeyLineTypes.substr(at, 2) == LineType) return true;
  }
  return false;
}

InvoiceDetail DecodeInvoiceDetail(std::string_view record) {
  const Reader in(record);
  InvoiceDetail d;
  d.raw = std::string(record);
  d.Flag = in.Char(1);
  d.Number = in.Text(2, 6);
  d.DocumentType = in.Char(8);
  d.LineMark = in.Char(9);
  d.LineType = in.Text(10, 2);
  d.Item = in.Text(12, 19);
  d.Description = in.Text(31, 160);
  d.ProductCode = in.Char(191);
  d.Unit = in.Text(192, 4);
  d.QuantityOrdered = in.Double(196);
  d.QuantityShipped = in.Double(204);
  d.UnitCost = in.Double(212);
  d.PriceCode = in.Char(220);
  d.UnitPrice = in.Double(221);
  d.Amount = in.Double(229);
  d.Account1 = in.Text(237, 6);
  d.Account2 = in.Text(243, 6);
  d.DiscountPercent = in.Double(249);
  d.TaxFlag = in.Char(257);
  d.SerialNumber = in.Text(258, 25);
  d.CustomerId = in.Text(283, 6);
  return d;
}

std::string EncodeInvoiceDetail(const InvoiceDetail& d) {
  // As in the header, the fields cover the whole record, here 288 bytes, with no gap between them.
  Writer out = Start(d.raw, kInvoiceDetailLength);
  out.Char(1, d.Flag);
  out.Text(2, d.Number, 6);
  out.Char(8, d.DocumentType);
  out.Char(9, d.LineMark);
  out.Text(10, d.LineType, 2);
  out.Text(12, d.Item, 19);
  out.Text(31, d.Description, 160);
  out.Char(191, d.ProductCode);
  out.Text(192, d.Unit, 4);
  out.Double(196, d.QuantityOrdered);
  out.Double(204, d.QuantityShipped);
  out.Double(212, d.UnitCost);
  out.Char(220, d.PriceCode);
  out.Double(221, d.UnitPrice);
  out.Double(229, d.Amount);
  out.Text(237, d.Account1, 6);
  out.Text(243, d.Account2, 6);
  out.Double(249, d.DiscountPercent);
  out.Char(257, d.TaxFlag);
  out.Text(258, d.SerialNumber, 25);
  out.Text(283, d.CustomerId, 6);
  return out.Done();
}

// ---- Supplemental customers ---------------------------------------------------------------

SupplementalCustomer DecodeSupplementalCustomer(std::string_view record) {
  SupplementalCustomer s;
  // Only the ID is decoded; the other 134 bytes exist in the struct solely as part of raw.
  s.raw = std::string(record);
  s.CustomerId = Reader(record).Text(1, 6);
  return s;
}

std::string EncodeSupplementalCustomer(const SupplementalCustomer& s) {
  // Clearing s.raw before this call would blank everything after the customer ID.
  Writer out = Start(s.raw, kSupplementalCustomerLength);
  out.Text(1, s.CustomerId, 6);
  return out.Done();
}

}  // namespace invoicing
