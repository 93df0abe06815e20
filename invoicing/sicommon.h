// SICOMMON: the file set of the invoicing program and the small routines
// invoice entry calls.
//
// OpenInvoicingFiles reads the company, A/R options and printer records and
// opens the set that the invoice kind, the process option and the open
// modes ask for; every failure is shown, goes through the program
// selections (ProgramSwitchAR) and leaves a non-zero status word. The set
// itself is worked out by a pure function (InvoicingFileSetPlan), so which
// file gets which slot and mode is checked without a screen.

#ifndef HTA_INVOICING_SICOMMON_H_
#define HTA_INVOICING_SICOMMON_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invoicing/si_state.h"

namespace invoicing {

// x rounded to n places, halves away from zero, the whole part taken from
// the decimal digits of |x| * 10^n + 0.5 (never from an exponent form):
// ROUND(2.125, 2) = 2.13, ROUND(1.005, 2) = 1.01.
// REQUIRES: 0 <= n <= 9, else run-time error 5.
double ROUND(double x, std::int16_t n);

struct PlannedFile {
  std::string name;
  std::string title;
  std::int16_t mode = 6;
  int SIState::Slots::*slot = nullptr;  // where the set keeps the slot number
};

// The working set, slot 1 first, for si's InvoiceKind, ProcessOption and
// open modes; the kinds 0 and 3 give the invoice files of processing and
// listing (InvoiceKind becomes 0 through OpenInvoicingFiles).
std::vector<PlannedFile> InvoicingFileSetPlan(const SIState& si);

// What went wrong, before it is shown.
struct SIOpenFailure {
  std::string code;  // an ARERROR number, or empty
  std::string text;  // shown when there is no code
};

// The nine steps without the screen: the failure, or nothing when the set
// (or, in the check-only pass or an unfinished installation, the options
// and printer files) is open.
std::optional<SIOpenFailure> OpenInvoicingFileSet(SIState& si);

// The same, a failure shown and followed by ProgramSwitchAR; StatusWord
// non-zero then.
void OpenInvoicingFiles(SIState& si);

// Closes and opens the file table as it stands; an in-use file is "088"
// (the inventory options) or "001", a missing one its title + " not found.
// ", each followed by ProgramSwitchAR. True when every file opened.
bool OpenFileTable(SIState& si);

// The item ID (18) in the field the caller prepared (its script in
// ScreenScriptVar, its default in FieldText). F10: InputKeyCode 3. F2, or an
// empty entry ended normally: the list of the items of CurrentItemClass from
// the typed text; a list left asks again. CurrentItemId := the ID.
void EnterItemId(SIState& si);

// The point-of-sale price of an item (its record in `slot`, key class +
// department + item number): a `code` of 1-5 takes that break's price,
// anything else asks with the list of the five breaks. The chosen code (its
// price in `price`), or 0 when there is no record or the list was left.
std::int16_t ChoosePriceBreak(SIState& si, int slot, char item_class, std::string_view department,
                              std::string_view item_number, double& price, std::int16_t code);
// A line of that list: " n - " + the whole part in 8 + "." + four decimals.
std::string PriceBreakLine(int n, double price);

// The inventory item CurrentItemId of `item_class` ("P", "S" or blank):
// RecordFoundFlag and the slot's record.
void ReadItem(SIState& si, char item_class);

// Whether the header of `number` exists: key prefix + number on the current
// invoice header file, or "C" + CurrentCustomerId + number on the repeating
// one (InvoiceKind 2). RecordFoundFlag tells.
bool InvoiceHeaderExists(SIState& si, std::string_view prefix, std::string_view number);

}  // namespace invoicing

#endif  // HTA_INVOICING_SICOMMON_H_
