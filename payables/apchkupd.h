// APCHKUPD: the check update, which makes a printed check run permanent.
//
// Every record of the check file (slot 9) becomes a payment line of the
// invoice detail file (slot 7) with its G/L transfers (slot 10); each
// vendor's balance and last-check fields, the control record's open credit
// and payment totals are brought up to date; the payment selection is
// cleared from the invoices (slot 6); the check file is made anew, empty.
//
// The update is restartable (doc/check-update.md): before it writes
// anything of a check record or of a vendor it records in a small journal
// beside the check file what it is about to do, so that an update stopped at
// any point (even killed) and started again ends in the same files as one
// run that was never stopped. A caller may assume: while a journal exists
// the update is unfinished and the next update completes it; every keyed
// operation that fails unexpectedly goes to ErrorReport (shared/aplib.h),
// which does not return.

#ifndef HTA_PAYABLES_APCHKUPD_H_
#define HTA_PAYABLES_APCHKUPD_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/aplib_fields.h"

namespace runtime {
struct RunTimeShareBlock;
}

namespace payables {

struct APState;

// The G/L accounts the update and the void post to, from the AP options
// record (slot 2): the discounts-taken account and cash accounts 1-9.
struct PostingAccounts {
  std::int32_t discounts = 0;
  std::array<std::int32_t, 10> cash{};  // cash account k at [k]; [0] unused
  std::int32_t Cash(std::string_view code) const;
};
PostingAccounts ReadPostingAccounts(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table);

// The reference of a check's G/L transfers: "Ck" + the number's decimal text
// (with its leading blank) while that text has at most 6 characters, the
// digits alone for longer numbers. 1234 "Ck 1234", 123456 "123456".
std::string CheckReference(double check_number);

// One G/L transfer as the update writes it.
struct Transfer {
  std::int32_t account = 0;
  std::string description;
  double amount = 0;
};

// The G/L transfers of one check-file record (vendor `vendor`): the A/P
// account with discount - amount and the cash account with the amount when
// |amount| >= 0.01; the discounts account with - discount when |discount| >=
// 0.01. They sum to 0.
std::vector<Transfer> UpdateTransfers(const shared::FieldTable& table, const PostingAccounts& accounts,
                                      std::string_view record);

// What the update needs besides the open file set.
struct CheckUpdateSetup {
  std::string generation;       // GenerationCode, 2 characters
  std::string check_file_name;  // APDataPath + "AP" + generation + "CHKS.D" + company
  std::string check_file_title; // "Accounts Payable Temp Check File " + RunDate
  PostingAccounts accounts;
};

// The journal's DOS name: the check file's name with "J" for the "D" of its
// extension (C:\AP\AP01CHKS.D01 -> C:\AP\AP01CHKS.J01).
std::string JournalName(std::string_view check_file_name);

// Whether the check file holds a record (key 2).
bool CheckFileHasRecords(runtime::RunTimeShareBlock& rt);

// Removes the journal a finished update may have left (its check file
// already made anew).
void DropJournal(runtime::RunTimeShareBlock& rt, const CheckUpdateSetup& setup);

// For a check file without records: when a journal is left, the update was
// stopped while it made the check file anew (old records may still lie in
// the data file beside the new, empty index), so the file is made again and
// the journal removed. False when the file could not be made.
bool FinishEmptyCheckFile(runtime::RunTimeShareBlock& rt, const CheckUpdateSetup& setup);

// Steps 5 to 8 of the update on the open file set: posts every check record
// not yet posted, finishes each vendor, writes the control record, clears
// the selection. Picks up where an interrupted update stopped.
void PostCheckFile(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, const CheckUpdateSetup& setup);

// Step 9: closes every file and makes the check file anew, empty (record
// length 75, keys of 29 and 14 characters with duplicates, file value 110);
// the journal is removed once that succeeded. False when the file could not
// be made (the journal then stays, and the next update makes it again).
bool RecreateCheckFile(runtime::RunTimeShareBlock& rt, const CheckUpdateSetup& setup);

// The whole update after the question: PostCheckFile, then
// RecreateCheckFile. Returns what RecreateCheckFile returns.
bool RunCheckUpdate(runtime::RunTimeShareBlock& rt, const shared::FieldTable& table, const CheckUpdateSetup& setup);

// Task 9 of APDUTY2 ("U - Update A/P Checks"); ends in the AP menu.
void APCHKUPD(APState& ap);

}  // namespace payables

#endif  // HTA_PAYABLES_APCHKUPD_H_
