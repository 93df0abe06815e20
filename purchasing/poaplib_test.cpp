#include "purchasing/poaplib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/share_block.h"

namespace purchasing {
namespace {

POState Company(runtime::RunTimeShareBlock& rt) {
  POState po(rt);
  po.CompanyCode = "03";
  po.TerminalId = "T1";
  po.APGeneration = "01";
  po.GLGeneration = "02";
  po.ModulePaths[shared::module::kGL - 1] = "C:\\GL\\";
  po.ModulePaths[shared::module::kAP - 1] = "C:\\AP\\";
  po.ModulePaths[shared::module::kJC - 1] = "C:\\JC\\";
  po.ModulePaths[shared::module::kPO - 1] = "C:\\PO\\";
  return po;
}

std::vector<std::string> Names(const std::vector<PlannedSlot>& plan) {
  std::vector<std::string> names;
  for (const PlannedSlot& s : plan) names.push_back(s.name + " " + std::to_string(s.mode));
  return names;
}

const std::vector<std::string> kPayables = {
    "C:\\AP\\AP01VEND.D03 6", "C:\\AP\\AP01ADDR.D03 6", "C:\\AP\\AP01AUTO.D03 6", "C:\\AP\\AP01INV.D03 6",
    "C:\\AP\\AP01DTL.D03 6",  "C:\\AP\\AP01JOBC.D03 6", "C:\\AP\\AP01CHKS.D03 6", "C:\\AP\\AP01TGLT.D03 6"};
const std::vector<std::string> kJobCost = {"C:\\JC\\JCJOBMAS.D03 6", "C:\\JC\\JCPHAMAS.D03 6",
                                           "C:\\JC\\JCCOSMAS.D03 6"};

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(PayablesSlotPlan, FilesByGroupTaskAndTheCompanysModules) {
  runtime::RunTimeShareBlock rt;
  const POState po = Company(rt);
  struct Case {
    const char* what;
    PayablesPlanInput in;
    std::vector<std::string> expected;
  } cases[] = {
      {"invoice entry without G/L: slot 1 keeps the company file, options shared",
       {2, 4, 'Y', false, false},
       Join({{"COMP.D@@ 14", "C:\\AP\\APCOMP.D03 6"}, kPayables, {"COMP.D@@ 6"}})},
      {"vendor query with G/L and job cost: chart first, options read-only, the PO options before the company",
       {2, 6, 'Y', true, true},
       Join({{"C:\\GL\\GL02MST.D03 14", "C:\\AP\\APCOMP.D03 14"}, kPayables, kJobCost,
             {"C:\\PO\\POCOMP.D03 14", "COMP.D@@ 6"}})},
      {"job cost installed but not interfaced: no masters", {2, 4, 'Y', true, false},
       Join({{"C:\\GL\\GL02MST.D03 14", "C:\\AP\\APCOMP.D03 6"}, kPayables, {"COMP.D@@ 6"}})},
      {"A/P status C: only the options", {2, 6, 'C', false, true},
       {"COMP.D@@ 14", "C:\\AP\\APCOMP.D03 14", "C:\\PO\\POCOMP.D03 14", "COMP.D@@ 6"}},
      {"group 1 task 3: only the options", {1, 3, 'Y', false, true},
       {"COMP.D@@ 14", "C:\\AP\\APCOMP.D03 6", "COMP.D@@ 6"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(PayablesSlotPlan(po, c.in)), c.expected) << c.what;

  // The titles shown in messages, with the company code.
  const std::vector<PlannedSlot> plan = PayablesSlotPlan(po, {2, 6, 'Y', true, true});
  EXPECT_EQ(plan[0].title, "General Ledger Chart of Accounts File For 03");
  EXPECT_EQ(plan[1].title, "Accounts Payable Options File For 03");
  EXPECT_EQ(plan[3].title, "Accounts Payable Vendor Alt. Address File For 03");
  EXPECT_EQ(plan[10].title, "Job Cost Master File For 03");
  EXPECT_EQ(plan[12].title, "Job Cost Cost File For 03");
  EXPECT_EQ(plan[13].title, "Purchase Order Options File For 03");
  EXPECT_EQ(plan[14].title, "Company File For 03");
}

TEST(PayablesSlotPlan, JobCostInterfacedUnlessTheOptionsSayN) {
  EXPECT_TRUE(JobCostInterfaced('Y', 'Y'));
  EXPECT_TRUE(JobCostInterfaced('Y', ' ')) << "only an explicit N turns the interface off";
  EXPECT_FALSE(JobCostInterfaced('Y', 'N'));
  EXPECT_FALSE(JobCostInterfaced('N', 'Y'));
}

}  // namespace
}  // namespace purchasing
