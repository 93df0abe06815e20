// The accounts payable part of a demo company: the AP options record, the
// G/L options and a small chart of accounts, vendors (one with an alternate
// address), open invoices with their detail (some due, some with discounts,
// a credit memo, a partly paid invoice and an applied credit), auto
// invoices, the empty work files of the payment cycle and, where job cost is
// installed, its (empty) master files.
//
// A caller may assume: the files are written afresh through the run-time's
// file services, keys as the AP programs maintain them (invoice keys 1-3,
// detail keys 1-4; the selection key 4 of the invoices is empty).

#ifndef HTA_TOOLS_DEMO_DEMO_PAYABLES_H_
#define HTA_TOOLS_DEMO_DEMO_PAYABLES_H_

#include <string>

#include "tools/demo/demo_company.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace demo {

// The AP data path of a demo company (its module 2 path).
std::string PayablesPath(const DemoCompany& company);

// Writes the company's AP, G/L-options and job-cost files. REQUIRES: rt has
// the installation loaded and the company's data directories exist. False
// with the reason in *error when a file cannot be written.
bool BuildPayablesDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& company, std::string* error);

}  // namespace demo

#endif  // HTA_TOOLS_DEMO_DEMO_PAYABLES_H_
