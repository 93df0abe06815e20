/*
 * Makes the receivables and invoicing files of one demo company: options, customers, tax codes,
 * account distributions, open items, invoices to print and repeating invoices. Each group of
 * records is built in memory from small tables, passed through the invoicing encoders and paired
 * with its keys, and then the files are written one after another until one fails. The tables lean
 * on each other: customer IDs, tax codes, invoice numbers and balances recur from one to the next,
 * so a change in one often needs a matching change elsewhere. A company without the receivables
 * module is passed over as a success.
 */
#include "tools/demo/demo_invoicing.h"

#include <cstring>
#include <vector>

#include "invoicing/si_records.h"
#include "invoicing/sicomm2.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "shared/in_records.h"
#include "shared/suite_conventions.h"

namespace demo {

namespace {

using invoicing::AROptions;
using invoicing::ARTransaction;
using invoicing::Customer;
using invoicing::Distribution;
using invoicing::ShipTo;
using invoicing::TaxCode;

// Goes both into the options record and into the file names, as in AR01CUST.D01, so the options
// name the same set of files that BuildInvoicingDemo writes.
constexpr const char* kGeneration = "01";

std::string Path(const DemoCompany& c, int module) {
  return std::string("C:\\CO") + c.code + "\\" + std::string(shared::ModuleCodeOf(module)) + "\\";
}

bool Write(runtime::RunTimeShareBlock& rt, const std::string& name, const std::vector<DemoRecord>& records,
           std::string* error) {
  std::string what;
  if (WriteDemoRecords(rt, name, records, &what)) return true;
  *error = what + ": status " + std::to_string(rt.StatusWord) + " " + runtime::LastFileProblem(rt);
  return false;
}

// A text that does not parse becomes kNoDate instead of an error, so a mistyped date in the tables
// does not stop the build.
std::int16_t Day(const char* mmddyy) { return runtime::DateFromText(mmddyy).value_or(runtime::kNoDate); }

AROptions Options() {
  AROptions o;
  o.Generation = kGeneration;
  o.ServiceChargeRates = {1.5F, 1.0F, 0.75F, 0.0F};
  // The four terms arrays run in parallel: the second entry, 2/10 NET 30, has 2 percent, 10 days
  // and 30 days at the same index.
  o.TermsDescriptions = {"NET 30", "2/10 NET 30", "NET 10", "DUE ON REC", "1/15 NET 45"};
  o.TermsPercents = {0.0F, 2.0F, 0.0F, 0.0F, 1.0F};
  o.TermsDays1 = {0, 10, 0, 0, 15};
  o.TermsDays2 = {30, 30, 10, 1, 30};
  o.AutomaticNumbers = 'Y';
  // This number is already taken by NOPRNT's open item in Transactions, and the one after it by
  // the void invoice 001041. Those cases depend on the value, so move all three together.
  o.NextNumber = "001040";
  o.RangeLast = "001999";
  o.RangeRestart = "001000";
  o.Interfaced = 'Y';
  o.CreditCheck = 'Y';
  o.Print238 = 'Y';
  o.Print239 = 'Y';  // plain paper: labels, box and headings printed
  o.MenuReturn = 'N';  // the invoicing menu after every task
  o.WideCustomerList = 'Y';
  return o;
}

struct DemoCustomer {
  const char* id;
  const char* name;
  const char* street;
  const char* city;
  const char* zip;
  char ship_tos, type, print_invoices;
  const char* tax;
  double limit, balance;
};
// ACME must stay first: CustomerOf falls back on it and the void invoice takes its name from it.
// The tax codes must exist in TaxCodes. ACME's balance of 1250 is its 1500.00 invoice less the
// 250.00 payment in Transactions. NEARLM has 100 left under its limit of 5000, so the 250.00 of
// template OVER01 takes it over.
constexpr DemoCustomer kCustomers[] = {
    {"ACME", "ACME SUPPLY CO.", "12 Industrial Way", "SPRINGFIELD, IL", "62702", 'Y', 'R', 'Y', "001", 10000, 1250},
    {"BALFWD", "BRIGHTON HARDWARE", "400 Elm Street", "DECATUR, IL", "62521", 'N', 'B', 'Y', "BRK", 0, 310},
    {"CASH", "CASH CUSTOMER", "", "", "", 'N', 'T', 'Y', "001", 0, 0},
    {"NEARLM", "NORTHSIDE GARAGE", "9 Lake Road", "PEORIA, IL", "61602", 'N', 'R', 'Y', "CNT", 5000, 4900},
    {"NOPRNT", "SMITH & JONES", "77 Market Square", "CHAMPAIGN, IL", "61820", 'N', 'R', 'N', "001", 2500, 0},
};

std::vector<DemoRecord> Customers() {
  std::vector<DemoRecord> out;
  for (const DemoCustomer& d : kCustomers) {
    Customer c = invoicing::NewInvoiceCustomer(d.id, d.tax);
    c.Name = d.name;
    c.Address = {d.street, "", d.city};
    c.Zip = d.zip;
    c.Telephone = "(217) 555-01" + std::to_string(10 + out.size());
    c.HasShipTos = d.ship_tos;
    c.AccountType = d.type;
    c.TermsCode = '2';
    c.Contact = "ACCOUNTS PAYABLE";
    c.Salesperson = "JAN";
    c.Dunning = 'Y';
    c.CreditLimit = d.limit;
    c.Balance = d.balance;
    c.Dates = {Day("01/02/26"), Day("01/02/26"), Day("01/02/26"), Day("01/02/26")};
    c.PrintStatements = 'Y';
    c.PrintInvoices = d.print_invoices;
    const std::string record = invoicing::EncodeCustomer(c);
    // Keys are cut from the encoded record, so they carry its padding exactly: key 1 is the first
    // six characters, key 2 the single one at offset 130, key 3 the ten after the ID. A change of
    // the record layout has to be followed here.
    out.push_back({record, {record.substr(0, 6), record.substr(130, 1), record.substr(6, 10)}});
  }
  return out;
}

std::vector<DemoRecord> ShipTos() {
  const struct {
    const char* id;
    const char* name;
    const char* street;
    const char* city;
  } kShipTos[] = {{"ACME", "ACME SUPPLY - HEAD OFFICE", "12 Industrial Way", "SPRINGFIELD, IL"},
                  {"WEST", "ACME SUPPLY - WEST DEPOT", "880 Route 66", "JACKSONVILLE, IL"}};
  std::vector<DemoRecord> out;
  for (const auto& d : kShipTos) {
    ShipTo s;
    // Both addresses belong to ACME, the one customer whose ship_tos flag is 'Y'; the flag and
    // this table must agree.
    s.CustomerId = "ACME";
    s.ShipToId = d.id;
    s.Name = d.name;
    s.Address = {d.street, "", d.city};
    s.Zip = "62702";
    s.Telephone = "(217) 555-0199";
    const std::string record = invoicing::EncodeShipTo(s);
    out.push_back({record, {s.Key()}});
  }
  return out;
}

std::vector<DemoRecord> TaxCodes() {
  std::vector<DemoRecord> out;
  auto add = [&out](TaxCode t) {
    const std::string record = invoicing::EncodeTaxCode(t);
    out.push_back({record, {record.substr(0, 3)}});
  };
  // The other codes start as copies of this one, so they keep its first level, description and 6%
  // rate included, wherever they do not set it anew.
  TaxCode plain;
  plain.Code = "001";
  plain.Levels[0].Description = "ILLINOIS STATE TAX";
  plain.Levels[0].Rate = 6.0F;
  add(plain);
  // Cents brackets for 6%: 0-10 cents no tax, 11-25 one cent, ... 92 and
  // above six cents.
  TaxCode brackets = plain;
  brackets.Code = "BRK";
  brackets.Levels[0].Brackets = true;
  // Entry i is the highest number of cents that still bears i cents of tax: 50 cents lies above 42
  // and not above 58, the fourth entry, and so bears three cents. The zeros only fill up the
  // array.
  brackets.Levels[0].Limits = {10, 25, 42, 58, 75, 91, 0, 0, 0, 0, 0};
  add(brackets);
  TaxCode county = plain;
  // The one code with three levels: 6% from the copy, 1% and 0.5%, or 7.5% together, with a
  // Maximum on the second level alone.
  county.Code = "CNT";
  county.Levels[1].Description = "PEORIA COUNTY TAX";
  county.Levels[1].Rate = 1.0F;
  county.Levels[1].Maximum = 1000.0;
  county.Levels[2].Description = "PEORIA CITY TAX";
  county.Levels[2].Rate = 0.5F;
  add(county);
  TaxCode old = plain;
  // No customer in kCustomers uses this code; its status 'D' and 5% rate set it apart from the
  // code it is copied from.
  old.Code = "OLD";
  old.Status = 'D';
  old.Levels[0].Rate = 5.0F;
  add(old);
  return out;
}

std::vector<DemoRecord> Distributions() {
  // The key is a two-letter transaction type and a product code, blank where the type has none. A
  // return names the accounts of its sale the other way round: SA1 has 120000 then 400100, RE1 has
  // 400100 then 120000. The six-digit accounts fit the account length of 6 in the company record.
  const struct {
    const char* key;
    const char* description;
    const char* first;
    const char* second;
  } kRecords[] = {
      {"AD ", "ADJUSTMENTS", "400900", "120000"},   {"CI ", "CITY SALES TAX", "120000", "230300"},
      {"CO ", "COUNTY SALES TAX", "120000", "230200"}, {"CR ", "CREDITS", "400800", "120000"},
      {"FR ", "FREIGHT", "120000", "410000"},       {"MC ", "MISC. CREDITS", "400700", "120000"},
      {"MD ", "MISC. CHARGES", "120000", "400600"},  {"PA ", "PAYMENTS", "100000", "120000"},
      {"RE1", "RETURNS - HARDWARE", "400100", "120000"}, {"RE2", "RETURNS - TOOLS", "400200", "120000"},
      {"RN1", "RETURNS NON-STOCK", "400300", "120000"}, {"RS1", "RETURNS - SERVICE", "400400", "120000"},
      {"SA1", "SALES - HARDWARE", "120000", "400100"}, {"SA2", "SALES - TOOLS", "120000", "400200"},
      {"SC ", "SERVICE CHARGES", "120000", "420000"}, {"SN1", "SALES NON-STOCK", "120000", "400300"},
      {"SS1", "SALES - SERVICE", "120000", "400400"}, {"ST ", "STATE SALES TAX", "120000", "230100"},
  };
  std::vector<DemoRecord> out;
  for (const auto& r : kRecords) {
    Distribution d;
    d.TransactionType = std::string(r.key, 2);
    d.ProductCode = r.key[2];
    d.Description = r.description;
    d.Account1 = r.first;
    d.Account2 = r.second;
    out.push_back({invoicing::EncodeDistribution(d), {d.Key()}});
  }
  return out;
}

// Invoice 001020 of ACME with its payment (the invoice's history), an
// open invoice of NEARLM, and one of NOPRNT under the next invoice number.
std::vector<DemoRecord> Transactions() {
  const struct {
    const char* customer;
    const char* invoice;
    const char* rest;
    std::int16_t sequence;
    double amount;
    const char* reference;
    char flag;
  } kRecords[] = {
      {"ACME", "001020", "010001", 1, 1500.00, "INVOICE", ' '},
      {"ACME", "001020", "020001", 2, -250.00, "CHECK 4411", 'C'},
      {"NEARLM", "001031", "010001", 1, 4900.00, "INVOICE", ' '},
      // An invoice entered in A/R under the number invoice entry hands out
      // next, not yet paid: a new invoice of this customer is questioned.
      {"NOPRNT", "001040", "010001", 1, 320.00, "INVOICE", ' '},
  };
  std::vector<DemoRecord> out;
  for (const auto& r : kRecords) {
    ARTransaction t;
    t.CustomerId = r.customer;
    t.InvoiceNumber = r.invoice;
    // The six characters of rest are two fields run together: "010001" becomes KeyRest "01" and
    // Number "0001".
    t.KeyRest = std::string(r.rest, 2);
    t.Number = std::string(r.rest + 2);
    t.Sequence = r.sequence;
    t.Amount = r.amount;
    t.Reference = r.reference;
    t.Flag = r.flag;
    const std::string record = invoicing::EncodeARTransaction(t);
    // Key 2 moves the four characters at offset 14 in front of the first fourteen, so the same
    // record is also found in the order of those four.
    out.push_back({record, {t.Key1(), record.substr(14, 4) + record.substr(0, 14)}});
  }
  return out;
}

// One record per customer, with nothing but the ID set, under the same six-character key as in the
// customer file.
std::vector<DemoRecord> SupplementalCustomers() {
  std::vector<DemoRecord> out;
  for (const DemoCustomer& d : kCustomers) {
    invoicing::SupplementalCustomer s;
    s.CustomerId = d.id;
    const std::string record = invoicing::EncodeSupplementalCustomer(s);
    out.push_back({record, {record.substr(0, 6)}});
  }
  return out;
}

// ---- Invoice printing: the format records, the message and invoices to print ----

// The first format record of a format: every switch on (the title of the
// custom format too), a box of "*", the labels of plain paper.
std::string FormatRecord1(const char* key) {
  invoicing::InvoiceFormatRecord1 f = invoicing::DecodeFormatRecord1("");
  f.Key = key;
  // The order matters: all flags are switched on first, then the unused one is put back to 0.
  f.Flags.fill(-1);
  f.Flags[invoicing::fmt::kUnused] = 0;
  f.BoxCharacter = '*';
  f.InvoiceNumberLabel = "Invoice Number:";
  f.DateLabel = "Invoice Date:";
  f.PageLabel = "Page:";
  f.SoldToLabel = {"Sold", "  To:"};
  f.ShipToLabel = {"Ship", "  To:"};
  f.ShipViaLabel = "Ship Via:";
  f.ShipDateLabel = "Ship Date:";
  return invoicing::EncodeFormatRecord1(f);
}

// The second: the custom format ("I3") places item IDs, descriptions, serial
// numbers, discount and backorder lines and comments, and has the floating
// footer; the others keep the totals at the foot of the page.
std::string FormatRecord2(const char* key) {
  // Compared as a string_view because == on two char pointers would compare addresses, not text.
  const bool custom = std::string_view(key) == "I3";
  invoicing::InvoiceFormatRecord2 f = invoicing::DecodeFormatRecord2("");
  f.Key = key;
  f.DueDateLabel = "Due Date:";
  f.TermsLabel = "Terms:";
  f.CustomerIdLabel = "Customer ID:";
  f.PONumberLabel = "P.O. Number:";
  f.PODateLabel = "P.O. Date:";
  f.JobOrderLabel = "Job/Order:";
  f.SalesmanLabel = "Salesman:";
  f.Headings = {"Item", "  Ordered", "   Shipped", "Unit", " Unit Price", "      Amount", "Tx"};
  f.NetLabel = "Net Amount:";
  f.TaxLabel = "Sales Tax:";
  f.PaymentsLabel = "Payments:";
  f.TotalLabel = "Total Due:";
  f.PriceDecimals = 2;
  // Only I3 gets the columns and the floating footer; the other keys keep what the decoder gave
  // for these fields.
  if (custom) {
    f.FloatingFooter = 1;
    f.DescriptionColumn = 20;
    f.DiscountColumn = 20;
    f.SerialColumn = 20;
    f.BackorderColumn = 20;
    f.CommentColumn = 3;
  }
  return invoicing::EncodeFormatRecord2(f);
}

std::vector<DemoRecord> OptionsRecords() {
  std::vector<std::string> records = {invoicing::EncodeAROptions(Options())};
  // A format is a pair of records, the even key holding the first and the odd key the second, so
  // I2 and I3 together are the custom format. They share one file with the options and the
  // message, told apart by the two-character key cut off below.
  for (const char* key : {"I0", "I2", "I4"}) records.push_back(FormatRecord1(key));
  for (const char* key : {"I1", "I3", "I5"}) records.push_back(FormatRecord2(key));
  invoicing::InvoiceMessageRecord m = invoicing::DecodeMessageRecord("M1");
  m.Lines = {"Thank you for your business.", "", "", "Payment by the due date, please."};
  records.push_back(invoicing::EncodeMessageRecord(m));
  std::vector<DemoRecord> out;
  for (const std::string& r : records) out.push_back({r, {r.substr(0, 2)}});
  return out;
}

// Does not return null: an unknown ID gives the first customer, so callers use the result without
// a test, and a misspelt ID shows up as ACME's address and tax code.
const DemoCustomer* CustomerOf(std::string_view id) {
  for (const DemoCustomer& d : kCustomers) {
    if (std::string_view(d.id) == id) return &d;
  }
  return &kCustomers[0];
}

// A header sold and shipped to the customer's own address.
void SoldAndShipTo(invoicing::InvoiceHeader& h, const DemoCustomer& c) {
  h.SoldToName = c.name;
  h.SoldToAddress = {c.street, "", c.city};
  h.SoldToZip = c.zip;
  h.ShipToName = c.name;
  h.ShipToAddress = {c.street, "", c.city};
  h.ShipToZip = c.zip;
}

// The amount is given, not computed, and in the item lines follows the quantity shipped: 12 boxes
// ordered and 8 shipped at 6.50 make 52. A return is negative. The item is a complete item key in
// DemoInvoices, but in DemoTemplates a three-letter prefix, a blank and the rest.
struct DemoLine {
  const char* type;
  const char* item;
  const char* text;
  double ordered, shipped, price, amount;
};

// Current invoices saved but not yet printed: a standard invoice, a credit
// memo, a backorder, a void one, one of two pages, one for the customer who
// wants no printed invoices, one with day-of-month terms (code 5).
void DemoInvoices(std::vector<DemoRecord>& headers, std::vector<DemoRecord>& details) {
  const DemoLine widget = {"SA", "PWIDGET-100", "WIDGET, STEEL 4 IN", 10, 10, 4.25, 42.5};
  const DemoLine bolts = {"SA", "PBOLT-220", "BOLTS, BOX OF 50", 12, 8, 6.5, 52};
  const DemoLine labour = {"SS", "SSERVICE", "INSTALLATION LABOUR", 0, 2, 35, 70};
  const DemoLine freight = {"FR", "", "FREIGHT", 0, 0, 0, 9.75};
  const DemoLine returned = {"RE", "PWIDGET-100", "RETURNED WIDGETS", 0, 2, 4.25, -8.5};
  struct Invoice {
    const char* number;
    char type;
    char status;
    const char* customer;
    char terms;
    std::vector<DemoLine> lines;
  };
  std::vector<DemoLine> long_lines;
  // Sixteen lines, widgets at even positions and bolts at odd ones, carry invoice 001005 onto a
  // second page; they come to 8 x 42.50 + 8 x 52 = 756.
  for (int i = 0; i < 16; ++i) long_lines.push_back(i % 2 ? bolts : widget);
  const Invoice invoices[] = {
      {"001001", 'I', 'A', "ACME", '1', {widget, bolts, labour, freight}},
      {"001002", 'C', 'A', "ACME", '1', {returned}},
      {"001003", 'B', 'A', "BALFWD", '1', {{"SA", "PBOLT-220", "BOLTS, BOX OF 50", 20, 0, 6.5, 0}}},
      {"001004", 'I', 'V', "ACME", '1', {widget}},
      {"001005", 'I', 'A', "NEARLM", '3', long_lines},
      {"001006", 'I', 'A', "NOPRNT", '1', {widget, freight}},
      {"001007", 'I', 'A', "BALFWD", '5', {bolts, labour}},
  };
  for (const Invoice& v : invoices) {
    const DemoCustomer* c = CustomerOf(v.customer);
    invoicing::InvoiceHeader h = invoicing::DecodeInvoiceHeader("");
    h.Flag = 'C';
    h.Number = v.number;
    h.DocumentType = v.type;
    // Marks the invoice as still to be printed, even the void one; the void invoice 001041 further
    // down has 'Y' instead.
    h.Printed = 'N';
    h.InvoiceDate = Day("03/10/26");
    h.CustomerId = v.customer;
    SoldAndShipTo(h, *c);
    h.PONumber = std::string("PO-") + v.number;
    h.PODate = Day("03/05/26");
    h.ShipDate = Day("03/09/26");
    h.ShippedVia = "UPS GROUND";
    h.Salesman = "JAN";
    h.TermsCode = v.terms;
    h.JobOrder = "";
    h.TaxCode = c->tax;
    h.Status = v.status;
    double net = 0;
    for (const DemoLine& l : v.lines) {
      invoicing::InvoiceDetail d = invoicing::DecodeInvoiceDetail("");
      d.Flag = 'C';
      d.Number = v.number;
      d.DocumentType = v.type;
      d.LineMark = 'L';
      d.LineType = l.type;
      d.Item = l.item;
      d.Description = l.text;
      d.ProductCode = ' ';
      d.Unit = *l.item != '\0' ? "EA" : "";
      d.QuantityOrdered = l.ordered;
      d.QuantityShipped = l.shipped;
      d.UnitPrice = l.price;
      d.Amount = l.amount;
      d.TaxFlag = 'T';
      d.CustomerId = v.customer;
      net += l.amount;
      const std::string r = invoicing::EncodeInvoiceDetail(d);
      // A line without an item, such as freight, gets an empty second key, and WriteDemoRecords
      // then makes no entry for it under key 2.
      details.push_back({r, {d.Key1(), d.HasItemKey() ? d.Key2() : std::string()}});
    }
    // Set after the loop, once all lines are summed: 001001 comes to 42.50 + 52 + 70 + 9.75 =
    // 174.25, and the backorder 001003 to 0 because nothing was shipped.
    h.Net = net;
    h.Total = net;
    const std::string r = invoicing::EncodeInvoiceHeader(h);
    headers.push_back({r, {h.Key1(), h.Key2()}});
  }
}

// The void invoice 001041: the next number of the options (001040) lies
// just below it, so processing repeating invoices skips it.
void VoidInvoiceAboveTheNextNumber(std::vector<DemoRecord>& headers) {
  // Goes into the same list, and so the same file, as the invoices to print, but has no detail
  // lines and no amounts of its own.
  invoicing::InvoiceHeader h = invoicing::DecodeInvoiceHeader("");
  h.Flag = 'C';
  h.Number = "001041";
  h.Printed = 'Y';
  h.InvoiceDate = Day("03/12/26");
  h.CustomerId = "ACME";
  h.SoldToName = kCustomers[0].name;
  h.TaxCode = "001";
  h.Status = 'V';
  const std::string r = invoicing::EncodeInvoiceHeader(h);
  headers.push_back({r, {h.Key1(), h.Key2()}});
}

// Repeating invoices (templates) for the processing on 03/15/26: a monthly
// one and a weekly one due that day, one with no periods left, one
// inactive, one never invoiced whose sale orders more bulbs than are
// available, one whose item is not in inventory, one that takes its
// customer over the credit limit, and a monthly one not yet due again.
void DemoTemplates(std::vector<DemoRecord>& headers, std::vector<DemoRecord>& details) {
  const DemoLine hammers = {"SA", "HDW HAMMER-16OZ", "CLAW HAMMER 16 OZ", 2, 2, 14.95, 29.9};
  const DemoLine tape = {"SA", "HDW TAPE-25FT", "TAPE MEASURE 25 FT", 1, 1, 11.5, 11.5};
  const DemoLine labour = {"SS", "HDW INSTALL-LABOR", "INSTALLATION LABOR", 1, 1, 55, 55};
  const DemoLine bulbs = {"SA", "ELE BULB-60W", "LED BULB 60 W", 10, 10, 4.99, 49.9};
  const DemoLine missing = {"SA", "HDW SCREWDRIVER", "SCREWDRIVER SET", 5, 5, 3, 15};
  const DemoLine service = {"MD", "", "MONTHLY SERVICE CONTRACT", 0, 0, 0, 250};
  struct Template {
    const char* id;
    const char* customer;
    char frequency;
    std::int16_t periods;
    char status;
    const char* begins;
    const char* last_date;  // "" never invoiced
    const char* last_number;
    std::vector<DemoLine> lines;
  };
  // The dates are set around 03/15/26. MON001 was last invoiced on 02/15 and is due a month later,
  // WEEK01 on 03/08 and is due after seven days, while LATE01, last done on 03/01, waits until
  // 04/01. DONE01 has 0 periods left and HOLD01 has status 'I'. The last numbers 001020 and 001031
  // are open items in Transactions, and 001007 is an invoice of DemoInvoices.
  const Template templates[] = {
      {"MON001", "ACME", 'M', 10, 'A', "01/15/26", "02/15/26", "001020", {hammers, service}},
      {"WEEK01", "BALFWD", 'W', 52, 'A', "01/04/26", "03/08/26", "001007", {tape, labour}},
      {"DONE01", "ACME", 'M', 0, 'A', "10/15/25", "01/15/26", "001010", {hammers}},
      {"HOLD01", "ACME", 'Q', 4, 'I', "01/01/26", "", "", {tape}},
      {"BULB01", "NOPRNT", 'M', 3, 'A', "03/01/26", "", "", {bulbs}},
      {"GONE01", "ACME", 'Q', 2, 'A', "03/01/26", "", "", {missing, tape}},
      {"OVER01", "NEARLM", 'M', 6, 'A', "02/01/26", "", "", {service}},
      {"LATE01", "ACME", 'M', 5, 'A', "01/01/26", "03/01/26", "001031", {tape}},
  };
  for (const Template& v : templates) {
    const DemoCustomer* c = CustomerOf(v.customer);
    invoicing::InvoiceHeader h = invoicing::DecodeInvoiceHeader("");
    h.Flag = 'C';
    h.Number = v.id;
    h.InvoiceDate = Day(v.begins);
    h.CustomerId = v.customer;
    SoldAndShipTo(h, *c);
    h.PONumber = "STANDING ORDER";
    h.ShippedVia = "OUR TRUCK";
    h.Salesman = "JAN";
    h.TermsCode = '1';
    h.TaxCode = c->tax;
    h.Status = v.status;
    h.Field343 = v.last_number;
    h.Frequency = v.frequency;
    h.Periods = v.periods;
    h.BeginningDate = Day(v.begins);
    // An empty last date means never invoiced and is stored as kNoDate; the matching last number
    // is empty too.
    h.LastInvoiceDate = *v.last_date != '\0' ? Day(v.last_date) : runtime::kNoDate;
    double taxable = 0;
    for (const DemoLine& l : v.lines) {
      invoicing::InvoiceDetail d = invoicing::DecodeInvoiceDetail("");
      d.Flag = 'C';
      d.Number = v.id;
      d.LineMark = 'L';
      d.LineType = l.type;
      if (*l.item != '\0') {
        const std::string_view item(l.item);
        // The item text is split by position: "HDW HAMMER-16OZ" gives "HDW" and, from index 4,
        // "HAMMER-16OZ". The text must therefore have its blank at index 3. The type letter comes
        // from LineType, which has to be set before this point.
        const char type = d.LineType == "SS" ? 'S' : 'P';
        d.Item = shared::ItemKey(type, item.substr(0, 3), item.substr(4));
        d.Unit = "EACH";
      }
      d.Description = l.text;
      d.QuantityOrdered = l.ordered;
      d.QuantityShipped = l.shipped;
      d.UnitPrice = l.price;
      d.Amount = l.amount;
      d.TaxFlag = 'T';
      d.CustomerId = v.customer;
      taxable += l.amount;
      const std::string r = invoicing::EncodeInvoiceDetail(d);
      // Template lines have a single key, built by RepeatingKey1 and not by the Key1 of ordinary
      // invoices, and go to a file of their own.
      details.push_back({r, {d.RepeatingKey1()}});
    }
    // All three fields take the same sum of the lines; for MON001 it is 29.90 + 250 = 279.90.
    h.Taxable = taxable;
    h.Net = taxable;
    h.Total = taxable;
    const std::string r = invoicing::EncodeInvoiceHeader(h);
    headers.push_back({r, {h.RepeatingKey1()}});
  }
}

}  // namespace

bool BuildInvoicingDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& c, std::string* error) {
  const std::size_t ar_status = shared::module::kAR - 1;
  // The length is tested first so that a short status string is not read past its end. Returning
  // true for a company without receivables matters, since false would make EveryCompany stop the
  // whole build.
  if (std::strlen(c.installed) <= ar_status || c.installed[ar_status] != shared::module_status::kInstalled) return true;
  const std::string co = c.code;
  const std::string ar = Path(c, shared::module::kAR);
  const std::string set = ar + "AR" + kGeneration;
  std::vector<DemoRecord> headers, details, templates, template_lines;
  DemoInvoices(headers, details);
  // Must come before the writes below, as it adds to the headers that go into SIINV.
  VoidInvoiceAboveTheNextNumber(headers);
  DemoTemplates(templates, template_lines);
  // The chain stops at the first file that fails, so *error tells of that one and the files after
  // it are not touched. Customer, tax and transaction files carry the generation in their names;
  // the options and invoice files do not.
  return Write(rt, ar + "ARCOMP.D" + co, OptionsRecords(), error) &&
         Write(rt, set + "CUST.D" + co, Customers(), error) && Write(rt, set + "SHIP.D" + co, ShipTos(), error) &&
         Write(rt, set + "TAX.D" + co, TaxCodes(), error) && Write(rt, set + "DIST.D" + co, Distributions(), error) &&
         Write(rt, set + "TRAN.D" + co, Transactions(), error) &&
         Write(rt, set + "SUP.D" + co, SupplementalCustomers(), error) &&
         Write(rt, ar + "SIINV.D" + co, headers, error) && Write(rt, ar + "SIDET.D" + co, details, error) &&
         Write(rt, ar + "SIRINV.D" + co, templates, error) &&
         Write(rt, ar + "SIRDET.D" + co, template_lines, error);
}

}  // namespace demo
