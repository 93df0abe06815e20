// APJCLIB: the job-cost distribution of an A/P invoice. The user splits the
// invoice's amount over up to four job-cost lines (job, phase, cost code,
// amount); the invoice entry turns the lines into job-cost transfer records
// when it stores the invoice. Nothing is written here.
//
// With the job-cost module interfaced (file slots 11-13 hold the job, phase
// and cost masters) every code is looked up and F2 lists the master's keys;
// without it any code is taken as typed and only the amounts are tested.
//
// A caller may assume: the rules (ValidateJobCostLine,
// CheckAmountToDistribute) are pure over the lines and a master lookup, so
// they are checked without files; amounts are compared rounded to cents by
// FnRound2.

#ifndef HTA_PURCHASING_APJCLIB_H_
#define HTA_PURCHASING_APJCLIB_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace purchasing {

struct POState;

inline constexpr int kJobCostLines = 4;
inline constexpr int kJobMasterSlot = 11;
inline constexpr int kPhaseMasterSlot = 12;
inline constexpr int kCostMasterSlot = 13;

// The four lines, held by the invoice entry across its invoice.
struct JobCostLines {
  std::array<std::string, kJobCostLines> jobs, phases, costs;  // 6, 2, 6 characters
  std::array<double, kJobCostLines> amounts{};

  double Total() const;
  void Clear();
};

// The fields of a line, as ValidateJobCostLine numbers them (0: the whole
// distribution).
namespace jc_field {
inline constexpr int kAll = 0;
inline constexpr int kJob = 1;
inline constexpr int kPhase = 2;
inline constexpr int kCost = 3;
inline constexpr int kAmount = 4;
}  // namespace jc_field

// Whether `key` is on the master of `slot`; for the phase master it also
// says whether the phase is kept by cost code (position 28 "Y").
using JobCostMasterLookup = std::function<bool(int slot, const std::string& key, bool& has_cost_codes)>;

// The outcome of a check: the numbered message ("" when valid) and the
// line and field the cursor goes back to.
struct JobCostCheck {
  std::string code;
  int line = 0;
  int field = jc_field::kJob;
  bool valid() const { return code.empty(); }
};

// The rules of one field of line `line` (0-3), or with jc_field::kAll of
// every line and then the total against `to_distribute`. A phase without
// cost codes gets the cost code "ALL" in `lines`. Without the interface
// (`interfaced` false) every code is taken as typed.
JobCostCheck ValidateJobCostLine(int field, JobCostLines& lines, int line, double to_distribute, bool interfaced,
                                 const JobCostMasterLookup& exists);

// The amount to distribute (rounded to cents in place) against the
// invoice's amount: "091" below a cent, "089" beyond the invoice amount on
// either side of 0, else "".
std::string CheckAmountToDistribute(double& to_distribute, double invoice_amount);

// True when job cost is not interfaced, when the master of `slot` is empty,
// or when `key` is on it; `has_cost_codes` the phase's flag (slot 12).
bool JobCostMasterExists(POState& po, bool interfaced, const std::string& key, int slot, bool& has_cost_codes);

// The F2 list of the master of `slot`, shown below `row`: the chosen key,
// or empty when the list was left.
std::string PickJobCostCode(POState& po, int slot, int row);

// The distribution window from `first_row`. -1: accepted with Y; 2:
// abandoned (F8, Escape at the question); 0: accepted from a window that
// showed the amount only, before the lines were finished again. The lines
// and the amount hold what the user typed.
std::int16_t DistributeToJobCost(POState& po, bool interfaced, int first_row, double invoice_amount,
                                 double& to_distribute, JobCostLines& lines, bool distributed);

}  // namespace purchasing

#endif  // HTA_PURCHASING_APJCLIB_H_
