/*
 * Exercises the distribution rules without files or a screen: Masters and AnyCode stand in for the
 * master lookup, and tables of cases go through ValidateJobCostLine and CheckAmountToDistribute.
 * The refusal codes, the line a refusal names, the filling in of ALL and the rounding in place are
 * what the tests pin down. The window itself is not run here.
 */
#include "purchasing/apjclib.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace purchasing {
namespace {

// The job-cost masters of a small company: two jobs, phase 01 kept by cost
// code and phase 02 not, one cost code.
bool Masters(int slot, const std::string& key, bool& has_cost_codes) {
  static const std::map<std::string, bool> kPhases = {{"01", true}, {"02", false}};
  has_cost_codes = true;
  // Keys are compared at full width, so these lookups also prove that the rules pad: a cost typed
  // as 100 has to arrive as 100 and three blanks.
  if (slot == kJobMasterSlot) return key == "100001" || key == "100007";
  if (slot == kPhaseMasterSlot) {
    const auto it = kPhases.find(key);
    if (it == kPhases.end()) return false;
    has_cost_codes = it->second;
    return true;
  }
  return key == "100   ";
}

// Without the interface every code exists.
bool AnyCode(int, const std::string&, bool& has_cost_codes) {
  has_cost_codes = true;
  return true;
}

struct Line {
  const char* job;
  const char* phase;
  const char* cost;
  double amount;
};

// Takes at most four lines, since the arrays are indexed without a test. Lines not given stay
// blank with amount 0, which the full check passes over.
JobCostLines Lines(std::initializer_list<Line> lines) {
  JobCostLines l;
  std::size_t k = 0;
  for (const Line& x : lines) {
    l.jobs[k] = x.job;
    l.phases[k] = x.phase;
    l.costs[k] = x.cost;
    l.amounts[k] = x.amount;
    ++k;
  }
  return l;
}

TEST(JobCostDistribution, WholeDistributionCases) {
  struct Case {
    const char* what;
    bool interfaced;
    JobCostLines lines;
    double to_distribute;
    std::string code;
    int line;
  };
  const Case cases[] = {
      {"60.00 + 40.00 of 100.00", true, Lines({{"100001", "01", "100", 60.00}, {"100007", "02", "", 40.00}}), 100.00,
       "", 0},
      {"60.00 + 39.99 of 100.00", true, Lines({{"100001", "01", "100", 60.00}, {"100007", "02", "", 39.99}}), 100.00,
       "015", 0},
      {"an unknown job", true, Lines({{"999999", "01", "100", 100.00}}), 100.00, "083", 0},
      {"an unknown phase", true, Lines({{"100001", "09", "100", 100.00}}), 100.00, "084", 0},
      {"an unknown cost code", true, Lines({{"100001", "01", "777", 100.00}}), 100.00, "085", 0},
      {"ALL for a phase kept by cost code", true, Lines({{"100001", "01", "ALL", 100.00}}), 100.00, "085", 0},
      {"a phase and an amount without a job", true, Lines({{"100001", "01", "100", 50}, {"", "01", "", 50}}), 100.00,
       "081", 1},
      {"a job without an amount", true, Lines({{"100001", "01", "100", 100}, {"100007", "02", "", 0}}), 100.00,
       "082", 1},
      {"no job cost: any code", false, Lines({{"ZZZ", "99", "ALL", 100.00}}), 100.00, "", 0},
      {"a credit distributed", true, Lines({{"100001", "01", "100", -50.00}}), -50.00, "", 0},
  };
  for (const Case& c : cases) {
    // A copy, because the check may write ALL into the lines, as it does for phase 02 in the first
    // two cases.
    JobCostLines lines = c.lines;
    const JobCostCheck check =
        ValidateJobCostLine(jc_field::kAll, lines, 0, c.to_distribute, c.interfaced, c.interfaced ? Masters : AnyCode);
    EXPECT_EQ(check.code, c.code) << c.what;
    if (!c.code.empty()) {
      EXPECT_EQ(check.line, c.line) << c.what;
    }
  }
}

TEST(JobCostDistribution, APhaseWithoutCostCodesTakesAll) {
  JobCostLines lines = Lines({{"100007", "02", "", 25.00}});
  // Checking the cost field alone looks at neither the other fields nor the total; it asks for
  // phase 02, gets a false flag and writes ALL padded to six.
  EXPECT_TRUE(ValidateJobCostLine(jc_field::kCost, lines, 0, 25.00, true, Masters).valid());
  EXPECT_EQ(lines.costs[0], "ALL   ");
  // Without the interface nothing is filled in for the user.
  JobCostLines typed = Lines({{"100007", "02", "", 25.00}});
  EXPECT_TRUE(ValidateJobCostLine(jc_field::kCost, typed, 0, 25.00, false, AnyCode).valid());
  EXPECT_EQ(typed.costs[0], "");
}

TEST(JobCostDistribution, TheAmountToDistributeLiesBetweenACentAndTheInvoice) {
  struct Case {
    double amount, invoice;
    const char* code;
  };
  const Case cases[] = {{0, 100, "091"},      {0.004, 100, "091"}, {100, 100, ""},       {100.01, 100, "089"},
                        {-60, -50, "089"},    {-50, -50, ""},      {-40, -50, ""},       {2.675, 100, ""}};
  for (const Case& c : cases) {
    double amount = c.amount;
    EXPECT_EQ(CheckAmountToDistribute(amount, c.invoice), c.code) << c.amount << " of " << c.invoice;
  }
  // 2.675 has no exact binary form and is stored slightly below itself, so expecting 2.68 requires
  // FnRound2 to allow for that. The result is read from the argument, which is rounded in place.
  double rounded = 2.675;
  CheckAmountToDistribute(rounded, 100);
  EXPECT_DOUBLE_EQ(rounded, 2.68);
}

}  // namespace
}  // namespace purchasing
