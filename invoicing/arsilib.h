// ARSILIB: what the programs of the accounts-receivable and invoicing
// family share. The look-ups of customers, ship-to addresses and
// distribution codes, the not-found and add questions, the check that the
// sales-tax distribution records exist, rounding, the dates of a terms
// code, the A/R history of an invoice number, a code-list test, two text
// formats, and the pieces of the program selections (arsilib_switch.h).
//
// A caller may assume: the look-ups set RecordFoundFlag (-1 found, 0 not)
// and leave the record in the slot's record buffer; nothing here writes a
// data file; dates are the run-time's day numbers, kNoDate for none.

#ifndef HTA_INVOICING_ARSILIB_H_
#define HTA_INVOICING_ARSILIB_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invoicing/si_state.h"

namespace invoicing {

// ---- Look-ups --------------------------------------------------------------------------

// CurrentCustomerId on the customer file; message "006" when not found and
// `message` is set.
void ReadCustomer(SIState& si, bool message);
// The same, the record found then taken into lock group `group`: *in_use
// := true when another program holds it. A record marked deleted (code 255
// first) is no record.
void ReadCustomerLocked(SIState& si, bool message, int group, bool* in_use);
// CurrentCustomerId + CurrentShipToId on the ship-to file ("009").
void ReadShipTo(SIState& si, bool message);
// CurrentTransactionType + CurrentProductCode on the distribution file
// ("008" whenever it is missing).
void ReadDistribution(SIState& si);
// Whether slot `slot` holds invoice "C" + number whose customer (12-17) is
// `customer`. Slot 0: false. The current slot is kept.
bool InvoiceOnFile(SIState& si, int slot, std::string_view number, std::string_view customer);

// ---- Questions -------------------------------------------------------------------------

// "<word> NOT FOUND ... ADD (Y/N):" in its pop-up, the answer starting as
// Yes; the answer in rt.YesNoAnswer.
void NotFoundAddQuestion(SIState& si, std::string_view word);
// "CUSTOMER NOT FOUND." ... "ADD? (Y/N):", starting as No; a special key
// counts as No. True when the user wants to add.
bool CustomerNotFoundAdd(SIState& si);
// The warning for a customer ID with lower-case letters; true (-1 in
// YesNoAnswer) when the user re-enters it. An upper-case ID asks nothing.
bool LowerCaseIdCheck(SIState& si, std::string_view id);

// ---- Checks ------------------------------------------------------------------------------

// The three sales-tax records "ST ", "CO ", "CI " of the distribution
// file: true when all are there (their accounts then in SalesTaxAccounts);
// otherwise the message naming the missing ones and false.
bool CheckSalesTaxDistribution(SIState& si);
// The message text for a mask of missing kinds (ST 1, CO 2, CI 4).
std::string MissingSalesTaxText(int mask);
// Whether `code` is one of the `width`-character pieces of `list` (false
// when the list is not whole pieces).
bool CodeInList(std::string_view code, std::size_t width, std::string_view list);
// For each slot flagged in `must_hold` (slots 1-10): false, after saying so,
// when its file holds no record. The flags are cleared.
bool MandatoryFilesCheck(SIState& si, std::array<bool, 10>& must_hold);

// The page of the open report is full at `line`: the screen's page length,
// or the printer's or disk's less `limit`. Full: the page is ejected, `line`
// starts again at 1, and true.
bool PageFullCheck(SIState& si, std::int16_t& line, int limit);

// ---- Numbers and dates ----------------------------------------------------------------------

// x rounded to n places, halves away from zero: sign(x) * floor(|x| * P +
// 0.5) / P with P = 10^n.
double RoundTo(double x, std::int16_t n);
// A service-charge rate as 10 characters: x + 0.001 cut two places after
// the point, right-aligned; "      0.00" when x is not above 0.
std::string ChargeRateText(float x);

// `date` moved to day `day` of its month (of the next month when `next`);
// February takes 28, or 29 in a leap year, for a day above that. Day 0
// keeps the day of the month (at most the new month's last). False, and
// the date unchanged, when the result has no day number.
bool SetDayOfMonth(std::int16_t& date, int day, bool next);

// The two dates of a terms code from `base`: its two day counts (0-30) and
// whether each falls in a following month. False, and both kNoDate, when
// the counts do not fit together.
struct TermsDays {
  int first_day = 0;
  bool first_next = false;
  int second_day = 0;
  bool second_next = false;
};
bool TermsDates(std::int16_t base, const TermsDays& days, std::int16_t& first, std::int16_t& second);

// ---- The A/R history of an invoice ------------------------------------------------------------

struct InvoiceHistoryRecord {
  std::string invoice_number;  // in
  std::string customer_id;     // in
  std::string generation;      // in: the A/R generation code
  int slot = 0;                // in: the A/R transaction file
  std::int16_t latest = 0;     // out: largest value at 22-23
  std::int16_t other_count = 0;
  std::int16_t c_count = 0;
  std::int16_t current_count = 0;  // transactions of the generation
  double c_amount = 0;
  std::int16_t forced_count = 0;
  std::int16_t unforced_count = 0;
  double forced_amount = 0;
  std::string first_key;
  std::int32_t first_position = 0;
};
// The transactions of customer + invoice: their counts and amounts, and
// their total rounded to cents. The current slot is kept.
double InvoiceHistory(SIState& si, InvoiceHistoryRecord& history);

// ---- For the program selections ------------------------------------------------------------

// The kept semaphore handle: a value other than -2 is stored; the stored
// one is returned.
semaphore::Handle KeptHandle(SIState& si, semaphore::Handle value);

// The task table (23 entries): 1-6, 1-7, the import task (8 or 0), 1-8,
// and the point-of-sale entry (6 or -1); with point of sale the sixth entry
// is 7.
std::vector<std::int16_t> BuildTaskTable(bool point_of_sale, bool import);

// ---- Entry fields ---------------------------------------------------------------------------
// The caller has put the field's script (one field) into ScreenScriptVar
// from ScreenOption on, and its default into FieldText. F10 or Shift-F10
// (the product code: F10 alone) leave with InputKeyCode 3 and nothing
// stored. F2, or an empty entry ended normally, opens the file's list; a
// choice gives the field its key, a list left without one asks again with
// the field emptied (the product code: its previous value).
// The customer ID (6) with the customer list: CurrentCustomerId := it.
void EnterCustomerId(SIState& si);
// The ship-to ID (6) with the customer's ship-to list: CurrentShipToId := it.
// The customer's own ID is refused unless `allow_customer_id`.
void EnterShipToId(SIState& si, bool allow_customer_id);
// The product code (1): one of the digits, capitals and blank, with the list
// of the distribution codes of CurrentTransactionType.
void EnterProductCode(SIState& si);
// The rows of the file lists: PickListRows, 12 when outside 1-12.
int ListRows(const SIState& si);
// The pick list `spec` of `slot` (key 1) over the keys beginning with
// `prefix`, ListRows lines a page: the chosen key's part at key_start, or
// nothing when the list was left (or there is no file).
std::optional<std::string> PickKeyFromFile(SIState& si, int slot, std::string spec, const std::string& prefix,
                                           int key_start, int key_length, int text_start, int text_length);

}  // namespace invoicing

#endif  // HTA_INVOICING_ARSILIB_H_
