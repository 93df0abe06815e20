// APJOURN: task 11 of APDUTY2, "Create G/L Journal Entries". The G/L transfer
// file (AP + generation + TGLT.D) collects one entry per posting of the other
// AP tasks; this task lists the entries, consolidates them into one entry per
// G/L account, or creates the journal entries: copies them into the export
// file of the current AP period (AP + period + X.D), the AP side of the hand-
// over to the general ledger, and empties the transfer file.
//
// What a caller may rely on:
//  - consolidating and creating run only while the task holds the AP module
//    alone (ccmodsem.h);
//  - a create exports every entry exactly once, also when it is interrupted
//    and run again: the entries go into a staging copy of the export file,
//    a mark in the transfer file's control record says when that copy is
//    complete, and only then is the copy put in the export file's place and
//    the transfer file emptied. A run that finds the mark finishes that
//    interrupted create before anything else (doc/gl-export.md);
//  - the export file is never emptied: when its index is missing it is
//    rebuilt from the data; it is created only when its data file is missing;
//  - a consolidation replaces the transfer file only once the work file is
//    complete; an interrupted one leaves the transfer file as it was.

#ifndef HTA_PAYABLES_APJOURN_H_
#define HTA_PAYABLES_APJOURN_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "payables/apcommon.h"

namespace payables {

inline constexpr int kJournalOutputSlot = 11;
inline constexpr std::int32_t kTransferRecordLength = 50;
inline constexpr std::uint16_t kTransferFileValue = 114;
inline constexpr std::uint16_t kWorkFileValue = 122;
inline constexpr std::uint16_t kExportFileValue = 124;

// One row of the vendor-name table: the code that replaces a description's
// ending, and the ending the AP tasks give their entries.
struct JournalSuffix {
  std::string_view code;
  std::string_view suffix;
};
std::span<const JournalSuffix> JournalSuffixes();

// What the task keeps between its actions.
struct JournalState {
  bool listed = false;             // a printed run reached its end in this start of the task
  std::int16_t entry_date = 0;     // the date of consolidated entries
  bool vendor_names = false;       // AP options field 35 is "Y"
  std::vector<JournalSuffix> suffixes;  // loaded when vendor_names; suffixes cut to 18
  std::int16_t page = 0;
  std::int16_t line = 0;
  std::int16_t report_flag = 0;
  std::int32_t highest_position = 0;  // of the entries the last engine run read
};

// The transfer record's parts (50 characters: account 6, source, reference
// 8, date, description 25, amount).
struct TransferEntry {
  std::string account;  // the first 6 characters
  std::string source;
  std::string reference;
  std::int16_t date = 0;
  std::string description;
  double amount = 0;
};
TransferEntry CutTransfer(std::string_view record);

// The description an exported entry gets with the vendor-name option:
// `name` (the vendor's name, or its ID when the name is blank) cut to 19
// characters without trailing blanks + " - " + the code of the first suffix
// that the description ends with; the name alone when none matches. The
// result is cut or padded to 25.
std::string VendorNameDescription(std::string_view name, std::string_view description,
                                  std::span<const JournalSuffix> suffixes);

// The file names of the task (DOS names, with the data path).
std::string TransferFileName(const APState& ap);         // AP + gen + TGLT.D + company
std::string WorkFileName(const APState& ap);             // APWORK.D + company
std::string ExportFileName(const APState& ap);           // AP + period + X.D + company
std::string ExportStagingFileName(const APState& ap);    // AP + period + XS.D + company

// Opens the task's set with the transfer file in slot 10. False (after the
// message) when it is in use or missing. A transfer file whose index is
// missing is rebuilt from its data first.
bool OpenWithTransferFile(APState& ap);

// Creates an empty transfer-record file. False after "Error Creating " +
// title + name.
bool CreateTransferRecordFile(APState& ap, const std::string& data_name, std::uint16_t value, std::string_view title);

// Opens the set with the transfer file in slot 10 and `data_name` in slot 11
// (mode 7). False after the in-use / not-found message.
bool OpenWithOutputFile(APState& ap, const std::string& data_name, std::string_view title);

// The transfer engine: reads the transfer file in account order, prints the
// entries and totals when `print`, adds one net entry per account to slot 11
// when `consolidate`, or copies each entry there when output_slot is 11.
// interrupted := true when the user broke off a printed consolidation.
void TransferEngine(APState& ap, JournalState& st, int output_slot, bool print, bool consolidate,
                    bool& interrupted, bool create);

// The consolidation after the exclusive hold is granted. Leaves the files
// closed.
void ConsolidateTransfers(APState& ap, JournalState& st, bool print);

// The create after the exclusive hold is granted: true when the transfer
// file was emptied. Leaves the files closed.
bool CreateJournalEntries(APState& ap, JournalState& st, bool print);

// Finishes a create that was interrupted after its staging copy was complete
// (the mark in the transfer file); nothing when there is no mark. True when
// there was one. Leaves the files closed.
bool FinishInterruptedCreate(APState& ap);

// The task entry.
void CreateGLJournalEntries(APState& ap);

}  // namespace payables

#endif  // HTA_PAYABLES_APJOURN_H_
