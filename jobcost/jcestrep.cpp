/*
 * Supplies the job cost estimate report with its amounts, columns and headings, and leaves the
 * reading of the job totals and the printing to RunJobOrderReport. EstimateAmounts works out four
 * amounts for a job total, and the layout chosen by EstimateLayout brings the functions that place
 * them on a line. Both versions use the same amounts and differ only in what they show. Headings,
 * amounts and rules are separate texts tied by column numbers, so a column has to be moved in all
 * of them together.
 */
#include "jobcost/jcestrep.h"

#include "jobcost/jcskel.h"
#include "runtime/dates.h"
#include "runtime/print_using.h"

namespace jobcost {

namespace {

// The order of an estimate's four amounts.
constexpr std::size_t kUnits = 0, kDollars = 1, kCalculated = 2, kBilling = 3;

// Only an exact zero is left blank; 0.004 is still formatted.
std::string Using(const char* picture, double v) { return v == 0 ? std::string() : runtime::FormatUsing(picture, {v}); }

// The due date, the unit of measure and, in the in-house version, the
// unit cost of a line.
void DescribeWith(std::string& l, const JobTotal& t, const Phase& phase, const CostCode* code, bool in_house) {
  // Without a cost code the line describes the phase itself and starts in column 1; a cost code is
  // set in by one column.
  PlaceAt(l, code == nullptr ? 1 : 2, code == nullptr ? phase.Code : code->Code);
  PlaceAt(l, 9, code == nullptr ? phase.Description : code->Description);
  if (!IsNoDate(t.DueDate)) PlaceAt(l, 34, runtime::DateToText(t.DueDate));
  PlaceAt(l, 43, code == nullptr ? phase.Unit : code->Unit);
  const double rate = code == nullptr ? phase.BillingRate : code->BillingRate;
  if (in_house) {
    PlaceAt(l, 47, Using("########.##-", code == nullptr ? phase.UnitCost : code->UnitCost));
    PlaceAt(l, 108, Using("########.##-", rate));
  } else {
    PlaceAt(l, 62, Using("##########.##-", rate));
  }
}
void DescribeCustomer(std::string& l, const JobTotal& t, const Phase& p, const CostCode* c) {
  DescribeWith(l, t, p, c, false);
}
void DescribeInHouse(std::string& l, const JobTotal& t, const Phase& p, const CostCode* c) {
  DescribeWith(l, t, p, c, true);
}

// The amounts of a line or a total (the rates are the line's own,
// placed with its description).
void PlaceCustomer(std::string& l, const TotalAmounts& a) {
  PlaceAt(l, 48, Using("##########.##-", a.v[kUnits]));
  PlaceAt(l, 76, Using("##########.##-", a.v[kBilling]));
}

void PlaceInHouse(std::string& l, const TotalAmounts& a) {
  PlaceAt(l, 59, Using("########.##-", a.v[kUnits]));
  PlaceAt(l, 71, Using("#########.##-", a.v[kDollars]));
  PlaceAt(l, 84, Using("########.##-", a.v[kCalculated]));
  // Calculated less estimated dollars: 12 units at 10.00 against an estimate of 100.00 give 20.00.
  // On a total line it comes from the summed amounts, and equal sums leave it blank.
  PlaceAt(l, 96, Using("########.##-", a.v[kCalculated] - a.v[kDollars]));
  PlaceAt(l, 120, Using("#########.##-", a.v[kBilling]));
}

std::string CustomerRule(char c) {
  std::string l;
  // The picture placed at 48 has 14 characters, up to column 61. The 13 rule characters start one
  // column later and end with it.
  for (const int column : {48, 76}) PlaceAt(l, column + 1, std::string(13, c));
  return l;
}

// There is no rule under the unit cost and the billing rate, because rates are not added up.
std::string InHouseRule(char c) {
  std::string l;
  PlaceAt(l, 59, std::string(11, c));
  PlaceAt(l, 71, std::string(12, c));
  PlaceAt(l, 84, std::string(11, c));
  PlaceAt(l, 96, std::string(11, c));
  PlaceAt(l, 120, std::string(12, c));
  return l;
}

const JobOrderLayout& EstimateLayout(char version) {
  static const JobOrderLayout kCustomer = {
      false,
      {
          "-----------PHASE/COST----------- --DUE--- UNIT -------------BILLING ESTIMATE------------",
          "  CODE         DESCRIPTION         DATE   MEAS     UNITS          RATE        DOLLARS",
          "------- ------------------------ -------- ---- ------------- ------------- -------------",
      },
      DescribeCustomer,
      EstimateAmounts,
      PlaceCustomer,
      CustomerRule,
  };
  static const JobOrderLayout kInHouse = {
      true,
      {
          "-----------PHASE/COST----------- --DUE--- -----UNIT------ -------ESTIMATED-------- -----COST ESTIMATE----- "
          "----BILLING ESTIMATE----",
          "  CODE         DESCRIPTION         DATE   MEAS    COST       UNITS       DOLLARS    CALCULATED  DIFFERENCE  "
          "   RATE       DOLLARS",
          "------- ------------------------ -------- ---- ---------- ----------- ------------ ----------- ----------- "
          "----------- ------------",
      },
      DescribeInHouse,
      EstimateAmounts,
      PlaceInHouse,
      InHouseRule,
  };
  // Any letter but C gives the in-house layout, so a new version letter needs its own case here.
  // The layouts are static, which keeps the returned reference valid.
  return version == 'C' ? kCustomer : kInHouse;
}

}  // namespace

TotalAmounts EstimateAmounts(const JobTotal& t, double unit_cost, double billing_rate) {
  TotalAmounts a;
  a.v[kUnits] = t.EstimatedUnits;
  a.v[kDollars] = t.EstimatedDollars;
  // Estimated dollars come from the record, while this amount is worked out: 12 units at 2.50 give
  // 30.00. A unit cost of 0 gives 0, and the difference is then the whole estimate as a negative.
  a.v[kCalculated] = unit_cost * t.EstimatedUnits;
  a.v[kBilling] = billing_rate * t.EstimatedUnits;
  return a;
}

void JobCostEstimateReport(JCState& jc) {
  RunJobOrderReport(jc, {"JOB COST ESTIMATE REPORT", "712", "CUSTOMER OR IN-HOUSE REPORT (C/I): ", "CI", "711", 'I',
                         EstimateLayout});
}

}  // namespace jobcost
