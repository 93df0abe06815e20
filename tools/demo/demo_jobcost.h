// The job-cost part of a demo company: the masters (jobs open and closed,
// phases with and without a breakdown by cost code, cost codes of every
// cost category) that the job-cost reports and the A/P invoice entry's
// job-cost distribution read.
//
// A caller may assume: the files are written afresh, in the layouts of
// jobcost/jc_records.h, only for a company with job cost installed; the
// same records on every run.

#ifndef HTA_TOOLS_DEMO_DEMO_JOBCOST_H_
#define HTA_TOOLS_DEMO_DEMO_JOBCOST_H_

#include <string>
#include <vector>

#include "jobcost/jc_records.h"
#include "tools/demo/demo_company.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace demo {

std::vector<jobcost::Job> DemoJobs(const DemoCompany& company);
std::vector<jobcost::Phase> DemoPhases(const DemoCompany& company);
std::vector<jobcost::CostCode> DemoCostCodes(const DemoCompany& company);

// The company's job-cost data directory ("C:\CO01\JC\").
std::string JobCostPath(const DemoCompany& company);

// Writes the company's job-cost files when the module is installed.
bool BuildJobCostDemo(runtime::RunTimeShareBlock& rt, const DemoCompany& company, std::string* error);

}  // namespace demo

#endif  // HTA_TOOLS_DEMO_DEMO_JOBCOST_H_
