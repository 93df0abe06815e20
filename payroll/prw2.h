// PRW2: the W-2 forms task of the payroll reports program. It asks which
// amounts go in boxes 16, 17, 18, 22 and 23 and saves that choice in the
// employee file's control record (the magnetic-media writers read it),
// prints the forms (copies A to D, single or double width, an optional
// alignment mask), records allocated tips, marks every employee whose W-2
// was printed and prints the IRS Notice 55 report of uncollected FICA tax on
// tips.
//
// Settings text (132 characters of "Y"/"N" from control-record position
// 123): flags 1-3 box 16 miscellaneous incomes (not section 457), 4-6 the
// same for a section 457 plan, 7-12 / 13-15 box 22 deductions /
// miscellaneous incomes, 16-21 / 22-24 box 23 deductions / miscellaneous
// incomes, 25-30 / 31-33 box 18 deductions / miscellaneous incomes, then the
// table of box 17 (IRS codes A-L, 9 entries per code: deductions 1-6 and
// miscellaneous incomes 1-3).
//
// The employee's records are changed under their record lock: the
// allocated tips (amounts record, position 248) and the printed mark
// (position 194 and the ninth character of key 2, whose entry is removed
// and added again).

#ifndef HTA_PAYROLL_PRW2_H_
#define HTA_PAYROLL_PRW2_H_

#include <cstdint>
#include <string>
#include <vector>

#include "payroll/prmmwriter.h"

namespace payroll {

struct PRState;

// Positions of the settings in the control record.
namespace w2flag {
inline constexpr std::size_t kBox16 = 123;       // 3 miscellaneous incomes
inline constexpr std::size_t kBox16Plan457 = 126;
inline constexpr std::size_t kBox22Deductions = 129;  // 6
inline constexpr std::size_t kBox22Incomes = 135;     // 3
inline constexpr std::size_t kBox23Deductions = 138;
inline constexpr std::size_t kBox23Incomes = 144;
inline constexpr std::size_t kBox18Deductions = 147;
inline constexpr std::size_t kBox18Incomes = 153;
inline constexpr std::size_t kCodeTable = 156;  // 11 codes x 9
}  // namespace w2flag
inline constexpr std::string_view kIRSCodes = "ABCDEFGHJKL";

// What one form shows.
struct W2Form {
  std::int32_t control = 0;
  std::string employer_name, employer_address, employer_place, employer_ein, state_ssa;
  EmployeeMaster master;
  W2Amounts amounts;
  std::vector<std::pair<char, std::int64_t>> box17;  // code letter, cents
  std::int64_t box18 = 0;
  bool reissued = false;
};

// The box 17 entries and the box 18 amount of an employee's amounts record
// under the settings.
std::vector<std::pair<char, std::int64_t>> Box17Entries(const EmployeeAmounts& a, const W2Settings& s);
std::int64_t Box18Amount(const EmployeeAmounts& a, const W2Settings& s);

// The lines of one form (single width) or of two forms side by side (the
// second from column 70); the mask form prints placeholders in every field.
inline constexpr int kFormLines = 24;
std::vector<std::string> W2FormLines(const W2Form& form, bool double_width);
std::vector<std::string> W2MaskLines(bool double_width);

// One line of the Notice 55 report.
struct Notice55Line {
  std::string id, name, ssn;
  std::int64_t uncollected = 0;
};
std::vector<std::string> Notice55Lines(const std::vector<Notice55Line>& lines);

// The task-2 module entry.
void PrintW2Forms(PRState& pr);

}  // namespace payroll

#endif  // HTA_PAYROLL_PRW2_H_
