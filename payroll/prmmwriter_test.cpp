// The W-2 amounts, the number formats and the address parser of the
// magnetic-media writers.

#include "payroll/prmmwriter.h"

#include <gtest/gtest.h>

#include "payroll/prlib.h"

namespace payroll {
namespace {

TEST(MediaAmount, ZeroFilledCentsAndRefusedWhenWrong) {
  struct Case {
    std::int64_t cents;
    std::size_t width;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {0, 7, "0000000"},       {123456, 7, "0123456"}, {9999999, 7, "9999999"},
      {10000000, 7, std::nullopt},  // the high digit would be cut off
      {-1, 7, std::nullopt},        // the sign would be lost
      {5, 1, "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(MediaAmount(c.cents, c.width), c.text) << c.cents;
}

TEST(MediaNumbers, DigitsOnlyAndControlNumbers) {
  EXPECT_EQ(DigitsOnly("123-45-6789"), "123456789");
  EXPECT_EQ(DigitsOnly(" 37-1234567 "), "371234567");
  EXPECT_EQ(NextControlNumber(0), 1);
  EXPECT_EQ(NextControlNumber(9999998), 9999999);
  EXPECT_EQ(NextControlNumber(9999999), 1);
}

TEST(ParseAddress, StateAndZipFromTheRight) {
  struct Case {
    const char* text;
    ParsedAddress want;
  };
  const Case cases[] = {
      {"Yonkers, NY          10701-2231", {"Yonkers", "NY", "10701", "2231"}},
      {"WINSTON-SALEM, NC 27101", {"WINSTON-SALEM", "NC", "27101", ""}},
      {"O'FALLON, MO 63366-1234", {"O'FALLON", "MO", "63366", "1234"}},
      {"ST. LOUIS MO 63101", {"ST. LOUIS", "MO", "63101", ""}},
      {"Chicago, IL 606011234", {"Chicago", "IL", "60601", "1234"}},
      {"Portland, OR         97204 3300", {"Portland", "OR", "97204", "3300"}},
      {"Springfield", {"Springfield", "", "", ""}},
      {"", {"", "", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAddress(c.text), c.want) << c.text;
}

// S = 3310.80 (6.2% of 53,400), M = 1812.50 (1.45% of 125,000), B = 53,400.
TEST(SplitFICA, TheThreeBranches) {
  struct Case {
    double fica, social_security, medicare;
  };
  const Case cases[] = {
      {5123.30, 3310.80, 1812.50},  // exactly S + M
      {5200.00, 3387.50, 1812.50},  // above S + M: Medicare at its maximum
      {4500.00, 3310.80, 1189.20},  // above B x 1.45% + S: social security at its maximum
      {765.00, 620.00, 145.00},     // below: Medicare's share of the combined rate
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    const FICASplit s = SplitFICA(c.fica, 3310.80, 1812.50, 53400, 0.0145);
    EXPECT_NEAR(s.social_security, c.social_security, 0.001) << c.fica;
    EXPECT_NEAR(s.medicare, c.medicare, 0.001) << c.fica;
  }
}

// A small company: social security 6.2% up to `base`, tips subject to
// federal income tax, other earning 1 subject to both taxes; deduction 1
// before both taxes, the others after.
W2TaxSetup Tax(double base, int year) {
  W2TaxSetup t;
  t.federal.record = std::string(kTaxRecordLength, ' ');
  PutField(t.federal.record, 14, 4, "YYNN");
  PutField(t.federal.record, 19, 3, "YNN");
  PutField(t.federal.record, 95, 4, PrPackAmount(0.062 * 10000));
  PutField(t.federal.record, 136, 4, PrPackAmount(base));
  t.deductions.record = std::string(kTaxRecordLength, ' ');
  for (int i = 1; i <= kDeductionCount; ++i) PutField(t.deductions.record, 104 + 4 * (i - 1), 2, i == 1 ? "NN" : "YY");
  t.year = PayrollYearValues(year);
  return t;
}

struct Person {
  double regular = 0, tips = 0, other1 = 0, fica = 0, uncollected = 0, deduction1 = 0, deduction2 = 0;
  std::string status = " ";
};

W2Amounts Compute(const Person& p, const W2TaxSetup& tax, const std::string& settings = std::string(132, 'N'),
                  bool deferred = false) {
  EmployeeMaster m{NewEmployeeRecord("100001", kMasterRecord)};
  PutField(m.record, 187, 1, p.status);
  PutField(m.record, 324, 1, deferred ? "Y" : "N");
  EmployeeAmounts a{NewEmployeeRecord("100001", kAmountsRecord)};
  a.SetYearToDate(amount::kRegular, p.regular);
  a.SetYearToDate(amount::kTips, p.tips);
  a.SetYearToDate(amount::kOtherEarnings1, p.other1);
  a.SetYearToDate(amount::kFICA, p.fica);
  a.SetYearToDate(amount::kDeduction1, p.deduction1);
  a.SetYearToDate(amount::kDeduction1 + 1, p.deduction2);
  a.SetAmountAt(212, p.uncollected);
  return ComputeW2Amounts(m, a, W2Settings{settings}, tax);
}

TEST(W2Amounts, WageBaseAndMedicareLimits) {
  const W2TaxSetup tax = Tax(53400, 1991);
  Person p;
  p.regular = 60000;
  p.tips = 3000;
  p.other1 = 500;
  p.deduction1 = 2000;
  const W2Amounts w = Compute(p, tax);
  // Social security wages: 60,000 + 500 - 2,000 = 58,500, limited to 53,400.
  EXPECT_EQ(w[w2::kSocialSecurityWages], 5340000);
  // Nothing of the base is left for tips.
  EXPECT_EQ(w[w2::kSocialSecurityTips], 0);
  // Medicare: the 58,500 and all tips.
  EXPECT_EQ(w[w2::kMedicareWages], 6150000);
  // Wages: 60,000 - 2,000 + tips 3,000 + other earning 500.
  EXPECT_EQ(w[w2::kWages], 6150000);

  Person high = p;
  high.regular = 130000;
  EXPECT_EQ(Compute(high, tax)[w2::kMedicareWages], 12500000) << "limited to the Medicare base";
}

TEST(W2Amounts, AnEmployeeNotLiableToFICAHasOnlyTheTipParts) {
  const W2TaxSetup tax = Tax(53400, 1991);
  for (const char* status : {"!", "@", "#", "&"}) {
    Person p;
    p.regular = 20000;
    p.tips = 1500;
    p.status = status;
    const W2Amounts w = Compute(p, tax);
    EXPECT_EQ(w[w2::kSocialSecurityWages], 0) << status;
    EXPECT_EQ(w[w2::kMedicareWages], 150000) << status;
    EXPECT_EQ(w[w2::kSocialSecurityTips], 150000) << status;
    EXPECT_EQ(w[w2::kWages], 2150000) << status;
  }
}

// The Medicare maximum is held in dollars, as the split works: FICA above
// both maxima puts Medicare at its maximum, and the tip tax left uncollected
// cannot push either part past its maximum.
TEST(W2Amounts, FICAAboveBothMaximaAndTheTipTaxCap) {
  const W2TaxSetup tax = Tax(53400, 1991);
  Person p;
  p.regular = 140000;
  p.fica = 5500;
  p.uncollected = 100;
  const W2Amounts w = Compute(p, tax);
  EXPECT_EQ(w[w2::kMedicareTax], 181250);
  EXPECT_EQ(w[w2::kSocialSecurityTax], 368750);
  EXPECT_EQ(w[w2::kUncollectedTipTax], 0);

  Person low = p;
  low.regular = 10000;
  low.fica = 765;
  low.uncollected = 76.50;  // split as 14.50 Medicare, 62.00 social security
  EXPECT_EQ(Compute(low, tax)[w2::kUncollectedTipTax], 7650);
}

// The Medicare base is the year table's for the year reported.
TEST(W2Amounts, TheMedicareBaseOfTheYearReported) {
  Person p;
  p.regular = 128000;
  EXPECT_EQ(Compute(p, Tax(53400, 1991))[w2::kMedicareWages], 12500000);
  EXPECT_EQ(Compute(p, Tax(53400, 2026))[w2::kMedicareWages], 12800000);
  EXPECT_DOUBLE_EQ(Tax(53400, 2026).MaximumMedicareTax(), 1887.90);
  EXPECT_DOUBLE_EQ(Tax(53400, 1991).MaximumMedicareTax(), 1812.50);
}

// The box amounts follow the settings' flags.
TEST(W2Amounts, BoxesFromTheSettings) {
  const W2TaxSetup tax = Tax(53400, 1991);
  Person p;
  p.regular = 30000;
  p.other1 = 700;
  p.deduction1 = 1200;
  p.deduction2 = 300;
  std::string flags(132, 'N');
  const auto set = [&](std::size_t position) { flags[position - 123] = 'Y'; };
  set(126);                  // box 16, section 457: miscellaneous income 1
  set(130);                  // box 22: deduction 2
  set(144);                  // box 23: miscellaneous income 1
  set(156 + 9 * 3 + 0);      // code D: deduction 1
  W2Amounts w = Compute(p, tax, flags, true);
  EXPECT_EQ(w[w2::kSection457], 70000);
  EXPECT_EQ(w[w2::kNonqualifiedPlan], 0);
  EXPECT_EQ(w[w2::kDependentCare], 30000);
  EXPECT_EQ(w[w2::kFringeBenefits], 70000);
  EXPECT_EQ(w[w2::kDeferredCompensation], 120000);
  // Without the deferred-compensation mark, no deferred compensation; the
  // plan is not section 457 when only 123-125 are set.
  flags[126 - 123] = 'N';
  set(123);
  w = Compute(p, tax, flags, false);
  EXPECT_EQ(w[w2::kDeferredCompensation], 0);
  EXPECT_EQ(w[w2::kSection457], 0);
  EXPECT_EQ(w[w2::kNonqualifiedPlan], 70000);
}

TEST(W2Amounts, WagesBelowTheDeductionsAreZero) {
  Person p;
  p.regular = 1000;
  p.deduction1 = 1500;
  const W2Amounts w = Compute(p, Tax(53400, 1991));
  EXPECT_EQ(w[w2::kWages], 0);
  // Social security wages go negative; the file refuses such an amount.
  EXPECT_EQ(w[w2::kSocialSecurityWages], -50000);
}

}  // namespace
}  // namespace payroll
