/*
 * Checks the amounts and the W-2 files that the state writers make from payroll records held in
 * memory. Small builders make tax records, employees and answers; the tests pass them to the
 * amount computations or to a writer, and a separate checker reads the writer's records back
 * against figures taken from the same employees. An empty list from a writer means no file, and
 * where an amount is the cause the error object names the field. Year-to-date amounts are set in
 * dollars, while results and expectations are whole cents.
 */
#include "payroll/prstatemm.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "payroll/w2_file_check_test_util.h"
#include "runtime/dates.h"
#include "runtime/value_codec.h"

namespace payroll {
namespace {

constexpr int kMichigan = 27;  // the tax record of "MI"
constexpr int kDetroit = 57;   // a local tax after the states

// Starts from a record of blanks, so just the fields set here hold anything. The eight marks stand
// in the order of the earnings: "YYYYNYYY" leaves out the fifth, tips. The mark at 192 decides
// whether the employee's amount at 224 is added to the wages.
StateTaxRecord TaxOf(char type, std::string_view name, std::string_view earning_marks = "YYYYYYYY", bool adds_6 = false) {
  std::string r(kTaxRecordLength, ' ');
  PutField(r, 2, 10, name);
  PutField(r, 33, 1, std::string(1, type));
  PutField(r, 36, 8, earning_marks);
  PutField(r, 192, 1, adds_6 ? "Y" : "N");
  return StateTaxRecord{r};
}

// The earnings add up to 11000.00 (10000 + 500 + 300 + 200), the figure the wage expectations
// below start from.
MediaEmployee EmployeeWith(const std::string& id) {
  MediaEmployee e{EmployeeMaster{NewEmployeeRecord(id, kMasterRecord)},
                  EmployeeAmounts{NewEmployeeRecord(id, kAmountsRecord)},
                  EmployeeDeductionMarks{NewEmployeeRecord(id, kDeductionMarksRecord)}};
  // '*' marks a slot as not in use, so a test gets just the slots it fills in afterwards.
  for (int s = 1; s <= kTaxSlots; ++s) e.master.SetTaxSlot(s, 0, '*');
  e.amounts.SetYearToDate(amount::kRegular, 10000.00);
  e.amounts.SetYearToDate(amount::kOvertime1, 500.00);
  e.amounts.SetYearToDate(amount::kTips, 300.00);
  e.amounts.SetYearToDate(amount::kOtherEarnings1, 200.00);
  e.amounts.SetYearToDate(amount::kDeduction1, 100.00);      // taken out of slot 1's wages below
  e.amounts.SetYearToDate(amount::kDeduction1 + 1, 40.00);   // kept everywhere
  e.amounts.SetAmountAt(224, 25.00);
  return e;
}

TEST(StateAmountsTest, TheWritersStateSlotAndTheFirstLocalSlotGiveTheAmounts) {
  std::map<int, StateTaxRecord> file = {
      {kMichigan, TaxOf('S', "MICHIGAN", "YYYYNYYY", true)},  // tips not taxed; amount 6 added
      {9, TaxOf('S', "CALIFORNIA")},
      {kDetroit, TaxOf('L', "DETROIT")},
      {kDetroit + 1, TaxOf('L', "HAMTRAMCK")},
      {kDetroit + 2, TaxOf('N', "NONE")},
  };
  // The map is held by reference and must outlive the reader. at() throws for a number that is not
  // in the map, so a read of an unplanned tax record fails the test.
  const TaxRecordReader read = [&](int n) { return file.at(n); };

  MediaEmployee e = EmployeeWith("100010");
  e.master.SetTaxSlot(1, 9, ' ');             // another state: not this writer's
  e.master.SetTaxSlot(2, kMichigan, ' ');
  e.master.SetTaxSlot(3, kDetroit + 2, ' ');  // type N: skipped
  e.master.SetTaxSlot(4, kDetroit, ' ');
  e.marks.SetMark(1, 2, 'N');                 // deduction 1 out of Michigan's wages
  // The taxes all differ, so the result tells which slot was taken: 412.34 can come from slot 2
  // alone, and the 7.00 of the skipped type N slot would show up as 700.
  e.amounts.SetYearToDate(amount::kTaxSlot1, 900.00);
  e.amounts.SetYearToDate(amount::kTaxSlot1 + 1, 412.34);
  e.amounts.SetYearToDate(amount::kTaxSlot1 + 2, 7.00);
  e.amounts.SetYearToDate(amount::kTaxSlot1 + 3, 56.78);

  const StateAmounts s = ComputeStateAmounts(e, kMichigan, read);
  // 10000 + 500 + 200 (no tips) - 100 + 25.
  EXPECT_EQ(s.state_wages, 1062500);
  EXPECT_EQ(s.state_tax, 41234);
  EXPECT_EQ(s.state_name.substr(0, 8), "MICHIGAN");
  // Every earning, no deduction out, no amount 6.
  EXPECT_EQ(s.local_wages, 1100000);
  EXPECT_EQ(s.local_tax, 5678);
  EXPECT_EQ(s.local_name.substr(0, 7), "DETROIT");

  // Two local slots: the first one counts.
  e.master.SetTaxSlot(3, kDetroit + 1, ' ');
  EXPECT_EQ(ComputeStateAmounts(e, kMichigan, read).local_tax, 700);

  // No slot of the writer's state, one not in use: zero state amounts.
  MediaEmployee other = EmployeeWith("100020");
  other.master.SetTaxSlot(1, kMichigan, '*');
  other.master.SetTaxSlot(2, 9, ' ');
  // This tax belongs to the Michigan slot marked '*'; going by the tax number alone would give
  // 30000 cents of state tax instead of 0.
  other.amounts.SetYearToDate(amount::kTaxSlot1, 300.00);
  const StateAmounts none = ComputeStateAmounts(other, kMichigan, read);
  EXPECT_EQ(none.state_wages, 0);
  EXPECT_EQ(none.state_tax, 0);
  EXPECT_EQ(none.state_name, "");
}

// The day and the century are dropped: 02/01/21 gives 02 followed by 21. The year 00 still gives
// "0100", which stays apart from the "0000" of a missing date.
TEST(StateAmountsTest, MonthAndYearOfADate) {
  EXPECT_EQ(MonthYearOf(*runtime::DateFromText("02/01/21")), "0221");
  EXPECT_EQ(MonthYearOf(*runtime::DateFromText("11/30/99")), "1199");
  EXPECT_EQ(MonthYearOf(*runtime::DateFromText("01/01/00")), "0100");
  EXPECT_EQ(MonthYearOf(runtime::kNoDate), "0000");
}

// The accepted form is six digits, a hyphen and one digit, or nothing but blanks. "12345-67" has
// the right length but its hyphen stands one place early, and "123456 7" has a blank where the
// hyphen belongs.
TEST(StateAmountsTest, OregonAccountForm) {
  const struct {
    const char* account;
    bool valid;
  } kCases[] = {{"", true}, {"        ", true}, {"123456-7", true}, {"1234567", false}, {"12345-67", false},
                {"123456 7", false}, {"12-4", false}};
  for (const auto& c : kCases) EXPECT_EQ(ValidOregonAccount(c.account), c.valid) << c.account;
}

// ---- The files ---------------------------------------------------------------------------

StateEmployee FileEmployee(int n, std::int64_t base_cents) {
  // Employee 1 becomes 100001, and the refusal test finds its employee in the error by this ID.
  // With n up to 42 the social security numbers end in 3001 to 3042 and keep their eleven
  // characters.
  const std::string id = std::to_string(100000 + n);
  EmployeeMaster m{NewEmployeeRecord(id, kMasterRecord)};
  PutField(m.record, 8, 24, "Baker, Alice M. " + std::to_string(n));
  PutField(m.record, 32, 24, "14 Palisade Avenue");
  PutField(m.record, 80, 20, "Madison, WI");
  PutField(m.record, 100, 10, "53703-2231");
  PutField(m.record, 110, 11, "101-22-" + std::to_string(3000 + n));
  PutField(m.record, 154, 2, runtime::MKI(*runtime::DateFromText("06/15/18")));
  PutField(m.record, 168, 2, n == 1 ? "YY" : "NN");  // statutory and deceased: not in 1S
  EmployeeAmounts a{NewEmployeeRecord(id, kAmountsRecord)};
  // The weeks are in hundredths. ExpectedStateOf divides by 100 in whole numbers, so 5199 for the
  // first employee gives 51.
  a.SetWeeks(0, static_cast<std::int16_t>(5200 - n));
  StateEmployee e{m, a, {}, {}};
  // An amount is the base plus its own index, so a figure written in the wrong field shows: with a
  // base of 5000, amount 2 is 5002 and amount 3 is 5003. Index 9 is left unset.
  for (int k = 0; k < w2::kCount; ++k) {
    if (k != 9) e.w2.cents[static_cast<std::size_t>(k)] = base_cents + k;
  }
  if (n % 2 == 0) {  // every other employee has the state and a local tax
    // Whole-number divisions: a base of 246912 gives 493824, 24691, 246912 and 2469 cents. The
    // lower-case locality gives the test for capitals something to change.
    e.state = StateAmounts{base_cents * 2, base_cents / 10, base_cents, base_cents / 100, "WISCONSIN", "", "madison"};
  }
  return e;
}

// Takes the expectations from the employee the writer is given, so a test states its figures once.
// The ZIP parts are literals and repeat the two halves of the "53703-2231" set in FileEmployee.
testing::ExpectedW2 ExpectedOf(const StateEmployee& e) {
  testing::ExpectedW2 x;
  x.ssn_digits = DigitsOnly(e.master.SocialSecurityNumber());
  x.name = e.master.Name();
  x.deceased = e.master.Deceased();
  x.statutory = e.master.Statutory();
  x.zip = "53703";
  x.zip_extension = "2231";
  x.cents = e.w2.cents;
  return x;
}

// "0618" is the 06/15/18 put in by FileEmployee, and "0000" is what MonthYearOf gives for no date.
// The Louisiana and California tests add their own fields afterwards.
testing::ExpectedState ExpectedStateOf(const StateEmployee& e) {
  testing::ExpectedState x{e.state.state_wages, e.state.state_tax, e.state.local_wages, e.state.local_tax,
                           e.state.state_name, e.state.local_name, e.amounts.YearWeeks() / 100, "0618", "0000"};
  return x;
}

struct Case {
  const char* title;
  StateLayoutWriter writer;
  const char* numeric;
  const char* account;  // the account answer
  testing::StateFileForm form;
};

StateAnswers AnswersOf(const Case& c) {
  StateAnswers a;
  a.federal = FederalDefaults(MediaDefaults{"Harbor Tool Co.", "1 Dock St", {"Madison", "WI", "53703", ""}, "371234567"});
  a.federal.ssa_number = "69123456 ";
  a.federal.prior_ein = "999999999";  // asked by none of these writers: never written
  a.account = c.account;
  return a;
}

// The account changes on its way into some files. Wisconsin's "wi88123-1" loses its hyphen and
// last digit and turns to capitals; Idaho keeps the digits 0012345 and fills them with zeros on
// the left to twelve. Michigan has no account here, and the digits of the SSA number are expected
// in its place.
const Case kCases[] = {
    {"Michigan", StateLayoutWriter::kSingle, "26", "", {"PRSSSMM", "26", "69123456", "", "1291", true}},
    {"Oregon", StateLayoutWriter::kOregon, "41", "123456-7", {"PRSSSMM", "41", "", "123456-7", "1291", false}},
    {"Maryland", StateLayoutWriter::kMaryland, "24", "MD0012345678", {"PRSSSMM", "24", "MD0012345678", "", "1291", false}},
    {"Colorado", StateLayoutWriter::kSecond, "08", "CO-8812-34", {"PRSS2MM", "08", "CO-8812-34", "", "1291", true}},
    {"Wisconsin", StateLayoutWriter::kSecond, "55", "wi88123-1", {"PRSS2MM", "55", "WI88123", "", "1291", true}},
    {"Idaho", StateLayoutWriter::kIdaho, "16", "ID 00-1234-5", {"PRIDMM", "16", "000000012345", "", "", false}},
};

TEST(StateLayoutFileTest, EachWritersFileReadsBackByTheStateLayouts) {
  std::vector<StateEmployee> employees;
  for (int n = 1; n <= 3; ++n) employees.push_back(FileEmployee(n, 123456 * n));
  std::vector<testing::ExpectedW2> expected;
  std::vector<testing::ExpectedState> states;
  for (const StateEmployee& e : employees) {
    expected.push_back(ExpectedOf(e));
    states.push_back(ExpectedStateOf(e));
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.title);
    const StateAnswers a = AnswersOf(c);
    MediaFieldError error;
    std::vector<std::string> records =
        StateLayoutRecords(StateWriterSpecOf(c.writer), a, 1991, c.numeric, employees, &error);
    // Ends the test when a file is refused, naming the field; records[4] below would otherwise
    // index an empty list.
    ASSERT_FALSE(records.empty()) << error.field;
    const auto upper = [](std::string& text) {
      for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    };
    // Copies, as Wisconsin's expectations are turned to capitals below and the next writer must
    // start from the mixed-case ones.
    std::vector<testing::ExpectedW2> want = expected;
    std::vector<testing::ExpectedState> want_states = states;
    if (std::string(c.numeric) == "55") {
      for (auto& w : want) upper(w.name);
      for (auto& s : want_states) upper(s.local_name);
    }
    const testing::W2FileCheck check = testing::CheckStateLayoutW2File(records, want, want_states, "1991", c.form);
    EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems);

    // 1E carries the SSA number only where the writer asks for it.
    const bool asks_ssa = c.writer != StateLayoutWriter::kOregon && c.writer != StateLayoutWriter::kMaryland;
    // Columns 16 to 24 of the fifth record. The blanks matter as much as the number: the answers
    // hold an SSA number for Oregon and Maryland too, and it must not reach their files.
    EXPECT_EQ(records[4].substr(15, 9), asks_ssa ? a.federal.ssa_number : std::string(9, ' '));
    if (std::string(c.numeric) == "55") {
      for (const std::string& r : records) {
        for (const char ch : r) EXPECT_FALSE(std::islower(static_cast<unsigned char>(ch))) << r;
      }
    }
  }
}

// Forty-two employees in a file without 2I: the second 1I holds the 42nd
// employee's amounts alone.
TEST(StateLayoutFileTest, TheSecondIntermediateTotalHoldsOnlyItsOwnBlock) {
  std::vector<StateEmployee> employees;
  std::vector<testing::ExpectedW2> expected;
  std::vector<testing::ExpectedState> states;
  for (int n = 1; n <= 42; ++n) {
    employees.push_back(FileEmployee(n, 1000 * n));
    expected.push_back(ExpectedOf(employees.back()));
    states.push_back(ExpectedStateOf(employees.back()));
  }
  const Case& michigan = kCases[0];
  MediaFieldError error;
  const std::vector<std::string> records =
      StateLayoutRecords(StateWriterSpecOf(michigan.writer), AnswersOf(michigan), 1991, "26", employees, &error);
  const testing::W2FileCheck check = testing::CheckStateLayoutW2File(records, expected, states, "1991", michigan.form);
  EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems);
  std::vector<std::string> intermediate;
  for (const std::string& r : records) {
    if (r.starts_with("1I")) intermediate.push_back(r);
  }
  // Stops before intermediate[1] is read if there is no second total. Forty-one employees fill the
  // first block; had their amounts run on into the second, it would show all 42: 1000 * 903 + 42 *
  // 2, or 0000903084, in place of 0000042002.
  ASSERT_EQ(intermediate.size(), 2u);
  // Wages (amount 2) at 25-34: the 42nd employee's 42000 + 2 cents alone.
  EXPECT_EQ(intermediate[1].substr(24, 10), "0000042002");
}

TEST(StateLayoutFileTest, ANegativeStateWageRefusesTheFileNamingTheEmployee) {
  std::vector<StateEmployee> employees = {FileEmployee(1, 5000), FileEmployee(2, 5000)};
  // One bad amount refuses the whole file: employee 1 comes first and is in order, yet no record
  // is handed back. The error gives the ID, the field and the cents as they stand.
  employees[1].state.state_wages = -1;
  MediaFieldError error;
  const Case& michigan = kCases[0];
  EXPECT_TRUE(StateLayoutRecords(StateWriterSpecOf(michigan.writer), AnswersOf(michigan), 1991, "26", employees, &error)
                  .empty());
  EXPECT_EQ(error.employee, "100002");
  EXPECT_EQ(error.field, "state wages");
  EXPECT_EQ(error.cents, -1);
}

}  // namespace
}  // namespace payroll

namespace payroll {
namespace {

// Louisiana: headers, then 1S and 2S per employee with the withholding
// status of the first tax slot's marker.
TEST(LouisianaFileTest, HeadersAndStateRecordsOnlyWithTheStatusDigit) {
  const struct {
    char marker;
    char digit;
  } kStatuses[] = {{'A', '1'}, {'I', '1'}, {'J', '2'}, {' ', '0'}, {'*', '0'}, {'X', '0'}};
  std::vector<StateEmployee> employees;
  std::vector<testing::ExpectedW2> expected;
  std::vector<testing::ExpectedState> states;
  int n = 0;
  for (const auto& s : kStatuses) {
    ++n;
    StateEmployee e = FileEmployee(n, 4000 * n);
    e.master.SetTaxSlot(1, 23, s.marker);
    employees.push_back(e);
    expected.push_back(ExpectedOf(e));
    testing::ExpectedState x = ExpectedStateOf(e);
    x.louisiana_status = s.digit;
    states.push_back(x);
  }
  FederalAnswers a = FederalDefaults(MediaDefaults{"Bayou Supply", "9 Canal St", {"New Orleans", "LA", "70130", ""}, "371234567"});
  a.ssa_number = "69555    ";
  a.prior_ein = "999999999";
  MediaFieldError error;
  const std::vector<std::string> records = LouisianaRecords(a, 1991, "22", employees, &error);
  const testing::W2FileCheck check = testing::CheckLouisianaW2File(records, expected, states, "1991", "69555");
  EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems);
  // No employees, no file: not even the headers come back.
  EXPECT_TRUE(LouisianaRecords(a, 1991, "22", {}, &error).empty());
}

}  // namespace
}  // namespace payroll

namespace payroll {
namespace {

// California: headers without the SSA number, then 1S and 2S per employee
// with the voluntary disability deduction and the SDI slot's tax.
TEST(CaliforniaFileTest, DisabilityAndSDIAmountsFollowTheAnswers) {
  constexpr int kSDI = 59;
  const struct {
    const char* title;
    const char* disability;
    const char* deduction;
    bool counts;  // the deduction's amount lands in 71-75
  } kAnswers[] = {{"no disability insurance", "N", "3", false}, {"deduction 3", "Y", "3", true}};
  for (const auto& c : kAnswers) {
    SCOPED_TRACE(c.title);
    std::vector<StateEmployee> employees;
    std::vector<testing::ExpectedW2> expected;
    std::vector<testing::ExpectedState> states;
    for (int n = 1; n <= 3; ++n) {
      StateEmployee e = FileEmployee(n, 2500 * n);
      // The employees have this deduction in both rounds. With the answer N it must stay out
      // although deduction 3 is still named, so the answer decides and not the amount.
      e.amounts.SetYearToDate(amount::kDeduction1 + 2, 12.34 * n);
      if (n != 2) {  // the second employee pays no SDI
        // The SDI tax sits in slot 2 for the first employee and slot 4 for the third, so it has to
        // be found by its tax number. The amounts are 45.60 and 136.80.
        e.master.SetTaxSlot(n == 1 ? 2 : 4, kSDI, ' ');
        e.amounts.SetYearToDate(amount::kTaxSlot1 + (n == 1 ? 1 : 3), 45.60 * n);
      }
      employees.push_back(e);
      expected.push_back(ExpectedOf(e));
      testing::ExpectedState x = ExpectedStateOf(e);
      x.disability = c.counts ? 1234 * n : 0;
      x.sdi = n == 2 ? 0 : 4560 * n;
      states.push_back(x);
    }
    CaliforniaAnswers a;
    a.federal = FederalDefaults(MediaDefaults{"Pacific Tool", "800 Wilshire", {"Los Angeles", "CA", "90017", ""}, "371234567"});
    a.federal.ssa_number = "69123456 ";  // not asked by this writer: never written
    a.federal.prior_ein = "999999999";
    a.account = "123-4567-8";
    a.sdi_code = std::to_string(kSDI);
    a.disability = c.disability;
    a.deduction = c.deduction;
    MediaFieldError error;
    const std::vector<std::string> records = CaliforniaRecords(a, 1991, "06", employees, &error);
    const testing::W2FileCheck check =
        testing::CheckStateOnlyW2File(records, expected, states, "1991", {true, "123-4567-8", "06", "1291"});
    EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems);
  }
}

TEST(CaliforniaFileTest, AnAmountTooWideRefusesTheFileAndNoEmployeeGivesNone) {
  StateEmployee e = FileEmployee(1, 100);
  e.master.SetTaxSlot(3, 59, ' ');
  e.amounts.SetYearToDate(amount::kTaxSlot1 + 2, 1000.00);  // 100000 cents: six digits in a field of five
  CaliforniaAnswers a;
  a.sdi_code = "59";
  MediaFieldError error;
  EXPECT_TRUE(CaliforniaRecords(a, 1991, "06", {e}, &error).empty());
  EXPECT_EQ(error.field, "SDI withheld");
  EXPECT_TRUE(CaliforniaRecords(a, 1991, "06", {}, &error).empty());
}

// Number and type must both fit: 59, 9 and 57 pass with types E, S and L, while 60 fails with N or
// a blank. 4 and 0 fail in spite of type E, as they do not come after the federal record.
TEST(CaliforniaFileTest, TheSDITaxCodeMustNameAWithholdingRecordAfterTheFederalOne) {
  const struct {
    int n;
    char type;
    bool usable;
  } kCodes[] = {{59, 'E', true}, {9, 'S', true}, {57, 'L', true}, {60, 'N', false},
                {60, ' ', false}, {4, 'E', false}, {0, 'E', false}};
  for (const auto& c : kCodes) {
    EXPECT_EQ(UsableSDITaxRecord(c.n, TaxOf(c.type, "CA SDI")), c.usable) << c.n << " " << c.type;
  }
  EXPECT_FALSE(UsableSDITaxRecord(70, StateTaxRecord{""}));  // past the end of the tax file
}

}  // namespace
}  // namespace payroll

namespace payroll {
namespace {

// Code S keeps the order and drops just the comma, so "Alice M." keeps its period. Code F takes
// periods and commas out and moves the last word to the front; a suffix is set aside first and put
// at the end, in the case it was typed: "Ann Lee cpa" gives "Lee Ann cpa".
TEST(NewYorkFileTest, NamesAreRebuiltLastNameFirstWithTheSuffixLast) {
  const struct {
    const char* stored;
    const char* code;
    const char* name;
  } kNames[] = {
      {"Baker, Alice M.", "S", "Baker Alice M."},
      {"  John Q. Public, Jr. ", "F", "Public John Q Jr"},
      {"Mary Ann Smith", "F", "Smith Mary Ann"},
      {"Ann Lee cpa", "F", "Lee Ann cpa"},
      {"Madonna", "F", "Madonna"},
      {"Jr", "F", "Jr"},                    // a lone word is the name, not a suffix
      {"Robert Jones III", "F", "Jones Robert III"},
      {"Karl Jrr", "F", "Jrr Karl"},         // not a suffix
  };
  for (const auto& c : kNames) EXPECT_EQ(NewYorkName(c.stored, c.code), c.name) << c.stored;
}

// State from the New York slot, Yonkers from either Yonkers code, any other
// local slot as other local tax.
TEST(NewYorkFileTest, YonkersAndOtherLocalTaxesAndTheTotals) {
  constexpr int kNewYork = 38, kYonkersR = 57, kYonkersNR = 58, kNYC = 59;
  std::map<int, StateTaxRecord> file = {{kNewYork, TaxOf('S', "NY STATE")},
                                        {kYonkersR, TaxOf('L', "YONKERS R")},
                                        {kYonkersNR, TaxOf('L', "YONKERS NR")},
                                        {kNYC, TaxOf('L', "NYC")}};
  const TaxRecordReader read = [&](int n) { return file.at(n); };
  NewYorkAnswers a;
  a.federal = FederalDefaults(MediaDefaults{"Hudson Tool", "1 River Rd", {"Yonkers", "NY", "10701", "2231"}, "371234567"});
  a.federal.name_code = "F";
  a.federal.employment_type = "P";
  a.employer_id = "13-1234567A";
  a.transmitter_id = "13-7654321B";
  a.yonkers_resident = kYonkersR;
  a.yonkers_nonresident = kYonkersNR;

  MediaEmployee resident = EmployeeWith("100001");
  resident.master.SetTaxSlot(1, kNewYork, ' ');
  resident.master.SetTaxSlot(2, kYonkersR, ' ');
  // A local tax under neither Yonkers code: its 33.00 must go to other local tax and leave Yonkers
  // at 16.10.
  resident.master.SetTaxSlot(3, kNYC, ' ');
  resident.amounts.SetYearToDate(amount::kTaxSlot1, 400.00);
  resident.amounts.SetYearToDate(amount::kTaxSlot1 + 1, 16.10);
  resident.amounts.SetYearToDate(amount::kTaxSlot1 + 2, 33.00);
  PutField(resident.master.record, 8, 24, "John Q. Public Jr.");
  PutField(resident.master.record, 110, 11, "101-22-3333");
  MediaEmployee commuter = EmployeeWith("100002");  // only a Yonkers non-resident slot
  commuter.master.SetTaxSlot(4, kYonkersNR, ' ');
  commuter.amounts.SetYearToDate(amount::kTaxSlot1 + 3, 5.25);
  PutField(commuter.master.record, 8, 24, "Ann Lee");
  PutField(commuter.master.record, 110, 11, "202-33-4444");

  std::vector<NewYorkEmployee> employees;
  std::vector<testing::ExpectedNewYork> expected;
  // The order must match that of `expected`, as the loop below pairs the two by index to fill in
  // the social security digits.
  for (const MediaEmployee* e : {&resident, &commuter}) {
    NewYorkEmployee n{e->master, {}, ComputeNewYorkAmounts(*e, kNewYork, a, read)};
    n.w2.cents[w2::kAllocatedTips] = 1200;
    n.w2.cents[w2::kFringeBenefits] = 3400;
    employees.push_back(n);
  }
  // 10000 + 500 + 300 + 200 regular, overtime, tips, other: the state wages.
  expected.push_back({"", "Public John Q Jr", false, 40000, 3300, 1610, 1100000, 1200, 3400});
  // The commuter has the same 11000.00 of earnings, but without a New York slot the state wages
  // and tax are 0; just the 5.25 for Yonkers remains.
  expected.push_back({"", "Lee Ann", false, 0, 0, 525, 0, 1200, 3400});
  for (std::size_t i = 0; i < expected.size(); ++i) {
    expected[i].ssn_digits = DigitsOnly(employees[i].master.SocialSecurityNumber());
  }
  MediaFieldError error;
  const std::vector<std::string> records = NewYorkRecords(a, 1991, employees, &error);
  const testing::W2FileCheck check =
      testing::CheckNewYorkW2File(records, expected, "1991", "13-1234567A", "13-7654321B", 'P');
  EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems);
  EXPECT_TRUE(NewYorkRecords(a, 1991, {}, &error).empty());
}

}  // namespace
}  // namespace payroll
