// The federal W-2 file's records, read back by the tests' own reader.

#include "payroll/prfedmm.h"

#include <gtest/gtest.h>

#include "payroll/w2_file_check_test_util.h"

namespace payroll {
namespace {

using testing::CheckFederalW2File;
using testing::ExpectedW2;

FederalAnswers Answers() {
  MediaDefaults d;
  d.employer_name = "Harbor Supply Co.";
  d.employer_address = "1 Dock Street";
  d.employer_place = ParseAddress("WINSTON-SALEM, NC 27101-2231");
  d.employer_ein = "371234567";
  return FederalDefaults(d);
}

// Employee n of a fixture: amounts that differ per employee and per field.
FederalEmployee Employee(int n) {
  // PutField takes a start position counted from 1, a width and the text. Social security numbers
  // run from 123-45-1001 for employee 1, so each employee of a fixture has a different one.
  FederalEmployee e;
  e.master.record = NewEmployeeRecord("E" + std::to_string(10000 + n), kMasterRecord);
  PutField(e.master.record, 8, 24, "Worker " + std::to_string(n) + ", Pat");
  PutField(e.master.record, 80, 20, "O'FALLON, MO");
  PutField(e.master.record, 100, 10, "63366-0001");
  PutField(e.master.record, 110, 11, "123-45-" + std::to_string(1000 + n));
  // Both marks are set together: even employees carry them and odd ones do not, so any fixture of
  // two or more has both kinds.
  PutField(e.master.record, 168, 2, n % 2 == 0 ? "YY" : "NN");
  for (int a = 0; a < w2::kCount; ++a) {
    // Employee 2's amount 3 is 100000 + 2000 + 3 = 102003 cents, so a value in the wrong field or
    // under the wrong employee shows up. Index 9 keeps the value FederalEmployee gives it.
    if (a != 9) e.amounts.cents[static_cast<std::size_t>(a)] = 100000 + 1000 * n + a;
  }
  return e;
}

// City, state and ZIP are literals rather than values taken from the master, so the splitting of
// "O'FALLON, MO" and "63366-0001" is checked against an independent answer.
ExpectedW2 Expected(const FederalEmployee& e) {
  ExpectedW2 x;
  x.ssn_digits = DigitsOnly(e.master.SocialSecurityNumber());
  x.name = e.master.Name();
  x.deceased = e.master.Deceased();
  x.statutory = e.master.Statutory();
  x.city = "O'FALLON";
  x.state = "MO";
  x.zip = "63366";
  x.zip_extension = "0001";
  x.cents = e.amounts.cents;
  return x;
}

// The two vectors run in step: expected[i] describes employees[i].
struct Fixture {
  std::vector<FederalEmployee> employees;
  std::vector<ExpectedW2> expected;
};
Fixture Employees(int count) {
  Fixture f;
  for (int n = 1; n <= count; ++n) {
    f.employees.push_back(Employee(n));
    f.expected.push_back(Expected(f.employees.back()));
  }
  return f;
}

TEST(FederalW2File, RecordOrderAndTotalsForBlocksOf41) {
  // The counts sit on both sides of a block boundary: a part block, exactly one full block, one
  // employee over, and two full blocks with one over.
  for (const int count : {2, 41, 42, 83}) {
    SCOPED_TRACE(count);
    const Fixture f = Employees(count);
    MediaFieldError error;
    const std::vector<std::string> records = FederalW2Records(Answers(), 2026, f.employees, 0, &error);
    const testing::W2FileCheck check = CheckFederalW2File(records, f.expected, "2026");
    EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems);
    const std::size_t pairs = static_cast<std::size_t>(std::count(check.codes.begin(), check.codes.end(), "1I"));
    // Rounds up to whole blocks: 41 gives 81 / 41 = 1, 42 gives 82 / 41 = 2 and 83 gives 123 / 41
    // = 3.
    EXPECT_EQ(pairs, static_cast<std::size_t>((count + 40) / 41));
  }
}

TEST(FederalW2File, TwoEmployeesInTheLayoutsOrderWithTheirMarks) {
  const Fixture f = Employees(2);
  const std::vector<std::string> records = FederalW2Records(Answers(), 2026, f.employees, 0, nullptr);
  std::string codes;
  for (const std::string& r : records) codes += r.substr(0, 2) + " ";
  // Fixes the indexes used below: 4 is 1E, 5 is 2E, 6 is employee 1's 1W and 9 is employee 2's 1W.
  EXPECT_EQ(codes, "1A 2A 1B 2B 1E 2E 1W 2W 3W 1W 2W 3W 1I 2I 1T 2T 1F ");
  // Employee 2 is deceased and statutory: " DECD" over the name's end, "S".
  EXPECT_EQ(records[9].substr(33, 5), " DECD");
  EXPECT_EQ(records[9].substr(123, 1), "S");
  EXPECT_EQ(records[6].substr(33, 5), "     ");
  // The employer's city keeps its hyphen; its state and ZIP are read from the right.
  EXPECT_EQ(records[5].substr(2, 25), "WINSTON-SALEM            ");
  EXPECT_EQ(records[5].substr(27, 2), "NC");
  // The extension with its hyphen comes before the five-digit ZIP: "-2231" and then "27101".
  EXPECT_EQ(records[5].substr(37, 10), "-223127101");
  // A blank state/local SSA number is nine blanks.
  EXPECT_EQ(records[4].substr(15, 9), std::string(9, ' '));
  EXPECT_EQ(records[4].substr(6, 9), "371234567");
}

TEST(FederalW2File, NoEmployeesNoRecords) {
  MediaFieldError error;
  // An empty result also stands for a refused file, so the blank error field is what tells the two
  // apart.
  EXPECT_TRUE(FederalW2Records(Answers(), 2026, {}, 0, &error).empty());
  EXPECT_TRUE(error.field.empty());
}

TEST(FederalW2File, ControlNumber9999999IsFollowedBy1) {
  const Fixture f = Employees(3);
  // The argument is the last number already used, so the first employee gets 9999999 and the
  // second wraps to 1, not 0.
  const std::vector<std::string> records = FederalW2Records(Answers(), 2026, f.employees, 9999998, nullptr);
  const testing::W2FileCheck check = CheckFederalW2File(records, f.expected, "2026", 9999999);
  EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems);
  EXPECT_EQ(records[7].substr(62, 7), "9999999");
  EXPECT_EQ(records[10].substr(62, 7), "0000001");
  EXPECT_EQ(records[13].substr(62, 7), "0000002");
  EXPECT_EQ(records[15].substr(56, 7), "0000002") << "1I carries the block's last employee's number";
}

TEST(FederalW2File, TheYearWrittenIsTheYearReported) {
  const Fixture f = Employees(1);
  const std::vector<std::string> records = FederalW2Records(Answers(), 2026, f.employees, 0, nullptr);
  // Records 0, 2 and 4 are 1A, 1B and 1E.
  for (const std::size_t i : {0, 2, 4}) EXPECT_EQ(records[i].substr(2, 4), "2026") << records[i].substr(0, 2);
}

// A negative amount would lose its sign and a wide one its high digits:
// the file is refused, naming the employee and the field.
TEST(FederalW2File, AnAmountTheFieldCannotHoldRefusesTheFile) {
  struct Case {
    int amount;
    std::int64_t cents;
    const char* field;
  };
  const Case cases[] = {
      {w2::kSocialSecurityWages, -5000, "social security wages"},
      {w2::kWages, 1000000000, "wages, tips, other compensation"},  // 10 digits in a 9-digit field
      {w2::kMedicareTax, 1000000, "Medicare tax withheld"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Fixture f = Employees(3);
    // Only the middle employee is spoiled, so an error that named the first or last one would fail
    // the test.
    f.employees[1].amounts.cents[static_cast<std::size_t>(c.amount)] = c.cents;
    MediaFieldError error;
    EXPECT_TRUE(FederalW2Records(Answers(), 2026, f.employees, 0, &error).empty());
    EXPECT_EQ(error.employee, f.employees[1].master.Id());
    EXPECT_EQ(error.field, c.field);
    EXPECT_EQ(error.cents, c.cents);
  }
}

TEST(FederalW2File, StateSSANumberIsBlankOrBeginsWith69) {
  EXPECT_TRUE(ValidStateSSANumber("         "));
  EXPECT_TRUE(ValidStateSSANumber("691234567"));
  EXPECT_FALSE(ValidStateSSANumber("123456789"));
  // Nine characters and a 69 are not enough: the 69 must stand in the first two positions, with no
  // leading blank skipped.
  EXPECT_FALSE(ValidStateSSANumber(" 69123456"));
}

}  // namespace
}  // namespace payroll
