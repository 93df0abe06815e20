// The state W-2 wage files on the federal layout: PRSSSMM (Michigan,
// Minnesota, Oklahoma, Maine, Mississippi), PRSS2MM (Colorado, Wisconsin),
// PROREMM (Oregon), PRMYDMM (Maryland) and PRIDMM (Idaho). Each writes the
// federal records it keeps and, after each employee's, the state pair 1S
// (the employee's name and address with the numeric state code) and 2S
// (the state account, weeks worked, hire and termination months and the
// state and local wages and taxes).
//
// The state and local amounts come from the employee's four tax slots: the
// slot whose tax record is the writer's state gives the state tax, the
// first local slot the local tax; each slot's wages are the earnings its
// tax record counts, less the deductions the employee's record "1" takes
// out of that slot, plus amount 6 where the tax record says so. An
// employee without a slot of the writer's state still gets 1S and 2S, with
// zero state amounts.

#ifndef HTA_PAYROLL_PRSTATEMM_H_
#define HTA_PAYROLL_PRSTATEMM_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/prfedmm.h"
#include "payroll/prmmwriter.h"

namespace payroll {

struct StateAmounts {
  std::int64_t state_wages = 0, state_tax = 0, local_wages = 0, local_tax = 0;
  std::string state_name, state_id, local_name;
};

// Tax record n of the company's tax file.
using TaxRecordReader = std::function<StateTaxRecord(int n)>;

// The wages of tax slot `slot` (1-4) whose tax record is `tax`, in cents.
std::int64_t TaxSlotWages(const MediaEmployee& e, const StateTaxRecord& tax, int slot);

// The state amounts for the state of tax record `state_index` and the
// first local slot's amounts.
StateAmounts ComputeStateAmounts(const MediaEmployee& e, int state_index, const TaxRecordReader& read);

// "MMYY" of a day number; "0000" for no date.
std::string MonthYearOf(std::int16_t day_number);

// The five writers on the federal layout.
enum class StateLayoutWriter { kSingle, kSecond, kOregon, kMaryland, kIdaho };

// What tells one writer from another (the writer-difference table).
struct StateWriterSpec {
  StateLayoutWriter writer;
  std::string_view name;          // "PRSSSMM"
  std::string_view fixed_state;   // "OR", "MD"; empty: the menu's
  std::string_view account_prompt;  // empty: none beside the SSA number
  bool asks_ssa_number;
  FederalLayout layout;
};
const StateWriterSpec& StateWriterSpecOf(StateLayoutWriter w);

// The answers of a state writer's prompts.
struct StateAnswers {
  FederalAnswers federal;
  std::string account;  // Oregon or Maryland account, state employer ID, Idaho permit
};

// Whether `account` is blank or of the form "XXXXXX-X" (its character 7 a
// hyphen).
bool ValidOregonAccount(const std::string& account);

struct StateEmployee {
  EmployeeMaster master;
  EmployeeAmounts amounts;
  W2Amounts w2;
  StateAmounts state;
};

// Every record of the writer's file; empty with *error set when a field
// cannot hold its value, empty without an error when there is no employee.
// `numeric_code`: the state's two-digit code.
std::vector<std::string> StateLayoutRecords(const StateWriterSpec& spec, const StateAnswers& answers, int tax_year,
                                            const std::string& numeric_code,
                                            const std::vector<StateEmployee>& employees, MediaFieldError* error);

// PRLOUMM, the Louisiana file: the headers 1A 2A 1E 2E (2E without the name
// code and type of employment), then 1S and 2S per employee; no totals.
// 2S holds the state/local SSA number, the numeric state code, the state
// wages and tax and at 110 the withholding status digit of the first tax
// slot's marker ("1" for A or I, "2" for J, else "0").
char LouisianaStatusDigit(char marker);
std::vector<std::string> LouisianaRecords(const FederalAnswers& answers, int tax_year, const std::string& numeric_code,
                                          const std::vector<StateEmployee>& employees, MediaFieldError* error);
void PRLOUMM(PRState& pr);
void RunLouisianaWriter(PRState& pr, MediaRun& run);

// PRCALMM, the California file: 1A 2A 1E 2E (1E without the state/local
// SSA number, 2E without the prior EIN), then 1S and 2S per employee; no
// totals. 2S holds the state employer account, the period, weeks worked,
// the state wages and tax, at 71-75 the employee's voluntary disability
// insurance (the year's amount of the chosen deduction) and at 76-80 the
// SDI withheld (the year's tax of the slot whose tax record is the SDI tax
// code).
struct CaliforniaAnswers {
  FederalAnswers federal;
  std::string account;      // state employer account, 12
  std::string sdi_code;     // a tax-file record number
  std::string disability = "N";
  std::string deduction;    // 1-6: the voluntary disability deduction
};
// The voluntary disability deduction chosen (1-6), 0 for none.
int CaliforniaDisabilityDeduction(const CaliforniaAnswers& a);
// Whether tax record `record` may be the SDI tax code: a state, local or
// other withholding record after the federal one.
bool UsableSDITaxRecord(int n, const StateTaxRecord& record);
std::vector<std::string> CaliforniaRecords(const CaliforniaAnswers& answers, int tax_year,
                                           const std::string& numeric_code,
                                           const std::vector<StateEmployee>& employees, MediaFieldError* error);
void PRCALMM(PRState& pr);
void RunCaliforniaWriter(PRState& pr, MediaRun& run);

// PRNYSMM, the New York wage file IT2102.RPT: 1A and 1E with 11-character
// IDs, 1W and 2W per employee, then 1T and 1F.
struct NewYorkAnswers {
  FederalAnswers federal;           // names, addresses, name code, type of employment
  std::string employer_id, transmitter_id;  // 11 each
  int yonkers_resident = 0, yonkers_nonresident = 0;  // tax-file record numbers
};
// The employee's name as the file holds it: last name first. Names entered
// last name first lose their commas; names entered first name first lose
// their commas and periods, a last word that is a suffix (JR, III, CPA ...)
// is set apart, and the name becomes "LAST FIRST MIDDLE SUFFIX", one blank
// between words.
std::string NewYorkName(const std::string& stored, const std::string& name_code);
struct NewYorkAmounts {
  std::int64_t state_tax = 0, state_wages = 0, local_tax = 0, yonkers_tax = 0;
};
// The state amounts from the New York slot, the Yonkers tax from the local
// slots of the two Yonkers codes, the other local slots' tax.
NewYorkAmounts ComputeNewYorkAmounts(const MediaEmployee& e, int state_index, const NewYorkAnswers& a,
                                     const TaxRecordReader& read);
struct NewYorkEmployee {
  EmployeeMaster master;
  W2Amounts w2;
  NewYorkAmounts ny;
};
std::vector<std::string> NewYorkRecords(const NewYorkAnswers& answers, int tax_year,
                                        const std::vector<NewYorkEmployee>& employees, MediaFieldError* error);
void PRNYSMM(PRState& pr, std::string_view state_code, std::string_view file_name);
void RunNewYorkWriter(PRState& pr, std::string_view state_code, std::string_view file_name, MediaRun& run);

// The writers as the state menu starts them.
void PRSSSMM(PRState& pr, std::string_view state_code, std::string_view file_name);
void PRSS2MM(PRState& pr, std::string_view state_code, std::string_view file_name);
void PROREMM(PRState& pr);
void PRMYDMM(PRState& pr);
void PRIDMM(PRState& pr, std::string_view state_code, std::string_view file_name);
// The same with the run's values given (a test's diskette change).
void RunStateLayoutWriter(PRState& pr, StateLayoutWriter w, std::string_view state_code, std::string_view file_name,
                          MediaRun& run);

}  // namespace payroll

#endif  // HTA_PAYROLL_PRSTATEMM_H_
