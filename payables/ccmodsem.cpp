/*
 * Takes a module's semaphore for one caller alone, and runs tasks under a trap that brings the
 * module back to shared use. The semaphore handle travels in the hand-over block, so a request
 * reads that block first and writes it back last. Both traps record the error, clean up and reset
 * before they go to ProgramSwitchAP.
 */
#include "payables/ccmodsem.h"

#include <string>

#include "platform/semaphore/semaphore.h"
#include "runtime/error_trap.h"
#include "runtime/hand_over.h"
#include "runtime/message_box.h"
#include "runtime/share_block.h"
#include "shared/ccmodsm2.h"

namespace payables {

void RequestModuleExclusive(APState& ap, std::string_view path, std::int16_t& result, std::string_view code) {
  runtime::RunTimeShareBlock& rt = ap.rt;
  result = 0;
  std::string module;
  int position = 0;
  shared::ModuleName(code, module, position);
  if (position == 0) return;
  try {
    runtime::ReadHandOverBlockOrRaise(rt);
    semaphore::Handle held = runtime::HandOverHandle(rt.HandOver, position);
    std::int16_t status = 0;
    // The handle already held goes back first, so that this program's own claim cannot stand in
    // the way of the exclusive request. Only the status after that request is tested.
    semaphore::SemaphoreRelease(held, status);
    semaphore::Handle handle = semaphore::kNoHandle;
    semaphore::SemaphoreExclusive(shared::ModuleSemaphoreName(rt, path, code), handle, status);
    if (status == semaphore::kGranted) {
      result = -1;
    } else {
      rt.MessageCode.clear();
      rt.MessageText = shared::OtherUsersText(module);
      rt.MessagePrompt = std::string(shared::OtherUsersPrompt());
      runtime::ShowMessageBox(rt);
    }
    // Stored after a refusal too; otherwise the block would still carry the handle released above.
    runtime::HandOverPutHandle(rt.HandOver, position, handle);
    runtime::WriteHandOverBlockOrRaise(rt);
  } catch (const runtime::ErrorTrap& trap) {
    runtime::EnterErrorTrap(rt, trap);
    runtime::ErrorTrapCleanup(rt, -1);
    runtime::ErrorTrapReset(rt);
    ProgramSwitchAP(ap);
  }
}

void EnterModuleSharedAP(APState& ap, std::string_view path, std::string_view code) {
  shared::EnterModuleShared(
      ap.rt, [&ap](runtime::RunTimeShareBlock&) { ProgramSwitchAP(ap); }, path, code);
}

void RunExclusiveTask(APState& ap, void (*task)(APState&)) {
  try {
    task(ap);
  } catch (const runtime::ErrorTrap& trap) {
    runtime::EnterErrorTrap(ap.rt, trap);
    runtime::ErrorTrapCleanup(ap.rt, -1);
    runtime::ErrorTrapReset(ap.rt);
    // Kept across the shared entry, which may change StatusWord, so that the menu gets the number
    // of the error that stopped the task.
    const std::int16_t error = ap.rt.StatusWord;
    EnterModuleSharedAP(ap, ap.APDataPath, "AP");
    ap.rt.StatusWord = error;
    ProgramSwitchAP(ap);
  }
}

}  // namespace payables
