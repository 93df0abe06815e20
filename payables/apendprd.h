// APENDPRD: task 12 of APDUTY2, "Close Current Period". The AP data files
// carry a two-digit generation code in their names; the close builds the
// next generation from the current one: new vendor, address, auto-invoice,
// invoice, detail and job-cost files carrying over record by record what is
// still needed, the check, G/L transfer and auto-invoice files copied whole,
// and last the options record moved to the next generation and period.
//
// What a caller may rely on:
//  - the files of the closed generation are never written; until the last
//    step the options record (and the company record) still name them, so a
//    close that fails or is interrupted leaves AP working on the old period,
//    and running it again overwrites the partly built generation;
//  - a close into another directory (offered when the data drive lacks
//    space) leaves AP usable there: the options file is copied into that
//    directory and moved to the new generation there, and then the company
//    record's AP data path is made to name it, in that order, so at every
//    moment the company record names a directory whose options record names
//    files that exist. The old directory keeps the old period whole;
//  - a typed directory resolves only inside the installation's directories.

#ifndef HTA_PAYABLES_APENDPRD_H_
#define HTA_PAYABLES_APENDPRD_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "payables/apcommon.h"

namespace payables {

// The generation after `generation` ("01" -> "02", "99" -> "00").
std::string NextGenerationCode(std::string_view generation);

// The period after `period`, 1 after `gl_periods`, as two digits.
std::string NextPeriod(std::string_view period, int gl_periods);

// The name of a file of the next generation: `old_name` without the leading
// `data_path`, its characters 3-4 (the generation) replaced by `next`, after
// `target`.
std::string NextGenerationName(std::string_view old_name, std::string_view data_path, std::string_view target,
                               std::string_view next);

// What decides whether an invoice is carried over.
struct InvoiceFacts {
  int open_job_cost = 0;         // job-cost transfers still open ("A", kind not "9")
  double balance = 0;            // gross + net applied
  double gross = 0;
  double payment_discounts = 0;  // minus the discounts taken with payments
  bool keep_history = false;
};
bool InvoiceCarriedOver(const InvoiceFacts& f);

// A vendor goes into the new generation when any of its invoices was read,
// or when its field 27 says it is always carried ("N").
bool VendorCarriedOver(int invoices_read, std::string_view carry_field);

// One close: what the dialogue settled and the names of the two generations
// for the slots 3 to 10 of the task's file set.
struct CloseRun {
  std::string target;  // the directory of the new generation (with its "\")
  std::string next_generation;
  std::string next_period;
  bool keep_history = false;
  bool calendar_year_end = false;
  bool fiscal_year_end = false;
  std::string options_record;  // as read at the start of the close
  std::array<std::string, 11> old_names;  // [3] .. [10]
  std::array<std::string, 11> new_names;
};

// Fills the next generation, period and the new names of `run` for its
// target from the open file set of task 12.
void PlanClose(APState& ap, CloseRun& run);

// Builds the next generation and moves the options record to it (steps from
// the creation of the new files on). False when a file could not be made,
// opened or copied: the message was shown and the options record (and the
// company record) are as they were.
// REQUIRES: the file set of task 12 is open; PlanClose(ap, run) was called.
bool BuildNextGeneration(APState& ap, CloseRun& run);

// The task entry.
void CloseCurrentPeriod(APState& ap);

}  // namespace payables

#endif  // HTA_PAYABLES_APENDPRD_H_
