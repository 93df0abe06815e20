// The W-2 forms and the federal W-2 file end to end: hta starts MENU.RTM on
// the demo company, the key script picks the payroll entries. Before the
// W-2s are printed the federal file is refused; "2 - Print W-2s" prints the
// forms and the Notice 55 report to a disk file (golden, SUITE_UPDATE_GOLDEN=1
// rewrites it) and marks every employee; the federal file then holds every
// employee, read back field by field with amounts this test reckons itself
// from the demo's employee and tax files.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "payroll/pr_records.h"
#include "payroll/pr_years.h"
#include "payroll/prlib.h"
#include "runtime/dates.h"
#include "payroll/w2_file_check_test_util.h"
#include "platform/keyfile/keyfile.h"
#include "tests/support/ap_demo.h"
#include "tests/support/golden.h"
#include "tests/support/hta_session.h"

namespace {

namespace fs = std::filesystem;
using suite_test::ScreenWords;

// Company 01, run date 03/15/26, the payroll menu.
const std::string kToPayroll = "{Enter}{C-End}03/15/26{Enter}{Down}{Down}{Down}{Enter}";

// Every prompt of the W-2 task taken as offered: seven box questions, five
// form options, allocated tips and ACCEPT for each of `employees`, four
// copies, the Notice 55 paper.
std::string W2PromptsAsOffered(std::size_t employees) {
  std::string keys;
  for (std::size_t i = 0; i < 7 + 5 + 2 * employees + 4 + 1; ++i) keys += "{Enter}";
  return keys;
}

// The federal writer: drive A, the diskette, both pages as offered.
std::string FederalAsOffered() {
  std::string keys = "A{Enter}{Enter}";
  for (int i = 0; i < 17 + 9; ++i) keys += "{Enter}";
  return keys;
}

std::int64_t Cents(double v) { return payroll::CentsOf(v).value_or(0); }

class PRMediaE2E : public suite_test::APDemoTest {
 protected:
  void SetUp() override {
    APDemoTest::SetUp();
    if (HasFatalFailure()) return;
    fs::remove(dir_ / "bin/PRSUMS1.RTM");
    fs::create_symlink(fs::path(SUITE_BIN_DIR) / "PRSUMS1.RTM", dir_ / "bin/PRSUMS1.RTM");
    // Drive A is the diskette drive.
    fs::create_directories(dir_ / "diskA");
    suite_test::WriteWholeFile(dir_ / "hta.cfg",
                               "program_dir = bin\nsystem_dir = sys\ndrive.C = .\ndrive.A = diskA\nterminal = 07\n");
  }
  fs::path PRData() const { return dir_ / "CO01/PR"; }
  fs::path Diskette() const { return dir_ / "diskA/W2REPORT"; }

  std::string TaxRecord(int n) const {
    return suite_test::ReadWholeFile(PRData() / "PRTAX.D01").substr(static_cast<std::size_t>(n - 1) * 192, 192);
  }

  // The employees in the order of key 2 with their master and amounts.
  std::vector<std::pair<std::string, std::string>> Employees() const {
    std::map<std::string, std::string> amounts;
    for (const auto& [key, record] : suite_test::Records(PRData() / "PR01EMP.D01", 1)) {
      if (record[6] == payroll::kAmountsRecord) amounts[record.substr(0, 6)] = record;
    }
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, record] : suite_test::Records(PRData() / "PR01EMP.D01", 2)) {
      out.emplace_back(record, amounts[record.substr(0, 6)]);
    }
    return out;
  }

  // Each employee's figures of its tax slots, reckoned from the records: the
  // state wages and tax of the slot of tax record `state`, the tax of every
  // slot by its record number.
  struct SlotFigures {
    std::int64_t state_wages = 0, state_tax = 0;
    std::map<int, std::int64_t> by_record;
    int weeks = 0;
  };
  std::vector<SlotFigures> Figures(int state) const {
    std::map<std::string, std::string> marks;
    for (const auto& [key, record] : suite_test::Records(PRData() / "PR01EMP.D01", 1)) {
      if (record[6] == payroll::kDeductionMarksRecord) marks[record.substr(0, 6)] = record;
    }
    const payroll::StateTaxRecord tax{TaxRecord(state)};
    std::vector<SlotFigures> out;
    for (const auto& [master_record, amounts_record] : Employees()) {
      const payroll::EmployeeMaster m{master_record};
      const payroll::EmployeeAmounts a{amounts_record};
      const payroll::EmployeeDeductionMarks d{marks[master_record.substr(0, 6)]};
      SlotFigures x;
      x.weeks = a.YearWeeks() / 100;
      for (int slot = 1; slot <= payroll::kTaxSlots; ++slot) {
        if (!m.TaxSlotInUse(slot)) continue;
        const std::int64_t withheld = Cents(a.YearToDate(payroll::amount::kTaxSlot1 + slot - 1));
        x.by_record[m.TaxSlotRecord(slot)] += withheld;
        if (m.TaxSlotRecord(slot) != state) continue;
        x.state_tax = withheld;
        for (int j = 0; j < 8; ++j) {
          if (tax.EarningMark(j) != 'N') x.state_wages += Cents(a.YearToDate(j));
        }
        for (int k = 1; k <= payroll::kDeductionCount; ++k) {
          if (d.Mark(k, slot) == 'N') x.state_wages -= Cents(a.YearToDate(payroll::amount::kDeduction1 + k - 1));
        }
        if (tax.AddsAmount6()) x.state_wages += Cents(a.AmountAt(224));
      }
      out.push_back(x);
    }
    return out;
  }

  // What the federal file must say of each employee, reckoned here from the
  // records: the demo sets no W-2 boxes and no deductions, so the boxes are
  // 0 and the wages are the earnings the tax record marks.
  std::vector<payroll::testing::ExpectedW2> Expected() const {
    const payroll::FederalTaxRecord federal{TaxRecord(4)};
    const double base = federal.SocialSecurityWageBase();
    const payroll::PayrollYear& year = payroll::PayrollYearValues(2026);
    const double max_ss = payroll::PrRound(federal.SocialSecurityRate() * base, 2);
    const double max_medicare = payroll::PrRound(year.medicare_employee_rate * year.medicare_wage_base, 2);
    std::vector<payroll::testing::ExpectedW2> out;
    for (const auto& [master_record, amounts_record] : Employees()) {
      const payroll::EmployeeMaster m{master_record};
      const payroll::EmployeeAmounts a{amounts_record};
      // The deductions that tax record 2 does not subject to FICA or to
      // federal income tax come out of those wages.
      const payroll::DeductionDefinitions deductions{TaxRecord(2)};
      double not_fica = 0, not_fit = 0;
      for (int d = 1; d <= payroll::kDeductionCount; ++d) {
        const double amount = a.YearToDate(payroll::amount::kDeduction1 + d - 1);
        if (!deductions.SubjectToFICA(d)) not_fica += amount;
        if (!deductions.SubjectToFederalIncomeTax(d)) not_fit += amount;
      }
      payroll::testing::ExpectedW2 x;
      for (const char c : m.SocialSecurityNumber()) {
        if (std::isdigit(static_cast<unsigned char>(c))) x.ssn_digits += c;
      }
      x.name = m.Name();
      x.deceased = m.Deceased();
      x.statutory = m.Statutory();
      const double regular = a.YearToDate(0) + a.YearToDate(1) + a.YearToDate(2) + a.YearToDate(3);
      const double tips = a.YearToDate(payroll::amount::kTips);
      double fit_extra = federal.IncomeTaxMark(0) == "Y" ? tips : 0, fica_extra = 0;
      for (int i = 1; i <= 3; ++i) {
        const double other = a.YearToDate(payroll::amount::kOtherEarnings1 + i - 1);
        if (federal.IncomeTaxMark(i) == "Y") fit_extra += other;
        if (federal.FICAMark(i) == "Y") fica_extra += other;
      }
      const bool liable = std::string("!@#&").find(m.FICAStatus()[0]) == std::string::npos;
      const double ss = liable ? std::min(regular + fica_extra - not_fica, year.medicare_wage_base) : 0;
      x.cents[4] = Cents(std::min(ss, base));
      x.cents[15] = Cents(ss) + (tips > 0 ? Cents(std::min(tips, year.medicare_wage_base - ss)) : 0);
      x.cents[5] = tips > 0 ? Cents(std::max(0.0, std::min(tips, base - ss))) : 0;
      x.cents[2] = Cents(regular - not_fit + fit_extra);
      x.cents[1] = Cents(a.YearToDate(payroll::amount::kFederalWithholding));
      x.cents[0] = Cents(a.YearToDate(payroll::amount::kEIC));
      x.cents[8] = Cents(a.AllocatedTips());
      // The split of the FICA withheld F (dollars): Medicare at its maximum
      // above both maxima, social security at its maximum above the wage
      // base's Medicare tax and the social security maximum, else
      // Medicare's share of the combined rate.
      const auto split = [&](double f) {
        if (f >= max_ss + max_medicare) return std::pair{f - max_medicare, max_medicare};
        if (f >= base * year.medicare_employee_rate + max_ss) return std::pair{max_ss, f - max_ss};
        const double medicare = payroll::PrRound(f * 0.189542483, 2);
        return std::pair{f - medicare, medicare};
      };
      const auto [ss_tax, medicare_tax] = split(a.YearToDate(payroll::amount::kFICA));
      x.cents[3] = Cents(payroll::PrRound(ss_tax, 2));
      x.cents[16] = Cents(payroll::PrRound(medicare_tax, 2));
      const auto [u_ss, u_medicare] = split(a.UncollectedTipTax());
      x.cents[7] = Cents(payroll::PrRound(std::max(0.0, std::min(u_ss, max_ss - ss_tax)), 2)) +
                   Cents(payroll::PrRound(std::max(0.0, std::min(u_medicare, max_medicare - medicare_tax)), 2));
      out.push_back(x);
    }
    return out;
  }

  // What 1S and 2S must say of each employee for the state of `state`,
  // reckoned from the tax slots: the slot of the state's tax record gives
  // the state amounts, the first local slot the local ones; the wages are
  // the earnings the slot's tax record marks (the demo takes no
  // deductions), with amount 6 where the record's position 192 says "Y".
  std::vector<payroll::testing::ExpectedState> ExpectedStates(const std::string& state) const {
    const int k = payroll::StateTaxRecordNumber(state);
    const auto month_year = [](std::int16_t day) {
      if (day == -32768) return std::string("0000");
      const std::string text = runtime::DateToText(day);
      return text.substr(0, 2) + text.substr(6, 2);
    };
    std::vector<payroll::testing::ExpectedState> out;
    for (const auto& [master_record, amounts_record] : Employees()) {
      const payroll::EmployeeMaster m{master_record};
      const payroll::EmployeeAmounts a{amounts_record};
      payroll::testing::ExpectedState x;
      bool state_seen = false, local_seen = false;
      for (int slot = 1; slot <= 4; ++slot) {
        const std::size_t at = 196 + 14 * static_cast<std::size_t>(slot - 1);
        if (master_record[at] == '*') continue;
        const int n = static_cast<unsigned char>(master_record[at - 1]);
        if (n < 5) continue;
        const std::string tax = TaxRecord(n);
        std::int64_t wages = 0;
        for (int j = 0; j < 8; ++j) {
          if (tax[35 + static_cast<std::size_t>(j)] != 'N') wages += Cents(a.YearToDate(j));
        }
        if (tax[191] == 'Y') wages += Cents(a.AmountAt(224));
        const std::int64_t withheld = Cents(a.YearToDate(payroll::amount::kTaxSlot1 + slot - 1));
        if (tax[32] == 'S' && n == k && !state_seen) {
          state_seen = true;
          x.state_wages = wages;
          x.state_tax = withheld;
          x.state_name = tax.substr(1, 10);
        } else if (tax[32] == 'L' && !local_seen) {
          local_seen = true;
          x.local_wages = wages;
          x.local_tax = withheld;
          x.local_name = tax.substr(1, 10);
        }
      }
      x.weeks = a.YearWeeks() / 100;
      x.hired = month_year(m.HireDate());
      x.terminated = month_year(m.TerminationDate());
      out.push_back(x);
    }
    return out;
  }

  // The W-2s printed, every employee marked.
  void PrintW2s() {
    Hta(kToPayroll + "2D{Enter}W2F{Enter}" + W2PromptsAsOffered(Employees().size()));
  }
};

// Every prompt after `first` on the state writers' pages taken as offered:
// the employer and transmitter fields and ACCEPT, then the return address,
// name code, type of employment and ACCEPT.
std::string StatePagesAfter(const std::string& first) {
  std::string keys = "A{Enter}{Enter}" + first;
  for (int i = 0; i < 14 + 1 + 8 + 1; ++i) keys += "{Enter}";
  return keys;
}

void Upper(std::string& text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The state files on the federal layout from the state menu, one run per
// state choice: each file holds every employee with its 1S and 2S, the
// amounts as reckoned here from the employee and tax files. Every state has
// an employee with state wages and tax in a slot of its own (an employee's
// other state slots withhold other amounts, and Mississippi's wages leave
// the tips out), and an employee without a slot of the state has zero
// state amounts.
TEST_F(PRMediaE2E, TheStateFilesOnTheFederalLayoutHoldEveryEmployee) {
  PrintW2s();
  const auto employees = Expected();
  struct Run {
    const char* title;
    const char* keys;       // the menu letter and the answers before the employer's
    const char* state;
    const char* file;
    payroll::testing::StateFileForm form;
  } const kRuns[] = {
      {"Michigan", "2{Enter}", "MI", "W2REPORT", {"PRSSSMM", "26", "", "", "1226", true}},
      {"Minnesota", "3{Enter}", "MN", "W2REPORT", {"PRSSSMM", "27", "", "", "1226", true}},
      {"Oklahoma", "4{Enter}", "OK", "W2REPORT", {"PRSSSMM", "40", "", "", "1226", true}},
      {"Mississippi", "M{Enter}", "MS", "W2REPORT", {"PRSSSMM", "28", "", "", "1226", true}},
      {"Maine", "6{Enter}", "ME", "METAX", {"PRSSSMM", "23", "", "", "1226", true}},
      {"Colorado", "C{Enter}CO778-1{Enter}", "CO", "W2REPORT", {"PRSS2MM", "08", "CO778-1", "", "1226", true}},
      {"Wisconsin", "W{Enter}ab1234-5{Enter}", "WI", "STATREPT", {"PRSS2MM", "55", "AB1234", "", "1226", true}},
      {"Oregon", "5123456-7{Enter}", "OR", "W2REPORT", {"PRSSSMM", "41", "", "123456-7", "1226", false}},
      {"Maryland", "7MD0012345678{Enter}", "MD", "W2REPORT", {"PRSSSMM", "24", "MD0012345678", "", "1226", false}},
      {"Idaho", "I{Enter}ID-0042{Enter}", "ID", "W2REPORT.D01", {"PRIDMM", "16", "000000000042", "", "", false}},
  };
  for (const Run& run : kRuns) {
    SCOPED_TRACE(run.title);
    const std::string keys(run.keys);
    Hta(kToPayroll + "G{Enter}S" + keys.substr(0, 1) + StatePagesAfter(keys.substr(1)));
    const fs::path file = dir_ / "diskA" / run.file;
    ASSERT_TRUE(fs::exists(file)) << snapshots_;
    const std::vector<std::string> records = payroll::testing::MediaRecords(suite_test::ReadWholeFile(file));
    std::vector<payroll::testing::ExpectedW2> want = employees;
    std::vector<payroll::testing::ExpectedState> states = ExpectedStates(run.state);
    const auto of_the_state = std::count_if(states.begin(), states.end(),
                                            [](const auto& x) { return x.state_wages > 0 && x.state_tax > 0; });
    EXPECT_GE(of_the_state, 1) << "no employee with " << run.state << " wages and tax";
    EXPECT_LT(static_cast<std::size_t>(of_the_state), states.size()) << "no employee outside " << run.state;
    if (std::string(run.state) == "WI") {
      for (auto& w : want) Upper(w.name);
      for (auto& st : states) {
        Upper(st.state_name);
        Upper(st.local_name);
      }
      for (const std::string& r : records) {
        EXPECT_EQ(std::count_if(r.begin(), r.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); }),
                  0)
            << r;
      }
    }
    const payroll::testing::W2FileCheck check =
        payroll::testing::CheckStateLayoutW2File(records, want, states, "2026", run.form);
    EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems) << snapshots_;
    fs::remove(file);
  }
  // Oregon's own employee has its state amounts, the others none.
  const auto oregon = ExpectedStates("OR");
  EXPECT_EQ(std::count_if(oregon.begin(), oregon.end(), [](const auto& x) { return x.state_tax > 0; }), 1);
}

// Louisiana's file: no federal employee or total records; Jones, given the
// withholding status J here, gets "2" at 2S 110, the others "0".
TEST_F(PRMediaE2E, LouisianaWritesTheStatusOfTheFirstTaxSlot) {
  PrintW2s();
  {
    keyfile::File* f = nullptr;
    ASSERT_EQ(keyfile::Open((PRData() / "PR01EMP.D01").string(), {}, &f), keyfile::Status::kDone);
    keyfile::Entry e{1, payroll::EmployeeKey("100050", payroll::kMasterRecord), 0};
    ASSERT_EQ(keyfile::FindEqual(f, &e), keyfile::Status::kDone);
    std::string record;
    ASSERT_EQ(keyfile::ReadRecord(f, e.position, &record), keyfile::Status::kDone);
    record[196] = 'J';
    ASSERT_EQ(keyfile::WriteRecord(f, e.position, record), keyfile::Status::kDone);
    keyfile::Close(f);
  }
  std::string keys = "A{Enter}{Enter}69123{Enter}";
  for (int i = 0; i < 14 + 1 + 6 + 1; ++i) keys += "{Enter}";
  Hta(kToPayroll + "G{Enter}S8" + keys);
  const std::vector<std::string> records =
      payroll::testing::MediaRecords(suite_test::ReadWholeFile(dir_ / "diskA/W2REPORT"));
  std::vector<payroll::testing::ExpectedState> states = ExpectedStates("LA");
  const auto employees = Employees();
  for (std::size_t i = 0; i < employees.size(); ++i) {
    const char marker = employees[i].first[196];
    states[i].louisiana_status = marker == 'J' ? '2' : (marker == 'A' || marker == 'I') ? '1' : '0';
  }
  const payroll::testing::W2FileCheck check =
      payroll::testing::CheckLouisianaW2File(records, Expected(), states, "2026", "69123");
  EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems) << snapshots_;
  bool jones = false;
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    if (records[i].starts_with("1S") && records[i].substr(2, 9) == "505667777") {
      jones = true;
      EXPECT_EQ(records[i + 1][109], '2');
      EXPECT_NE(records[i + 1].substr(53, 9), "000000000") << "Jones's Louisiana wages";
    }
  }
  EXPECT_TRUE(jones) << snapshots_;
}

// Oregon's account must read XXXXXX-X: seven digits are refused with the
// message and asked again.
TEST_F(PRMediaE2E, OregonRefusesAnAccountWithoutItsHyphen) {
  PrintW2s();
  // The keys end at the message, so that it is the screen left.
  Hta(kToPayroll + "G{Enter}S5A{Enter}{Enter}1234567{Enter}");
  EXPECT_NE(ScreenWords(snapshots_).find("***ACCOUNT NUMBER MUST USE FORM 'XXXXXX-X' - PRESS 'RETURN'***"),
            std::string::npos)
      << snapshots_;
  fs::remove(dir_ / "diskA/W2REPORT");
  Hta(kToPayroll + "G{Enter}S5" + StatePagesAfter("1234567{Enter}{Enter}123456-7{Enter}"));
  const std::vector<std::string> records =
      payroll::testing::MediaRecords(suite_test::ReadWholeFile(dir_ / "diskA/W2REPORT"));
  ASSERT_GT(records.size(), 9u) << snapshots_;
  for (const std::string& r : records) {
    if (r.starts_with("2S")) {
      EXPECT_EQ(r.substr(102, 8), "123456-7");
    }
  }
}

TEST_F(PRMediaE2E, FederalFileRefusedThenW2sPrintedThenTheFileHoldsEveryEmployee) {
  // Before any W-2 is printed: message 022, and no file left on the diskette.
  Hta(kToPayroll + "G{Enter}F" + "A{Enter}{Enter}");
  EXPECT_NE(ScreenWords(snapshots_).find("W-2 forms have not been printed for all employees."), std::string::npos)
      << snapshots_;
  EXPECT_FALSE(fs::exists(Diskette()));

  // Print W-2s to the disk file PRW2F.$01: forms and Notice 55.
  const std::size_t employees = Employees().size();
  Hta(kToPayroll + "2D{Enter}W2F{Enter}" + W2PromptsAsOffered(employees));
  const std::string forms = suite_test::ReadWholeFile(PRData() / "PRW2F.$01");
  ASSERT_NE(forms.find("*** End of IRS Notice 55 Report ***"), std::string::npos) << forms << snapshots_;
  suite_test::ExpectMatchesGolden(fs::path("prmedia") / "w2_forms.txt", forms);
  for (const auto& [master, amounts] : Employees()) {
    EXPECT_EQ(master[193], '7') << master.substr(0, 6);
  }

  // The federal file.
  Hta(kToPayroll + "G{Enter}F" + FederalAsOffered());
  const std::vector<std::string> records = payroll::testing::MediaRecords(suite_test::ReadWholeFile(Diskette()));
  const payroll::testing::W2FileCheck check = payroll::testing::CheckFederalW2File(records, Expected(), "2026");
  EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems) << snapshots_;
  // The demo's not-liable employee (100030, "!") has social security wages 0;
  // the deceased and statutory one (100040) " DECD" and "S".
  for (const std::string& r : records) {
    if (r.substr(0, 2) != "1W") continue;
    if (r.substr(2, 9) == "303445555") {
      const std::size_t i = static_cast<std::size_t>(&r - records.data());
      EXPECT_EQ(records[i + 1].substr(2, 7), "0000000");
    }
    if (r.substr(2, 9) == "404556666") {
      EXPECT_EQ(r.substr(33, 5), " DECD");
      EXPECT_EQ(r.substr(123, 1), "S");
    }
  }
}

// The W-2 prompts that decide what is printed and marked: the forms are
// marked only when a copy went to the printer, an employee typed twice in
// the manual selection gets one form, and allocated tips below zero are
// asked again.
TEST_F(PRMediaE2E, OnlyPrintedFormsMarkTheirEmployeesOnceEach) {
  std::string settings;
  for (int i = 0; i < 7; ++i) settings += "{Enter}";
  const std::size_t employees = Employees().size();
  std::string tips_as_offered;
  for (std::size_t i = 0; i < 2 * employees; ++i) tips_as_offered += "{Enter}";

  // Every copy answered N: nothing printed, nobody marked, the federal
  // file still refused.
  Hta(kToPayroll + "2D{Enter}W2F{Enter}" + settings + "{Enter}{Enter}{Enter}{Enter}{Enter}" + tips_as_offered +
      "N{Enter}N{Enter}N{Enter}N{Enter}{Enter}");
  EXPECT_EQ(suite_test::ReadWholeFile(PRData() / "PRW2F.$01").find("Baker"), std::string::npos);
  for (const auto& [master, amounts] : Employees()) EXPECT_NE(master[193], '7') << master.substr(0, 6);
  Hta(kToPayroll + "G{Enter}F" + "A{Enter}{Enter}");
  EXPECT_NE(ScreenWords(snapshots_).find("W-2 forms have not been printed for all employees."), std::string::npos)
      << snapshots_;

  // Manual selection of 100010 twice, department 1 then as offered: one
  // form, control number 1 only, and only 100010 marked. Its allocated tips
  // typed below zero are refused and asked again; 25.00 is stored.
  const std::string manual = kToPayroll + "2D{Enter}W2M{Enter}" + settings + "M{Enter}{Enter}{Enter}{Enter}{Enter}" +
                             "1{Enter}100010{Enter}{Enter}" + "{Enter}100010{Enter}{Enter}" + "{Esc}" +
                             "{Home}{C-End}-50{Enter}";
  Hta(manual);
  EXPECT_NE(ScreenWords(snapshots_).find("The allocated tips cannot be less than zero."), std::string::npos)
      << snapshots_;
  Hta(manual + "{Enter}{Home}{C-End}25{Enter}{Enter}" + "{Enter}{Enter}{Enter}{Enter}{Enter}");
  const std::string forms = suite_test::ReadWholeFile(PRData() / "PRW2M.$01");
  std::size_t bakers = 0;
  for (std::size_t at = forms.find("Baker, Alice M."); at != std::string::npos; at = forms.find("Baker, Alice M.", at + 1)) {
    ++bakers;
  }
  EXPECT_EQ(bakers, 4u) << "one form on each of the four copies\n" << forms;
  EXPECT_EQ(forms.find("0000002"), std::string::npos) << forms;
  for (const auto& [master, amounts] : Employees()) {
    EXPECT_EQ(master[193] == '7', master.substr(0, 6) == "100010") << master.substr(0, 6);
    if (master.substr(0, 6) == "100010") {
      EXPECT_DOUBLE_EQ(payroll::EmployeeAmounts{amounts}.AllocatedTips(), 25.00);
    }
  }
}

// The state menu: Escape shows the menu again, and F10 leaves for the
// program selections.
TEST_F(PRMediaE2E, TheStateMenuLeavesWithF10) {
  Hta(kToPayroll + "G{Enter}S{Esc}{F10}");
  const std::string first = suite_test::FirstWaitIn(snapshots_, "PRSUMS1.RTM");
  EXPECT_NE(first.find("Program Selections"), std::string::npos) << snapshots_;
}

// California from the state menu, after the W-2s are printed: an SDI tax
// code that names no withholding record is refused and asked again; No to
// the voluntary disability question writes 00000 at 2S 71-75, and each
// employee's SDI is the tax of the slot holding the chosen record.
TEST_F(PRMediaE2E, CaliforniaFileWithTheSDISlotAndNoDisabilityInsurance) {
  Hta(kToPayroll + "2D{Enter}W2F{Enter}" + W2PromptsAsOffered(Employees().size()));
  constexpr int kSDI = 59;  // the demo's CA SDI record
  std::string keys = kToPayroll + "G{Enter}S1" + "A{Enter}{Enter}" + "SA-1234567{Enter}";
  for (int i = 0; i < 14 + 1; ++i) keys += "{Enter}";  // employer, transmitter, ACCEPT
  // Name code, then SDI 60: past the end of the tax file.
  keys += "{Enter}" "60{Enter}";
  Hta(keys);
  EXPECT_NE(ScreenWords(snapshots_).find("INVALID TAX CODE"), std::string::npos) << snapshots_;
  EXPECT_FALSE(fs::exists(Diskette()));
  // The message, the SDI record, No, type of employment, ACCEPT.
  Hta(keys + "{Enter}" + std::to_string(kSDI) + "{Enter}" "N{Enter}{Enter}{Enter}");

  std::vector<payroll::testing::ExpectedState> states;
  bool someone_pays_sdi = false;
  for (const SlotFigures& f : Figures(payroll::StateTaxRecordNumber("CA"))) {
    payroll::testing::ExpectedState x;
    x.weeks = f.weeks;
    x.state_wages = f.state_wages;
    x.state_tax = f.state_tax;
    x.sdi = f.by_record.contains(kSDI) ? f.by_record.at(kSDI) : 0;
    someone_pays_sdi = someone_pays_sdi || x.sdi != 0;
    states.push_back(x);
  }
  ASSERT_TRUE(someone_pays_sdi) << "the demo has no employee with an SDI slot";
  const std::vector<std::string> records = payroll::testing::MediaRecords(suite_test::ReadWholeFile(Diskette()));
  const payroll::testing::W2FileCheck check = payroll::testing::CheckStateOnlyW2File(
      records, Expected(), states, "2026", {true, "SA-1234567", "06", "1226"});
  EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems) << snapshots_;
  for (const std::string& r : records) {
    if (r.substr(0, 2) == "2S") {
      EXPECT_EQ(r.substr(70, 5), "00000");
    }
  }
}

// New York from the state menu: IT2102.RPT with the demo's Yonkers codes.
// Names taken as stored (last name first), the file passes the layout
// check field by field: the Yonkers resident's tax lands in 2W 33-41 apart
// from the state tax, and the Yonkers non-resident who pays no state tax
// has zeros in 13-21 and 43-53 and the Yonkers tax in 33-41. Asked again
// with names first name first, the file differs only in the names, and the
// name entered that way ending in JR begins with the word before JR.
TEST_F(PRMediaE2E, NewYorkFileWithTheYonkersTaxAndNamesRebuilt) {
  Hta(kToPayroll + "2D{Enter}W2F{Enter}" + W2PromptsAsOffered(Employees().size()));
  constexpr int kResident = 57, kNonResident = 58;  // the demo's Yonkers records
  const int state = payroll::StateTaxRecordNumber("NY");
  const auto run = [&](const std::string& name_code) {
    std::string keys = kToPayroll + "G{Enter}S9" + "A{Enter}{Enter}";
    for (int i = 0; i < 14 + 1 + 6; ++i) keys += "{Enter}";  // page 1, ACCEPT, the return address
    keys += std::to_string(kResident) + "{Enter}" + std::to_string(kNonResident) + "{Enter}" + name_code +
            "{Enter}{Enter}{Enter}";
    fs::remove(dir_ / "diskA/IT2102.RPT");
    Hta(keys);
    return payroll::testing::MediaRecords(suite_test::ReadWholeFile(dir_ / "diskA/IT2102.RPT"));
  };

  const std::vector<payroll::testing::ExpectedW2> w2 = Expected();
  const std::vector<SlotFigures> figures = Figures(state);
  std::vector<payroll::testing::ExpectedNewYork> expected;
  std::string non_resident_ssn;
  std::int64_t non_resident_tax = 0;
  for (std::size_t i = 0; i < w2.size(); ++i) {
    payroll::testing::ExpectedNewYork x;
    x.ssn_digits = w2[i].ssn_digits;
    x.name = w2[i].name;
    std::erase(x.name, ',');
    x.statutory = w2[i].statutory;
    x.state_wages = figures[i].state_wages;
    x.state_tax = figures[i].state_tax;
    for (const auto& [record, tax] : figures[i].by_record) {
      if (record == kResident || record == kNonResident) x.yonkers_tax += tax;
    }
    x.allocated_tips = w2[i].cents[8];
    x.fringe = w2[i].cents[10];
    const auto& slots = figures[i].by_record;
    if (slots.contains(kNonResident) && !slots.contains(state)) {
      non_resident_ssn = x.ssn_digits;
      non_resident_tax = x.yonkers_tax;
    }
    expected.push_back(x);
  }
  ASSERT_FALSE(non_resident_ssn.empty()) << "the demo has no Yonkers non-resident without a New York slot";
  ASSERT_GT(non_resident_tax, 0);

  const std::vector<std::string> as_stored = run("");
  const payroll::testing::W2FileCheck check =
      payroll::testing::CheckNewYorkW2File(as_stored, expected, "2026", "371234567", "371234567", 'R');
  EXPECT_TRUE(check.problems.empty()) << ::testing::PrintToString(check.problems) << snapshots_;
  bool non_resident_seen = false;
  for (const std::string& r : as_stored) {
    if (!r.starts_with("2W") || r.substr(2, 9) != non_resident_ssn) continue;
    non_resident_seen = true;
    EXPECT_EQ(r.substr(12, 9), "000000000") << "no New York state tax: " << r;
    EXPECT_EQ(r.substr(42, 11), "00000000000") << "no New York state wages: " << r;
    EXPECT_EQ(std::stoll(r.substr(32, 9)), non_resident_tax) << r;
  }
  EXPECT_TRUE(non_resident_seen) << snapshots_;

  // First name first: Thomas A. Reed JR (808-99-1111) becomes "Reed Thomas A
  // JR"; every other field of the file stays as it was.
  const std::vector<std::string> first_name_first = run("F");
  ASSERT_EQ(first_name_first.size(), as_stored.size()) << snapshots_;
  bool reed_seen = false;
  for (std::size_t i = 0; i < as_stored.size(); ++i) {
    std::string before = as_stored[i], after = first_name_first[i];
    if (before.starts_with("1W") && after.starts_with("1W")) {
      if (after.substr(2, 9) == "808991111") {
        reed_seen = true;
        EXPECT_EQ(before.substr(11, 24), "Thomas A. Reed JR       ");
        EXPECT_EQ(after.substr(11, 24), "Reed Thomas A JR        ");
      }
      before.replace(11, 24, 24, ' ');
      after.replace(11, 24, 24, ' ');
    }
    EXPECT_EQ(after, before) << "record " << i + 1;
  }
  EXPECT_TRUE(reed_seen) << snapshots_;
}

// While another terminal holds an employee's record, the W-2 task does not
// write its mark over it: the run stops with the file error and the record
// is as it was.
TEST_F(PRMediaE2E, TheMarkWaitsForTheRecordLock) {
  keyfile::File* f = nullptr;
  ASSERT_EQ(keyfile::Open((PRData() / "PR01EMP.D01").string(), {}, &f), keyfile::Status::kDone);
  keyfile::Entry e{1, payroll::EmployeeKey("100010", payroll::kMasterRecord), 0};
  ASSERT_EQ(keyfile::FindEqual(f, &e), keyfile::Status::kDone);
  ASSERT_EQ(keyfile::LockRecord(f, e.position, 1), keyfile::Status::kDone);
  Hta(kToPayroll + "2D{Enter}W2F{Enter}" + W2PromptsAsOffered(Employees().size()));
  keyfile::Close(f);
  for (const auto& [master, amounts] : Employees()) {
    if (master.substr(0, 6) == "100010") {
      EXPECT_NE(master[193], '7');
    }
  }
}

}  // namespace
