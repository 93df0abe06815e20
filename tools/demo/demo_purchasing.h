// The purchase-order part of a demo company: the PO options record, the
// orders and their lines, and the vendors' amounts on order that go with
// them; for company 01, which has inventory interfaced, the inventory
// options and the inventory set the PO programs open (items, costing
// layers, units available and sold, the transaction register, extended
// descriptions, point-of-sale records), the A/R options and distribution
// file of the add-item dialog; and the supplemental company file
// SUPPCOMP.DAT of the system directory, which gives company 01 the
// point-of-sale module.
//
// Company 01: inventory interfaced, items and vendors may be added during PO
// entry, the receipt asks actual costs and takes unlisted lines, order
// numbers automatic in a range ending 1999 (1001-1007 used, 1008 next),
// defaults for every order field and the costs FREIGHT, INSURANCE, HANDLING
// and DUTY; eight items of every costing method and seven orders, one at
// each step of an order's life (README). Company 02: nothing interfaced,
// numbers typed, every option "N", two non-stock orders.
//
// A caller may assume: every order's amounts are the sums over its lines,
// and each vendor's amount on order and each item's quantity on order are
// what the orders naming them leave open (demo_purchasing_test.cpp).

#ifndef HTA_TOOLS_DEMO_DEMO_PURCHASING_H_
#define HTA_TOOLS_DEMO_DEMO_PURCHASING_H_

#include <string>

#include "tools/demo/demo_company.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace demo {

// The PO options record of a demo company (252 characters, key "PO").
std::string PurchaseOrderOptions(const DemoCompany& company);

// REQUIRES: rt has the installation loaded and the data directories exist.
bool BuildPurchasingDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& company, std::string* error);

// SUPPCOMP.DAT in the system directory: a "PS" record for company 01 only.
bool BuildSupplementalCompanyFile(runtime::RunTimeShareBlock& rt, std::string* error);

}  // namespace demo

#endif  // HTA_TOOLS_DEMO_DEMO_PURCHASING_H_
