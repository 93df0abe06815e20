// The end of an invoice in invoice entry: the save after "INVOICE COMPLETE"
// (an invoice without lines given up, the tax lines made anew, the header's
// totals, the customer's unposted invoice total, the invoice printed at
// once), and the cancel of an invoice on file.
//
// The save and the cancel change several files. Each is decided whole
// before its first write and the decision is kept in the entry journal of
// the terminal (InvoiceEntryJournalName; repeating invoices the one beside
// it with "R" after the terminal; "INVOICE SAVE" or "INVOICE CANCEL",
// 4096 bytes); then it is written, every write a value or an
// output into a slot the journal names, so that doing it again changes
// nothing. Invoice entry killed at any of these writes finishes the save
// or cancel when it next starts on that terminal (FinishStoppedSave),
// before anything else: nothing is posted or reversed twice, nothing is
// lost (doc/check-update.md).
//
// A caller may assume: the header of the invoice is held in
// v.HeaderLockGroup for the whole save or cancel (two terminals can never
// cancel one invoice both); the customer is taken in its own lock group
// (v.CustomerLockGroup) and read again under the lock before its unposted
// total is decided. A failed write goes to the program's error trap.

#ifndef HTA_INVOICING_SIENTRY_SAVE_H_
#define HTA_INVOICING_SIENTRY_SAVE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "invoicing/sientry.h"
#include "invoicing/sientry_lines.h"
#include "invoicing/sientry_tax.h"

namespace invoicing {

// ---- The invoice after its header -----------------------------------------------------

// The lines, the totals and the save of the invoice whose header was just
// accepted (v.header, at v.header_position, held in v.HeaderLockGroup).
// False when invoice entry is to end (printing broken off: the program
// selections were called).
bool CompleteInvoice(SIState& si, EntryValues& v, bool new_invoice);

// ---- Save -----------------------------------------------------------------------------

enum class SaveOutcome {
  kSaved,     // saved (and printed when asked): entry goes on with a new invoice
  kGivenUp,   // an invoice without lines given up: entry goes on with a new invoice
  kBack,      // the no-lines question left with a special key: back to "INVOICE COMPLETE"
  kLeave      // printing was broken off: the program selections were called
};

// Everything one save writes, decided before the first write.
struct SaveDecision {
  std::int32_t header_position = 0;
  std::string header;                          // the header as it is rewritten
  std::int32_t customer_position = 0;          // 0: no customer write
  double unposted = 0;                         // the customer's new unposted invoice total
  std::vector<std::int32_t> old_tax_lines;     // the tax lines on file, deleted
  std::vector<std::int32_t> tax_slots;         // where the new tax lines go
  std::vector<std::string> tax_lines;          // the new tax lines
};

// The header of `v` with its saved totals: document type "B" made "I",
// status "A" for current invoices (and repeating ones being added), the
// taxable, exempt, payments and net amounts and the total (the invoice
// total with the payments).
InvoiceHeader SavedHeader(const EntryValues& v, const InvoiceTotals& totals, const SalesTaxResult& tax, bool add);

// The tax line of level `level` (0 state, 1 county, 2 city) of amount
// `amount` (rounded to cents already): flag "C", the invoice's number,
// document type and customer, the level's type and G/L accounts, exempt.
InvoiceDetail TaxLine(const SIState& si, const InvoiceHeader& header, int level, double amount);

// The save of Yes at "INVOICE COMPLETE", the printing included.
SaveOutcome SaveInvoice(SIState& si, EntryValues& v, const InvoiceTotals& totals, const SalesTaxResult& tax,
                        bool add);

// The writes of a decided save, each of which may already have been done.
void WriteSave(SIState& si, const SaveDecision& d, bool repeating);

// ---- Cancel -----------------------------------------------------------------------------

// Everything one cancel writes, decided before the first write.
struct CancelDecision {
  std::int32_t header_position = 0;
  std::string header;                  // current invoices: the void header; repeating: empty (deleted)
  std::string header_key;              // repeating invoices: the key 1 entry removed
  std::int32_t customer_position = 0;  // 0: no customer write
  double unposted = 0;
  std::vector<std::int32_t> lines;     // the invoice's live lines, in key order
  // What the lines give back (GiveBackStock): the items' units pending as
  // they become, the serial units available again.
  std::vector<LinePosting::Units> items;
  std::vector<LinePosting::Serial> serials;
};

// The cancel of process option C once the header is shown: "016" for a
// posted invoice; the customer locked; the total and "CANCEL THIS INVOICE
// (Y/N)"; on Yes the cancel decided and written.
void CancelInvoice(SIState& si, EntryValues& v);

// Decides the cancel of the invoice whose header is at v.header_position,
// read again here under its lock: false when it is no longer live (void or
// posted since it was shown: nothing to reverse). The customer record must
// be held by this program.
bool DecideCancel(SIState& si, const EntryValues& v, CancelDecision& d);

// Keeps the decision in the journal, writes it, and removes the journal.
void PostCancel(SIState& si, const CancelDecision& d, bool repeating);

// The writes of a decided cancel, each of which may already have been done.
void WriteCancel(SIState& si, const CancelDecision& d, bool repeating);

// ---- Starting again ---------------------------------------------------------------------

// Finishes the save or cancel this terminal's invoice entry was stopped in
// (the journal it left), before anything else; nothing when there is none.
void FinishStoppedSave(SIState& si, bool repeating);

}  // namespace invoicing

#endif  // HTA_INVOICING_SIENTRY_SAVE_H_
