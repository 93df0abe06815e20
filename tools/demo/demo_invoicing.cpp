#include "tools/demo/demo_invoicing.h"

#include <cstring>
#include <vector>

#include "invoicing/si_records.h"
#include "runtime/dates.h"
#include "runtime/file_table.h"
#include "runtime/share_block.h"
#include "shared/suite_conventions.h"

namespace demo {

namespace {

using invoicing::AROptions;
using invoicing::ARTransaction;
using invoicing::Customer;
using invoicing::Distribution;
using invoicing::ShipTo;
using invoicing::TaxCode;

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

std::int16_t Day(const char* mmddyy) { return runtime::DateFromText(mmddyy).value_or(runtime::kNoDate); }

AROptions Options() {
  AROptions o;
  o.Generation = kGeneration;
  o.ServiceChargeRates = {1.5F, 1.0F, 0.75F, 0.0F};
  o.TermsDescriptions = {"NET 30", "2/10 NET 30", "NET 10", "DUE ON REC", "1/15 NET 45"};
  o.TermsPercents = {0.0F, 2.0F, 0.0F, 0.0F, 1.0F};
  o.TermsDays1 = {0, 10, 0, 0, 15};
  o.TermsDays2 = {30, 30, 10, 1, 30};
  o.AutomaticNumbers = 'Y';
  o.NextNumber = "001040";
  o.RangeLast = "001999";
  o.RangeRestart = "001000";
  o.Interfaced = 'Y';
  o.CreditCheck = 'Y';
  o.Print238 = 'Y';
  o.Print239 = 'N';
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
  brackets.Levels[0].Limits = {10, 25, 42, 58, 75, 91, 0, 0, 0, 0, 0};
  add(brackets);
  TaxCode county = plain;
  county.Code = "CNT";
  county.Levels[1].Description = "PEORIA COUNTY TAX";
  county.Levels[1].Rate = 1.0F;
  county.Levels[1].Maximum = 1000.0;
  county.Levels[2].Description = "PEORIA CITY TAX";
  county.Levels[2].Rate = 0.5F;
  add(county);
  TaxCode old = plain;
  old.Code = "OLD";
  old.Status = 'D';
  old.Levels[0].Rate = 5.0F;
  add(old);
  return out;
}

std::vector<DemoRecord> Distributions() {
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

// Invoice 001020 of ACME with its payment (the invoice's history), and an
// open invoice of NEARLM.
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
  };
  std::vector<DemoRecord> out;
  for (const auto& r : kRecords) {
    ARTransaction t;
    t.CustomerId = r.customer;
    t.InvoiceNumber = r.invoice;
    t.KeyRest = std::string(r.rest, 2);
    t.Number = std::string(r.rest + 2);
    t.Sequence = r.sequence;
    t.Amount = r.amount;
    t.Reference = r.reference;
    t.Flag = r.flag;
    const std::string record = invoicing::EncodeARTransaction(t);
    out.push_back({record, {t.Key1(), record.substr(14, 4) + record.substr(0, 14)}});
  }
  return out;
}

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

}  // namespace

bool BuildInvoicingDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& c, std::string* error) {
  const std::size_t ar_status = shared::module::kAR - 1;
  if (std::strlen(c.installed) <= ar_status || c.installed[ar_status] != shared::module_status::kInstalled) return true;
  const std::string co = c.code;
  const std::string ar = Path(c, shared::module::kAR);
  const std::string set = ar + "AR" + kGeneration;
  const std::string options = invoicing::EncodeAROptions(Options());
  return Write(rt, ar + "ARCOMP.D" + co, {{options, {options.substr(0, 2)}}}, error) &&
         Write(rt, set + "CUST.D" + co, Customers(), error) && Write(rt, set + "SHIP.D" + co, ShipTos(), error) &&
         Write(rt, set + "TAX.D" + co, TaxCodes(), error) && Write(rt, set + "DIST.D" + co, Distributions(), error) &&
         Write(rt, set + "TRAN.D" + co, Transactions(), error) &&
         Write(rt, set + "SUP.D" + co, SupplementalCustomers(), error) &&
         Write(rt, ar + "SIINV.D" + co, {}, error) && Write(rt, ar + "SIDET.D" + co, {}, error) &&
         Write(rt, ar + "SIRINV.D" + co, {}, error) && Write(rt, ar + "SIRDET.D" + co, {}, error);
}

}  // namespace demo
