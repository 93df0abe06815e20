/*
 * Takes a module's options file for itself against other writers, and goes to the program
 * selections when it cannot. ModuleFileInUseTest has a single way to succeed, the early return
 * with the file number. A refusal shows its message, an error of another kind is cleaned up, and
 * both then run into the same call of ProgramSwitchAR.
 */
#include "invoicing/netfuncs.h"

#include "invoicing/arsilib_switch.h"
#include "platform/console/cp437.h"
#include "runtime/error_trap.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/message_box.h"
#include "runtime/share_block.h"
#include "shared/suite_conventions.h"

namespace invoicing {

namespace {

constexpr int kFirstNumber = 1;
constexpr int kLastNumber = 255;
// The language's "permission denied": the file is open for update elsewhere.
constexpr std::int16_t kPermissionDenied = 70;

constexpr auto kReturnPrompt = console::cp437("03]Press ◄──┘ to return to the menu...<I000001>");

}  // namespace

std::string ModuleOptionsFileName(const SIState& si, std::string_view data_path) {
  const std::string code = si.ModulePrefix == "SI" ? "AR" : si.ModulePrefix;
  return shared::DataFileName(data_path, code, "", "COMP.D", si.CompanyCode);
}

int ModuleFileInUseTest(SIState& si, std::string_view data_path) {
  runtime::RunTimeShareBlock& rt = si.rt;
  runtime::CloseFiles(rt);
  const std::string name = ModuleOptionsFileName(si, data_path);
  try {
    // Looks for the lowest number not in use: with 1 and 2 taken the file becomes number 3.
    int number = kFirstNumber;
    while (number <= kLastNumber && runtime::NumberedFile(rt, number) != nullptr) ++number;
    runtime::OpenNumberedFileShared(rt, number, name, runtime::ShareForm::kDenyWrite);
    if (rt.StatusWord == 0) return number;
    if (rt.StatusWord == kPermissionDenied) {
      rt.MessageCode.clear();
      rt.MessageText =
          "This module's data files are opened for update by another program."
          "This program cannot be run until the other program is finished.";
      rt.MessagePrompt = std::string(kReturnPrompt);
      runtime::ShowMessageBox(rt);
    } else {
      // Raised inside the try block, so the catch below handles it like an error trap out of the
      // open call itself.
      runtime::RaiseError(rt.StatusWord, "opening " + name);
    }
  } catch (const runtime::ErrorTrap& trap) {
    runtime::EnterErrorTrap(rt, trap);
    runtime::ErrorTrapCleanup(rt, -1);
    runtime::ErrorTrapReset(rt);
  }
  ProgramSwitchAR(si);
  return 0;
}

}  // namespace invoicing
