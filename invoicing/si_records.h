// The records of the accounts-receivable and invoicing files: the A/R
// options record (ARCOMP.D, key "AR"), customers, ship-to addresses,
// sales-tax codes, G/L distribution codes, A/R transactions, the invoice
// and repeating-invoice headers and details, and the supplemental customer
// record of point of sale.
//
// A caller may assume: decoding never reads outside the record (a short
// record reads as blanks and zero bytes); every record keeps the bytes it
// was decoded from (`raw`), and encoding writes the named fields over them,
// so positions no field names are written back as they were read;
// Encode(Decode(r)) gives r back byte for byte for a record of the file's
// length. Numbers go through the run-time's value codec; dates are the
// run-time's day numbers, kNoDate for none.

#ifndef HTA_INVOICING_SI_RECORDS_H_
#define HTA_INVOICING_SI_RECORDS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/dates.h"

namespace invoicing {

inline constexpr std::int16_t kNoDate = runtime::kNoDate;
// The date written into a customer added from invoice entry.
inline constexpr std::int16_t kNewCustomerDate = -18263;
inline constexpr int kTermsCodes = 5;
inline constexpr int kTaxLevels = 3;  // state, county, city
inline constexpr int kBracketLimits = 11;

// ---- A/R options -------------------------------------------------------------------

inline constexpr std::size_t kAROptionsLength = 287;
inline constexpr std::string_view kAROptionsKey = "AR";

struct AROptions {
  std::string raw;
  std::string Key = std::string(kAROptionsKey);  // 1-2
  std::string Value3;              // 3-10
  std::string Value11;             // 11-18
  char Value20 = ' ';              // 20
  char Value21 = ' ';              // 21
  std::string Generation;          // 23-24: part of the names of the A/R files
  std::string Value25;             // 25-26
  std::array<float, 4> ServiceChargeRates{};         // 101-116
  std::array<std::string, kTermsCodes> TermsDescriptions;  // 117-171, 11 each
  std::array<float, kTermsCodes> TermsPercents{};    // 172-191
  std::array<std::int16_t, kTermsCodes> TermsDays1{};  // 192-201
  std::array<std::int16_t, kTermsCodes> TermsDays2{};  // 202-211
  char AutomaticNumbers = 'N';     // 212
  std::string NextNumber;          // 213-218
  std::string RangeLast;           // 219-224
  std::string RangeRestart;        // 225-230
  char Interfaced = 'N';           // 232: with inventory
  char CreditCheck = 'N';          // 233
  char Printed = 'N';              // 237
  char Print238 = ' ', Print239 = ' ';
  char MenuReturn = ' ';           // 242
  char WideCustomerList = ' ';     // 245: the customer list shows address and telephone
  char Print248 = ' ', Print249 = ' ', Print251 = ' ';
};
AROptions DecodeAROptions(std::string_view record);
std::string EncodeAROptions(const AROptions& options);

// ---- Customers ---------------------------------------------------------------------

inline constexpr std::size_t kCustomerLength = 460;

struct Customer {
  std::string raw;
  std::string Id;             // 1-6 (key 1)
  std::string Name;           // 7-31 (key 3: its first 10)
  std::array<std::string, 3> Address;  // 32-106: two lines and city-state, 25 each
  std::string Zip;            // 107-116
  std::string Telephone;      // 117-128
  char HasShipTos = 'N';      // 129
  char AccountType = 'R';     // 130: "R" regular, "B" balance-forward, "T" temporary
  char CustomerClass = 'A';   // 131 (key 2)
  char ServiceCharge = '1';   // 132
  char TermsCode = '1';       // 133
  std::string TaxCode;        // 134-136
  std::string Contact;        // 137-161
  std::string Salesperson;    // 162-169
  char Dunning = 'N';         // 170
  double CreditLimit = 0;     // 171-178: 0 = no limit
  double Unposted = 0;        // 187-194: invoices entered, not yet posted
  double Balance = 0;         // 195-202
  std::array<std::int16_t, 4> Dates{};  // 203, 221, 239, 257
  char PrintStatements = 'Y';  // 315
  char PrintInvoices = 'Y';    // 316
  double DiscountPercent = 0;  // 453-460
};
Customer DecodeCustomer(std::string_view record);
std::string EncodeCustomer(const Customer& customer);
// The record a customer added from invoice entry starts from, before the
// entered values are put in: blanks to 128, "N", "R", "A", "1", "1", the tax
// code (or "001"), blanks to 170, and characters of code 0 from 171 to 452.
Customer NewInvoiceCustomer(std::string_view id, std::string_view first_tax_code);

// ---- Ship-to addresses ---------------------------------------------------------------

inline constexpr std::size_t kShipToLength = 134;

struct ShipTo {
  std::string raw;
  std::string CustomerId;  // 1-6
  std::string ShipToId;    // 7-12
  std::string Name;        // 13-37
  std::array<std::string, 3> Address;  // 38-112
  std::string Zip;         // 113-122
  std::string Telephone;   // 123-134
  std::string Key() const;
};
ShipTo DecodeShipTo(std::string_view record);
std::string EncodeShipTo(const ShipTo& ship_to);

// ---- Sales-tax codes ----------------------------------------------------------------

// The record's last named field ends at 243.
inline constexpr std::size_t kTaxCodeLength = 243;

struct TaxLevel {
  bool Brackets = false;        // 7, 8, 9: "Y" = the cents bracket table
  std::string Description;      // 20 characters
  float Rate = 0;               // percent
  double Maximum = 0;           // county and city: 0 = none (the state has none)
  std::array<std::int16_t, kBracketLimits> Limits{};  // in cents
};

struct TaxCode {
  std::string raw;
  std::string Code;             // 1-3
  char Status = 'A';            // 4: "A" active, "D" not for new customers
  char ExemptDefault = ' ';     // 5: "E" lines default to exempt
  char FreightFlag = 'T';       // 6
  std::array<TaxLevel, kTaxLevels> Levels;  // state, county, city
};
TaxCode DecodeTaxCode(std::string_view record);
std::string EncodeTaxCode(const TaxCode& tax);

// The cents a level's bracket table adds for `cents` (0-99, the cents of
// the taxable amount): limit 1 is the highest cents amount taxed 0 cents,
// limit 2 the highest taxed 1 cent, and so on; beyond the last limit given
// (the first 0) the tax of the last limit applies.
int BracketCents(const TaxLevel& level, int cents);

// ---- G/L distribution codes ------------------------------------------------------------

inline constexpr std::size_t kDistributionLength = 38;

struct Distribution {
  std::string raw;
  std::string TransactionType;  // 1-2
  char ProductCode = ' ';       // 3
  std::string Description;      // 4-23
  std::string Account1;         // 24-29
  std::string Account2;         // 30-35
  std::string Key() const;
};
Distribution DecodeDistribution(std::string_view record);
std::string EncodeDistribution(const Distribution& distribution);

// ---- A/R transactions -----------------------------------------------------------------

inline constexpr std::size_t kARTransactionLength = 56;

struct ARTransaction {
  std::string raw;
  std::string CustomerId;     // 1-6
  std::string InvoiceNumber;  // 7-12
  std::string KeyRest;        // 13-14
  std::string Number;         // 15-18: the generation the transaction belongs to
  std::int16_t Sequence = 0;  // 22-23
  double Amount = 0;          // 30-37
  std::string Reference;      // 38-47: "~FORCED~", "~UNFORCED~" or the user's
  char Flag = ' ';            // 56: "C" or other
  // Key 1: 1-18.
  std::string Key1() const;
};
ARTransaction DecodeARTransaction(std::string_view record);
std::string EncodeARTransaction(const ARTransaction& transaction);

// ---- Invoice headers -------------------------------------------------------------------

inline constexpr std::size_t kInvoiceHeaderLength = 355;

struct InvoiceHeader {
  std::string raw;
  char Flag = 'C';              // 1
  std::string Number;           // 2-7 (repeating: the invoice ID)
  char DocumentType = 'I';      // 8: "I", "C"; "B" becomes "I" on saving
  char Printed = 'N';           // 9
  std::int16_t InvoiceDate = kNoDate;  // 10-11
  std::string CustomerId;       // 12-17
  std::string SoldToName;       // 18-42
  std::array<std::string, 3> SoldToAddress;  // 43-117
  std::string SoldToZip;        // 118-127
  std::string ShipToName;       // 128-152
  std::array<std::string, 3> ShipToAddress;  // 153-227
  std::string ShipToZip;        // 228-237
  std::string PONumber;         // 238-251
  std::int16_t PODate = kNoDate;  // 252-253
  std::int16_t ShipDate = kNoDate;  // 254-255
  std::string ShippedVia;       // 256-283
  std::string Salesman;         // 284-291
  char TermsCode = '1';         // 292
  std::string JobOrder;         // 293-298
  std::string TaxCode;          // 299-301
  double Taxable = 0;           // 302-309
  double Exempt = 0;            // 310-317
  double Payments = 0;          // 318-325 (negative)
  double Net = 0;               // 326-333
  double Total = 0;             // 334-341
  char Status = 'A';            // 342: "A", "V", "C"; repeating "A", "I"
  std::string Field343;         // 343-348
  char Frequency = 'M';         // 349
  std::int16_t Periods = 1;     // 350-351
  std::int16_t BeginningDate = kNoDate;  // 352-353
  std::int16_t LastInvoiceDate = kNoDate;  // 354-355

  // Current and new invoices: key 1 flag + number, key 2 flag + customer.
  std::string Key1() const;
  std::string Key2() const;
  // Repeating invoices: key 1 flag + customer + ID.
  std::string RepeatingKey1() const;
};
InvoiceHeader DecodeInvoiceHeader(std::string_view record);
std::string EncodeInvoiceHeader(const InvoiceHeader& header);

// ---- Invoice details -------------------------------------------------------------------

inline constexpr std::size_t kInvoiceDetailLength = 288;

// The line types whose lines carry key 2 (item + product code + number).
inline constexpr std::string_view kItemKeyLineTypes = "SA,SS,RE,RS,SN,RN";

struct InvoiceDetail {
  std::string raw;
  char Flag = 'C';              // 1: "C" live, "V" deleted
  std::string Number;           // 2-7
  char DocumentType = 'I';      // 8
  char LineMark = 'L';          // 9
  std::string LineType;         // 10-11
  std::string Item;             // 12-30: class + ID (18)
  std::string Description;      // 31-190
  char ProductCode = ' ';       // 191
  std::string Unit;             // 192-195
  double QuantityOrdered = 0;   // 196-203
  double QuantityShipped = 0;   // 204-211
  double UnitCost = 0;          // 212-219
  char PriceCode = ' ';         // 220
  double UnitPrice = 0;         // 221-228
  double Amount = 0;            // 229-236
  std::string Account1;         // 237-242
  std::string Account2;         // 243-248
  double DiscountPercent = 0;   // 249-256
  char TaxFlag = ' ';           // 257: "T", "E" or blank
  std::string SerialNumber;     // 258-282
  std::string CustomerId;       // 283-288

  std::string Key1() const;
  // Sale and return lines only (HasItemKey).
  std::string Key2() const;
  bool HasItemKey() const;
  std::string RepeatingKey1() const;
};
InvoiceDetail DecodeInvoiceDetail(std::string_view record);
std::string EncodeInvoiceDetail(const InvoiceDetail& detail);

// ---- Supplemental customers (point of sale) ----------------------------------------------

inline constexpr std::size_t kSupplementalCustomerLength = 140;

// Key 1 = customer ID (1-6); the rest is the point-of-sale program's.
struct SupplementalCustomer {
  std::string raw;
  std::string CustomerId;  // 1-6
};
SupplementalCustomer DecodeSupplementalCustomer(std::string_view record);
std::string EncodeSupplementalCustomer(const SupplementalCustomer& customer);

}  // namespace invoicing

#endif  // HTA_INVOICING_SI_RECORDS_H_
