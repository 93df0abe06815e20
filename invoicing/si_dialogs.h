// The small screen and file steps the invoice-entry modules share: a
// message with its prompt, a pop-up menu of given lines, the terms-code
// menu, the look-up of a sales-tax code, and the report of a failed file
// operation to the program's error trap.

#ifndef HTA_INVOICING_SI_DIALOGS_H_
#define HTA_INVOICING_SI_DIALOGS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "invoicing/si_records.h"
#include "invoicing/si_state.h"

namespace invoicing {

// The numbered message `code` (or `text`) with `prompt` (the Enter prompt
// when empty); the answer in YesNoAnswer and InputKeyCode.
void Tell(SIState& si, std::string_view code, std::string_view text = {}, std::string_view prompt = {});

// MenuLines := `lines` (the spec first), the menu shown and closed: the
// choice.
std::int16_t PopUpMenu(SIState& si, std::vector<std::string> lines);

// The terms-code menu of `spec`: " 1  - " ... " 5  - " with the terms
// descriptions of the options, each with help `help`.
std::vector<std::string> TermsMenu(const SIState& si, std::string_view spec, std::string_view help);

// The sales-tax code `code`: true and `tax` when on file.
bool ReadTaxCode(SIState& si, std::string_view code, TaxCode& tax);

// A keyed operation on `slot` failed with StatusWord: the run-time error
// for the program's trap (which goes to the program selections).
[[noreturn]] void FileFailure(SIState& si, int slot);

}  // namespace invoicing

#endif  // HTA_INVOICING_SI_DIALOGS_H_
