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
#include <string>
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

// The block size of the intermediate totals.
inline constexpr int kFederalBlock = 41;

// The writer, as the magnetic-media menu starts it.
void PRFEDMM(PRState& pr);
// The same with the run's values given (a test's diskette change).
void RunFederalWriter(PRState& pr, MediaRun& run);

}  // namespace payroll

#endif  // HTA_PAYROLL_PRFEDMM_H_
