// The accounts-receivable and invoicing part of a demo company (company 01,
// the one with A/R and invoicing installed): the A/R options record
// (automatic invoice numbers in a range, interfaced with inventory, credit
// check, terms codes 1-5, the module menu after every task), customers
// (one with ship-to addresses, a temporary one, a balance-forward one, one
// near its credit limit, one whose invoices are not printed), their ship-to
// addresses, the tax codes (plain, with cents brackets, with a county
// maximum, one no longer used for new customers), the G/L distribution
// records (the three sales-tax records and every line type), A/R
// transactions (an invoice with its history), the supplemental customers of
// point of sale, the current invoices, and repeating invoices (templates)
// for the processing on 03/15/26.
//
// It runs after the purchase-order part, whose A/R options record and
// distribution file (for the add-item dialog) it replaces with the full
// ones.

#ifndef HTA_TOOLS_DEMO_DEMO_INVOICING_H_
#define HTA_TOOLS_DEMO_DEMO_INVOICING_H_

#include <string>

#include "tools/demo/demo_company.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace demo {

// REQUIRES: rt has the installation loaded and the data directories exist.
// A company without A/R installed gets nothing.
bool BuildInvoicingDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& company, std::string* error);

}  // namespace demo

#endif  // HTA_TOOLS_DEMO_DEMO_INVOICING_H_
