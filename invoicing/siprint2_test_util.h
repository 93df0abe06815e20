// The format records of the tests of invoice printing: every switch on,
// plain labels, and the columns of the custom format.

#ifndef HTA_INVOICING_SIPRINT2_TEST_UTIL_H_
#define HTA_INVOICING_SIPRINT2_TEST_UTIL_H_

#include <string>

#include "invoicing/sicomm2.h"

namespace invoicing::testing {

// The first and second record of format "I", "S" or "C", every print
// switch on.
inline std::string FormatRecord1(char letter) {
  InvoiceFormatRecord1 f = DecodeFormatRecord1("");
  f.Key = letter == 'I' ? "I0" : letter == 'C' ? "I2" : "I4";
  f.Flags.fill(-1);
  f.Flags[fmt::kUnused] = 0;
  f.BoxCharacter = '*';
  f.InvoiceNumberLabel = "Invoice Number:";
  f.DateLabel = "Invoice Date:";
  f.PageLabel = "Page:";
  f.SoldToLabel = {"Sold", "  To:"};
  f.ShipToLabel = {"Ship", "  To:"};
  f.ShipViaLabel = "Ship Via:";
  f.ShipDateLabel = "Ship Date:";
  return EncodeFormatRecord1(f);
}

inline std::string FormatRecord2(char letter, bool floating = false) {
  InvoiceFormatRecord2 f = DecodeFormatRecord2("");
  f.Key = letter == 'I' ? "I1" : letter == 'C' ? "I3" : "I5";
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
  f.TotalLabel = "Total:";
  f.FloatingFooter = floating ? 1 : 0;
  f.PriceDecimals = 2;
  f.OrderedDecimals = 0;
  f.ShippedDecimals = 0;
  if (letter == 'C') {
    f.DescriptionColumn = 20;
    f.CommentColumn = 3;
    f.SerialColumn = 3;
    f.DiscountColumn = 20;
    f.BackorderColumn = 20;
  }
  return EncodeFormatRecord2(f);
}

}  // namespace invoicing::testing

#endif  // HTA_INVOICING_SIPRINT2_TEST_UTIL_H_
