// The older module exclusion of the accounts payable period-end tasks (the
// G/L journal entries and the period close): asking for the AP module alone
// without falling back to a shared claim.
//
// It shares the module table, the semaphore names and the hand-over
// positions of the current exclusion (shared/ccmodsm2.h), and its callers
// enter the module shared again through shared::EnterModuleShared. What
// differs, and what a caller may rely on:
//  - the handle found at the module's position is given back first, so after
//    a refusal the caller holds no claim on the module at all until it enters
//    it shared again (the AP callers do so at once);
//  - a refusal shows one message box and returns result 0; it never returns
//    to MENU.RTM;
//  - the handle returned by the request (the claim, or none) is stored at the
//    module's position and the block is written in both cases;
//  - a run-time error inside (the block cannot be read or written) stores
//    the error number and calls ProgramSwitchAP.

#ifndef HTA_PAYABLES_CCMODSEM_H_
#define HTA_PAYABLES_CCMODSEM_H_

#include <cstdint>
#include <string_view>

#include "payables/apcommon.h"

namespace payables {

// result := -1 when the module `code` ("AP") of the data path `path` now
// belongs to the caller alone, else 0 (refused, after the message box; or a
// code outside the module table, with nothing done).
void RequestModuleExclusive(APState& ap, std::string_view path, std::int16_t& result, std::string_view code);

// shared::EnterModuleShared with ProgramSwitchAP as the trap's menu.
void EnterModuleSharedAP(APState& ap, std::string_view path, std::string_view code);

// Runs a task that may hold the AP module alone, with the trap those tasks
// share: a run-time error stores its number in the status word, clears the
// error state, enters the module shared again (so that no exclusive hold
// outlives the task) and calls ProgramSwitchAP.
void RunExclusiveTask(APState& ap, void (*task)(APState&));

}  // namespace payables

#endif  // HTA_PAYABLES_CCMODSEM_H_
