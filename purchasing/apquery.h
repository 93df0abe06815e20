// APQUERY: the vendor query of the PO menu (task 6 of PODUTY2; its entry
// is POAPQRY, poapqry.h). It shows a vendor's record and, on the screen or printed, the vendor's invoices with
// their payments and credits, generation by generation.
//
// A caller may assume: the query only reads files; it locks no record and
// writes none. It ends in the PO menu (ProgramSwitchPO) on every road that
// leaves it: F10 or Shift-F10 at the vendor ID, a file set that cannot be
// opened, a file error (ErrorReport). Each "P" prints one report and closes
// it before the next vendor is proposed, so that nothing is left open while
// the user works at the screen.
//
// What a listing shows is worked out by pure functions (the status codes,
// the generations to list, the printed lines), checked without a screen.

#ifndef HTA_PURCHASING_APQUERY_H_
#define HTA_PURCHASING_APQUERY_H_

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "purchasing/poaplib.h"
#include "purchasing/pocommon.h"
#include "shared/aplib_fields.h"
#include "shared/apscnlib.h"

namespace purchasing {

// ---- Status codes -----------------------------------------------------------------

// What an invoice's status code is worked out from: its distribution total
// and detail (ScanInvoiceDetail) and its payment selection.
struct InvoiceStanding {
  double open = 0;            // gross + the detail's net applied amount
  bool has_payments = false;  // active payment or credit lines
  bool selected = false;      // the selection date is set
  double to_pay = 0;          // amount to pay of the selection
  double discount_taken = 0;  // the discount taken with it (0 when not taken)
};

// "PD" settled with payments, "NN" no payment, "SS" selected for the whole
// open amount, "SP" selected for part of it, "PP" partly paid and not
// selected, "??" a selection with nothing to pay.
std::string InvoiceStatusCode(const InvoiceStanding& s);

// A detail line's code: kind "4" "CK" (voided "VC"), kind "5" "CR"
// (voided "VR"); any other kind "  ".
std::string DetailStatusCode(char kind, char status);

// ---- Generations ------------------------------------------------------------------

// Generation numbers 0 to 99, both ends included.
struct GenerationRange {
  int first = 0;
  int last = 0;
};

// The generations of `present` (those the vendor has invoices of) that lie
// in `range`, lowest first: a range past the highest present ends there.
std::vector<int> GenerationsToList(const std::set<int>& present, GenerationRange range);

// ---- What is listed ----------------------------------------------------------------

struct QueriedDetail {
  std::string record;  // detail layout (slot 7)
  std::string status;  // DetailStatusCode
};

struct QueriedInvoice {
  std::string record;  // invoice layout (slot 6)
  std::int32_t position = 0;
  int generation = 0;  // field 35 as a number
  std::string status;  // InvoiceStatusCode
  std::vector<QueriedDetail> details;
};

// The printed vendor block: its three heading lines and five lines of the
// vendor's values.
std::vector<std::string> PrintedVendorBlock(const shared::FieldTable& table, std::string_view vendor);

// The three heading lines of the printed invoice block.
std::vector<std::string> PrintedInvoiceHeadings();

// One invoice as printed: two lines, a third when distribution line 7 or 8
// is used, then its detail lines, indented 60. `cash_accounts[k]` is the
// G/L account of cash account code k (1-9).
std::vector<std::string> PrintedInvoice(const shared::FieldTable& table, const QueriedInvoice& invoice,
                                        const std::array<std::int32_t, 10>& cash_accounts);

// ---- The query ---------------------------------------------------------------------

struct VendorQuery {
  explicit VendorQuery(POState& state) : po(state) {}
  POState& po;
  PayablesValues ap;
  shared::FieldTable fields;
  shared::ScreenLayoutTable layouts;
  std::string options;                      // the A/P options record
  std::array<std::int32_t, 10> cash_accounts{};
  bool generations_offered = false;         // A/P options position 22 "Y"
  int current_generation = 0;
  std::string title;                        // of the printed query
};

// The prompt line under a rule on row 19: 1 for "P" (when printing is
// allowed), -1 for any other answer, 0 when the user left with Escape or a
// function key.
int ContinueOrPrint(runtime::RunTimeShareBlock& rt, bool printing_allowed);

// The choice of transactions when generations are offered: true with the
// range set; false when the user left the pop-up.
bool SelectTransactions(VendorQuery& q, GenerationRange& range, int row);

// The range screen at `row`, both proposed as the current generation: true
// with an accepted range ("078" for a beginning above the ending); false
// when the user went back with Escape, Shift-Tab or Up.
bool AskGenerationRange(VendorQuery& q, GenerationRange& range, int row);

// The vendor screen's layout (layout 1): the vendor fields with their places.
void BuildVendorLayout(shared::ScreenLayoutTable& layouts);

// The query loop: vendor ID, vendor screen, listing or printed query, the
// next vendor proposed.
void QueryVendors(VendorQuery& q);

}  // namespace purchasing

#endif  // HTA_PURCHASING_APQUERY_H_
