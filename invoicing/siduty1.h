// SIDUTY1.RTM: sales invoicing, the task " E - Enter Invoices" of the
// invoicing program selections (group 2, task 3).
//
// The driver reads the hand-over block, makes a check-only pass over the
// company and options files and turns its loop of screens: whether
// repeating invoices are processed first, current or repeating invoices,
// invoice or credit memo and its date, and the process options add, edit
// and cancel, each of which opens the invoicing file set afresh and calls
// invoice entry. The other tasks of the group (query customers, query
// items, post invoices) belong to SIDUTY2.RTM, which the driver starts.
// Every leaving key and every error passes through the program selections
// (ProgramSwitchAR), never straight out of the program.

#ifndef HTA_INVOICING_SIDUTY1_H_
#define HTA_INVOICING_SIDUTY1_H_

#include <cstdint>
#include <string_view>

#include "invoicing/si_state.h"

namespace invoicing {

// The modules the driver calls by name. A module not yet in this system
// says so and returns as its leave key would.
struct SIDuty1Modules {
  // Invoice entry: returns when the user leaves the invoice number.
  void (*InvoiceEntry)(SIState& si, std::int16_t option, std::string_view title);
  void (*ProcessRepeatingInvoices)(SIState& si);
  void (*ListRepeatingInvoices)(SIState& si);
  // The alignment-guide prompt of the invoice format box: 1 goes back to
  // the invoice options, anything else goes on.
  std::int16_t (*AlignmentGuidePrompt)(SIState& si, char& format_letter, std::int16_t row_flag);
};
const SIDuty1Modules& DefaultSIDuty1Modules();

// Start-up: the keys, strings and key bar, the block, the screen, the
// point-of-sale test, the module-files check and the check-only pass.
void SIDuty1StartUp(SIState& si);

// The loop of screens; never returns (the program ends in a chain).
[[noreturn]] void SIDuty1MainLoop(SIState& si, const SIDuty1Modules& modules = DefaultSIDuty1Modules());

}  // namespace invoicing

#endif  // HTA_INVOICING_SIDUTY1_H_
