// SIPRINT2: invoice printing. The print run over a range of current
// invoices (which are printed, under which lock, with which messages, and
// the printed mark), the alignment guide that lines up pre-printed forms,
// and the machinery every band of the page uses: a five-row page image,
// text placement, row printing, the closing up of blank address lines and
// the number format of the amounts. The three bands (header, line, totals)
// are in siprint2_bands.cpp.
//
// A caller may assume: no band writes past column 79 (a text that would
// not fit is left out whole); an invoice is marked printed (header position
// 9 "Y", by a rewrite of the locked header) only after its totals were
// printed; a run that stops (a break, a failing printer, a terms code whose
// day counts cannot be used) leaves the current invoice unmarked and prints
// no further invoice.

#ifndef HTA_INVOICING_SIPRINT2_H_
#define HTA_INVOICING_SIPRINT2_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "invoicing/si_records.h"
#include "invoicing/si_state.h"
#include "invoicing/sicomm2.h"

namespace invoicing {

inline constexpr int kImageRows = 5;
inline constexpr int kImageWidth = 80;
// The header band prints this many lines; the totals begin this many lines
// above the foot of the page (plus one).
inline constexpr int kHeaderBandLines = 28;
inline constexpr int kFooterLines = 9;
// The lock group that holds the header being printed.
inline constexpr int kPrintLockGroup = 1;

using PageImage = std::array<std::string, kImageRows>;  // rows 1-5 at [0]-[4]
PageImage BlankImage();

// The text over the row's characters from `column` on, when the row is 1-5,
// the column at least 1 and column + length at most 80; otherwise nothing.
void PlaceText(PageImage& image, int row, std::string_view text, int column);
// Moves the non-blank pieces (width characters from column) of rows first
// to last upward over the blank ones, so an empty address line leaves no
// gap.
void CloseUpRows(PageImage& image, int first, int last, int column, int width);
// |value| rounded to `decimals`, as digits with a "." and its decimals (no
// thousands separators), right-aligned in `width`, its sign ("-" or a
// blank) after it (sign_right) or before it; "*OVERFLOW*" when |value| is
// at least width - decimals - 1 nines plus 1. The guide keeps the digits
// unrounded and cut.
std::string FormatNumber(double value, int width, int decimals, bool sign_right, bool guide);
// Characters of code 0 made blanks.
std::string BlankNulls(std::string_view text);

struct PrintState {
  std::int16_t FullFormFlag = 0;     // A/R options 239 "Y": labels, box, headings and rule printed
  std::int16_t CompanyNameFlag = 0;  // A/R options 238 "Y": company name and address printed
  std::int16_t FirstLineFlag = 0;    // the next detail line is the first of the page
  int PageNumber = 0;
  int LineNumber = 1;
  int PageLength = 66;
  char FormatLetter = 'I';           // "I", "S" or "C"
  std::int16_t ContinuedFlag = 0;    // the totals band is printed for a page break
  double NetTotal = 0;
  double TaxTotal = 0;
  double PaymentTotal = 0;
  double TotalDue = 0;
  std::int16_t GuideFlag = 0;        // the alignment guide is being printed
  std::int16_t MessageFlag = 0;      // the invoice message lines are printed
};

// What one run carries from band to band.
struct InvoicePrint {
  explicit InvoicePrint(SIState& s) : si(s) {}
  SIState& si;
  PrintState state;
  PageImage image = BlankImage();
  InvoiceFormatRecord1 format1;
  InvoiceFormatRecord2 format2;
  std::string rule;  // row 2 of the headings
  // Set by the header band when the terms code's day counts cannot be used.
  bool terms_rejected = false;
  std::string terms_message;
};

// Prints rows 1 to n (at most 5) as lines of the report and blanks them;
// LineNumber counts each.
void PrintImageRows(InvoicePrint& p, int n);
// The run-time's break check: false when the report must stop.
bool BreakCheck(InvoicePrint& p);
// Labels, box, title and rule switched off in the run's copy of the first
// format record as the options of plain paper or pre-printed forms ask.
void ApplyPrintOptions(InvoicePrint& p);

// The lines a detail line needs, for the page-break test.
int LineBandLines(const InvoicePrint& p, const InvoiceDetail& detail);

// The bands of the page; false ends the run.
bool PrintHeaderBand(InvoicePrint& p, const InvoiceHeader& header);
bool PrintLineBand(InvoicePrint& p, InvoiceDetail& detail, const InvoiceHeader& header);
bool PrintTotalsBand(InvoicePrint& p);

// The customer of positions 1-6 of `record` on key 1 of the customer file;
// `record` := the customer found. False when there is none.
bool ReadCustomerRecord(SIState& si, std::string& record);

// Prints the invoices of header key 1 from record_flag + from to
// record_flag + to (the first of the file for six blanks): kind "C" the
// current ones but backorders, "B" only backorders, any other every one.
// The report must be open (ReportStart). si.InvoicePrintedFlag tells
// whether any invoice was printed.
void PrintInvoices(SIState& si, std::string_view from, std::string_view to, char record_flag, char kind,
                   char format_letter, bool messages);

// One sample invoice of the format with the records given (two sample
// lines, four for format "C"). The report must be open.
void PrintAlignmentGuide(SIState& si, const std::string& record1, const std::string& record2, char format_letter);

}  // namespace invoicing

#endif  // HTA_INVOICING_SIPRINT2_H_
