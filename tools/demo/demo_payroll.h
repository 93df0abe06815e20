// The payroll part of a demo company: the payroll options (the menu return
// flag "N", departments, tips marked, three other earnings), the employee
// file with its control record for the current quarter, the tax file (the
// deductions, the federal record, one record for each state with a W-2
// wage-file writer at its place in the shared state list, and the Yonkers
// local taxes after the states, the unemployment rates and limits) and the
// transaction file with the quarter's pays, whose liabilities make one
// deposit of exactly 3,000.00 and leave one month under 500.00.
//
// The employees show the cases the payroll reports treat apart: one not
// liable to FICA, one above the social security wage base, one deceased and
// statutory, one with uncollected FICA tax on tips, one with a Yonkers local
// tax slot, one who left in February (hours and leave on most); in two
// departments.
//
// A caller may assume: the files are written afresh through the run-time's
// file services, keys as the payroll programs keep them.

#ifndef HTA_TOOLS_DEMO_DEMO_PAYROLL_H_
#define HTA_TOOLS_DEMO_DEMO_PAYROLL_H_

#include <string>

#include "tools/demo/demo_company.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace demo {

// Writes the company's payroll files when payroll is installed. REQUIRES:
// rt has the installation loaded and the company's data directories exist.
// False with the reason in *error when a file cannot be written.
bool BuildPayrollDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& company, std::string* error);

}  // namespace demo

#endif  // HTA_TOOLS_DEMO_DEMO_PAYROLL_H_
