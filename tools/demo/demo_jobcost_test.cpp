// The demo's job-cost masters read back from the files the builder wrote:
// jobs open and closed whose customers are on the company's customer file,
// phases with and without a breakdown by cost code, cost codes of every
// cost category, each record under its key.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "jobcost/jc_records.h"
#include "platform/keyfile/keyfile.h"
#include "runtime/installation.h"
#include "runtime/scratch_dir_test_util.h"
#include "tools/demo/demo_company.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

// Every record of a file in key-1 order, with its key.
std::vector<std::pair<std::string, std::string>> Keyed(const std::string& path) {
  // A failed open is recorded with EXPECT and answered with an empty list, since gtest's ASSERT
  // macros cannot be used in a function that returns a value. Callers then fail on their own
  // counts.
  std::vector<std::pair<std::string, std::string>> out;
  keyfile::File* f = nullptr;
  EXPECT_EQ(keyfile::Open(path, {keyfile::OpenMode::kSharedRead}, &f), keyfile::Status::kDone) << path;
  if (f == nullptr) return out;
  keyfile::Entry e{1, ""};
  // kKeyChanged also comes with an entry, so the walk takes it like kDone and ends on any other
  // status.
  for (auto st = keyfile::First(f, &e); st == keyfile::Status::kDone || st == keyfile::Status::kKeyChanged;
       st = keyfile::Next(f, &e)) {
    std::string r;
    EXPECT_EQ(keyfile::ReadRecord(f, e.position, &r), keyfile::Status::kDone);
    out.emplace_back(e.key, r);
  }
  keyfile::Close(f);
  return out;
}

class JobCostDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "sys");
    runtime::InstallationResult inst =
        runtime::ParseInstallation("system_dir = sys\ndrive.C = .\nterminal = 07\n", dir_.path());
    ASSERT_TRUE(inst.ok) << inst.error;
    std::string why;
    ASSERT_TRUE(BuildDemo(inst.installation, &why)) << why;
  }
  // The company code is used twice, in the directory and at the end of the name: "01", "JC" and
  // "JCJOBMAS.D" give CO01/JC/JCJOBMAS.D01.
  std::string File(const char* company, const char* module, const std::string& name) const {
    return dir_ / (std::string("CO") + company + "/" + module + "/" + name + company);
  }
  runtime::testing::ScratchDir dir_;
};

TEST_F(JobCostDemoTest, JobsAreOpenAndClosedUnderTheirNumbersForCustomersOnFile) {
  std::set<std::string> customers;
  // The customer number is the first six bytes of the record, blanks included, so it compares
  // directly with the padded j.Customer.
  for (const auto& [key, record] : Keyed(File("01", "AR", "AR01CUST.D"))) customers.insert(record.substr(0, 6));
  ASSERT_FALSE(customers.empty());
  int open = 0, closed = 0, open_by_earliest_day = 0;
  const auto jobs = Keyed(File("01", "JC", "JCJOBMAS.D"));
  for (const auto& [key, record] : jobs) {
    ASSERT_EQ(record.size(), jobcost::kJobLength);
    const jobcost::Job j = jobcost::DecodeJob(record);
    EXPECT_EQ(key, j.Number);
    // Encoding the decoded job must give back the same bytes, so a field lost by either direction
    // shows up here.
    EXPECT_EQ(jobcost::EncodeJob(j), record);
    // Job 100005 is in-house work with a blank customer, which cannot be looked up.
    if (j.Customer != std::string(6, ' ')) {
      EXPECT_TRUE(customers.contains(j.Customer)) << j.Number << " " << j.Customer;
    }
    (j.Closed() ? closed : open)++;
    // Job 100003 alone holds this value. The count shows that the file keeps the two forms of "no
    // date" apart.
    if (j.CloseDate == jobcost::kNoDateEarliest) ++open_by_earliest_day;
  }
  EXPECT_GT(jobs.size(), 60u) << "enough jobs for a one-line-a-job report to break pages";
  EXPECT_GT(open, 0);
  EXPECT_GT(closed, 0);
  EXPECT_EQ(open_by_earliest_day, 1);
}

TEST_F(JobCostDemoTest, PhasesAndCostCodesCoverTheBreakdownAndEveryCategory) {
  int broken_down = 0, whole = 0;
  for (const auto& [key, record] : Keyed(File("01", "JC", "JCPHAMAS.D"))) {
    const jobcost::Phase p = jobcost::DecodePhase(record);
    EXPECT_EQ(key, p.Code);
    (p.ByCostCode == 'Y' ? broken_down : whole)++;
  }
  // Phase 01 is the one kept by cost code.
  EXPECT_EQ(broken_down, 1);
  EXPECT_GT(whole, 0);
  std::set<std::string> categories;
  for (const auto& [key, record] : Keyed(File("01", "JC", "JCCOSMAS.D"))) {
    const jobcost::CostCode c = jobcost::DecodeCostCode(record);
    EXPECT_EQ(key, c.Code);
    categories.insert(jobcost::CategoryName(c.Category));
  }
  // A set drops repeats, so the seven cost codes come down to five names, and a missing or an
  // extra category fails alike.
  EXPECT_EQ(categories, (std::set<std::string>{"LABOR", "MATERIAL", "EQUIPMENT", "SUBCONTRACT", "OTHER"}));
}

}  // namespace
}  // namespace demo
