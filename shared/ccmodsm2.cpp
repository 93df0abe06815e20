/*
 * Claims a module's semaphore for the running program, shared with other users or exclusively, and
 * carries the handle in the hand-over block. Both requests look up the module, read the block,
 * release the handle held there, make the new claim and store its handle. A refused shared claim
 * shows a message and goes back to the menu; a refused exclusive one falls back to a shared claim
 * first. Run-time errors on the way pass through WithModuleErrorTrap.
 */
#include "shared/ccmodsm2.h"

#include <string>

#include "platform/console/cp437.h"
#include "platform/semaphore/semaphore.h"
#include "runtime/chaining.h"
#include "runtime/error_trap.h"
#include "runtime/hand_over.h"
#include "runtime/message_box.h"
#include "runtime/share_block.h"

namespace shared {
namespace {

namespace handover = runtime::handover;

struct ModuleRow {
  std::string_view code;
  std::string_view name;
  int index;  // module number: its handle stands at 102 + 2 x index
};

// Rows are found by code, so their order is free, but each index must stay distinct because it
// fixes the handle's place in the block: 104 for GL, 120 for PO.
constexpr ModuleRow kModules[] = {
    {"GL", "General Ledger", 1}, {"AP", "Accounts Payable", 2}, {"AR", "Accounts Receivable", 3},
    {"SI", "Invoicing", 4},      {"IN", "Inventory", 5},        {"PR", "Payroll", 6},
    {"FA", "Fixed Assets", 7},   {"JC", "Job Cost", 8},         {"PO", "Purchase Order", 9},
};

constexpr auto kReturnToMenuPrompt = console::cp437("03]Press ◄──┘ to return to the menu...<I000001>");
constexpr auto kOtherUsersPrompt = console::cp437("03K][H]PRESS ◄──┘ TO CONTINUE<I003601500>");

std::string ExclusiveUseText(std::string_view module) {
  return "A process is now running in the " + std::string(module) +
         " module that requires that all other users exit from this module. "
         "As soon as this process is complete, you may return to this module.";
}

// The code must match exactly, blanks and case included. The pointer leads into the constant table
// and stays valid; an unknown code gives nullptr.
const ModuleRow* FindModule(std::string_view code) {
  for (const ModuleRow& row : kModules) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

void ShowBox(runtime::RunTimeShareBlock& rt, std::string text, std::string_view prompt) {
  rt.MessageCode.clear();
  rt.MessageText = std::move(text);
  rt.MessagePrompt = std::string(prompt);
  runtime::ShowMessageBox(rt);
}

// Steps 1-2 of both operations: the block as the session holds it, and the
// handle at the module's position given back.
void ReleaseHeldHandle(runtime::RunTimeShareBlock& rt, int position) {
  // The block is read before anything else because both the old handle and the company code in the
  // semaphore's name come from it.
  runtime::ReadHandOverBlockOrRaise(rt);
  semaphore::Handle held = runtime::HandOverHandle(rt.HandOver, position);
  std::int16_t status = 0;
  semaphore::SemaphoreRelease(held, status);
}


// Changes one handle in the block in memory and writes the whole block back, so the block must
// have been read beforehand.
void StoreHandle(runtime::RunTimeShareBlock& rt, int position, semaphore::Handle handle) {
  runtime::HandOverPutHandle(rt.HandOver, position, handle);
  runtime::WriteHandOverBlockOrRaise(rt);
}

// The module is another program's alone (or there is no semaphore service):
// the user is told and the program hands back to the main menu.
[[noreturn]] void ReturnToMenu(runtime::RunTimeShareBlock& rt, const ModuleRow& module) {
  ShowBox(rt, ExclusiveUseText(module.name), kReturnToMenuPrompt.view());
  // The menu level and task number are set in a fresh copy of the block and written before the
  // menu program is started.
  runtime::ReadHandOverBlockOrRaise(rt);
  runtime::HandOverPut(rt.HandOver, handover::kMenuLevel, "0");
  runtime::HandOverPut(rt.HandOver, handover::kTaskNumber, "00");
  runtime::WriteHandOverBlockOrRaise(rt);
  const runtime::ChainResult chain = runtime::RunProgram(rt, "MENU.RTM");
  // Only a failed start comes back here: say why before the program ends, so
  // the user is not left at a blank screen.
  if (!chain.message.empty()) ShowBox(rt, chain.message, rt.EnterPrompt);
  runtime::EndProgram(rt);
}

}  // namespace

void WithModuleErrorTrap(runtime::RunTimeShareBlock& rt, const ProgramSwitch& program_switch,
                         const std::function<void()>& body) {
  try {
    body();
  } catch (const runtime::ErrorTrap& trap) {
    // With no switch given, the same exception goes on to the caller's own handler. Otherwise the
    // trap is entered, cleaned up and reset before the switch runs, and if the switch returns, so
    // does this function, normally.
    if (!program_switch) throw;
    runtime::EnterErrorTrap(rt, trap);
    runtime::ErrorTrapCleanup(rt, -1);
    runtime::ErrorTrapReset(rt);
    program_switch(rt);
  }
}

std::string ModuleSemaphoreName(const runtime::RunTimeShareBlock& rt, std::string_view path, std::string_view code) {
  // Callers pass the data path cut from a blank-padded field; blanks left at
  // its end would make a second name for the same module and let two programs
  // miss each other's claims.
  const std::size_t last = path.find_last_not_of(' ');
  std::string name(last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1));
  name += code;
  name += "UTMU.S";
  name += runtime::HandOverCut(rt.HandOver, handover::kCompanyCode);
  return name;
}

std::string OtherUsersText(std::string_view module_name) {
  const std::string m(module_name);
  return "Other users are currently running programs which affect " + m + "'s data files.  " +
         "This program requires that all users exit from any module which affects " + m + "'s data.";
}

std::string_view OtherUsersPrompt() { return kOtherUsersPrompt.view(); }

// An unknown code gives an empty name and position 0.
void ModuleName(std::string_view code, std::string& name, int& position) {
  const ModuleRow* row = FindModule(code);
  name = row != nullptr ? std::string(row->name) : std::string();
  position = row != nullptr ? handover::ModuleHandlePosition(row->index) : 0;
}

void EnterModuleShared(runtime::RunTimeShareBlock& rt, const ProgramSwitch& program_switch, std::string_view path,
                       std::string_view code) {
  const ModuleRow* module = FindModule(code);
  // An unknown code makes no claim and leaves the block untouched.
  if (module == nullptr) return;
  WithModuleErrorTrap(rt, program_switch, [&] {
    const int position = handover::ModuleHandlePosition(module->index);
    ReleaseHeldHandle(rt, position);
    semaphore::Handle handle = semaphore::kNoHandle;
    std::int16_t status = 0;
    semaphore::SemaphoreShared(ModuleSemaphoreName(rt, path, module->code), handle, status);
    // Stored before the status is tested, because the handle just released must not stay in the
    // block and ReturnToMenu reads the block again.
    StoreHandle(rt, position, handle);
    if (status != semaphore::kGranted) ReturnToMenu(rt, *module);
  });
}

void RequestModuleExclusive(runtime::RunTimeShareBlock& rt, const ProgramSwitch& program_switch, std::string_view path,
                            std::int16_t& result, std::string_view code) {
  // Set before the lookup, so an unknown code also answers 0. Only a granted exclusive claim turns
  // it into -1.
  result = 0;
  const ModuleRow* module = FindModule(code);
  if (module == nullptr) return;
  WithModuleErrorTrap(rt, program_switch, [&] {
    const int position = handover::ModuleHandlePosition(module->index);
    ReleaseHeldHandle(rt, position);
    const std::string name = ModuleSemaphoreName(rt, path, module->code);
    semaphore::Handle handle = semaphore::kNoHandle;
    std::int16_t status = 0;
    semaphore::SemaphoreExclusive(name, handle, status);
    if (status == semaphore::kGranted) {
      result = -1;
      StoreHandle(rt, position, handle);
      return;
    }
    // Others are in the module, so the program rejoins them with a shared claim under the same
    // name; the result stays 0.
    semaphore::SemaphoreShared(name, handle, status);
    StoreHandle(rt, position, handle);
    if (status != semaphore::kGranted) ReturnToMenu(rt, *module);
    // Reached only with the shared claim granted, since ReturnToMenu does not come back.
    ShowBox(rt, OtherUsersText(module->name), OtherUsersPrompt());
  });
}

}  // namespace shared
