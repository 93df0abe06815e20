// The line screen of invoice entry: adding, editing, deleting and listing
// the detail lines of an invoice, ten to a screen page, with the seventeen
// line types, the item fields of sale and return lines (item, description,
// product code, unit, quantities, serial number, price code, price,
// discount, unit cost), and what each line does to the invoice's running
// totals, the items' units pending and the serial units' status.
//
// Every line written moves several files at once (the detail record and
// its keys, the item's units pending, a serial unit's status). Each such
// posting is decided whole first, written to the terminal's entry journal
// (InvoiceEntryJournalName) as the values the files are to hold, then
// applied; the journal goes when the posting is done. A program killed at
// any of these writes finishes the posting when invoice entry starts again
// on the terminal (FinishStoppedLinePosting): nothing is posted twice and
// nothing is lost.
//
// A caller may assume: the invoice's header is on file and held in the
// header lock group; the totals passed in are those of the invoice as
// opened.

#ifndef HTA_INVOICING_SIENTRY_LINES_H_
#define HTA_INVOICING_SIENTRY_LINES_H_

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invoicing/si_records.h"
#include "invoicing/si_state.h"
#include "invoicing/sientry.h"
#include "invoicing/sientry_tax.h"
#include "shared/in_records.h"

namespace invoicing {

// ---- Line types ----------------------------------------------------------------------------

// The codes of the types in the order of the type menu; SC is taken only
// when an existing line is edited.
inline constexpr std::string_view kTransactionTypeList = "SASSRERSSNRNPACRFRADMDMCSTCOCICMSC";

// The type's number, 1-16 (17 for SC when `edit`), 0 for a type not in the
// list.
int LineTypeNumber(std::string_view type, bool edit);

// What a type asks and where its amount goes.
struct LineTypeRules {
  bool item_line = false;     // SA SS RE RS SN RN: item, quantities, price
  bool return_line = false;   // RE RS RN: quantities negated
  bool stocked = false;       // SA SS RE RS: kept in the item file
  char item_class = ' ';      // "P" SA RE, "S" SS RS, blank otherwise
  bool stored_negative = false;  // PA CR MC: taken positive, stored negative
  bool taxable_total = false;    // SA .. RN, FR, MD, MC: into taxable or exempt
  bool payment = false;          // PA: payments, not the net
  int tax_level = 0;             // ST 1, CO 2, CI 3
  bool comment = false;          // CM: no amount at all
  bool asks_product_code = false;  // PA CR AD MD MC (item lines ask theirs with the item)
};
LineTypeRules RulesOf(std::string_view type);

// ---- Running totals -----------------------------------------------------------------------

// What a line adds to the totals, and its exact reverse: a line posted and
// then reversed leaves every total as it was, whatever its taxable flag.
void PostToTotals(InvoiceTotals& totals, const InvoiceDetail& line);
void ReverseFromTotals(InvoiceTotals& totals, const InvoiceDetail& line);

// The totals of the live lines ("C") of an invoice on file.
InvoiceTotals TotalsOfLines(SIState& si, const EntryValues& v);

// ---- Item fields ------------------------------------------------------------------------------

// Beginning - sold + returned + received + adjusted - used as components -
// units pending, rounded to two decimals.
double AvailableBalance(const shared::ItemMaster& item);

// Whether a quantity shipped must be asked again for want of stock: more
// than `balance` (which in Edit already holds the line's old quantity),
// negative quantities not allowed, a stocked item, and not 0.
bool ExceedsBalance(const shared::ItemMaster& item, double shipped, double balance);

// A price as the price-code menu shows it: four decimals (further ones cut
// off), right-aligned in 12; six blanks and "0.0000" when not above 0.
std::string PriceText(double price);

// ROUND(quantity shipped x percent x unit price / 100, 2), and the line's
// amount ROUND(ROUND(price, 4) x shipped - discount, 2).
double DiscountAmount(double shipped, double percent, double price);
double LineAmount(double price, double shipped, double percent);

// Whether a discount percent may be taken: 0 to 99.99.
bool DiscountAllowed(double percent);

// The default taxable flag of a new line: FR the tax code's position 6;
// SN RN MD MC "E" when the tax code's position 5 is "E"; SA SS RE RS also
// when the item is exempt (219 "E"); else "T". ST CO CI "E"; others blank.
char DefaultTaxFlag(std::string_view type, const TaxCode& tax, char item_tax_status);

// ---- The detail record ---------------------------------------------------------------------

// The values of one line as entered.
struct LineEntry {
  std::string type;          // 2
  std::string item_id;       // 18 (department + item number)
  std::string text;          // 160
  char product_code = ' ';
  std::string unit;          // 4
  double ordered = 0, shipped = 0;
  double unit_cost = 0;
  char price_code = ' ';
  double unit_price = 0;
  double discount = 0;       // percent
  double amount = 0;
  char tax_flag = ' ';
  std::string serial;        // 25
};

// The detail record of a line: the accounts of the distribution record,
// exchanged for AD, ST, CO, CI and FR lines of a negative amount.
InvoiceDetail BuildDetailRecord(const LineEntry& line, const InvoiceHeader& header, const Distribution& dist);

// ---- Postings ------------------------------------------------------------------------------

// One line's writes, decided before the first of them.
struct LinePosting {
  char op = 'A';               // A added, E edited, D deleted, X a tax line removed
  std::int32_t detail_at = 0;  // the detail record's place (for A: the slot it is appended to)
  std::string old_detail;      // E, D, X: the record as it was
  std::string new_detail;      // A, E, D: the record as it is to be
  bool repeating = false;
  bool item_keys = false;      // current invoices: item lines carry key 2
  struct Units {
    std::int32_t at = 0;       // the item's place
    float pending = 0;         // its units pending afterwards
  };
  std::vector<Units> items;    // at most two (an edit that changed the item)
  struct Serial {
    std::int32_t at = 0;
    char status = 'A';
  };
  std::vector<Serial> serials;  // at most two
};

std::string EncodeLinePosting(const LinePosting& p);
std::optional<LinePosting> DecodeLinePosting(std::string_view text);

// The writes of a line `op` ('A' added at `at`, 'E' edited at `at`): the
// detail record from `old` to `now`, and on current invoices the units
// pending of the items (taken out for the old line, put in for the new one)
// and the serial units (the old one available again, the new one on the
// invoice for a sale), as the values the records are to hold.
LinePosting DecideLinePosting(SIState& si, const EntryValues& v, char op, std::int32_t at, const InvoiceDetail* old,
                              const InvoiceDetail* now);

// A live line taken off its invoice (a line deleted): flag "V" under a
// "V" key 1, out of key 2, its units pending and serial unit given back.
LinePosting DeletedLinePosting(SIState& si, const EntryValues& v, std::int32_t at, const InvoiceDetail& line);

// ---- A line taken off its invoice ------------------------------------------------------------
// One piece for a line deleted on the line screen and for every line of an
// invoice cancelled.

// What taking the live `line` off a current invoice gives back, added into
// `items` and `serials`: a stocked line's quantity shipped out of its
// item's units pending (lines of one item summed into one value, from the
// units pending on file), its serial unit available again.
void GiveBackStock(SIState& si, const EntryValues& v, const InvoiceDetail& line,
                   std::vector<LinePosting::Units>& items, std::vector<LinePosting::Serial>& serials);

// The detail writes of the live `line` at `at` taken off its invoice: out
// of key 2 (current invoices), its record flagged "V" while it is still
// "C", its "C" key 1 entry replaced by a "V" one. Each step may already
// have been done.
void WriteLineTakenOff(SIState& si, bool repeating, std::int32_t at, const InvoiceDetail& line);

// The items' units pending and the serial units' statuses, as values.
void WriteStock(SIState& si, const std::vector<LinePosting::Units>& items,
                const std::vector<LinePosting::Serial>& serials);

// ---- The journal -------------------------------------------------------------------------------

// Writes `p` to the journal, applies it and drops the journal. Every step
// can be done again with the same result.
void PostLineWrites(SIState& si, const LinePosting& p);

// Finishes the posting a killed invoice entry of this terminal left in its
// journal of the kind (current or repeating invoices). Nothing when there
// is none. True when a posting was finished.
bool FinishStoppedLinePosting(SIState& si, bool repeating);

// ---- What the line screen calls beyond itself -----------------------------------------------

// The serial-number lookup window: the serial records of `prefix` (item
// class + item ID); the chosen record's place, or nothing when the window
// was left.
struct SerialChoice {
  std::int32_t position = 0;
  std::string record;
};
using SerialLookup = std::function<std::optional<SerialChoice>(SIState& si, const std::string& prefix)>;

// F10 in a line mode (`from`, 5-8): the sales tax, the totals and INVOICE
// COMPLETE, and the save. Returns 0 when the invoice is finished (saved or
// given up, or invoice entry is to end), or the function key (5-8) of the
// line mode the user goes back to.
using LineTotalsStep = std::function<int(SIState& si, EntryValues& v, InvoiceTotals& totals, int from)>;

struct LineScreenExits {
  SerialLookup serial_lookup;  // empty: the plain pick list of the serial file
  LineTotalsStep totals;       // empty: F10 leaves the lines as they are on file
};

// The line screen of the invoice in `v`: a new invoice starts in Add Lines,
// an opened one first loses its sales-tax lines, then List Lines.
void LineScreen(SIState& si, EntryValues& v, InvoiceTotals& totals, bool new_invoice, const LineScreenExits& exits);

}  // namespace invoicing

#endif  // HTA_INVOICING_SIENTRY_LINES_H_
