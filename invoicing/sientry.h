// SIENTRY: invoice entry, the task the process options of SIDUTY1 call for
// adding, editing and cancelling current and repeating invoices and credit
// memos.
//
// One call of InvoiceEntry handles invoice after invoice until the user
// leaves the invoice number (current invoices) or the customer (repeating
// invoices). A new invoice exists in the header file from the moment its
// number is known: the header is added at once, with defaults, and locked
// while the invoice is worked on, so that no other terminal takes the same
// number or works on the same invoice.
//
// Numbers are taken from the A/R options record under its record lock and
// given back only while that record still holds exactly the next number this
// terminal stored; otherwise the abandoned header stays as a void invoice.
// Each take, header add and give-back is recorded first in a small entry
// journal of the terminal (InvoiceEntryJournalName), so that an entry killed
// at any write is finished when invoice entry starts again on that terminal:
// an invoice that was not yet accepted is abandoned as the user would have
// abandoned it, and no number is issued twice or lost.
//
// A caller may assume: the file set of the invoice kind is open (SICOMMON's
// OpenInvoicingFiles) and its slots are in si.slot.

#ifndef HTA_INVOICING_SIENTRY_H_
#define HTA_INVOICING_SIENTRY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "invoicing/arsilib.h"
#include "invoicing/si_records.h"
#include "invoicing/si_state.h"

namespace invoicing {

// The invoice entry of one process option: 1 add, 2 edit, 3 cancel; the
// document title "INVOICE" or "CREDIT MEMO".
void InvoiceEntry(SIState& si, std::int16_t option, std::string_view title);

// ---- Invoice numbers ---------------------------------------------------------------------

// What the options record stores as the next number once `taken` has been
// handed out: the restart number when `taken` is the range's last number,
// otherwise `taken` + 1 as six digits with leading zeros.
std::string NextStoredNumber(std::string_view taken, std::string_view range_last, std::string_view restart);

// Whether a taken number may go back into the options record: only while the
// record still holds exactly the next number this terminal stored when it
// took it. After another user took a number, or wrapped the range to the
// restart number, the number is not given back.
bool MayGiveBack(std::string_view stored_now, std::string_view stored_by_us);

// The number a terminal holds for its new invoice.
struct TakenNumber {
  std::string number;  // the invoice's number
  std::string stored;  // what the options record was given as the next number ("" for a typed number)
};

// The values of one call of invoice entry that the steps share.
struct EntryValues {
  std::string EntryMode;  // "Add", "Edit" or "Cancel"
  bool NeedNewNumber = true;
  TakenNumber taken;            // the number most recently taken
  std::string InvoiceNumber;    // the invoice being worked on
  std::string HeaderKeyPrefix = "C";
  std::int16_t RunDateNumber = kNoDate;
  int HeaderLockGroup = 1;
  int CustomerLockGroup = 2;
  InvoiceHeader header;
  Customer customer;
  TaxCode tax;
  bool tax_on_file = false;
  // The totals stored in the header when an existing invoice was opened.
  double SavedTaxable = 0, SavedExempt = 0, SavedPayments = 0, SavedNet = 0, SavedTotal = 0;
  std::string ShipToId;
  bool repeating = false;
  bool automatic = false;   // automatic numbers (current invoices only)
  bool new_invoice = false;  // a header this call added and has not finished
  std::int32_t header_position = 0;  // where the header is in its file
};

// Reads the A/R options record and takes the next number under its record
// lock: `taken` and true, or false when the record is missing ("003" shown)
// or in use by another program.
bool TakeNextInvoiceNumber(SIState& si, EntryValues& v);

// The header of a new invoice as it is added at once: flag "C", the number,
// document type from the title, dates of `document_date`, status "A",
// frequency "M", one period, beginning `run_date`, no last invoice date,
// blank customer and zero totals.
InvoiceHeader NewInvoiceHeader(std::string_view number, std::string_view title, std::int16_t document_date,
                               std::int16_t run_date);

enum class HeaderAdd { kAdded, kOnFile, kInUse };
// Adds v.header under key 1 and locks it in the header lock group. kOnFile
// when the number is on file already (also when another terminal added it a
// moment before: the add itself refuses the duplicate); kInUse when the
// added header cannot be locked.
HeaderAdd CreateInvoiceHeader(SIState& si, EntryValues& v);

// A new invoice given up before it was saved: its number given back (header
// deleted) when MayGiveBack, else the header kept as a void invoice (status
// "V", type "I"). Repeating invoices: the header is deleted.
void AbandonNewInvoice(SIState& si, EntryValues& v);

// The header of v.header's key: its key 1 and (current invoices) key 2
// entries removed and the record deleted.
void DeleteInvoiceHeader(SIState& si, const EntryValues& v);

// The number just taken is on file already (after the range was wrapped):
// it is not given back, and the journal forgets it.
void ForgetTakenNumber(SIState& si, EntryValues& v);

// The customer of a new current invoice is known: the journal notes it, then
// the header gets its key 2 entry.
void AddCustomerKey(SIState& si, EntryValues& v);

// The new invoice's header was accepted: its rewrite, then the journal ends.
void FinishNewHeader(SIState& si, EntryValues& v);

// The journal of this terminal's invoice entry in the A/R data directory.
// Current invoices keep their numbers, line postings, saves and cancels in
// it; repeating invoices, which take no numbers, keep theirs in the one
// beside it with "R" after the terminal ("SIENT07R.J01"), so that an entry
// of one kind never writes over a journal the other kind left.
std::string InvoiceEntryJournalName(const SIState& si, bool repeating = false);

// Finishes what an invoice entry of this terminal stopped in the middle of
// (the journal it left): a number taken or a header added for an invoice
// that was never accepted is abandoned; a give-back is completed. Nothing
// when there is no journal. True when the journal is settled.
bool FinishStoppedEntry(SIState& si);

// ---- Header ---------------------------------------------------------------------------------

// A tax rate as shown beside its level: rate + 0.0001 cut three places after
// the point, right-aligned in 6; " 0.000" when the rate is not above 0.
std::string RateText(float rate);

// The header fields after the customer and ship-to: the field list with
// its checks, F10 and ACCEPT. Returns 0 when accepted (the header rewritten),
// 1 when the user went back before the first field (Escape there), 2 when
// the invoice was left at ACCEPT with a special key.
int EnterHeaderFields(SIState& si, EntryValues& v, bool has_ship_tos);

// The F10 step of the header: the tax code test, the brackets loaded, and
// ACCEPT; as EnterHeaderFields, with 3 when No sends the user to the fields.
int AcceptHeader(SIState& si, EntryValues& v);

// The three tax levels of the header's tax code and the terms description.
void ShowTaxAndTerms(SIState& si, EntryValues& v);

// The header fields as display fields.
void ShowHeaderFields(SIState& si, EntryValues& v);

// ---- Customer and credit limit -----------------------------------------------------------------

// The A/R history question of a new current invoice: true when the
// customer's A/R transactions carry this invoice number with no cash
// receipt applied to them (an unpaid earlier invoice of the same number).
bool HistoryWarns(const InvoiceHistoryRecord& history, bool found);

// By how much an invoice takes the customer over the credit limit, rounded
// to cents: with a line of `line_amount` added to the running net (the line
// warning), or with the invoice total (the warning with the totals). The
// invoice total saved when the invoice was opened is taken off, so that an
// edited invoice is not counted twice.
double LineCreditExcess(const Customer& c, double net, double line_amount, double payments, double saved_total);
double TotalCreditExcess(const Customer& c, double invoice_total, double payments, double saved_total);
// Whether each warning is shown (A/R options position 233 "Y" = credit check).
bool LineCreditWarns(const Customer& c, double line_amount, double excess, char credit_check);
bool TotalCreditWarns(const Customer& c, double invoice_total, double payments, double excess, char credit_check);
// The warning box "CREDIT LIMIT EXCEEDED BY" with the limit and the excess.
void ShowCreditWarning(SIState& si, const Customer& c, double excess);
// The line warning, for the line screen: shown when LineCreditWarns.
void LineCreditCheck(SIState& si, const EntryValues& v, double net, double line_amount, double payments);

}  // namespace invoicing

#endif  // HTA_INVOICING_SIENTRY_H_
