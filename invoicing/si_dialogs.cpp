/*
 * Small helpers that show message boxes and menus, look up tax codes and turn a file status into
 * an exception. The screen helpers fill fields of the share block in SIState before calling the
 * runtime on that block. TermsMenu only builds lines, in the form PopUpMenu accepts.
 */
#include "invoicing/si_dialogs.h"

#include "runtime/error_trap.h"
#include "runtime/file_table.h"
#include "runtime/menu.h"
#include "runtime/message_box.h"
#include "runtime/record_bytes.h"
#include "runtime/share_block.h"
#include "shared/suite_conventions.h"

namespace invoicing {

void Tell(SIState& si, std::string_view code, std::string_view text, std::string_view prompt) {
  runtime::RunTimeShareBlock& rt = si.rt;
  rt.MessageCode = std::string(code);
  rt.MessageText = std::string(text);
  // An empty prompt selects the standard EnterPrompt.
  rt.MessagePrompt = prompt.empty() ? rt.EnterPrompt : std::string(prompt);
  runtime::ShowMessageBox(rt);
  // Only the code is cleared; text and prompt keep their values.
  rt.MessageCode.clear();
}

std::int16_t PopUpMenu(SIState& si, std::vector<std::string> lines) {
  runtime::RunTimeShareBlock& rt = si.rt;
  // Blanks entries a longer, earlier menu may have left; lines beyond the array's size are
  // dropped.
  rt.MenuLines.fill("");
  for (std::size_t i = 0; i < lines.size() && i < rt.MenuLines.size(); ++i) rt.MenuLines[i] = std::move(lines[i]);
  const std::int16_t result = runtime::MenuShow(rt);
  std::int16_t closed = 0;
  runtime::MenuClose(rt, closed);
  return result;
}

std::vector<std::string> TermsMenu(const SIState& si, std::string_view spec, std::string_view help) {
  std::vector<std::string> lines = {std::string(spec)};
  for (std::size_t t = 0; t < static_cast<std::size_t>(kTermsCodes); ++t) {
    // Index 0 is shown as choice 1.
    lines.push_back(" " + std::to_string(t + 1) + "  - " + runtime::PaddedText(si.Options.TermsDescriptions[t], 11) +
                    " <" + std::string(help) + ">");
  }
  return lines;
}

bool ReadTaxCode(SIState& si, std::string_view code, TaxCode& tax) {
  std::string record;
  // Slot 0 counts as not open; on false, tax is unchanged.
  if (si.slot.Tax == 0 || shared::ReadRecordByKey(si.rt, si.slot.Tax, runtime::PaddedText(code, 3), record) != 0) {
    return false;
  }
  tax = DecodeTaxCode(record);
  return true;
}

void FileFailure(SIState& si, int slot) {
  const std::int16_t status = si.rt.StatusWord;
  // Never returns normally.
  throw runtime::ErrorTrap(runtime::StatusCodeConvert(status),
                           si.rt.Files.slots[static_cast<std::size_t>(slot)].SlotTitle + ": status " +
                               std::to_string(status));
}

}  // namespace invoicing
