// POAPLIB: the accounts-payable side of PODUTY2's file table, for the
// invoice entry (task 4) and the vendor query (task 6).
//
// The slot plan is data, worked out from the company's module states, the
// A/P options and the task alone (PayablesSlotPlan), so which files a task
// opens is checked without opening any. OpenPayablesFiles reads the
// company, printer-assignment, A/P and G/L options records in three phases
// and opens the plan.
//
// A caller may assume: after OpenPayablesFiles, StatusWord 0 means the plan
// is open and the values below are set; -1 means a message was shown and
// the PO menu has run; 105 (no printer assignments for the terminal) means
// its message was shown once and the PO menu has run as well, so that the
// frame never repeats the task without a new choice.

#ifndef HTA_PURCHASING_POAPLIB_H_
#define HTA_PURCHASING_POAPLIB_H_

#include <cstdint>
#include <string>
#include <vector>

#include "purchasing/pocommon.h"

namespace purchasing {

// What OpenPayablesFiles leaves for the A/P task modules beside POState's
// own values (company paths and statuses, printer codes, generation codes).
struct PayablesValues {
  std::string CompanyName;  // trimmed
  std::string GLInterfaced = "N";
  std::string JCInterfaced = "N";
  bool CheckGLAccounts = false;       // A/P options position 27
  bool JobCostDistribution = false;   // A/P options position 28
  std::string APOptions3To10, APOptions11To18, APOptions20, APOptions21, APOptions25To26;
  std::int16_t Periods = 12;          // G/L options 27-28; 12 without G/L
  char AccountLength = '5';           // company record position 103: digits of a G/L account
};

// Slot 1 first. `ap_status` is the A/P module's status character.
struct PayablesPlanInput {
  int group = 2;
  int task = 4;
  char ap_status = 'Y';
  bool gl_interfaced = false;
  bool jc_interfaced = false;
};
std::vector<PlannedSlot> PayablesSlotPlan(const POState& po, const PayablesPlanInput& in);

// The job-cost interface flag: job cost installed and A/P options position
// 28 not "N".
bool JobCostInterfaced(char jc_status, char ap_options_28);

// See the file comment. REQUIRES: the field tables of A/P files 2, 7, 3 and
// 6 are defined.
void OpenPayablesFiles(POState& po, PayablesValues& ap);

}  // namespace purchasing

#endif  // HTA_PURCHASING_POAPLIB_H_
