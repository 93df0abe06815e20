// PR941: task 4 of the payroll reports program, the 941 reports. After the
// run date the user picks, as often as wanted, one of four reports: the
// 941A state wage report, the 941 worksheet with the record of federal tax
// deposits, the federal unemployment tax report (prfuta.h) and the FICA
// audit report. Nothing here changes the company's files.
//
// The 941A report and the FUTA report each build their own keyed work file
// in the payroll data path for the run (key: state + employee), named for
// the terminal so that two terminals of one company never share one: the
// data file "SCR" + terminal + ".D$$" and its key file "SCR" + terminal +
// ".K$$". It is deleted when the report ends, however it ends (printed,
// stopped by the user, a full disk, an error).
//
// A caller may assume: Run941Reports returns only as ProgramSwitchPR does
// (the report output has been closed by then).

#ifndef HTA_PAYROLL_PR941_H_
#define HTA_PAYROLL_PR941_H_

#include <cstdint>
#include <string>
#include <vector>

#include "payroll/pr941_calc.h"
#include "payroll/prcommon.h"

namespace payroll {

// The module entry (task 4).
void Run941Reports(PRState& pr);

struct QuarterAnswers;

// The 941A state wage report for the answers given: the work file built,
// the report printed to the open report, the work file deleted.
void Report941A(PRState& pr, const QuarterAnswers& q, bool mask);

// ---- What the 941 and FUTA reports share -------------------------------------------------

inline constexpr std::string_view k941Title = "941/FUTA REPORTS";

// The answers of the report prompts.
struct QuarterAnswers {
  std::int16_t quarter_end = 0;  // day number
  Period period = Period::kQuarter;
};

// The current quarter and year of the employee file's control record
// (quarter 1-4 at 118-119, the two-digit year at 120-121).
struct CurrentQuarter {
  int quarter = 0;
  int year = 0;
};
CurrentQuarter ReadCurrentQuarter(PRState& pr);

// The message for a quarter ending date the check refused (empty when it
// is in the quarter); *code := its numbered message ("019" for the year).
std::string QuarterDateMessage(QuarterDateCheck check, const CurrentQuarter& current, std::string* code);

// Asks the quarter ending date (`script`, the date field its only field)
// until it lies in the current quarter and year. False when the user left
// (InputKeyCode then holds the key).
bool AskQuarterEndingDate(PRState& pr, std::string_view script, std::int16_t& day);

// Asks Q or Y with `script`. False when the user left.
bool AskPeriod(PRState& pr, std::string_view script, Period& period);

// Every employee of the employee file in ID order, with its three records.
std::vector<PayrollEmployee> ReadEmployees(PRState& pr);

// Tax records 4 and 2 and the year table's row of `year` (four digits).
TaxSetup ReadTaxSetup(PRState& pr, int year);

// The four-digit year of a day number.
int YearOf(std::int16_t day);

// The terminal's work file of the 941A and FUTA reports.
std::string WorkFileName(const PRState& pr);

// A run's work file, created in slot kWorkFileSlot and deleted again when
// it goes out of scope (the report's own file set reopened without it).
inline constexpr int kWorkFileSlot = 7;
inline constexpr std::size_t kWorkRecordLength = 64;

class WorkFile {
 public:
  explicit WorkFile(PRState& pr);
  ~WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  // Shows "BUILDING WORK FILE..." and creates and opens the file; false
  // (the out-of-space message shown for a full disk, another failure
  // reported) when it cannot.
  bool Create();
  // Adds `record` (kWorkRecordLength characters) under `key` (state +
  // employee ID, 8 characters). False on a full disk (the message shown)
  // or another failure (reported).
  bool Add(const std::string& key, const std::string& record);
  // Every record in key order.
  std::vector<std::string> InKeyOrder();

 private:
  void OutOfSpace();
  PRState& pr_;
  std::string name_;
  bool open_ = false;
};

// The state of a tax slot: the two-letter code of tax record n ("  " for
// none) when the record is a state's.
std::string StateCodeOfRecord(int n);

// Number pictures of the reports.
inline constexpr std::string_view kAmountPicture = "#,###,###.##";

}  // namespace payroll

#endif  // HTA_PAYROLL_PR941_H_
