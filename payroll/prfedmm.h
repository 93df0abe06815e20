// PRFEDMM: the federal W-2 wage report on diskette, the file "W2REPORT" of
// 128-character records: transmitter (1A 2A), computer and return address
// (1B 2B), employer (1E 2E), three records per employee (1W 2W 3W),
// intermediate totals after every block of 41 employees and after the last
// (1I 2I), employer totals (1T 2T) and the final record (1F).
//
// The records are built whole before a byte is written: an amount a field
// cannot hold (negative, or wider than the field) refuses the file with a
// message naming the employee and the field.

#ifndef HTA_PAYROLL_PRFEDMM_H_
#define HTA_PAYROLL_PRFEDMM_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/prmmwriter.h"

namespace payroll {

// The answers of the two prompt pages.
struct FederalAnswers {
  std::string ssa_number;  // nine blanks, or beginning with "69"
  std::string employer_name, employer_address, employer_city, employer_state, employer_zip, employer_zip_extension,
      employer_ein, prior_ein;
  std::string transmitter_name, transmitter_address, transmitter_city, transmitter_state, transmitter_zip,
      transmitter_zip_extension, transmitter_ein;
  std::string return_name, return_address, return_city, return_state, return_zip, return_zip_extension;
  std::string name_code = "S";        // "S" last name first, "F" first name first
  std::string employment_type = "R";  // one of "RAHMQX"
};

// The answers' defaults: the employer's from the company, the transmitter
// and return address the employer's.
FederalAnswers FederalDefaults(const MediaDefaults& d);

// Whether a state/local SSA number may be written: blank, or "69...".
bool ValidStateSSANumber(const std::string& number);

struct FederalEmployee {
  EmployeeMaster master;
  W2Amounts amounts;
};

// Every record of the federal file for `employees` in their order, tax year
// `tax_year` (four digits), control numbers after `last_control` (0 for a
// fresh run). Empty with *error set when a field cannot hold its value; empty
// without an error when there is no employee.
std::vector<std::string> FederalW2Records(const FederalAnswers& answers, int tax_year,
                                          const std::vector<FederalEmployee>& employees, std::int32_t last_control,
                                          MediaFieldError* error);

// What a writer on the federal layout keeps of it. The federal file keeps
// everything; the state writers leave records and fields out and add their
// own records after each employee's.
struct FederalLayout {
  bool third_w = true;                     // 3W per employee
  bool second_i = true;                    // 2I after each 1I
  bool plans_and_dependent_care = true;    // 2W 44-62 and 122-128
  bool second_i_dependent_care = true;     // 2I 3-12
  bool full_second_t = true;               // else 2T holds only 3-14 and 16-28
  bool upper_case = false;                 // every record in capitals
  // The records after employee i's federal ones; false with *error set
  // refuses the file.
  std::function<bool(std::size_t i, std::vector<std::string>& out, MediaFieldError* error)> after_employee;
};

std::vector<std::string> FederalLayoutRecords(const FederalAnswers& answers, int tax_year,
                                              const std::vector<FederalEmployee>& employees,
                                              std::int32_t last_control, const FederalLayout& layout,
                                              MediaFieldError* error);

// The six header records 1A 2A 1B 2B 1E 2E of the answers.
std::vector<std::string> FederalHeaderRecords(const FederalAnswers& answers, int tax_year);

// The employee's name and address record as 1W holds it, under `code`;
// `marks`: the " DECD" and statutory marks of the federal record.
MediaRecord EmployeeNameRecord(const EmployeeMaster& m, std::string_view code, bool marks);

// One prompt of a writer's prompt page: its script, its answer, the letters
// a one-letter choice accepts (empty for any answer), and the check that
// refuses an answer with a message (none: accepted).
struct MediaPrompt {
  std::string_view script;
  std::string* value;
  std::string_view choices;
  std::function<std::string(const std::string&)> refuse;
  std::int16_t* number = nullptr;  // a number field's answer (`value` unused)
  std::function<bool()> asked;     // empty: always asked; false: passed over
};

// Asks the fields of one page, then ACCEPT. A key other than Enter goes
// back a field (out of the page on its first field); ACCEPT "N" asks the
// page again. False: the user went back out of the page.
bool AskMediaPage(PRState& pr, const std::vector<MediaPrompt>& prompts);
// Both pages, page 1 again when the user goes back out of page 2; false
// when the user went back out of page 1.
bool AskMediaPages(PRState& pr, const std::vector<MediaPrompt>& page1, const std::vector<MediaPrompt>& page2);

// The federal prompt pages: page 1's employer and transmitter fields, page
// 2's return-address fields, name code and type of employment, and the
// lines that clear them.
std::vector<MediaPrompt> EmployerAndTransmitterPrompts(FederalAnswers& a, bool prior_ein);
std::vector<MediaPrompt> ReturnAddressPrompts(FederalAnswers& a);
std::vector<MediaPrompt> NameCodeAndEmploymentPrompts(FederalAnswers& a);
inline constexpr std::string_view kPromptClear =
    "[M0301K][M0401K][M0501K][M0601K][M0701K][M0801K][M0901K][M1001K][M1101K][M1201K]"
    "[M1301K][M1401K][M1501K][M1601K][M1701K][M1801K][M2001K]<>";

// The block size of the intermediate totals.
inline constexpr int kFederalBlock = 41;

// The writer, as the magnetic-media menu starts it.
void PRFEDMM(PRState& pr);
// The same with the run's values given (a test's diskette change).
void RunFederalWriter(PRState& pr, MediaRun& run);

}  // namespace payroll

#endif  // HTA_PAYROLL_PRFEDMM_H_
